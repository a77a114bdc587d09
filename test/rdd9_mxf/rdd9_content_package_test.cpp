#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/common/RateAndPosition.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::MemoryMXFFile;
using kiv_test::Slice;

namespace {

const mxfRational k25 = {25, 1};
const mxfRational k2997 = {30000, 1001};

mxfKey Key(uint8_t item_type, uint8_t element_type, uint8_t number) {
  return {0x06, 0x0e, 0x2b, 0x34, 0x01,      0x02, 0x01,         0x01,
          0x0d, 0x01, 0x03, 0x01, item_type, 0x01, element_type, number};
}
const mxfKey PICTURE_KEY = Key(0x15, 0x05, 0x00);
const mxfKey DATA_KEY = Key(0x17, 0x02, 0x01);

std::vector<uint32_t> Sequence(mxfRational rate) {
  std::vector<uint32_t> sequence;
  EXPECT_TRUE(get_sample_sequence(rate, {48000, 1}, &sequence));
  return sequence;
}

// A manager and its index table over a memory file, each element registered with both as the
// tracks do.
struct Writer {
  explicit Writer(mxfRational rate) : table(1, 2, rate, false), manager(file.get(), &table, rate) {}

  void Picture(uint32_t track_index) {
    manager.RegisterPictureTrackElement(track_index, PICTURE_KEY);
    table.RegisterPictureTrackElement(track_index);
  }
  void Sound(uint32_t track_index, const std::vector<uint32_t> &sequence, uint32_t sample_size) {
    manager.RegisterSoundTrackElement(track_index, Key(0x16, 0x03, (uint8_t)track_index), sequence, sample_size);
    table.RegisterSoundTrackElement(track_index);
  }
  void Data(uint32_t track_index, uint32_t constant_size, uint32_t max_size) {
    manager.RegisterDataTrackElement(track_index, DATA_KEY, constant_size, max_size);
    table.RegisterDataTrackElement(track_index, constant_size > 0 || max_size > 0);
  }
  void Prepare() {
    manager.PrepareWrite();
    table.PrepareWrite();
  }
  void Write(uint32_t track_index, uint32_t size, uint32_t num_samples = 1) {
    std::vector<uint8_t> data(size, (uint8_t)(0x10 + track_index));
    manager.WriteSamples(track_index, data.data(), size, num_samples);
  }
  // A picture frame with its index entry, as the picture track adds it.
  void WritePicture(uint32_t track_index, int64_t position, uint32_t size) {
    table.AddIndexEntry(track_index, position, 0, 0, 0xc0, true);
    Write(track_index, size);
  }
  int Flush() {
    int count = 0;
    while (manager.HaveContentPackage(true)) {
      manager.WriteNextContentPackage();
      count++;
    }
    return count;
  }

  MemoryMXFFile file;
  RDD9IndexTable table;
  RDD9ContentPackageManager manager;
};

}  // namespace

// The 512-byte system item, byte for byte up to its fill item, which uses the fill key in force.
TEST(RDD9ContentPackageTest, SystemItemBytes) {
  struct Case {
    mxfRational rate;
    bool with_data;
    uint8_t bitmap;
    uint8_t rate_code;
    uint8_t timecode_frames;  // of position 1; above 30 Hz the digits count frame pairs
  };
  const Case cases[] = {
      {{25, 1}, false, 0x5c, 0x04, 0x01},      {{30000, 1001}, false, 0x5c, 0x07, 0x01},
      {{50, 1}, true, 0x5e, 0x0a, 0x00},       {{60000, 1001}, false, 0x5c, 0x0d, 0x00},
      {{24000, 1001}, true, 0x5e, 0x03, 0x01},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate.numerator);
    Writer writer(c.rate);
    writer.Picture(1);
    writer.Sound(2, {1}, 2);
    if (c.with_data) writer.Data(3, 0, 0);
    writer.Prepare();
    for (int64_t position = 0; position < 2; position++) {
      writer.WritePicture(1, position, 100);
      writer.Write(2, 2);
      if (c.with_data) {
        writer.table.AddIndexEntry(3, position, 0, 0, 0x80, true);
        writer.Write(3, 10);
      }
      ASSERT_TRUE(writer.manager.HaveContentPackage(false));
      writer.manager.WriteNextContentPackage();
    }
    Bytes bytes = writer.file.bytes();
    uint32_t package_size = 512 + 512 + 512 + (c.with_data ? 512 : 0);
    ASSERT_EQ(2 * package_size, bytes.size());

    Bytes expected = Hex("06 0e 2b 34 02 05 01 01 0d 01 03 01 04 01 01 00  83 00 00 39");
    expected.push_back(c.bitmap);
    expected.push_back(c.rate_code);
    Bytes rest =
        Hex("00  00 00  00 01"
            "06 0e 2b 34 04 01 01 03 0d 01 03 01 02 7f 01 00"
            "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            "81 ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
            "06 0e 2b 34 02 43 01 01 0d 01 03 01 04 01 02 00  83 00 00 00");
    rest[61 - 22] = c.timecode_frames;
    expected.insert(expected.end(), rest.begin(), rest.end());
    Bytes fill = KeyBytes(g_KLVFill_key);
    Bytes fill_length = Hex("83 00 01 8b");  // 415 - 20
    expected.insert(expected.end(), fill.begin(), fill.end());
    expected.insert(expected.end(), fill_length.begin(), fill_length.end());
    EXPECT_EQ(expected, Slice(bytes, package_size, expected.size()));
    EXPECT_EQ(Bytes(395, 0), Slice(bytes, package_size + 117, 395));
    // The picture element follows the system item.
    EXPECT_EQ(KeyBytes(PICTURE_KEY), Slice(bytes, 512, 16));
  }
}

// The user date/time stamp: the caller's timecode when it gives them, else the start timecode
// counted on by the position (dropped when it is at another base than the frame rate's), else the
// position from zero.
TEST(RDD9ContentPackageTest, UserTimecodeChoice) {
  struct Case {
    const char *name;
    bool input_user_timecode;
    Timecode start_timecode;
    const char *timecode;  // of position 1
  };
  const Case cases[] = {
      {"no start", false, Timecode(), "01 00 00 00"},
      {"start", false, Timecode(k25, false, 10, 0, 0, 0), "01 00 00 10"},
      {"start at another base", false, Timecode({30, 1}, false, 10, 0, 0, 0), "01 00 00 00"},
      {"input", true, Timecode(k25, false, 10, 0, 0, 0), "04 03 02 01"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Writer writer(k25);
    writer.Picture(1);
    writer.manager.SetStartTimecode(c.start_timecode);
    writer.manager.SetHaveInputUserTimecode(c.input_user_timecode);
    writer.Prepare();
    for (int64_t position = 0; position < 2; position++) {
      writer.WritePicture(1, position, 100);
      EXPECT_EQ(!c.input_user_timecode, writer.manager.HaveContentPackage(false));
      if (c.input_user_timecode) writer.manager.WriteUserTimecode(Timecode(k25, false, 1, 2, 3, 4));
      ASSERT_TRUE(writer.manager.HaveContentPackage(false));
      writer.manager.WriteNextContentPackage();
    }
    Bytes bytes = writer.file.bytes();
    EXPECT_EQ(Hex((std::string("81 ") + c.timecode).c_str()), Slice(bytes, bytes.size() / 2 + 60, 5));
  }
}

// A disk that fills while the system item is written.
TEST(RDD9ContentPackageTest, ShortWriteOfTheSystemItem) {
  kiv_test::ShortWriteMXFFile file(60);
  RDD9IndexTable table(1, 2, k25, false);
  RDD9ContentPackageManager manager(file.get(), &table, k25);
  manager.RegisterPictureTrackElement(1, PICTURE_KEY);
  table.RegisterPictureTrackElement(1);
  manager.PrepareWrite();
  table.PrepareWrite();
  table.AddIndexEntry(1, 0, 0, 0, 0xc0, true);
  std::vector<uint8_t> frame(100, 0);
  manager.WriteSamples(1, frame.data(), 100, 1);
  ASSERT_TRUE(manager.HaveContentPackage(false));
  EXPECT_EQ("Failed to write the 97-byte system item of edit unit 0",
            failure_of([&] { manager.WriteNextContentPackage(); }));
}

// Sound elements take a fixed size; one that would fill its slot exactly leaves room for the
// fill item that the smaller counts of the sequence need.
TEST(RDD9ContentPackageTest, SoundElementSizes) {
  struct Case {
    std::vector<uint32_t> sequence;
    uint32_t sample_size;
    uint32_t element_size;
  };
  const Case cases[] = {
      {Sequence(k25), 2, 4096},    // 3860 bytes aligned
      {Sequence(k2997), 2, 3584},  // the 1602-sample element
      {{246}, 2, 512},             // exactly the KAG, no fill needed
      {{245, 246}, 2, 1024},       // exactly the KAG, but 245 samples need a fill item
  };
  for (const Case &c : cases) {
    Writer writer(k25);
    writer.Sound(1, c.sequence, c.sample_size);
    EXPECT_EQ(c.element_size, writer.manager.GetFixedElementSize(1));
  }

  // Elements of 1601 and 1602 samples take the same room.
  Writer writer(k2997);
  writer.Sound(1, Sequence(k2997), 2);
  writer.Prepare();
  writer.manager.SetSoundSequenceOffset(0);
  for (uint32_t count : {1602u, 1601u}) writer.Write(1, count * 2, count);
  EXPECT_EQ(2, writer.Flush());
  EXPECT_EQ(2u * (512 + 3584), writer.file.bytes().size());
  EXPECT_EQ(writer.table.GetStreamOffset(), (int64_t)writer.file.bytes().size());
}

// The sequence offset is found from the counts the sound arrives in.
TEST(RDD9ContentPackageTest, SoundSequenceOffset) {
  ASSERT_EQ((std::vector<uint32_t>{1602, 1601, 1602, 1601, 1602}), Sequence(k2997));
  struct Case {
    std::vector<uint32_t> counts;
    uint8_t offset;
  };
  const Case cases[] = {
      {{1601, 1602, 1601, 1602, 1602}, 1}, {{1602, 1602, 1601}, 4},  // too few to settle until the flush
  };
  for (const Case &c : cases) {
    Writer writer(k2997);
    writer.Sound(1, Sequence(k2997), 4);
    writer.Sound(2, Sequence(k2997), 4);
    writer.Prepare();
    for (uint32_t count : c.counts) {
      writer.Write(1, count * 4, count);
      writer.Write(2, count * 4, count);
    }
    EXPECT_FALSE(writer.manager.HaveContentPackage(false));
    EXPECT_EQ((int)c.counts.size(), writer.Flush());
    EXPECT_TRUE(writer.manager.HaveSoundSequenceOffset());
    EXPECT_EQ(c.offset, writer.manager.GetSoundSequenceOffset());
  }

  // Once settled, the expected counts follow the sequence: one write spans two packages.
  Writer writer(k2997);
  writer.Sound(1, Sequence(k2997), 2);
  writer.Prepare();
  for (uint32_t count : {1601u, 1602u, 1601u, 1602u, 1602u, 1602u}) writer.Write(1, count * 2, count);
  EXPECT_TRUE(writer.manager.HaveSoundSequenceOffset());
  writer.Write(1, (1601 + 1602) * 2, 1601 + 1602);
  EXPECT_EQ(8, writer.Flush());
}

TEST(RDD9ContentPackageTest, Failures) {
  {
    Writer writer(k2997);
    writer.Sound(1, Sequence(k2997), 2);
    writer.Prepare();
    for (int i = 0; i < 3; i++) writer.Write(1, 1602 * 2, 1602);
    EXPECT_EQ("Invalid sound sample sequence", failure_of([&] { writer.Flush(); }));
  }
  {
    Writer writer(k2997);
    writer.Sound(1, Sequence(k2997), 2);
    writer.Prepare();
    EXPECT_EQ("Invalid sound sample count 1000 for sample sequence", failure_of([&] { writer.Write(1, 2000, 1000); }));
  }
  {
    // Fewer bytes than the samples claim.
    Writer writer(k25);
    writer.Sound(1, Sequence(k25), 4);
    writer.Prepare();
    std::string message = failure_of([&] { writer.Write(1, 1920 * 2, 1920); });
    EXPECT_NE(std::string::npos, message.find("'size >= sample_size * num_samples' check failed")) << message;
  }
  {
    Writer writer(k2997);
    writer.Sound(1, Sequence(k2997), 2);
    writer.Sound(2, {1602}, 2);
    EXPECT_EQ("Sound tracks have different number of samples per frame", failure_of([&] { writer.Prepare(); }));
  }
  {
    // A picture track far ahead of the sound.
    Writer writer(k25);
    writer.Picture(1);
    writer.Sound(2, Sequence(k25), 2);
    writer.Prepare();
    for (int64_t position = 0; position < 250; position++) writer.Write(1, 100);
    std::string message = failure_of([&] { writer.Write(1, 100); });
    EXPECT_NE(std::string::npos, message.find("'mContentPackages.size() < MAX_CONTENT_PACKAGES' check failed"))
        << message;
  }
  {
    Writer writer(k25);
    writer.manager.SetSoundSequenceOffset(1);
    std::string message = failure_of([&] { writer.manager.SetSoundSequenceOffset(2); });
    EXPECT_NE(std::string::npos, message.find("check failed")) << message;
  }
}

// A data frame beyond its element's fixed size would shift every later offset: refused, naming
// both sizes. One that fits is padded to the fixed size.
TEST(RDD9ContentPackageTest, OversizedDataFrameRefused) {
  struct Case {
    uint32_t constant_size;
    uint32_t max_size;
    uint32_t frame_size;
    uint32_t element_size;
    std::string failure;
  };
  const Case cases[] = {
      {100, 0, 492, 512, "(no exception)"},
      {100, 0, 493, 512, "Element data size 493 exceeds the space of 492 bytes of the fixed element size 512"},
      {0, 492, 1004, 1024, "(no exception)"},  // 492 + 20 fills 512 exactly, so the slot grows
      {0, 492, 1005, 1024, "Element data size 1005 exceeds the space of 1004 bytes of the fixed element size 1024"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.frame_size);
    Writer writer(k25);
    writer.Data(1, c.constant_size, c.max_size);
    writer.Prepare();
    EXPECT_EQ(c.element_size, writer.manager.GetFixedElementSize(1));
    EXPECT_EQ(c.failure, failure_of([&] { writer.Write(1, c.frame_size); }));
    if (c.failure == "(no exception)") {
      EXPECT_EQ(1, writer.Flush());
      EXPECT_EQ(512u + c.element_size, writer.file.bytes().size());
    }
  }
}
