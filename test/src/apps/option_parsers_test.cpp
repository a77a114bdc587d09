/*
 * Checks the command line option parsers by turning their typed results into text. For the
 * single-value parsers, a table maps a name to a small function that runs the parser and formats
 * its output, or gives FAIL on refusal, and the case list pairs that name with an input and the
 * expected text. Parsers that fill containers or several outputs have their own tests, which reuse
 * the same variables across calls to see what is added, replaced or left alone.
 */
#include "src/apps/OptionParsers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "src/common/HexText.h"
#include "src/common/Identifiers.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

namespace {

const char *const FAIL = "FAIL";

// The attribute goes on a separate declaration and lets the compiler check the arguments from the
// second one on against the format string.
string fmt(const char *format, ...) __attribute__((format(printf, 1, 2)));
string fmt(const char *format, ...) {
  // vsnprintf cuts longer output to 255 characters plus the terminator, so a formatted result has
  // to stay below that.
  char buffer[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// Shows the raw bytes of the object in memory order. That suits the octet-based labels and
// identifiers used here; a type with padding or wider integers would give text that depends on the
// platform.
template <class T>
string hex(const T &value) {
  return hex_digest_str((const uint8_t *)&value, sizeof(value));
}

// Each parser's result as text, or FAIL when it refuses the text.
typedef function<string(const char *)> Parser;

// A name may carry the fixed arguments of its parser, such as the separator in "int_pair:" or the
// frame rate in "timecode@25". CASES has to use the exact same spelling.
const map<string, Parser> &parsers() {
  // Built once, on the first call, and shared by later calls.
  static const map<string, Parser> table = {
      {"int",
       [](const char *a) {
         // Left uninitialised here and in most entries: the value is read only after the parser
         // has reported success.
         int v;
         return parse_int(a, &v) ? fmt("%d", v) : FAIL;
       }},
      {"uint",
       [](const char *a) {
         // A minus sign is accepted for the unsigned type and wraps around, so "-1" gives 2^32 - 1
         // = 4294967295.
         unsigned int v;
         return parse_int(a, &v) ? fmt("%u", v) : FAIL;
       }},
      {"int64",
       [](const char *a) {
         long long v;
         return parse_int(a, &v) ? fmt("%lld", v) : FAIL;
       }},
      {"float",
       [](const char *a) {
         float v;
         return parse_float(a, &v) ? fmt("%g", v) : FAIL;
       }},
      {"double",
       [](const char *a) {
         double v;
         return parse_float(a, &v) ? fmt("%g", v) : FAIL;
       }},
      {"size",
       [](const char *a) {
         unsigned long v;
         return parse_size(a, &v) ? fmt("%lu", v) : FAIL;
       }},
      {"int_pair:",
       [](const char *a) {
         int x, y;
         return parse_int_pair(a, ':', &x, &y) ? fmt("%d,%d", x, y) : FAIL;
       }},
      {"uint_pair/",
       [](const char *a) {
         unsigned int x, y;
         return parse_int_pair(a, '/', &x, &y) ? fmt("%u,%u", x, y) : FAIL;
       }},
      {"int64_pair-",
       [](const char *a) {
         // The first dash after a digit is the separator and a following one is a sign, so "1--2"
         // gives 1 and -2.
         long long x, y;
         return parse_int_pair(a, '-', &x, &y) ? fmt("%lld,%lld", x, y) : FAIL;
       }},
      {"size_pair-",
       [](const char *a) {
         // The pair parser does not compare the two numbers: "3-1" is accepted as it stands.
         unsigned long x, y;
         return parse_size_pair(a, '-', &x, &y) ? fmt("%lu,%lu", x, y) : FAIL;
       }},
      {"log_level",
       [](const char *a) {
         // A number above the highest level is lowered to it, so "7" gives 3, while a level name
         // is refused.
         LogLevel v;
         return parse_log_level(a, &v) ? fmt("%d", (int)v) : FAIL;
       }},
      {"bool",
       [](const char *a) {
         bool v;
         return parse_bool(a, &v) ? string(v ? "true" : "false") : FAIL;
       }},
      {"field_dom",
       [](const char *a) {
         uint8_t v;
         return parse_field_dominance(a, &v) ? fmt("%u", v) : FAIL;
       }},
      {"vc2_mode",
       [](const char *a) {
         // The option number is not the stored value: "1" becomes 3, and "2" is refused.
         int v;
         return parse_vc2_mode(a, &v) ? fmt("%d", v) : FAIL;
       }},
      {"rdd6_lines",
       [](const char *a) {
         // A single number serves for both entries, so "12" gives 12,12.
         uint16_t v[2];
         return parse_rdd6_lines(a, v) ? fmt("%u,%u", v[0], v[1]) : FAIL;
       }},
      {"video_line_map",
       [](const char *a) {
         // Unlike the line numbers of rdd6_lines, this pair needs both numbers, so "21" is
         // refused; negative ones are accepted.
         mxfVideoLineMap v;
         return parse_video_line_map(a, &v) ? fmt("%d,%d", v.first, v.second) : FAIL;
       }},
      {"color_primary",
       [](const char *a) {
         mxfColorPrimary v;
         return parse_color_primary(a, &v) ? fmt("%u,%u", v.x, v.y) : FAIL;
       }},
      {"three_primaries",
       [](const char *a) {
         // Six numbers fill three x,y pairs in reading order, with spaces allowed around the
         // commas. Five or seven numbers are refused.
         mxfThreeColorPrimaries v;
         // The explicit string is needed because a lambda with several return statements must
         // return the same type from each of them.
         if (!parse_three_color_primaries(a, &v)) return string(FAIL);
         return fmt("%u,%u;%u,%u;%u,%u", v.primaries[0].x, v.primaries[0].y, v.primaries[1].x, v.primaries[1].y,
                    v.primaries[2].x, v.primaries[2].y);
       }},
      {"bytes_size",
       [](const char *a) {
         // The suffix is a power of 1024 in either case and the number may have a fraction: "1.5k"
         // is 1.5 * 1024 = 1536. A second letter as in "4KB" is refused, and so is a result too
         // large for 64 bits, such as "1e30T".
         int64_t v;
         return parse_bytes_size(a, &v) ? fmt("%lld", (long long)v) : FAIL;
       }},
      {"frame_rate",
       [](const char *a) {
         // A whole number becomes a rate over 1, except for the shorthands: "2997" gives
         // 30000/1001 and "23976" gives 24000/1001.
         mxfRational v;
         return parse_frame_rate(a, &v) ? fmt("%d/%d", v.numerator, v.denominator) : FAIL;
       }},
      {"timecode@25",
       [](const char *a) {
         // The label is followed by its frame count from midnight: 10:00:00:00 is 36000 * 25 =
         // 900000. At this rate a semicolon makes no difference, so "00:01:00;00" comes back with
         // a colon and 1500.
         Timecode v;
         return parse_timecode(a, {25, 1}, &v) ? get_timecode_string(v) + fmt(" %lld", (long long)v.GetOffset()) : FAIL;
       }},
      {"timecode@2997",
       [](const char *a) {
         // A semicolon selects drop frame, which skips two labels in each minute but every tenth.
         // Ten hours have 600 - 60 = 540 such minutes, so the count is 1080000 - 2 * 540 =
         // 1078920. The skipped labels, such as 00:01:00;00, are refused.
         Timecode v;
         return parse_timecode(a, {30000, 1001}, &v) ? get_timecode_string(v) + fmt(" %lld", (long long)v.GetOffset())
                                                     : FAIL;
       }},
      {"timecode@5994",
       [](const char *a) {
         // Four labels are skipped at this rate, so 00:01:00;03 is refused and 00:01:00;04 is
         // frame 60 * 60 = 3600.
         Timecode v;
         return parse_timecode(a, {60000, 1001}, &v) ? get_timecode_string(v) + fmt(" %lld", (long long)v.GetOffset())
                                                     : FAIL;
       }},
      // start timecode 00:00:01:00
      {"position@25",
       [](const char *a) {
         // The start counts as frame 25, so "00:00:02:00" gives 50 - 25 = 25 and an earlier label
         // goes negative. A leading "o" marks an offset from which the start is not subtracted, so
         // "o00:00:02:00" gives 50.
         long long v;
         return parse_position(a, Timecode({25, 1}, false, 25), {25, 1}, &v) ? fmt("%lld", v) : FAIL;
       }},
      {"position@2997",
       [](const char *a) {
         // With the "o" the text is a duration rather than a label, so "o00:01:00;00" is accepted
         // as 1800 although the bare label 00:01:00;00 is refused.
         long long v;
         return parse_position(a, Timecode({30000, 1001}, false, 0), {30000, 1001}, &v) ? fmt("%lld", v) : FAIL;
       }},
      {"partition@25",
       [](const char *a) {
         // A plain number is a frame count and passes unchanged, negative ones included. With a
         // trailing "s" it is in seconds and the fraction of a frame is dropped: 2.5 * 25 = 62.5
         // gives 62.
         long long v;
         return parse_partition_interval(a, {25, 1}, &v) ? fmt("%lld", v) : FAIL;
       }},
      {"timestamp",
       [](const char *a) {
         // The fourth time field is required here, whereas the framework property conversion also
         // takes a date alone or a time without it.
         mxfTimestamp v;
         if (!parse_timestamp(a, &v)) return string(FAIL);
         return fmt("%d-%u-%u %u:%u:%u.%u", v.year, v.month, v.day, v.hour, v.min, v.sec, v.qmsec);
       }},
      {"umid",
       [](const char *a) {
         // Dots and dashes between the bytes are skipped, but the text must still supply the full
         // 32 bytes.
         mxfUMID v;
         return parse_umid(a, &v) ? hex(v) : FAIL;
       }},
      {"uuid",
       [](const char *a) {
         // The urn prefix is optional, dashes may stand in unusual places and upper case is
         // accepted. Text after the 32nd digit is ignored, while a shorter or non-hex text is
         // refused.
         mxfUUID v;
         return parse_uuid(a, &v) ? hex(v) : FAIL;
       }},
      {"auid",
       [](const char *a) {
         // A label keeps its byte order, but a UUID is stored with its two halves swapped:
         // 00112233... comes back starting with 8899aabb.
         mxfUL v;
         return parse_mxf_auid(a, &v) ? hex(v) : FAIL;
       }},
      {"klv",
       [](const char *a) {
         // The length decides the meaning: 8 hex digits, with or without a lower case 0x, are a
         // track number (00000102 is 258), and 32 digits are a key. Seven digits fit neither form.
         mxfUL key;
         unsigned int track;
         return parse_klv_opt(a, &key, &track) ? hex(key) + fmt(" %u", track) : FAIL;
       }},
      {"product_version",
       [](const char *a) {
         mxfProductVersion v;
         if (!parse_product_version(a, &v)) return string(FAIL);
         return fmt("%u.%u.%u.%u.%u", v.major, v.minor, v.patch, v.build, v.release);
       }},
      {"clip_type",
       [](const char *a) {
         // Variants share a type and differ in the second number: rdd9, as11rdd9 and as10 give
         // 5/0, 5/1 and 5/2. The figures are enumerator values, so reordering either enumeration
         // changes the expected texts.
         ClipWriterType t = UNKNOWN_CLIP_TYPE;
         ClipSubType s = NO_CLIP_SUB_TYPE;
         return parse_clip_type(a, &t, &s) ? fmt("%d/%d", (int)t, (int)s) : FAIL;
       }},
      {"mic_type",
       [](const char *a) {
         // The same word has different values in the two enumerations: "md5" is 3 here and 1 for
         // checksum_type, so the results cannot be exchanged.
         MICType v;
         return parse_mic_type(a, &v) ? fmt("%d", (int)v) : FAIL;
       }},
      {"checksum_type",
       [](const char *a) {
         ChecksumType v;
         return parse_checksum_type(a, &v) ? fmt("%d", (int)v) : FAIL;
       }},
      {"umid_type",
       [](const char *a) {
         AvidUMIDType v;
         return parse_avid_umid_type(a, &v) ? fmt("%d", (int)v) : FAIL;
       }},
      {"color",
       [](const char *a) {
         // The match is case sensitive: "Red" is refused.
         Color v;
         return parse_color(a, &v) ? fmt("%d", (int)v) : FAIL;
       }},
      {"signal_std",
       [](const char *a) {
         uint8_t v;
         return parse_signal_standard(a, &v) ? fmt("%u", v) : FAIL;
       }},
      {"frame_layout",
       [](const char *a) {
         uint8_t v;
         return parse_frame_layout(a, &v) ? fmt("%u", v) : FAIL;
       }},
      {"color_siting",
       [](const char *a) {
         // Names only: "unknown" gives 255, and the number "4" is refused.
         uint8_t v;
         return parse_color_siting(a, &v) ? fmt("%u", v) : FAIL;
       }},
      {"transfer_ch",
       [](const char *a) {
         // Takes a short name or a full label. The names belong to one parser: "bt601" is refused
         // here but accepted for the coding equations.
         mxfUL v;
         return parse_transfer_ch(a, &v) ? hex(v) : FAIL;
       }},
      {"coding_eq",
       [](const char *a) {
         mxfUL v;
         return parse_coding_equations(a, &v) ? hex(v) : FAIL;
       }},
      {"color_prim",
       [](const char *a) {
         mxfUL v;
         return parse_color_primaries(a, &v) ? hex(v) : FAIL;
       }},
      {"d10_flags",
       [](const char *a) {
         // The text is read as binary with the last digit as the lowest bit, so "1" is 0x01 and
         // "10000000" is 0x80. Fewer than eight digits are accepted, more are refused.
         uint8_t v;
         return parse_d10_sound_flags(a, &v) ? fmt("0x%02x", v) : FAIL;
       }},
      {"anc_types",
       [](const char *a) {
         // Spaces around items are dropped and "st334xyz" still counts as st334. The item "all"
         // stands for the whole list and ends the parse, so the unknown name after it does no
         // harm.
         set<ANCDataType> v;
         if (!parse_anc_data_types(a, &v)) return string(FAIL);
         string s;
         // The set yields its values in ascending order, so the text does not depend on the order
         // of the input.
         for (ANCDataType t : v) s += fmt("%d,", (int)t);
         return s;
       }},
  };
  return table;
}

struct Case {
  const char *parser;
  const char *text;
  const char *result;
};

// clang-format off
const Case CASES[] = {
    {"int", "-12", "-12"}, {"int", " 7", "7"}, {"int", "12 ", FAIL}, {"int", "12x", FAIL}, {"int", "", FAIL},
    {"uint", "4294967295", "4294967295"}, {"uint", "-1", "4294967295"}, {"uint", "1.5", FAIL},
    {"int64", "-9000000000", "-9000000000"}, {"int64", "0x10", FAIL},
    {"float", "0.5", "0.5"}, {"float", "1e3", "1000"}, {"float", "0.5s", FAIL},
    {"double", "-2.25", "-2.25"}, {"size", "18446744073709551615", "18446744073709551615"}, {"size", "1,2", FAIL},
    {"int_pair:", "16:9", "16,9"}, {"int_pair:", "16/9", FAIL}, {"int_pair:", "16:9:1", FAIL},
    {"uint_pair/", "30000/1001", "30000,1001"}, {"int64_pair-", "1--2", "1,-2"}, {"size_pair-", "3-1", "3,1"},
    {"log_level", "0", "0"}, {"log_level", "3", "3"}, {"log_level", "7", "3"}, {"log_level", "info", FAIL},
    {"bool", "true", "true"}, {"bool", "false", "false"}, {"bool", "True", FAIL}, {"bool", "1", FAIL},
    {"field_dom", "1", "1"}, {"field_dom", "2", "2"}, {"field_dom", "0", FAIL}, {"field_dom", "3", FAIL},
    {"vc2_mode", "0", "0"}, {"vc2_mode", "1", "3"}, {"vc2_mode", "2", FAIL},
    {"rdd6_lines", "9,572", "9,572"}, {"rdd6_lines", "12", "12,12"}, {"rdd6_lines", "9;572", FAIL},
    {"video_line_map", "21,584", "21,584"}, {"video_line_map", "-1,0", "-1,0"}, {"video_line_map", "21", FAIL},
    {"color_primary", "15635,16450", "15635,16450"}, {"color_primary", "1, 2", "1,2"},
    {"three_primaries", "1,2, 3 ,4,5,6", "1,2;3,4;5,6"}, {"three_primaries", "1,2,3,4,5", FAIL},
    {"three_primaries", "1,2,3,4,5,6,7", FAIL}, {"three_primaries", "1,2,3,4,5,x", FAIL},
    {"bytes_size", "4", "4"}, {"bytes_size", "4K", "4096"}, {"bytes_size", "1.5k", "1536"},
    {"bytes_size", "10M", "10485760"}, {"bytes_size", "2g", "2147483648"}, {"bytes_size", "1T", "1099511627776"},
    {"bytes_size", "-1", FAIL}, {"bytes_size", "4KB", FAIL}, {"bytes_size", "4X", FAIL}, {"bytes_size", "", FAIL},
    {"bytes_size", "1e30T", FAIL}, {"bytes_size", "inf", FAIL},
    {"frame_rate", "25", "25/1"}, {"frame_rate", "30000/1001", "30000/1001"}, {"frame_rate", "2997", "30000/1001"},
    {"frame_rate", "5994", "60000/1001"}, {"frame_rate", "23976", "24000/1001"}, {"frame_rate", "0", "0/1"},
    {"frame_rate", "25/1 ", FAIL}, {"frame_rate", "25:1", FAIL}, {"frame_rate", "25.0", FAIL},
    {"timecode@25", "10:00:00:00", "10:00:00:00 900000"}, {"timecode@25", "00:00:01:05", "00:00:01:05 30"},
    {"timecode@2997", "10:00:00;00", "10:00:00;00 1078920"}, {"timecode@2997", "10:00:00:00", "10:00:00:00 1080000"},
    {"timecode@25", "10:00:00:00x", FAIL}, {"timecode@25", "10:00:00", FAIL},
    // Labels that name no frame.
    {"timecode@25", "23:59:59:24", "23:59:59:24 2159999"}, {"timecode@25", "10:00:00:25", FAIL},
    {"timecode@25", "10:00:00:30", FAIL}, {"timecode@25", "25:61:00:00", FAIL}, {"timecode@25", "24:00:00:00", FAIL},
    {"timecode@25", "00:60:00:00", FAIL}, {"timecode@25", "00:00:60:00", FAIL}, {"timecode@25", "-1:00:00:00", FAIL},
    {"timecode@25", "00:00:00:-1", FAIL}, {"timecode@25", "00:01:00;00", "00:01:00:00 1500"},
    {"timecode@2997", "00:00:00:29", "00:00:00:29 29"}, {"timecode@2997", "00:00:00:30", FAIL},
    {"timecode@2997", "00:01:00;00", FAIL}, {"timecode@2997", "00:01:00;01", FAIL},
    {"timecode@2997", "00:01:00;02", "00:01:00;02 1800"}, {"timecode@2997", "00:10:00;00", "00:10:00;00 17982"},
    {"timecode@2997", "00:01:01;00", "00:01:01;00 1828"}, {"timecode@2997", "00:01:00:00", "00:01:00:00 1800"},
    {"timecode@5994", "00:01:00;03", FAIL}, {"timecode@5994", "00:01:00;04", "00:01:00;04 3600"},
    {"timecode@5994", "00:00:00;59", "00:00:00;59 59"}, {"timecode@5994", "00:00:00;60", FAIL},
    {"position@25", "00:00:02:00", "25"}, {"position@25", "00:00:00:00", "-25"},
    {"position@25", "o00:00:02:00", "50"}, {"position@2997", "o00:00:01:00", "30"},
    {"position@2997", "00:01:00;02", "1800"}, {"position@25", "o", FAIL},
    {"position@25", "00:00:00:25", FAIL}, {"position@25", "o00:00:00:25", FAIL},
    {"position@2997", "o00:01:00;00", "1800"}, {"position@2997", "00:01:00;00", FAIL},
    {"partition@25", "100", "100"}, {"partition@25", "-3", "-3"}, {"partition@25", "2.5s", "62"},
    {"partition@25", "2s5", FAIL}, {"partition@25", "s", FAIL}, {"partition@25", "10x", FAIL},
    {"timestamp", "2024-02-29T23:59:58:249", "2024-2-29 23:59:58.249"}, {"timestamp", "2024-02-29T23:59:58", FAIL},
    {"umid", "060a2b340101010501010d4313000000a1b2c3d4e5f60718293a4b5c6d7e8f90",
     "060a2b340101010501010d4313000000a1b2c3d4e5f60718293a4b5c6d7e8f90"},
    {"umid", "060a2b34.01010105.01010d43.13000000-a1b2c3d4e5f60718293a4b5c6d7e8f90",
     "060a2b340101010501010d4313000000a1b2c3d4e5f60718293a4b5c6d7e8f90"},
    {"umid", "060a2b34", FAIL},
    {"uuid", "urn:uuid:0011-2233-4455-6677-8899-aabb-ccdd-eeff", "00112233445566778899aabbccddeeff"},
    {"uuid", "urn:uuid:00112233-4455-6677-8899-AABBCCDDEEFF", "00112233445566778899aabbccddeeff"},
    {"uuid", "00112233445566778899aabbccddeeff", "00112233445566778899aabbccddeeff"},
    {"uuid", "00112233445566778899aabbccddeeff0", "00112233445566778899aabbccddeeff"},
    {"uuid", "0102", FAIL}, {"uuid", "00112233445566778899aabbccddeefg", FAIL}, {"uuid", "", FAIL},
    {"uuid", "0011223344556677889-aabbccddeeff", FAIL},
    {"auid", "urn:smpte:ul:060e2b34.04010101.04010101.01020000", "060e2b34040101010401010101020000"},
    {"auid", "urn:uuid:00112233-4455-6677-8899-aabbccddeeff", "8899aabbccddeeff0011223344556677"},
    {"auid", "urn:smpte:ul:060e2b34", FAIL},
    {"klv", "s", "00000000000000000000000000000000 0"},
    {"klv", "00000102", "00000000000000000000000000000000 258"},
    {"klv", "0x00000102", "00000000000000000000000000000000 258"},
    {"klv", "060e2b34010201010d01030115010501", "060e2b34010201010d01030115010501 0"},
    {"klv", "1234567", FAIL}, {"klv", "0X00000102", FAIL}, {"klv", "x", FAIL}, {"klv", "", FAIL},
    {"product_version", "1.2.3.4.5", "1.2.3.4.5"}, {"product_version", "1.2.3.4", FAIL},
    {"clip_type", "as02", "1/0"}, {"clip_type", "as11op1a", "2/1"}, {"clip_type", "as11d10", "4/1"},
    {"clip_type", "as11rdd9", "5/1"}, {"clip_type", "op1a", "2/0"}, {"clip_type", "imf", "2/3"},
    {"clip_type", "avid", "3/0"}, {"clip_type", "d10", "4/0"}, {"clip_type", "rdd9", "5/0"},
    {"clip_type", "as10", "5/2"}, {"clip_type", "wave", "6/0"}, {"clip_type", "OP1A", FAIL},
    {"mic_type", "md5", "3"}, {"mic_type", "none", "0"}, {"mic_type", "crc32", FAIL},
    {"checksum_type", "crc32", "0"}, {"checksum_type", "md5", "1"}, {"checksum_type", "sha1", "2"},
    {"checksum_type", "SHA1", FAIL},
    {"umid_type", "uuid", "0"}, {"umid_type", "aafsdk", "1"}, {"umid_type", "old-aafsdk", "2"},
    {"umid_type", "old", FAIL},
    {"color", "white", "0"}, {"color", "magenta", "6"}, {"color", "black", "7"}, {"color", "Red", FAIL},
    {"signal_std", "none", "0"}, {"signal_std", "st274", "4"}, {"signal_std", "st428", "7"},
    {"signal_std", "st2067", FAIL},
    {"frame_layout", "fullframe", "0"}, {"frame_layout", "segmentedframe", "4"}, {"frame_layout", "full", FAIL},
    {"color_siting", "cositing", "0"}, {"color_siting", "vertmp", "6"}, {"color_siting", "unknown", "255"},
    {"color_siting", "4", FAIL},
    {"transfer_ch", "bt709", "060e2b34040101010401010101020000"},
    {"transfer_ch", "bt2020", "060e2b340401010e0401010101090000"},
    {"transfer_ch", "hlg", "060e2b340401010d04010101010b0000"},
    {"transfer_ch", "urn:smpte:ul:060e2b34.0401010d.04010101.010a0000", "060e2b340401010d04010101010a0000"},
    {"transfer_ch", "bt601", FAIL},
    {"coding_eq", "bt601", "060e2b34040101010401010102010000"},
    {"coding_eq", "bt2020", "060e2b340401010d0401010102060000"}, {"coding_eq", "st2084", FAIL},
    {"color_prim", "st170", "060e2b34040101060401010103010000"},
    {"color_prim", "p3", "060e2b340401010d0401010103060000"}, {"color_prim", "hlg", FAIL},
    {"d10_flags", "10000000", "0x80"}, {"d10_flags", "1", "0x01"}, {"d10_flags", "", "0x00"},
    {"d10_flags", "100000000", FAIL}, {"d10_flags", "102", FAIL},
    {"anc_types", "st2020", "1,"}, {"anc_types", " st12, st334xyz ,sdp", "3,4,5,"},
    {"anc_types", "st2016,all,bogus", "0,"}, {"anc_types", "st2020,bogus", FAIL}, {"anc_types", "", FAIL},
    {"anc_types", ",,", FAIL},
};
// clang-format on

TEST(OptionParsersTest, AcceptedAndRefusedTexts) {
  for (const Case &c : CASES) {
    // The table is const, so it is searched with find. The assertion below stops at a misspelt
    // parser name before the end iterator could be dereferenced.
    auto parser = parsers().find(c.parser);
    ASSERT_NE(parser, parsers().end()) << c.parser;
    EXPECT_EQ(parser->second(c.text), c.result) << c.parser << " of '" << c.text << "'";
  }
}

TEST(OptionParsersTest, ProductInfo) {
  // The five values are positional: company, product, five-part version, version text and UID. The
  // second argument of the call says how many are present.
  const char *args[] = {"Co", "Prod", "1.2.3.4.2", "1.2 beta", "urn:uuid:00112233-4455-6677-8899-aabbccddeeff"};
  string company, product, version;
  mxfProductVersion product_version;
  mxfUUID uid;
  ASSERT_TRUE(parse_product_info(args, 5, &company, &product, &product_version, &version, &uid));
  EXPECT_EQ(company, "Co");
  EXPECT_EQ(product, "Prod");
  EXPECT_EQ(product_version.release, 2);
  EXPECT_EQ(version, "1.2 beta");
  EXPECT_EQ(hex(uid), "00112233445566778899aabbccddeeff");

  // Missing values are left empty or zero.
  ASSERT_TRUE(parse_product_info(args, 2, &company, &product, &product_version, &version, &uid));
  // The variables still hold the values of the first call, so these checks show that the parser
  // clears what the shorter list does not supply.
  EXPECT_EQ(version, "");
  EXPECT_EQ(product_version.major, 0);
  EXPECT_EQ(hex(uid), "00000000000000000000000000000000");

  const char *bad_version[] = {"Co", "Prod", "1.2.3", "v", "00112233445566778899aabbccddeeff"};
  EXPECT_FALSE(parse_product_info(bad_version, 5, &company, &product, &product_version, &version, &uid));
  // The version is valid in this list, so the refusal has to come from the short UID.
  const char *bad_uid[] = {"Co", "Prod", "1.2.3.4.5", "v", "0011"};
  EXPECT_FALSE(parse_product_info(bad_uid, 5, &company, &product, &product_version, &version, &uid));
}

TEST(OptionParsersTest, EssenceTypeNames) {
  map<EssenceType, string> names;
  // The items are freely chosen names and their position selects the essence type. The next call
  // gives other names to the same types and replaces these.
  ASSERT_TRUE(parse_essence_type_names("video, audio ,data,mixed", &names));
  ASSERT_TRUE(parse_essence_type_names("v,a,,d,m", &names));  // the empty item is dropped
  EXPECT_EQ(names[Picture], "v");
  EXPECT_EQ(names[Sound], "a");
  EXPECT_EQ(names[Data], "d");
  EXPECT_EQ(names[Unknown], "m");
  // Three names are too few and five too many; the checks below show that a refused text leaves
  // the map as it was.
  EXPECT_FALSE(parse_essence_type_names("x,y,z", &names));
  EXPECT_FALSE(parse_essence_type_names("1,2,3,4,5", &names));
  EXPECT_EQ(names[Picture], "v");
  EXPECT_EQ(names.size(), 4u);
}

TEST(OptionParsersTest, TrackIndexesAreAddedAndEchoed) {
  // Starts with an element, to show that parsing adds to the set instead of replacing it.
  set<size_t> indexes = {7};
  testing::internal::CaptureStderr();
  EXPECT_TRUE(parse_track_indexes("1,3-4, 3", &indexes));
  // Each number is echoed as it is read, ranges expanded, so the repeated 3 appears twice although
  // the set keeps it once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "1\n3\n4\n3\n");
  EXPECT_EQ(indexes, (set<size_t>{1, 3, 4, 7}));

  EXPECT_TRUE(parse_track_indexes("", &indexes));
  testing::internal::CaptureStderr();
  // The 9 is echoed and stored before the descending range 3-1 is refused.
  EXPECT_FALSE(parse_track_indexes("9,3-1", &indexes));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "9\n");
  EXPECT_TRUE(indexes.count(9));  // items before the bad one stay
  testing::internal::CaptureStderr();
  EXPECT_FALSE(parse_track_indexes("2-x", &indexes));
  // A range that would echo and insert for ever is refused before anything is added.
  EXPECT_FALSE(parse_track_indexes("0-18446744073709551615", &indexes));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(OptionParsersTest, WaveChunkReferences) {
  map<string, WaveChunkRef> refs;
  // The first item is the chunk id and the rest are labels, given by name or in full.
  ASSERT_TRUE(parse_adm_wave_chunk_ref("axml,adm_itu2076,urn:smpte:ul:060e2b34.04010101.04010101.01020000", &refs));
  // Ids are brought to four characters: "ab" is padded with spaces and "abcdef" is cut to "abcd".
  ASSERT_TRUE(parse_wave_chunk_refs("ab, abcdef,axml", &refs));
  // Checked before the lookups below, because operator[] adds a default entry for an id that is
  // not there.
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_FALSE(refs["ab  "].is_adm);
  EXPECT_FALSE(refs["abcd"].is_adm);
  // A plain reference does not replace an ADM one.
  ASSERT_TRUE(refs["axml"].is_adm);
  // This has to stop the test on a mismatch, since the next lines index both labels.
  ASSERT_EQ(refs["axml"].adm_labels.size(), 2u);
  EXPECT_EQ(hex(refs["axml"].adm_labels[0]), "060e2b340401010d0402021101010000");
  EXPECT_EQ(hex(refs["axml"].adm_labels[1]), "060e2b34040101010401010101020000");
  EXPECT_FALSE(parse_wave_chunk_refs(" , ", &refs));

  // An ADM reference replaces an earlier one; a bad label leaves the map alone.
  ASSERT_TRUE(parse_adm_wave_chunk_ref("ab", &refs));
  EXPECT_TRUE(refs["ab  "].is_adm);
  EXPECT_TRUE(refs["ab  "].adm_labels.empty());
  // The plain "abcd" entry must keep is_adm false, which shows the refused text did not replace
  // it.
  EXPECT_FALSE(parse_adm_wave_chunk_ref("abcd,bogus", &refs));
  EXPECT_FALSE(refs["abcd"].is_adm);
  EXPECT_FALSE(parse_adm_wave_chunk_ref("", &refs));
}

TEST(OptionParsersTest, WaveChunkIds) {
  set<mxfRIFFChunkIDType> ids;
  // Starts as true, so that the check for false proves the parser writes the flag.
  bool all = true;
  ASSERT_TRUE(parse_wave_chunk_ids("axml, ab", &ids, &all));
  EXPECT_FALSE(all);
  EXPECT_EQ(ids, (set<mxfRIFFChunkIDType>{make_wave_chunk_id("axml"), make_wave_chunk_id("ab  ")}));
  // With "all" in the list just the flag is raised: chna is not added, and the set keeps the two
  // ids from the first call.
  ASSERT_TRUE(parse_wave_chunk_ids("chna,all", &ids, &all));
  EXPECT_TRUE(all);
  EXPECT_EQ(ids.size(), 2u);
  // A list without an id is refused and leaves the flag as it was.
  EXPECT_FALSE(parse_wave_chunk_ids(",", &ids, &all));
  EXPECT_TRUE(all);
}

TEST(OptionParsersTest, AvidImportNames) {
  URI uri;
  // Text that is already a file URI keeps its escapes, while a plain absolute path, as in the next
  // call, gains the scheme.
  ASSERT_TRUE(parse_avid_import_name("file:///media/a%20b.mxf", &uri));
  EXPECT_EQ(uri.ToString(), "file:///media/a%20b.mxf");
  ASSERT_TRUE(parse_avid_import_name("/media/x.wav", &uri));
  EXPECT_EQ(uri.ToString(), "file:///media/x.wav");
  URI relative;
  ASSERT_TRUE(parse_avid_import_name("dir/x.wav", &relative));
  EXPECT_TRUE(relative.IsAbsFile());
  string cwd = get_cwd();
  // The relative name is resolved against the working directory. The slash is added only if that
  // path does not end in one, as the root directory does.
  EXPECT_EQ(relative.ToFilename(), cwd + (cwd.back() == '/' ? "" : "/") + "dir/x.wav");
}

}  // namespace
