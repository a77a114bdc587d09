/*
 * Holds the contents of a bext chunk, and writes them to and reads them from a WaveIO stream. The
 * setters convert and store values, raise the version when a field needs it and mark the object
 * changed; Write clears that mark and remembers the size. Whatever the version, the fixed part
 * takes 602 bytes, because reserved zeros fill what the version leaves out. Only the coding
 * history makes the size vary, so it must not grow between a first Write and a rewrite.
 */
#include "src/wave/WaveBEXT.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

const uint32_t DATE_SIZE = 10;
const uint32_t TIME_SIZE = 8;
// Offsets after the version field, and the end of the fixed part that every version pads to.
const uint32_t UMID_OFFSET = 348;
// The 64-byte UMID ends here, at 348 + 64, and five 16-bit loudness values follow up to 422.
const uint32_t LOUDNESS_OFFSET = 412;
const uint32_t LOUDNESS_END = 422;
const uint32_t FIXED_SIZE = 602;
const uint32_t MAX_CHUNK_SIZE = 0xFFFFFFFE;

// Gives 254 bytes for version 0, 190 for version 1 and 180 from version 2 on. Each added field
// takes its bytes from the reserve, so raising the version does not change the chunk size.
uint32_t get_reserved_size(uint16_t version) {
  if (version == 0) return FIXED_SIZE - UMID_OFFSET;
  if (version == 1) return FIXED_SIZE - LOUDNESS_OFFSET;
  return FIXED_SIZE - LOUDNESS_END;
}

// Cuts the value to the field's width and clears the rest, so no tail of an older text remains. A
// text of 32 or more characters fills a 32-byte field with no terminating zero, which is why
// get_text_field bounds its search by N.
template <size_t N>
void set_text_field(char (&field)[N], const std::string &value) {
  std::string ascii = WaveBEXT::ConvertToASCII(value);
  memset(field, 0, N);
  memcpy(field, ascii.c_str(), strnlen(ascii.c_str(), N));
}

template <size_t N>
std::string get_text_field(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

WaveBEXT::WaveBEXT() {
  memset(mDescription, 0, sizeof(mDescription));
  memset(mOriginator, 0, sizeof(mOriginator));
  memset(mOriginatorReference, 0, sizeof(mOriginatorReference));
  memset(&mOriginatorTimestamp, 0, sizeof(mOriginatorTimestamp));
  memset(mUMID64, 0, sizeof(mUMID64));
  mTimeReference = 0;
  // With regression testing on, the timestamp and UMID stay zero, so the output does not depend on
  // the time or on a new identifier.
  if (KIV_REGRESSION_TEST) {
    mVersion = 0;
  } else {
    SetOriginatorTimestamp(generate_timestamp_now());
    mxfUMID umid = generate_umid();
    memcpy(mUMID64, &umid, sizeof(umid));
    mVersion = 1;
  }
  mLoudnessValue = 0;
  mLoudnessRange = 0;
  mMaxTruePeakLevel = 0;
  mMaxMomentaryLoudness = 0;
  mMaxShortTermLoudness = 0;
  // Reset last, because SetOriginatorTimestamp above sets it.
  mChanged = false;
  // Zero means not written yet; a real size is at least FIXED_SIZE.
  mWrittenSize = 0;
}

std::string WaveBEXT::ConvertToASCII(const std::string &value) {
  std::string ascii = value;
  for (char &c : ascii) {
    // Works byte by byte, so the length is kept and a two-byte UTF-8 character becomes two blanks.
    if ((unsigned char)c >= 0x80) c = ' ';
  }
  return ascii;
}

void WaveBEXT::SetDescription(const std::string &description) {
  set_text_field(mDescription, description);
  mChanged = true;
}

void WaveBEXT::SetOriginator(const std::string &originator) {
  set_text_field(mOriginator, originator);
  mChanged = true;
}

void WaveBEXT::SetOriginatorReference(const std::string &reference) {
  set_text_field(mOriginatorReference, reference);
  mChanged = true;
}

void WaveBEXT::SetOriginatorTimestamp(mxfTimestamp timestamp) {
  // A negative year would not fit the four date digits.
  if (timestamp.year < 0 || timestamp.year > 9999 || timestamp.month < 1 || timestamp.month > 12 || timestamp.day < 1 ||
      timestamp.day > 31 || timestamp.hour > 23 || timestamp.min > 59 || timestamp.sec > 59) {
    // The stored timestamp and mChanged stay as they were.
    log_warn("Ignoring invalid bext chunk origination date/time timestamp\n");
    return;
  }
  mOriginatorTimestamp = timestamp;
  mChanged = true;
}

void WaveBEXT::SetUMID(mxfUMID umid) {
  // Clearing all 64 bytes first removes the rest of a longer UMID that Read may have stored.
  memset(mUMID64, 0, sizeof(mUMID64));
  memcpy(mUMID64, &umid, sizeof(umid));
  // Version 0 has no UMID field, so Write would leave it out. A higher version is kept.
  if (mVersion == 0) mVersion = 1;
  mChanged = true;
}

void WaveBEXT::SetTimeReference(uint64_t time_reference) {
  mTimeReference = time_reference;
  mChanged = true;
}

void WaveBEXT::SetLoudness(int16_t *field, int16_t value) {
  *field = value;
  // Write puts out the loudness values only from version 2 on. Coming from version 0, this also
  // brings the UMID field into the chunk.
  if (mVersion < 2) mVersion = 2;
  mChanged = true;
}

void WaveBEXT::SetLoudnessValue(int16_t value) { SetLoudness(&mLoudnessValue, value); }
void WaveBEXT::SetLoudnessRange(int16_t value) { SetLoudness(&mLoudnessRange, value); }
void WaveBEXT::SetMaxTruePeakLevel(int16_t value) { SetLoudness(&mMaxTruePeakLevel, value); }
void WaveBEXT::SetMaxMomentaryLoudness(int16_t value) { SetLoudness(&mMaxMomentaryLoudness, value); }
void WaveBEXT::SetMaxShortTermLoudness(int16_t value) { SetLoudness(&mMaxShortTermLoudness, value); }

// Makes the chunk longer, so a Write that follows an earlier one will throw.
void WaveBEXT::AppendCodingHistory(const std::string &line) {
  mCodingHistory += ConvertToASCII(line);
  mCodingHistory += "\r\n";
  mChanged = true;
}

// The pairs A, PCM and F, 48000 become the line "A=PCM,F=48000". Commas and equals signs inside
// the items are not escaped.
void WaveBEXT::AppendCodingHistory(const std::vector<std::pair<std::string, std::string>> &items) {
  std::string line;
  for (size_t i = 0; i < items.size(); i++) {
    if (i > 0) line += ",";
    line += items[i].first + "=" + items[i].second;
  }
  AppendCodingHistory(line);
}

// Counts the body only, without the id, the size field or the pad byte. A history adds its length
// and one terminating zero: a first line of 10 characters gives 602 + 12 + 1 = 615. The sum is
// made in 64 bits so that the cap is tested before it could wrap.
uint32_t WaveBEXT::GetSize() const {
  if (mCodingHistory.empty()) return FIXED_SIZE;
  uint64_t size = (uint64_t)FIXED_SIZE + mCodingHistory.size() + 1;
  return size > MAX_CHUNK_SIZE ? MAX_CHUNK_SIZE : (uint32_t)size;
}

void WaveBEXT::Write(WaveIO *output) {
  uint32_t size = GetSize();
  // Thrown before any output, so the chunk already in the stream is not touched.
  if (mWrittenSize != 0 && mWrittenSize != size) KIV_THROW("BEXT chunk size has changed");

  output->WriteId(WAVE_CHUNK_ID_bext);
  output->WriteUInt32(size);
  output->WriteString(mDescription, sizeof(mDescription), sizeof(mDescription));
  output->WriteString(mOriginator, sizeof(mOriginator), sizeof(mOriginator));
  output->WriteString(mOriginatorReference, sizeof(mOriginatorReference), sizeof(mOriginatorReference));

  char buffer[32];
  kiv_snprintf(buffer, sizeof(buffer), "%04u-%02u-%02u", (unsigned)mOriginatorTimestamp.year,
               (unsigned)mOriginatorTimestamp.month, (unsigned)mOriginatorTimestamp.day);
  output->WriteString(buffer, DATE_SIZE, DATE_SIZE);
  kiv_snprintf(buffer, sizeof(buffer), "%02u:%02u:%02u", (unsigned)mOriginatorTimestamp.hour,
               (unsigned)mOriginatorTimestamp.min, (unsigned)mOriginatorTimestamp.sec);
  output->WriteString(buffer, TIME_SIZE, TIME_SIZE);

  output->WriteUInt64(mTimeReference);
  output->WriteUInt16(mVersion);
  if (mVersion >= 1) output->Write(mUMID64, sizeof(mUMID64));
  if (mVersion >= 2) {
    output->WriteInt16(mLoudnessValue);
    output->WriteInt16(mLoudnessRange);
    output->WriteInt16(mMaxTruePeakLevel);
    output->WriteInt16(mMaxMomentaryLoudness);
    output->WriteInt16(mMaxShortTermLoudness);
  }
  output->WriteZeros(get_reserved_size(mVersion));

  if (size > FIXED_SIZE)
    output->WriteString(mCodingHistory.c_str(), (uint32_t)mCodingHistory.size(), size - FIXED_SIZE);
  // An odd body gets a pad byte that the size field does not count, as RIFF requires.
  if (size & 1) output->PutChar(0);

  mChanged = false;
  mWrittenSize = size;
}

// Fills the fields directly, leaving mChanged and mWrittenSize alone. For a lower version, the
// UMID or loudness members keep their earlier values.
void WaveBEXT::Read(WaveIO *input, uint32_t size) {
  int64_t start = input->Tell();
  input->ReadString(mDescription, sizeof(mDescription));
  input->ReadString(mOriginator, sizeof(mOriginator));
  input->ReadString(mOriginatorReference, sizeof(mOriginatorReference));

  char date_time[DATE_SIZE + 1 + TIME_SIZE + 1];
  input->ReadString(date_time, DATE_SIZE);
  // Joins date and time into one text for a single sscanf. This blank and the separators are
  // skipped by %*c, so any separator characters are accepted.
  date_time[DATE_SIZE] = ' ';
  input->ReadString(&date_time[DATE_SIZE + 1], TIME_SIZE);
  date_time[sizeof(date_time) - 1] = '\0';
  unsigned year, month, day, hour, min, sec;
  // Skipped characters do not count, so 6 means that every number was found. Otherwise the earlier
  // timestamp is kept.
  if (sscanf(date_time, "%u%*c%u%*c%u%*c%u%*c%u%*c%u", &year, &month, &day, &hour, &min, &sec) == 6) {
    mOriginatorTimestamp.year = (int16_t)year;
    mOriginatorTimestamp.month = (uint8_t)month;
    mOriginatorTimestamp.day = (uint8_t)day;
    mOriginatorTimestamp.hour = (uint8_t)hour;
    mOriginatorTimestamp.min = (uint8_t)min;
    mOriginatorTimestamp.sec = (uint8_t)sec;
  } else {
    log_warn("Failed to parse bext chunk's origination date + time value '%s'\n", date_time);
  }

  mTimeReference = input->ReadUInt64();
  mVersion = input->ReadUInt16();
  if (mVersion >= 1) KIV_CHECK(input->Read(mUMID64, sizeof(mUMID64)) == sizeof(mUMID64));
  // Versions above 2 are read with the version 2 layout, and their number is kept.
  if (mVersion >= 2) {
    mLoudnessValue = input->ReadInt16();
    mLoudnessRange = input->ReadInt16();
    mMaxTruePeakLevel = input->ReadInt16();
    mMaxMomentaryLoudness = input->ReadInt16();
    mMaxShortTermLoudness = input->ReadInt16();
  }
  input->Seek(get_reserved_size(mVersion), SEEK_CUR);

  int64_t bext_remainder = start + size - input->Tell();
  // Negative when the given size is smaller than the 602-byte fixed part.
  KIV_CHECK(bext_remainder >= 0);
  mCodingHistory.clear();
  if (bext_remainder > 0) {
    // The size was checked against the bytes left in the file by the caller.
    std::unique_ptr<char[]> history(new char[bext_remainder]);
    input->ReadString(history.get(), (uint32_t)bext_remainder);
    // Stops at the first zero byte, which drops the terminator and any padding; a history without
    // a terminator is taken whole.
    mCodingHistory.assign(history.get(), strnlen(history.get(), bext_remainder));
  }
}

std::string WaveBEXT::GetDescription() const { return get_text_field(mDescription); }
std::string WaveBEXT::GetOriginator() const { return get_text_field(mOriginator); }
std::string WaveBEXT::GetOriginatorReference() const { return get_text_field(mOriginatorReference); }
