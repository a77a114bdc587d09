// The writer helpers over real streams that ffmpeg makes at test time: MPEG-2 long GOP streams
// (MP@HL and 422P@HL, open and closed GOPs) give the index values that the encoder's packet
// order implies, and the frames of a D-10 MXF file pass through the D-10 writer helper whole.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/writer_helper/D10WriterHelper.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"
#include "test/support/essence_parser/coded_stream_support.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/mxf_helper/codec_helper_test_support.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::LabelText;

namespace {

TEST(FfmpegWriterHelperTest, MPEG2LongGOP) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct {
    const char *name;
    const char *options;
    EssenceType essence_type;
    bool closed_gop;
    mxfRational aspect_ratio;
  } cases[] = {
      {"422p_hl_open",
       "-profile:v 0 -level:v 2 -pix_fmt yuv422p -flags +ildct+ilme -aspect 16:9",
       MPEG_2_Long_GOP_422P_HL_1080i,
       false,
       {16, 9}},
      {"422p_hl_closed",
       "-profile:v 0 -level:v 2 -pix_fmt yuv422p -flags +ildct+ilme+cgop -aspect 4:3",
       MPEG_2_Long_GOP_422P_HL_1080i,
       true,
       {4, 3}},
      {"mp_hl_open",
       "-profile:v 4 -level:v 4 -pix_fmt yuv420p -flags +ildct+ilme -aspect 16:9",
       MPEG_2_Long_GOP_MP_HL_1920_1080i,
       false,
       {16, 9}},
      {"mp_hl_closed",
       "-profile:v 4 -level:v 4 -pix_fmt yuv420p -flags +ildct+ilme+cgop -aspect 16:9",
       MPEG_2_Long_GOP_MP_HL_1920_1080i,
       true,
       {16, 9}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixture::RawFixture fixture;
    // 30 frames with a key frame at least every 12 and runs of up to two B frames. The huge scene
    // change threshold keeps ffmpeg from adding key frames of its own, so the GOP length follows
    // -g.
    ASSERT_TRUE(raw_fixture::make_raw_fixture(
        std::string(c.name) + ".m2v", "testsrc=size=1920x1080:rate=25", 30,
        std::string("-c:v mpeg2video -g 12 -bf 2 -sc_threshold 1000000000 -b:v 30M -maxrate 30M -bufsize 10M -top 1 ") +
            c.options,
        &fixture));
    std::vector<std::vector<uint8_t>> frames = raw_fixture::read_frames(fixture.path, new MPEG2EssenceParser());
    // The loop below uses one index for the parsed frames and for ffprobe's packets, so the two
    // lists have to match one to one.
    ASSERT_EQ(frames.size(), fixture.packet_pts.size());

    kiv_test::HeaderMetadataFixture header_metadata;
    MPEG2LGMXFDescriptorHelper descriptor_helper;
    kiv_test::create_cdci(&descriptor_helper, &header_metadata, {c.essence_type, FRAME_RATE_25, true, 0x01});
    MPEG2LGWriterHelper helper;
    helper.SetDescriptorHelper(&descriptor_helper);

    // Both maps are keyed by display position, so the order in which the helper learns the offsets
    // does not matter. A picture displayed at 3 but coded at 1 gives entry 3 the value 1 - 3 = -2.
    std::map<int64_t, int> temporal_offsets, expected_offsets;
    std::vector<int> key_frame_offsets, expected_key_frame_offsets;
    int64_t key = -1, prev_key = -1;
    int expected_max_gop = 0;
    for (size_t i = 0; i < frames.size(); i++) {
      helper.ProcessFrame(frames[i].data(), (uint32_t)frames[i].size());
      if (helper.HaveTemporalOffset()) temporal_offsets[(int64_t)i] = helper.GetTemporalOffset();
      // A frame can also settle the entry of an earlier position. The offset is the distance back
      // to it: an offset of 1 reported at position 2 belongs to entry 1. Both kinds can come with
      // the same frame.
      if (helper.HavePrevTemporalOffset())
        temporal_offsets[(int64_t)i - helper.GetPrevTemporalOffset()] = helper.GetPrevTemporalOffset();
      key_frame_offsets.push_back(helper.GetKeyFrameOffset());

      // the entry of display position pts is stored at coding position i
      expected_offsets[fixture.packet_pts[i]] = (int)((int64_t)i - fixture.packet_pts[i]);
      if (fixture.packet_keys[i]) {
        // Measured from one key frame to the next, so the GOP that the stream ends in never enters
        // the maximum.
        if (key >= 0 && (int64_t)i - key > expected_max_gop) expected_max_gop = (int)((int64_t)i - key);
        // The old key has to be saved before it is replaced, and both updates come before the
        // reference is chosen below: a key frame then refers to itself with offset 0, and the key
        // index is valid from the first packet on.
        prev_key = key;
        key = (int64_t)i;
      }
      // pictures displayed before their GOP's key frame refer to the key frame before
      int64_t reference = fixture.packet_pts[i] < fixture.packet_pts[key] ? prev_key : key;
      // Zero for a key frame and negative for the others. With no earlier key frame prev_key is
      // still -1, so a leading picture at position 1 would give -1 - 1 = -2.
      expected_key_frame_offsets.push_back((int)(reference - (int64_t)i));
    }
    // Comparing whole maps also catches an entry that was never reported or one reported for a
    // position that no picture has.
    EXPECT_EQ(temporal_offsets, expected_offsets);
    EXPECT_EQ(key_frame_offsets, expected_key_frame_offsets);
    EXPECT_TRUE(helper.CheckTemporalOffsetsComplete(0));
    EXPECT_EQ(helper.GetClosedGOP(), c.closed_gop);
    // ffmpeg repeats the sequence header at every GOP
    EXPECT_FALSE(helper.GetSingleSequence());
    EXPECT_FALSE(helper.GetLowDelay());
    // The limit set with -bf 2.
    EXPECT_EQ(helper.GetMaxBPictureCount(), 2);
    // the longest GOP in coding order before the last one, which is not measured
    EXPECT_GE(expected_max_gop, 10);
    EXPECT_EQ(helper.GetMaxGOP(), expected_max_gop);
    // the sequence header's rate is the maximum, in units of 400 bit/s
    EXPECT_EQ(helper.GetBitRate(), 30000000u);

    auto *mpeg = dynamic_cast<klvobj::MPEGVideoDescriptor *>(descriptor_helper.GetFileDescriptor());
    ASSERT_TRUE(mpeg);
    EXPECT_EQ(mpeg->getAspectRatio(), c.aspect_ratio);
    // A fresh parser on the first frame supplies the expected values, because that is the frame
    // the descriptor was filled from.
    MPEG2EssenceParser parser;
    parser.ParseFrameInfo(frames[0].data(), (uint32_t)frames[0].size());
    EXPECT_EQ(mpeg->getProfileAndLevel(), parser.GetProfileAndLevel());
    EXPECT_EQ(mpeg->getCodedContentType(), parser.IsProgressive() ? 1 : 2);
    EXPECT_EQ(mpeg->getVerticalSubsampling(), parser.GetChromaFormat() == 420 ? 2u : 1u);
    // Stored height counts the lines of one field, and the coded height is rounded up to whole
    // macroblocks: 544 * 2 = 1088 = 1080 + 8.
    EXPECT_EQ(mpeg->getStoredHeight() * 2, parser.GetVerticalSize() + 8);
  }
}

// The picture elements of a D-10 file: each with its key and length.
std::vector<std::vector<uint8_t>> d10_picture_elements(const std::vector<unsigned char> &file) {
  const uint8_t key[15] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01};
  std::vector<std::vector<uint8_t>> elements;
  size_t pos = 0;
  // Leaves room for a 16 byte key and at least one length byte, and keeps the remaining size from
  // going below zero.
  while (pos + 17 <= file.size()) {
    // Finds elements by searching for the key bytes instead of walking the file's structure. Each
    // match is then skipped with its whole value, so picture data inside an element is not
    // searched.
    const unsigned char *found = (const unsigned char *)memmem(file.data() + pos, file.size() - pos, key, 15);
    if (!found) break;
    size_t start = found - file.data();
    uint32_t kl_size = D10WriterHelper::CheckForD10KL(found, (uint32_t)(file.size() - start));
    if (!kl_size) break;
    uint64_t length = 0;
    // Byte 16 only says how many length bytes follow, so the big-endian value starts at byte 17.
    // For a 20 byte KL, 03 d0 90 gives 250000.
    for (uint32_t i = 17; i < kl_size; i++) length = length << 8 | found[i];
    // In the short form the loop above has not run, and byte 16 is the length itself.
    if (kl_size == 17) length = found[16];
    // An element that claims more bytes than the file has left ends the search and is not
    // returned.
    if (start + kl_size + length > file.size()) break;
    elements.emplace_back(found, found + kl_size + length);
    pos = start + kl_size + length;
  }
  return elements;
}

TEST(FfmpegWriterHelperTest, D10Frames) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("d10_frames.mxf");
  ASSERT_TRUE(essence_test::make_d10_fixture(path, "pcm_s16le", kiv_test::TempPath("d10_frames.pcm"), "s16le"));
  std::vector<coded_stream_test::ProbeEntry> streams = coded_stream_test::probe(path, "stream=codec_type,height");
  ASSERT_FALSE(streams.empty());

  // the file's picture descriptor, read back
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  // Declared before the header metadata that is built on it, so it is destroyed after it.
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  kiv_test::ReadHeaderMetadata(file.get(), &header_metadata);
  std::unique_ptr<MXFDescriptorHelper> reader;
  for (klvobj::SourcePackage *package : header_metadata.getPreface()->findFileSourcePackages()) {
    klvobj::GenericDescriptor *descriptor = package->getDescriptor();
    // A file package may have one descriptor or a multiple descriptor that groups several; both
    // end up in one list.
    std::vector<klvobj::GenericDescriptor *> descriptors = {descriptor};
    if (auto *multiple = dynamic_cast<klvobj::MultipleDescriptor *>(descriptor))
      descriptors = multiple->getSubDescriptorUIDs();
    for (klvobj::GenericDescriptor *sub : descriptors) {
      // The cast gives null for sound and other descriptors, which are passed over.
      auto *picture = dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(sub);
      if (picture) reader.reset(MXFDescriptorHelper::Create(picture, 0x0103, g_Null_UL));
    }
  }
  auto *d10 = dynamic_cast<D10MXFDescriptorHelper *>(reader.get());
  ASSERT_TRUE(d10);
  EXPECT_EQ(d10->GetEssenceType(), D10_50);
  EXPECT_TRUE(d10->IsFrameWrapped());
  EXPECT_EQ(LabelText(d10->ChooseEssenceContainerUL()), "06.0e.2b.34.04.01.01.01.0d.01.03.01.02.01.01.01");
  EXPECT_EQ(d10->GetMaxSampleSize(), 250000u);
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(d10->GetFileDescriptor());
  for (const auto &stream : streams) {
    if (stream.at("codec_type") == "video") {
      // The descriptor holds field lines and the probe reports frame lines. The height is looked
      // up only for video, since at() throws for a key that a stream does not have.
      EXPECT_EQ(cdci->getStoredHeight() * 2, std::stoul(stream.at("height")));
    }
  }

  // the frames, given with their KL as a source might leave them, and with zero padding added
  std::vector<std::vector<uint8_t>> elements = d10_picture_elements(kiv_test::ReadFileBytes(path));
  ASSERT_EQ(elements.size(), 5u);
  essence_test::LogCapture log;
  D10WriterHelper helper;
  helper.SetOutputMaxSampleSize(true);
  // The size comes from the descriptor read out of the file, so this also checks that the two
  // helpers agree on it.
  helper.SetMaxSampleSize(d10->GetMaxSampleSize());
  for (std::vector<uint8_t> &element : elements) {
    uint32_t kl_size = D10WriterHelper::CheckForD10KL(element.data(), (uint32_t)element.size());
    EXPECT_EQ(element.size() - kl_size, 250000u);
    // Resizing can move the bytes, so the pointers compared below are taken afterwards. Without
    // the KL the frame is 254096 bytes, of which the last 4096 have to be trimmed.
    element.resize(element.size() + 4096, 0);
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    helper.ProcessFrame(element.data(), (uint32_t)element.size(), &pieces, &num_pieces);
    ASSERT_EQ(num_pieces, 1u);
    EXPECT_EQ(pieces[0].data, element.data() + kl_size);
    EXPECT_EQ(pieces[0].size, 250000u);
  }
  // Five frames with a KL give one warning; the trimming is logged at info level and does not add
  // to the count.
  EXPECT_EQ(log.Count(WARN_LOG_LEVEL), 1u);
  EXPECT_TRUE(log.Has(INFO_LOG_LEVEL, "Removing padding bytes from D-10 frame\n"));
}

}  // namespace
