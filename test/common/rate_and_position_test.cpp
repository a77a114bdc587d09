/*
 * Checks the arithmetic that moves positions and durations between edit rates, first by a rational
 * factor with a chosen rounding, then by walking a repeating sequence of samples per frame. The
 * sequence tests build on SEQ_2997 and SEQ_5994, which must stay equal to what get_sample_sequence
 * returns. One test runs both methods over the same frames and demands equal results, up to
 * positions around 1e15. In the walking functions the last argument is the length of one cycle in
 * samples, and 0 asks the function to add it up. Zero divisors and unusable sequences are expected
 * to throw KIVException.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"

using namespace kiv;

namespace {

// At 29.97 a frame lasts 48000 * 1001 / 30000 = 1601.6 samples, so it takes five frames to reach a
// whole number, 8008. The order of long and short frames puts each start at the nearest sample:
// 1601.6, 3203.2 and 4804.8 become 1602, 3203 and 4805.
const std::vector<uint32_t> SEQ_2997 = {1602, 1601, 1602, 1601, 1602};
const std::vector<uint32_t> SEQ_5994 = {801, 801, 800, 801, 801};

mxfRational rate(int32_t num, int32_t den) {
  mxfRational r = {num, den};
  return r;
}

}  // namespace

TEST(ConvertPosition, RoundingModes) {
  // The result is position * top / bottom, so 7 * 5 / 3 = 11.67 gives 11 down and 12 up. An exact
  // quotient such as 6 / 2 must come out the same in the four modes.
  struct Case {
    int64_t position, top, bottom;
    int64_t down, up, nearest, automatic;
  } cases[] = {
      // to a lower rate: automatic rounds positions up
      {7, 1, 2, 3, 4, 4, 4},
      {5, 2, 3, 3, 4, 3, 4},
      {1, 1, 2, 0, 1, 1, 1},
      {6, 1, 2, 3, 3, 3, 3},
      // to a higher rate: automatic rounds positions down
      {3, 3, 2, 4, 5, 5, 4},
      {7, 5, 3, 11, 12, 12, 11},
      // negative positions: down and nearest go toward minus infinity, up toward plus
      {-7, 1, 2, -4, -3, -4, -3},
      {-5, 2, 3, -4, -3, -4, -3},
      {-3, 3, 2, -5, -4, -5, -5},
      {-6, 1, 2, -3, -3, -3, -3},
      // results and positions beyond 32 bits
      {INT64_C(2147483648), 1920, 1, INT64_C(4123168604160), INT64_C(4123168604160), INT64_C(4123168604160),
       INT64_C(4123168604160)},
      {INT64_C(1000000000001), 48048000, 30000, INT64_C(1601600000001601), INT64_C(1601600000001602),
       INT64_C(1601600000001602), INT64_C(1601600000001601)},
      {-INT64_C(1000000000001), 48048000, 30000, -INT64_C(1601600000001602), -INT64_C(1601600000001601),
       -INT64_C(1601600000001602), -INT64_C(1601600000001602)},
      // the product needs more than 64 bits, the result does not
      {INT64_C(4000000000000001), 48048000, 30000, INT64_C(6406400000000001601), INT64_C(6406400000000001602),
       INT64_C(6406400000000001602), INT64_C(6406400000000001601)},
      {INT64_C(6406400000000001602), 30000, 48048000, INT64_C(4000000000000001), INT64_C(4000000000000002),
       INT64_C(4000000000000001), INT64_C(4000000000000002)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.position << " x " << c.top << " / " << c.bottom);
    EXPECT_EQ(convert_position(c.position, c.top, c.bottom, ROUNDING_DOWN), c.down);
    EXPECT_EQ(convert_position(c.position, c.top, c.bottom, ROUNDING_UP), c.up);
    EXPECT_EQ(convert_position(c.position, c.top, c.bottom, ROUNDING_NEAREST), c.nearest);
    EXPECT_EQ(convert_position(c.position, c.top, c.bottom, ROUNDING_AUTO), c.automatic);
  }
}

TEST(ConvertPosition, Rates) {
  EXPECT_EQ(convert_position(FRAME_RATE_25, 1, SAMPLING_RATE_48K, ROUNDING_AUTO), 1920);
  // One sample is 1/1920 of a frame. Rounding up makes it frame 1, the first frame start at or
  // after it, while -1 rounds up to 0.
  EXPECT_EQ(convert_position(SAMPLING_RATE_48K, 1, FRAME_RATE_25, ROUNDING_AUTO), 1);
  EXPECT_EQ(convert_position(SAMPLING_RATE_48K, 1, FRAME_RATE_25, ROUNDING_DOWN), 0);
  EXPECT_EQ(convert_position(SAMPLING_RATE_48K, -1, FRAME_RATE_25, ROUNDING_AUTO), 0);
  EXPECT_EQ(convert_position(FRAME_RATE_2997, 1, SAMPLING_RATE_48K, ROUNDING_NEAREST), 1602);
  EXPECT_EQ(convert_position(FRAME_RATE_2997, 1, SAMPLING_RATE_48K, ROUNDING_DOWN), 1601);
  EXPECT_EQ(convert_position(FRAME_RATE_25, 0, SAMPLING_RATE_48K, ROUNDING_UP), 0);
  EXPECT_EQ(convert_position(FRAME_RATE_25, 12345, FRAME_RATE_25, ROUNDING_UP), 12345);
  // ten days of 48 kHz audio in 29.97 frames
  EXPECT_EQ(convert_position(SAMPLING_RATE_48K, INT64_C(41472000000), FRAME_RATE_2997, ROUNDING_DOWN),
            INT64_C(25894105));
}

TEST(ConvertPosition, UnusableFactors) {
  EXPECT_THROW(convert_position(5, 1, 0, ROUNDING_AUTO), KIVException);
  // The factor is output rate over input rate, so a zero input rate is a zero divisor and throws,
  // while a zero output rate is a zero multiplier and gives 0.
  EXPECT_THROW(convert_position(rate(0, 1), 5, FRAME_RATE_25, ROUNDING_AUTO), KIVException);
  EXPECT_EQ(convert_position(FRAME_RATE_25, 5, rate(0, 1), ROUNDING_AUTO), 0);
  // a result beyond 64 bits saturates instead of wrapping
  EXPECT_EQ(convert_position(std::numeric_limits<int64_t>::max(), 2, 1, ROUNDING_DOWN),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(convert_position(std::numeric_limits<int64_t>::min(), 2, 1, ROUNDING_DOWN),
            std::numeric_limits<int64_t>::min());
  EXPECT_EQ(convert_position(std::numeric_limits<int64_t>::min(), 1, 2, ROUNDING_UP),
            std::numeric_limits<int64_t>::min() / 2);
}

// Toward a lower rate, automatic mode counts completed units: 1921 samples hold one whole frame of
// 1920. Toward a higher rate it rounds up, 1601.6 to 1602. Negative durations give 0, unlike
// negative positions.
TEST(ConvertDuration, AutomaticRoundsTheOtherWay) {
  EXPECT_EQ(convert_duration(SAMPLING_RATE_48K, 1921, FRAME_RATE_25, ROUNDING_AUTO), 1);
  EXPECT_EQ(convert_duration(SAMPLING_RATE_48K, 1921, FRAME_RATE_25, ROUNDING_UP), 2);
  EXPECT_EQ(convert_duration(FRAME_RATE_2997, 1, SAMPLING_RATE_48K, ROUNDING_AUTO), 1602);
  EXPECT_EQ(convert_duration(FRAME_RATE_25, -3, SAMPLING_RATE_48K, ROUNDING_UP), 0);
  EXPECT_EQ(convert_duration(FRAME_RATE_25, 0, SAMPLING_RATE_48K, ROUNDING_UP), 0);
  EXPECT_EQ(convert_duration(INT64_C(3000000000), 1, 2, ROUNDING_NEAREST), INT64_C(1500000000));
  EXPECT_EQ(convert_duration(INT64_C(3000000001), 1, 2, ROUNDING_AUTO), INT64_C(1500000000));
}

TEST(SampleSequence, KnownSequences) {
  // An empty sequence stands for a pair that has none: the "higher" rate is below the lower one,
  // the lower rate is zero, or it is 2997/100, which is not equal to 30000/1001. 50/2 equals 25/1,
  // so terms need not be reduced beforehand.
  struct Case {
    mxfRational lower, higher;
    std::vector<uint32_t> sequence;
  } cases[] = {
      {FRAME_RATE_2997, SAMPLING_RATE_48K, SEQ_2997},
      {FRAME_RATE_5994, SAMPLING_RATE_48K, SEQ_5994},
      {FRAME_RATE_25, SAMPLING_RATE_48K, {1920}},
      {FRAME_RATE_23976, SAMPLING_RATE_48K, {2002}},
      {FRAME_RATE_30, SAMPLING_RATE_48K, {1600}},
      {FRAME_RATE_50, SAMPLING_RATE_48K, {960}},
      {FRAME_RATE_25, FRAME_RATE_25, {1}},
      {rate(50, 2), FRAME_RATE_25, {1}},
      {FRAME_RATE_25, FRAME_RATE_50, {2}},
      {SAMPLING_RATE_48K, FRAME_RATE_25, {}},
      {rate(2997, 100), SAMPLING_RATE_48K, {}},
      {rate(0, 1), SAMPLING_RATE_48K, {}},
  };
  for (const Case &c : cases) {
    // Each case needs a fresh vector, since the function appends and its result tells whether the
    // vector holds anything afterwards.
    std::vector<uint32_t> sequence;
    EXPECT_EQ(get_sample_sequence(c.lower, c.higher, &sequence), !c.sequence.empty());
    EXPECT_EQ(sequence, c.sequence) << c.lower.numerator << "/" << c.lower.denominator;
  }

  // Appends rather than replaces.
  std::vector<uint32_t> sequence = {7};
  // Nothing is appended for this pair, yet the result is true because the 7 was already there.
  EXPECT_TRUE(get_sample_sequence(SAMPLING_RATE_48K, FRAME_RATE_25, &sequence));
  EXPECT_EQ(sequence, std::vector<uint32_t>({7}));
  EXPECT_TRUE(get_sample_sequence(FRAME_RATE_25, SAMPLING_RATE_48K, &sequence));
  EXPECT_EQ(sequence, std::vector<uint32_t>({7, 1920}));

  // A whole ratio beyond 32 bits.
  sequence.clear();
  EXPECT_THROW(get_sample_sequence(rate(1, 1000000), rate(1000000, 1), &sequence), KIVException);

  EXPECT_EQ(get_sequence_size(SEQ_2997), 8008);
  EXPECT_EQ(get_sequence_size(SEQ_5994), 4004);
  EXPECT_EQ(get_sequence_size({}), 0);
}

TEST(SampleSequence, Offset) {
  std::vector<uint32_t> sequence = SEQ_2997;
  // The offset rotates the cycle to the left, so that it starts with frame 1.
  offset_sample_sequence(sequence, 1);
  EXPECT_EQ(sequence, std::vector<uint32_t>({1601, 1602, 1601, 1602, 1602}));

  std::vector<uint32_t> by_7 = SEQ_2997, by_2 = SEQ_2997;
  // Offsets work modulo the sequence length: 7 % 5 = 2.
  offset_sample_sequence(by_7, 7);
  offset_sample_sequence(by_2, 2);
  EXPECT_EQ(by_7, by_2);

  sequence = SEQ_5994;
  offset_sample_sequence(sequence, 5);
  EXPECT_EQ(sequence, SEQ_5994);
  offset_sample_sequence(sequence, 0);
  EXPECT_EQ(sequence, SEQ_5994);

  std::vector<uint32_t> empty;
  offset_sample_sequence(empty, 3);
  EXPECT_TRUE(empty.empty());
}

TEST(SampleSequence, Walks2997) {
  // frame -> first sample of the frame
  struct Pos {
    int64_t frame, sample;
  } starts[] = {{0, 0},    {1, 1602},   {2, 3203},   {3, 4805},   {4, 6406},  {5, 8008},
                {6, 9610}, {-1, -1602}, {-2, -3203}, {-5, -8008}, {-6, -9610}};
  for (const Pos &p : starts) {
    EXPECT_EQ(convert_position_higher(p.frame, SEQ_2997, 0), p.sample) << p.frame;
    EXPECT_EQ(convert_position_higher(p.frame, SEQ_2997, 8008), p.sample) << p.frame;
    EXPECT_EQ(convert_position_lower(p.sample, SEQ_2997, 0), p.frame) << p.sample;
  }
  // a sample inside a frame gives the next frame start
  EXPECT_EQ(convert_position_lower(1, SEQ_2997, 0), 1);
  // Frame 1 starts at 1602 and frame 2 at 3203, so 1603 moves up to frame 2. The same rule holds
  // below zero, where -1603 lies between -3203 and -1602 and gives -1.
  EXPECT_EQ(convert_position_lower(1603, SEQ_2997, 0), 2);
  EXPECT_EQ(convert_position_lower(-1, SEQ_2997, 0), 0);
  EXPECT_EQ(convert_position_lower(-1603, SEQ_2997, 0), -1);

  EXPECT_EQ(convert_duration_lower(1602, SEQ_2997, 0), 1);
  EXPECT_EQ(convert_duration_lower(1601, SEQ_2997, 0), 0);
  EXPECT_EQ(convert_duration_lower(8008, SEQ_2997, 0), 5);
  // One cycle of 8008 gives 5 frames. Of the 3202 samples left, 1602 fill the sixth, and the last
  // 1600 fall one short of the 1601 needed for the seventh.
  EXPECT_EQ(convert_duration_lower(8008 + 3202, SEQ_2997, 0), 6);
  EXPECT_EQ(convert_duration_lower(0, SEQ_2997, 0), 0);
  EXPECT_EQ(convert_duration_lower(-5, SEQ_2997, 0), 0);

  EXPECT_EQ(convert_duration_higher(3, SEQ_2997, 0), 1602 + 1601 + 1602);
  // The second argument is the start frame, and its place in the cycle is what matters: -5 is the
  // same as 0, and -1 is the last frame of a cycle, hence 1602 + 1602 for two frames from there.
  EXPECT_EQ(convert_duration_higher(3, -5, SEQ_2997, 0), 1602 + 1601 + 1602);
  EXPECT_EQ(convert_duration_higher(2, 1, SEQ_2997, 0), 1601 + 1602);
  EXPECT_EQ(convert_duration_higher(2, -1, SEQ_2997, 0), 1602 + 1602);
  // Seven frames are one full cycle plus frames 4 and 5, which use the last and the first entry.
  EXPECT_EQ(convert_duration_higher(7, 4, SEQ_2997, 0), 8008 + 1602 + 1602);
  EXPECT_EQ(convert_duration_higher(0, 4, SEQ_2997, 0), 0);

  // a span starting inside frame 0 only holds whole frames from frame 1 on
  EXPECT_EQ(convert_duration_lower(3203, 1602, SEQ_2997, 0), 2);
  // Samples 1 to 3203 hold frame 1 in full (1602 to 3202) but not the first sample of frame 0.
  EXPECT_EQ(convert_duration_lower(3203, 1, SEQ_2997, 0), 1);
  EXPECT_EQ(convert_duration_lower(1000, 1, SEQ_2997, 0), 0);
  EXPECT_EQ(convert_duration_lower(8008, -1602, SEQ_2997, 0), 5);
  // 1602 samples from -1 end at sample 1600, while frame 0 runs to 1601; one sample more completes
  // it.
  EXPECT_EQ(convert_duration_lower(1602, -1, SEQ_2997, 0), 0);
  EXPECT_EQ(convert_duration_lower(1603, -1, SEQ_2997, 0), 1);
}

TEST(SampleSequence, Walks5994) {
  const int64_t starts[] = {0, 801, 1602, 2402, 3203, 4004, 4805};
  for (int64_t frame = 0; frame < 7; frame++) {
    EXPECT_EQ(convert_position_higher(frame, SEQ_5994, 0), starts[frame]);
    EXPECT_EQ(convert_position_lower(starts[frame], SEQ_5994, 0), frame);
  }
  EXPECT_EQ(convert_position_lower(802, SEQ_5994, 0), 2);
  EXPECT_EQ(convert_duration_lower(800, SEQ_5994, 0), 0);
  EXPECT_EQ(convert_duration_lower(801, SEQ_5994, 0), 1);
  EXPECT_EQ(convert_duration_lower(2402, SEQ_5994, 0), 3);
  EXPECT_EQ(convert_duration_higher(3, 2, SEQ_5994, 0), 800 + 801 + 801);
}

TEST(SampleSequence, WalksAtLargePositionsAgreeWithRateConversion) {
  // The frame starts of both cycles are the frame positions converted with nearest rounding;
  // the walks must give them for positions far beyond 32 bits without walking there.
  struct Cycle {
    const std::vector<uint32_t> &sequence;
    mxfRational frame_rate;
  } cycles[] = {{SEQ_2997, FRAME_RATE_2997}, {SEQ_5994, FRAME_RATE_5994}};
  for (const Cycle &cycle : cycles) {
    // The bases are multiples of five, so the 25 frames from each cover the five-entry cycle five
    // times from its beginning.
    for (int64_t base : {INT64_C(0), INT64_C(3000000000), INT64_C(1000000000000000)}) {
      for (int64_t frame = base; frame <= base + 24; frame++) {
        int64_t sample = convert_position_higher(frame, cycle.sequence, 0);
        ASSERT_EQ(sample, convert_position(cycle.frame_rate, frame, SAMPLING_RATE_48K, ROUNDING_NEAREST)) << frame;
        ASSERT_EQ(convert_position_lower(sample, cycle.sequence, 0), frame);
        // One sample before a start still rounds up to this frame; one sample after it goes on to
        // the next.
        ASSERT_EQ(convert_position_lower(sample - 1, cycle.sequence, 0), frame);
        ASSERT_EQ(convert_position_lower(sample + 1, cycle.sequence, 0), frame + 1);
        int64_t next = convert_position_higher(frame + 1, cycle.sequence, 0);
        ASSERT_EQ(convert_duration_higher(1, frame, cycle.sequence, 0), next - sample);
        ASSERT_EQ(convert_duration_lower(next - sample, sample, cycle.sequence, 0), 1);
        ASSERT_EQ(convert_duration_lower(next - sample - 1, sample, cycle.sequence, 0), 0);
      }
    }
  }
  // 1e15 frames * 1601.6 = 1.6016e18, still inside the signed 64-bit range of about 9.22e18.
  EXPECT_EQ(convert_duration_higher(INT64_C(1000000000000000), SEQ_2997, 0), INT64_C(1601600000000000000));
  EXPECT_EQ(convert_duration_lower(INT64_C(1601600000000000000), SEQ_2997, 0), INT64_C(1000000000000000));
}

TEST(SampleSequence, EmptyOrZeroSequencesFail) {
  std::vector<uint32_t> zeros = {0, 0};
  std::vector<uint32_t> empty;
  // A size that has to be computed fails on the size, for an all-zero and an empty sequence.
  for (const std::vector<uint32_t> *sequence : {&zeros, &empty}) {
    try {
      convert_position_higher(3, *sequence, 0);
      FAIL();
    } catch (const KIVException &ex) {
      // The message quotes the asserted condition, so rewording that condition changes the text
      // expected here.
      EXPECT_STREQ(ex.what(), "'sequence_size > 0' assertion failed");
    }
    try {
      convert_duration_lower(3, *sequence, 0);
      FAIL();
    } catch (const KIVException &ex) {
      EXPECT_STREQ(ex.what(), "'sequence_size > 0' assertion failed");
    }
  }
  EXPECT_THROW(convert_position_lower(3, zeros, 0), KIVException);
  EXPECT_THROW(convert_duration_lower(3, zeros, -1), KIVException);
  EXPECT_THROW(convert_duration_lower(3, 0, zeros, 0), KIVException);
  EXPECT_THROW(convert_duration_higher(3, zeros, 0), KIVException);
  EXPECT_THROW(convert_duration_higher(3, 0, zeros, 0), KIVException);
  // A positive size from the caller does not make up for an empty sequence; the walk itself needs
  // entries.
  EXPECT_THROW(convert_position_higher(3, empty, 8008), KIVException);
  EXPECT_THROW(convert_duration_lower(3, empty, 8008), KIVException);
}

TEST(Rates, RoundedBaseAndReduction) {
  EXPECT_EQ(get_rounded_tc_base(FRAME_RATE_25), 25);
  EXPECT_EQ(get_rounded_tc_base(FRAME_RATE_2997), 30);
  EXPECT_EQ(get_rounded_tc_base(FRAME_RATE_23976), 24);
  EXPECT_EQ(get_rounded_tc_base(FRAME_RATE_5994), 60);
  EXPECT_EQ(get_rounded_tc_base(SAMPLING_RATE_48K), 48000);
  // A zero denominator gives base 0 instead of being divided by.
  EXPECT_EQ(get_rounded_tc_base(rate(25, 0)), 0);

  mxfRational r = convert_int_to_rational(30);
  EXPECT_EQ(r.numerator, 30);
  EXPECT_EQ(r.denominator, 1);

  // Reducing cancels common factors and moves the sign to the numerator, as in 50/-2 to -25/1. A
  // zero on either side of the fraction ends as 0/1 in both expected columns.
  struct Case {
    mxfRational in, reduced, normalized;
  } cases[] = {
      {{50, -2}, {-25, 1}, {50, -2}},
      {{-50, -2}, {25, 1}, {25, 1}},
      {{50, 2}, {25, 1}, {25, 1}},
      {{2997, 1000}, {2997, 1000}, {30000, 1001}},
      {{5994, 1000}, {2997, 500}, {60000, 1001}},
      {{2997, 100}, {2997, 100}, {2997, 100}},
      {{60000, 1001}, {60000, 1001}, {60000, 1001}},
      {{-25, 1}, {-25, 1}, {-25, 1}},
      {{0, 0}, {0, 1}, {0, 1}},
      {{0, 7}, {0, 1}, {0, 1}},
      {{7, 0}, {0, 1}, {0, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.numerator << "/" << c.in.denominator);
    mxfRational reduced = reduce_rational(c.in);
    EXPECT_EQ(reduced.numerator, c.reduced.numerator);
    EXPECT_EQ(reduced.denominator, c.reduced.denominator);
    mxfRational normalized = normalize_rate(c.in);
    EXPECT_EQ(normalized.numerator, c.normalized.numerator);
    EXPECT_EQ(normalized.denominator, c.normalized.denominator);
  }
}
