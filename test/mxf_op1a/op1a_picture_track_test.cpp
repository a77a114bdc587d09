// The compressed picture kinds of an OP-1A file: the kind and element key of every picture type,
// the element sizes in the content packages, and the index entries each kind gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/mxf_op1a/OP1AAVCITrack.h"
#include "src/mxf_op1a/OP1AAVCTrack.h"
#include "src/mxf_op1a/OP1AD10Track.h"
#include "src/mxf_op1a/OP1ADVTrack.h"
#include "src/mxf_op1a/OP1AJPEG2000Track.h"
#include "src/mxf_op1a/OP1AJPEGXSTrack.h"
#include "src/mxf_op1a/OP1AMPEG2LGTrack.h"
#include "src/mxf_op1a/OP1ARDD36Track.h"
#include "src/mxf_op1a/OP1AVC2Track.h"
#include "src/mxf_op1a/OP1AVC3Track.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/j2k_codestream_support.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/essence_parser/mpeg2_stream_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/essence_parser/rdd36_frame_support.h"
#include "test/support/essence_parser/vc2_stream_support.h"
#include "test/support/mxf_op1a/op1a_file_support.h"
#include "test/support/test_util.h"
#include "test/support/writer_helper/avc_frame_support.h"
#include "objects/metadata/SetClasses.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::ElementKey;
using kiv_test::ElementSizes;
using kiv_test::failure_of;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::MemoryMXFFile;
using kiv_test::OP1AFileFixture;
using kiv_test::ReadSegments;

namespace {

// The fixtures here run at 25 frames per second, apart from the test over the rate table. A test
// creates its track, calls PrepareTracks before it asks for keys or sizes or writes samples, and
// reads the stored result after WriteContentPackages. Element sizes then come from the file's
// bytes, index entries from its index table.
const mxfRational k25 = {25, 1};

// The part of an index entry the tests compare. The stream offset is left out, so expected entries
// can be written down without knowing how large each frame came out.
struct Entry {
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  bool operator==(const Entry &o) const {
    return temporal_offset == o.temporal_offset && key_frame_offset == o.key_frame_offset && flags == o.flags;
  }
};

// gtest prints entries through this operator when a comparison fails. The casts matter: int8_t and
// uint8_t would go out as characters, not as numbers.
std::ostream &operator<<(std::ostream &out, const Entry &e) {
  return out << "(" << (int)e.temporal_offset << "," << (int)e.key_frame_offset << "," << (int)e.flags << ")";
}

// The index entries of the file's index table, written as at the end of the file.
std::vector<Entry> IndexEntries(OP1AFile *file) {
  // The table is written to a memory file and parsed back, so the tests see the entries as a
  // reader of the file would. The footer partition only gives WriteSegments a partition to write
  // for.
  MemoryMXFFile mem;
  klvobj::Partition *partition = mem.WritePartition(&g_ClosedComplete_Footer_pp_key, 1);
  file->GetIndexTable()->WriteSegments(mem.get(), partition, true);
  std::vector<Entry> entries;
  // Entries of several segments are joined into one list in the order they are read. A table of
  // constant-size elements gives an empty list.
  for (const auto &segment : ReadSegments(mem.bytes()))
    for (const MXFIndexEntry *e = segment->getCIndexTableSegment()->indexEntryArray; e; e = e->next)
      entries.push_back({e->temporalOffset, e->keyFrameOffset, e->flags});
  return entries;
}

// The track's package tracks and descriptor in the file's header metadata, as the file adds them
// before the first frame.
klvobj::FileDescriptor *AddHeaderMetadata(OP1AFile *file, OP1ATrack *track) {
  // Both packages get a UID before the track adds its own tracks and descriptor to them. The
  // result is null when the descriptor is not a FileDescriptor; only the test that looks at the
  // GOP summary uses it.
  klvobj::HeaderMetadata *header_metadata = file->GetHeaderMetadata();
  klvobj::MaterialPackage *material = new klvobj::MaterialPackage(header_metadata);
  material->setPackageUID(OP1AFile::CreatePackageUID());
  klvobj::SourcePackage *file_source = new klvobj::SourcePackage(header_metadata);
  file_source->setPackageUID(OP1AFile::CreatePackageUID());
  track->AddHeaderMetadata(header_metadata, material, file_source);
  return dynamic_cast<klvobj::FileDescriptor *>(file_source->getDescriptor());
}

// Each instance is a plain function, so the case table can hold its address. The cast also
// succeeds for a class derived from T.
template <class T>
bool IsA(OP1ATrack *track) {
  return dynamic_cast<T *>(track) != nullptr;
}

// One complete stream per frame: sequence header, one HQ picture, end of sequence. Only the
// picture number tells two frames apart.
Bytes VC2Frame(uint32_t picture_number) {
  using namespace coded_stream_test;
  return stream(
      {{SEQUENCE_HEADER, sequence_header(14, 0)}, {HQ_PICTURE, picture(picture_number)}, {END_OF_SEQUENCE, {}}});
}

// The headers string is read from the left: each S adds a sequence header with its extension, each
// G a closed GOP header, and the first other character gives the picture type. "SGI" thus gives
// sequence header, extension, GOP header, a picture header of type 1 and one slice; "P" gives type
// 2, and "B", like anything else, type 3.
Bytes MPEG2Frame(const char *headers, uint32_t temporal_reference) {
  using namespace mpeg2_stream_test;
  Bytes bytes;
  const char *c = headers;
  for (; *c == 'S' || *c == 'G'; c++) {
    if (*c == 'S') {
      essence_test::append(&bytes, sequence_header(1920, 1088, 3, 3, 20000));
      SequenceExtension ext;
      ext.profile_and_level = 0x82;
      ext.progressive = 0;
      ext.chroma = 2;
      essence_test::append(&bytes, sequence_extension(ext));
    } else {
      essence_test::append(&bytes, gop_header(true));
    }
  }
  // The loop has left c on the picture letter. The temporal reference is the display position
  // within the GOP, from which the temporal offsets of the index are worked out.
  essence_test::append(&bytes, picture_header(temporal_reference, *c == 'I' ? 1 : *c == 'P' ? 2 : 3));
  essence_test::append(&bytes, slice(1));
  return bytes;
}

}  // namespace

// AVC-Intra, AVC and MPEG-2 long GOP share one element key, so the key alone can't show that
// CreateTrack chose the right class. That is why is_kind asks for the class as well.
TEST(OP1APictureTrackTest, KindsAndElementKeys) {
  const struct {
    EssenceType type;
    bool (*is_kind)(OP1ATrack *);
    const char *key;
    int cbe;  // -1: not asked
  } cases[] = {
      {D10_50, IsA<OP1AD10Track>, "05 01 01 00", 1},
      {DV_Based_DV_25, IsA<OP1ADVTrack>, "18 01 01 00", 1},
      {AVCI_100_1080i, IsA<OP1AAVCITrack>, "15 01 05 00", -1},
      {AVC_High, IsA<OP1AAVCTrack>, "15 01 05 00", 0},
      {MPEG_2_Long_GOP_422P_HL_1080i, IsA<OP1AMPEG2LGTrack>, "15 01 05 00", 0},
      {RDD36_422_HQ, IsA<OP1ARDD36Track>, "15 01 17 00", 0},
      {JPEG2000_CDCI, IsA<OP1AJPEG2000Track>, "15 01 08 00", 0},
      {JPEGXS_RGBA, IsA<OP1AJPEGXSTrack>, "15 01 1a 00", 0},
      {VC2, IsA<OP1AVC2Track>, "15 01 10 00", 0},
      {VC3_1080i_1242, IsA<OP1AVC3Track>, "15 01 0c 00", 1},
  };
  // A new file for each case keeps every track alone in its file, so that neither the key nor the
  // index table is influenced by another track.
  for (const auto &c : cases) {
    OP1AFileFixture file(0, k25);
    OP1ATrack *track = file->CreateTrack(c.type);
    file.PrepareTracks();
    EXPECT_TRUE(c.is_kind(track)) << essence_type_to_string(c.type);
    EXPECT_EQ(ElementKey(c.key), KeyBytes(track->GetEssenceElementKey())) << essence_type_to_string(c.type);
    if (c.cbe >= 0) {
      EXPECT_EQ(c.cbe == 1, file->GetIndexTable()->IsCBE()) << essence_type_to_string(c.type);
    }
  }
}

// With a constant edit unit size a reader finds frame n by multiplying n by that size, so the
// index table needs no entry per frame.
TEST(OP1APictureTrackTest, ConstantSizeKindsHaveNoIndexEntries) {
  const struct {
    EssenceType type;
    const char *key;
    uint64_t size;
  } cases[] = {
      {IEC_DV_25, "18 01 01 00", 144000},
      {VC3_1080p_1235, "15 01 0c 00", 917504},
  };
  for (const auto &c : cases) {
    OP1AFileFixture file(0, k25);
    OP1ATrack *track = file->CreateTrack(c.type);
    file.PrepareTracks();
    // ASSERT, because the size also fixes the length of the buffer written next: two frames,
    // 288000 bytes for DV and 1835008 for VC-3.
    ASSERT_EQ(c.size, track->GetSampleSize());
    std::vector<uint8_t> frames(2 * c.size, 0x44);
    // Both frames go in with one call, which the variable-size kinds refuse. They must come out as
    // two elements. The fill bytes are no real DV or VC-3 data, since only the size counts here.
    track->WriteSamplesInt(frames.data(), (uint32_t)frames.size(), 2);
    file.WriteContentPackages();
    EXPECT_EQ(std::vector<uint64_t>({c.size, c.size}), ElementSizes(file.bytes(), ElementKey(c.key)));
    EXPECT_TRUE(file->GetIndexTable()->IsCBE());
    EXPECT_TRUE(IndexEntries(file.get()).empty()) << essence_type_to_string(c.type);
  }
}

// Frames of these kinds may differ in size, so a position can't be calculated and the index table
// must hold an entry for each frame.
TEST(OP1APictureTrackTest, VariableSizeKindsIndexEveryFrame) {
  rdd36_frame_test::FrameHeader rdd36_header;
  coded_stream_test::J2KCodestream j2k;
  coded_stream_test::JXSCodestream jxs;
  const struct {
    EssenceType type;
    const char *key;
    std::vector<Bytes> frames;
  } cases[] = {
      {RDD36_422,
       "15 01 17 00",
       {rdd36_frame_test::rdd36_frame(rdd36_header), rdd36_frame_test::rdd36_frame(rdd36_header, 300)}},
      {JPEG2000_CDCI, "15 01 08 00", {j2k.Build(), j2k.Build()}},
      {JPEGXS_CDCI, "15 01 1a 00", {jxs.Build(), jxs.Build()}},
      {VC2, "15 01 10 00", {VC2Frame(0), VC2Frame(1)}},
  };
  for (const auto &c : cases) {
    OP1AFileFixture file(0, k25);
    OP1ATrack *track = file->CreateTrack(c.type);
    file.PrepareTracks();
    AddHeaderMetadata(file.get(), track);
    // One frame per call: a sample count of 2 would not say where in the buffer the first frame
    // ends.
    for (const Bytes &frame : c.frames) track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
    // The refused call comes after two good ones, and the checks below still expect exactly two
    // elements, so a refusal must leave nothing behind.
    EXPECT_EQ("'num_samples == 1' check failed",
              failure_of([&] { track->WriteSamplesInt(c.frames[0].data(), (uint32_t)c.frames[0].size(), 2); }));
    file.WriteContentPackages();
    track->CompleteWrite();
    // The bytes are kept in one variable, since the two iterators taken from them below have to
    // belong to the same container.
    Bytes bytes = file.bytes();
    EXPECT_EQ(std::vector<uint64_t>({c.frames[0].size(), c.frames[1].size()}), ElementSizes(bytes, ElementKey(c.key)))
        << essence_type_to_string(c.type);
    EXPECT_FALSE(file->GetIndexTable()->IsCBE());
    // Each frame stands alone: it is stored in display order, so its temporal offset is 0, and it
    // is its own key frame, so its key frame offset is 0.
    EXPECT_EQ(std::vector<Entry>({{0, 0, 0x80}, {0, 0, 0x80}}), IndexEntries(file.get()))
        << essence_type_to_string(c.type);
    // RDD 36 lengths always take 5 bytes
    if (c.type == RDD36_422) {
      // The length follows the 16-byte key. 84 announces four length bytes and c8 is 200, the size
      // of the first frame; the shortest form would have been 81 c8.
      EXPECT_EQ(Hex("84 00 00 00 c8"), Bytes(bytes.begin() + 16, bytes.begin() + 21));
    }
  }
}

// A D-10 frame may arrive with its key and length still in front. The track drops those 20 bytes,
// keeps the content and fills up with zeros to the fixed size, because a constant-size index holds
// only if every element has the same length.
TEST(OP1AD10TrackTest, FramesLoseTheirKLAndArePaddedToTheMaximumSize) {
  OP1AFileFixture file(0, k25);
  OP1ATrack *track = file->CreateTrack(D10_50);
  file.PrepareTracks();
  // 50 Mbit/s at 25 frames per second: 50000000 / 8 / 25 = 250000 bytes.
  EXPECT_EQ(250000u, track->GetSampleSize());

  // 16 bytes of key, then the length 83 00 03 e8: three length bytes that give 0x3e8, or 1000.
  Bytes frame = Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 05 01 01 01 83 00 03 e8");
  frame.resize(frame.size() + 1000, 0x55);
  track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
  EXPECT_EQ("'size > 0 && num_samples > 0' check failed",
            failure_of([&] { track->WriteSamplesInt(frame.data(), 0, 1); }));
  file.WriteContentPackages();
  Bytes bytes = file.bytes();
  // ASSERT, because the reads below go up to byte 250019 of the file.
  ASSERT_EQ(std::vector<uint64_t>({250000}), ElementSizes(bytes, ElementKey("05 01 01 00")));
  // Content starts at byte 20, after the stored key and a 4-byte length. An incoming key that had
  // not been dropped would show up here as 0x06.
  EXPECT_EQ(0x55, bytes[20]);
  EXPECT_EQ(0x55, bytes[20 + 999]);
  // The 1000 content bytes end at byte 1019, so the padding runs from 1020 to 250019; its first
  // and last byte are checked.
  EXPECT_EQ(0x00, bytes[20 + 1000]);
  EXPECT_EQ(0x00, bytes[20 + 250000 - 1]);
}

TEST(OP1AAVCITrackTest, FrameSizesAndModes) {
  OP1AFileFixture file(0, k25);
  OP1AAVCITrack *track = dynamic_cast<OP1AAVCITrack *>(file->CreateTrack(AVCI_100_1080i));
  ASSERT_NE(nullptr, track);
  file.PrepareTracks();
  // The two sizes a frame may have: with its 512 header bytes or without them.
  EXPECT_EQ(track->GetSampleSize() - 512, track->GetSampleWithoutHeaderSize());
  // One byte too many per frame. The buffer still divides evenly by 2, so the call passes the
  // division check and fails on the size itself.
  std::vector<uint8_t> frames(2 * (track->GetSampleSize() + 1), 0);
  // clang-format off
  EXPECT_EQ("'sample_size == GetSampleSize() || sample_size == GetSampleWithoutHeaderSize()' check failed",
            failure_of([&] { track->WriteSamplesInt(frames.data(), (uint32_t)frames.size(), 2); }));
  // 5 bytes for 2 samples give a sample size of 2, and 2 * 2 is not 5. The uneven division is
  // reported before the size 2 is compared with the accepted ones.
  EXPECT_EQ("'sample_size * num_samples == size' check failed",
            failure_of([&] { track->WriteSamplesInt(frames.data(), 5, 2); }));
  // clang-format on
  file.WriteContentPackages();
  // Neither refused write may leave data behind for a content package.
  EXPECT_TRUE(file.bytes().empty());

  // With no flavour set the mode can be changed freely among the three tried here; with the ARD
  // ZDF HDF flavour only the all-frame-header mode is accepted.
  for (int flavour : {0, (int)OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR}) {
    OP1AFileFixture other(flavour, k25);
    OP1AAVCITrack *avci = dynamic_cast<OP1AAVCITrack *>(other->CreateTrack(AVCI_100_1080i));
    // Called outside failure_of, so this mode has to be accepted under both flavours.
    avci->SetMode(OP1A_AVCI_ALL_FRAME_HEADER_MODE);
    for (OP1AAVCIMode mode : {OP1A_AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE, OP1A_AVCI_NO_FRAME_HEADER_MODE}) {
      EXPECT_EQ(
          flavour ? "ARD ZDF HDF flavour requires all AVC-I frames to contain SPS+PPS header data" : "(no exception)",
          failure_of([&] { avci->SetMode(mode); }));
    }
  }
}

// Frames arrive in coded order, but the temporal offset of entry n belongs to the picture
// displayed at position n. An entry therefore stays unfinished until that picture arrives,
// possibly some frames later.
TEST(OP1AMPEG2LGTrackTest, TemporalOffsetsCompletedAsFramesArrive) {
  // coded order I0 P3 B1 B2 P6 B4 B5
  const struct {
    const char *headers;
    uint32_t temporal_reference;
  } pictures[] = {{"SGI", 0}, {"P", 3}, {"B", 1}, {"B", 2}, {"P", 6}, {"B", 4}, {"B", 5}};

  OP1AFileFixture file(0, k25);
  OP1ATrack *track = file->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  file.PrepareTracks();
  // Kept so that the descriptor can be read again after CompleteWrite.
  klvobj::FileDescriptor *descriptor = AddHeaderMetadata(file.get(), track);
  for (const auto &p : pictures) {
    Bytes frame = MPEG2Frame(p.headers, p.temporal_reference);
    track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
  }
  file.WriteContentPackages();
  std::vector<Entry> entries = IndexEntries(file.get());
  ASSERT_EQ(7u, entries.size());
  // Entry n holds the coded position of the picture displayed at n, minus n. Position 1 shows B1,
  // coded at 2, which gives 1; position 2 shows B2, coded at 3, again 1; position 3 shows P3,
  // coded at 1, which gives -2. B4, B5 and P6 repeat the pattern.
  const int8_t expected[] = {0, 1, 1, -2, 1, 1, -2};
  for (size_t i = 0; i < 7; i++) EXPECT_EQ(expected[i], entries[i].temporal_offset) << i;
  EXPECT_EQ(7u, ElementSizes(file.bytes(), ElementKey("15 01 05 00")).size());

  // the GOP summary goes into the descriptor
  track->CompleteWrite();
  klvobj::MPEGVideoDescriptor *mpeg = dynamic_cast<klvobj::MPEGVideoDescriptor *>(descriptor);
  ASSERT_NE(nullptr, mpeg);
  EXPECT_TRUE(mpeg->getClosedGOP());
  // At most two B pictures stand in a row, B1 B2 and B4 B5. The closed GOP comes from the GOP
  // header in the first frame.
  EXPECT_EQ(2, mpeg->getMaxBPictureCount());
}

// P3 leaves display positions 1 and 2 open until B1 and B2 come. Once a second GOP starts, those
// offsets can no longer be found, which gives a warning but must not stop the writing.
TEST(OP1AMPEG2LGTrackTest, AGOPStartWithUpdatesPendingWarnsAndGoesOn) {
  // Set up before any frame is written, so that the warning is caught.
  essence_test::LogCapture log;
  OP1AFileFixture file(0, k25);
  OP1ATrack *track = file->CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  file.PrepareTracks();
  AddHeaderMetadata(file.get(), track);
  // the B pictures of the first GOP never arrive
  const struct {
    const char *headers;
    uint32_t temporal_reference;
  } pictures[] = {{"SGI", 0}, {"P", 3}, {"SGI", 0}, {"P", 1}};
  for (const auto &p : pictures) {
    Bytes frame = MPEG2Frame(p.headers, p.temporal_reference);
    track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
  }
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Ignoring incomplete index table information in previous GOP\n"));
  file.WriteContentPackages();
  // Each of the four written pictures keeps its entry, even where the temporal offset was never
  // completed.
  EXPECT_EQ(4u, IndexEntries(file.get()).size());
}

TEST(OP1APictureTrackTest, EveryPictureTypeOfTheRateTableIsCreated) {
  // Tried in this order; the first rate a type supports is enough.
  const mxfRational rates[] = {{25, 1}, {30000, 1001}, {24000, 1001}};
  size_t created = 0;
// The .def file expands this macro once per essence type, so a type added there is tested with no
// change here except to the total below. The break leaves the rate loop after one track, so no
// type counts twice. A picture type that supports none of the rates creates nothing and fails no
// check by itself; only the total of 71 would show it.
#define KIV_ESSENCE_TYPE(name, data_def, text)                                           \
  if (data_def == Picture) {                                                             \
    for (mxfRational rate : rates) {                                                     \
      if (!OP1ATrack::IsSupported(name, rate)) continue;                                 \
      OP1AFileFixture file(0, rate);                                                     \
      EXPECT_EQ("(no exception)", failure_of([&] { file->CreateTrack(name); })) << text; \
      created++;                                                                         \
      break;                                                                             \
    }                                                                                    \
  }
#include "src/common/essence_type.def"
  // 3 D-10, 5 DV, 9 AVC-Intra, 12 AVC, 5 uncompressed, 12 MPEG-2 long GOP, 6 RDD 36, 2 JPEG 2000,
  // 2 JPEG XS, VC-2 and 14 VC-3
  EXPECT_EQ(71u, created);
}

// poc grows by 2 per frame in display order, so poc 6 is display position 3. Written with display
// positions, the coded order is I0 P3 B1 B2 I6 B4 B5 P9 B7 B8.
TEST(OP1AAVCTrackTest, IndexValuesKnownLaterAreUpdated) {
  const struct {
    MPEGFrameType type;
    bool idr;
    uint32_t poc;
  } pictures[] = {{I_FRAME, true, 0},   {P_FRAME, false, 6}, {B_FRAME, false, 2},  {B_FRAME, false, 4},
                  {I_FRAME, false, 12}, {B_FRAME, false, 8}, {B_FRAME, false, 10}, {P_FRAME, false, 18},
                  {B_FRAME, false, 14}, {B_FRAME, false, 16}};
  const std::vector<Entry> expected = {{0, 0, 0xc4},  {1, -1, 0x22},  {1, -2, 0x33}, {-2, -3, 0x33}, {1, 0, 0x00},
                                       {1, -5, 0x33}, {-2, -6, 0x33}, {1, -3, 0x22}, {1, -4, 0x33},  {-2, -5, 0x33}};

  // CreateTrack gives the warning checked below, so the capture has to start before it.
  essence_test::LogCapture log;
  OP1AFileFixture file(0, k25);
  OP1ATrack *track = file->CreateTrack(AVC_High);
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "AVC support is work-in-progress\n"));
  file.PrepareTracks();
  AddHeaderMetadata(file.get(), track);
  avc_test::SPSParams sps = avc_frame_test::progressive_sps();
  // frame_num takes 12 + 4 = 16 bits, so it can't wrap within these ten pictures.
  sps.log2_max_frame_num_minus4 = 12;
  uint64_t frame_num = 0;
  for (size_t i = 0; i < sizeof(pictures) / sizeof(pictures[0]); i++) {
    // An IDR picture restarts frame_num, and B pictures, which are not used as references here,
    // don't raise it. The ten pictures get 0, 1, 2, 2, 2, 3, 3, 3, 4, 4.
    if (pictures[i].idr) frame_num = 0;
    Bytes frame = avc_frame_test::avc_frame(sps, pictures[i].type, pictures[i].idr, pictures[i].poc, frame_num, i == 0);
    if (pictures[i].type != B_FRAME) frame_num++;
    track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
  }
  track->CompleteWrite();
  file.WriteContentPackages();
  EXPECT_EQ(expected, IndexEntries(file.get()));
  EXPECT_EQ(10u, ElementSizes(file.bytes(), ElementKey("15 01 05 00")).size());
}

TEST(OP1AAVCITrackTest, X264FramesWithAndWithoutHeader) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // The avcintra-class option makes x264 give frames of a fixed size, which has to equal the
  // track's sample size.
  std::vector<Bytes> frames =
      avc_frame_test::x264_frames(kiv_test::TempPath("op1a_avci100_1080p25.264"), "testsrc=size=1920x1080:rate=25",
                                  "-pix_fmt yuv422p10le -x264-params avcintra-class=100", 3);
  ASSERT_EQ(3u, frames.size());

  OP1AFileFixture file(0, k25);
  OP1AAVCITrack *track = dynamic_cast<OP1AAVCITrack *>(file->CreateTrack(AVCI_100_1080p));
  file.PrepareTracks();
  AddHeaderMetadata(file.get(), track);
  const uint32_t sample_size = track->GetSampleSize();
  ASSERT_EQ(sample_size, frames[0].size());
  // the later frames arrive without their header, which every stored frame gets back
  track->WriteSamplesInt(frames[0].data(), sample_size, 1);
  // Skipping 512 bytes leaves sample_size - 512, the length by which the track recognises a frame
  // without its header.
  for (size_t i = 1; i < frames.size(); i++)
    track->WriteSamplesInt(frames[i].data() + 512, track->GetSampleWithoutHeaderSize(), 1);
  track->CompleteWrite();
  file.WriteContentPackages();
  Bytes bytes = file.bytes();
  EXPECT_EQ(std::vector<uint64_t>(3, sample_size), ElementSizes(bytes, ElementKey("15 01 05 00")));
  // Start of the second frame's content: key and length of the first element (20), its content,
  // then key and length of the second element (20).
  const uint32_t header_offset = 20 + sample_size + 20;
  ASSERT_GT(bytes.size(), header_offset + 512);
  // The second frame was handed over without a header, so these 512 bytes can only come from the
  // one the track took from the first frame.
  EXPECT_TRUE(std::equal(frames[0].begin(), frames[0].begin() + 512, bytes.begin() + header_offset));
}

// Real encoder output goes through the same path as the made-up frames above: packets in one by
// one, then element sizes and index entries out.
TEST(OP1APictureTrackTest, FFmpegFramesOfEveryKind) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const char *hd = "testsrc=size=1920x1080:rate=25";
  const struct {
    const char *name;
    EssenceType type;
    const char *source;
    const char *options;
    const char *key;
    int64_t constant_size;  // 0: each stored frame has its packet's size, -1: rebuilt, only counted
    int entries;            // 0: none (CBE), 1: one of offsets 0 and flags 0x80 per frame, 2: one per frame
  } cases[] = {
      {"dv25.dv", IEC_DV_25, "testsrc=size=720x576:rate=25", "-c:v dvvideo -pix_fmt yuv420p", "18 01 01 00", 144000, 0},
      {"dnxhd.dnxhd", VC3_1080p_1235, hd, "-c:v dnxhd -b:v 185M -pix_fmt yuv422p10le", "15 01 0c 00", 917504, 0},
      {"d10.m2v", D10_50, "testsrc=size=720x608:rate=25",
       "-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme -top 1 -g 1 -b:v 30M -maxrate 50M -bufsize 2000000",
       "05 01 01 00", 250000, 0},
      {"prores.prores", RDD36_422_HQ, hd, "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le", "15 01 17 00", 0, 1},
      {"j2k.j2k", JPEG2000_CDCI, "testsrc=size=320x240:rate=25", "-c:v jpeg2000 -format j2k -pix_fmt yuv422p",
       "15 01 08 00", 0, 1},
      {"mpeg2lg.m2v", MPEG_2_Long_GOP_MP_HL_1920_1080p, hd, "-c:v mpeg2video -pix_fmt yuv420p -g 12 -bf 2 -b:v 20M",
       "15 01 05 00", 0, 2},
      {"vc2.vc2", VC2, "testsrc=size=1920x1080:rate=25", "-c:v vc2 -pix_fmt yuv422p10le", "15 01 10 00", -1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixture::RawFixture fixture;
    // Four frames for each kind; the entry checks at the end count on that number.
    ASSERT_TRUE(raw_fixture::make_raw_fixture(std::string("op1a_") + c.name, c.source, 4, c.options, &fixture));
    std::vector<unsigned char> stream = kiv_test::ReadFileBytes(fixture.path);

    OP1AFileFixture file(0, k25);
    OP1ATrack *track = file->CreateTrack(c.type);
    file.PrepareTracks();
    AddHeaderMetadata(file.get(), track);
    size_t offset = 0;
    std::vector<uint64_t> expected_sizes;
    // The packet sizes cut the raw stream back into frames. offset is where the next one starts,
    // and the ASSERT keeps the read inside the buffer.
    for (uint32_t size : fixture.packet_sizes) {
      ASSERT_LE(offset + size, stream.size());
      track->WriteSamplesInt(stream.data() + offset, size, 1);
      offset += size;
      // A packet of a constant-size kind may be shorter than its stored element: D-10 packets are
      // filled up to 250000 bytes.
      expected_sizes.push_back(c.constant_size > 0 ? (uint64_t)c.constant_size : size);
    }
    track->CompleteWrite();
    file.WriteContentPackages();
    std::vector<uint64_t> sizes = ElementSizes(file.bytes(), ElementKey(c.key));
    if (c.constant_size >= 0)
      EXPECT_EQ(expected_sizes, sizes);
    else
      EXPECT_EQ(expected_sizes.size(), sizes.size());
    std::vector<Entry> entries = IndexEntries(file.get());
    if (c.entries == 0) {
      EXPECT_TRUE(entries.empty());
    } else if (c.entries == 1) {
      EXPECT_EQ(std::vector<Entry>(4, {0, 0, 0x80}), entries);
    } else {
      ASSERT_EQ(4u, entries.size());
      // The other entries depend on where the encoder puts its B pictures, so only the two top
      // flag bits of the opening picture are checked.
      EXPECT_EQ(0xc0, entries[0].flags & 0xc0);
    }
  }
}
