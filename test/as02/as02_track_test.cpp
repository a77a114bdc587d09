/*
 * Writes small AS-02 bundles under a temporary directory and reads the track files back to check
 * partitions, index, packages, timecodes and source references. WriteComponent does the writing
 * for most tests: it makes a clip with one track, applies a test's settings before PrepareWrite
 * and returns the file's path. From that path the tests go on through ReadBackFile, MXFFileReader,
 * a raw KLV walk or external tools, with Tracks and TimecodeOf flattening the metadata for
 * comparison. The last two tests read no file back: one goes through a table of types and rates,
 * the other compares the text of failed checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/File.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/as02/AS02Track.h"
#include "src/common/KIVException.h"
#include "src/common/Timecode.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/as02/as02_test_support.h"
#include "test/support/mxf_op1a/op1a_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

typedef std::vector<uint8_t> Bytes;

Bytes B(std::initializer_list<int> values) {
  Bytes bytes;
  for (int v : values) bytes.push_back((uint8_t)v);
  return bytes;
}

// Copies the object's raw memory, so that keys, labels and UMIDs, which are plain C structs, can
// be compared and printed by gtest as byte vectors. It suits flat structs of bytes; padding or
// pointers inside T would end up in the comparison.
template <class T>
Bytes AsBytes(const T &value) {
  return Bytes((const uint8_t *)&value, (const uint8_t *)&value + sizeof(value));
}

// One picture (or sound) track in bundle "c" of the given frames, completed; returns its path.
std::string WriteComponent(EssenceType type, const std::string &clip_name, const Bytes &data, uint32_t count,
                           std::function<void(AS02Track *)> settings = nullptr) {
  // The bundle directory is named "c", and the file names returned below start with the same
  // letter, so the two have to change together.
  std::string root = kiv_test::TempDir() + "/c";
  kiv_test::TestBundle b(root);
  b.clip->SetClipName(clip_name);
  // Starts at 10:00:00:00 at 25 fps, which is frame 900000; the trim test relies on this value.
  b.clip->SetStartTimecode(Timecode(kiv_test::AS02_RATE_25, false, 10, 0, 0, 0));
  AS02Track *track = b.clip->CreateTrack(type);
  // Settings run here because the track must exist by now and PrepareWrite has not yet fixed the
  // header.
  if (settings) settings(track);
  b.clip->PrepareWrite();
  // With a count of 0 no essence is written, but the file is still prepared and completed, which
  // is enough for tests that look at metadata alone.
  if (count) track->WriteSamples(data.data(), (uint32_t)data.size(), count);
  b.clip->CompleteWrite();
  return root + (type == WAVE_PCM ? "/media/c_a0.mxf" : "/media/c_v0.mxf");
}

// Flat copy of one package track. It keeps the sequence's duration apart from that of its first
// component, as the file stores them separately and they could disagree.
struct TrackView {
  std::string name;
  uint32_t id;
  uint32_t number;
  mxfRational edit_rate;
  int64_t origin;
  int64_t duration;
  int64_t component_duration;
};

// Returns the tracks in package order, so index 0 is the timecode track and index 1 the essence
// track in the files written here. The casts are used unchecked: every track has to be a Track
// with a Sequence of at least one component, which a static descriptive track would not meet.
std::vector<TrackView> Tracks(klvobj::GenericPackage *package) {
  std::vector<TrackView> views;
  for (klvobj::GenericTrack *generic : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    views.push_back({track->getTrackName(), track->getTrackID(), track->getTrackNumber(), track->getEditRate(),
                     track->getOrigin(), sequence->getDuration(),
                     sequence->getStructuralComponents()[0]->getDuration()});
  }
  return views;
}

// Relies on the timecode track coming first in the package; the result is null if the first
// component is of another kind.
klvobj::TimecodeComponent *TimecodeOf(klvobj::GenericPackage *package) {
  klvobj::Track *track = dynamic_cast<klvobj::Track *>(package->getTracks()[0]);
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
  return dynamic_cast<klvobj::TimecodeComponent *>(sequence->getStructuralComponents()[0]);
}

// Checks the same file at three levels: partition packs, then each KLV in the raw bytes, then the
// parsed index and header metadata. The stream IDs tie them together: index stream 1 and essence
// stream 2 appear in the partition packs and again in the index segment.
TEST(AS02TrackTest, ComponentFileIsASingleTrackOP1aFileWithItsCBEIndexBeforeTheEssence) {
  const uint32_t frames = 3;
  std::string path =
      WriteComponent(IEC_DV_25, "news", kiv_test::PatternFrames(kiv_test::DV25_FRAME_SIZE, frames), frames);
  Bytes file_bytes = kiv_test::ReadFileBytes(path);

  const Bytes op1a_unitrack =
      B({0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x00});
  // The first 13 bytes are common to all the partition packs; the remaining three tell them apart
  // and are kept in the table below.
  const Bytes pp_prefix = B({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01});
  // One row per partition, in file order. A stream ID of 0 means that the partition carries no
  // data of that kind, so index and essence never share a partition here.
  struct Expected {
    Bytes key_end;  // bytes 13 to 15 of the pack key
    uint32_t index_sid;
    uint32_t body_sid;
  };
  const Expected expected[] = {
      {B({0x02, 0x04, 0x00}), 0, 0},  // closed complete header
      {B({0x03, 0x04, 0x00}), 1, 0},  // closed complete body: the CBE index
      {B({0x03, 0x04, 0x00}), 0, 2},  // closed complete body: the essence
      {B({0x04, 0x04, 0x00}), 0, 0},  // closed complete footer
  };

  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  ASSERT_TRUE(file->readPartitions());
  const std::vector<klvobj::Partition *> &partitions = file->getPartitions();
  // Stops the test on a different number of partitions, since the loop uses the partition's
  // position to index the table.
  ASSERT_EQ(KIV_ARRAY_SIZE(expected), partitions.size());
  for (size_t i = 0; i < partitions.size(); i++) {
    SCOPED_TRACE(i);
    klvobj::Partition *p = partitions[i];
    Bytes key = AsBytes(*p->getKey());
    EXPECT_EQ(pp_prefix, Bytes(key.begin(), key.begin() + 13));
    EXPECT_EQ(expected[i].key_end, Bytes(key.begin() + 13, key.end()));
    EXPECT_EQ(1, p->getMajorVersion());
    EXPECT_EQ(3, p->getMinorVersion());
    EXPECT_EQ(1u, p->getKagSize());
    EXPECT_EQ(op1a_unitrack, AsBytes(*p->getOperationalPattern()));
    EXPECT_EQ(1u, p->getEssenceContainers().size());
    EXPECT_EQ(expected[i].index_sid, p->getIndexSID());
    EXPECT_EQ(expected[i].body_sid, p->getBodySID());
    // The essence stream begins in the one partition that carries it, so no partition has essence
    // before it to count.
    EXPECT_EQ(0u, p->getBodyOffset());
    // All packs, the header included, must hold the footer's final offset, and the footer must
    // point to itself.
    EXPECT_EQ(partitions.back()->getThisPartition(), p->getFooterPartition());
  }

  // the random index pack closes the file
  ASSERT_GT(file_bytes.size(), 20u);
  // The pack ends with its own total length as a big-endian 32-bit number, key and length field
  // included. Going back that far from the end of the file gives its first key byte: closing bytes
  // 00 00 00 40 would mean 64, so the key would start at size - 64. The size check above keeps
  // these indexes in range, and the one below keeps the subtraction from wrapping.
  uint32_t rip_size = (uint32_t)file_bytes[file_bytes.size() - 4] << 24 |
                      (uint32_t)file_bytes[file_bytes.size() - 3] << 16 |
                      (uint32_t)file_bytes[file_bytes.size() - 2] << 8 | file_bytes[file_bytes.size() - 1];
  ASSERT_LT(rip_size, file_bytes.size());
  EXPECT_EQ(B({0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00}),
            kiv_test::Slice(file_bytes, file_bytes.size() - rip_size, 16));

  // every length is at least 4 bytes, the fill is registry version 2, the elements hold the frames
  const Bytes fill_v2 =
      B({0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02, 0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00});
  const Bytes dv_element =
      B({0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x18, 0x01, 0x01, 0x00});
  size_t fills = 0;
  size_t elements = 0;
  {
    // Walks the bytes already in memory, so file_bytes has to stay unchanged and alive until the
    // walk is over.
    MXFMemoryFile *mem_file = nullptr;
    ASSERT_TRUE(mxf_mem_file_open_read(file_bytes.data(), (int64_t)file_bytes.size(), 0, &mem_file));
    klvobj::File walk(mxf_mem_file_get_file(mem_file));
    while (walk.tell() < (int64_t)file_bytes.size()) {
      int64_t start = walk.tell();
      mxfKey key;
      uint8_t llen;
      uint64_t len;
      walk.readKL(&key, &llen, &len);
      // Only the random index pack is excused from the minimum length size. The position is
      // compared as well as the key, so the exemption covers exactly the pack found from the end
      // of the file.
      bool is_rip = AsBytes(key) == kiv_test::Slice(file_bytes, file_bytes.size() - rip_size, 16) &&
                    start == (int64_t)(file_bytes.size() - rip_size);
      if (!is_rip) {
        // llen is the number of bytes that the length field itself takes up, not the length of the
        // value.
        EXPECT_GE(llen, 4) << "at " << start;
      }
      // The library call picks out the fill items and the comparison then demands one exact key,
      // so a fill item with another registry version byte is still found and fails the test.
      if (mxf_is_filler(&key)) {
        EXPECT_EQ(fill_v2, AsBytes(key));
        fills++;
      }
      if (AsBytes(key) == dv_element) {
        EXPECT_EQ(kiv_test::DV25_FRAME_SIZE, len);
        elements++;
      }
      // Moves past the value to the next key; without it the next read would take essence bytes
      // for a key.
      walk.skip(len);
    }
  }
  // Makes sure the fill comparison in the loop ran at least once.
  EXPECT_GT(fills, 0u);
  EXPECT_EQ(frames, elements);
  // The fill key is a global of the library, so this looks at the value in force in the process
  // after the write.
  EXPECT_EQ(0, memcmp(&g_KLVFill_key, &g_CompliantKLVFill_key, sizeof(mxfKey)));

  std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments = kiv_test::ReadSegments(file_bytes);
  ASSERT_EQ(1u, segments.size());
  // One byte count serves all edit units because they have the same size: key 16, length 4 and the
  // DV frame. With a 144000-byte frame that is 144020, so frame 2 starts 288040 bytes into the
  // essence. A longer length field in the elements would break this sum.
  EXPECT_EQ(kiv_test::DV25_FRAME_SIZE + 4 + 16, segments[0]->getEditUnitByteCount());
  EXPECT_EQ(frames, segments[0]->getIndexDuration());
  EXPECT_EQ(1u, segments[0]->getIndexSID());
  EXPECT_EQ(2u, segments[0]->getBodySID());
  EXPECT_EQ(25, segments[0]->getIndexEditRate().numerator);

  kiv_test::ReadBackFile back(path);
  // Major version in the high byte and minor in the low byte, the same 1 and 3 as in the partition
  // packs.
  EXPECT_EQ(0x0103, back.preface()->getVersion());
  EXPECT_EQ(op1a_unitrack, AsBytes(back.preface()->getOperationalPattern()));
  EXPECT_EQ(1u, back.preface()->getEssenceContainers().size());
  EXPECT_TRUE(back.preface()->getDMSchemes().empty());
  ASSERT_TRUE(back.file_source_package());
  EXPECT_EQ(1u, back.preface()->getContentStorage()->getEssenceContainerData().size());
}

// Writes files without essence and checks how names, track IDs and track numbers are derived. The
// material package's name is the clip name, "__track_", a letter for picture or sound, and the
// output track number; with an empty clip name the Name item is left out altogether, even when a
// number was set.
TEST(AS02TrackTest, PackagesNameTheClipTrackAndTheirTracks) {
  struct Case {
    const char *clip_name;
    EssenceType type;
    int output_number;         // -1: left to the clip
    const char *package_name;  // null: no Name item
    const char *essence_name;
    uint32_t essence_id;
    // For DV this equals the last four bytes of the element key in the previous test, 18 01 01 00,
    // which is how a reader connects the track with its essence elements.
    uint32_t source_track_number;
  };
  const Case cases[] = {
      {"news", IEC_DV_25, 2, "news__track_v2", "Video", 1001, 0x18010100},
      {"clip", IEC_DV_25, -1, "clip__track_v1", "Video", 1001, 0x18010100},
      {"clip", WAVE_PCM, -1, "clip__track_a1", "Audio", 2001, 0x16010200},
      {"", IEC_DV_25, 3, nullptr, "Video", 1001, 0x18010100},
      // the part after the clip name has at most 15 characters
      {"t", IEC_DV_25, 1234567, "t__track_v123456", "Video", 1001, 0x18010100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.clip_name) + " " + c.essence_name);
    std::string path = WriteComponent(c.type, c.clip_name, Bytes(), 0, [&](AS02Track *track) {
      // Skipped for -1, so the default number shows: 1 for the first track of either kind.
      if (c.output_number >= 0) track->SetOutputTrackNumber((uint32_t)c.output_number);
    });
    kiv_test::ReadBackFile back(path);
    klvobj::MaterialPackage *material = back.material_package();
    klvobj::SourcePackage *source = back.file_source_package();
    ASSERT_TRUE(material && source);
    EXPECT_EQ(c.package_name != nullptr, material->haveName());
    if (c.package_name) {
      EXPECT_EQ(c.package_name, material->getName());
    }

    // Both packages use the same names and IDs for their tracks. They differ in the essence
    // track's number, which is 0 in the material package because that package has no essence of
    // its own.
    for (klvobj::GenericPackage *package : {(klvobj::GenericPackage *)material, (klvobj::GenericPackage *)source}) {
      std::vector<TrackView> tracks = Tracks(package);
      ASSERT_EQ(2u, tracks.size());
      EXPECT_EQ("Timecode", tracks[0].name);
      EXPECT_EQ(901u, tracks[0].id);
      EXPECT_EQ(0u, tracks[0].number);
      EXPECT_EQ(c.essence_name, tracks[1].name);
      EXPECT_EQ(c.essence_id, tracks[1].id);
      EXPECT_EQ(package == source ? c.source_track_number : 0u, tracks[1].number);
    }
    klvobj::FileDescriptor *descriptor = dynamic_cast<klvobj::FileDescriptor *>(source->getDescriptor());
    ASSERT_TRUE(descriptor);
    // The descriptor has to point to the essence track's ID, not to the timecode track's 901.
    EXPECT_EQ(c.essence_id, descriptor->getLinkedTrackID());
  }
}

// With 100 frames, a start offset of 3 and an end offset of -2, the material package shows 100 - 3
// - 2 = 95 frames from origin 0. The file source package keeps the lead-in: origin 3 and duration
// 100 - 2 = 98, which again leaves 95 frames after the origin. The container duration stays 100,
// as all the frames are stored.
TEST(AS02TrackTest, OffsetsTrimTheMaterialAndMoveTheFileOrigin) {
  const uint32_t frames = 100;
  std::string path =
      WriteComponent(IEC_DV_25, "trim", Bytes((size_t)kiv_test::DV25_FRAME_SIZE * frames), frames, [](AS02Track *t) {
        // Frames are trimmed at the start by a positive offset and at the end by a negative one;
        // the opposite signs are refused, as the last test shows.
        t->SetOutputStartOffset(3);
        t->SetOutputEndOffset(-2);
      });
  kiv_test::ReadBackFile back(path);
  for (const TrackView &t : Tracks(back.material_package())) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(0, t.origin);
    EXPECT_EQ(95, t.duration);
    EXPECT_EQ(95, t.component_duration);
  }
  for (const TrackView &t : Tracks(back.file_source_package())) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(3, t.origin);
    EXPECT_EQ(98, t.duration);
    EXPECT_EQ(98, t.component_duration);
  }
  klvobj::FileDescriptor *descriptor =
      dynamic_cast<klvobj::FileDescriptor *>(back.file_source_package()->getDescriptor());
  EXPECT_EQ(100, descriptor->getContainerDuration());

  const int64_t ten_hours = 10 * 3600 * 25;
  EXPECT_EQ(ten_hours, TimecodeOf(back.material_package())->getStartTimecode());
  // The file's timecode starts three frames early, at 899997, so that its frame 3, the first one
  // shown, falls on 10:00:00:00 like the start of the material package.
  EXPECT_EQ(ten_hours - 3, TimecodeOf(back.file_source_package())->getStartTimecode());
  EXPECT_EQ(25, TimecodeOf(back.file_source_package())->getRoundedTimecodeBase());
}

// Uses genuine DV frames instead of a pattern, because ffprobe has to decode them to count them.
TEST(AS02TrackTest, OurReaderFfprobeAndMediainfoReadAComponentOfRealDV) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string dv = kiv_test::TempPath("in.dv");
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 "
                                    "-pix_fmt yuv420p -c:v dvvideo -f dv '" +
                                    dv + "'"));
  Bytes frames = kiv_test::ReadFileBytes(dv);
  // Confirms that the raw stream is exactly three frames, the count passed on to WriteComponent.
  ASSERT_EQ(3u * kiv_test::DV25_FRAME_SIZE, frames.size());
  std::string path = WriteComponent(IEC_DV_25, "dv", frames, 3);

  MXFFileReader reader;
  ASSERT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader.Open(path));
  ASSERT_EQ(1u, reader.GetNumInternalTrackReaders());
  MXFTrackInfo *info = reader.GetInternalTrackReader(0)->GetTrackInfo();
  EXPECT_EQ(IEC_DV_25, info->essence_type);
  EXPECT_EQ(3, info->duration);
  EXPECT_EQ(1001u, info->file_track_id);

  if (kiv_test::HaveRequiredTool("ffprobe")) {
    std::string output;
    // -count_frames makes ffprobe decode the stream and fill in nb_read_frames. The compact form
    // puts the fields on one line, so a single search can check them together.
    ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -count_frames -show_entries "
                                      "stream=codec_name,width,height,nb_read_frames -of compact '" +
                                          path + "'",
                                      &output));
    EXPECT_NE(std::string::npos, output.find("codec_name=dvvideo|width=720|height=576|nb_read_frames=3")) << output;
  }
  if (kiv_test::HaveRequiredTool("mediainfo")) {
    std::string output;
    ASSERT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &output));
    for (const char *text : {"OP-1a", "Closed / Complete", "dv__track_v1", "Frame"})
      EXPECT_NE(std::string::npos, output.find(text)) << text << " in " << output;
  }
}

// Builds a source package in header metadata of its own and passes it to the track; the written
// file must then hold that package, and the file source package must refer to it.
TEST(AS02TrackTest, ALowerLevelSourcePackageJoinsTheFileWithItsLocator) {
  // Declared before the header metadata that uses it, so it is destroyed after it.
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata other(&data_model);
  klvobj::SourcePackage *tape = new klvobj::SourcePackage(&other);
  mxfUMID tape_uid = g_Null_UMID;
  // One non-zero byte is enough to tell this ID from the null UMID, which in MXF marks the end of
  // a source chain.
  tape_uid.octet31 = 0x42;
  tape->setPackageUID(tape_uid);
  tape->setPackageCreationDate({2020, 1, 2, 3, 4, 5, 0});
  tape->setPackageModifiedDate({2020, 1, 2, 3, 4, 5, 0});
  std::unique_ptr<MXFDescriptorHelper> helper(MXFDescriptorHelper::Create(IEC_DV_25));
  // The locator is looked up on the package's descriptor further down, so the package needs one.
  tape->setDescriptor(helper->CreateFileDescriptor(&other));

  std::string path = WriteComponent(IEC_DV_25, "low", Bytes(), 0,
                                    [&](AS02Track *track) { track->SetLowerLevelSourcePackage(tape, 7, "tape.mxf"); });
  kiv_test::ReadBackFile back(path);
  std::vector<klvobj::GenericPackage *> packages = back.preface()->getContentStorage()->getPackages();
  // The material and file source packages come first and the added package last, hence index 2
  // below.
  ASSERT_EQ(3u, packages.size());
  EXPECT_EQ(AsBytes(tape_uid), AsBytes(packages[2]->getPackageUID()));
  klvobj::SourcePackage *copy = dynamic_cast<klvobj::SourcePackage *>(packages[2]);
  ASSERT_TRUE(copy && copy->haveDescriptor());
  std::vector<klvobj::Locator *> locators = copy->getDescriptor()->getLocators();
  ASSERT_EQ(1u, locators.size());
  klvobj::NetworkLocator *locator = dynamic_cast<klvobj::NetworkLocator *>(locators[0]);
  ASSERT_TRUE(locator);
  EXPECT_EQ("tape.mxf", locator->getURLString());

  // Track 1 is the essence track. Its source clip carries the reference to the lower package, with
  // the UMID and the track ID 7 given above.
  klvobj::Track *essence = dynamic_cast<klvobj::Track *>(back.file_source_package()->getTracks()[1]);
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(essence->getSequence());
  klvobj::SourceClip *clip = dynamic_cast<klvobj::SourceClip *>(sequence->getStructuralComponents()[0]);
  ASSERT_TRUE(clip);
  EXPECT_EQ(AsBytes(tape_uid), AsBytes(clip->getSourcePackageID()));
  EXPECT_EQ(7u, clip->getSourceTrackID());
}

// Support depends on type and rate together: 50/1 is accepted for AVCI_50_720p but refused for
// AVCI_100_1080i and DV. For sound the rate is the sampling rate.
TEST(AS02TrackTest, SupportedTypesAndRates) {
  struct Case {
    EssenceType type;
    mxfRational rate;
    bool supported;
  };
  const Case cases[] = {
      {IEC_DV_25, {25, 1}, true},
      {IEC_DV_25, {50, 1}, false},
      {DV_100_720p, {60000, 1001}, true},
      {AVCI_100_1080i, {50, 1}, false},
      {AVCI_50_720p, {50, 1}, true},
      {Unc_UHD_3840, {7, 1}, true},
      {Unc_SD, {24, 1}, false},
      {MPEG_2_Long_GOP_422P_HL_720p, {24, 1}, true},
      {MPEG_2_Long_GOP_MP_HL_1920_1080i, {24, 1}, false},
      {MPEG_2_Long_GOP_422P_ML_576i, {25, 1}, false},
      {WAVE_PCM, {48000, 1}, true},
      {WAVE_PCM, {96000, 2}, true},
      {WAVE_PCM, {44100, 1}, false},
      {AVC_Baseline, {25, 1}, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.supported, AS02Track::IsSupported(c.type, c.rate))
        << c.type << " " << c.rate.numerator << "/" << c.rate.denominator;
  }
}

// The messages quote the failing expression, so renaming a parameter or member in the track's
// checks changes the text expected here.
TEST(AS02TrackTest, ChecksNameTheirConditions) {
  std::string root = kiv_test::TempDir() + "/k";
  kiv_test::TestBundle b(root);
  // All the cases share this track and run in table order. The case that completes the clip comes
  // last, because it leaves the track without an open file.
  AS02Track *track = b.clip->CreateTrack(IEC_DV_25);
  struct Case {
    std::function<void()> call;
    const char *message;
  };
  const Case cases[] = {
      {[&] { track->SetOutputStartOffset(-1); }, "'offset >= 0' check failed"},
      {[&] { track->SetOutputEndOffset(1); }, "'offset <= 0' check failed"},
      {[&] {
         // The first call is accepted even with a null UMID and marks the package as set; the
         // second one fails, whatever its arguments.
         track->SetLowerLevelSourcePackage(g_Null_UMID, 1);
         track->SetLowerLevelSourcePackage(g_Null_UMID, 2);
       },
       "'!mHaveLowerLevelSourcePackage' check failed"},
      {[&] {
         b.clip->PrepareWrite();
         b.clip->CompleteWrite();
         // The clip has already completed its track, so this second completion finds no file.
         track->CompleteWrite();
       },
       "'mMXFFile' assertion failed"},
  };
  for (const Case &c : cases) {
    try {
      c.call();
      // Records a failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const KIVException &ex) {
      EXPECT_STREQ(c.message, ex.what());
    }
  }
}

}  // namespace
