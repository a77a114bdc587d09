/*
 * Turns typed values into the element texts of the RDD 6 XML form and back, in pairs of functions
 * that keep no state between calls. Decimal reading goes through parse_xml_int, with a range check
 * on top for the narrower types, and hexadecimal reading goes through parse_hex. Time codes are
 * bit fields, so their components are checked for sign and reduced to range before they are
 * packed. A text that cannot be read ends in a KIVException that names the element.
 */
#include "src/st436/RDD6XMLValues.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <limits>

#include "src/common/HexText.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"

namespace kiv {

const char RDD6_NAMESPACE[] = "http://www.kesta.tv/kiv/rdd6";

namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" and at least one digit, all of the text; false when the value exceeds max_value.
bool parse_hex(const std::string &text, uint32_t max_value, uint32_t *value) {
  // The x must be lowercase, so "0X1f" fails. *value is set only on success.
  if (text.size() < 3 || text[0] != '0' || text[1] != 'x') return false;
  uint32_t result = 0;
  for (size_t i = 2; i < text.size(); i++) {
    int digit = hex_digit_value(text[i]);
    if (digit < 0) return false;
    result = result * 16 + (uint32_t)digit;
    // Testing after each digit keeps the next multiplication from wrapping: with a limit of 0xffff
    // the largest intermediate is 0xfffff. Leading zeros do no harm, so "0x0001f" passes as 31
    // even for 8 bits.
    if (result > max_value) return false;
  }
  *value = result;
  return true;
}

// Reads an int first and compares it, so "300" for a uint8 throws instead of wrapping to 44. The
// limits of T must themselves fit an int.
template <typename T>
T parse_ranged_int(const std::string &name, const std::string &text, const char *type_name) {
  int value = parse_xml_int(name, text);
  if (value < (int)std::numeric_limits<T>::min() || value > (int)std::numeric_limits<T>::max())
    throw KIVException("Failed to parse %s value '%s' for '%s'", type_name, text.c_str(), name.c_str());
  return (T)value;
}

std::string format_text(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text(const char *format, ...) {
  char buffer[64];
  va_list args;
  va_start(args, format);
  kiv_vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// Time code components come as decimal numbers that must not be negative.
bool all_non_negative(const int *values, int count) {
  // A negative component would leave a negative remainder when packed, and its sign bits would
  // spill into the other fields.
  for (int i = 0; i < count; i++) {
    if (values[i] < 0) return false;
  }
  return true;
}

// Hours start at bit 9 and minutes at bit 3; the low three bits count groups of 8 seconds.
// 10:20:35 gives 10 * 512 + 20 * 8 + 4 = 5284, and the 3 seconds left over belong to the second
// half.
uint16_t timecode_1_value(int hours, int minutes, int seconds) {
  return (uint16_t)((hours % 24) * 512 + (minutes % 60) * 8 + (seconds % 60) / 8);
}

// Seconds modulo 8 start at bit 11, frames at bit 6, and n fills the six bits below. 35 seconds,
// 12 frames and n = 5 give 3 * 2048 + 12 * 64 + 5 = 6917.
uint16_t timecode_2_value(int seconds, int frames, int n) {
  return (uint16_t)(((seconds % 60) % 8) * 2048 + (frames % 30) * 64 + (n % 64));
}

}  // namespace

std::string unparse_xml_int(int value) { return format_text("%d", value); }

int parse_xml_int(const std::string &name, const std::string &text) {
  const char *start = text.c_str();
  char *end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  long long value = strtoll(start, &end, 10);
  // end equals start when there is no number. Text after the number is not looked at, so "12 px"
  // reads as 12.
  if (end == start || errno == ERANGE || value < INT_MIN || value > INT_MAX)
    throw KIVException("Failed to parse int value '%s' for '%s'", text.c_str(), name.c_str());
  return (int)value;
}

int8_t parse_xml_int8(const std::string &name, const std::string &text) {
  return parse_ranged_int<int8_t>(name, text, "int8");
}

uint8_t parse_xml_uint8(const std::string &name, const std::string &text) {
  return parse_ranged_int<uint8_t>(name, text, "uint8");
}

int16_t parse_xml_int16(const std::string &name, const std::string &text) {
  return parse_ranged_int<int16_t>(name, text, "int16");
}

uint16_t parse_xml_uint16(const std::string &name, const std::string &text) {
  return parse_ranged_int<uint16_t>(name, text, "uint16");
}

std::string unparse_xml_hex_uint8(uint8_t value) { return format_text("0x%02x", value); }

std::string unparse_xml_hex_uint16(uint16_t value) { return format_text("0x%04x", value); }

uint8_t parse_xml_hex_uint8(const std::string &name, const std::string &text) {
  uint32_t value;
  if (!parse_hex(text, UINT8_MAX, &value))
    throw KIVException("Failed to parse hex uint8 value '%s' for '%s'", text.c_str(), name.c_str());
  return (uint8_t)value;
}

uint16_t parse_xml_hex_uint16(const std::string &name, const std::string &text) {
  uint32_t value;
  if (!parse_hex(text, UINT16_MAX, &value))
    throw KIVException("Failed to parse hex uint16 value '%s' for '%s'", text.c_str(), name.c_str());
  return (uint16_t)value;
}

std::string unparse_xml_bool(bool value) { return get_xml_bool_str(value); }

bool parse_xml_bool(const std::string &name, const std::string &text) {
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  throw KIVException("Failed to parse boolean value '%s' for '%s'", text.c_str(), name.c_str());
}

// When two rows share a value, the first name is the one written, while parse_xml_enum accepts
// either. A value without a row throws.
std::string unparse_xml_enum(const std::string &name, const XMLEnumInfo *table, int value) {
  for (const XMLEnumInfo *row = table; row->name; row++) {
    if (row->value == value) return row->name;
  }
  throw KIVException("Failed to unparse enumerated value %d for '%s'", value, name.c_str());
}

int parse_xml_enum(const std::string &name, const XMLEnumInfo *table, const std::string &text) {
  for (const XMLEnumInfo *row = table; row->name; row++) {
    if (text == row->name) return row->value;
  }
  throw KIVException("Failed to parse enumerated string '%s' for '%s'", text.c_str(), name.c_str());
}

std::string unparse_xml_bytes(const uint8_t *data, uint32_t size) {
  if (!data) return std::string();
  return hex_digest_str(data, size);
}

uint32_t parse_xml_bytes(const std::string &name, const std::string &text, uint8_t *buffer, uint32_t capacity) {
  uint32_t count = 0;
  size_t pos = 0;
  // With a capacity of 2, "0a1b2c" stores 0x0a and 0x1b and returns 2. Empty text returns 0.
  while (count < capacity && pos < text.size()) {
    int high = hex_digit_value(text[pos]);
    // A lone last digit is paired with -1 and so throws. Bytes stored before a failure stay in the
    // buffer.
    int low = pos + 1 < text.size() ? hex_digit_value(text[pos + 1]) : -1;
    if (high < 0 || low < 0) throw KIVException("Failed to parse bytes for '%s'", name.c_str());
    buffer[count++] = (uint8_t)((high << 4) | low);
    pos += 2;
  }
  return count;
}

// Each component is two decimal digits, units in four bits and tens above them, starting at bit 48
// for hours, 32 for minutes, 16 for seconds and 0 for frames. Bit 6 is the drop frame flag.
// 0x0001002300450052 reads as 01:23:45;12.
std::string unparse_xml_smpte_timecode(uint64_t timecode) {
  int hours = (int)((timecode >> 48) & 0x0f) + 10 * (int)((timecode >> 52) & 0x03);
  int minutes = (int)((timecode >> 32) & 0x0f) + 10 * (int)((timecode >> 36) & 0x07);
  int seconds = (int)((timecode >> 16) & 0x0f) + 10 * (int)((timecode >> 20) & 0x07);
  int frames = (int)(timecode & 0x0f) + 10 * (int)((timecode >> 4) & 0x03);
  char separator = (timecode & 0x40) ? ';' : ':';
  return format_text("%02d:%02d:%02d%c%02d", hours, minutes, seconds, separator, frames);
}

uint64_t parse_xml_smpte_timecode(const std::string &name, const std::string &text) {
  int values[4];  // hours, minutes, seconds, frames
  char separator;
  if (sscanf(text.c_str(), "%d:%d:%d%c%d", &values[0], &values[1], &values[2], &separator, &values[3]) != 5 ||
      !all_non_negative(values, 4)) {
    throw KIVException("Failed to parse smpte timecode value '%s' for '%s'", text.c_str(), name.c_str());
  }

  uint64_t timecode = 0;
  // The remainders hold each tens digit to the width of its field, so a large component cannot
  // reach its neighbour.
  timecode |= (uint64_t)(values[0] % 10) << 48;
  timecode |= (uint64_t)((values[0] / 10) % 4) << 52;
  timecode |= (uint64_t)(values[1] % 10) << 32;
  timecode |= (uint64_t)((values[1] / 10) % 8) << 36;
  timecode |= (uint64_t)(values[2] % 10) << 16;
  timecode |= (uint64_t)((values[2] / 10) % 8) << 20;
  timecode |= (uint64_t)(values[3] % 10);
  timecode |= (uint64_t)((values[3] / 10) % 4) << 4;
  if (separator != ':') timecode |= 0x40;
  return timecode;
}

std::string unparse_xml_timecode(uint8_t timecode_1_e, uint8_t timecode_2_e, uint16_t timecode_1, uint16_t timecode_2) {
  KIV_ASSERT(timecode_1_e || timecode_2_e);

  int hours = (timecode_1 >> 9) & 0x1f;
  int minutes = (timecode_1 >> 3) & 0x3f;
  int seconds = 8 * (timecode_1 & 0x07);
  int seconds_2 = (timecode_2 >> 11) & 0x07;
  int frames = (timecode_2 >> 6) & 0x1f;
  int n = timecode_2 & 0x3f;
  // The first half knows the seconds only to a multiple of 8; the second adds 0 to 7. The halves
  // 5284 and 6917 give 32 + 3 = 35.
  if (timecode_2_e) seconds += seconds_2;
  // The fields can reach 31 hours, 63 minutes, 63 seconds and 31 frames, each less than twice its
  // limit, so one subtraction is enough.
  if (hours >= 24) hours -= 24;
  if (minutes >= 60) minutes -= 60;
  if (seconds >= 60) seconds -= 60;
  if (frames >= 30) frames -= 30;

  if (timecode_1_e && timecode_2_e) return format_text("%02d:%02d:%02d:%02d+%d/64", hours, minutes, seconds, frames, n);
  if (timecode_1_e) return format_text("%02d:%02d:%02d", hours, minutes, seconds);
  return format_text("%02d:%02d+%d/64", seconds_2, frames, n);
}

void parse_xml_timecode(const std::string &name, const std::string &text, uint8_t *timecode_1_e, uint8_t *timecode_2_e,
                        uint16_t *timecode_1, uint16_t *timecode_2) {
  // The forms in order; a form that matches with a negative number fails rather than trying the next.
  int v[5];
  // The outputs are assigned only once the numbers are valid, so a failing text leaves all four
  // untouched.
  bool valid = false;
  // The longest form goes first because 10:20:35:12+5/64 also satisfies the three-number pattern
  // of the next branch, which would drop its frames.
  if (sscanf(text.c_str(), "%d:%d:%d:%d+%d/64", &v[0], &v[1], &v[2], &v[3], &v[4]) == 5) {
    valid = all_non_negative(v, 5);
    if (valid) {
      *timecode_1_e = 1;
      *timecode_2_e = 1;
      *timecode_1 = timecode_1_value(v[0], v[1], v[2]);
      *timecode_2 = timecode_2_value(v[2], v[3], v[4]);
    }
  } else if (sscanf(text.c_str(), "%d:%d:%d", &v[0], &v[1], &v[2]) == 3) {
    valid = all_non_negative(v, 3);
    if (valid) {
      *timecode_1_e = 1;
      *timecode_2_e = 0;
      *timecode_1 = timecode_1_value(v[0], v[1], v[2]);
    }
  } else if (sscanf(text.c_str(), "%d:%d+%d/64", &v[0], &v[1], &v[2]) == 3) {
    valid = all_non_negative(v, 3);
    if (valid) {
      *timecode_1_e = 0;
      *timecode_2_e = 1;
      *timecode_2 = timecode_2_value(v[0], v[1], v[2]);
    }
  }
  if (!valid) throw KIVException("Failed to parse timecode value '%s' for '%s'", text.c_str(), name.c_str());
}

}  // namespace kiv
