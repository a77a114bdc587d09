// Whole RDD 9 files: the layout, labels, keys and durations written, and what ffprobe and
// mediainfo read of them. The writer switches the process-wide fill key, so these tests run in a
// process of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/rdd9_mxf/RDD9DataTrack.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/mxf_op1a/op1a_test_support.h"
#include "test/support/rdd9_mxf/rdd9_file_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;
using rdd9_test::Frames;

namespace {

const mxfRational k25 = {25, 1};

// 100 frames of 1080i 4:2:2 in closed GOPs of 10 (IBBPBBPBBP), made once for the tests that need
// essence.
class RDD9FileTest : public testing::Test {
 protected:
  // Runs once before the first test of the suite, so encoding the 100 frames is paid for a single
  // time. Without ffmpeg the pointer stays null, and SetUp deals with that before a test body can
  // use it.
  static void SetUpTestSuite() {
    if (kiv_test::HaveTool("ffmpeg"))
      frames_ = new Frames(rdd9_test::make_mpeg2_frames(rdd9_test::kind_1080i_422(), 100));
  }
  // Deleting a null pointer does nothing, so this also holds when no frames were made. The reset
  // keeps the static from pointing at freed memory.
  static void TearDownTestSuite() {
    delete frames_;
    frames_ = nullptr;
  }
  // The tool check comes first, so a host without ffmpeg is reported as such and not as a wrong
  // frame count. The null test must stay left of the size test, since it guards the dereference. A
  // fatal failure here keeps gtest from running the test body.
  void SetUp() override {
    KIV_REQUIRE_TOOL("ffmpeg");
    ASSERT_TRUE(frames_ && frames_->size() == 100u);
  }
  // Dereferences without a check of its own and relies on SetUp having stopped the test when there
  // are no frames.
  const Frames &frames() { return *frames_; }

  // A 1080i file of one picture and num_sound mono 16-bit tracks with the frames given.
  std::string Write(const std::string &name, int flavour, size_t num_frames, uint32_t num_sound = 2,
                    const std::function<void(RDD9File *)> &setup = nullptr, std::string *md5 = nullptr) {
    // The setup callback runs after the picture and sound tracks exist and before PrepareWrite, so
    // it can add further tracks and change settings, and its tracks come after the standard ones.
    // The digest is asked for only after CompleteWrite, when the last byte has been written. The
    // RDD9File is destroyed on return, so callers read a file that no writer holds any more.
    std::string path = kiv_test::TempPath(name);
    RDD9File file(flavour, klvobj::File::openNew(path), k25);
    file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
    for (uint32_t i = 0; i < num_sound; i++) file.CreateTrack(WAVE_PCM);
    if (setup) setup(&file);
    file.PrepareWrite();
    rdd9_test::write_clip(&file, frames(), num_frames);
    file.CompleteWrite();
    if (md5) *md5 = file.GetMD5DigestText();
    return path;
  }

  static Frames *frames_;
};

Frames *RDD9FileTest::frames_ = nullptr;

// Holds copies of the values, because the partition objects belong to a file that read_partitions
// closes before it returns.
struct PartitionInfo {
  Bytes key;
  uint32_t index_sid;
  uint32_t body_sid;
  uint64_t header_byte_count;
};

// Keeps the order of getPartitions, which the tests rely on: the first entry is the header
// partition, the last the footer, and those between are body or generic stream partitions.
std::vector<PartitionInfo> read_partitions(const std::string &path) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  file->readPartitions();
  std::vector<PartitionInfo> infos;
  for (klvobj::Partition *partition : file->getPartitions()) {
    infos.push_back({kiv_test::KeyBytes(*partition->getKey()), partition->getIndexSID(), partition->getBodySID(),
                     partition->getHeaderByteCount()});
  }
  return infos;
}

// Builds a partition pack key from the 12 bytes that such keys share here and the 4 that differ.
// In those, the second byte tells header (02), body (03) and footer (04) apart, and the third
// gives the open or closed and complete or incomplete status.
Bytes pp_key(const char *last4) { return Hex(std::string("06 0e 2b 34 02 05 01 01 0d 01 02 01 ") + last4); }

// The start position and duration of every index table segment, in file order.
std::vector<std::pair<int64_t, int64_t>> segment_spans(const std::string &path) {
  // Repeated segments are kept as separate entries, so an index written twice shows up twice. The
  // AS-10 test depends on that.
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (const auto &segment : kiv_test::ReadSegments(kiv_test::ReadFileBytes(path)))
    spans.emplace_back(segment->getIndexStartPosition(), segment->getIndexDuration());
  return spans;
}

}  // namespace

// Checks that the same facts agree wherever the file states them: container labels in the
// partition pack and the preface, track names in both packages, and track numbers against the keys
// of the essence elements.
TEST_F(RDD9FileTest, LabelsKeysAndTrackNumbers) {
  std::string path = Write("layout.mxf", 0, 24, 2, [](RDD9File *file) {
    // CreateTrack returns the general track type, so the cast is needed to reach the setting that
    // only data tracks have. The size is set in the callback because it has to be known before
    // PrepareWrite lays out the content package.
    RDD9DataTrack *anc = dynamic_cast<RDD9DataTrack *>(file->CreateTrack(ANC_Data));
    anc->SetConstantDataSize(100);
  });
  Bytes bytes = kiv_test::ReadFileBytes(path);
  // the header partition is closed and complete, version 1.3, KAG 512, OP-1a
  EXPECT_EQ(pp_key("01 02 04 00"), kiv_test::Slice(bytes, 0, 16));
  // The pack's value starts at byte 20, after the 16-byte key and a 4-byte length. It opens with
  // two 16-bit version numbers, 1 and 3, followed by the 32-bit KAG, 0x00000200 = 512.
  EXPECT_EQ(Hex("00 01 00 03 00 00 02 00"), kiv_test::Slice(bytes, 20, 8));
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  file->readPartitions();
  klvobj::Partition *header = file->getPartitions().front();
  EXPECT_TRUE(mxf_equals_ul(header->getOperationalPattern(), &g_MultiTrack_Stream_Internal_op_1a_label));

  // the container labels in byte order, once each: MPEG-2 frame wrapped, AES3, Multiple Wrappings, ANC
  std::vector<Bytes> expected_labels = {
      Hex("06 0e 2b 34 04 01 01 02 0d 01 03 01 02 04 60 01"), Hex("06 0e 2b 34 04 01 01 01 0d 01 03 01 02 06 03 00"),
      Hex("06 0e 2b 34 04 01 01 03 0d 01 03 01 02 7f 01 00"), Hex("06 0e 2b 34 04 01 01 09 0d 01 03 01 02 0e 00 00")};
  std::vector<Bytes> header_labels;
  for (const mxfUL &label : header->getEssenceContainers()) header_labels.push_back(kiv_test::KeyBytes(label));
  // Only the expected list is sorted. The labels read from the file are compared as they stand, so
  // the writer itself has to put them in byte order. The comparison also fails on a duplicate, for
  // example if each of the two sound tracks added its own AES3 label.
  std::sort(expected_labels.begin(), expected_labels.end());
  EXPECT_EQ(expected_labels, header_labels);

  rdd9_test::HeaderMetadataReader reader(path);
  std::vector<Bytes> preface_labels;
  for (const mxfUL &label : reader.preface()->getEssenceContainers())
    preface_labels.push_back(kiv_test::KeyBytes(label));
  EXPECT_EQ(expected_labels, preface_labels);
  // The preface packs the version into one 16-bit number, major in the high byte and minor in the
  // low: 0x0103 is 1.3, the same as in the partition pack.
  EXPECT_EQ(0x0103, reader.preface()->getVersion());
  // The property must be absent, not merely false. The AS-10 and ARD ZDF flavours are the ones
  // these tests expect to write it.
  EXPECT_FALSE(reader.preface()->haveIsRIPPresent());

  struct Row {
    const char *name;
    uint32_t id;
    uint32_t number;
  };
  // A track number equals the last four bytes of the track's element key: V1 has 0x15010500 and
  // its key ends in 15 01 05 00. For sound the second byte is 02 because there are two sound
  // elements, and the last byte, 00 or 01, tells them apart. The timecode track has no essence
  // element, hence 0.
  const Row expected[] = {
      {"TC1", 1, 0}, {"V1", 2, 0x15010500}, {"A1", 4, 0x16020300}, {"A2", 5, 0x16020301}, {"D1", 101, 0x17010201}};
  std::vector<klvobj::GenericTrack *> tracks = reader.file_source_package()->getTracks();
  // Must be fatal: the loop below uses the track index to read the five expected rows, and a sixth
  // track would run past them.
  ASSERT_EQ(5u, tracks.size());
  for (size_t i = 0; i < tracks.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].name, tracks[i]->getTrackName());
    EXPECT_EQ(expected[i].id, tracks[i]->getTrackID());
    EXPECT_EQ(expected[i].number, tracks[i]->getTrackNumber());
    EXPECT_EQ(expected[i].name, reader.material_package()->getTracks()[i]->getTrackName());
  }

  // the element keys as the content packages carry them
  std::vector<Bytes> keys;
  // Collects each distinct element key in order of first appearance. The 24 content packages
  // repeat the same keys, so the result is the element order within one package. The 12-byte
  // prefix leaves out the system items, fill items, partition packs and metadata sets, whose keys
  // differ from it.
  for (const auto &kl : kiv_test::ReadKLs(bytes)) {
    if (kiv_test::Slice(kl.first, 0, 12) == Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01") &&
        std::find(keys.begin(), keys.end(), kl.first) == keys.end()) {
      keys.push_back(kl.first);
    }
  }
  EXPECT_EQ((std::vector<Bytes>{Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 15 01 05 00"),
                                Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 16 02 03 00"),
                                Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 16 02 03 01"),
                                Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 17 01 02 01")}),
            keys);
}

// The GOPs start at 0, 10, 20 and 30. With an interval of 12 that is not fixed, the start at 10
// comes too early and 20 is taken; the next could not come before 32, and no GOP starts between
// there and the end at 40. A fixed interval ignores the GOPs and cuts at 12, 24 and 36, leaving 4
// units for the last span.
TEST_F(RDD9FileTest, BodyPartitionsAtGOPStartsAfterTheInterval) {
  struct Case {
    int64_t interval;
    bool fixed;
    std::vector<std::pair<int64_t, int64_t>> spans;
  } cases[] = {
      // the first GOP start at or after 12 units since the last partition
      {12, false, {{0, 20}, {20, 20}}},
      {12, true, {{0, 12}, {12, 12}, {24, 12}, {36, 4}}},
      // one body partition: the footer holds the whole index
      {0, false, {{0, 40}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.interval << (c.fixed ? " fixed" : ""));
    std::string path = Write("intervals.mxf", 0, 40, 2, [&](RDD9File *file) {
      file->SetPartitionInterval(c.interval);
      file->SetFixedPartitionInterval(c.fixed);
    });
    EXPECT_EQ(c.spans, segment_spans(path));
    std::vector<PartitionInfo> partitions = read_partitions(path);
    // Each span stands for one body partition, and header and footer make the two more. With spans
    // {0, 20} and {20, 20} there are four partitions: header, bodies starting at 0 and 20, and
    // footer. The check is fatal because the loop and the footer checks below rely on this layout.
    ASSERT_EQ(c.spans.size() + 2, partitions.size());
    // Visits the partitions between the header at index 0 and the footer at the end. Writing the
    // bound as i + 1 < size avoids an unsigned subtraction.
    for (size_t i = 1; i + 1 < partitions.size(); i++) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pp_key("01 03 04 00"), partitions[i].key);
      EXPECT_EQ(2u, partitions[i].body_sid);
      // each body partition carries the index of the essence of the one before
      EXPECT_EQ(i == 1 ? 0u : 1u, partitions[i].index_sid);
    }
    EXPECT_EQ(pp_key("01 04 04 00"), partitions.back().key);
    // The footer has to carry an index because the last body partition's essence has no later body
    // partition to hold it. It carries no essence, so its body SID is 0.
    EXPECT_EQ(1u, partitions.back().index_sid);
    EXPECT_EQ(0u, partitions.back().body_sid);
  }
}

// All 100 units are stored, but the output leaves out the first 12 and the last 10, which gives
// 100 - 12 - 10 = 78. The test follows these numbers through the writer's getters, both packages
// and the descriptors.
TEST_F(RDD9FileTest, OutputOffsetsAndDurations) {
  Timecode start(k25, false, 10, 0, 0, 0);
  // Starts at a value that no expected duration has, so a result that was not filled in cannot
  // pass.
  int64_t duration = -1;
  int64_t container_duration = -1;
  std::string path = kiv_test::TempPath("offsets.mxf");
  {
    // The inner block destroys the writer before the reader opens the path, which is why the two
    // durations are copied to variables outside it. Offsets and start timecode are set before
    // PrepareWrite.
    RDD9File file(0, klvobj::File::openNew(path), k25);
    file.SetStartTimecode(start);
    file.SetOutputStartOffset(12);
    file.SetOutputEndOffset(-10);
    file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
    file.CreateTrack(WAVE_PCM);
    file.CreateTrack(WAVE_PCM);
    file.PrepareWrite();
    rdd9_test::write_clip(&file, frames(), 100);
    file.CompleteWrite();
    duration = file.GetDuration();
    container_duration = file.GetContainerDuration();
  }
  EXPECT_EQ(78, duration);
  EXPECT_EQ(100, container_duration);

  rdd9_test::HeaderMetadataReader reader(path);
  // The material package shows the output alone: origin 0 and 78 units. The file source package
  // keeps the 12 leading units and skips them by its origin, so its duration is 78 + 12 = 90; the
  // 10 trailing units are in neither. Its timecode starts 12 frames earlier, so that position 12
  // reads 10:00:00:00, the start of the output.
  struct Expect {
    klvobj::GenericPackage *package;
    int64_t origin;
    int64_t duration;
    int64_t start_timecode;
  } expects[] = {{reader.material_package(), 0, 78, start.GetOffset()},
                 {reader.file_source_package(), 12, 90, start.GetOffset() - 12}};
  // Timecode, picture and sound tracks all go through the same checks, since a track with a
  // different origin or duration would slip against the others.
  for (const Expect &e : expects) {
    for (klvobj::GenericTrack *generic_track : e.package->getTracks()) {
      klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
      ASSERT_TRUE(track);
      SCOPED_TRACE(track->getTrackName());
      EXPECT_EQ(e.origin, track->getOrigin());
      klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
      EXPECT_EQ(e.duration, sequence->getDuration());
      klvobj::StructuralComponent *component = sequence->getStructuralComponents().at(0);
      EXPECT_EQ(e.duration, component->getDuration());
      // Only the timecode track has such a component. For the picture and sound tracks the cast
      // gives null and the check is passed over.
      if (klvobj::TimecodeComponent *tc = dynamic_cast<klvobj::TimecodeComponent *>(component)) {
        EXPECT_EQ(e.start_timecode, tc->getStartTimecode());
      }
    }
  }
  klvobj::MultipleDescriptor *descriptor =
      dynamic_cast<klvobj::MultipleDescriptor *>(reader.file_source_package()->getDescriptor());
  ASSERT_TRUE(descriptor);
  // Descriptors describe the stored essence, so they count all 100 units whatever the output
  // offsets are. The multiple descriptor and each of its sub-descriptors must agree on this.
  EXPECT_EQ(100, descriptor->getContainerDuration());
  for (klvobj::GenericDescriptor *sub : descriptor->getSubDescriptorUIDs())
    EXPECT_EQ(100, dynamic_cast<klvobj::FileDescriptor *>(sub)->getContainerDuration());
}

// In a single pass the header cannot be rewritten once the durations are known, so its partition
// stays open and incomplete, and the closed, complete footer carries the final metadata. The two
// flavours are bits and combine with a bitwise or.
TEST_F(RDD9FileTest, SinglePassRepeatsTheHeaderMetadataInTheFooter) {
  std::string md5;
  std::string path = Write("single.mxf", RDD9File::RDD9_SINGLE_PASS_WRITE_FLAVOUR | RDD9File::RDD9_MD5_WRITE_FLAVOUR,
                           30, 2, nullptr, &md5);
  std::vector<PartitionInfo> partitions = read_partitions(path);
  ASSERT_EQ(3u, partitions.size());
  EXPECT_EQ(pp_key("01 02 01 00"), partitions[0].key);
  EXPECT_EQ(pp_key("01 03 03 00"), partitions[1].key);
  EXPECT_EQ(pp_key("01 04 04 00"), partitions[2].key);
  // The footer's header byte count is zero when it repeats no metadata, so a count above 8192
  // shows that the metadata sets are really there.
  EXPECT_GT(partitions[2].header_byte_count, 0x2000u);
  std::string sum;
  // Compares the digest formed during writing with one taken of the finished file. They match only
  // if each byte went through the checksum once and in file order. md5sum prints the 32 hex digits
  // first, followed by the file name, hence the substr.
  ASSERT_EQ(0, kiv_test::RunCommand("md5sum '" + path + "'", &sum));
  EXPECT_EQ(sum.substr(0, 32), md5);

  // the checksum layer cannot follow the header rewrite
  EXPECT_EQ("The RDD 9 MD5 flavour requires the single pass flavour", failure_of([] {
              RDD9File file(RDD9File::RDD9_MD5_WRITE_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("md5.mxf")),
                            k25);
            }));
}

// PrepareWrite and CompleteWrite run with no frames between them. The file is still closed and
// complete, but consists of header and footer only.
TEST_F(RDD9FileTest, EmptyClipHasNoBodyPartition) {
  std::string path = Write("empty.mxf", 0, 0);
  std::vector<PartitionInfo> partitions = read_partitions(path);
  ASSERT_EQ(2u, partitions.size());
  EXPECT_EQ(pp_key("01 02 04 00"), partitions[0].key);
  // With no essence there is nothing to index, so even the footer has index SID 0, in contrast to
  // the footers of the other clips.
  EXPECT_EQ(0u, partitions[1].index_sid);
  EXPECT_TRUE(segment_spans(path).empty());
  rdd9_test::HeaderMetadataReader reader(path);
  // The length is known to be zero, so the tracks must state 0 and not a value meaning unknown.
  for (klvobj::GenericTrack *track : reader.material_package()->getTracks())
    EXPECT_EQ(0, dynamic_cast<klvobj::Track *>(track)->getSequence()->getDuration());
}

// With 30 frames, GOPs of 10 and an interval of 12, the only later body partition starts at 20. It
// carries the segment {0, 20}; the footer then repeats that one and adds its own {20, 10}, which
// makes three segments in file order.
TEST_F(RDD9FileTest, AS10PackageUIDsAndRepeatedIndex) {
  mxfUMID material_uid, source_uid;
  std::string path = Write("as10.mxf", RDD9File::RDD9_AS10_FLAVOUR, 30, 8, [&](RDD9File *file) {
    // The UIDs are read before PrepareWrite, so they are already settled at that point. The
    // comparison with the package in the file shows that starting and completing the write did not
    // replace them.
    material_uid = file->GetMaterialPackageUID();
    source_uid = file->GetFileSourcePackageUID();
    file->SetPartitionInterval(12);
  });
  EXPECT_EQ(0x0d, material_uid.octet10);
  EXPECT_EQ(0x0d, source_uid.octet10);
  rdd9_test::HeaderMetadataReader reader(path);
  EXPECT_TRUE(reader.material_package()->getPackageUID() == material_uid);
  // The property is optional, so its presence is asserted before its value is read.
  ASSERT_TRUE(reader.preface()->haveIsRIPPresent());
  EXPECT_TRUE(reader.preface()->getIsRIPPresent());
  // the footer repeats the segments of the body partitions before its own
  EXPECT_EQ((std::vector<std::pair<int64_t, int64_t>>{{0, 20}, {0, 20}, {20, 10}}), segment_spans(path));
}

// The text is longer than 65535 bytes, the most that the 2-byte item length of an MXF local set
// can state. It therefore sits in a partition of its own between header and body, which makes four
// partitions with the single body partition of a 12-frame clip.
TEST_F(RDD9FileTest, LargeXMLTrackGoesToAGenericStreamPartition) {
  std::string xml = "<doc xmlns=\"urn:kiv:test\">" + std::string(70000, 'x') + "</doc>";
  uint32_t track_id = 0;
  uint32_t stream_id = 0;
  std::string path = Write("xml.mxf", 0, 12, 2, [&](RDD9File *file) {
    RDD9XMLTrack *track = file->CreateXMLTrack();
    // The string belongs to the test and outlives the whole Write call, so the pointer stays valid
    // until the file is completed.
    track->SetSource((const uint8_t *)xml.data(), (uint32_t)xml.size(), true);
    track_id = track->GetTrackId();
    stream_id = track->GetStreamId();
  });
  EXPECT_EQ(9001u, track_id);
  EXPECT_EQ(10u, stream_id);
  std::vector<PartitionInfo> partitions = read_partitions(path);
  ASSERT_EQ(4u, partitions.size());
  EXPECT_EQ(pp_key("01 03 11 00"), partitions[1].key);
  // The body SID of this partition is the track's stream ID, which is how the text is found from
  // the metadata. No index covers it, so its index SID is 0.
  EXPECT_EQ(10u, partitions[1].body_sid);
  EXPECT_EQ(0u, partitions[1].index_sid);
  rdd9_test::HeaderMetadataReader reader(path);
  EXPECT_EQ(1u, reader.preface()->getDMSchemes().size());
  EXPECT_EQ(9001u, reader.material_package()->getTracks().back()->getTrackID());
}

// The default intervals last between 9.6 and about 10 seconds: 240 / 25 and 480 / 50 are 9.6 s,
// and 300 frames at 30000/1001 are 10.01 s. The rates 30 and 24 are accepted too, but each brings
// one warning.
TEST(RDD9FileSettingsTest, DefaultPartitionIntervalsAndRefusals) {
  struct Case {
    mxfRational rate;
    int64_t interval;
    bool warns;
  } cases[] = {{{25, 1}, 240, false},       {{50, 1}, 480, false}, {{30000, 1001}, 300, false},
               {{60000, 1001}, 600, false}, {{30, 1}, 300, true},  {{24, 1}, 240, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate.numerator);
    // Made anew for each case and before the file, so that it catches what the constructor logs
    // and the count starts from zero.
    essence_test::LogCapture log;
    RDD9File file(0, klvobj::File::openNew(kiv_test::TempPath("rate.mxf")), c.rate);
    EXPECT_EQ(c.interval, file.GetPartitionInterval());
    EXPECT_EQ(c.warns ? 1u : 0u, log.Count(WARN_LOG_LEVEL));
  }

  // The refusals below share this one object and build on each other: a refused call must leave it
  // usable, because the next step adds a track or changes a setting and expects a different
  // message. Reordering the steps changes which check answers first.
  RDD9File file(0, klvobj::File::openNew(kiv_test::TempPath("refusals.mxf")), k25);
  EXPECT_NE(std::string::npos, failure_of([&] { file.SetPartitionInterval(-1); }).find("frame_count >= 0"));
  EXPECT_NE(std::string::npos, failure_of([&] { file.SetOutputStartOffset(-1); }).find("offset >= 0"));
  EXPECT_NE(std::string::npos, failure_of([&] { file.SetOutputEndOffset(1); }).find("offset <= 0"));
  // an empty file has neither picture nor sound
  EXPECT_EQ("Require a MPEG-2 Long GOP picture track", failure_of([&] { file.PrepareHeaderMetadata(); }));
  // With the picture track present, the same call gets past the picture check and stops at the
  // missing sound, which shows the order of the two checks.
  file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  EXPECT_EQ("Require at least 1 sound track", failure_of([&] { file.PrepareHeaderMetadata(); }));
  // A failed preparation must not count as done, or a later start would skip it.
  EXPECT_FALSE(file.HavePreparedHeaderMetadata());
  file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  EXPECT_EQ("A maximum of 2 MPEG-2 Long GOP picture tracks are supported",
            failure_of([&] { file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i); }));
  file.CreateTrack(ANC_Data);
  EXPECT_EQ("Only a single ST 436 ANC track is allowed", failure_of([&] { file.CreateTrack(ANC_Data); }));
  file.CreateTrack(VBI_Data);
  EXPECT_EQ("Only a single ST 436 VBI track is allowed", failure_of([&] { file.CreateTrack(VBI_Data); }));
  RDD9PCMTrack *pcm = dynamic_cast<RDD9PCMTrack *>(file.CreateTrack(WAVE_PCM));
  EXPECT_EQ("Invalid channel count 2; RDD9 requires 1 channel per audio element / track",
            failure_of([&] { pcm->SetChannelCount(2); }));
  EXPECT_NE(std::string::npos, failure_of([&] { pcm->SetSamplingRate({44100, 1}); }).find("SAMPLING_RATE_48K"));
  // The values just outside the accepted range of 1 to 32, at either end.
  for (uint32_t bits : {0u, 33u})
    EXPECT_NE(std::string::npos, failure_of([&] { pcm->SetQuantizationBits(bits); }).find("bits > 0 && bits <= 32"));
  {
    // These settings are within what the track can write but outside the RDD 9 rules, so they are
    // logged and kept, unlike the channel count, sampling rate and bit depths refused above.
    essence_test::LogCapture log;
    pcm->SetQuantizationBits(20);
    pcm->SetLocked(false);
    pcm->SetAudioRefLevel(-20);
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL,
                        "Audio quantization bits is set to 20; RDD9 requires audio quantization bits 16 or 24\n"));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Audio locked is set to false; RDD9 requires audio locked true\n"));
    EXPECT_TRUE(
        log.Has(WARN_LOG_LEVEL, "Audio reference level is set to -20; RDD9 requires audio reference level 0\n"));
  }
  // an ANC and a VBI track together: one data track per file
  EXPECT_NE(std::string::npos, failure_of([&] { file.PrepareHeaderMetadata(); }).find("track_count == 1"));

  // the order of the start and the completion
  RDD9File order(0, klvobj::File::openNew(kiv_test::TempPath("order.mxf")), k25);
  order.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  order.CreateTrack(WAVE_PCM);
  // The refused completion must leave the file ready to start, since the same object goes on to
  // PrepareWrite.
  EXPECT_EQ("The RDD 9 file is completed before it was started", failure_of([&] { order.CompleteWrite(); }));
  order.PrepareWrite();
  EXPECT_EQ("The RDD 9 file has already been started", failure_of([&] { order.PrepareWrite(); }));
  order.CompleteWrite();
  // The first completion gives up the underlying file, so the second stops at the check on
  // mMXFFile. The text is searched for, not compared whole, because a failed check's message holds
  // more than the condition.
  EXPECT_NE(std::string::npos, failure_of([&] { order.CompleteWrite(); }).find("mMXFFile"));
}

// What breaks only the delivery rules is logged and the file is written all the same.
TEST(RDD9FileWarningsTest, DeliveryRuleWarnings) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const rdd9_test::MPEG2Kind gop13 = {"gop13", MPEG_2_Long_GOP_422P_HL_720p, k25, "testsrc=size=1280x720:rate=25",
                                      "-pix_fmt yuv422p -flags +cgop -g 13 -bf 2 -sc_threshold 1000000000 -b:v 4M"};
  // 26 frames make two whole GOPs of 13, one frame above the limit of 12. The long GOP is expected
  // to be reported once per file, not once per GOP.
  Frames frames = rdd9_test::make_mpeg2_frames(gop13, 26);
  ASSERT_EQ(26u, frames.size());
  struct Case {
    const char *name;
    int flavour;
    uint32_t num_sound;
    std::vector<std::string> warnings;
  } cases[] = {
      {"one sound track",
       0,
       1,
       {"There are 1 audio tracks; RDD9 requires 2, 4, or 8 audio tracks\n",
        "Maximum GOP size 13 exceeds maximum 12 specified in SMPTE RDD9\n"}},
      {"eight sound tracks", 0, 8, {"Maximum GOP size 13 exceeds maximum 12 specified in SMPTE RDD9\n"}},
      {"ARD ZDF HDF with four",
       RDD9File::RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR,
       4,
       {"There are 4 audio tracks; ARD ZDF profile requires 8 or 16 audio tracks\n",
        "Maximum GOP size 13 exceeds maximum 12 specified in SMPTE RDD9\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("warnings.mxf");
    essence_test::LogCapture log;
    RDD9File file(c.flavour, klvobj::File::openNew(path), k25);
    file.CreateTrack(gop13.type);
    for (uint32_t i = 0; i < c.num_sound; i++) file.CreateTrack(WAVE_PCM);
    file.PrepareWrite();
    rdd9_test::write_clip(&file, frames, frames.size());
    file.CompleteWrite();
    std::vector<std::string> warnings;
    // Messages of other levels are dropped, and the whole list is then compared. An extra warning,
    // a missing one or a different order fails: the track count is reported before the GOP size.
    // Four tracks would satisfy plain RDD 9, but the ARD ZDF profile applies its own rule of 8 or
    // 16 instead.
    for (const auto &m : log.mMessages)
      if (m.first == WARN_LOG_LEVEL) warnings.push_back(m.second);
    EXPECT_EQ(c.warnings, warnings);
    EXPECT_EQ(26, file.GetContainerDuration());

    // the profile: the RIP flagged, index extensions false
    bool ard = c.flavour == RDD9File::RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR;
    // The writer object still exists here, so this relies on CompleteWrite having finished the
    // file.
    rdd9_test::HeaderMetadataReader reader(path);
    EXPECT_EQ(ard, reader.preface()->haveIsRIPPresent());
    // An absent property and one that is present with the value false are different results. The
    // profile must write false, and the other flavours must leave the property out.
    for (const auto &segment : kiv_test::ReadSegments(kiv_test::ReadFileBytes(path))) {
      EXPECT_EQ(ard ? MXF_OPT_BOOL_FALSE : MXF_OPT_BOOL_NOT_PRESENT, segment->getSingleIndexLocation());
      EXPECT_EQ(ard ? MXF_OPT_BOOL_FALSE : MXF_OPT_BOOL_NOT_PRESENT, segment->getForwardIndexDirection());
    }
  }
}

// 1080i, 1080p and 720p 4:2:2 at high level with two to eight mono tracks, read by ffprobe and
// mediainfo; the picture comes back unchanged.
TEST(RDD9FileToolsTest, FfprobeAndMediainfoReadTheFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  struct Case {
    rdd9_test::MPEG2Kind kind;
    uint32_t num_sound;
    const char *frame_rate;
    const char *scan;
    const char *commercial_name;  // as mediainfo --Full shows it for the video
    int num_frames;               // mediainfo names XDCAM HD422 from 2 seconds on
  } cases[] = {
      // 50 Mbit/s constant, as XDCAM HD422 has it
      {{"1080i422cbr", MPEG_2_Long_GOP_422P_HL_1080i, k25, "testsrc=size=1920x1080:rate=25",
        "-pix_fmt yuv422p -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 50M -minrate 50M "
        "-maxrate 50M -bufsize 17825792"},
       2,
       "25.000 FPS",
       "Interlaced",
       "Commercial name                          : XDCAM HD422",
       50},
      {{"1080p422", MPEG_2_Long_GOP_422P_HL_1080p, k25, "testsrc=size=1920x1080:rate=25",
        "-pix_fmt yuv422p -flags +cgop -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M"},
       4,
       "25.000 FPS",
       "Progressive",
       "Commercial name                          : MPEG-2 Video",
       15},
      {{"720p422",
        MPEG_2_Long_GOP_422P_HL_720p,
        {50, 1},
        "testsrc=size=1280x720:rate=50",
        "-pix_fmt yuv422p -flags +cgop -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M"},
       8,
       "50.000 FPS",
       "Progressive",
       "Commercial name                          : MPEG-2 Video",
       15},
      // the sound's five-frame sequence of 1602 and 1601 samples
      {{"1080i2997",
        MPEG_2_Long_GOP_422P_HL_1080i,
        {30000, 1001},
        "testsrc=size=1920x1080:rate=30000/1001",
        "-pix_fmt yuv422p -flags +ildct+ilme+cgop -top 1 -g 15 -bf 2 -sc_threshold 1000000000 -b:v 4M"},
       2,
       "29.970 (30000/1001) FPS",
       "Interlaced",
       "Commercial name                          : MPEG-2 Video",
       12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind.name);
    Frames frames = rdd9_test::make_mpeg2_frames(c.kind, c.num_frames);
    ASSERT_EQ((size_t)c.num_frames, frames.size());
    std::string path = kiv_test::TempPath(std::string(c.kind.name) + ".mxf");
    {
      // The block ends the writer's life before the outside tools open the file.
      RDD9File file(0, klvobj::File::openNew(path), c.kind.rate);
      file.SetStartTimecode(Timecode(c.kind.rate, false, 10, 0, 0, 0));
      file.CreateTrack(c.kind.type);
      for (uint32_t i = 0; i < c.num_sound; i++) file.CreateTrack(WAVE_PCM);
      file.PrepareWrite();
      rdd9_test::write_clip(&file, frames, frames.size());
      file.CompleteWrite();
    }

    std::string probe;
    ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -show_format -show_streams '" + path + "'", &probe));
    // Counts the occurrences instead of merely finding one, so a surplus stream fails as well as a
    // missing one.
    auto count = [&](const std::string &text) {
      size_t n = 0;
      for (size_t pos = probe.find(text); pos != std::string::npos; pos = probe.find(text, pos + 1)) n++;
      return n;
    };
    EXPECT_EQ(1u, count("codec_type=video")) << probe;
    EXPECT_EQ(1u, count("codec_name=mpeg2video")) << probe;
    EXPECT_EQ(1u, count("profile=4:2:2")) << probe;
    EXPECT_EQ(c.num_sound, count("codec_type=audio")) << probe;
    // The newline ends the number; without it channels=16 would match too. The same goes for the
    // duration below, where 15 would also match 150.
    EXPECT_EQ(c.num_sound, count("channels=1\n")) << probe;
    EXPECT_EQ(c.num_sound, count("sample_rate=48000")) << probe;
    // Only the video stream may show this figure. A sound stream's length is counted in samples,
    // for instance 15 × 960 = 14400 for 15 frames at 50 Hz.
    EXPECT_EQ(1u, count("duration_ts=" + std::to_string(c.num_frames) + "\n")) << probe;
    EXPECT_EQ(1u, count("timecode=10:00:00:00")) << probe;
    EXPECT_EQ(1u, count("operational_pattern_ul=060e2b34.04010101.0d010201.01010900")) << probe;

    std::string info;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &info));
    for (const std::string &text :
         {std::string("OP-1a"), std::string("Closed / Complete"), std::string("4:2:2@High"), std::string(c.frame_rate),
          std::string(c.scan), std::string("Frame (AES)"), std::string("10:00:00:00")}) {
      EXPECT_NE(std::string::npos, info.find(text)) << text << "\n" << info;
    }
    std::string full;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo --Full '" + path + "'", &full));
    // The General section above has a commercial name of its own, so the search starts at the
    // Video heading to keep that line from matching.
    size_t video = full.find("\nVideo\n");
    ASSERT_NE(std::string::npos, video) << full;
    EXPECT_NE(std::string::npos, full.find(c.commercial_name, video)) << full;

    // the picture and the first sound track come back unchanged
    std::string video_path = kiv_test::TempPath("v.m2v");
    std::string audio_path = kiv_test::TempPath("a1.raw");
    // Both streams are copied without decoding, so the output can be compared byte for byte with
    // what went into the writer.
    ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -v error -y -i '" + path + "' -map 0:v -c copy -f mpeg2video '" +
                                      video_path + "' -map 0:a:0 -c copy -f s16le '" + audio_path + "'"));
    Bytes expected_video;
    for (const auto &frame : frames) expected_video.insert(expected_video.end(), frame.begin(), frame.end());
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of essence.
    EXPECT_TRUE(kiv_test::ReadFileBytes(video_path) == expected_video);
    Bytes expected_audio;
    std::vector<uint32_t> sequence;
    ASSERT_TRUE(get_sample_sequence(c.kind.rate, {48000, 1}, &sequence));
    // The sample counts repeat with the sequence. At 30000/1001 it is 1602, 1601, 1602, 1601,
    // 1602, or 8008 samples in five frames, so the 12 frames hold 2 × 8008 + 1602 + 1601 = 19219.
    // At 25 Hz each frame has 1920.
    for (size_t f = 0; f < frames.size(); f++) {
      Bytes unit = rdd9_test::sound_unit(sequence[f % sequence.size()], 2);
      expected_audio.insert(expected_audio.end(), unit.begin(), unit.end());
    }
    EXPECT_TRUE(kiv_test::ReadFileBytes(audio_path) == expected_audio);
  }
}

// MCA labels go into the PCM descriptor in the order added, also after the preparation; a
// channel linked to a group that no track carries stops the start before anything is written.
TEST(RDD9FileSettingsTest, MCALabels) {
  // Each label gets the same dictionary ID and tag symbol, so two channels made here differ only
  // in their link IDs.
  auto channel = [](RDD9PCMTrack *track) {
    klvobj::AudioChannelLabelSubDescriptor *label = track->AddAudioChannelLabel(nullptr);
    label->setMCALabelDictionaryID(g_Null_UL);
    label->setMCATagSymbol("chL");
    return label;
  };
  {
    std::string path = kiv_test::TempPath("mca.mxf");
    RDD9File file(0, klvobj::File::openNew(path), k25);
    file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
    RDD9PCMTrack *pcm = dynamic_cast<RDD9PCMTrack *>(file.CreateTrack(WAVE_PCM));
    klvobj::AudioChannelLabelSubDescriptor *left = channel(pcm);
    // A fresh UUID matches no group label in the file. Preparing the header metadata accepts it;
    // the labels are checked only in PrepareWrite.
    left->setSoundfieldGroupLinkID(generate_uuid());
    file.PrepareHeaderMetadata();
    EXPECT_EQ("Invalid MCA labels", failure_of([&] { file.PrepareWrite(); }));
    EXPECT_EQ(0u, kiv_test::ReadFileBytes(path).size());
  }
  RDD9File file(0, klvobj::File::openNew(kiv_test::TempPath("mca2.mxf")), k25);
  file.CreateTrack(MPEG_2_Long_GOP_422P_HL_1080i);
  RDD9PCMTrack *pcm = dynamic_cast<RDD9PCMTrack *>(file.CreateTrack(WAVE_PCM));
  // The group comes before its channels because they take their link from its MCA link ID.
  klvobj::SoundfieldGroupLabelSubDescriptor *group = pcm->AddSoundfieldGroupLabel(nullptr);
  group->setMCALabelDictionaryID(g_Null_UL);
  group->setMCATagSymbol("sgST");
  klvobj::AudioChannelLabelSubDescriptor *left = channel(pcm);
  left->setSoundfieldGroupLinkID(group->getMCALinkID());
  file.PrepareHeaderMetadata();
  // Added after the preparation, so it has to reach the descriptor that already exists.
  klvobj::AudioChannelLabelSubDescriptor *right = channel(pcm);
  right->setSoundfieldGroupLinkID(group->getMCALinkID());
  std::vector<klvobj::SubDescriptor *> subs =
      dynamic_cast<klvobj::FileDescriptor *>(pcm->GetMXFDescriptorHelper()->GetFileDescriptor())->getSubDescriptors();
  // Compares pointers, so the descriptor must hold the very objects that the track returned, in
  // the order they were added.
  EXPECT_EQ((std::vector<klvobj::SubDescriptor *>{group, left, right}), subs);
  EXPECT_NE(left->getMCALinkID(), right->getMCALinkID());
  // The start checks the labels again, now including the late one. Both channels link to a group
  // that is present, so it goes through, and the file is completed without frames.
  file.PrepareWrite();
  file.CompleteWrite();
}
