#ifndef KIV_COMMON_TIMECODE_H_
#define KIV_COMMON_TIMECODE_H_

#include <cstdint>
#include <string>

#include "mxf/mxf_types.h"

namespace kiv {

// A frame count from midnight at an integer timecode base, with its hh:mm:ss:ff view.
// Drop-frame counting applies to the bases 30 and 60 only; base 0 marks an invalid timecode.
class Timecode {
 public:
  Timecode();
  Timecode(uint16_t rounded_tc_base, bool drop_frame);
  Timecode(uint16_t rounded_tc_base, bool drop_frame, int64_t offset);
  Timecode(mxfRational frame_rate, bool drop_frame);
  Timecode(mxfRational frame_rate, bool drop_frame, int64_t offset);
  Timecode(mxfRational frame_rate, bool drop_frame, int16_t hour, int16_t min, int16_t sec, int16_t frame);

  void Init(uint16_t rounded_tc_base, bool drop_frame);
  void Init(uint16_t rounded_tc_base, bool drop_frame, int64_t offset);
  void Init(mxfRational frame_rate, bool drop_frame);
  void Init(mxfRational frame_rate, bool drop_frame, int64_t offset);
  void Init(mxfRational frame_rate, bool drop_frame, int16_t hour, int16_t min, int16_t sec, int16_t frame);
  // Keep the base and drop flag. The offset form wraps into the day; the components form
  // does not reduce the resulting offset.
  void Init(int64_t offset);
  void Init(int16_t hour, int16_t min, int16_t sec, int16_t frame);
  void SetInvalid();

  void AddOffset(int64_t offset);
  // offset is counted at rate and converted to this base first.
  void AddOffset(int64_t offset, mxfRational rate);
  void AddDuration(bool drop_frame, int16_t hour, int16_t min, int16_t sec, int16_t frame);

  uint16_t GetRoundedTCBase() const { return mRoundedTCBase; }
  bool IsDropFrame() const { return mDropFrame; }
  int64_t GetOffset() const { return mOffset; }
  int16_t GetHour() const { return mHour; }
  int16_t GetMinute() const { return mMinute; }
  int16_t GetSecond() const { return mSecond; }
  int16_t GetFrame() const { return mFrame; }
  bool IsInvalid() const { return mRoundedTCBase == 0; }
  uint32_t GetMaxOffset() const;

  // Timecodes at different bases compare through their offsets converted to this base;
  // invalid timecodes equal each other and sort after all valid ones.
  bool operator==(const Timecode &right) const;
  bool operator!=(const Timecode &right) const;
  bool operator<(const Timecode &right) const;

 private:
  void UpdateOffset();
  void UpdateComponents();
  int64_t ConvertOtherOffset(const Timecode &other) const;

 private:
  uint16_t mRoundedTCBase;
  bool mDropFrame;
  int16_t mHour;
  int16_t mMinute;
  int16_t mSecond;
  int16_t mFrame;
  int64_t mOffset;
  uint32_t mFramesPerMinute;
  uint32_t mFramesPerFullMinute;
  uint32_t mFramesPerTenMinutes;
  uint32_t mFramesPerHour;
  uint16_t mDropPerMinute;
};

// "hh:mm:ss:ff", with ';' before the frames in drop frame.
std::string get_timecode_string(Timecode timecode);
// Durations over the rate rounded to whole units per second; hours are not reduced to a day.
// "00:00:00:00" for a negative duration or an unusable rate.
std::string get_duration_string(int64_t duration, mxfRational rate);
// As above followed by " @<rate>Hz"; at rates of 100 and more the last field is unpadded.
std::string get_generic_duration_string_2(int64_t duration, mxfRational rate);
// A clock time "hh:mm:ss.hh"; "00:00:00.00" for a duration of 0 or less or an unusable rate.
std::string get_generic_duration_string(int64_t duration, mxfRational rate);

}  // namespace kiv

#endif
