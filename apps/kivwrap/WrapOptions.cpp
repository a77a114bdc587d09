/*
 * Reads the general options of the command line into a Settings, prints the usage text, and checks
 * the settings once the inputs are known. GENERAL_OPTIONS joins the names, value count, usage text
 * and handler of an option in one row, so that parsing and help work from the same list.
 * read_general_options runs first and leaves the index at the first argument the table does not
 * take, where the input options start. check_settings runs after the inputs have been read,
 * because it needs them and the final clip type. Both give -1 to carry on and any other value as
 * the exit code.
 */
#include "apps/kivwrap/WrapOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "apps/kivwrap/RunMessages.h"
#include "apps/kivwrap/WrapErrors.h"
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

using Call = const OptionCall &;

// A rate of no frames, or one that did not fit the rational's signed fields, counts no time.
bool is_frame_rate(mxfRational rate) { return rate.numerator > 0 && rate.denominator > 0; }

// The member pointer is a template argument, so each bool field gets an ordinary function of its
// own that can stand in a table row. Such an option only switches on: giving it twice changes
// nothing, and no option of this form switches a field off.
template <bool Settings::*FIELD>
int flag(Settings &settings, const OptionCall &) {
  settings.*FIELD = true;
  return OPTION_TAKEN;
}

// The computed parts of the usage text.
string avci_header_formats_usage() {
  string text;
  // The number shown before a format is its index in the library's list, which is the value that
  // <format> takes.
  for (size_t i = 0; i < get_num_avci_header_formats(); i++) {
    char index[32];
    // Width 2 keeps the names aligned once the index has two digits: " 9: " and "10: ".
    snprintf(index, sizeof(index), "%2zu", i);
    text += string("                              ") + index + ": " + get_avci_header_format_string(i) + "\n";
  }
  return text +
         "                          <file> is the file holding the headers, 512 bytes per format in list order\n"
         "                          <offset> is the byte offset in the file of the first header\n";
}

string ps_avci_headers_usage() {
  string text =
      "  --ps-avcihead           Use the built-in Panasonic AVC-Intra sequence header data for these formats:\n"
      "                              ";
  for (size_t i = 0; i < get_num_ps_avci_header_formats(); i++) {
    // Puts four names on a line: the separator before names 4, 8 and so on breaks the line and
    // indents, the others are a comma and a blank. The first name needs none, because the text
    // already ends with the indent.
    if (i > 0) text += i % 4 == 0 ? ",\n                              " : ", ";
    text += get_ps_avci_header_format_string(i);
  }
  return text + "\n";
}

string as02_shim_name_usage() {
  return string("    --shim-name <name>    Set the ShimName element value in shim.xml. Default is '") +
         DEFAULT_SHIM_NAME + "'\n";
}

string shim_id_usage() {
  return string("    --shim-id <id>        Set the ShimID element value in shim.xml. Default is '") + DEFAULT_SHIM_ID +
         "'\n";
}

string shim_annot_usage() {
  return string("    --shim-annot <str>    Set the AnnotationText element value in shim.xml. Default is '") +
         DEFAULT_SHIM_ANNOTATION + "'\n";
}

string as10_shim_name_usage() {
  return "    --shim-name <name>    The AS-10 shim; required. The known shims are: " + get_as10_shim_names() + "\n";
}

// Phase 1: the general options, in the order of the usage text; the options that the usage text
// leaves out come last.
const Option<Settings> GENERAL_OPTIONS[] = {
    {nullptr, nullptr, 0, "Options (* means option is required):\n", nullptr},
    {"--help", "-h", 0, "  -h | --help             Show usage and exit\n", show_usage<Settings>},
    {"--version", "-v", 0, "  -v | --version          Print version info\n",
     [](Settings &s, Call c) {
       // When the version was asked for alone and has been printed, 0 ends the run as a successful
       // exit code. Otherwise the request is only noted and the reading goes on, so that the other
       // options still take effect.
       if (print_version_alone(c)) return 0;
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
       // The sign test has to come first: "-1" is refused before the parser could wrap it to a
       // large unsigned number.
       return c.Check(is_unsigned_text(c.value()) && parse_log_level(c.value(), &s.log_level));
     }},
    {"-t", nullptr, 1,
     "  -t <type>               Clip type: as02, op1a, imf, avid, d10, rdd9, as10, as11op1a, as11d10, as11rdd9 or wave.\n"
     "                          Default is op1a\n",
     [](Settings &s, Call c) {
       s.clip_type_name = c.value();
       // One word sets two fields, the clip type and the sub type. The AS-10 and AS-11 kinds are
       // sub types on top of a clip type, so code that tests for them has to look at
       // clip_sub_type, as check_settings does.
       return c.Check(parse_clip_type(c.value(), &s.clip_type, &s.clip_sub_type));
     }},
    {"-o", nullptr, 1,
     "* -o <name>               as02: bundle name\n"
     "                          op1a/imf/d10/rdd9/as10/as11*/wave: output filename (pattern)\n"
     "                          avid: filename prefix; each track's file gets '_v1.mxf', '_a1.mxf', ...\n",
     [](Settings &s, Call c) {
       // Taken without a check, since "-t" may still follow. Whether the name may hold pattern
       // variables depends on the clip type, and check_settings decides that.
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
       // The version in values[2] is the value made of unsigned numbers, hence the sign test on it
       // alone. The five values are accepted or refused as one, and the error names just the first
       // of them.
       if (!is_unsigned_text(values[2]) || !parse_product_info(values, 5, &s.company_name, &s.product_name,
                                                               &s.product_version, &s.version_string, &s.product_uid)) {
         return CommandLine(c.cmd).Error("Invalid values '%s' etc. for Option '%s'\n", values[0], c.option);
       }
       // Set only after all five values were read. It stops check_settings from replacing them
       // with the library's own product info.
       s.product_info_set = true;
       return OPTION_TAKEN;
     },
     missing_values},
    {"--create-date", nullptr, 1,
     "  --create-date <tstamp>  Set the creation date in the Identification set. Default is 'now'\n",
     [](Settings &s, Call c) {
       // The flag may be set before the parse, because a value that fails makes the handler return
       // an error and read_general_options then stops with it.
       s.creation_date_set = true;
       return c.Check(parse_timestamp(c.value(), &s.creation_date));
     }},
    {"-f", nullptr, 1,
     "  -f <rate>               Set the frame rate, overriding any frame rate parsed from the essence.\n"
     "                          <rate> is <num>/<den>, or one of 23976 (24000/1001), 2997 (30000/1001),\n"
     "                          5994 (60000/1001) or a whole number of frames per second\n",
     [](Settings &s, Call c) {
       s.frame_rate_set = true;
       // The tests run from left to right and stop at the first failure, so is_frame_rate only
       // looks at a rate that was parsed. It is still needed after a good parse: a rate with a
       // numerator of 0 can be well formed and yet is refused.
       return c.Check(is_unsigned_text(c.value()) && parse_frame_rate(c.value(), &s.frame_rate) &&
                      is_frame_rate(s.frame_rate));
     }},
    {"--dflt-rate", nullptr, 1,
     "  --dflt-rate <rate>      Frame rate used when no other rate is known. Default is 25/1\n",
     [](Settings &s, Call c) {
       // Goes to a field of its own, so the order of "-f" and "--dflt-rate" does not matter:
       // check_settings copies it to frame_rate only when "-f" was not given.
       return c.Check(is_unsigned_text(c.value()) && parse_frame_rate(c.value(), &s.default_frame_rate) &&
                      is_frame_rate(s.default_frame_rate));
     }},
    {"-y", nullptr, 1,
     "  -y <hh:mm:sscff>        Start timecode. Default 00:00:00:00\n"
     "                          The c character in the pattern should be ':' for non-drop frame; any other\n"
     "                          character indicates drop frame\n",
     [](Settings &s, Call c) {
       // Kept as text, because a timecode can only be turned into a frame count with the frame
       // rate, and an option further on may still set that.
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
       // The comparison refuses 0 and negative factors, and also a NaN, for which every ordering
       // comparison is false.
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
       // Format list, file and offset describe one source of headers and are read together, so the
       // error shows all three values and does not say which one failed.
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
       // The definition is parsed straight into the caller's mapper, which is why
       // read_general_options stores that pointer in the settings before it reads the first
       // option.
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
       // Sets the plain dump flag as well, so the code that dumps needs to test only that one, and
       // the exit flag matters only afterwards.
       s.dump_track_map = true;
       s.dump_track_map_exit = true;
       return OPTION_TAKEN;
     }},
    {"--head-fill", nullptr, 1,
     "  --head-fill <bytes>     Reserve at least <bytes> of fill after the header metadata\n",
     [](Settings &s, Call c) {
       int64_t size;
       // The size is read into 64 bits so that the range can be tested before the cast narrows it:
       // 4294967295 is the largest value accepted, and 4294967296, which would become 0 in the
       // 32-bit field, is refused.
       if (!parse_bytes_size(c.value(), &size) || size < 0 || size > UINT32_MAX) return c.Invalid();
       s.head_fill = (uint32_t)size;
       // Lets later code tell an explicit size of 0 from an option that was not given.
       s.head_fill_set = true;
       return OPTION_TAKEN;
     }},
    {"--track-mca-labels", nullptr, 2,
     "  --track-mca-labels <scheme> <file>\n"
     "                          op1a/rdd9: add the MCA labels of the label file <file> to the sound tracks.\n"
     "                          <scheme> names the labels' scheme, such as 'as11'\n",
     [](Settings &s, Call c) {
       // Each use adds one more pair, in command-line order. The clip type cannot be tested yet,
       // because "-t" may come later; check_settings refuses the pairs when the final type does
       // not take them.
       s.track_mca_labels.push_back(make_pair(string(c.values[0]), string(c.values[1])));
       return OPTION_TAKEN;
     },
     missing_some_values},
    {"--audio-layout", nullptr, 1,
     "  --audio-layout <label>  Set the channel assignment label of every sound track's WAVE descriptor:\n"
     "                          'as11-mode-0', 'as11-mode-1', 'as11-mode-2', 'imf', 'adm' or a SMPTE UL\n"
     "                          ('urn:smpte:ul:...'), UUID ('urn:uuid:...') or 32 hexadecimal characters\n",
     [](Settings &s, Call c) {
       // The known names are tried first, and only a value that is none of them is read as a UL,
       // UUID or hexadecimal text. Both parsers fill the same field, so later code does not see
       // which form was used.
       return c.Check(ZurMCALabelHelper::ParseAudioLayoutMode(c.value(), &s.audio_layout) ||
                      parse_mxf_auid(c.value(), &s.audio_layout));
     }},
    {"--mp-uid", nullptr, 1, "  --mp-uid <umid>         Set the material package UID\n",
     [](Settings &s, Call c) {
       // The flag records that a UID was given, so no particular UMID value has to stand for "not
       // set". The same pairing of flag and value is used for the other package UIDs and the
       // dates.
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
       // Written to pending_xml, which is not yet part of the list, so this option has to come
       // before the "--embed-xml" it is meant for. As with the audio layout, the name is tried
       // before the general label forms.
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
       // The file name completes the pending document, and a copy of it joins the list.
       s.embed_xml.push_back(s.pending_xml);
       // The reset keeps the scheme and language from leaking into the next document: with
       // "--xml-lang en --embed-xml a.xml --embed-xml b.xml" only a.xml gets the language.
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
       // Tested as an int, before the cast to 8 bits: 256 would otherwise turn into 0 and -1 into
       // 255, both of which look like valid offsets.
       if (!parse_int(c.value(), &offset) || offset < 0 || offset > 255) return c.Invalid();
       s.seq_off = (uint8_t)offset;
       // An explicit 0 has to differ from no option at all, since the default depends on the clip
       // type.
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
       // One option serves two kinds of clip: the name as typed goes to the AS-02 shim field, and
       // an upper-case copy becomes the AS-10 framework property. Both are stored whatever the
       // clip type is, as "-t" may still follow.
       s.shim_name = c.value();
       string upper_name = c.value();
       // The copy is changed in place, so "abc_1" becomes "ABC_1" while shim_name keeps the user's
       // spelling. Taking the character as unsigned char keeps toupper defined for bytes above
       // 127.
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
    // "--shim-name" once more, in the AS-10 block: its value is also the AS-10 shim
    {nullptr, nullptr, 0, nullptr, nullptr, nullptr, as10_shim_name_usage},
    {"--mpeg-checks", nullptr, OPTIONAL_VALUE,
     "    --mpeg-checks [<file>] Check the MPEG-2 descriptor values, optionally against the file's values\n",
     [](Settings &s, Call c) {
       // The value is optional and c.value() is null when no file was given; assigning that null
       // to the name has to be avoided, and the field keeps what it had.
       if (c.value()) s.mpeg_checks_file = c.value();
       return OPTION_TAKEN;
     }},
    {"--loose-checks", nullptr, 0, "    --loose-checks        Accepted: the checks always only log their findings\n",
     [](Settings &, Call) {  // the checks only ever log
       // Nothing is stored, but the option still has to be reported as taken: otherwise
       // read_general_options would stop here and treat it as the start of the input options.
       return OPTION_TAKEN;
     }},
    {"--print-checks", nullptr, 0,
     "    --print-checks        Print the default descriptor values and report the descriptors found\n",
     flag<&Settings::print_checks>},
    {"--max-same-warnings", nullptr, 1, "    --max-same-warnings <value> The most warnings of one kind. Default 3\n",
     [](Settings &s, Call c) {
       int count;
       // Negative counts are refused before the cast, which would turn -1 into 4294967295, in
       // effect no limit. 0 is accepted.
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
       // Each helper is first asked whether it handles the framework, and its setter is called
       // only then. So a refusal counts as an error only when it comes from a helper that the
       // framework belongs to, and 'as10' properties do not fail because the AS-11 helper does not
       // know them.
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
       // Follows the same pattern as "--dm": a helper parses the file only if it supports the
       // framework, and only its own failure is reported.
       if ((s.as10_helper->SupportFrameworkType(fwork) && !s.as10_helper->ParseFrameworkFile(fwork, filename)) ||
           (s.as11_helper->SupportFrameworkType(fwork) && !s.as11_helper->ParseFrameworkFile(fwork, filename))) {
         // The message ends with what open_error_words says about the file. The string it returns
         // is a temporary that lives until the whole call has finished, so the pointer from
         // c_str() stays valid while Error prints.
         return CommandLine(c.cmd).Error("Failed to parse '%s' framework file '%s'%s\n", fwork, filename,
                                         open_error_words(filename).c_str());
       }
       // Reached only when no helper failed, so a file that could not be parsed is not listed.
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
       // Splits the value at its commas: "10:00:00:00,11:00:00:00" gives two texts, and a value
       // without a comma gives one. The pieces are added to those of an earlier "--aux" and, like
       // the start timecode, are not parsed here.
       const char *start = c.value();
       while (true) {
         const char *end = strchr(start, ',');
         // The length end - start leaves the comma out. Without a further comma the rest of the
         // text is the last piece, and the loop ends before start would be computed from a null
         // end.
         s.aux_timecode_strs.push_back(end ? string(start, end - start) : string(start));
         if (!end) break;
         start = end + 1;
       }
       return OPTION_TAKEN;
     }},
    {"--comment", nullptr, 1, "    --comment <string>    Add a user comment\n",
     [](Settings &s, Call c) {
       // The comments are stored by name, so a second "--comment" replaces the first instead of
       // adding to it.
       s.user_comments["Comments"] = c.value();
       return OPTION_TAKEN;
     }},
    {"--desc", nullptr, 1, "    --desc <string>       Add a description\n",
     [](Settings &s, Call c) {
       // The entry's name is 'Descript', exactly as spelled here, so "--tag Descript x" sets the
       // same entry as "--desc x". Whichever comes last on the command line stays.
       s.user_comments["Descript"] = c.value();
       return OPTION_TAKEN;
     },
     missing_value_bare},
    {"--tag", nullptr, 2, "    --tag <name> <value>  Add a user comment with that name\n",
     [](Settings &s, Call c) {
       // Shares its store with "--comment" and "--desc"; different names add up, and a repeated
       // name keeps its last value.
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
       // The number is only a defined starting value. Turning the text into a position takes the
       // frame rate and, without the leading 'o', the start timecode, and both may be set by
       // options further on.
       locator.position = 0;
       locator.comment = c.values[1];
       // The colour depends on no other option and can be checked at once. A locator with an
       // unknown colour is dropped with the error and does not reach the list.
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
       // Giving a duration switches growing files on by itself, so "--avid-gf" need not be given
       // as well, and the order of the two makes no difference.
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
    // accepted, and left out of the usage text
    {"--regtest", nullptr, 0, nullptr,
     [](Settings &, Call) {
       // This switch lies outside the Settings and works from this point on, even while the
       // remaining arguments are read.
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
       // The second flag comes on top of the regression mode and does not replace it, so code that
       // tests only for the mode behaves as with "--regtest".
       KIV_REGRESSION_TEST = true;
       s.regtest_real = true;
       return OPTION_TAKEN;
     }},
    {"--wave-chunk-data", nullptr, 2, nullptr,
     [](Settings &s, Call c) {
       const char *id = c.values[1];
       size_t id_size = strlen(id);
       // A chunk id in a WAVE file has four bytes, so 1 to 4 characters are accepted. The test
       // also keeps the copy further down within the id.
       if (id_size == 0 || id_size > 4) {
         usage(c.cmd);
         fprintf(stderr, "Invalid Wave chunk id '%s' for option '%s'\n", id, c.option);
         return 1;
       }
       WaveChunkData data;
       data.filename = c.values[0];
       // Fills the id with blanks before the copy, so that a short one is padded at the end: "abc"
       // becomes "abc ". The bytes carry no terminator and must not be handled as a C string.
       memset(data.id.id, ' ', sizeof(data.id.id));
       memcpy(data.id.id, id, id_size);
       // Each use adds one file and id pair; the file itself is not opened here.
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

// WRAP_ERRORS serves the rows that name no error handler of their own. Rows without an option name
// take no part in the matching and only add their heading or computed text to the usage.
const OptionTable<Settings> GENERAL_TABLE(GENERAL_OPTIONS, WRAP_ERRORS);

}  // namespace

// Binds the shared printing function to this program's wording, so that CommandLine::Error needs
// only the command name.
void usage_ref(const char *cmd) { print_usage_ref(WRAP_WORDING, cmd); }

void usage(const char *cmd) {
  printf("%s\n", get_zur_version_info(ZUR_NAME).c_str());
  printf("Create MXF files from raw essence files\n");
  printf("\n");
  printf("Usage: %s <<Options>> [<<Input Options>> <Input>]+\n", strip_path(cmd).c_str());
  // The rows are printed in table order, so moving a row in GENERAL_OPTIONS moves it in the help
  // too. The input options have a list of their own, which follows.
  GENERAL_TABLE.PrintUsage();
  print_input_usage();
}

// Gives -1 when the reading may go on with the inputs. *index is then at the first argument that
// is not a general option, or equal to argc when all were taken.
int read_general_options(int argc, char **argv, int *index, Settings *settings, TrackMapper *track_mapper) {
  // Has to happen before the loop, because "--track-map" writes through this pointer. The settings
  // only borrow the mapper: the caller keeps it alive for as long as they are used.
  settings->track_mapper = track_mapper;
  for (*index = 1; *index < argc; (*index)++) {
    // Read moves *index over the values of the option, and the loop's increment then steps to the
    // next option: for "-o out.mxf -f 25" it is called with 1 and then with 3.
    int result = GENERAL_TABLE.Read(*settings, argc, argv, index);
    // Not an error at this stage: the argument may be an input option. Leaving by break skips the
    // increment, so the input reader gets that very argument.
    if (result == OPTION_NOT_TAKEN) break;
    // What remains is an exit code, such as 0 after the version was printed alone or 1 after an
    // error whose message is already out.
    if (result != OPTION_TAKEN) return result;
  }
  return -1;
}

// Works on the settings as a whole, where the order of the options no longer matters, and also
// completes them. An error is printed before the function gives the exit code 1.
int check_settings(int argc, char **argv, int index, const vector<RawInput> &inputs, Settings *settings) {
  CommandLine cmdline(argv[0]);
  // The reading of the inputs ended at index, so anything short of argc is an argument that
  // neither the general nor the input options took.
  if (index < argc) return cmdline.Error("Unknown Input Option '%s'\n", argv[index]);
  if (inputs.empty()) return cmdline.Error("No raw inputs given\n");
  string clip_type_str = clip_type_to_string(settings->clip_type, settings->clip_sub_type);
  // For these two types the output name is a bundle name or a filename prefix and not the name of
  // a single file, so there is no pattern to fill in.
  if ((settings->clip_type == AS02_CLIP_TYPE || settings->clip_type == AVID_CLIP_TYPE) &&
      uses_filename_pattern_variables(settings->output_name)) {
    return cmdline.Error("Clip type '%s' does not support output filename pattern variables\n", clip_type_str.c_str());
  }
  // From here on frame_rate holds a usable value in every case. frame_rate_set stays false, so
  // later code can still see that the user did not ask for this rate and prefer one found in the
  // essence.
  if (!settings->frame_rate_set) settings->frame_rate = settings->default_frame_rate;
  if (settings->clip_sub_type == AS10_CLIP_SUB_TYPE) {
    // the shim can come from "--shim-name" or from the framework's own "ShimName" property
    const char *shim_name = settings->as10_helper->GetShimName();
    if (!shim_name) return cmdline.Error("Set required 'ShimName' property for as10 output");
    settings->as10_shim = get_as10_shim(shim_name);
  }
  // The five fields are filled as a set, so a file does not end up with the user's company name
  // beside the library's version or UID.
  if (!settings->product_info_set) {
    settings->company_name = get_kiv_company_name();
    settings->product_name = get_kiv_library_name();
    settings->product_version = get_kiv_mxf_product_version();
    settings->version_string = get_kiv_mxf_version_string();
    settings->product_uid = get_kiv_product_uid();
  }
  // Only the clip type counts here and not the sub type, so an AS-11 clip on OP-1A may carry
  // labels too.
  if (!settings->track_mca_labels.empty() && settings->clip_type != OP1A_CLIP_TYPE &&
      settings->clip_type != RDD9_CLIP_TYPE) {
    return cmdline.Error(
        "Clip type '%s' takes no MCA audio labels: '--track-mca-labels' is for OP-1A and RDD 9 clips\n",
        clip_type_str.c_str());
  }
  // Unlike the cases above this does not end the run: the option is dropped with a notice.
  // Clearing the flag means that later code can rely on it alone: when it is still set, the clip
  // is OP-1A and not AS-11.
  if (settings->clip_wrap && (settings->clip_type != OP1A_CLIP_TYPE || settings->clip_sub_type == AS11_CLIP_SUB_TYPE)) {
    fprintf(stderr, "Ignoring unsupported --clip-wrap option\n");
    settings->clip_wrap = false;
  }
  // Not 0, since callers take every other value as an exit code and 0 would end the run as a
  // success.
  return -1;
}
