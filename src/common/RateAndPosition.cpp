/*
 * Converts positions and durations between edit rates, either by an exact ratio or by walking a
 * repeating cycle of sample counts, for pairs such as 30000/1001 and 48000 whose ratio is not
 * whole. The ratio functions funnel into one 128-bit calculation whose result is clamped to 64
 * bits. get_sample_sequence builds a cycle, offset_sample_sequence may rotate it, and the position
 * and duration walks take it with its sum, dividing out whole cycles before stepping through the
 * rest.
 */
#include "src/common/RateAndPosition.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "mxf/mxf_utils.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

namespace kiv {

namespace {

// A cycle adds up to the exact ratio times its length: 1602 + 1601 + 1602 + 1601 + 1602 = 8008 = 5
// x 1601.6. The zero that ends the copying loop needs a slot too, so a cycle can have at most five
// entries.
struct SampleSequenceInfo {
  mxfRational lower_edit_rate;
  mxfRational higher_edit_rate;
  uint32_t sequence[6];  // ended by 0
};

// Cycles whose ratio is not a whole number; whole ratios are computed.
const SampleSequenceInfo SAMPLE_SEQUENCES[] = {
    {{30000, 1001}, {48000, 1}, {1602, 1601, 1602, 1601, 1602, 0}},
    {{60000, 1001}, {48000, 1}, {801, 801, 800, 801, 801, 0}},
};

// Results outside 64 bits are logged and pinned to the nearest limit, so a caller gets a huge
// value and not a wrapped one with the wrong sign.
int64_t saturate(__int128 value) {
  if (value > std::numeric_limits<int64_t>::max()) {
    log_warn("Convert position calculation may overflow\n");
    return std::numeric_limits<int64_t>::max();
  }
  if (value < std::numeric_limits<int64_t>::min()) {
    log_warn("Convert position calculation may overflow\n");
    return std::numeric_limits<int64_t>::min();
  }
  return (int64_t)value;
}

// position >= 0, top > 0, bottom > 0; 128-bit so that no position or factor can overflow.
__int128 convert_magnitude(__int128 position, __int128 top, __int128 bottom, Rounding rounding) {
  // The division truncates, so the addend sets the rounding: for 3 x 1 / 2, an addend of 0 gives 1
  // and bottom - 1 gives (3 + 1) / 2 = 2. Being smaller than bottom, it leaves an exact result
  // unchanged.
  __int128 addend = 0;
  if (rounding == ROUNDING_NEAREST)
    addend = bottom / 2;
  else if (rounding == ROUNDING_UP || (rounding == ROUNDING_AUTO && top < bottom))
    addend = bottom - 1;
  return (position * top + addend) / bottom;
}

// An empty sequence whose size is to be computed fails on its size like an all-zero one; an
// empty one passed with a size of its own is refused as well, before any entry is read.
int64_t check_sequence(const std::vector<uint32_t> &sequence, int64_t sequence_size) {
  // A positive size is not compared with the sequence, so it has to be its true sum: the walks
  // divide by it to count cycles.
  if (sequence_size <= 0) {
    sequence_size = get_sequence_size(sequence);
    KIV_ASSERT(sequence_size > 0);
  }
  KIV_ASSERT(!sequence.empty());
  return sequence_size;
}

// Index of the cycle entry of a lower-rate position, in 0 .. n-1 also for negative positions.
size_t cycle_index(int64_t position, size_t n) {
  // The remainder of a negative position is negative: -1 in a cycle of five gives -1, then index
  // 4.
  int64_t index = position % (int64_t)n;
  return (size_t)(index < 0 ? index + (int64_t)n : index);
}

// Counts whole entries that fit in remainder, walking cyclically from start.
int64_t count_whole_entries(int64_t remainder, const std::vector<uint32_t> &sequence, size_t start) {
  // An entry that overshoots is subtracted but not counted. From the start of 1602, 1601, ..., a
  // remainder of 3202 counts one entry and 3203 counts two.
  int64_t count = 0;
  size_t n = sequence.size();
  for (size_t i = 0; remainder > 0 && i < n; i++) {
    remainder -= sequence[(start + i) % n];
    if (remainder >= 0) count++;
  }
  return count;
}

// Wraps past the end of the cycle, so start may be its last entry. The callers pass a count below
// the cycle length.
int64_t sum_entries(const std::vector<uint32_t> &sequence, size_t start, int64_t count) {
  int64_t sum = 0;
  size_t n = sequence.size();
  for (int64_t i = 0; i < count; i++) sum += sequence[(start + (size_t)i) % n];
  return sum;
}

}  // namespace

int64_t convert_position(int64_t in_position, int64_t factor_top, int64_t factor_bottom, Rounding rounding) {
  // Equal factors, even two zeros, return the position before the zero check is reached, and so
  // does position 0.
  if (in_position == 0 || factor_top == factor_bottom) return in_position;
  KIV_CHECK(factor_bottom != 0);

  // Bring both factors to positive values; a negative ratio negates the position instead.
  __int128 position = in_position;
  // Widening comes before the sign changes, so negating INT64_MIN cannot overflow.
  __int128 top = factor_top;
  __int128 bottom = factor_bottom;
  if (bottom < 0) {
    top = -top;
    bottom = -bottom;
  }
  if (top < 0) {
    top = -top;
    position = -position;
  }
  if (top == 0) return 0;

  if (position < 0) {
    // The magnitude is rounded the other way so that the result rounds as asked on the line.
    Rounding magnitude_rounding = ROUNDING_UP;
    if (rounding == ROUNDING_UP || (rounding == ROUNDING_AUTO && top < bottom)) magnitude_rounding = ROUNDING_DOWN;
    return saturate(-convert_magnitude(-position, top, bottom, magnitude_rounding));
  }
  return saturate(convert_magnitude(position, top, bottom, rounding));
}

int64_t convert_position(mxfRational in_edit_rate, int64_t in_position, mxfRational out_edit_rate, Rounding rounding) {
  // Position over input rate is time, and time by output rate is the new position: 10 at 25 frames
  // per second becomes 10 x 50 / 25 = 20 at 50. The casts keep products of 32-bit terms from
  // overflowing.
  return convert_position(in_position, (int64_t)out_edit_rate.numerator * in_edit_rate.denominator,
                          (int64_t)out_edit_rate.denominator * in_edit_rate.numerator, rounding);
}

int64_t convert_duration(int64_t in_duration, int64_t factor_top, int64_t factor_bottom, Rounding rounding) {
  if (in_duration <= 0) return 0;
  // Going to a lower rate, a duration counts whole units where a position moves on to the next
  // unit start: halving 3 gives 1 here but 2 from convert_position.
  if (rounding == ROUNDING_AUTO) rounding = (factor_top < factor_bottom ? ROUNDING_DOWN : ROUNDING_UP);
  return convert_position(in_duration, factor_top, factor_bottom, rounding);
}

int64_t convert_duration(mxfRational in_edit_rate, int64_t in_duration, mxfRational out_edit_rate, Rounding rounding) {
  return convert_duration(in_duration, (int64_t)out_edit_rate.numerator * in_edit_rate.denominator,
                          (int64_t)out_edit_rate.denominator * in_edit_rate.numerator, rounding);
}

bool get_sample_sequence(mxfRational lower_edit_rate, mxfRational higher_edit_rate,
                         std::vector<uint32_t> *sample_sequence) {
  if (mxf_equals_rational_value(&lower_edit_rate, &higher_edit_rate)) {
    sample_sequence->push_back(1);
    return true;
  }

  int64_t ratio_top = (int64_t)higher_edit_rate.numerator * lower_edit_rate.denominator;
  int64_t ratio_bottom = (int64_t)higher_edit_rate.denominator * lower_edit_rate.numerator;
  // A product that is not positive, or a lower rate that exceeds the higher one, adds nothing; the
  // result then tells only whether the vector already had entries.
  if (ratio_top <= 0 || ratio_bottom <= 0 || ratio_top / ratio_bottom <= 0) return !sample_sequence->empty();

  // 48000 over 25 gives 1920, a cycle of one entry.
  if (ratio_top % ratio_bottom == 0) {
    int64_t num_higher_samples = ratio_top / ratio_bottom;
    KIV_ASSERT(num_higher_samples <= UINT32_MAX);
    sample_sequence->push_back((uint32_t)num_higher_samples);
    return true;
  }

  for (const SampleSequenceInfo &info : SAMPLE_SEQUENCES) {
    if (mxf_equals_rational_value(&lower_edit_rate, &info.lower_edit_rate) &&
        mxf_equals_rational_value(&higher_edit_rate, &info.higher_edit_rate)) {
      for (size_t i = 0; info.sequence[i] != 0; i++) sample_sequence->push_back(info.sequence[i]);
      break;
    }
  }
  return !sample_sequence->empty();
}

int64_t get_sequence_size(const std::vector<uint32_t> &sample_sequence) {
  int64_t size = 0;
  for (uint32_t count : sample_sequence) size += count;
  return size;
}

// The sum is unchanged, so a sequence size computed earlier still holds. An offset of 1 turns
// 1602, 1601, 1602, 1601, 1602 into 1601, 1602, 1601, 1602, 1602. Returning early on an empty
// vector avoids a modulo by zero.
void offset_sample_sequence(std::vector<uint32_t> &sample_sequence, uint8_t offset) {
  if (sample_sequence.empty()) return;
  std::rotate(sample_sequence.begin(), sample_sequence.begin() + (offset % sample_sequence.size()),
              sample_sequence.end());
}

// Gives the first lower-rate unit that starts at or after the position. With the 8008 cycle of
// five, position 8008 gives exactly 5, while 8009 has a remainder of 1 and gives 6.
int64_t convert_position_lower(int64_t position, const std::vector<uint32_t> &sequence, int64_t sequence_size) {
  sequence_size = check_sequence(sequence, sequence_size);
  int64_t n = (int64_t)sequence.size();
  int64_t lower_position = n * (position / sequence_size);
  int64_t remainder = position % sequence_size;
  if (remainder > 0) {
    // The first whole cycle entry starting at or after the position.
    for (int64_t i = 0; remainder > 0 && i < n; i++) {
      remainder -= sequence[(size_t)i];
      lower_position++;
    }
  } else if (remainder < 0) {
    remainder = -remainder;
    for (int64_t i = n - 1; remainder > 0 && i >= 0; i--) {
      remainder -= sequence[(size_t)i];
      // Going back, only entries passed in full count, as the unit must still start at or after
      // the position: with a last entry of 1602, -1602 gives -1 but -1601 gives 0.
      if (remainder >= 0) lower_position--;
    }
  }
  return lower_position;
}

// Gives the higher-rate position where a lower-rate unit starts: in the 8008 cycle, unit 7 starts
// at 8008 + 1602 + 1601 = 11211.
int64_t convert_position_higher(int64_t position, const std::vector<uint32_t> &sequence, int64_t sequence_size) {
  sequence_size = check_sequence(sequence, sequence_size);
  size_t n = sequence.size();
  __int128 higher_position = (__int128)sequence_size * (position / (int64_t)n);
  // Division truncates towards zero, so a negative rest is taken from the end of the cycle: unit
  // -1 subtracts the last entry and lands at -1602.
  int64_t rest = position % (int64_t)n;
  if (rest > 0)
    higher_position += sum_entries(sequence, 0, rest);
  else if (rest < 0)
    higher_position -= sum_entries(sequence, (size_t)((int64_t)n + rest), -rest);
  return saturate(higher_position);
}

// The span is taken to start with the first entry of the cycle; the overload with a position
// serves other starts.
int64_t convert_duration_lower(int64_t duration, const std::vector<uint32_t> &sequence, int64_t sequence_size) {
  sequence_size = check_sequence(sequence, sequence_size);
  if (duration <= 0) return 0;
  int64_t n = (int64_t)sequence.size();
  return n * (duration / sequence_size) + count_whole_entries(duration % sequence_size, sequence, 0);
}

int64_t convert_duration_lower(int64_t duration, int64_t position, const std::vector<uint32_t> &sequence,
                               int64_t sequence_size) {
  sequence_size = check_sequence(sequence, sequence_size);
  if (duration <= 0) return 0;
  // Skip to the first lower-rate edit unit that starts within the span.
  int64_t lower_start = convert_position_lower(position, sequence, sequence_size);
  int64_t higher_start = convert_position_higher(lower_start, sequence, sequence_size);
  // The part before that first unit is lost: from position 1 the next unit starts at 1602, so a
  // duration of 3202 leaves 1601, just enough for the entry of 1601.
  int64_t usable = duration - (higher_start - position);
  if (usable <= 0) return 0;
  int64_t n = (int64_t)sequence.size();
  return n * (usable / sequence_size) +
         count_whole_entries(usable % sequence_size, sequence, cycle_index(lower_start, (size_t)n));
}

int64_t convert_duration_higher(int64_t duration, const std::vector<uint32_t> &sequence, int64_t sequence_size) {
  return convert_duration_higher(duration, 0, sequence, sequence_size);
}

int64_t convert_duration_higher(int64_t duration, int64_t position, const std::vector<uint32_t> &sequence,
                                int64_t sequence_size) {
  sequence_size = check_sequence(sequence, sequence_size);
  if (duration <= 0) return 0;
  size_t n = sequence.size();
  __int128 higher_duration = (__int128)sequence_size * (duration / (int64_t)n);
  // position is a lower-rate unit and picks the entry to start from: two units from position 0 are
  // 1602 + 1601 = 3203, but from position 4 they are 1602 + 1602 = 3204.
  higher_duration += sum_entries(sequence, cycle_index(position, n), duration % (int64_t)n);
  return saturate(higher_duration);
}

uint16_t get_rounded_tc_base(mxfRational rate) {
  if (rate.denominator == 0) return 0;
  // Adding half the denominator rounds to nearest: (30000 + 500) / 1001 is 30.
  return (uint16_t)(((int64_t)rate.numerator + rate.denominator / 2) / rate.denominator);
}

mxfRational convert_int_to_rational(int value) {
  mxfRational rate = {value, 1};
  return rate;
}

// The sign ends up on the numerator, so 50/-2 becomes -25/1, and a zero on either side gives 0/1.
mxfRational reduce_rational(mxfRational rate) {
  if (rate.numerator == 0 || rate.denominator == 0) return convert_int_to_rational(0);
  int64_t numerator = rate.numerator;
  int64_t denominator = rate.denominator;
  bool negative = (numerator < 0) != (denominator < 0);
  if (numerator < 0) numerator = -numerator;
  if (denominator < 0) denominator = -denominator;
  int64_t gcd = std::gcd(numerator, denominator);
  numerator /= gcd;
  denominator /= gcd;
  // Out of range only for INT32_MIN over 1, which stays as it was given.
  if (numerator > INT32_MAX || denominator > INT32_MAX) return rate;
  mxfRational reduced = {(int32_t)(negative ? -numerator : numerator), (int32_t)denominator};
  return reduced;
}

mxfRational normalize_rate(mxfRational rate) {
  if (rate.numerator == 0 || rate.denominator == 0) return convert_int_to_rational(0);
  mxfRational reduced = reduce_rational(rate);
  if (reduced.numerator < 0) return rate;
  if (reduced.numerator == 2997 && reduced.denominator == 1000) return FRAME_RATE_2997;
  if (reduced.numerator == 2997 && reduced.denominator == 500) return FRAME_RATE_5994;
  return reduced;
}

}  // namespace kiv
