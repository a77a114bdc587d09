/*
 * Formats typed report values as text and passes them to one of two places. Apart from byte
 * arrays, the typed values go through WriteValue, which hands the text to the concrete writer's
 * WriteItem or, while mAnnotating is set, appends it to mAnnotations. Methods that add annotations
 * of their own, such as count or rate, do so before they write the item, because annotations
 * belong to what is written next. Nothing in this class reads or empties mAnnotations; that falls
 * to the concrete writer.
 */
#include "src/apps/ZurInfoWriter.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "mxf/mxf_utils.h"
#include "src/common/Identifiers.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

// Compares the terms and not the quotient, so 50/2 and 25/1 count as different.
static bool rates_differ(mxfRational a, mxfRational b) {
  return a.numerator != b.numerator || a.denominator != b.denominator;
}

string kiv::info_timestamp_text(const mxfTimestamp &value) {
  char buffer[64];
  // qmsec counts steps of 4 milliseconds, so 125 is written as .500.
  snprintf(buffer, sizeof(buffer), "%d-%02u-%02u %02u:%02u:%02u.%03u", value.year, value.month, value.day, value.hour,
           value.min, value.sec, 4u * value.qmsec);
  return buffer;
}

string kiv::info_byte_array_text(const uint8_t *data, size_t size, bool hex) {
  string text;
  // Five characters are the most that one byte needs: "0xff" and a comma.
  text.reserve(size * 5);
  char buffer[8];
  for (size_t i = 0; i < size; i++) {
    if (i > 0) text += ',';
    snprintf(buffer, sizeof(buffer), hex ? "0x%x" : "%u", data[i]);
    text += buffer;
  }
  return text;
}

string kiv::info_position_text(int64_t position, mxfRational rate) {
  if (position >= 0) return get_duration_string(position, rate);
  // The magnitude of the smallest value does not fit; it has no usable time text anyway.
  if (position == INT64_MIN) return "-" + get_duration_string(INT64_MAX, rate);
  return "-" + get_duration_string(-position, rate);
}

// The table ends at a row with a null name. A null table is allowed and gives the default name.
string kiv::info_enum_name(const EnumInfo *table, int value, const string &default_name) {
  for (const EnumInfo *row = table; row && row->name; row++) {
    if (row->value == value) return row->name;
  }
  return default_name;
}

// The rate 0/1 stands until SetClipEditRate is called. No usable rate equals it, so durations and
// positions written before that call get a rate annotation.
ZurInfoWriter::ZurInfoWriter() : mClipEditRate({0, 1}), mAnnotating(false) {}

ZurInfoWriter::~ZurInfoWriter() {}

void ZurInfoWriter::SetClipEditRate(mxfRational rate) { mClipEditRate = rate; }

void ZurInfoWriter::RegisterCCName(const string &name, const string &cc_name) { mCCNames[name] = cc_name; }

// This is a flag and not a depth: an inner pair of StartAnnotations and EndAnnotations would end
// the caller's collection too. Methods below that add their own annotations therefore test
// mAnnotating first.
void ZurInfoWriter::StartAnnotations() { mAnnotating = true; }

void ZurInfoWriter::EndAnnotations() { mAnnotating = false; }

void ZurInfoWriter::WriteValue(const string &name, const string &value) {
  if (mAnnotating)
    mAnnotations.emplace_back(name, value);
  else
    WriteItem(name, value);
}

void ZurInfoWriter::WriteStringItem(const string &name, const string &value) { WriteValue(name, value); }

void ZurInfoWriter::WriteBoolItem(const string &name, bool value) { WriteValue(name, value ? "true" : "false"); }

// Hexadecimal is padded to the width of the type, here two digits, so 10 becomes 0x0a. The wider
// overloads pad to 4, 8 and 16 digits.
void ZurInfoWriter::WriteIntegerItem(const string &name, uint8_t value, bool hex) {
  char buffer[32];
  snprintf(buffer, sizeof(buffer), hex ? "0x%02x" : "%u", value);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteIntegerItem(const string &name, uint16_t value, bool hex) {
  char buffer[32];
  snprintf(buffer, sizeof(buffer), hex ? "0x%04x" : "%u", value);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteIntegerItem(const string &name, uint32_t value, bool hex) {
  char buffer[32];
  snprintf(buffer, sizeof(buffer), hex ? "0x%08" PRIx32 : "%" PRIu32, value);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteIntegerItem(const string &name, uint64_t value, bool hex) {
  char buffer[32];
  snprintf(buffer, sizeof(buffer), hex ? "0x%016" PRIx64 : "%" PRIu64, value);
  WriteValue(name, buffer);
}

// The cast selects the int32_t overload; without it the call would resolve to this method again
// and recurse without end.
void ZurInfoWriter::WriteIntegerItem(const string &name, int8_t value) { WriteIntegerItem(name, (int32_t)value); }

void ZurInfoWriter::WriteIntegerItem(const string &name, int16_t value) { WriteIntegerItem(name, (int32_t)value); }

void ZurInfoWriter::WriteIntegerItem(const string &name, int32_t value) { WriteValue(name, to_string(value)); }

void ZurInfoWriter::WriteIntegerItem(const string &name, int64_t value) { WriteValue(name, to_string(value)); }

// The terms are written as given and not reduced: 50/2 stays 50/2.
void ZurInfoWriter::WriteRationalItem(const string &name, mxfRational value) {
  char buffer[32];
  snprintf(buffer, sizeof(buffer), "%d/%d", value.numerator, value.denominator);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteTimecodeItem(const string &name, Timecode value) {
  // The rate is noted only where the timecode's rounded base differs from the clip's. It is left
  // out while the caller collects annotations, since the EndAnnotations here would stop that
  // collection.
  if (!mAnnotating && value.GetRoundedTCBase() != get_rounded_tc_base(mClipEditRate)) {
    StartAnnotations();
    WriteIntegerItem("rate", (uint16_t)value.GetRoundedTCBase());
    EndAnnotations();
  }
  WriteValue(name, get_timecode_string(value));
}

// An AUID holds a UL in its own byte order but a UUID with its two 8-byte halves exchanged, so the
// halves are swapped back before the UUID is written.
void ZurInfoWriter::WriteAUIDItem(const string &name, mxfUL value) {
  if (mxf_is_ul(&value)) {
    WriteULItem(name, &value);
  } else {
    mxfUID swapped;
    mxf_swap_uid(&swapped, &value);
    mxfUUID uuid;
    memcpy(&uuid, &swapped, sizeof(uuid));
    WriteUUIDItem(name, &uuid);
  }
}

// The mirror of WriteAUIDItem: here a UUID is stored as it stands and a UL has its halves
// exchanged. The bytes are first copied into an mxfUID, the type that the test and the swap work
// on.
void ZurInfoWriter::WriteIDAUItem(const string &name, mxfUUID value) {
  mxfUID id;
  memcpy(&id, &value, sizeof(id));
  if (mxf_is_swapped_ul(&id)) {
    mxfUL label;
    mxf_swap_uid(&label, &id);
    WriteULItem(name, &label);
  } else {
    WriteUUIDItem(name, &value);
  }
}

void ZurInfoWriter::WriteUMIDItem(const string &name, mxfUMID value) {
  WriteValue(name, "urn:smpte:umid:" + get_umid_string(value));
}

void ZurInfoWriter::WriteTimestampItem(const string &name, mxfTimestamp value) {
  WriteValue(name, info_timestamp_text(value));
}

void ZurInfoWriter::WriteDateOnlyItem(const string &name, mxfTimestamp value) {
  char buffer[32];
  snprintf(buffer, sizeof(buffer), "%d-%02u-%02u", value.year, value.month, value.day);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteVersionTypeItem(const string &name, uint16_t value) {
  char buffer[16];
  // The high byte comes first: 0x0103 becomes 1.3.
  snprintf(buffer, sizeof(buffer), "%u.%u", (value >> 8) & 0xff, value & 0xff);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteProductVersionItem(const string &name, mxfProductVersion value) {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%u.%u.%u.%u.%u", value.major, value.minor, value.patch, value.build, value.release);
  WriteValue(name, buffer);
}

// Outside annotations the item carries the raw count, and also the rounded rate when the rate is
// not the clip's: 100 at 50/1 in a 25/1 clip gets count 100 and rate 50. While the caller collects
// annotations, only the text is kept.
void ZurInfoWriter::WriteTimeItem(const string &name, int64_t count, mxfRational rate, const string &value) {
  if (!mAnnotating) {
    StartAnnotations();
    WriteIntegerItem("count", count);
    if (rates_differ(rate, mClipEditRate)) WriteIntegerItem("rate", (uint16_t)get_rounded_tc_base(rate));
    EndAnnotations();
  }
  WriteValue(name, value);
}

void ZurInfoWriter::WriteDurationItem(const string &name, int64_t duration, mxfRational rate) {
  // A negative duration gives an empty text; outside annotations its number still shows in the
  // count.
  WriteTimeItem(name, duration, rate, duration >= 0 ? get_duration_string(duration, rate) : string());
}

void ZurInfoWriter::WritePositionItem(const string &name, int64_t position, mxfRational rate) {
  WriteTimeItem(name, position, rate, info_position_text(position, rate));
}

void ZurInfoWriter::WriteEnumItem(const string &name, const EnumInfo *table, int value, const string &default_name) {
  if (mAnnotating) {
    WriteEnumStringItem(name, table, value, default_name);
    return;
  }
  // The number goes along as an annotation, so a value that the table lacks can still be
  // identified behind the default name.
  StartAnnotations();
  WriteIntegerItem("value", (int32_t)value);
  EndAnnotations();
  WriteValue(name, info_enum_name(table, value, default_name));
}

void ZurInfoWriter::WriteEnumStringItem(const string &name, const EnumInfo *table, int value,
                                        const string &default_name) {
  WriteValue(name, info_enum_name(table, value, default_name));
}

void ZurInfoWriter::WriteSizeItem(const string &name, size_t value) { WriteValue(name, to_string(value)); }

void ZurInfoWriter::WriteByteArrayItem(const string &name, const uint8_t *data, size_t size, bool hex) {
  WriteItem(name, info_byte_array_text(data, size, hex));
}

void ZurInfoWriter::WriteFormatItem(const string &name, const char *format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  kiv_vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  WriteValue(name, buffer);
}

void ZurInfoWriter::WriteULItem(const string &name, const mxfUL *value) {
  WriteValue(name, "urn:smpte:ul:" + get_ul_string(*value));
}

void ZurInfoWriter::WriteUUIDItem(const string &name, const mxfUUID *value) {
  WriteValue(name, "urn:uuid:" + get_uuid_string(*value));
}

// A registered name is returned unchanged. Otherwise "clip_edit_rate" becomes "ClipEditRate", and
// several underscores in a row act as one.
string ZurInfoWriter::CamelCaseName(const string &name) const {
  auto registered = mCCNames.find(name);
  if (registered != mCCNames.end()) return registered->second;
  string result;
  result.reserve(name.size());
  bool raise = true;
  for (char c : name) {
    if (c == '_') {
      raise = true;
      continue;
    }
    // Only a to z are raised. Another character after an underscore is kept and uses up the raise,
    // so "audio_3d" gives "Audio3d".
    result += (raise && c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    raise = false;
  }
  return result;
}
