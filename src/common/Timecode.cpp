/*
 * Keeps a frame offset from midnight and its hour, minute, second and frame labels in step at one
 * integer base, and formats timecodes and durations as text. Setting up from a base or rate must
 * come first, because it derives the frames per minute, ten minutes and hour that both conversions
 * use. An offset then goes through UpdateComponents and a set of labels through UpdateOffset, so
 * either view yields the other. Additions end in one of the Init forms, except at base 0, where
 * the timecode just stays invalid.
 */
#include "src/common/Timecode.h"

#include <cstdio>

#include "src/common/RateAndPosition.h"

namespace kiv {

namespace {

// Cross-multiplied in 64 bits, so a fraction equal to 30000/1001 or 60000/1001 passes without
// rounding, while 30/1 does not (30030 against 30000).
bool is_drop_frame_rate(mxfRational rate) {
  return (int64_t)rate.numerator * 1001 == (int64_t)rate.denominator * 30000 ||
         (int64_t)rate.numerator * 1001 == (int64_t)rate.denominator * 60000;
}

}  // namespace

Timecode::Timecode() { SetInvalid(); }

Timecode::Timecode(uint16_t rounded_tc_base, bool drop_frame) { Init(rounded_tc_base, drop_frame); }

Timecode::Timecode(uint16_t rounded_tc_base, bool drop_frame, int64_t offset) {
  Init(rounded_tc_base, drop_frame, offset);
}

Timecode::Timecode(mxfRational frame_rate, bool drop_frame) { Init(frame_rate, drop_frame); }

Timecode::Timecode(mxfRational frame_rate, bool drop_frame, int64_t offset) { Init(frame_rate, drop_frame, offset); }

Timecode::Timecode(mxfRational frame_rate, bool drop_frame, int16_t hour, int16_t min, int16_t sec, int16_t frame) {
  Init(frame_rate, drop_frame, hour, min, sec, frame);
}

void Timecode::Init(uint16_t rounded_tc_base, bool drop_frame) {
  // In drop frame the first labels of every minute that is not a multiple of ten are
  // skipped: 2 at base 30, 4 at base 60.
  mRoundedTCBase = rounded_tc_base;
  mDropFrame = drop_frame && (rounded_tc_base == 30 || rounded_tc_base == 60);
  mHour = 0;
  mMinute = 0;
  mSecond = 0;
  mFrame = 0;
  mOffset = 0;
  mDropPerMinute = (mDropFrame ? rounded_tc_base / 15 : 0);
  mFramesPerFullMinute = (uint32_t)rounded_tc_base * 60;
  // Only nine minutes of each ten drop labels. In drop frame at base 30 the counts are 1798 for
  // such a minute, 17982 for ten and 107892 for an hour; without it they are plain multiples of
  // the base.
  mFramesPerMinute = mFramesPerFullMinute - mDropPerMinute;
  mFramesPerTenMinutes = (uint32_t)rounded_tc_base * 600 - 9 * mDropPerMinute;
  mFramesPerHour = 6 * mFramesPerTenMinutes;
}

void Timecode::Init(uint16_t rounded_tc_base, bool drop_frame, int64_t offset) {
  Init(rounded_tc_base, drop_frame);
  Init(offset);
}

void Timecode::Init(mxfRational frame_rate, bool drop_frame) {
  // The flag survives only if the rate itself is a drop-frame one: 30/1 also has base 30 but is
  // counted without drops.
  Init(get_rounded_tc_base(frame_rate), drop_frame && is_drop_frame_rate(frame_rate));
}

void Timecode::Init(mxfRational frame_rate, bool drop_frame, int64_t offset) {
  Init(frame_rate, drop_frame);
  Init(offset);
}

void Timecode::Init(mxfRational frame_rate, bool drop_frame, int16_t hour, int16_t min, int16_t sec, int16_t frame) {
  Init(frame_rate, drop_frame);
  Init(hour, min, sec, frame);
}

void Timecode::Init(int64_t offset) {
  if (mRoundedTCBase == 0) {
    SetInvalid();
    return;
  }
  // The remainder keeps its sign, so an offset before midnight is moved up by a day: -1 at base 25
  // becomes 2159999, shown as 23:59:59:24.
  int64_t day = (int64_t)mFramesPerHour * 24;
  offset %= day;
  mOffset = (offset < 0 ? offset + day : offset);
  UpdateComponents();
}

void Timecode::Init(int16_t hour, int16_t min, int16_t sec, int16_t frame) {
  if (mRoundedTCBase == 0) {
    SetInvalid();
    return;
  }
  // Each field is reduced by its own limit and nothing carries over: 75 seconds is stored as 15
  // and the minutes do not change.
  mHour = hour % 24;
  mMinute = min % 60;
  mSecond = sec % 60;
  mFrame = (int16_t)(frame % (int)mRoundedTCBase);
  UpdateOffset();
}

void Timecode::SetInvalid() {
  mRoundedTCBase = 0;
  mDropFrame = false;
  mHour = 0;
  mMinute = 0;
  mSecond = 0;
  mFrame = 0;
  mOffset = 0;
  mFramesPerMinute = 0;
  mFramesPerFullMinute = 0;
  mFramesPerTenMinutes = 0;
  mFramesPerHour = 0;
  mDropPerMinute = 0;
}

// The offset may be negative; passing midnight in either direction wraps within the day.
void Timecode::AddOffset(int64_t offset) {
  if (mRoundedTCBase == 0) {
    SetInvalid();
    return;
  }
  // Reduce first so that no offset can overflow the sum.
  Init(mOffset + offset % ((int64_t)mFramesPerHour * 24));
}

void Timecode::AddOffset(int64_t offset, mxfRational rate) {
  if (mRoundedTCBase == 0) {
    SetInvalid();
    return;
  }
  AddOffset(convert_position(offset, mRoundedTCBase, get_rounded_tc_base(rate), ROUNDING_AUTO));
}

void Timecode::AddDuration(bool drop_frame, int16_t hour, int16_t min, int16_t sec, int16_t frame) {
  if (mRoundedTCBase == 0) {
    SetInvalid();
    return;
  }
  // The duration is added in the counting mode it was given in: the same frame in that mode.
  Timecode in_mode(mRoundedTCBase, drop_frame, mOffset);
  int base = mRoundedTCBase;

  // Field by field from the frames up, each carrying into the next.
  int carry = 0;
  // The carry is shared between the calls, so they must run from frames to minutes. Both operands
  // are below the limit, hence one subtraction is enough. At base 25, frame 20 plus 10 gives 30,
  // which leaves 5 and carries one second.
  auto add_field = [&carry](int duration_value, int current, int limit) {
    int value = duration_value % limit + current + carry;
    carry = 0;
    if (value >= limit) {
      carry = 1;
      value -= limit;
    }
    return (int16_t)value;
  };
  int16_t new_frame = add_field(frame, in_mode.mFrame, base);
  int16_t new_second = add_field(sec, in_mode.mSecond, 60);
  int16_t new_minute = add_field(min, in_mode.mMinute, 60);
  int16_t new_hour = (int16_t)((hour + in_mode.mHour + carry) % 24);

  // The components form reduces each field once more and skips a dropped label.
  in_mode.Init(new_hour, new_minute, new_second, new_frame);
  // Only the frame offset comes back, and its labels are worked out again in this timecode's own
  // counting mode.
  Init(mRoundedTCBase, mDropFrame, in_mode.mOffset);
}

// The number of frames in a day, one past the last valid offset: 2160000 at base 25, and 0 for an
// invalid timecode.
uint32_t Timecode::GetMaxOffset() const { return 24 * mFramesPerHour; }

int64_t Timecode::ConvertOtherOffset(const Timecode &other) const {
  return convert_position(other.mOffset, mRoundedTCBase, other.mRoundedTCBase, ROUNDING_AUTO);
}

bool Timecode::operator==(const Timecode &right) const {
  // Base 0 gives no rate to convert by, so validity is settled before offsets are compared.
  if (mRoundedTCBase == 0 || right.mRoundedTCBase == 0) return mRoundedTCBase == right.mRoundedTCBase;
  return mOffset == ConvertOtherOffset(right);
}

bool Timecode::operator!=(const Timecode &right) const { return !(*this == right); }

bool Timecode::operator<(const Timecode &right) const {
  // Tested first so that of two invalid timecodes neither is less than the other, as sorting
  // requires.
  if (mRoundedTCBase == 0) return false;
  if (right.mRoundedTCBase == 0) return true;
  return mOffset < ConvertOtherOffset(right);
}

void Timecode::UpdateOffset() {
  // A frame label that drop frame skips names no frame; it is raised to the first one kept.
  if (mDropFrame && mSecond == 0 && (mMinute % 10) != 0 && mFrame < (int16_t)mDropPerMinute)
    mFrame = (int16_t)mDropPerMinute;
  // Minutes within a ten count as mFramesPerMinute each although the first is longer; the later
  // ones make up for it because their labels start at mDropPerMinute. At base 30, 00:01:00;02 is
  // 1798 + 2 = 1800, right after 00:00:59;29 at 1799.
  mOffset = (int64_t)mHour * mFramesPerHour + (int64_t)(mMinute / 10) * mFramesPerTenMinutes +
            (int64_t)(mMinute % 10) * mFramesPerMinute + (int64_t)mSecond * mRoundedTCBase + mFrame;
}

// mOffset must lie within the day.
void Timecode::UpdateComponents() {
  mHour = (int16_t)(mOffset / mFramesPerHour);
  int64_t in_hour = mOffset % mFramesPerHour;
  int64_t minute = 10 * (in_hour / mFramesPerTenMinutes);
  int64_t in_ten_minutes = in_hour % mFramesPerTenMinutes;
  int64_t label;
  if (in_ten_minutes < mFramesPerFullMinute) {
    // The first minute of each ten drops no labels.
    label = in_ten_minutes;
  } else {
    // Adding the skipped labels back lets the divisions below treat the minute as a full one. At
    // base 30, offset 1800 leaves rest 0, so minute 1 and label 2, which reads 00:01:00;02.
    int64_t rest = in_ten_minutes - mFramesPerFullMinute;
    minute += 1 + rest / mFramesPerMinute;
    label = rest % mFramesPerMinute + mDropPerMinute;
  }
  mMinute = (int16_t)minute;
  mSecond = (int16_t)(label / mRoundedTCBase);
  mFrame = (int16_t)(label % mRoundedTCBase);
}

std::string get_timecode_string(Timecode timecode) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d%c%02d", timecode.GetHour(), timecode.GetMinute(),
                timecode.GetSecond(), timecode.IsDropFrame() ? ';' : ':', timecode.GetFrame());
  return buffer;
}

namespace {

// The rate rounded to whole units per second, kept at full width so that high audio rates
// print as they are; false for rates no duration can be shown at.
bool get_duration_base(mxfRational rate, int64_t *base) {
  if (rate.numerator <= 0 || rate.denominator <= 0) return false;
  *base = ((int64_t)rate.numerator + rate.denominator / 2) / rate.denominator;
  // A rate below half a unit per second, such as 1/3, rounds to 0, and format_duration divides by
  // the base.
  return *base > 0;
}

// The base must be positive. At base 25, 2251537 units are 90061 seconds and 12 units, printed as
// 25:01:01:12.
std::string format_duration(int64_t duration, int64_t base, bool with_rate) {
  char buffer[128];
  long long hours = duration / base / 3600;
  int minutes = (int)(duration / base / 60 % 60);
  int seconds = (int)(duration / base % 60);
  long long units = duration % base;
  if (!with_rate)
    std::snprintf(buffer, sizeof(buffer), "%02lld:%02d:%02d:%02lld", hours, minutes, seconds, units);
  else if (base < 100)
    std::snprintf(buffer, sizeof(buffer), "%02lld:%02d:%02d:%02lld @%uHz", hours, minutes, seconds, units,
                  (unsigned)base);
  else
    std::snprintf(buffer, sizeof(buffer), "%02lld:%02d:%02d:%lld @%uHz", hours, minutes, seconds, units,
                  (unsigned)base);
  return buffer;
}

}  // namespace

std::string get_duration_string(int64_t duration, mxfRational rate) {
  int64_t base;
  if (duration < 0 || !get_duration_base(rate, &base)) return "00:00:00:00";
  return format_duration(duration, base, false);
}

std::string get_generic_duration_string_2(int64_t duration, mxfRational rate) {
  int64_t base;
  if (duration < 0 || !get_duration_base(rate, &base)) return "00:00:00:00";
  return format_duration(duration, base, true);
}

std::string get_generic_duration_string(int64_t duration, mxfRational rate) {
  if (duration <= 0 || rate.numerator <= 0 || rate.denominator <= 0) return "00:00:00.00";
  // The exact rate is used here, not the rounded base, so the text follows real time: 30000 units
  // at 30000/1001 last 1001 seconds, where the rounded base of 30 would show 1000.
  int64_t msec = convert_position(duration, (int64_t)rate.denominator * 1000, rate.numerator, ROUNDING_DOWN);
  char buffer[64];
  // Hundredths are cut, not rounded: 3336 ms prints as 00:00:03.33.
  std::snprintf(buffer, sizeof(buffer), "%02lld:%02d:%02d.%02d", (long long)(msec / 3600000), (int)(msec / 60000 % 60),
                (int)(msec / 1000 % 60), (int)(msec % 1000 / 10));
  return buffer;
}

}  // namespace kiv
