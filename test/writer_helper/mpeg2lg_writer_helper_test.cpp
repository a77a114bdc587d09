// The MPEG-2 long GOP writer helper: the index entry values of closed and open GOPs, the
// statistics over whole streams, the descriptor update from the first frame, and the limits
// (the first frame, GOPs of 256 frames).
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/mpeg2_stream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"

using namespace kiv;
using namespace mpeg2_stream_test;
using essence_test::append;
using kiv_test::failure_of;
using kiv_test::NamesExpression;

namespace {

// One coded picture: 'I', 'P' or 'B' with its temporal reference; 'S' before the type adds a
// sequence header, 'G' or 'O' a closed or open GOP header.
struct Picture {
  const char *headers;
  uint32_t temporal_reference;
};

Bytes coded_picture(const Picture &picture, uint32_t aspect_code = 3, uint32_t bit_rate_value = 20000) {
  Bytes bytes;
  const char *c = picture.headers;
  for (; *c == 'S' || *c == 'G' || *c == 'O'; c++) {
    if (*c == 'S') {
      append(&bytes, sequence_header(1920, 1088, aspect_code, 3, bit_rate_value));
      SequenceExtension ext;
      ext.profile_and_level = 0x82;
      ext.progressive = 0;
      ext.chroma = 2;
      append(&bytes, sequence_extension(ext));
    } else {
      append(&bytes, gop_header(*c == 'G'));
    }
  }
  uint32_t coding_type = *c == 'I' ? 1 : *c == 'P' ? 2 : 3;
  append(&bytes, picture_header(picture.temporal_reference, coding_type));
  append(&bytes, slice(1));
  return bytes;
}

// The index entry values of every frame, the temporal offsets in display order as they become
// known.
struct Entries {
  std::map<int64_t, int> temporal_offsets;
  std::vector<int> key_frame_offsets;
  std::vector<int> flags;
};

Entries process(MPEG2LGWriterHelper *helper, const std::vector<Picture> &pictures) {
  Entries entries;
  for (const Picture &picture : pictures) {
    Bytes frame = coded_picture(picture);
    helper->ProcessFrame(frame.data(), (uint32_t)frame.size());
    int64_t position = helper->GetPosition() - 1;
    if (helper->HaveTemporalOffset()) entries.temporal_offsets[position] = helper->GetTemporalOffset();
    if (helper->HavePrevTemporalOffset())
      entries.temporal_offsets[position - helper->GetPrevTemporalOffset()] = helper->GetPrevTemporalOffset();
    entries.key_frame_offsets.push_back(helper->GetKeyFrameOffset());
    entries.flags.push_back(helper->GetFlags());
  }
  return entries;
}

TEST(MPEG2LGWriterHelperTest, ClosedGOP) {
  MPEG2LGWriterHelper helper;
  Entries entries = process(&helper, {{"SGI", 2}, {"B", 0}, {"B", 1}, {"P", 5}});
  // the B frames displayed before the P frame are still to come
  EXPECT_FALSE(helper.CheckTemporalOffsetsComplete(0));
  Entries rest = process(&helper, {{"B", 3}, {"B", 4}});
  for (auto &offset : rest.temporal_offsets) entries.temporal_offsets.insert(offset);
  entries.key_frame_offsets.insert(entries.key_frame_offsets.end(), rest.key_frame_offsets.begin(),
                                   rest.key_frame_offsets.end());
  entries.flags.insert(entries.flags.end(), rest.flags.begin(), rest.flags.end());

  EXPECT_EQ(entries.temporal_offsets, (std::map<int64_t, int>{{0, 1}, {1, 1}, {2, -2}, {3, 1}, {4, 1}, {5, -2}}));
  EXPECT_EQ(entries.key_frame_offsets, (std::vector<int>{0, -1, -2, -3, -4, -5}));
  EXPECT_EQ(entries.flags, (std::vector<int>{0xc0, 0x13, 0x13, 0x22, 0x33, 0x33}));
  EXPECT_TRUE(helper.CheckTemporalOffsetsComplete(0));
  EXPECT_FALSE(helper.CheckTemporalOffsetsComplete(1));
  EXPECT_TRUE(helper.CheckTemporalOffsetsComplete(-6));
  EXPECT_TRUE(helper.GetClosedGOP());
  EXPECT_EQ(helper.GetBitRate(), 8000000u);
}

TEST(MPEG2LGWriterHelperTest, OpenGOP) {
  MPEG2LGWriterHelper helper;
  Entries entries =
      process(&helper, {{"SOI", 2}, {"B", 0}, {"B", 1}, {"P", 5}, {"B", 3}, {"B", 4}, {"OI", 2}, {"B", 0}, {"B", 1}});
  // the leading pictures refer to the key frame before the GOP's: none for the first GOP
  EXPECT_EQ(entries.key_frame_offsets, (std::vector<int>{0, -2, -3, -3, -4, -5, 0, -7, -8}));
  EXPECT_EQ(entries.flags, (std::vector<int>{0x40, 0x3b, 0x3b, 0x22, 0x33, 0x33, 0x00, 0x33, 0x33}));
  EXPECT_FALSE(helper.GetClosedGOP());

  MPEG2LGWriterHelper avid;
  avid.SetFlavour(MPEG2LGWriterHelper::MPEG2LG_AVID_FLAVOUR);
  entries = process(&avid, {{"SGI", 2}, {"B", 0}});
  EXPECT_EQ(entries.flags, (std::vector<int>{0xc0, 0x33}));
}

TEST(MPEG2LGWriterHelperTest, Statistics) {
  const std::vector<Picture> gop12 = {{"GI", 2}, {"B", 0}, {"B", 1}, {"P", 5},  {"B", 3}, {"B", 4},
                                      {"P", 8},  {"B", 6}, {"B", 7}, {"P", 11}, {"B", 9}, {"B", 10}};
  std::vector<Picture> gop15 = gop12;
  gop15.insert(gop15.end(), {{"P", 14}, {"B", 12}, {"B", 13}});
  struct {
    const char *what;
    std::vector<std::vector<Picture>> gops;
    bool identical;
    uint16_t max_gop;
    bool single_sequence;
  } cases[] = {
      {"three 12-frame GOPs", {gop12, gop12, gop12}, true, 12, true},
      {"a 15-frame GOP between", {gop12, gop15, gop12}, false, 15, true},
      // one GOP is not measured
      {"one GOP", {gop12}, true, 0, true},
      {"a second sequence header", {gop12, {{"SGI", 2}}}, true, 12, false},
  };
  for (const auto &c : cases) {
    MPEG2LGWriterHelper helper;
    std::vector<Picture> pictures = {{"SGI", 2}};
    for (const auto &gop : c.gops) pictures.insert(pictures.end(), gop.begin(), gop.end());
    pictures.erase(pictures.begin() + 1);  // the first GOP's own I frame carries the sequence header
    process(&helper, pictures);
    EXPECT_EQ(helper.GetIdenticalGOP(), c.identical) << c.what;
    EXPECT_EQ(helper.GetMaxGOP(), c.max_gop) << c.what;
    EXPECT_EQ(helper.GetSingleSequence(), c.single_sequence) << c.what;
    EXPECT_EQ(helper.GetMaxBPictureCount(), 2) << c.what;
    EXPECT_TRUE(helper.GetConstantBFrames()) << c.what;
    EXPECT_FALSE(helper.GetLowDelay()) << c.what;
  }

  // runs of one and two B frames
  MPEG2LGWriterHelper helper;
  process(&helper, {{"SGI", 1}, {"B", 0}, {"P", 4}, {"B", 2}, {"B", 3}, {"P", 5}});
  EXPECT_FALSE(helper.GetConstantBFrames());
  EXPECT_EQ(helper.GetMaxBPictureCount(), 2);
}

TEST(MPEG2LGWriterHelperTest, DescriptorFromFirstFrame) {
  struct {
    uint32_t aspect_code;
    mxfRational expected;
  } cases[] = {{2, {4, 3}}, {3, {16, 9}}, {1, {14, 9}}};
  for (const auto &c : cases) {
    kiv_test::HeaderMetadataFixture header_metadata;
    MPEG2LGMXFDescriptorHelper descriptor_helper;
    descriptor_helper.SetEssenceType(MPEG_2_Long_GOP_422P_HL_1080i);
    descriptor_helper.SetAspectRatio({14, 9});
    descriptor_helper.CreateFileDescriptor(header_metadata.get());
    MPEG2LGWriterHelper helper;
    helper.SetDescriptorHelper(&descriptor_helper);
    Bytes frame = coded_picture({"SGI", 0}, c.aspect_code);
    helper.ProcessFrame(frame.data(), (uint32_t)frame.size());
    auto *picture = dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(descriptor_helper.GetFileDescriptor());
    EXPECT_EQ(picture->getAspectRatio(), c.expected) << c.aspect_code;
  }
}

TEST(MPEG2LGWriterHelperTest, Limits) {
  {
    MPEG2LGWriterHelper helper;
    Bytes frame = coded_picture({"SGP", 0});
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper.ProcessFrame(frame.data(), (uint32_t)frame.size()); }),
                                "mPosition > 0 || frame_type == I_FRAME"));
  }
  {
    // a GOP of I frames: the first GOP warns at 256 frames, the 257th frame of a GOP fails
    essence_test::LogCapture log;
    MPEG2LGWriterHelper helper;
    std::vector<Picture> pictures = {{"SGI", 0}};
    for (uint32_t i = 1; i < 256; i++) pictures.push_back({"I", i});
    process(&helper, pictures);
    EXPECT_FALSE(helper.GetIdenticalGOP());
    EXPECT_EQ(log.Count(WARN_LOG_LEVEL), 1u);
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Unexpected GOP size >= 256\n"));
    Bytes frame = coded_picture({"I", 0});
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper.ProcessFrame(frame.data(), (uint32_t)frame.size()); }),
                                "mPosition - mGOPStartPosition <= UINT8_MAX"));
  }
  {
    // a P frame more than 128 frames after its key frame
    MPEG2LGWriterHelper helper;
    std::vector<Picture> pictures = {{"SGI", 0}};
    for (uint32_t i = 1; i <= 128; i++) pictures.push_back({"P", i});
    process(&helper, pictures);
    Bytes frame = coded_picture({"P", 129});
    EXPECT_TRUE(NamesExpression(failure_of([&] { helper.ProcessFrame(frame.data(), (uint32_t)frame.size()); }),
                                "mKeyFramePosition - mPosition >= -128"));
  }
}

}  // namespace
