/*
 * Exercises timecodes both as frame offsets within a day and as hour, minute, second and frame
 * labels, and checks that the two views agree. Cases set a timecode by offset or by components,
 * change it with AddOffset or AddDuration, then read back its offset or text. Drop-frame counting
 * at 29.97 and 59.94 needs the most care, because there labels and frame counts run apart. The
 * last two tests compare timecodes of different rates and format plain durations, which skip no
 * labels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "src/common/RateAndPosition.h"
#include "src/common/Timecode.h"

using namespace kiv;

namespace {

mxfRational rate(int32_t num, int32_t den) {
  mxfRational r = {num, den};
  return r;
}

std::string text(const Timecode &tc) { return get_timecode_string(tc); }

}  // namespace

TEST(Timecode, DropFrameOnlyAtBases30And60) {
  // Bases 24, 25 and 50 clear the drop-frame flag. Given as a plain number, 30 and 60 keep it, but
  // the exact rates 30/1 and 60/1 do not; among the rates here it survives at 29.97 and 59.94.
  struct Case {
    Timecode tc;
    uint16_t base;
    bool drop_frame;
  } cases[] = {
      {Timecode(25, true), 25, false},
      {Timecode(30, true), 30, true},
      {Timecode(60, true), 60, true},
      {Timecode(50, true), 50, false},
      {Timecode(FRAME_RATE_2997, true), 30, true},
      {Timecode(FRAME_RATE_5994, true), 60, true},
      {Timecode(FRAME_RATE_2997, false), 30, false},
      {Timecode(FRAME_RATE_30, true), 30, false},
      {Timecode(rate(60, 1), true), 60, false},
      {Timecode(FRAME_RATE_23976, true), 24, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.tc.GetRoundedTCBase(), c.base);
    EXPECT_EQ(c.tc.IsDropFrame(), c.drop_frame) << c.base;
    EXPECT_FALSE(c.tc.IsInvalid());
    EXPECT_EQ(c.tc.GetOffset(), 0);
  }

  // A default timecode is invalid and stays so through AddOffset. Its text equals that of
  // midnight, so IsInvalid() is needed to tell them apart.
  Timecode invalid;
  EXPECT_TRUE(invalid.IsInvalid());
  EXPECT_EQ(invalid.GetOffset(), 0);
  EXPECT_EQ(text(invalid), "00:00:00:00");
  invalid.AddOffset(100);
  EXPECT_TRUE(invalid.IsInvalid());
  EXPECT_EQ(invalid.GetOffset(), 0);
}

TEST(Timecode, DropFrameOffsetsAndTexts) {
  // At 29.97, minutes not divisible by ten skip labels 00 and 01, so offset 1800 is 00:01:00;02.
  // Ten minutes hold 1800 + 9 * 1798 = 17982 frames and a day 144 * 17982 = 2589408, after which
  // offsets wrap to zero. At 59.94 four labels are skipped: 3600 + 9 * 3596 = 35964.
  struct Case {
    mxfRational rate;
    int64_t offset;
    const char *text;
  } cases[] = {
      {FRAME_RATE_2997, 1799, "00:00:59;29"},    {FRAME_RATE_2997, 1800, "00:01:00;02"},
      {FRAME_RATE_2997, 3597, "00:01:59;29"},    {FRAME_RATE_2997, 3598, "00:02:00;02"},
      {FRAME_RATE_2997, 17981, "00:09:59;29"},   {FRAME_RATE_2997, 17982, "00:10:00;00"},
      {FRAME_RATE_2997, 18000, "00:10:00;18"},   {FRAME_RATE_2997, 19782, "00:11:00;02"},
      {FRAME_RATE_2997, 107892, "01:00:00;00"},  {FRAME_RATE_2997, 2589407, "23:59:59;29"},
      {FRAME_RATE_2997, 2589408, "00:00:00;00"}, {FRAME_RATE_5994, 3599, "00:00:59;59"},
      {FRAME_RATE_5994, 3600, "00:01:00;04"},    {FRAME_RATE_5994, 35964, "00:10:00;00"},
      {FRAME_RATE_25, 2159999, "23:59:59:24"},   {FRAME_RATE_25, -1, "23:59:59:24"},
      {FRAME_RATE_25, 900000, "10:00:00:00"},    {FRAME_RATE_2997, INT64_C(2589408) * 1000 + 18000, "00:10:00;18"},
  };
  for (const Case &c : cases) {
    Timecode tc(c.rate, true, c.offset);
    EXPECT_EQ(text(tc), c.text) << c.offset;
  }

  Timecode tc(FRAME_RATE_2997, true);
  EXPECT_EQ(tc.GetMaxOffset(), 2589408u);
  EXPECT_EQ(Timecode(FRAME_RATE_5994, true).GetMaxOffset(), 35964u * 144);
  EXPECT_EQ(Timecode(FRAME_RATE_25, false, -1).GetOffset(), 2159999);
}

TEST(Timecode, ComponentsRoundTripEveryDropFrameLabel) {
  for (uint16_t base : {30, 60}) {
    Timecode tc(base, true);
    // Walks the whole day at both bases, 2589408 and 5178816 offsets, and stops at the first
    // mismatch. It can pass only if no two offsets share a label.
    for (int64_t offset = 0; offset < tc.GetMaxOffset(); offset++) {
      Timecode from_offset(base, true, offset);
      Timecode from_components(base, true);
      from_components.Init(from_offset.GetHour(), from_offset.GetMinute(), from_offset.GetSecond(),
                           from_offset.GetFrame());
      ASSERT_EQ(from_components.GetOffset(), offset) << base << " " << text(from_offset);
    }
  }
}

TEST(Timecode, ComponentForms) {
  // A dropped label is raised to the first label kept.
  Timecode tc(FRAME_RATE_2997, true, 0, 1, 0, 0);
  EXPECT_EQ(tc.GetOffset(), 1800);
  EXPECT_EQ(text(tc), "00:01:00;02");
  tc.Init(FRAME_RATE_5994, true, 0, 1, 0, 1);
  EXPECT_EQ(text(tc), "00:01:00;04");
  tc.Init(FRAME_RATE_2997, true, 0, 10, 0, 0);
  EXPECT_EQ(tc.GetOffset(), 17982);

  // Components are reduced field by field; the offset is not reduced to the day.
  tc.Init(FRAME_RATE_25, false, 25, 61, 62, 26);
  // 25 % 24 = 1, 61 % 60 = 1, 62 % 60 = 2 and 26 % 25 = 1, with no carry from one field into the
  // next.
  EXPECT_EQ(text(tc), "01:01:02:01");
  // Unlike the offset form, which turns -1 into the last frame of the day, the component form
  // keeps -1.
  tc.Init(FRAME_RATE_25, false, 0, 0, 0, -1);
  EXPECT_EQ(tc.GetOffset(), -1);
  EXPECT_EQ(tc.GetFrame(), -1);
}

TEST(Timecode, AddOffset) {
  Timecode tc(FRAME_RATE_25, false, 0);
  tc.Init(23, 59, 59, 24);
  tc.AddOffset(1);
  EXPECT_EQ(text(tc), "00:00:00:00");
  EXPECT_EQ(tc.GetOffset(), 0);
  tc.AddOffset(-1);
  EXPECT_EQ(text(tc), "23:59:59:24");

  tc.Init(FRAME_RATE_25, false, 100);
  tc.AddOffset(1920, SAMPLING_RATE_48K);
  EXPECT_EQ(tc.GetOffset(), 101);
  tc.AddOffset(1919, SAMPLING_RATE_48K);  // positions to a lower base round up
  EXPECT_EQ(tc.GetOffset(), 102);

  // Offsets of many days wrap without overflow.
  tc.Init(FRAME_RATE_25, false, 0);
  tc.AddOffset(INT64_C(2160000) * 1000000 + 3);
  EXPECT_EQ(tc.GetOffset(), 3);
  tc.AddOffset(INT64_MAX);
  // The expected value reduces INT64_MAX first, because adding 3 to it directly would overflow.
  EXPECT_EQ(tc.GetOffset(), (3 + INT64_MAX % 2160000) % 2160000);
}

TEST(Timecode, AddDuration) {
  Timecode tc(FRAME_RATE_25, false, 0);
  tc.Init(10, 0, 59, 20);
  tc.AddDuration(false, 0, 0, 1, 10);
  EXPECT_EQ(text(tc), "10:01:01:05");

  tc.Init(23, 59, 59, 24);
  tc.AddDuration(false, 0, 0, 0, 1);
  EXPECT_EQ(text(tc), "00:00:00:00");

  // The duration counts in the mode it is given in; the timecode keeps its own.
  Timecode df(FRAME_RATE_2997, true, 0);
  df.AddDuration(true, 0, 10, 0, 0);
  EXPECT_EQ(df.GetOffset(), 17982);
  EXPECT_EQ(text(df), "00:10:00;00");
  df.Init(0);
  // Ten minutes without dropping are 10 * 60 * 30 = 18000 frames, 18 more than the 17982 behind
  // 00:10:00;00, so the label ends in ;18.
  df.AddDuration(false, 0, 10, 0, 0);
  EXPECT_EQ(df.GetOffset(), 18000);
  EXPECT_EQ(text(df), "00:10:00;18");
  EXPECT_TRUE(df.IsDropFrame());

  df.Init(1799);
  df.AddDuration(true, 0, 0, 0, 1);
  EXPECT_EQ(text(df), "00:01:00;02");

  Timecode invalid;
  invalid.AddDuration(false, 1, 0, 0, 0);
  EXPECT_TRUE(invalid.IsInvalid());
}

TEST(Timecode, Comparisons) {
  Timecode tc25(FRAME_RATE_25, false, 0, 10, 0, 0), tc50(FRAME_RATE_50, false, 10, 0, 0, 0);
  // The constructor call above means 00:10:00:00; this replaces it with ten hours.
  tc25.Init(10, 0, 0, 0);
  EXPECT_EQ(tc25.GetOffset(), 900000);
  EXPECT_EQ(tc50.GetOffset(), 1800000);
  EXPECT_TRUE(tc25 == tc50);
  EXPECT_TRUE(tc50 == tc25);
  EXPECT_FALSE(tc25 != tc50);
  EXPECT_FALSE(tc25 < tc50);

  Timecode later(FRAME_RATE_50, false, 1800001);
  EXPECT_FALSE(tc25 == later);  // half a frame later converts up to the next frame at 25
  EXPECT_TRUE(tc25 < later);
  EXPECT_FALSE(later < tc25);

  Timecode invalid, other_invalid;
  EXPECT_TRUE(invalid == other_invalid);
  EXPECT_FALSE(invalid == tc25);
  EXPECT_TRUE(invalid != tc25);
  // Invalid timecodes equal one another and sort after valid ones.
  EXPECT_FALSE(invalid < tc25);
  EXPECT_TRUE(tc25 < invalid);
  EXPECT_FALSE(invalid < other_invalid);
}

TEST(TimeTexts, Durations) {
  // The first two texts count frames at the rounded base without dropping, while the clock text is
  // real time: 1799 frames at 29.97 read 59:29, yet 1799 * 1001 / 30000 is about 60.027 s, cut to
  // 00:01:00.02. From base 100 up, the text with rate no longer pads the frame field, so 201 at
  // 100 ends in 1. A rate of 1/3 has rounded base 0 and gives zero labels, but 10 units still last
  // 30 s.
  struct Case {
    int64_t duration;
    mxfRational rate;
    const char *plain, *with_rate, *clock;
  } cases[] = {
      {90000, FRAME_RATE_25, "01:00:00:00", "01:00:00:00 @25Hz", "01:00:00.00"},
      {26, FRAME_RATE_25, "00:00:01:01", "00:00:01:01 @25Hz", "00:00:01.04"},
      {1799, FRAME_RATE_2997, "00:00:59:29", "00:00:59:29 @30Hz", "00:01:00.02"},
      {1, FRAME_RATE_2997, "00:00:00:01", "00:00:00:01 @30Hz", "00:00:00.03"},
      {48001, SAMPLING_RATE_48K, "00:00:01:01", "00:00:01:1 @48000Hz", "00:00:01.00"},
      {96001, rate(96000, 1), "00:00:01:01", "00:00:01:1 @96000Hz", "00:00:01.00"},
      {199, rate(99, 1), "00:00:02:01", "00:00:02:01 @99Hz", "00:00:02.01"},
      {201, rate(100, 1), "00:00:02:01", "00:00:02:1 @100Hz", "00:00:02.01"},
      // hours are not reduced to a day
      {INT64_C(9000000), FRAME_RATE_25, "100:00:00:00", "100:00:00:00 @25Hz", "100:00:00.00"},
      {INT64_C(17280000000) + 24000, SAMPLING_RATE_48K, "100:00:00:24000", "100:00:00:24000 @48000Hz", "100:00:00.50"},
      {0, FRAME_RATE_25, "00:00:00:00", "00:00:00:00 @25Hz", "00:00:00.00"},
      // unusable input gives the fixed texts
      {-1, FRAME_RATE_25, "00:00:00:00", "00:00:00:00", "00:00:00.00"},
      {10, rate(0, 1), "00:00:00:00", "00:00:00:00", "00:00:00.00"},
      {10, rate(25, 0), "00:00:00:00", "00:00:00:00", "00:00:00.00"},
      {10, rate(25, -1), "00:00:00:00", "00:00:00:00", "00:00:00.00"},
      {10, rate(1, 3), "00:00:00:00", "00:00:00:00", "00:00:30.00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " @ " << c.rate.numerator << "/" << c.rate.denominator);
    EXPECT_EQ(get_duration_string(c.duration, c.rate), c.plain);
    EXPECT_EQ(get_generic_duration_string_2(c.duration, c.rate), c.with_rate);
    EXPECT_EQ(get_generic_duration_string(c.duration, c.rate), c.clock);
  }
}
