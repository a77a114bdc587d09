#include "apps/kivwrap/WrapOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/apps/OptionTable.h"
#include "src/apps/ZurMCALabelHelper.h"
#include "src/as02/AS02Shim.h"
#include "src/common/Identifiers.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"

using namespace std;
using namespace kiv;

namespace {

// The formatted-input conversions of unsigned numbers take a minus sign and wrap, so a value
// meant to be unsigned is refused when its first non-blank character is '-'.
bool is_unsigned_text(const char *arg) {
  while (isspace((unsigned char)*arg)) arg++;
  return *arg != '-';
}

// Reports a command-line error: the short reference, then the message; gives the exit code.
class CommandLine {
 public:
  explicit CommandLine(const char *cmd) : mCmd(cmd) {}

  int Error(const char *format, ...) KIV_PRINTF_FORMAT(2, 3) {
    usage_ref(mCmd);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    return 1;
  }

 private:
  const char *mCmd;
};

// The forms of the missing and invalid value errors; most options use the first two, the others
// are named in their rows.
int missing_value(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument for Option '%s'\n", call.option);
}

int invalid_value(const OptionCall &call, const char *value) {
  return CommandLine(call.cmd).Error("Invalid value '%s' for Option '%s'\n", value, call.option);
}

int missing_values(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing arguments for Option '%s'\n", call.option);
}

int missing_some_values(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument(s) for Option '%s'\n", call.option);
}

int missing_value_bare(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument for %s\n", call.option);
}

int missing_some_values_bare(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument(s) for %s\n", call.option);
}

int missing_some_values_after_usage(const OptionCall &call) {
  usage(call.cmd);
  fprintf(stderr, "Missing argument(s) for option '%s'\n", call.option);
  return 1;
}

int missing_value_after_usage(const OptionCall &call) {
  usage(call.cmd);
  fprintf(stderr, "Missing argument for Option '%s'\n", call.option);
  return 1;
}

int invalid_value_after_usage(const OptionCall &call, const char *value) {
  usage(call.cmd);
  fprintf(stderr, "Invalid value '%s' for Option '%s'\n", value, call.option);
  return 1;
}

int missing_input(const OptionCall &call) {
  return CommandLine(call.cmd).Error("Missing argument for input '%s'\n", call.option);
}

int missing_input_after_usage(const OptionCall &call) {
  usage(call.cmd);
  fprintf(stderr, "Missing argument for input '%s'\n", call.option);
  return 1;
}

const OptionErrors WRAP_ERRORS = {missing_value, invalid_value};

using Call = const OptionCall &;

// A count of frames or bytes: a whole number, at least 0.
int read_count(const OptionCall &call, int64_t *value) {
  long long number;
  if (!parse_int(call.value(), &number) || number < 0) return call.Invalid();
  *value = number;
  return OPTION_TAKEN;
}

// A sound level in dB, -128 to 127.
int read_level(const OptionCall &call, int8_t *value) {
  int number;
  if (!parse_int(call.value(), &number) || number < -128 || number > 127) return call.Invalid();
  *value = (int8_t)number;
  return OPTION_TAKEN;
}

template <bool Settings::*FIELD>
int flag(Settings &settings, const OptionCall &) {
  settings.*FIELD = true;
  return OPTION_TAKEN;
}

// A picture property that takes an unsigned number into a field of its own.
template <uint32_t RawInput::*FIELD, bool RawInput::*IS_SET, bool ZERO_ALLOWED>
int unsigned_field(RawInput &input, const OptionCall &call) {
  unsigned int number;
  if (!is_unsigned_text(call.value()) || !parse_int(call.value(), &number) || (number == 0 && !ZERO_ALLOWED))
    return call.Invalid();
  input.*FIELD = number;
  if constexpr (IS_SET != nullptr) input.*IS_SET = true;
  return OPTION_TAKEN;
}

// What phase 2 builds: the record of the input under construction and the input list.
struct InputGroups {
  RawInput pending;
  vector<RawInput> *inputs;
  bool have_anc = false;
  bool have_vbi = false;
};

enum InputForm {
  PLAIN_INPUT,
  PATTERN_INPUT,  // a '%' in the argument names a numbered file sequence
  WAVE_INPUT,
};

// An input type option closes the group of input options before it: the pending record joins
// the input list and a new one starts.
template <EssenceTypeGroup GROUP, EssenceType TYPE, InputForm FORM = PLAIN_INPUT>
int add_input(InputGroups &groups, const OptionCall &call) {
  RawInput &input = groups.pending;
  if (TYPE == ANC_Data || TYPE == VBI_Data) {
    // One input of each kind, with a frame size or KLV wrapping to split it into frames.
    bool is_anc = TYPE == ANC_Data;
    bool *seen = is_anc ? &groups.have_anc : &groups.have_vbi;
    if (*seen) return CommandLine(call.cmd).Error("Multiple '%s' inputs are not permitted\n", call.option);
    if ((is_anc ? input.anc_const_size : input.vbi_const_size) == 0 && !input.parse_klv) {
      return CommandLine(call.cmd).Error(is_anc ? "Missing or zero '--anc-const' or '--klv' options for input '%s'\n"
                                                : "Missing or zero '--vbi-const' option for input '%s'\n",
                                         call.option);
    }
    *seen = true;
  }

  if (FORM == PATTERN_INPUT && strchr(call.value(), '%'))
    input.file_pattern = call.value();
  else
    input.filename = call.value();
  input.essence_type_group = GROUP;
  input.essence_type = TYPE;
  input.is_wave = FORM == WAVE_INPUT;
  input.type_option = call.option;
  groups.inputs->push_back(input);  // the list entry takes over the owned objects
  init_input(&input);
  return OPTION_TAKEN;
}

string format_text(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);
string format_text(const char *format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return buffer;
}

// The computed parts of the usage text.
string avci_header_formats_usage() {
  string text;
  for (size_t i = 0; i < get_num_avci_header_formats(); i++)
    text += format_text("                              %2zu: %s\n", i, get_avci_header_format_string(i));
  return text +
         "                          <file> is the file holding the headers, 512 bytes per format in list order\n"
         "                          <offset> is the byte offset in the file of the first header\n";
}

string ps_avci_headers_usage() {
  string text =
      "  --ps-avcihead           Use the built-in Panasonic AVC-Intra sequence header data for these formats:\n"
      "                              ";
  for (size_t i = 0; i < get_num_ps_avci_header_formats(); i++) {
    if (i > 0) text += i % 4 == 0 ? ",\n                              " : ", ";
    text += get_ps_avci_header_format_string(i);
  }
  return text + "\n";
}

string as02_shim_name_usage() {
  return format_text("    --shim-name <name>    Set the ShimName element value in shim.xml. Default is '%s'\n",
                     DEFAULT_SHIM_NAME);
}

string shim_id_usage() {
  return format_text("    --shim-id <id>        Set the ShimID element value in shim.xml. Default is '%s'\n",
                     DEFAULT_SHIM_ID);
}

string shim_annot_usage() {
  return format_text("    --shim-annot <str>    Set the AnnotationText element value in shim.xml. Default is '%s'\n",
                     DEFAULT_SHIM_ANNOTATION);
}

string as10_shim_name_usage() {
  return "    --shim-name <name>    The AS-10 shim; required. The known shims are: " + get_as10_shim_names() + "\n";
}

string silence_channels_usage() {
  return format_text("     's<count>' (at most %u), separated by ','; the group 'x' (or 'mx') takes the channels not\n",
                     TrackMapper::MAX_SILENCE_CHANNELS);
}

// Phase 1: the general options, in the order of the usage text; the options that the usage text
// leaves out come last.
const Option<Settings> GENERAL_OPTIONS[] = {
    {nullptr, nullptr, 0, "Options (* means option is required):\n", nullptr},
    {"--help", "-h", 0, "  -h | --help             Show usage and exit\n",
     [](Settings &, Call c) {
       usage(c.cmd);
       return 0;
     }},
    {"--version", "-v", 0, "  -v | --version          Print version info\n",
     [](Settings &s, Call c) {
       if (c.argc == 2) {
         printf("%s\n", get_zur_version_info(ZUR_NAME).c_str());
         return 0;
       }
       s.version_asked = true;
       return OPTION_TAKEN;
     }},
    {"-l", nullptr, 1, "  -l <file>               Log filename. Default log to stderr/stdout\n",
     [](Settings &s, Call c) {
       s.log_filename = c.value();
       return OPTION_TAKEN;
     }},
    {"--log-level", nullptr, 1,
     "  --log-level <level>     Set the log level. 0=debug, 1=info, 2=warning, 3=error. Default is 1\n",
     [](Settings &s, Call c) {
       return c.Check(is_unsigned_text(c.value()) && parse_log_level(c.value(), &s.log_level));
     }},
    {"-t", nullptr, 1,
     "  -t <type>               Clip type: as02, op1a, imf, avid, d10, rdd9, as10, as11op1a, as11d10, as11rdd9 or wave.\n"
     "                          Default is op1a\n",
     [](Settings &s, Call c) {
       s.clip_type_name = c.value();
       return c.Check(parse_clip_type(c.value(), &s.clip_type, &s.clip_sub_type));
     }},
    {"-o", nullptr, 1,
     "* -o <name>               as02: bundle name\n"
     "                          op1a/imf/d10/rdd9/as10/as11*/wave: output filename (pattern)\n"
     "                          avid: filename prefix; each track's file gets '_v1.mxf', '_a1.mxf', ...\n",
     [](Settings &s, Call c) {
       s.output_name = c.value();
       return OPTION_TAKEN;
     }},
    {"--ess-type-names", nullptr, 1,
     "  --ess-type-names <names> A comma separated list of 4 names for video, audio, data and mixed\n"
     "                          essence types used in the {type} filename pattern variable.\n"
     "                          Default is 'video,audio,data,mixed'\n",
     [](Settings &s, Call c) { return c.Check(parse_essence_type_names(c.value(), &s.essence_type_names)); }},
    {"--prod-info", nullptr, 5,
     "  --prod-info <cname>\n"
     "              <pname>\n"
     "              <ver>\n"
     "              <verstr>\n"
     "              <uid>\n"
     "                          Set the product info in the Identification set:\n"
     "                          company and product name, version <major>.<minor>.<patch>.<build>.<release>,\n"
     "                          version string and product UID <uuid>\n",
     [](Settings &s, Call c) {
       const char **values = const_cast<const char **>(c.values);
       if (!is_unsigned_text(values[2]) || !parse_product_info(values, 5, &s.company_name, &s.product_name,
                                                               &s.product_version, &s.version_string, &s.product_uid)) {
         return CommandLine(c.cmd).Error("Invalid values '%s' etc. for Option '%s'\n", values[0], c.option);
       }
       s.product_info_set = true;
       return OPTION_TAKEN;
     },
     missing_values},
    {"--create-date", nullptr, 1,
     "  --create-date <tstamp>  Set the creation date in the Identification set. Default is 'now'\n",
     [](Settings &s, Call c) {
       s.creation_date_set = true;
       return c.Check(parse_timestamp(c.value(), &s.creation_date));
     }},
    {"-f", nullptr, 1,
     "  -f <rate>               Set the frame rate, overriding any frame rate parsed from the essence.\n"
     "                          <rate> is <num>/<den>, or one of 23976 (24000/1001), 2997 (30000/1001),\n"
     "                          5994 (60000/1001) or a whole number of frames per second\n",
     [](Settings &s, Call c) {
       s.frame_rate_set = true;
       return c.Check(is_unsigned_text(c.value()) && parse_frame_rate(c.value(), &s.frame_rate));
     }},
    {"--dflt-rate", nullptr, 1,
     "  --dflt-rate <rate>      Frame rate used when no other rate is known. Default is 25/1\n",
     [](Settings &s, Call c) {
       return c.Check(is_unsigned_text(c.value()) && parse_frame_rate(c.value(), &s.default_frame_rate));
     }},
    {"-y", nullptr, 1,
     "  -y <hh:mm:sscff>        Start timecode. Default 00:00:00:00\n"
     "                          The c character in the pattern should be ':' for non-drop frame; any other\n"
     "                          character indicates drop frame\n",
     [](Settings &s, Call c) {
       s.start_timecode_str = c.value();
       return OPTION_TAKEN;
     }},
    {"--clip", nullptr, 1, "  --clip <name>           Set the clip name\n",
     [](Settings &s, Call c) {
       s.clip_name = c.value();
       return OPTION_TAKEN;
     }},
    {"--dur", nullptr, 1,
     "  --dur <frame>           Set the duration in frames in frame rate units. Default is minimum input\n"
     "                          duration\n",
     [](Settings &s, Call c) { return read_count(c, &s.duration); }},
    {"--rt", nullptr, 1,
     "  --rt <factor>           Wrap at realtime rate x <factor>, where <factor> is a floating point value\n"
     "                          greater than 0\n",
     [](Settings &s, Call c) {
       s.realtime = true;
       return c.Check(parse_float(c.value(), &s.rt_factor) && s.rt_factor > 0);
     }},
    {"--part", nullptr, 1,
     "  --part <interval>       Video essence partition interval in frames, or seconds with 's' suffix.\n"
     "                          Default single partition\n",
     [](Settings &s, Call c) {  // converted once the clip's frame rate is known
       s.partition_interval_str = c.value();
       return OPTION_TAKEN;
     }},
    {"--avcihead", nullptr, 3,
     "  --avcihead <format> <file> <offset>\n"
     "                          Default AVC-Intra sequence header data (512 bytes) to use when the input file\n"
     "                          does not have it\n"
     "                          <format> is a comma separated list of one or more of the following integer\n"
     "                          values, or 'all':\n",
     [](Settings &s, Call c) {
       if (!parse_avci_header(c.values[0], c.values[1], c.values[2], &s.avci_header_inputs)) {
         return CommandLine(c.cmd).Error("Invalid values '%s', '%s', '%s' for Option '%s'\n", c.values[0], c.values[1],
                                         c.values[2], c.option);
       }
       return OPTION_TAKEN;
     },
     nullptr, avci_header_formats_usage},
    {"--ps-avcihead", nullptr, 0, nullptr, flag<&Settings::ps_avci_header>, nullptr, ps_avci_headers_usage},
    {"--track-map", nullptr, 1,
     "  --track-map <expr>      Map input audio channels to output tracks. Default is 'mono'\n"
     "                          See below for details of the <expr> format\n",
     [](Settings &s, Call c) {
       s.track_map_set = true;
       return c.Check(s.track_mapper->ParseMapDef(c.value()));
     }},
    {"--dump-track-map", nullptr, 0,
     "  --dump-track-map        Dump the output audio track map to stderr.\n"
     "                          The dumps consists of a list of output tracks, where each output track\n"
     "                          channel is shown as '<output track channel> <- <input channel>'\n",
     flag<&Settings::dump_track_map>},
    {"--dump-track-map-exit", nullptr, 0,
     "  --dump-track-map-exit   Same as --dump-track-map, but exit immediately afterwards\n",
     [](Settings &s, Call) {
       s.dump_track_map = true;
       s.dump_track_map_exit = true;
       return OPTION_TAKEN;
     }},
    {"--head-fill", nullptr, 1,
     "  --head-fill <bytes>     Reserve at least <bytes> of fill after the header metadata\n",
     [](Settings &s, Call c) {
       int64_t size;
       if (!parse_bytes_size(c.value(), &size) || size < 0 || size > UINT32_MAX) return c.Invalid();
       s.head_fill = (uint32_t)size;
       s.head_fill_set = true;
       return OPTION_TAKEN;
     }},
    {"--track-mca-labels", nullptr, 2,
     "  --track-mca-labels <scheme> <file>\n"
     "                          op1a/rdd9: add the MCA labels of the label file <file> to the sound tracks.\n"
     "                          <scheme> names the labels' scheme, such as 'as11'\n",
     [](Settings &s, Call c) {
       s.track_mca_labels.push_back(make_pair(string(c.values[0]), string(c.values[1])));
       return OPTION_TAKEN;
     },
     missing_some_values},
    {"--audio-layout", nullptr, 1,
     "  --audio-layout <label>  Set the channel assignment label of every sound track's WAVE descriptor:\n"
     "                          'as11-mode-0', 'as11-mode-1', 'as11-mode-2', 'imf', 'adm' or a SMPTE UL\n"
     "                          ('urn:smpte:ul:...'), UUID ('urn:uuid:...') or 32 hexadecimal characters\n",
     [](Settings &s, Call c) {
       return c.Check(ZurMCALabelHelper::ParseAudioLayoutMode(c.value(), &s.audio_layout) ||
                      parse_mxf_auid(c.value(), &s.audio_layout));
     }},
    {"--mp-uid", nullptr, 1, "  --mp-uid <umid>         Set the material package UID\n",
     [](Settings &s, Call c) {
       s.mp_uid_set = true;
       return c.Check(parse_umid(c.value(), &s.mp_uid));
     }},
    {"--fp-uid", nullptr, 1, "  --fp-uid <umid>         op1a/d10/rdd9/as10: set the file source package UID\n",
     [](Settings &s, Call c) {
       s.fp_uid_set = true;
       return c.Check(parse_umid(c.value(), &s.fp_uid));
     }},
    {"--xml-scheme-id", nullptr, 1,
     "  --xml-scheme-id <id>    Set the XML payload scheme identifier of the next --embed-xml document;\n"
     "                          'as11' gives the AS-11 identifier\n",
     [](Settings &s, Call c) {
       return c.Check(AS11Helper::ParseXMLSchemeId(c.value(), &s.pending_xml.scheme_id) ||
                      parse_mxf_auid(c.value(), &s.pending_xml.scheme_id));
     }},
    {"--xml-lang", nullptr, 1,
     "  --xml-lang <tag>        Set the RFC 5646 language tag of the next --embed-xml document\n",
     [](Settings &s, Call c) {
       s.pending_xml.language = c.value();
       return OPTION_TAKEN;
     }},
    {"--embed-xml", nullptr, 1, "  --embed-xml <file>      op1a/d10/rdd9/as10: embed the XML document in the file\n",
     [](Settings &s, Call c) {
       s.pending_xml.filename = c.value();
       s.embed_xml.push_back(s.pending_xml);
       s.pending_xml = EmbedXMLInfo();
       return OPTION_TAKEN;
     }},
    {nullptr, nullptr, 0, "  op1a/rdd9/as10:\n", nullptr},
    {"--fixed-part", nullptr, 0,
     "    --fixed-part          rdd9/as10: every partition but the last holds exactly the --part interval\n",
     flag<&Settings::fixed_part>},
    {"--out-start", nullptr, 1, "    --out-start <offset>  Offset of the first output frame (precharge)\n",
     [](Settings &s, Call c) { return read_count(c, &s.output_start_offset); }},
    {"--out-end", nullptr, 1, "    --out-end <offset>    Frames after the last output frame (rollout)\n",
     [](Settings &s, Call c) { return read_count(c, &s.output_end_offset); }},
    {"--single-pass", nullptr, 0,
     "    --single-pass         Write the file in one pass; the header and body partitions stay incomplete\n",
     flag<&Settings::single_pass>},
    {"--file-md5", nullptr, 0,
     "    --file-md5            Single pass with an MD5 checksum of the file, logged at the end\n",
     flag<&Settings::file_md5>},
    {"--repeat-index", nullptr, 0,
     "    --repeat-index        Repeat the index table segments in the footer partition\n",
     flag<&Settings::repeat_index>},
    {"--ard-zdf-hdf", nullptr, 0, "    --ard-zdf-hdf         Use the ARD ZDF HDF profile\n",
     flag<&Settings::ard_zdf_hdf>},
    {nullptr, nullptr, 0, "  op1a:\n", nullptr},
    {"--no-tc-track", nullptr, 0, "    --no-tc-track         Leave out the timecode tracks\n",
     flag<&Settings::no_tc_track>},
    {"--min-part", nullptr, 0, "    --min-part            Only a header and a footer partition\n",
     flag<&Settings::min_part>},
    {"--body-part", nullptr, 0,
     "    --body-part           Separate body partitions for the essence, none for the index\n",
     flag<&Settings::body_part>},
    {"--mp-track-num", nullptr, 0, "    --mp-track-num        Material package track numbers give the track order\n",
     flag<&Settings::mp_track_num>},
    {"--aes-3", nullptr, 0, "    --aes-3               Map the sound as AES-3\n", flag<&Settings::aes_3>},
    {"--kag-size-512", nullptr, 0, "    --kag-size-512        KAG size 512\n", flag<&Settings::kag_size_512>},
    {"--primary-package", nullptr, 0,
     "    --primary-package     The Preface names the file source package as primary package\n",
     flag<&Settings::primary_package>},
    {"--index-follows", nullptr, 0, "    --index-follows       The index partition follows the essence partition\n",
     flag<&Settings::index_follows>},
    {"--st379-2", nullptr, 0,
     "    --st379-2             Signal ST 379-2 with the container constraints sub-descriptor\n",
     flag<&Settings::st379_2>},
    {"--clip-wrap", nullptr, 0, "    --clip-wrap           Clip wrap a single sound track\n",
     flag<&Settings::clip_wrap>},
    {"--ard-zdf-xdf", nullptr, 0, "    --ard-zdf-xdf         Use the ARD ZDF XDF profile\n",
     flag<&Settings::ard_zdf_xdf>},
    {"--use-avc-subdesc", nullptr, 0, "    --use-avc-subdesc     Describe AVC-Intra with the AVC sub-descriptor\n",
     flag<&Settings::use_avc_subdesc>},
    {nullptr, nullptr, 0, "  op1a/d10/rdd9/as10:\n", nullptr},
    {"--seq-off", nullptr, 1,
     "    --seq-off <value>     Sound sample sequence offset (0 to 255); d10 sound tracks default to 0\n",
     [](Settings &s, Call c) {
       int offset;
       if (!parse_int(c.value(), &offset) || offset < 0 || offset > 255) return c.Invalid();
       s.seq_off = (uint8_t)offset;
       s.seq_off_set = true;
       return OPTION_TAKEN;
     }},
    {nullptr, nullptr, 0, "  d10:\n", nullptr},
    {"--d10-mute", nullptr, 1,
     "    --d10-mute <flags>    Muted sound channels: up to 8 '0' or '1' characters, channel 1 last\n",
     [](Settings &s, Call c) { return c.Check(parse_d10_sound_flags(c.value(), &s.d10_mute_flags)); }},
    {"--d10-invalid", nullptr, 1, "    --d10-invalid <flags> Sound channels flagged invalid, in the same form\n",
     [](Settings &s, Call c) { return c.Check(parse_d10_sound_flags(c.value(), &s.d10_invalid_flags)); }},
    {nullptr, nullptr, 0, "  as02:\n", nullptr},
    {"--mic-type", nullptr, 1,
     "    --mic-type <type>     Media integrity check type in the manifest: 'md5' or 'none'. Default is 'md5'\n",
     [](Settings &s, Call c) { return c.Check(parse_mic_type(c.value(), &s.mic_type)); }},
    {"--mic-file", nullptr, 0,
     "    --mic-file            The check of every essence component covers its entire file\n",
     flag<&Settings::mic_file>},
    {"--shim-name", nullptr, 1, nullptr,
     [](Settings &s, Call c) {
       s.shim_name = c.value();
       string upper_name = c.value();
       transform(upper_name.begin(), upper_name.end(), upper_name.begin(),
                 [](unsigned char ch) { return (char)toupper(ch); });
       s.as10_helper->SetFrameworkProperty("as10", "ShimName", upper_name.c_str());
       return OPTION_TAKEN;
     },
     nullptr, as02_shim_name_usage},
    {"--shim-id", nullptr, 1, nullptr,
     [](Settings &s, Call c) {
       s.shim_id = c.value();
       return OPTION_TAKEN;
     },
     nullptr, shim_id_usage},
    {"--shim-annot", nullptr, 1, nullptr,
     [](Settings &s, Call c) {
       s.shim_annot = c.value();
       return OPTION_TAKEN;
     },
     nullptr, shim_annot_usage},
    {nullptr, nullptr, 0, "  as10:\n", nullptr},
    // The AS-10 shim is the AS-02 "--shim-name" option's value.
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, as10_shim_name_usage},
    {"--mpeg-checks", nullptr, OPTIONAL_VALUE,
     "    --mpeg-checks [<file>] Check the MPEG-2 descriptor values, optionally against the file's values\n",
     [](Settings &s, Call c) {
       if (c.value()) s.mpeg_checks_file = c.value();
       return OPTION_TAKEN;
     }},
    {"--loose-checks", nullptr, 0, "    --loose-checks        Accepted: the checks always only log their findings\n",
     [](Settings &, Call) {  // the checks only ever log
       return OPTION_TAKEN;
     }},
    {"--print-checks", nullptr, 0,
     "    --print-checks        Print the default descriptor values and report the descriptors found\n",
     flag<&Settings::print_checks>},
    {"--max-same-warnings", nullptr, 1, "    --max-same-warnings <value> The most warnings of one kind. Default 3\n",
     [](Settings &s, Call c) {
       int count;
       if (!parse_int(c.value(), &count) || count < 0) return c.Invalid();
       s.max_same_warnings = (uint32_t)count;
       return OPTION_TAKEN;
     }},
    {nullptr, nullptr, 0, "  as10/as11op1a/as11d10/as11rdd9:\n", nullptr},
    {"--dm", nullptr, 3,
     "    --dm <fwork> <name> <value> Set a descriptive metadata framework property. <fwork> is 'as10',\n"
     "                          'as11' or 'dpp'\n",
     [](Settings &s, Call c) {
       const char *fwork = c.values[0], *name = c.values[1], *value = c.values[2];
       if ((s.as10_helper->SupportFrameworkType(fwork) && !s.as10_helper->SetFrameworkProperty(fwork, name, value)) ||
           (s.as11_helper->SupportFrameworkType(fwork) && !s.as11_helper->SetFrameworkProperty(fwork, name, value))) {
         return CommandLine(c.cmd).Error("Failed to set '%s' framework property '%s' to '%s'\n", fwork, name, value);
       }
       return OPTION_TAKEN;
     },
     missing_some_values},
    {"--dm-file", nullptr, 2, "    --dm-file <fwork> <name> Read the framework properties of <fwork> from a file\n",
     [](Settings &s, Call c) {
       const char *fwork = c.values[0], *filename = c.values[1];
       if ((s.as10_helper->SupportFrameworkType(fwork) && !s.as10_helper->ParseFrameworkFile(fwork, filename)) ||
           (s.as11_helper->SupportFrameworkType(fwork) && !s.as11_helper->ParseFrameworkFile(fwork, filename))) {
         return CommandLine(c.cmd).Error("Failed to parse '%s' framework file '%s'\n", fwork, filename);
       }
       s.framework_filenames.push_back(filename);
       return OPTION_TAKEN;
     },
     missing_some_values},
    {nullptr, nullptr, 0, "  as11op1a/as11d10/as11rdd9:\n", nullptr},
    {"--seg", nullptr, 1, "    --seg <name>          Read the AS-11 segmentation from a file\n",
     [](Settings &s, Call c) {
       s.segmentation_filename = c.value();
       return OPTION_TAKEN;
     }},
    {"--spec-id", nullptr, 1,
     "    --spec-id <id>        Add the AS-11 specification identifier labels of 'as11-x1' to 'as11-x9'\n",
     [](Settings &s, Call c) { return c.Check(s.as11_helper->ParseSpecificationId(c.value())); }},
    {nullptr, nullptr, 0, "  avid:\n", nullptr},
    {"--project", nullptr, 1, "    --project <name>      Set the project name\n",
     [](Settings &s, Call c) {
       s.project_name = c.value();
       return OPTION_TAKEN;
     }},
    {"--tape", nullptr, 1, "    --tape <name>         Source tape name\n",
     [](Settings &s, Call c) {
       s.tape_name = c.value();
       return OPTION_TAKEN;
     }},
    {"--import", nullptr, 1, "    --import <name>       Source import name: a file:// URL or a file path\n",
     [](Settings &s, Call c) {
       s.import_name = c.value();
       return OPTION_TAKEN;
     }},
    {"--aux", nullptr, 1, "    --aux <hh:mm:sscff>   Up to 5 comma separated auxiliary timecodes\n",
     [](Settings &s, Call c) {
       const char *start = c.value();
       while (true) {
         const char *end = strchr(start, ',');
         s.aux_timecode_strs.push_back(end ? string(start, end - start) : string(start));
         if (!end) break;
         start = end + 1;
       }
       return OPTION_TAKEN;
     }},
    {"--comment", nullptr, 1, "    --comment <string>    Add a user comment\n",
     [](Settings &s, Call c) {
       s.user_comments["Comments"] = c.value();
       return OPTION_TAKEN;
     }},
    {"--desc", nullptr, 1, "    --desc <string>       Add a description\n",
     [](Settings &s, Call c) {
       s.user_comments["Descript"] = c.value();
       return OPTION_TAKEN;
     },
     missing_value_bare},
    {"--tag", nullptr, 2, "    --tag <name> <value>  Add a user comment with that name\n",
     [](Settings &s, Call c) {
       s.user_comments[c.values[0]] = c.values[1];
       return OPTION_TAKEN;
     },
     missing_some_values_bare},
    {"--locator", nullptr, 3,
     "    --locator <position> <comment> <color>\n"
     "                          Add a locator at <position> ('o?hh:mm:sscff'; a leading 'o' makes it an\n"
     "                          offset from the start) with <color> white, red, yellow, green, cyan, blue,\n"
     "                          magenta or black\n",
     [](Settings &s, Call c) {
       LocatorOption locator;
       locator.position_text = c.values[0];
       locator.position = 0;
       locator.comment = c.values[1];
       if (!parse_color(c.values[2], &locator.color))
         return CommandLine(c.cmd).Error("Failed to read --locator <color> value '%s'\n", c.values[2]);
       s.locators.push_back(locator);
       return OPTION_TAKEN;
     },
     missing_some_values_bare},
    {"--umid-type", nullptr, 1, "    --umid-type <type>    UMID type: uuid, aafsdk or old-aafsdk. Default aafsdk\n",
     [](Settings &s, Call c) { return c.Check(parse_avid_umid_type(c.value(), &s.umid_type)); }},
    {"--mp-created", nullptr, 1, "    --mp-created <tstamp> Set the material package creation date\n",
     [](Settings &s, Call c) {
       s.mp_created_set = true;
       return c.Check(parse_timestamp(c.value(), &s.mp_created));
     }},
    {"--psp-uid", nullptr, 1, "    --psp-uid <umid>      Set the tape or import source package UID\n",
     [](Settings &s, Call c) {
       s.psp_uid_set = true;
       return c.Check(parse_umid(c.value(), &s.psp_uid));
     }},
    {"--psp-created", nullptr, 1, "    --psp-created <tstamp> Set the tape or import source package creation date\n",
     [](Settings &s, Call c) {
       s.psp_created_set = true;
       return c.Check(parse_timestamp(c.value(), &s.psp_created));
     }},
    {"--allow-no-avci-head", nullptr, 0,
     "    --allow-no-avci-head  Allow AVC-Intra inputs without the sequence header\n",
     flag<&Settings::allow_no_avci_head>},
    {"--avid-gf", nullptr, 0, "    --avid-gf             Write growing files\n", flag<&Settings::avid_gf>},
    {"--avid-gf-dur", nullptr, 1, "    --avid-gf-dur <dur>   Growing files with this duration shown while they grow\n",
     [](Settings &s, Call c) {
       s.avid_gf = true;
       return read_count(c, &s.avid_gf_duration);
     }},
    {nullptr, nullptr, 0, "  op1a/avid:\n", nullptr},
    {"--force-no-avci-head", nullptr, 0,
     "    --force-no-avci-head  Strip the AVC-Intra sequence header from every frame\n",
     flag<&Settings::force_no_avci_head>},
    {nullptr, nullptr, 0, "  wave:\n", nullptr},
    {"--orig", nullptr, 1,
     "    --orig <name>         The originator in the bext chunk. Default '" DEFAULT_BEXT_ORIGINATOR "'\n",
     [](Settings &s, Call c) {
       s.originator = c.value();
       return OPTION_TAKEN;
     }},
    {nullptr, nullptr, 0, "\n", nullptr},
    {"--regtest", nullptr, 0, nullptr,
     [](Settings &, Call) {
       KIV_REGRESSION_TEST = true;
       return OPTION_TAKEN;
     }},
    {"--regtest-end", nullptr, 1, nullptr,
     [](Settings &s, Call c) {
       // only a valid count switches the mode on: the version line of the error is the plain one
       long long count;
       if (!parse_int(c.value(), &count) || count < 0) return c.Invalid();
       KIV_REGRESSION_TEST = true;
       s.regtest_end = count;
       return OPTION_TAKEN;
     }},
    {"--regtest-real", nullptr, 0, nullptr,
     [](Settings &s, Call) {
       KIV_REGRESSION_TEST = true;
       s.regtest_real = true;
       return OPTION_TAKEN;
     }},
    {"--wave-chunk-data", nullptr, 2, nullptr,
     [](Settings &s, Call c) {
       const char *id = c.values[1];
       size_t id_size = strlen(id);
       if (id_size == 0 || id_size > 4) {
         usage(c.cmd);
         fprintf(stderr, "Invalid Wave chunk id '%s' for option '%s'\n", id, c.option);
         return 1;
       }
       WaveChunkData data;
       data.filename = c.values[0];
       memset(data.id.id, ' ', sizeof(data.id.id));
       memcpy(data.id.id, id, id_size);
       s.wave_chunk_data.push_back(data);
       return OPTION_TAKEN;
     },
     missing_some_values_after_usage},
    {"--chna-audio-ids", nullptr, 1, nullptr,
     [](Settings &s, Call c) {
       s.chna_audio_ids_filename = c.value();
       return OPTION_TAKEN;
     },
     missing_some_values_after_usage},
};

// Phase 2: the input options, which set fields of the pending input record.
const Option<RawInput> INPUT_OPTIONS[] = {
    {nullptr, nullptr, 0, "Input Options (must precede the input to which it applies):\n", nullptr},
    {"-a", nullptr, 1, "  -a <n:d>                Override or set the image aspect ratio. Default is 16:9\n",
     [](RawInput &in, Call c) {
       int num, den;
       if (!parse_int_pair(c.value(), ':', &num, &den) || num <= 0 || den <= 0) return c.Invalid();
       in.aspect_ratio = {num, den};
       in.aspect_ratio_set = true;
       return OPTION_TAKEN;
     }},
    {"--bsar", nullptr, 0, "  --bsar                  D-10 only: write the aspect ratio into the video bitstream\n",
     [](RawInput &in, Call) {
       in.set_bs_aspect_ratio = true;
       return OPTION_TAKEN;
     }},
    {"--afd", nullptr, 1, "  --afd <value>           Active Format Descriptor code (1 to 255)\n",
     [](RawInput &in, Call c) {
       int afd;
       if (!parse_int(c.value(), &afd) || afd <= 0 || afd >= 256) return c.Invalid();
       in.afd = (uint8_t)afd;
       in.afd_set = true;
       return OPTION_TAKEN;
     }},
    {"-c", nullptr, 1, "  -c <depth>              Component depth for uncompressed, DV100 and RDD 36 video: 8 or 10\n",
     [](RawInput &in, Call c) {
       int depth;
       if (!parse_int(c.value(), &depth) || (depth != 8 && depth != 10)) return c.Invalid();
       in.component_depth = (uint32_t)depth;
       in.component_depth_set = true;
       return OPTION_TAKEN;
     }},
    {"--height", nullptr, 1,
     "  --height <value>        Input video height; uncompressed video default is the production aperture height\n",
     unsigned_field<&RawInput::input_height, nullptr, false>},
    {"--signal-std", nullptr, 1,
     "  --signal-std <value>    Signal standard: none, bt601, bt1358, st347, st274, st296, st349 or st428\n",
     [](RawInput &in, Call c) {
       return c.Check(in.signal_standard_set = parse_signal_standard(c.value(), &in.signal_standard));
     }},
    {"--frame-layout", nullptr, 1,
     "  --frame-layout <value>  Frame layout: fullframe, separatefield, singlefield, mixedfield or segmentedframe\n",
     [](RawInput &in, Call c) {
       return c.Check(in.frame_layout_set = parse_frame_layout(c.value(), &in.frame_layout));
     }},
    {"--field-dom", nullptr, 1, "  --field-dom <value>     Field dominance: 1 or 2\n",
     [](RawInput &in, Call c) {
       return c.Check(in.field_dominance_set = parse_field_dominance(c.value(), &in.field_dominance));
     }},
    {"--video-line-map", nullptr, 1,
     "  --video-line-map <value>\n"
     "                          Video line map: two line numbers separated by a ','\n",
     [](RawInput &in, Call c) {
       return c.Check(in.video_line_map_set = parse_video_line_map(c.value(), &in.video_line_map));
     }},
    {"--transfer-ch", nullptr, 1,
     "  --transfer-ch <value>   Transfer characteristic: a 'urn:smpte:ul:' label or bt470, bt709, st240, st274,\n"
     "                          bt1361, linear, dcdm, iec61966, bt2020, st2084 or hlg\n",
     [](RawInput &in, Call c) { return c.Check(in.transfer_ch_set = parse_transfer_ch(c.value(), &in.transfer_ch)); }},
    {"--coding-eq", nullptr, 1,
     "  --coding-eq <value>     Coding equations: a label or bt601, bt709, st240, ycgco, gbr or bt2020\n",
     [](RawInput &in, Call c) {
       return c.Check(in.coding_equations_set = parse_coding_equations(c.value(), &in.coding_equations));
     }},
    {"--color-prim", nullptr, 1,
     "  --color-prim <value>    Color primaries: a label or st170, bt470, bt709, bt2020, dcdm or p3\n",
     [](RawInput &in, Call c) {
       return c.Check(in.color_primaries_set = parse_color_primaries(c.value(), &in.color_primaries));
     }},
    {"--color-siting", nullptr, 1,
     "  --color-siting <value>  Color siting: cositing, horizmp, 3tap, quincunx, bt601, linealt, vertmp or unknown\n",
     [](RawInput &in, Call c) {
       return c.Check(in.color_siting_set = parse_color_siting(c.value(), &in.color_siting));
     }},
    {"--black-level", nullptr, 1, "  --black-level <value>   CDCI black reference level\n",
     unsigned_field<&RawInput::black_ref_level, &RawInput::black_ref_level_set, true>},
    {"--white-level", nullptr, 1, "  --white-level <value>   CDCI white reference level\n",
     unsigned_field<&RawInput::white_ref_level, &RawInput::white_ref_level_set, true>},
    {"--color-range", nullptr, 1, "  --color-range <value>   CDCI color range\n",
     unsigned_field<&RawInput::color_range, &RawInput::color_range_set, true>},
    {"--comp-max-ref", nullptr, 1, "  --comp-max-ref <value>  RGBA component maximum reference level\n",
     unsigned_field<&RawInput::component_max_ref, &RawInput::component_max_ref_set, true>},
    {"--comp-min-ref", nullptr, 1, "  --comp-min-ref <value>  RGBA component minimum reference level\n",
     unsigned_field<&RawInput::component_min_ref, &RawInput::component_min_ref_set, true>},
    {"--scan-dir", nullptr, 1, "  --scan-dir <value>      RGBA scanning direction\n",
     [](RawInput &in, Call c) {  // Stored as the low byte of the number, as given.
       unsigned int direction;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &direction)) return c.Invalid();
       in.scanning_direction = (uint8_t)direction;
       in.scanning_direction_set = true;
       return OPTION_TAKEN;
     }},
    {"--display-primaries", nullptr, 1,
     "  --display-primaries <value>\n"
     "                          Mastering display primaries: six unsigned integers separated by ','\n",
     [](RawInput &in, Call c) {
       return c.Check(in.mastering_display_primaries_set =
                          parse_three_color_primaries(c.value(), &in.mastering_display_primaries));
     }},
    {"--display-white-point", nullptr, 1,
     "  --display-white-point <value>\n"
     "                          Mastering display white point: two unsigned integers separated by ','\n",
     [](RawInput &in, Call c) {
       return c.Check(in.mastering_display_white_point_set =
                          parse_color_primary(c.value(), &in.mastering_display_white_point));
     }},
    {"--display-max-luma", nullptr, 1,
     "  --display-max-luma <value>\n"
     "                          Mastering display maximum luminance\n",
     unsigned_field<&RawInput::mastering_display_max_luminance, &RawInput::mastering_display_max_luminance_set, true>},
    {"--display-min-luma", nullptr, 1,
     "  --display-min-luma <value>\n"
     "                          Mastering display minimum luminance\n",
     unsigned_field<&RawInput::mastering_display_min_luminance, &RawInput::mastering_display_min_luminance_set, true>},
    {"--rdd36-opaque", nullptr, 0,
     "  --rdd36-opaque          Treat RDD 36 4444 video as opaque: the Alpha Sample Depth property is left out\n",
     [](RawInput &in, Call) {
       in.rdd36_opaque = true;
       in.rdd36_opaque_set = true;
       return OPTION_TAKEN;
     }},
    {"--active-width", nullptr, 1, "  --active-width <value>  Active area width\n",
     unsigned_field<&RawInput::active_width, &RawInput::active_width_set, true>},
    {"--active-height", nullptr, 1, "  --active-height <value> Active area height\n",
     unsigned_field<&RawInput::active_height, &RawInput::active_height_set, true>},
    {"--active-x-offset", nullptr, 1,
     "  --active-x-offset <value>\n"
     "                          Active area X offset\n",
     unsigned_field<&RawInput::active_x_offset, &RawInput::active_x_offset_set, true>},
    {"--active-y-offset", nullptr, 1,
     "  --active-y-offset <value>\n"
     "                          Active area Y offset\n",
     unsigned_field<&RawInput::active_y_offset, &RawInput::active_y_offset_set, true>},
    {"--display-f2-offset", nullptr, 1,
     "  --display-f2-offset <value>\n"
     "                          Default Display F2 Offset when the essence gives none\n",
     [](RawInput &in, Call c) {
       int offset;
       if (!parse_int(c.value(), &offset)) return c.Invalid();
       in.display_f2_offset = offset;
       in.display_f2_offset_set = true;
       return OPTION_TAKEN;
     }},
    {"--center-cut-4-3", nullptr, 0, "  --center-cut-4-3        Add the Alternative Center Cut 4:3 label\n",
     [](RawInput &in, Call) {
       in.center_cut_4_3 = true;
       in.center_cut_4_3_set = true;
       return OPTION_TAKEN;
     }},
    {"--center-cut-14-9", nullptr, 0, "  --center-cut-14-9       Add the Alternative Center Cut 14:9 label\n",
     [](RawInput &in, Call) {
       in.center_cut_14_9 = true;
       in.center_cut_14_9_set = true;
       return OPTION_TAKEN;
     }},
    {"-s", nullptr, 1, "  -s <bps>                Audio sampling rate numerator for raw pcm. Default 48000\n",
     [](RawInput &in, Call c) {
       unsigned int rate;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &rate) || rate == 0 || rate > INT32_MAX)
         return c.Invalid();
       in.sampling_rate = {(int32_t)rate, 1};
       return OPTION_TAKEN;
     }},
    {"-q", nullptr, 1,
     "  -q <bps>                Audio quantization bits per sample for raw pcm. Either 16 or 24. Default 16\n",
     [](RawInput &in, Call c) {
       int bits;
       if (!parse_int(c.value(), &bits) || (bits != 16 && bits != 24)) return c.Invalid();
       in.bits_per_sample = (uint32_t)bits;
       return OPTION_TAKEN;
     }},
    {"--audio-chan", nullptr, 1, "  --audio-chan <count>    Audio channel count for raw pcm. Default 1\n",
     [](RawInput &in, Call c) {
       unsigned int channels;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &channels) || channels == 0) return c.Invalid();
       in.channel_count = channels;
       return OPTION_TAKEN;
     }},
    {"--locked", nullptr, 1,
     "  --locked <bool>         Indicate that the number of audio samples is locked to the video. Either true or false\n",
     [](RawInput &in, Call c) { return c.Check(in.locked_set = parse_bool(c.value(), &in.locked)); }},
    {"--audio-ref", nullptr, 1,
     "  --audio-ref <level>     Audio reference level, number of dBm for 0VU (-128 to 127)\n",
     [](RawInput &in, Call c) {
       in.audio_ref_level_set = true;
       return read_level(c, &in.audio_ref_level);
     }},
    {"--dial-norm", nullptr, 1,
     "  --dial-norm <value>     Gain to be applied to normalize perceived loudness of the clip (-128 to 127)\n",
     [](RawInput &in, Call c) {
       in.dial_norm_set = true;
       return read_level(c, &in.dial_norm);
     }},
    {"--ref-image-edit-rate", nullptr, 1,
     "  --ref-image-edit-rate <rate>\n"
     "                          Reference Image Edit Rate of the sound descriptor\n",
     [](RawInput &in, Call c) {
       return c.Check(in.ref_image_edit_rate_set = parse_frame_rate(c.value(), &in.ref_image_edit_rate));
     }},
    {"--ref-audio-align-level", nullptr, 1,
     "  --ref-audio-align-level <value>\n"
     "                          Reference Audio Alignment Level of the sound descriptor\n",
     [](RawInput &in, Call c) {  // Stored as the low byte of the number, as given.
       int number;
       if (!parse_int(c.value(), &number)) return c.Invalid();
       in.ref_audio_align_level = (int8_t)(uint8_t)number;
       in.ref_audio_align_level_set = true;
       return OPTION_TAKEN;
     }},
    {"--off", nullptr, 1, "  --off <bytes>           Skip <bytes> at the start of the next input file\n",
     [](RawInput &in, Call c) { return read_count(c, &in.file_start_offset); }},
    {"--maxlen", nullptr, 1,
     "  --maxlen <bytes>        Maximum number of essence data bytes to read from the next input file\n",
     [](RawInput &in, Call c) {
       long long bytes;
       if (!parse_int(c.value(), &bytes) || bytes <= 0) return c.Invalid();
       in.max_length = bytes;
       return OPTION_TAKEN;
     }},
    {"--fill-pattern-gaps", nullptr, 0,
     "  --fill-pattern-gaps     Fill gaps in a numbered file sequence by repeating the file before the gap\n",
     [](RawInput &in, Call) {
       in.fill_pattern_gaps = true;
       return OPTION_TAKEN;
     }},
    {"--track-num", nullptr, 1,
     "  --track-num <num>       Set the output track number. Default is the last track number of the same kind plus 1\n",
     [](RawInput &in, Call c) {
       unsigned int number;
       if (!is_unsigned_text(c.value()) || !parse_int(c.value(), &number)) return c.Invalid();
       in.track_number = number;
       in.track_number_set = true;
       return OPTION_TAKEN;
     }},
    {"--avci-guess", nullptr, 1,
     "  --avci-guess <i/p>      Guess interlaced (i) or progressive (p) AVC-Intra for 1080p25/i50 and 1080p30/i60\n"
     "                          frame sizes instead of using the H.264 frame_mbs_only_flag\n",
     [](RawInput &in, Call c) {
       const char *value = c.value();
       if (strcmp(value, "i") != 0 && strcmp(value, "p") != 0) return c.Invalid();
       in.avci_guess_interlaced = value[0] == 'i';
       in.avci_guess_progressive = value[0] == 'p';
       return OPTION_TAKEN;
     }},
    {"--fixed-size", nullptr, 0,
     "  --fixed-size            D-10 frames have a fixed size: only the first frame is parsed\n",
     [](RawInput &in, Call) {
       in.d10_fixed_frame_size = true;
       return OPTION_TAKEN;
     }},
    {"--vc2-mode", nullptr, 1,
     "  --vc2-mode <mode>       VC-2 wrapping mode: 0 passes the input through, 1 (the default) also removes\n"
     "                          auxiliary and padding data and completes the sequence in each frame\n",
     [](RawInput &in, Call c) { return c.Check(parse_vc2_mode(c.value(), &in.vc2_mode_flags)); }},
    {"--no-chna-chunk", nullptr, 0, "  --no-chna-chunk         Do not carry the input's 'chna' chunk across\n",
     [](RawInput &in, Call) {
       in.no_chna_chunk = true;
       return OPTION_TAKEN;
     }},
    {"--trk-out-start", nullptr, 1,
     "  --trk-out-start <offset>\n"
     "                          AS-02: the output start offset (precharge) of the track\n",
     [](RawInput &in, Call c) { return read_count(c, &in.output_start_offset); }},
    {"--trk-out-end", nullptr, 1, "  --trk-out-end <offset>  AS-02: the output end offset (rollout) of the track\n",
     [](RawInput &in, Call c) { return read_count(c, &in.output_end_offset); }},
    {"--anc-const", nullptr, 1, "  --anc-const <size>      Set the constant ANC data frame <size>\n",
     [](RawInput &in, Call c) {
       return c.Check(is_unsigned_text(c.value()) && parse_int(c.value(), &in.anc_const_size));
     }},
    {"--vbi-const", nullptr, 1, "  --vbi-const <size>      Set the constant VBI data frame <size>\n",
     [](RawInput &in, Call c) {
       return c.Check(is_unsigned_text(c.value()) && parse_int(c.value(), &in.vbi_const_size));
     }},
    {"--klv", nullptr, 1,
     "  --klv <key>             Essence is wrapped in KLV. The <key> value is a 32 hex digit key, an\n"
     "                          8 hex digit track number (optionally prefixed by '0x') or 's', meaning\n"
     "                          the key is read from the file\n",
     [](RawInput &in, Call c) {
       in.parse_klv = true;
       return c.Check(parse_klv_opt(c.value(), &in.klv_key, &in.klv_track_num));
     }},
    {"--width", nullptr, 1, nullptr, unsigned_field<&RawInput::input_width, nullptr, false>},
    {"--wave-chunks", nullptr, 1, nullptr,
     [](RawInput &in, Call c) {
       if (!parse_wave_chunk_refs(c.value(), in.wave_chunk_refs)) return invalid_value_after_usage(c, c.value());
       return OPTION_TAKEN;
     },
     missing_value_after_usage},
    {"--adm-wave-chunk", nullptr, 1, nullptr,
     [](RawInput &in, Call c) {
       if (!parse_adm_wave_chunk_ref(c.value(), in.wave_chunk_refs)) return invalid_value_after_usage(c, c.value());
       return OPTION_TAKEN;
     },
     missing_value_after_usage},
    {nullptr, nullptr, 0, "\n", nullptr},
};

// Phase 2: the input type options, each closing a group of input options, and the notes at the
// end of the usage text.
const Option<InputGroups> INPUT_TYPE_OPTIONS[] = {
    {nullptr, nullptr, 0, "Inputs:\n", nullptr},
    {"--dv", nullptr, 1, "  --dv <name>             Raw DV video input file (25, 50 or 100 Mbps)\n",
     add_input<DV_ESSENCE_GROUP, Unknown>, missing_input},
    {"--iecdv25", nullptr, 1, "  --iecdv25 <name>        Raw IEC DV 25 video input file\n",
     add_input<NO_ESSENCE_GROUP, IEC_DV_25>, missing_input},
    {"--dvbased25", nullptr, 1, "  --dvbased25 <name>      Raw DV-Based DV 25 video input file\n",
     add_input<NO_ESSENCE_GROUP, DV_Based_DV_25>, missing_input},
    {"--dv50", nullptr, 1, "  --dv50 <name>           Raw DV 50 video input file\n", add_input<NO_ESSENCE_GROUP, DV_50>,
     missing_input},
    {"--dv100_1080i", nullptr, 1, "  --dv100_1080i <name>    Raw DV 100 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, DV_100_1080i>, missing_input},
    {"--dv100_720p", nullptr, 1, "  --dv100_720p <name>     Raw DV 100 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, DV_100_720p>, missing_input},
    {"--d10", nullptr, 1, "  --d10 <name>            Raw D10 video input file (30, 40 or 50 Mbps)\n",
     add_input<D10_ESSENCE_GROUP, Unknown>, missing_input},
    {"--d10_30", nullptr, 1, "  --d10_30 <name>         Raw D10 30Mbps video input file\n",
     add_input<NO_ESSENCE_GROUP, D10_30>, missing_input},
    {"--d10_40", nullptr, 1, "  --d10_40 <name>         Raw D10 40Mbps video input file\n",
     add_input<NO_ESSENCE_GROUP, D10_40>, missing_input},
    {"--d10_50", nullptr, 1, "  --d10_50 <name>         Raw D10 50Mbps video input file\n",
     add_input<NO_ESSENCE_GROUP, D10_50>, missing_input},
    {"--avci", nullptr, 1, "  --avci <name>           Raw AVC-Intra video input file (50, 100 or 200 Mbps)\n",
     add_input<AVCI_ESSENCE_GROUP, Unknown>, missing_input},
    {"--avci200_1080i", nullptr, 1, "  --avci200_1080i <name>  Raw AVC-Intra 200 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_200_1080i>, missing_input},
    {"--avci200_1080p", nullptr, 1, "  --avci200_1080p <name>  Raw AVC-Intra 200 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_200_1080p>, missing_input},
    {"--avci200_720p", nullptr, 1, "  --avci200_720p <name>   Raw AVC-Intra 200 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_200_720p>, missing_input},
    {"--avci100_1080i", nullptr, 1, "  --avci100_1080i <name>  Raw AVC-Intra 100 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_100_1080i>, missing_input},
    {"--avci100_1080p", nullptr, 1, "  --avci100_1080p <name>  Raw AVC-Intra 100 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_100_1080p>, missing_input},
    {"--avci100_720p", nullptr, 1, "  --avci100_720p <name>   Raw AVC-Intra 100 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_100_720p>, missing_input},
    {"--avci50_1080i", nullptr, 1, "  --avci50_1080i <name>   Raw AVC-Intra 50 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_50_1080i>, missing_input},
    {"--avci50_1080p", nullptr, 1, "  --avci50_1080p <name>   Raw AVC-Intra 50 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_50_1080p>, missing_input},
    {"--avci50_720p", nullptr, 1, "  --avci50_720p <name>    Raw AVC-Intra 50 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, AVCI_50_720p>, missing_input},
    {"--avc", nullptr, 1, "  --avc <name>            Raw AVC video input file\n", add_input<AVC_ESSENCE_GROUP, Unknown>,
     missing_input},
    {"--avc_baseline", nullptr, 1, "  --avc_baseline <name>   Raw AVC Baseline profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Baseline>, missing_input},
    {"--avc_constr_baseline", nullptr, 1,
     "  --avc_constr_baseline <name> Raw AVC Constrained Baseline profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Constrained_Baseline>, missing_input},
    {"--avc_main", nullptr, 1, "  --avc_main <name>       Raw AVC Main profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Main>, missing_input},
    {"--avc_extended", nullptr, 1, "  --avc_extended <name>   Raw AVC Extended profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_Extended>, missing_input},
    {"--avc_high", nullptr, 1, "  --avc_high <name>       Raw AVC High profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High>, missing_input},
    {"--avc_high_10", nullptr, 1, "  --avc_high_10 <name>    Raw AVC High 10 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_10>, missing_input},
    {"--avc_high_422", nullptr, 1, "  --avc_high_422 <name>   Raw AVC High 422 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_422>, missing_input},
    {"--avc_high_444", nullptr, 1, "  --avc_high_444 <name>   Raw AVC High 444 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_444>, missing_input},
    {"--avc_high_10_intra", nullptr, 1, "  --avc_high_10_intra <name> Raw AVC High 10 Intra profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_10_Intra>, missing_input},
    {"--avc_high_422_intra", nullptr, 1,
     "  --avc_high_422_intra <name> Raw AVC High 422 Intra profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_422_Intra>, missing_input},
    {"--avc_high_444_intra", nullptr, 1,
     "  --avc_high_444_intra <name> Raw AVC High 444 Intra profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_High_444_Intra>, missing_input},
    {"--avc_cavlc_444", nullptr, 1, "  --avc_cavlc_444 <name>  Raw AVC CAVLC 444 profile video input file\n",
     add_input<NO_ESSENCE_GROUP, AVC_CAVLC_444_Intra>, missing_input},
    {"--unc", nullptr, 1, "  --unc <name>            Raw uncompressed SD UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_SD>, missing_input},
    {"--unc_1080i", nullptr, 1, "  --unc_1080i <name>      Raw uncompressed HD 1080i UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_HD_1080i>, missing_input},
    {"--unc_1080p", nullptr, 1, "  --unc_1080p <name>      Raw uncompressed HD 1080p UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_HD_1080p>, missing_input},
    {"--unc_720p", nullptr, 1, "  --unc_720p <name>       Raw uncompressed HD 720p UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_HD_720p>, missing_input},
    {"--unc_3840", nullptr, 1, "  --unc_3840 <name>       Raw uncompressed UHD 3840x2160 UYVY 422 video input file\n",
     add_input<NO_ESSENCE_GROUP, Unc_UHD_3840>, missing_input},
    {"--avid_alpha", nullptr, 1, "  --avid_alpha <name>     Raw Avid alpha component SD video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_SD>, missing_input},
    {"--avid_alpha_1080i", nullptr, 1,
     "  --avid_alpha_1080i <name> Raw Avid alpha component HD 1080i video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_HD_1080i>, missing_input},
    {"--avid_alpha_1080p", nullptr, 1,
     "  --avid_alpha_1080p <name> Raw Avid alpha component HD 1080p video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_HD_1080p>, missing_input},
    {"--avid_alpha_720p", nullptr, 1, "  --avid_alpha_720p <name> Raw Avid alpha component HD 720p video input file\n",
     add_input<NO_ESSENCE_GROUP, Avid_Unc_Alpha_HD_720p>, missing_input},
    {"--mpeg2lg", nullptr, 1, "  --mpeg2lg <name>        Raw MPEG-2 Long GOP video input file\n",
     add_input<MPEG2LG_ESSENCE_GROUP, Unknown>, missing_input},
    {"--mpeg2lg_422p_ml_576i", nullptr, 1,
     "  --mpeg2lg_422p_ml_576i <name>, --mpeg2lg_mp_ml_576i <name>, --mpeg2lg_422p_hl_1080i <name>,\n"
     "  --mpeg2lg_422p_hl_1080p <name>, --mpeg2lg_422p_hl_720p <name>, --mpeg2lg_mp_hl_1920_1080i <name>,\n"
     "  --mpeg2lg_mp_hl_1920_1080p <name>, --mpeg2lg_mp_hl_1440_1080i <name>,\n"
     "  --mpeg2lg_mp_hl_1440_1080p <name>, --mpeg2lg_mp_hl_720p <name>, --mpeg2lg_mp_h14_1080i <name>,\n"
     "  --mpeg2lg_mp_h14_1080p <name>\n"
     "                          Raw MPEG-2 Long GOP video input file of that profile, level and format\n",
     add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_ML_576i>, missing_input},
    {"--mpeg2lg_mp_ml_576i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_ML_576i>,
     missing_input},
    {"--mpeg2lg_422p_hl_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_HL_1080i>,
     missing_input},
    {"--mpeg2lg_422p_hl_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_HL_1080p>,
     missing_input},
    {"--mpeg2lg_422p_hl_720p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_422P_HL_720p>,
     missing_input},
    {"--mpeg2lg_mp_hl_1920_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1920_1080i>,
     missing_input},
    {"--mpeg2lg_mp_hl_1920_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1920_1080p>,
     missing_input},
    {"--mpeg2lg_mp_hl_1440_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1440_1080i>,
     missing_input},
    {"--mpeg2lg_mp_hl_1440_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_1440_1080p>,
     missing_input},
    {"--mpeg2lg_mp_hl_720p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_HL_720p>,
     missing_input},
    {"--mpeg2lg_mp_h14_1080i", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_H14_1080i>,
     missing_input},
    {"--mpeg2lg_mp_h14_1080p", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MPEG_2_Long_GOP_MP_H14_1080p>,
     missing_input},
    {"--mjpeg21", nullptr, 1,
     "  --mjpeg21 <name>, --mjpeg31 <name>, --mjpeg101 <name>, --mjpeg201 <name>, --mjpeg41m <name>,\n"
     "  --mjpeg101m <name>, --mjpeg151s <name>\n"
     "                          Raw Avid MJPEG video input file of that resolution\n",
     add_input<NO_ESSENCE_GROUP, MJPEG_2_1>, missing_input},
    {"--mjpeg31", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_3_1>, missing_input},
    {"--mjpeg101", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_10_1>, missing_input},
    {"--mjpeg201", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_20_1>, missing_input},
    {"--mjpeg41m", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_4_1_M>, missing_input},
    {"--mjpeg101m", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_10_1_M>, missing_input},
    {"--mjpeg151s", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, MJPEG_15_1_S>, missing_input},
    {"--jxs_rgba", nullptr, 1, "  --jxs_rgba <name>       Raw JPEG XS RGBA video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEGXS_RGBA, PATTERN_INPUT>, missing_input_after_usage},
    {"--jxs_cdci", nullptr, 1, "  --jxs_cdci <name>       Raw JPEG XS CDCI video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEGXS_CDCI, PATTERN_INPUT>, missing_input_after_usage},
    {"--rdd36_422_proxy", nullptr, 1,
     "  --rdd36_422_proxy <name>, --rdd36_422_lt <name>, --rdd36_422 <name>, --rdd36_422_hq <name>,\n"
     "  --rdd36_4444 <name>, --rdd36_4444_xq <name>\n"
     "                          Raw RDD-36 video input file of that profile\n",
     add_input<NO_ESSENCE_GROUP, RDD36_422_Proxy>, missing_input},
    {"--rdd36_422_lt", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_422_LT>, missing_input},
    {"--rdd36_422", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_422>, missing_input},
    {"--rdd36_422_hq", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_422_HQ>, missing_input},
    {"--rdd36_4444", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_4444>, missing_input},
    // "--rdd36_4444_hq" is another name, kept so that command lines that use it still work; the
    // usage text leaves it out
    {"--rdd36_4444_xq", "--rdd36_4444_hq", 1, nullptr, add_input<NO_ESSENCE_GROUP, RDD36_4444_XQ>, missing_input},
    {"--j2c_cdci", nullptr, 1, "  --j2c_cdci <name>       Raw JPEG 2000 codestream CDCI video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEG2000_CDCI, PATTERN_INPUT>, missing_input},
    {"--j2c_rgba", nullptr, 1, "  --j2c_rgba <name>       Raw JPEG 2000 codestream RGBA video input file\n",
     add_input<NO_ESSENCE_GROUP, JPEG2000_RGBA, PATTERN_INPUT>, missing_input},
    {"--vc2", nullptr, 1, "  --vc2 <name>            Raw VC2 video input file\n", add_input<NO_ESSENCE_GROUP, VC2>,
     missing_input},
    {"--vc3", nullptr, 1, "  --vc3 <name>            Raw VC3/DNxHD video input file\n",
     add_input<VC3_ESSENCE_GROUP, Unknown>, missing_input},
    {"--vc3_1080p_1235", nullptr, 1,
     "  --vc3_1080p_1235 <name>, --vc3_1080p_1237 <name>, --vc3_1080p_1238 <name>, --vc3_1080i_1241 <name>,\n"
     "  --vc3_1080i_1242 <name>, --vc3_1080i_1243 <name>, --vc3_1080i_1244 <name>, --vc3_720p_1250 <name>,\n"
     "  --vc3_720p_1251 <name>, --vc3_720p_1252 <name>, --vc3_1080p_1253 <name>, --vc3_720p_1258 <name>,\n"
     "  --vc3_1080p_1259 <name>, --vc3_1080i_1260 <name>, --vc3_dnxhr_444 <name>, --vc3_dnxhr_hqx <name>,\n"
     "  --vc3_dnxhr_hq <name>, --vc3_dnxhr_sq <name>, --vc3_dnxhr_lb <name>\n"
     "                          Raw VC3/DNxHD video input file of that compression id\n",
     add_input<NO_ESSENCE_GROUP, VC3_1080p_1235>, missing_input},
    {"--vc3_1080p_1237", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1237>, missing_input},
    {"--vc3_1080p_1238", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1238>, missing_input},
    {"--vc3_1080i_1241", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1241>, missing_input},
    {"--vc3_1080i_1242", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1242>, missing_input},
    {"--vc3_1080i_1243", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1243>, missing_input},
    {"--vc3_1080i_1244", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1244>, missing_input},
    {"--vc3_720p_1250", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1250>, missing_input},
    {"--vc3_720p_1251", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1251>, missing_input},
    {"--vc3_720p_1252", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1252>, missing_input},
    {"--vc3_1080p_1253", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1253>, missing_input},
    {"--vc3_720p_1258", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_720p_1258>, missing_input},
    {"--vc3_1080p_1259", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080p_1259>, missing_input},
    {"--vc3_1080i_1260", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_1080i_1260>, missing_input},
    {"--vc3_dnxhr_444", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_444>, missing_input},
    {"--vc3_dnxhr_hqx", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_HQX>, missing_input},
    {"--vc3_dnxhr_hq", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_HQ>, missing_input},
    {"--vc3_dnxhr_sq", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_SQ>, missing_input},
    {"--vc3_dnxhr_lb", nullptr, 1, nullptr, add_input<NO_ESSENCE_GROUP, VC3_DNXHR_LB>, missing_input},
    {"--pcm", nullptr, 1, "  --pcm <name>            Raw PCM audio input file\n", add_input<NO_ESSENCE_GROUP, WAVE_PCM>,
     missing_input},
    {"--wave", nullptr, 1, "  --wave <name>           Wave PCM audio input file\n",
     add_input<NO_ESSENCE_GROUP, WAVE_PCM, WAVE_INPUT>, missing_input},
    {"--anc", nullptr, 1,
     "  --anc <name>            Raw ST 436 Ancillary data. Requires the --anc-const or --klv option\n",
     add_input<NO_ESSENCE_GROUP, ANC_Data>, missing_input},
    {"--vbi", nullptr, 1,
     "  --vbi <name>            Raw ST 436 Vertical Blanking Interval data. Requires the --vbi-const or\n"
     "                          --klv option\n",
     add_input<NO_ESSENCE_GROUP, VBI_Data>, missing_input},
    {"--tt", nullptr, 1, "  --tt <manifest>         Timed Text manifest file\n",
     add_input<NO_ESSENCE_GROUP, Timed_Text>, missing_input},
    {nullptr, nullptr, 0, "\n", nullptr},
    {nullptr, nullptr, 0,
     "  The --j2c_* and --jxs_* inputs take a numbered file sequence where <name> holds one integer\n", nullptr},
    {nullptr, nullptr, 0, "  conversion such as %d or %06d, one frame per file\n", nullptr},
    {nullptr, nullptr, 0, "\n", nullptr},
    {nullptr, nullptr, 0, "Notes:\n", nullptr},
    {nullptr, nullptr, 0, " - <tstamp> is one of the following forms:\n", nullptr},
    {nullptr, nullptr, 0, "     'now' for the current date and time\n", nullptr},
    {nullptr, nullptr, 0, "     YYYY-MM-DDThh:mm:ss:qm where qm is in units of 1/250th second\n", nullptr},
    {nullptr, nullptr, 0,
     " - <uuid> is 32 hexadecimal digits, optionally prefixed by 'urn:uuid:' and with '-' and '.' between\n", nullptr},
    {nullptr, nullptr, 0, "   bytes\n", nullptr},
    {nullptr, nullptr, 0,
     " - The filename pattern variables are {type}, {mp_uuid}, {mp_umid}, {fp_uuid} and {fp_umid}; a\n", nullptr},
    {nullptr, nullptr, 0, "   variable written with an upper case first letter gives its value in upper case\n",
     nullptr},
    {nullptr, nullptr, 0, " - The track map <expr> is 'mono', 'stereo', 'singlemca' or a definition:\n", nullptr},
    {nullptr, nullptr, 0,
     "     groups separated by ';'. A group starting with 'm' maps each of its channels to a mono track,\n", nullptr},
    {nullptr, nullptr, 0,
     "     any other group maps all its channels to one track. A group holds input channel numbers\n", nullptr},
    {nullptr, nullptr, 0, "     (counted from 0 over all audio inputs), ranges '<first>-<last>' and silence channels\n",
     nullptr},
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, silence_channels_usage},
    {nullptr, nullptr, 0, "     mapped so far\n", nullptr},
    {nullptr, nullptr, 0, "   Examples:\n", nullptr},
    {nullptr, nullptr, 0, "     '0,1;2,3' gives 2 stereo tracks, 'm0-3' gives 4 mono tracks,\n", nullptr},
    {nullptr, nullptr, 0, "     '0-5;mx' gives a 6 channel track and a mono track for each remaining channel,\n",
     nullptr},
    {nullptr, nullptr, 0, "     '0,s1' gives a stereo track whose second channel is silent\n", nullptr},
};

const OptionTable<Settings> GENERAL_TABLE(GENERAL_OPTIONS, WRAP_ERRORS);
const OptionTable<RawInput> INPUT_TABLE(INPUT_OPTIONS, WRAP_ERRORS);
const OptionTable<InputGroups> INPUT_TYPE_TABLE(INPUT_TYPE_OPTIONS, WRAP_ERRORS);

}  // namespace

void usage_ref(const char *cmd) {
  fprintf(stderr, "%s\n", get_zur_version_info(ZUR_NAME).c_str());
  fprintf(stderr, "Run '%s -h' to show detailed commandline usage.\n", strip_path(cmd).c_str());
  fprintf(stderr, "\n");
}

void usage(const char *cmd) {
  printf("%s\n", get_zur_version_info(ZUR_NAME).c_str());
  printf("Create MXF files from raw essence files\n");
  printf("\n");
  printf("Usage: %s <<Options>> [<<Input Options>> <Input>]+\n", strip_path(cmd).c_str());
  GENERAL_TABLE.PrintUsage();
  INPUT_TABLE.PrintUsage();
  INPUT_TYPE_TABLE.PrintUsage();
}

int read_general_options(int argc, char **argv, int *index, Settings *settings, TrackMapper *track_mapper) {
  settings->track_mapper = track_mapper;
  for (*index = 1; *index < argc; (*index)++) {
    int result = GENERAL_TABLE.Read(*settings, argc, argv, index);
    if (result == OPTION_NOT_TAKEN) break;
    if (result != OPTION_TAKEN) return result;
  }
  return -1;
}

int read_inputs(int argc, char **argv, int *index, vector<RawInput> *inputs) {
  InputGroups groups;
  init_input(&groups.pending);
  groups.inputs = inputs;
  int result = OPTION_TAKEN;
  for (; *index < argc; (*index)++) {
    result = INPUT_TABLE.Read(groups.pending, argc, argv, index);
    if (result == OPTION_NOT_TAKEN) result = INPUT_TYPE_TABLE.Read(groups, argc, argv, index);
    if (result != OPTION_TAKEN) break;
  }
  clear_input(&groups.pending);  // input options after the last input are dropped
  return result == OPTION_NOT_TAKEN ? -1 : result;
}

int check_settings(int argc, char **argv, int index, const vector<RawInput> &inputs, Settings *settings) {
  CommandLine cmdline(argv[0]);
  if (index < argc) return cmdline.Error("Unknown Input Option '%s'\n", argv[index]);
  if (inputs.empty()) return cmdline.Error("No raw inputs given\n");
  string clip_type_str = clip_type_to_string(settings->clip_type, settings->clip_sub_type);
  if ((settings->clip_type == AS02_CLIP_TYPE || settings->clip_type == AVID_CLIP_TYPE) &&
      uses_filename_pattern_variables(settings->output_name)) {
    return cmdline.Error("Clip type '%s' does not support output filename pattern variables\n", clip_type_str.c_str());
  }
  if (!settings->frame_rate_set) settings->frame_rate = settings->default_frame_rate;
  if (settings->clip_sub_type == AS10_CLIP_SUB_TYPE) {
    // the shim can come from "--shim-name" or from the framework's own "ShimName" property
    const char *shim_name = settings->as10_helper->GetShimName();
    if (!shim_name) return cmdline.Error("Set required 'ShimName' property for as10 output");
    settings->as10_shim = get_as10_shim(shim_name);
  }
  if (!settings->product_info_set) {
    settings->company_name = get_kiv_company_name();
    settings->product_name = get_kiv_library_name();
    settings->product_version = get_kiv_mxf_product_version();
    settings->version_string = get_kiv_mxf_version_string();
    settings->product_uid = get_kiv_product_uid();
  }
  if (!settings->track_mca_labels.empty() && settings->clip_type != OP1A_CLIP_TYPE &&
      settings->clip_type != RDD9_CLIP_TYPE) {
    return cmdline.Error(
        "Clip type '%s' takes no MCA audio labels: '--track-mca-labels' is for OP-1A and RDD 9 clips\n",
        clip_type_str.c_str());
  }
  if (settings->clip_wrap && (settings->clip_type != OP1A_CLIP_TYPE || settings->clip_sub_type == AS11_CLIP_SUB_TYPE)) {
    fprintf(stderr, "Ignoring unsupported --clip-wrap option\n");
    settings->clip_wrap = false;
  }
  return -1;
}
