/*
 * Turns the text of command-line values into numbers, labels, timecodes, sets and maps. The
 * numeric parsers form the base: their sscanf formats end in %n, and consumed_whole compares that
 * count with the text length so that trailing characters fail. Other parsers build on these, on
 * parse_hex_bytes for identifiers, on constant name tables and on split_list for comma lists.
 * Where a value has two forms, several parsers try the longer form first and fall back to the
 * plain one. Results leave through pointers, and the calls share no changing state.
 */
#include "src/apps/OptionParsers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "mxf/mxf_utils.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"

using namespace std;

namespace kiv {

namespace {

// The value is an int so that one row type serves both enums and byte codes; parse_named_value
// casts it to the caller's type.
struct NamedValue {
  const char *name;
  int value;
};

// A short name standing for a full 16-byte label, so that users need not type the hex form.
struct NamedLabel {
  const char *name;
  mxfUL label;
};

// The video labels of these tables differ only in the registry version and two bytes.
#define KIV_LABEL(b7, b13, b14) \
  { 0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, b7, 0x04, 0x01, 0x01, 0x01, b13, b14, 0x00, 0x00 }

// clang-format off
const NamedLabel TRANSFER_CH_LABELS[] = {
    {"bt470",    KIV_LABEL(0x01, 0x01, 0x01)},
    {"bt709",    KIV_LABEL(0x01, 0x01, 0x02)},
    {"st240",    KIV_LABEL(0x01, 0x01, 0x03)},
    {"st274",    KIV_LABEL(0x01, 0x01, 0x04)},
    {"bt1361",   KIV_LABEL(0x06, 0x01, 0x05)},
    {"linear",   KIV_LABEL(0x06, 0x01, 0x06)},
    {"dcdm",     KIV_LABEL(0x08, 0x01, 0x07)},
    {"iec61966", KIV_LABEL(0x0d, 0x01, 0x08)},
    {"bt2020",   KIV_LABEL(0x0e, 0x01, 0x09)},
    {"st2084",   KIV_LABEL(0x0d, 0x01, 0x0a)},
    {"hlg",      KIV_LABEL(0x0d, 0x01, 0x0b)},
};

// The same name has a different label in each table: bt709 carries the bytes 02 02 here, 01 02
// among the transfer labels and 03 03 among the primaries. A parser must therefore search its own
// table.
const NamedLabel CODING_EQUATIONS_LABELS[] = {
    {"bt601",  KIV_LABEL(0x01, 0x02, 0x01)},
    {"bt709",  KIV_LABEL(0x01, 0x02, 0x02)},
    {"st240",  KIV_LABEL(0x06, 0x02, 0x03)},
    {"ycgco",  KIV_LABEL(0x0d, 0x02, 0x04)},
    {"gbr",    KIV_LABEL(0x0d, 0x02, 0x05)},
    {"bt2020", KIV_LABEL(0x0d, 0x02, 0x06)},
};

const NamedLabel COLOR_PRIMARIES_LABELS[] = {
    {"st170",  KIV_LABEL(0x06, 0x03, 0x01)},
    {"bt470",  KIV_LABEL(0x06, 0x03, 0x02)},
    {"bt709",  KIV_LABEL(0x06, 0x03, 0x03)},
    {"bt2020", KIV_LABEL(0x0d, 0x03, 0x04)},
    {"dcdm",   KIV_LABEL(0x0d, 0x03, 0x05)},
    {"p3",     KIV_LABEL(0x0d, 0x03, 0x06)},
};
// clang-format on

#undef KIV_LABEL

// The ITU-R BS.2076 ADM profile label that "adm_itu2076" stands for.
const mxfUL ADM_ITU2076_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                 0x04, 0x02, 0x02, 0x11, 0x01, 0x01, 0x00, 0x00};

// The writer type alone does not identify a name: op1a, as11op1a and imf share OP1A_CLIP_TYPE and
// differ only in the sub-type, so both values are returned together.
struct NamedClipType {
  const char *name;
  ClipWriterType type;
  ClipSubType sub_type;
};

const NamedClipType CLIP_TYPE_NAMES[] = {
    {"as02", AS02_CLIP_TYPE, NO_CLIP_SUB_TYPE},     {"as11op1a", OP1A_CLIP_TYPE, AS11_CLIP_SUB_TYPE},
    {"as11d10", D10_CLIP_TYPE, AS11_CLIP_SUB_TYPE}, {"as11rdd9", RDD9_CLIP_TYPE, AS11_CLIP_SUB_TYPE},
    {"op1a", OP1A_CLIP_TYPE, NO_CLIP_SUB_TYPE},     {"imf", OP1A_CLIP_TYPE, IMF_CLIP_SUB_TYPE},
    {"avid", AVID_CLIP_TYPE, NO_CLIP_SUB_TYPE},     {"d10", D10_CLIP_TYPE, NO_CLIP_SUB_TYPE},
    {"rdd9", RDD9_CLIP_TYPE, NO_CLIP_SUB_TYPE},     {"as10", RDD9_CLIP_TYPE, AS10_CLIP_SUB_TYPE},
    {"wave", WAVE_CLIP_TYPE, NO_CLIP_SUB_TYPE},
};
const NamedValue MIC_TYPE_NAMES[] = {{"md5", MD5_MIC_TYPE}, {"none", NONE_MIC_TYPE}};
const NamedValue CHECKSUM_TYPE_NAMES[] = {{"crc32", CRC32_CHECKSUM}, {"md5", MD5_CHECKSUM}, {"sha1", SHA1_CHECKSUM}};
const NamedValue AVID_UMID_TYPE_NAMES[] = {
    {"uuid", UUID_UMID_TYPE}, {"aafsdk", AAFSDK_UMID_TYPE}, {"old-aafsdk", OLD_AAFSDK_UMID_TYPE}};
const NamedValue COLOR_NAMES[] = {{"white", COLOR_WHITE},     {"red", COLOR_RED},    {"yellow", COLOR_YELLOW},
                                  {"green", COLOR_GREEN},     {"cyan", COLOR_CYAN},  {"blue", COLOR_BLUE},
                                  {"magenta", COLOR_MAGENTA}, {"black", COLOR_BLACK}};
const NamedValue SIGNAL_STANDARD_NAMES[] = {{"none", 0},  {"bt601", 1}, {"bt1358", 2}, {"st347", 3},
                                            {"st274", 4}, {"st296", 5}, {"st349", 6},  {"st428", 7}};
const NamedValue FRAME_LAYOUT_NAMES[] = {
    {"fullframe", 0}, {"separatefield", 1}, {"singlefield", 2}, {"mixedfield", 3}, {"segmentedframe", 4}};
// These values go out through a uint8_t, so 255 is the largest a row may hold.
const NamedValue COLOR_SITING_NAMES[] = {{"cositing", 0}, {"horizmp", 1}, {"3tap", 2},   {"quincunx", 3},
                                         {"bt601", 4},    {"linealt", 5}, {"vertmp", 6}, {"unknown", 255}};
const NamedValue ANC_DATA_TYPE_NAMES[] = {{"all", ALL_ANC_DATA},       {"st2020", ST2020_ANC_DATA},
                                          {"st2016", ST2016_ANC_DATA}, {"sdp", SDP_ANC_DATA},
                                          {"st12", ST12_ANC_DATA},     {"st334", ST334_ANC_DATA}};

// Finds the row whose name equals the text exactly, case included. The array reference lets the
// compiler supply the table size, so a new row needs no other change. The out-value is left alone
// when nothing matches.
template <class T, size_t N>
bool parse_named_value(const NamedValue (&table)[N], const char *arg, T *value) {
  for (const NamedValue &row : table) {
    if (strcmp(row.name, arg) == 0) {
      *value = (T)row.value;
      return true;
    }
  }
  return false;
}

template <size_t N>
bool parse_named_label(const NamedLabel (&table)[N], const char *arg, mxfUL *label) {
  for (const NamedLabel &row : table) {
    if (strcmp(row.name, arg) == 0) {
      *label = row.label;
      return true;
    }
  }
  // Text that is no table name may still be a label written out in full, so the result now depends
  // on parse_mxf_auid.
  return parse_mxf_auid(arg, label);
}

// The conversion's "%n" count must reach the end of the text.
bool consumed_whole(const char *arg, int count) { return count >= 0 && (size_t)count == strlen(arg); }

// Gives 0 to 15, or -1 for any other character, including the terminating null. parse_hex_bytes
// relies on that to stop at the end of the text.
int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly num_bytes byte values, each two hex digits; one '-' or '.' may stand before any
// byte. Text after the last byte is ignored.
bool parse_hex_bytes(const char *arg, uint8_t *bytes, size_t num_bytes) {
  const char *p = arg;
  size_t count = 0;
  while (count < num_bytes && *p) {
    if (*p == '-' || *p == '.') {
      p++;
      continue;
    }
    int high = hex_digit_value(p[0]);
    if (high < 0) return false;
    // With an odd number of digits p[1] is the terminating null, which yields -1, so the parse
    // fails here before anything beyond the text is read.
    int low = hex_digit_value(p[1]);
    if (low < 0) return false;
    // The first digit is the high half: "3F" gives 3 and 15, stored as 0x3F.
    bytes[count++] = (uint8_t)((high << 4) | low);
    p += 2;
  }
  // Text that ends early leaves the count short and fails, though the bytes read so far have
  // already been written.
  return count == num_bytes;
}

// Dropping empty items means that "a,,b" has two items, so callers that need a fixed number of
// them count only those with text.
vector<string> split_list(const char *arg) { return split_string(arg, ',', false, true); }

// Chunk ids are 4 characters: shorter ones are padded with spaces, longer ones cut.
string make_chunk_id_text(const string &item) {
  // For example "ab" becomes "ab" and two spaces, while "abcde" becomes "abcd". Two long items
  // with the same first four characters therefore give the same id.
  string id = item.substr(0, 4);
  id.resize(4, ' ');
  return id;
}

}  // namespace

bool parse_int(const char *arg, int *value) {
  // %n is not counted in the result of sscanf and is stored only when the conversion gets that
  // far. Starting from -1 makes an unset count fail in consumed_whole.
  int n = -1;
  return sscanf(arg, "%d%n", value, &n) == 1 && consumed_whole(arg, n);
}

bool parse_int(const char *arg, unsigned int *value) {
  int n = -1;
  return sscanf(arg, "%u%n", value, &n) == 1 && consumed_whole(arg, n);
}

bool parse_int(const char *arg, long long *value) {
  int n = -1;
  return sscanf(arg, "%lld%n", value, &n) == 1 && consumed_whole(arg, n);
}

bool parse_float(const char *arg, float *value) {
  int n = -1;
  return sscanf(arg, "%f%n", value, &n) == 1 && consumed_whole(arg, n);
}

bool parse_float(const char *arg, double *value) {
  int n = -1;
  return sscanf(arg, "%lf%n", value, &n) == 1 && consumed_whole(arg, n);
}

bool parse_size(const char *arg, unsigned long *value) {
  // %zu needs a size_t to write to, which need not be the same type as unsigned long, so the
  // number is read into a local and then assigned. The caller's value changes only on success.
  size_t size;
  int n = -1;
  if (sscanf(arg, "%zu%n", &size, &n) != 1 || !consumed_whole(arg, n)) return false;
  *value = size;
  return true;
}

bool parse_int_pair(const char *arg, char sep, int *first, int *second) {
  char c;
  int n = -1;
  // %c takes whatever character follows the first number, and it is compared with the separator
  // afterwards. It does not skip white space but the number conversions do, so with ',' the text
  // "1, 2" is accepted and "1 ,2" is not.
  return sscanf(arg, "%d%c%d%n", first, &c, second, &n) == 3 && c == sep && consumed_whole(arg, n);
}

bool parse_int_pair(const char *arg, char sep, unsigned int *first, unsigned int *second) {
  char c;
  int n = -1;
  return sscanf(arg, "%u%c%u%n", first, &c, second, &n) == 3 && c == sep && consumed_whole(arg, n);
}

bool parse_int_pair(const char *arg, char sep, long long *first, long long *second) {
  char c;
  int n = -1;
  return sscanf(arg, "%lld%c%lld%n", first, &c, second, &n) == 3 && c == sep && consumed_whole(arg, n);
}

bool parse_size_pair(const char *arg, char sep, unsigned long *first, unsigned long *second) {
  size_t a, b;
  char c;
  int n = -1;
  // Unlike the parse_int_pair overloads, this writes to the caller's values only after the whole
  // text has been accepted.
  if (sscanf(arg, "%zu%c%zu%n", &a, &c, &b, &n) != 3 || c != sep || !consumed_whole(arg, n)) return false;
  *first = a;
  *second = b;
  return true;
}

bool parse_log_level(const char *arg, LogLevel *level) {
  // The unsigned type leaves only the upper bound to limit; a text such as "-1" wraps to a large
  // number and so gives the highest level.
  unsigned int value;
  if (!parse_int(arg, &value)) return false;
  *level = value > ERROR_LOG_LEVEL ? ERROR_LOG_LEVEL : (LogLevel)value;
  return true;
}

bool parse_bool(const char *arg, bool *value) {
  if (strcmp(arg, "true") == 0)
    *value = true;
  else if (strcmp(arg, "false") == 0)
    *value = false;
  else
    return false;
  return true;
}

bool parse_field_dominance(const char *arg, uint8_t *field_dom) {
  int value;
  // The range is checked on the int, before the value is narrowed to a byte.
  if (!parse_int(arg, &value) || (value != 1 && value != 2)) return false;
  *field_dom = (uint8_t)value;
  return true;
}

bool parse_vc2_mode(const char *arg, int *mode_flags) {
  int value;
  if (!parse_int(arg, &value) || (value != 0 && value != 1)) return false;
  *mode_flags = value == 0 ? 0 : 3;
  return true;
}

bool parse_rdd6_lines(const char *arg, uint16_t *lines) {
  unsigned int first, second;
  // The pair is tried first because the plain form must reach the end of the text and would reject
  // the comma. If the pair fails, first may already hold a number, but parse_int reads it again
  // from the start.
  if (parse_int_pair(arg, ',', &first, &second)) {
    lines[0] = (uint16_t)first;
    lines[1] = (uint16_t)second;
    return true;
  }
  if (!parse_int(arg, &first)) return false;
  lines[0] = lines[1] = (uint16_t)first;
  return true;
}

bool parse_video_line_map(const char *arg, mxfVideoLineMap *line_map) {
  int first, second;
  if (!parse_int_pair(arg, ',', &first, &second)) return false;
  line_map->first = first;
  line_map->second = second;
  return true;
}

bool parse_color_primary(const char *arg, mxfColorPrimary *color_primary) {
  unsigned int x, y;
  if (!parse_int_pair(arg, ',', &x, &y)) return false;
  color_primary->x = (uint16_t)x;
  color_primary->y = (uint16_t)y;
  return true;
}

bool parse_three_color_primaries(const char *arg, mxfThreeColorPrimaries *primaries) {
  vector<string> items = split_list(arg);
  // Exactly three x,y pairs are needed, in the order in which the primaries are stored.
  if (items.size() != 6) return false;
  unsigned int values[6];
  // All six numbers are read before the first is stored, so a bad item leaves the caller's
  // structure unchanged.
  for (size_t i = 0; i < 6; i++) {
    if (!parse_int(items[i].c_str(), &values[i])) return false;
  }
  for (size_t i = 0; i < 3; i++) {
    // The pairs lie one after the other: for i = 2 the values with index 4 and 5 become the x and
    // y of the third primary.
    primaries->primaries[i].x = (uint16_t)values[2 * i];
    primaries->primaries[i].y = (uint16_t)values[2 * i + 1];
  }
  return true;
}

bool parse_bytes_size(const char *arg, int64_t *size) {
  double value;
  int n = -1;
  // The count is only checked for being set, not against the length, since a unit letter may
  // follow. Infinity and NaN are refused because neither can be converted to an integer.
  if (sscanf(arg, "%lf%n", &value, &n) != 1 || n < 0 || !std::isfinite(value) || value < 0) return false;
  const char *unit = arg + n;
  double multiplier = 1;
  if (*unit) {
    // A second character after the number fails, so "10K" is accepted and "10KB" is not. The unit
    // is not empty here, so reading the next character stays within the text.
    if (unit[1]) return false;
    switch (*unit) {
      case 'K':
      case 'k':
        multiplier = 1024.0;
        break;
      case 'M':
      case 'm':
        multiplier = 1024.0 * 1024;
        break;
      case 'G':
      case 'g':
        multiplier = 1024.0 * 1024 * 1024;
        break;
      case 'T':
      case 't':
        multiplier = 1024.0 * 1024 * 1024 * 1024;
        break;
      default:
        return false;
    }
  }
  // A product beyond the signed 64-bit range has no defined conversion.
  double bytes = value * multiplier + 0.5;
  // Adding 0.5 makes the truncating cast round to nearest: "1.5K" gives 1536.5 and then 1536. The
  // constant becomes 2^63 as a double, the first value that does not fit, hence the comparison
  // with >=.
  if (bytes >= 9223372036854775807.0) return false;
  *size = (int64_t)bytes;
  return true;
}

bool parse_frame_rate(const char *arg, mxfRational *frame_rate) {
  unsigned int num, den;
  // A rate with a slash is stored as written, without reducing it: "50/2" stays 50 over 2.
  if (parse_int_pair(arg, '/', &num, &den)) {
    frame_rate->numerator = (int32_t)num;
    frame_rate->denominator = (int32_t)den;
    return true;
  }
  if (!parse_int(arg, &num)) return false;
  // Only these three whole numbers are shorthand; any other becomes a rate over 1, so "25" gives
  // 25/1 and "30" gives 30/1, not 30000/1001.
  if (num == 2997)
    *frame_rate = FRAME_RATE_2997;
  else if (num == 5994)
    *frame_rate = FRAME_RATE_5994;
  else if (num == 23976)
    *frame_rate = FRAME_RATE_23976;
  else
    *frame_rate = {(int32_t)num, 1};
  return true;
}

bool timecode_from_label(mxfRational frame_rate, bool drop_frame, int hour, int min, int sec, int frame,
                         Timecode *timecode) {
  // A label that names no frame would otherwise be stored reduced or raised to another one.
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || frame < 0 ||
      frame >= (int)get_rounded_tc_base(frame_rate)) {
    // The frame limit is the rounded base, so at 30000/1001 frames 0 to 29 pass and 30 fails.
    // These checks also ensure that the narrowing casts below keep the values.
    return false;
  }
  // Building the timecode and comparing its frame number finds skipped labels without repeating
  // the drop-frame rule: at 30000/1001 the drop-frame label 00:01:00;00 comes back with frame 2,
  // which differs from 0, and is refused.
  Timecode parsed(frame_rate, drop_frame, (int16_t)hour, (int16_t)min, (int16_t)sec, (int16_t)frame);
  // Drop-frame counting raises a label it skips to the next one that exists.
  if (parsed.GetFrame() != frame) return false;
  *timecode = parsed;
  return true;
}

bool parse_timecode(const char *arg, mxfRational frame_rate, Timecode *timecode) {
  int hour, min, sec, frame;
  char c;
  int n = -1;
  if (sscanf(arg, "%d:%d:%d%c%d%n", &hour, &min, &sec, &c, &frame, &n) != 5 || !consumed_whole(arg, n)) return false;
  // The separator before the frames is the only sign of drop frame: "00:01:00;02" asks for it and
  // "00:01:00:02" does not.
  return timecode_from_label(frame_rate, c != ':', hour, min, sec, frame, timecode);
}

bool parse_position(const char *arg, Timecode start_timecode, mxfRational frame_rate, long long *position) {
  Timecode timecode;
  if (arg[0] == 'o') {
    // An offset counts frames at the integer base, without drop-frame compensation.
    mxfRational rate = frame_rate;
    // At 30000/1001 the rate becomes 30/1, so "o00:01:00:00" means 60 times 30, or 1800 frames. At
    // the original rate the labels would be subject to the drop-frame rule.
    if (rate.denominator == 1001) rate = {get_rounded_tc_base(frame_rate), 1};
    if (!parse_timecode(arg + 1, rate, &timecode)) return false;
    *position = timecode.GetOffset();
    return true;
  }
  // Both timecodes are reduced to frame counts before subtracting: at 25/1 with a start of
  // 10:00:00:00, "10:00:01:00" gives 25. A timecode before the start gives a negative position,
  // which is not refused here.
  if (!parse_timecode(arg, frame_rate, &timecode)) return false;
  *position = timecode.GetOffset() - start_timecode.GetOffset();
  return true;
}

bool parse_partition_interval(const char *arg, mxfRational frame_rate, long long *interval) {
  // The letter s anywhere selects the seconds form; all other text must be a whole number of
  // frames.
  if (!strchr(arg, 's')) return parse_int(arg, interval);
  float seconds;
  int n = -1;
  // The result of sscanf counts only the number, so it is 1 even when the s does not follow
  // directly. In that case the count stays -1 and consumed_whole fails.
  if (sscanf(arg, "%fs%n", &seconds, &n) != 1 || !consumed_whole(arg, n)) return false;
  float frames = seconds * frame_rate.numerator / frame_rate.denominator;
  // The limit lies just below 2^63, so the cast to long long is defined, and a zero denominator is
  // caught as not finite. The cast drops the fraction: "2.5s" at 25/1 is 62.5 frames and gives 62.
  if (!std::isfinite(frames) || std::fabs(frames) >= 9.2e18f) return false;
  *interval = (long long)frames;
  return true;
}

bool parse_timestamp(const char *arg, mxfTimestamp *timestamp) {
  int year;
  unsigned int month, day, hour, min, sec, qmsec;
  int n = -1;
  // All seven fields are required, with these exact separators; a text that stops at the seconds
  // converts six and fails.
  if (sscanf(arg, "%d-%u-%uT%u:%u:%u:%u%n", &year, &month, &day, &hour, &min, &sec, &qmsec, &n) != 7 ||
      !consumed_whole(arg, n)) {
    return false;
  }
  timestamp->year = (int16_t)year;
  timestamp->month = (uint8_t)month;
  timestamp->day = (uint8_t)day;
  timestamp->hour = (uint8_t)hour;
  timestamp->min = (uint8_t)min;
  timestamp->sec = (uint8_t)sec;
  timestamp->qmsec = (uint8_t)qmsec;
  return true;
}

// The UMID is filled as a plain run of 32 bytes in the order written.
bool parse_umid(const char *arg, mxfUMID *umid) { return parse_hex_bytes(arg, (uint8_t *)umid, 32); }

bool parse_uuid(const char *arg, mxfUUID *uuid) {
  const char *p = arg;
  // The prefix has to be skipped first, since its letters are not hex digits and would fail the
  // parse.
  if (strncmp(p, "urn:uuid:", 9) == 0) p += 9;
  return parse_hex_bytes(p, (uint8_t *)uuid, 16);
}

bool parse_mxf_auid(const char *arg, mxfUL *label) {
  // The prefix decides the byte order: a label is stored as written, while text without it is
  // taken as a UUID and stored swapped. A bare label typed without the prefix is therefore swapped
  // as well.
  if (strncmp(arg, "urn:smpte:ul:", 13) == 0) return parse_hex_bytes(arg + 13, (uint8_t *)label, 16);
  mxfUUID uuid;
  if (!parse_uuid(arg, &uuid)) return false;
  mxf_swap_uid(label, (const mxfUID *)&uuid);
  return true;
}

// The length of the text selects the form, and each success sets both results. An all-zero key
// goes with the "s" and track number forms, a zero track number with the "s" and key forms.
bool parse_klv_opt(const char *arg, mxfUL *key, unsigned int *track_num) {
  size_t len = strlen(arg);
  if (len == 1) {
    if (arg[0] != 's') return false;
    memset(key, 0, sizeof(*key));
    *track_num = 0;
    return true;
  }
  // 32 is the number of hex digits in a 16-byte key; separators make the text longer, which is why
  // there is no upper limit.
  if (len >= 32) {
    if (!parse_hex_bytes(arg, (uint8_t *)key, 16)) return false;
    *track_num = 0;
    return true;
  }
  // Eight digits make the four bytes of a track number. The length includes a "0x" prefix, so
  // "0x123456" passes this test but fails below with only three bytes.
  if (len < 8) return false;
  const char *p = arg;
  if (strncmp(p, "0x", 2) == 0) p += 2;
  uint8_t bytes[4];
  if (!parse_hex_bytes(p, bytes, 4)) return false;
  // The first byte written is the most significant: "0x01020304" gives the number 0x01020304
  // whatever the byte order of the machine.
  memset(key, 0, sizeof(*key));
  *track_num = ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
  return true;
}

bool parse_product_version(const char *arg, mxfProductVersion *version) {
  unsigned int major, minor, patch, build, release;
  int n = -1;
  // All five parts are required, so "1.2.3" converts three and fails.
  if (sscanf(arg, "%u.%u.%u.%u.%u%n", &major, &minor, &patch, &build, &release, &n) != 5 || !consumed_whole(arg, n)) {
    return false;
  }
  version->major = (uint16_t)major;
  version->minor = (uint16_t)minor;
  version->patch = (uint16_t)patch;
  version->build = (uint16_t)build;
  version->release = (uint16_t)release;
  return true;
}

// The values are taken by position, so one can be given only together with those before it. Values
// left out become empty strings or zeros, and any beyond the fifth are not looked at.
bool parse_product_info(const char **args, size_t num_args, string *company_name, string *product_name,
                        mxfProductVersion *product_version, string *version, mxfUUID *product_uid) {
  *company_name = num_args > 0 ? args[0] : "";
  *product_name = num_args > 1 ? args[1] : "";
  memset(product_version, 0, sizeof(*product_version));
  if (num_args > 2 && !parse_product_version(args[2], product_version)) return false;
  *version = num_args > 3 ? args[3] : "";
  memset(product_uid, 0, sizeof(*product_uid));
  if (num_args > 4 && !parse_uuid(args[4], product_uid)) return false;
  return true;
}

bool parse_avid_import_name(const char *arg, URI *uri) {
  if (strncmp(arg, "file://", 7) == 0) return uri->Parse(arg);
  // A letter and a colon mark a Windows drive path, and a leading slash a POSIX path. Setting the
  // conversion explicitly makes the result follow the form of the name instead of the platform the
  // program runs on. The cast is needed because isalpha is undefined for negative char values.
  if (isalpha((unsigned char)arg[0]) && arg[1] == ':') {
    uri->SetWindowsNameConvert(true);
    return uri->ParseFilename(arg);
  }
  if (arg[0] == '/') {
    uri->SetWindowsNameConvert(false);
    return uri->ParseFilename(arg);
  }
  if (!uri->ParseFilename(arg)) return false;
  // Only names in neither of those forms get here; a relative one is completed with the working
  // directory at the time of the call.
  if (uri->IsRelative()) {
    URI base_uri;
    if (!base_uri.ParseDirectory(get_cwd())) return false;
    uri->MakeAbsolute(base_uri);
  }
  return true;
}

bool parse_clip_type(const char *arg, ClipWriterType *clip_type, ClipSubType *clip_sub_type) {
  for (const NamedClipType &row : CLIP_TYPE_NAMES) {
    if (strcmp(row.name, arg) == 0) {
      *clip_type = row.type;
      *clip_sub_type = row.sub_type;
      return true;
    }
  }
  return false;
}

bool parse_mic_type(const char *arg, MICType *type) { return parse_named_value(MIC_TYPE_NAMES, arg, type); }

bool parse_checksum_type(const char *arg, ChecksumType *type) {
  return parse_named_value(CHECKSUM_TYPE_NAMES, arg, type);
}

bool parse_avid_umid_type(const char *arg, AvidUMIDType *type) {
  return parse_named_value(AVID_UMID_TYPE_NAMES, arg, type);
}

bool parse_color(const char *arg, Color *color) { return parse_named_value(COLOR_NAMES, arg, color); }

bool parse_signal_standard(const char *arg, uint8_t *signal_standard) {
  return parse_named_value(SIGNAL_STANDARD_NAMES, arg, signal_standard);
}

bool parse_frame_layout(const char *arg, uint8_t *frame_layout) {
  return parse_named_value(FRAME_LAYOUT_NAMES, arg, frame_layout);
}

bool parse_color_siting(const char *arg, uint8_t *color_siting) {
  return parse_named_value(COLOR_SITING_NAMES, arg, color_siting);
}

bool parse_transfer_ch(const char *arg, mxfUL *label) { return parse_named_label(TRANSFER_CH_LABELS, arg, label); }

bool parse_coding_equations(const char *arg, mxfUL *label) {
  return parse_named_label(CODING_EQUATIONS_LABELS, arg, label);
}

bool parse_color_primaries(const char *arg, mxfUL *label) {
  return parse_named_label(COLOR_PRIMARIES_LABELS, arg, label);
}

bool parse_essence_type_names(const char *arg, map<EssenceType, string> *names) {
  vector<string> items = split_list(arg);
  // Empty items are already gone, so "v,,d,m" counts as three names and fails.
  if (items.size() != 4) return false;
  (*names)[Picture] = items[0];
  (*names)[Sound] = items[1];
  (*names)[Data] = items[2];
  (*names)[Unknown] = items[3];
  return true;
}

bool parse_track_indexes(const char *arg, set<size_t> *track_indexes) {
  // A range beyond this many indexes is no track list but a typing error that would run for ages.
  static const size_t MAX_RANGE_INDEXES = 65536;
  for (const string &item : split_list(arg)) {
    unsigned long first, last;
    if (parse_size_pair(item.c_str(), '-', &first, &last)) {
      // Testing the order first keeps the unsigned subtraction from wrapping. The difference is
      // one less than the number of indexes, so a range may hold up to 65536 of them.
      if (first > last || last - first >= MAX_RANGE_INDEXES) return false;
    } else if (parse_size(item.c_str(), &first)) {
      last = first;
    } else {
      return false;
    }
    // The end is tested after the insert, so the last index is included ("3-5" adds 3, 4 and 5)
    // and a range that ends at the largest size_t stops instead of wrapping to 0.
    for (size_t index = first;; index++) {
      fprintf(stderr, "%zu\n", index);
      track_indexes->insert(index);
      if (index == last) break;
    }
  }
  return true;
}

// Walks the text itself instead of using split_list, with commas and spaces both skipped before a
// name.
bool parse_anc_data_types(const char *arg, set<ANCDataType> *types) {
  const char *p = arg;
  while (*p) {
    if (*p == ',' || *p == ' ') {
      p++;
      continue;
    }
    const NamedValue *match = nullptr;
    for (const NamedValue &row : ANC_DATA_TYPE_NAMES) {
      // Only the length of the row's name is compared, since the rest of the list still follows
      // it. This needs a table in which no name is the beginning of another, or the earlier row
      // would win.
      if (strncmp(p, row.name, strlen(row.name)) == 0) {
        match = &row;
        break;
      }
    }
    if (!match) return false;
    if (match->value == ALL_ANC_DATA) {
      // "all" replaces the types collected so far and ends the parse, so it never shares the set
      // with a single type.
      types->clear();
      types->insert(ALL_ANC_DATA);
      break;
    }
    types->insert((ANCDataType)match->value);
    p = strchr(p, ',');
    if (!p) break;
  }
  // Text made only of separators adds nothing and fails if the set was empty before the call.
  return !types->empty();
}

bool parse_wave_chunk_refs(const char *arg, map<string, WaveChunkRef> *refs) {
  vector<string> items = split_list(arg);
  for (const string &item : items) {
    string id = make_chunk_id_text(item);
    // An id that is already in the map keeps its entry, so a plain reference does not wipe the ADM
    // labels stored earlier by parse_adm_wave_chunk_ref.
    if (!refs->count(id)) (*refs)[id] = WaveChunkRef();
  }
  return !items.empty();
}

// The first item is the chunk id and the others are its profile labels, of which there may be
// none. The entry is built in a local and stored last, so a bad label leaves the map unchanged; on
// success it replaces an existing entry for the id.
bool parse_adm_wave_chunk_ref(const char *arg, map<string, WaveChunkRef> *refs) {
  vector<string> items = split_list(arg);
  if (items.empty()) return false;
  WaveChunkRef ref;
  ref.is_adm = true;
  for (size_t i = 1; i < items.size(); i++) {
    mxfUL label;
    if (items[i] == "adm_itu2076")
      label = ADM_ITU2076_LABEL;
    else if (!parse_mxf_auid(items[i].c_str(), &label))
      return false;
    ref.adm_labels.push_back(label);
  }
  (*refs)[make_chunk_id_text(items[0])] = ref;
  return true;
}

bool parse_wave_chunk_ids(const char *arg, set<mxfRIFFChunkIDType> *ids, bool *all) {
  vector<string> items = split_list(arg);
  if (items.empty()) return false;
  // "all" is looked for in the whole list before any id is added, so it wins wherever it stands
  // and the set is then left as it was.
  for (const string &item : items) {
    if (item == "all") {
      *all = true;
      return true;
    }
  }
  *all = false;
  for (const string &item : items) {
    string text = make_chunk_id_text(item);
    mxfRIFFChunkIDType id;
    // The text always has exactly 4 characters here, which is what makes the fixed-size copy
    // valid.
    memcpy(id.id, text.data(), 4);
    ids->insert(id);
  }
  return true;
}

bool parse_d10_sound_flags(const char *arg, uint8_t *flags) {
  size_t len = strlen(arg);
  // More than 8 digits would push the first ones out of the byte.
  if (len > 8) return false;
  uint8_t value = 0;
  for (size_t i = 0; i < len; i++) {
    if (arg[i] != '0' && arg[i] != '1') return false;
    // Each digit moves the earlier ones up by one bit: "101" goes through 1 and 2 to 5. An empty
    // text gives 0 and succeeds.
    value = (uint8_t)((value << 1) | (arg[i] - '0'));
  }
  *flags = value;
  return true;
}

}  // namespace kiv
