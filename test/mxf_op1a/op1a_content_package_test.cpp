/*
 * Checks the bytes and index entries produced when elements of several tracks are gathered into
 * content packages, one for each edit unit. Tracks are registered first, then the index table and
 * the manager are prepared, then samples queue up until a package has all its parts and can be
 * written. The manager and the index table are told about the same elements, because the table's
 * sizes and offsets must match what the manager writes. Most expected sizes add a 20-byte key and
 * length to the value and pad to the KAG, where a gap needs at least 20 bytes to hold a fill item.
 * Clip wrapping is the exception: one element keeps growing and gets its length at completion.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/common/Timecode.h"
#include "test/support/common/failure_capture.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::MemoryMXFFile;
using kiv_test::ReadSegments;
using kiv_test::Slice;

namespace {

const mxfRational k25 = {25, 1};
const mxfRational k2997 = {30000, 1001};
const mxfRational k50 = {50, 1};

// The keys made here differ only in the thirteenth and fifteenth bytes.
mxfKey Key(uint8_t item_type, uint8_t element_type) {
  return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, item_type, 0x01, element_type, 0x01};
}
const mxfKey PICTURE_KEY = Key(0x15, 0x05);
const mxfKey SOUND_KEY = Key(0x16, 0x01);
const mxfKey DATA_KEY = Key(0x17, 0x02);

const Bytes SYSTEM_ITEM_KEY = Hex("06 0e 2b 34 02 05 01 01 0d 01 03 01 04 01 01 00");
const Bytes PACKAGE_METADATA_KEY = Hex("06 0e 2b 34 02 43 01 01 0d 01 03 01 04 01 02 00");

// A manager and its index table over a memory file.
struct Writer {
  // The members are declared in the order file, table, manager, since the manager is constructed
  // with the other two. Table and manager get the same rate.
  Writer(mxfRational rate, uint32_t kag_size)
      : table(2, 1, rate, false), manager(file.get(), &table, rate, kag_size, 4) {}

  void Prepare() {
    table.PrepareWrite();
    manager.PrepareWrite();
  }
  // Each element registered with the manager and the index table, as a track does.
  void RegisterSystemItem() {
    manager.RegisterSystemItem();
    table.RegisterSystemItem();
  }
  void RegisterPicture(uint32_t track_index, bool is_cbe) {
    manager.RegisterPictureTrackElement(track_index, PICTURE_KEY, is_cbe);
    table.RegisterPictureTrackElement(track_index, is_cbe, false);
  }
  void RegisterSound(uint32_t track_index, const std::vector<uint32_t> &sequence, uint32_t sample_size) {
    manager.RegisterSoundTrackElement(track_index, SOUND_KEY, sequence, sample_size);
    table.RegisterSoundTrackElement(track_index);
  }
  void RegisterData(uint32_t track_index, uint32_t constant_len, uint32_t max_len) {
    manager.RegisterDataTrackElement(track_index, DATA_KEY, constant_len, max_len);
    // Either length gives the element a constant size in the file. Only when both are zero does it
    // vary, and then it needs index entries of its own.
    table.RegisterDataTrackElement(track_index, constant_len > 0 || max_len > 0);
  }
  // Clip wrapping is switched on before the track is registered, and this call also prepares the
  // writer, so nothing can be registered afterwards.
  void PrepareClipWrappedSound(uint32_t track_index, uint8_t essence_llen) {
    manager.SetClipWrapped(true);
    manager.RegisterSoundTrackElement(track_index, SOUND_KEY, essence_llen);
    table.RegisterSoundTrackElement(track_index);
    Prepare();
  }
  // Passes the data as a single buffer. A size of 0 still counts as this track's element for the
  // package.
  void WriteFrame(uint32_t track_index, uint32_t size, uint8_t value = 0xaa) {
    std::vector<uint8_t> data(size, value);
    CDataBuffer buffer = {data.data(), size};
    manager.WriteSample(track_index, &buffer, 1);
  }
  // Writes complete packages only; one that still waits for a track stays queued.
  void WriteAll() {
    while (manager.HaveContentPackage()) manager.WriteNextContentPackage();
  }

  MemoryMXFFile file;
  OP1AIndexTable table;
  OP1AContentPackageManager manager;
};

// Builds packages that hold nothing but a system item and compares every byte, varying the rate,
// position, start timecode and field mark.
TEST(OP1AContentPackageTest, SystemItemBytes) {
  const struct {
    mxfRational rate;
    int64_t position;
    Timecode start_timecode;
    uint8_t rate_byte;
    // The low 16 bits of the position, so 65536 starts again at 00 00.
    const char *continuity;
    // Binary coded decimal digits with the frames first, then seconds, minutes and hours. Position
    // 65536 at 25 Hz is 2621 seconds and 11 frames, or 43 minutes 41 seconds: 11 41 43 00. At
    // 30000/1001 the count uses 30 frames per second without dropping any.
    const char *timecode;
    bool field_mark;
  } cases[] = {
      {k25, 0, Timecode(), 0x04, "00 00", "00 00 00 00", false},
      {k25, 25, Timecode(), 0x04, "00 19", "00 01 00 00", false},
      {k25, 25, Timecode(k25, false, 10, 0, 0, 0), 0x04, "00 19", "00 01 00 10", false},
      {k25, 65536, Timecode(), 0x04, "00 00", "11 41 43 00", false},
      {k2997, 65537, Timecode(), 0x07, "00 01", "17 24 36 00", false},
      // above 30 Hz the digits count frame pairs, and the field mark flags the second field
      {k50, 1, Timecode(), 0x0a, "00 01", "00 00 00 00", false},
      {k50, 1, Timecode(), 0x0a, "00 01", "00 00 00 80", true},
      {k50, 2, Timecode(), 0x0a, "00 02", "01 00 00 00", true},
  };
  for (const auto &c : cases) {
    MemoryMXFFile file;
    OP1AIndexTable table(2, 1, c.rate, false);
    table.RegisterSystemItem();
    table.PrepareWrite();
    OP1AContentPackage package(file.get(), &table, 1, 4, true, false, c.rate, 0x0c, {}, c.position, c.start_timecode,
                               c.field_mark);
    // No track elements are expected, so the package is ready as soon as it is constructed.
    ASSERT_TRUE(package.IsReady());
    package.UpdateIndexTable();
    // 20 bytes of key and length, a value of 57, and 20 bytes for the empty package metadata item.
    EXPECT_EQ(97u, package.Write());

    Bytes expected = SYSTEM_ITEM_KEY;
    // The 0x0c given to the package appears in the first value byte, 5c. The timecode's 81 marker
    // lands at offset 60, which later tests use to find it.
    for (const Bytes &part : {Hex("83 00 00 39 5c"), Bytes(1, c.rate_byte), Hex("00 00 00"), Hex(c.continuity),
                              Hex("06 0e 2b 34 04 01 01 03 0d 01 03 01 02 7f 01 00"), Bytes(17, 0), Hex("81"),
                              Hex(c.timecode), Bytes(12, 0), PACKAGE_METADATA_KEY, Hex("83 00 00 00")}) {
      expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(expected, file.bytes()) << "position " << c.position;
  }
}

// A disk that fills while the user date/time stamp is written.
TEST(OP1AContentPackageTest, ShortWriteOfTheSystemItem) {
  // The sum is 60, which is everything ahead of the 81 marker, so the write breaks off in the
  // middle of the item.
  kiv_test::ShortWriteMXFFile file(16 + 4 + 7 + 16 + 17);
  OP1AIndexTable table(2, 1, k25, false);
  table.RegisterSystemItem();
  table.PrepareWrite();
  OP1AContentPackage package(file.get(), &table, 1, 4, true, false, k25, 0, {}, 12, Timecode(), false);
  package.UpdateIndexTable();
  EXPECT_EQ("Failed to write the 97-byte system item of edit unit 12", failure_of([&] { package.Write(); }));
}

// Registers the tracks in an order other than the file order and picks sizes that leave a large
// gap, a gap too small for a fill item, and none that is already aligned.
TEST(OP1AContentPackageTest, PackageOrderAndKAGSizes) {
  Writer writer(k25, 512);
  writer.RegisterSystemItem();
  // registered sound, picture, data: written data, picture, sound
  writer.RegisterSound(0, {1920}, 4);
  writer.RegisterPicture(1, true);
  writer.RegisterData(2, 100, 0);
  writer.Prepare();

  std::vector<uint8_t> samples(1920 * 4, 0x55);
  writer.manager.WriteSamples(0, samples.data(), (uint32_t)samples.size(), 1920);
  writer.WriteFrame(1, 990);
  // The data element is still missing, so the package may not be written yet.
  EXPECT_FALSE(writer.manager.HaveContentPackage());
  writer.WriteFrame(2, 100);
  ASSERT_TRUE(writer.manager.HaveContentPackage());
  writer.WriteAll();
  EXPECT_EQ(1, writer.manager.GetPosition());

  Bytes bytes = writer.file.bytes();
  ASSERT_EQ(512u + 512 + 1536 + 8192, bytes.size());
  // system item: 97 bytes and a fill of 415; its bitmap names the data, picture and sound elements
  EXPECT_EQ(SYSTEM_ITEM_KEY, Slice(bytes, 0, 16));
  EXPECT_EQ(0x5e, bytes[20]);
  // The fill's own key and length take 20 of the 415 bytes, leaving 395, or 0x18b.
  EXPECT_EQ(Hex("83 00 01 8b"), Slice(bytes, 97 + 16, 4));
  // data: 120 bytes in 512
  EXPECT_EQ(KeyBytes(DATA_KEY), Slice(bytes, 512, 16));
  EXPECT_EQ(Hex("83 00 00 64"), Slice(bytes, 512 + 16, 4));
  // picture: 1010 bytes padded to 1536, the 14 bytes to 1024 having no room for a fill item
  EXPECT_EQ(KeyBytes(PICTURE_KEY), Slice(bytes, 1024, 16));
  EXPECT_EQ(Hex("83 00 03 de"), Slice(bytes, 1024 + 16, 4));
  // The element moves on to 1536, so the fill spans 526 bytes with a value of 506, or 0x1fa.
  EXPECT_EQ(Hex("83 00 01 fa"), Slice(bytes, 1024 + 1010 + 16, 4));
  // sound: 7680 bytes of samples and a 492-byte fill in 8192
  EXPECT_EQ(KeyBytes(SOUND_KEY), Slice(bytes, 2560, 16));
  EXPECT_EQ(Hex("83 00 1e 00"), Slice(bytes, 2560 + 16, 4));
  EXPECT_EQ(Hex("83 00 01 d8"), Slice(bytes, 2560 + 20 + 7680 + 16, 4));

  uint32_t first_size = 0, size = 0;
  writer.table.GetCBEEditUnitSize(&first_size, &size);
  // The sum of all four padded parts, 512 + 512 + 1536 + 8192. With constant sizes the index needs
  // just this number.
  EXPECT_EQ(10752u, size);
}

// With variable data and picture sizes each package needs an index entry. The test follows the
// offsets in those entries back into the written file and expects to find the element keys there.
TEST(OP1AContentPackageTest, VBEEntriesPointAtThePackagesAsWritten) {
  Writer writer(k25, 512);
  writer.RegisterSystemItem();
  writer.RegisterSound(2, {1920}, 4);
  writer.RegisterData(3, 0, 0);
  writer.RegisterPicture(1, false);
  writer.Prepare();

  // data of its own KAG-aligned size in each package, pictures of varying size
  const uint32_t data_sizes[] = {10, 600, 0};
  // 491 is an edge: with key and length it makes 511 bytes, and the single byte left to 512 cannot
  // hold a fill item, so the element grows to 1024.
  const uint32_t picture_sizes[] = {5000, 491, 20000};
  std::vector<uint8_t> samples(1920 * 4, 0x55);
  for (int64_t i = 0; i < 3; i++) {
    // The picture and data entries carry different flags, so the check below can tell whose flags
    // end up in the index.
    writer.table.AddIndexEntry(1, i, 0, 0, i == 0 ? 0xc0 : 0x22, true, false);
    writer.table.AddIndexEntry(3, i, 0, 0, 0x80, true, false);
    writer.WriteFrame(3, data_sizes[i]);
    writer.WriteFrame(1, picture_sizes[i]);
    writer.manager.WriteSamples(2, samples.data(), (uint32_t)samples.size(), 1920);
  }
  writer.WriteAll();
  Bytes bytes = writer.file.bytes();

  // The index goes to a file of its own, so its partition does not shift the offsets being
  // checked.
  MemoryMXFFile index_file;
  klvobj::Partition *partition = index_file.WritePartition(&g_ClosedComplete_Footer_pp_key, 1);
  writer.table.WriteSegments(index_file.get(), partition, true);
  std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments = ReadSegments(index_file.bytes());
  ASSERT_EQ(1u, segments.size());
  // slices start after the variable data element and after the variable picture element
  ASSERT_EQ(2, segments[0]->getSliceCount());
  int i = 0;
  for (const MXFIndexEntry *entry = segments[0]->getCIndexTableSegment()->indexEntryArray; entry;
       entry = entry->next, i++) {
    const size_t package = (size_t)entry->streamOffset;
    EXPECT_EQ(SYSTEM_ITEM_KEY, Slice(bytes, package, 16));
    // The system item always takes 512 bytes here, so the data element needs no slice offset.
    EXPECT_EQ(KeyBytes(DATA_KEY), Slice(bytes, package + 512, 16));
    EXPECT_EQ(KeyBytes(PICTURE_KEY), Slice(bytes, package + entry->sliceOffset[0], 16));
    EXPECT_EQ(KeyBytes(SOUND_KEY), Slice(bytes, package + entry->sliceOffset[1], 16));
    EXPECT_EQ(i == 0 ? 0xc0 : 0x22, entry->flags);
    // The picture element is padded to the KAG, so the distance to the sound that follows is a
    // multiple of 512.
    EXPECT_EQ(0u, (entry->sliceOffset[1] - entry->sliceOffset[0]) % 512);
  }
  // Without this count an empty entry list would pass, as the loop would check nothing.
  EXPECT_EQ(3, i);
}

// One write of 8008 samples is split over five packages by the sequence 1602, 1601, 1602, 1601,
// 1602. The sizes differ by 2 bytes, yet all packages must be equally long for a constant edit
// unit size.
TEST(OP1AContentPackageTest, SoundSequenceSizesEveryPackageAlike) {
  Writer writer(k2997, 512);
  writer.RegisterSound(3, {1602, 1601, 1602, 1601, 1602}, 2);
  writer.Prepare();

  std::vector<uint8_t> samples(8008 * 2, 0x11);
  // The second round runs after the first five packages were written, so it starts the sequence
  // again and reuses packages.
  for (int round = 0; round < 2; round++) {
    writer.manager.WriteSamples(3, samples.data(), (uint32_t)samples.size(), 8008);
    EXPECT_TRUE(writer.manager.HaveContentPackages(5));
    EXPECT_FALSE(writer.manager.HaveContentPackages(6));
    // The index is updated ahead of the write. The duration of 10 below shows that writing does
    // not count these packages a second time.
    writer.manager.UpdateIndexTable(5);
    writer.WriteAll();
  }
  // 1602 samples leave room for a fill item in 3584 bytes; 1601 samples take the same size
  EXPECT_EQ(10u * 3584, writer.file.bytes().size());
  uint32_t first_size = 0, size = 0;
  writer.table.GetCBEEditUnitSize(&first_size, &size);
  EXPECT_EQ(3584u, size);
  EXPECT_EQ(10, writer.table.GetDuration());
  Bytes bytes = writer.file.bytes();
  EXPECT_EQ(Hex("83 00 0c 84"), Slice(bytes, 16, 4));             // 1602 x 2
  EXPECT_EQ(Hex("83 00 0c 82"), Slice(bytes, 3584 + 16, 4));      // 1601 x 2
  EXPECT_EQ(Hex("83 00 0c 84"), Slice(bytes, 5 * 3584 + 16, 4));  // reused package, position 5
}

// A constant length fixes the element's size. 80 bytes just passes, since the 20 left over are
// exactly a minimal fill item; 90 would leave 10, and 101 is too long.
TEST(OP1AContentPackageTest, FixedSizeElementFailures) {
  // a constant data length of 100 makes the element 120 bytes (KAG 1)
  const struct {
    uint32_t value_size;
    const char *failure;
  } cases[] = {
      {100, "(no exception)"},
      {80, "(no exception)"},
      {101, "Essence KLV element size 121 exceeds fixed size 120"},
      {90, "Essence KLV element size 110 does not allow insertion of KLV fill (min 20) for fixed size 120"},
  };
  for (const auto &c : cases) {
    Writer writer(k25, 1);
    writer.RegisterData(1, 100, 0);
    writer.Prepare();
    writer.WriteFrame(1, c.value_size);
    EXPECT_EQ(c.failure, failure_of([&] { writer.WriteAll(); })) << c.value_size;
    // The text for no exception is the only expected one that begins with a bracket, so the size
    // is checked just for the rows that succeed.
    if (c.failure[0] == '(') {
      EXPECT_EQ(120u, writer.file.bytes().size());
    }
  }

  // a maximum length leaves room for a fill item after a full value too
  Writer writer(k25, 1);
  writer.RegisterData(1, 0, 100);
  writer.Prepare();
  writer.WriteFrame(1, 100);
  writer.WriteFrame(1, 0);
  writer.WriteAll();
  // Each element takes 20 + 100 + 20 = 140 bytes, whether its value is full or empty.
  EXPECT_EQ(280u, writer.file.bytes().size());
}

TEST(OP1AContentPackageTest, PrepareWriteFailures) {
  EXPECT_EQ("Multiple tracks using clip wrapping is not supported", failure_of([] {
              Writer writer({48000, 1}, 1);
              writer.manager.SetClipWrapped(true);
              writer.manager.RegisterSoundTrackElement(1, SOUND_KEY, 8);
              writer.manager.RegisterSoundTrackElement(2, SOUND_KEY, 8);
              writer.manager.PrepareWrite();
            }));
  // Both sequences add up to 8008 samples, so it is the order that makes them incompatible and not
  // the total.
  EXPECT_EQ("Sound tracks have different number of samples per frame", failure_of([] {
              Writer writer(k2997, 1);
              writer.manager.RegisterSoundTrackElement(1, SOUND_KEY, {1602, 1601, 1602, 1601, 1602}, 2);
              writer.manager.RegisterSoundTrackElement(2, SOUND_KEY, {1601, 1602, 1601, 1602, 1602}, 2);
              writer.manager.PrepareWrite();
            }));
  // This one already fails when clip wrapping is switched on, before any preparation.
  EXPECT_EQ("'!enable || !mHaveSystemItem' assertion failed", failure_of([] {
              Writer writer({48000, 1}, 1);
              writer.manager.RegisterSystemItem();
              writer.manager.SetClipWrapped(true);
            }));
}

// The first package writes the key, an 8-byte length field and the samples so far. Later samples
// are appended directly, and only completion fills in the length and pads the end.
TEST(OP1AContentPackageTest, ClipWrappedElementGetsItsFullLengthAtCompletion) {
  Writer writer({48000, 1}, 512);
  writer.PrepareClipWrappedSound(1, 8);

  std::vector<uint8_t> samples(6000, 0x22);
  writer.manager.WriteSamples(1, samples.data(), 6000, 1000);
  ASSERT_TRUE(writer.manager.HaveContentPackage());
  writer.manager.WriteNextContentPackage();
  EXPECT_FALSE(writer.manager.HaveContentPackage());
  // later samples go straight to the file
  writer.manager.WriteSamples(1, samples.data(), 3000, 500);
  EXPECT_EQ(24u + 9000, writer.file.bytes().size());
  writer.manager.CompleteWrite();

  Bytes bytes = writer.file.bytes();
  ASSERT_EQ(9216u, bytes.size());
  EXPECT_EQ(KeyBytes(SOUND_KEY), Slice(bytes, 0, 16));
  // 0x2328 is 9000, the 6000 bytes of the first write plus the 3000 appended later.
  EXPECT_EQ(Hex("87 00 00 00 00 00 23 28"), Slice(bytes, 16, 8));
  // fill from 9024 to the KAG boundary at 9216
  EXPECT_EQ(Hex("83 00 00 ac"), Slice(bytes, 9024 + 16, 4));

  EXPECT_EQ(1500, writer.table.GetDuration());
  std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments;
  {
    MemoryMXFFile index_file;
    klvobj::Partition *partition = index_file.WritePartition(&g_ClosedComplete_Footer_pp_key, 1);
    writer.table.WriteSegments(index_file.get(), partition, true);
    segments = ReadSegments(index_file.bytes());
  }
  ASSERT_EQ(1u, segments.size());
  // 6000 bytes for 1000 samples make 6 bytes for each edit unit, which here is one sample.
  EXPECT_EQ(6u, segments[0]->getEditUnitByteCount());
  EXPECT_EQ(1500, segments[0]->getIndexDuration());
  EXPECT_EQ(nullptr, segments[0]->getCIndexTableSegment()->deltaEntryArray);
}

// A 2-byte length field has one byte for the value, so at most 255. The first 200 bytes fit;
// another 100 would make 300.
TEST(OP1AContentPackageTest, ClipWrappedBlockBeyondItsLengthFieldFailsBeforeItIsWritten) {
  Writer writer({48000, 1}, 1);
  writer.PrepareClipWrappedSound(1, 2);
  std::vector<uint8_t> samples(200, 0x22);
  writer.manager.WriteSamples(1, samples.data(), 200, 100);
  writer.manager.WriteNextContentPackage();
  EXPECT_EQ("Clip wrapped essence size 300 exceeds the 2 byte KLV length field",
            failure_of([&] { writer.manager.WriteSamples(1, samples.data(), 100, 50); }));
  // The file still has the 16-byte key, the 2-byte length and the first block, so nothing of the
  // refused block was written.
  EXPECT_EQ(18u + 200, writer.file.bytes().size());
}

TEST(OP1AContentPackageTest, UserTimecodeCompletesThePackage) {
  Writer writer(k25, 1);
  writer.RegisterSystemItem();
  // From here on a package also waits for a user timecode, just as it waits for its tracks.
  writer.manager.SetHaveInputUserTimecode(true);
  writer.RegisterPicture(1, true);
  writer.Prepare();

  writer.manager.WriteUserTimecode(Timecode(k25, false, 1, 2, 3, 4));
  EXPECT_FALSE(writer.manager.HaveContentPackage());
  writer.WriteFrame(1, 100);
  EXPECT_TRUE(writer.manager.HaveContentPackage());
  writer.WriteFrame(1, 100);
  // The second package has its picture but no timecode, so it stays incomplete and WriteAll leaves
  // it in the queue.
  EXPECT_FALSE(writer.manager.HaveContentPackages(2));
  writer.WriteAll();
  // Frames, seconds, minutes and hours of 01:02:03:04, after the marker at offset 60.
  EXPECT_EQ(Hex("81 04 03 02 01"), Slice(writer.file.bytes(), 60, 5));
}

// The manager keeps a start timecode only at the frame rate's base; else the timecodes count the
// position from zero.
TEST(OP1AContentPackageTest, StartTimecodeOfTheSystemItem) {
  const struct {
    Timecode start_timecode;
    const char *timecode;  // of position 1
  } cases[] = {
      {Timecode(), "81 01 00 00 00"},
      {Timecode(k25, false, 10, 0, 0, 0), "81 01 00 00 10"},
      {Timecode({30, 1}, false, 10, 0, 0, 0), "81 01 00 00 00"},
  };
  for (const auto &c : cases) {
    Writer writer(k25, 1);
    writer.RegisterSystemItem();
    writer.manager.SetStartTimecode(c.start_timecode);
    writer.RegisterPicture(1, true);
    writer.Prepare();
    writer.WriteFrame(1, 100);
    writer.WriteFrame(1, 100);
    writer.WriteAll();
    // each package: the 97-byte system item and the 120-byte picture element
    ASSERT_EQ(2u * 217, writer.file.bytes().size());
    // Looks at the second package, where a kept start timecode of 10 hours shows together with
    // frame 1.
    EXPECT_EQ(Hex(c.timecode), Slice(writer.file.bytes(), 217 + 60, 5));
  }
}

// The product must be formed in 64 bits. A wrapped value of 4 would fit the 8-byte buffer, and the
// call would go on to read far past its end.
TEST(OP1AContentPackageTest, CallerSizesAreCheckedWithoutWrapping) {
  Writer writer(k25, 1);
  writer.RegisterSound(1, {1920}, 4);
  writer.Prepare();
  uint8_t data[8] = {0};
  // 4 x 0x40000001 is 4 in 32 bits
  EXPECT_EQ("'size >= sample_size * num_samples' check failed",
            failure_of([&] { writer.manager.WriteSamples(1, data, sizeof(data), 0x40000001); }));
}

// With one track every frame completes a package, and nothing is written in between, so the 251st
// frame needs a package beyond the limit.
TEST(OP1AContentPackageTest, QueueHoldsAtMost250Packages) {
  Writer writer(k25, 1);
  writer.RegisterPicture(1, true);
  writer.Prepare();
  for (int i = 0; i < 250; i++) writer.WriteFrame(1, 10);
  EXPECT_EQ("'mContentPackages.size() < MAX_CONTENT_PACKAGES' check failed",
            failure_of([&] { writer.WriteFrame(1, 10); }));
}

TEST(OP1AContentPackageTest, ElementOf16MiBGetsALengthFieldSizedFromItsValue) {
  Writer writer(k25, 512);
  writer.RegisterPicture(1, false);
  writer.Prepare();
  // One more than the largest length that the usual 3 value bytes can express, so the field grows
  // to 84 and four bytes.
  const uint32_t value_size = 1 << 24;
  writer.WriteFrame(1, value_size);
  // A variable-size picture needs its index entry in place before its package is written.
  writer.table.AddIndexEntry(1, 0, 0, 0, 0x80, true, false);
  writer.WriteAll();

  Bytes bytes = writer.file.bytes();
  EXPECT_EQ(Hex("84 01 00 00 00"), Slice(bytes, 16, 5));
  // 16 + 5 + 16 MiB padded to the next 512-byte boundary with room for a fill item
  EXPECT_EQ(16777728u, bytes.size());
  EXPECT_EQ(16777728, writer.table.GetStreamOffset());
}

}  // namespace
