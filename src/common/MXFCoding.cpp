/*
 * Converts small MXF values between their stored form and the form the program works with:
 * timecode bytes, picture format codes, UTF-16 strings, content package rates, track names and
 * fill sizes. The functions keep no state and do not depend on call order. Timecode bases come
 * from the rounding in RateAndPosition, and the timecode encoder and decoder share a pair of BCD
 * helpers whose masks keep flag bits out of the digits.
 */
#include "src/common/MXFCoding.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_utils.h"

namespace kiv {

namespace {

struct ContentPackageRate {
  uint8_t code;
  uint32_t rate;
};

// SMPTE 326M content package rate numbers of the integer frame rates.
const ContentPackageRate CONTENT_PACKAGE_RATES[] = {
    {1, 24}, {2, 25}, {3, 30}, {4, 48}, {5, 50}, {6, 60}, {7, 72}, {8, 75}, {9, 90}, {10, 96}, {11, 100}, {12, 120},
};

const char *get_track_letter(MXFDataDefEnum data_def) {
  switch (data_def) {
    case MXF_PICTURE_DDEF:
      return "V";
    case MXF_SOUND_DDEF:
      return "A";
    case MXF_TIMECODE_DDEF:
      return "T";
    case MXF_DATA_DDEF:
      return "D";
    case MXF_DM_DDEF:
      return "M";
    default:
      return "X";
  }
}

// The mask limits the tens digit to the bits its field owns, since flags share the byte: 59 with
// mask 0x07 gives 0x59.
uint8_t to_bcd(int value, uint8_t tens_mask) { return (uint8_t)((value % 10) | (((value / 10) & tens_mask) << 4)); }

// The mask drops flag bits above the tens digit: a frame byte of 0x69 with mask 0x03 gives 29,
// leaving bit 0x40 to the caller.
int from_bcd(uint8_t byte, uint8_t tens_mask) { return (byte & 0x0f) + 10 * ((byte >> 4) & tens_mask); }

}  // namespace

int64_t convert_tc_offset(mxfRational frame_rate, int64_t offset, uint16_t tc_base) {
  // ROUNDING_AUTO rounds up when the base falls: offset 3 at 50 frames per second becomes 2 at
  // base 25.
  return convert_position(offset, tc_base, get_rounded_tc_base(frame_rate), ROUNDING_AUTO);
}

std::string get_track_name(MXFDataDefEnum data_def, uint32_t track_number) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%s%u", get_track_letter(data_def), track_number);
  return buffer;
}

void decode_afd(uint8_t afd, uint16_t mxf_version, uint8_t *code, mxfRational *aspect_ratio) {
  // Codes from 4 up in the newer layout set bit 5 or 6, which a bare 4-bit code cannot, so such a
  // value is read as the newer layout whatever the version. 0x44 gives code 8 and 16:9.
  if (mxf_version >= 0x0103 || (afd & 0x60)) {
    *code = (afd >> 3) & 0x0f;
    if (aspect_ratio) *aspect_ratio = ((afd & 0x04) ? ASPECT_RATIO_16_9 : ASPECT_RATIO_4_3);
  } else {
    *code = afd & 0x0f;
    if (aspect_ratio) {
      aspect_ratio->numerator = 0;
      aspect_ratio->denominator = 1;
    }
  }
}

uint8_t encode_afd(uint8_t code, mxfRational aspect_ratio) {
  if (aspect_ratio.numerator == 0) return code & 0x0f;
  // A non-zero ratio other than 16:9 leaves bit 2 clear, which decodes as 4:3.
  uint8_t afd = (uint8_t)((code << 3) & 0x78);
  if (mxf_equals_rational_value(&aspect_ratio, &ASPECT_RATIO_16_9)) afd |= 0x04;
  return afd;
}

std::string convert_utf16_string(const mxfUTF16Char *utf16_string) {
  size_t utf8_size = mxf_utf16_to_utf8(nullptr, utf16_string, 0);
  if (utf8_size == (size_t)(-1)) return "";
  // The first call only measured the text; one byte more leaves room for the terminator.
  std::vector<char> utf8(utf8_size + 1);
  mxf_utf16_to_utf8(utf8.data(), utf16_string, utf8.size());
  return std::string(utf8.data(), utf8_size);
}

std::string convert_utf16_string(const uint8_t *item_data, uint16_t item_size) {
  uint16_t utf16_size = mxf_get_utf16string_size(item_data, item_size);
  std::vector<mxfUTF16Char> utf16(utf16_size);
  mxf_get_utf16string(item_data, item_size, utf16.data());
  return convert_utf16_string(utf16.data());
}

uint8_t get_system_item_cp_rate(mxfRational frame_rate) {
  uint32_t rate;
  uint8_t drop_flag = 0;
  if (frame_rate.denominator == 1) {
    rate = (uint32_t)frame_rate.numerator;
  } else if (frame_rate.denominator == 1001) {
    // Whole division finds the nominal rate: 30000/1001 gives 30, which has code 3, and (3 << 1) |
    // 1 = 7.
    rate = (uint32_t)(frame_rate.numerator / 1000);
    drop_flag = 1;
  } else {
    return 0;
  }
  for (const ContentPackageRate &cp_rate : CONTENT_PACKAGE_RATES) {
    if (cp_rate.rate == rate) return (uint8_t)((cp_rate.code << 1) | drop_flag);
  }
  return 0;
}

uint32_t get_kag_fill_size(int64_t klv_size, uint32_t kag_size, uint8_t min_llen) {
  if (kag_size <= 1) return 0;
  int64_t misalignment = klv_size % kag_size;
  // A remainder takes the sign of the dividend, so a negative size is shifted into 0 to kag_size -
  // 1.
  if (misalignment < 0) misalignment += kag_size;
  if (misalignment == 0) return 0;
  // Whole KAGs are added until the gap holds a fill key and its length.
  int64_t fill_size = kag_size - misalignment;
  int64_t min_fill_size = 16 + (int64_t)min_llen;
  // With a 512-byte KAG and a 4-byte length, a size of 500 leaves a gap of 12, short of the 20
  // needed, so one KAG is added: 524 bytes, ending at 1024.
  if (fill_size < min_fill_size) fill_size += (min_fill_size - fill_size + kag_size - 1) / kag_size * kag_size;
  return (uint32_t)fill_size;
}

int64_t get_kag_aligned_size(int64_t data_size, uint32_t kag_size, uint8_t min_llen) {
  return data_size + get_kag_fill_size(data_size, kag_size, min_llen);
}

void decode_smpte_timecode(mxfRational frame_rate, const uint8_t *bytes, uint32_t size, Timecode *timecode,
                           bool *field_mark) {
  KIV_ASSERT(size >= 4);
  uint16_t base = get_rounded_tc_base(frame_rate);
  bool drop_frame = (bytes[0] & 0x40) != 0;
  int frame = from_bcd(bytes[0], 0x03);
  int sec = from_bcd(bytes[1], 0x07);
  int min = from_bcd(bytes[2], 0x07);
  int hour = from_bcd(bytes[3], 0x03);

  bool mark = false;
  if (base > 30) {
    // Doubling gives the even frame of the pair. The odd one is told only by field_mark, so a
    // caller passing null cannot tell the two apart.
    frame *= 2;
    if (base == 60)
      mark = (bytes[1] & 0x80) != 0;
    else if (base == 50)
      mark = (bytes[3] & 0x80) != 0;
  }
  timecode->Init(frame_rate, drop_frame, (int16_t)hour, (int16_t)min, (int16_t)sec, (int16_t)frame);
  if (field_mark) *field_mark = mark;
}

Timecode decode_smpte_timecode(mxfRational frame_rate, const uint8_t *bytes, uint32_t size) {
  Timecode timecode;
  decode_smpte_timecode(frame_rate, bytes, size, &timecode, nullptr);
  return timecode;
}

void encode_smpte_timecode(Timecode timecode, bool field_mark, uint8_t *bytes, uint32_t size) {
  KIV_ASSERT(size >= 4);
  uint16_t base = timecode.GetRoundedTCBase();
  int frame = timecode.GetFrame();
  if (base > 30) frame /= 2;

  bytes[0] = to_bcd(frame, 0x03);
  if (timecode.IsDropFrame()) bytes[0] |= 0x40;
  bytes[1] = to_bcd(timecode.GetSecond(), 0x07);
  bytes[2] = to_bcd(timecode.GetMinute(), 0x07);
  bytes[3] = to_bcd(timecode.GetHour(), 0x03);
  // The mark is stored only for the odd frame of a pair: frame 31 at base 60 is written as 15 with
  // bit 7 of the seconds byte set.
  if (field_mark && base > 30 && (timecode.GetFrame() & 1)) {
    if (base == 60)
      bytes[1] |= 0x80;
    else if (base == 50)
      bytes[3] |= 0x80;
  }
  if (size > 4) std::memset(bytes + 4, 0, size - 4);
}

// Also true when data_size does not exceed check_size, as there is no excess to look at.
bool check_excess_d10_padding(const uint8_t *data, uint32_t data_size, uint32_t check_size) {
  // Every excess byte is examined: non-zero data must never be taken for padding.
  for (uint32_t i = check_size; i < data_size; i++) {
    if (data[i] != 0) return false;
  }
  return true;
}

}  // namespace kiv
