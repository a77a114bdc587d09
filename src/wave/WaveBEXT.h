#ifndef KIV_WAVE_BEXT_H_
#define KIV_WAVE_BEXT_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/wave/WaveIO.h"

namespace kiv {

// The broadcast extension chunk, versions 0 to 2. Text fields are fixed-width and zero-padded.
class WaveBEXT {
 public:
  // Version 1 with a new UMID and the current time; version 0 with zeros in regression-test mode.
  WaveBEXT();

  // Bytes of 0x80 and above become blanks.
  static std::string ConvertToASCII(const std::string &value);

  void SetDescription(const std::string &description);
  void SetOriginator(const std::string &originator);
  void SetOriginatorReference(const std::string &reference);
  // An out-of-range date or time is ignored with a warning.
  void SetOriginatorTimestamp(mxfTimestamp timestamp);
  void SetUMID(mxfUMID umid);
  void SetTimeReference(uint64_t time_reference);
  // Any loudness value makes the chunk version 2.
  void SetLoudnessValue(int16_t value);
  void SetLoudnessRange(int16_t value);
  void SetMaxTruePeakLevel(int16_t value);
  void SetMaxMomentaryLoudness(int16_t value);
  void SetMaxShortTermLoudness(int16_t value);
  // Appends the line and a CR LF.
  void AppendCodingHistory(const std::string &line);
  // One line of name=value pairs joined by ','.
  void AppendCodingHistory(const std::vector<std::pair<std::string, std::string>> &items);

  uint32_t GetSize() const;
  // Writes the whole chunk; a rewrite must keep the size of the first write.
  void Write(WaveIO *output);
  // Reads a chunk body of the given size from the stream's position.
  void Read(WaveIO *input, uint32_t size);

  std::string GetDescription() const;
  std::string GetOriginator() const;
  std::string GetOriginatorReference() const;
  mxfTimestamp GetOriginatorTimestamp() const { return mOriginatorTimestamp; }
  uint64_t GetTimeReference() const { return mTimeReference; }
  uint16_t GetVersion() const { return mVersion; }
  const uint8_t *GetUMID() const { return mUMID64; }
  int16_t GetLoudnessValue() const { return mLoudnessValue; }
  int16_t GetLoudnessRange() const { return mLoudnessRange; }
  int16_t GetMaxTruePeakLevel() const { return mMaxTruePeakLevel; }
  int16_t GetMaxMomentaryLoudness() const { return mMaxMomentaryLoudness; }
  int16_t GetMaxShortTermLoudness() const { return mMaxShortTermLoudness; }
  const std::string &GetCodingHistory() const { return mCodingHistory; }
  bool IsChanged() const { return mChanged; }

 private:
  void SetLoudness(int16_t *field, int16_t value);

  char mDescription[256];
  char mOriginator[32];
  char mOriginatorReference[32];
  mxfTimestamp mOriginatorTimestamp;
  uint64_t mTimeReference;
  uint16_t mVersion;
  uint8_t mUMID64[64];
  int16_t mLoudnessValue;
  int16_t mLoudnessRange;
  int16_t mMaxTruePeakLevel;
  int16_t mMaxMomentaryLoudness;
  int16_t mMaxShortTermLoudness;
  std::string mCodingHistory;
  bool mChanged;
  uint32_t mWrittenSize;
};

}  // namespace kiv

#endif
