#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/essence_parser/FrameStartCheck.h"

using namespace kiv;

// The D-10 checks read the picture coding type of a frame's first picture header: the three bits
// after the 10-bit temporal reference (1 I, 2 P, 3 B).

namespace {

// A sequence header start, then a picture header of the coding type (temporal reference 1).
std::vector<uint8_t> d10_frame(uint8_t picture_coding_type, bool sequence_header = true) {
  std::vector<uint8_t> frame;
  if (sequence_header) frame = {0x00, 0x00, 0x01, 0xB3, 0x2d, 0x02, 0x60, 0x33};
  std::vector<uint8_t> picture = {0x00, 0x00, 0x01, 0x00, 0x00, (uint8_t)(0x40 | picture_coding_type << 3), 0xff, 0xf8};
  frame.insert(frame.end(), picture.begin(), picture.end());
  frame.resize(frame.size() + 64, 0x55);
  return frame;
}

}  // namespace

TEST(D10FrameChecksTest, IntraPicturesOnly) {
  struct Case {
    std::vector<uint8_t> frame;
    bool parsed_ok, cut_ok;
    const char *refusal;  // of both checks
  };
  const std::string intra_only = ", and D-10 frames are intra (I) pictures only";
  std::vector<uint8_t> partial = d10_frame(2);
  partial.resize(13);
  const Case cases[] = {
      {d10_frame(1), true, true, nullptr},
      {d10_frame(2), false, false, "a P picture"},
      {d10_frame(3), false, false, "a B picture"},
      // a frame cut by size starts with its sequence header; a parsed one need not
      {d10_frame(1, false), true, false, nullptr},
      {d10_frame(2, false), false, false, "a P picture"},
      // the start of a frame that the data ends inside, before its picture type
      {partial, true, true, nullptr},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    const Case &c = cases[i];
    SCOPED_TRACE(i);
    D10PictureCheck parsed;
    D10FrameStartCheck cut;
    EXPECT_EQ(c.parsed_ok, parsed.IsFrameStart(c.frame.data(), (uint32_t)c.frame.size()));
    EXPECT_EQ(c.cut_ok, cut.IsFrameStart(c.frame.data(), (uint32_t)c.frame.size()));
    for (FrameStartCheck *check : {(FrameStartCheck *)&parsed, (FrameStartCheck *)&cut}) {
      if (c.refusal)
        EXPECT_EQ(c.refusal + intra_only, check->GetRefusal() ? check->GetRefusal() : "");
      else
        EXPECT_EQ(nullptr, check->GetRefusal());
    }
  }
  // a refusal holds for the frame refused only
  D10PictureCheck check;
  std::vector<uint8_t> p = d10_frame(2), i = d10_frame(1);
  EXPECT_FALSE(check.IsFrameStart(p.data(), (uint32_t)p.size()));
  EXPECT_TRUE(check.IsFrameStart(i.data(), (uint32_t)i.size()));
  EXPECT_EQ(nullptr, check.GetRefusal());
}
