#include "apps/kivdump/CommandLine.h"

#include <cstdio>
#include <cstring>

#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/common/Identifiers.h"
#include "src/common/MXFHTTPFile.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

namespace {

// One printed option: its text, the 1-based column of its help and the help lines. An option
// text too long for its column stands alone with the help on the next lines.
struct UsageOption {
  const char *option;
  int column;
  vector<string> help;
  bool blank_after;
};

void print_option(const UsageOption &opt) {
  int indent = opt.column - 1;
  int text_width = 1 + (int)strlen(opt.option);
  size_t first_help = 0;
  if (text_width < indent) {
    printf(" %-*s%s\n", indent - 1, opt.option, opt.help.empty() ? "" : opt.help[0].c_str());
    first_help = 1;
  } else {
    printf(" %s\n", opt.option);
  }
  for (size_t i = first_help; i < opt.help.size(); i++) printf("%*s%s\n", indent, "", opt.help[i].c_str());
  if (opt.blank_after) printf("\n");
}

string format_text(const char *format, double value) {
  char buffer[256];
  snprintf(buffer, sizeof(buffer), format, value);
  return buffer;
}

string format_text(const char *format, unsigned value) {
  char buffer[256];
  snprintf(buffer, sizeof(buffer), format, value);
  return buffer;
}

}  // namespace

void usage(const char *cmd) {
  const bool http = mxf_http_is_supported();
  // Texts ending in a line end were printf formats; the line end stays and adds an empty line.
  const vector<UsageOption> options = {
      {"-h | --help", 24, {"Show usage and exit"}, false},
      {"-v | --version", 24, {"Print version info to stderr"}, false},
      {"-l <file>", 24, {"Log filename. Default log to stderr"}, false},
      {"--log-level <level>", 24, {"Set the log level. 0=debug, 1=info, 2=warning, 3=error. Default is 1"}, true},
      {"--file-chksum-only <type>",
       24,
       {"Calculate checksum of the file(s) and exit", "<type> is one of the following: 'crc32', 'md5', 'sha1'"},
       true},
      {"--group",
       24,
       {"Use the group reader instead of the sequence reader",
        "Use this option if the files have different material packages",
        "but actually belong to the same virtual package / group"},
       false},
      {"--no-reorder",
       24,
       {"Don't attempt to re-order the inputs, based on timecode, when constructing a sequence",
        "Use this option for files with broken timecode"},
       true},
      {"--check-end",
       24,
       {"Check that the last edit unit (start + duration - 1) can be read when opening the files"},
       false},
      {"--check-complete", 24, {"Check that the input file structure info can be read and is complete"}, false},
      {"--check-zel-issues", 24, {"Check that there are no known issues with the ZEL (Zelnova) file"}, false},
      {"--check-zel-crc32", 24, {"Check ZEL essence CRC-32 data"}, true},
      {"-i | --info", 24, {"Extract input information. Default output is to stdout"}, false},
      {"--info-format <fmt>", 24, {"Input info format. 'text' or 'xml'. Default 'text'"}, false},
      {"--info-file <name>", 24, {"Input info output file <name>"}, false},
      {"--track-chksum <type>",
       24,
       {"Calculate checksum of the track essence data", "<type> is one of the following: 'crc32', 'md5', 'sha1'"},
       false},
      {"--file-chksum <type>",
       24,
       {"Calculate checksum of the input file(s)", "<type> is one of the following: 'crc32', 'md5', 'sha1'"},
       false},
      {"--as11", 24, {"Extract AS-11 and UK DPP metadata"}, false},
      {"--as10", 24, {"Extract AS-10 metadata"}, false},
      {"--zel", 24, {"Extract ZEL metadata"}, false},
      {"--zel-events <mask>",
       24,
       {"Extract ZEL events metadata",
        "<mask> is a sequence of event types (e.g. dtv) identified using the following characters:",
        "  d=digibeta dropout, p=PSE failure, t=timecode break, v=VTR error"},
       false},
      {"--no-zel-events-tc",
       24,
       {"Don't extract timecodes from the essence container to associate with the ZEL events metadata"},
       false},
      {"--zel-crc32 <fname>", 24, {"Extract ZEL CRC-32 frame data to <fname>"}, false},
      {"--zel-tc <fname>", 24, {"Extract ZEL timecodes to <fname>"}, false},
      {"--all-tc <fname>",
       24,
       {"Extract header and content package metadata timecodes to <fname>",
        "The list of timecodes extracted for each frame is as follows:",
        "    frame position, material package, file source package, physical source package,",
        "    5 x Avid auxiliary, system item user, system item creation,", "    4 x system scheme 1 timecode array",
        "The header metadata timecodes are limited to the set extracted by kiv and what kiv accepts",
        "If the timecode property is not present then __:__:__:__ is printed"},
       false},
      {"--index", 24, {"Extract index tables"}, false},
      {"--avid", 24, {"Extract Avid metadata"}, false},
      {"--st436-mf <count>",
       24,
       {format_text("Set the <count> of frames to examine for ST 436 ANC/VBI manifest info. Default is %u\n", 2u)},
       false},
      {"--rdd6 <frames> <filename>",
       24,
       {"Extract RDD 6 audio metadata from <frames> to XML <filename>, e.g. '--rdd6 0-500 output.xml'",
        "The output XML will contain the RDD 6 metadata from the first frame and the accumulated program "
        "description text",
        "from the first and subsequent frames. It is assumed that the RDD 6 metadata is static, except for the "
        "frame count and description text.",
        "The description text is spread over frames, 1 character per frame for each program.",
        "<frames> specifies which frames to extract from and can either be a single frame or a range using '-' as "
        "a separator.",
        "<frames> is the maximum range of frames to extract a complete description text for all programs.",
        "The description text is complete for a program if a start and finally an end marker character have been "
        "found.",
        "The <frames> range should account for the maximum expected text size and whether programs start their "
        "text together or not.",
        "Extraction stops once a complete text has been extracted for all programs.",
        "If the program description text is not required then set <frames> to 0 to extract RDD 6 from frame 0 "
        "only."},
       false},
      {"--mca-detail", 24, {"Show detailed MCA channel label information"}, true},
      {"-p | --ess-out <prefix>", 24, {"Extract essence to files starting with <prefix> and suffix '.raw'"}, false},
      {"--wrap-klv <mask>",
       24,
       {"Wrap essence frames in KLV using the input Key and an 8-byte Length",
        "The filename suffix is '.klv' rather than '.raw'",
        "<mask> is a sequence of characters which identify which data types to wrap", "  v=video, a=audio, d=data"},
       false},
      {"--read-ess", 24, {"Read the essence data, even when no other option requires it"}, false},
      {"--deint", 24, {"De-interleave multi-channel / AES-3 sound"}, false},
      {"--start <count>", 24, {"Set the start edit unit to read from. Default is 0"}, false},
      {"--dur <count>", 24, {"Set the duration in edit units. Default is minimum available duration"}, false},
      {"--nopc", 24, {"Don't include pre-charge frames"}, false},
      {"--noro", 24, {"Don't include roll-out frames"}, false},
      {"--rt <factor>",
       24,
       {"Read at realtime rate x <factor>, where <factor> is a floating point value",
        "<factor> value 1.0 results in realtime rate, value < 1.0 slower and > 1.0 faster"},
       false},
      {"--gf", 24, {"Support growing files. Retry reading a frame when it fails"}, false},
      {"--gf-retries <max>",
       24,
       {format_text("Set the maximum times to retry reading a frame. The default is %u.\n", 10u)},
       false},
      {"--gf-delay <sec>",
       24,
       {format_text("Set the delay (in seconds) between a failure to read and a retry. The default is %f.\n", 1.0)},
       false},
      {"--gf-rate <factor>",
       24,
       {format_text("Limit the read rate to realtime rate x <factor> after a read failure. The default is %f\n", 1.5),
        "<factor> value 1.0 results in realtime rate, value < 1.0 slower and > 1.0 faster"},
       false},
      {"--disable-indexing-file",
       28,
       {"Use this option to stop the reader creating an index of the partitions and essence positions in the file "
        "up front",
        "This option can be used to avoid indexing files containing many partitions"},
       !http},
  };
  const vector<UsageOption> http_options = {
      {"--http-min-read <bytes>",
       24,
       {format_text("Set the minimum number of bytes to read when accessing a file over HTTP. The default is %u.\n",
                    1048576u)},
       false},
      {"--http-disable-seek", 24, {"Disable seeking when reading file over HTTP"}, true},
  };
  const vector<UsageOption> object_options = {
      {"--text-out <prefix>",
       24,
       {"Extract text based objects to files starting with <prefix>",
        "and suffix '.xml' if it is XML and otherwise '.txt'"},
       false},
      {"--wave-chunks-out <prefix>",
       31,
       {"Extract Wave chunks to files starting with <prefix>", "The file suffix is '_<chunk id>_<generic stream id>'"},
       false},
      {"--filter-wave-chunks <ids>", 31, {"A comma separated list of Wave chunk identifiers to extract"}, false},
      {"--chna-text-out <prefix>",
       31,
       {"Extract mapped ADM CHNA descriptors as a text files starting with <prefix>",
        "and suffix '_<MXF track index>.txt'"},
       true},
  };
  const vector<UsageOption> input_options = {
      {"--disable-tracks <tracks>",
       28,
       {"A comma separated list of track indexes and/or ranges to disable when reading essence data.",
        "A track is identified by the index reported by kivdump",
        "A range of track indexes is specified as '<first>-<last>', e.g. 0-3"},
       false},
      {"--disable-audio", 24, {"Disable audio tracks when reading essence data"}, false},
      {"--disable-video", 24, {"Disable video tracks when reading essence data"}, false},
      {"--disable-data", 24, {"Disable data tracks when reading essence data"}, false},
  };

  puts(get_zur_version_info("kivdump").c_str());
  puts("Output MXF file metadata and raw essence");
  puts("");
  printf("Usage: %s <<Options>> [<<Input Options>> <filename>]+\n", strip_path(cmd).c_str());
  puts("   Use <filename> '-' for standard input");
  puts("Options:");
  for (const UsageOption &opt : options) print_option(opt);
  if (http) {
    for (const UsageOption &opt : http_options) print_option(opt);
  }
  for (const UsageOption &opt : object_options) print_option(opt);
  puts("Input options:");
  for (const UsageOption &opt : input_options) print_option(opt);
  puts("");
}

void usage_ref(const char *cmd) {
  fprintf(stderr, "%s\n", get_zur_version_info("kivdump").c_str());
  fprintf(stderr, "Run '%s -h' to show detailed commandline usage.\n", strip_path(cmd).c_str());
  fprintf(stderr, "\n");
}

bool parse_info_format(const char *str, InfoFormat *format) {
  if (strcmp(str, "text") == 0) {
    *format = TEXT_INFO_FORMAT;
    return true;
  }
  if (strcmp(str, "xml") == 0) {
    *format = XML_INFO_FORMAT;
    return true;
  }
  return false;
}

bool parse_zel_events_mask(const char *str, int *mask) {
  int value = 0;
  for (const char *c = str; *c; c++) {
    switch (*c) {
      case 'd':
      case 'D':
        value |= 1;
        break;
      case 'p':
      case 'P':
        value |= 2;
        break;
      case 't':
      case 'T':
        value |= 4;
        break;
      case 'v':
      case 'V':
        value |= 8;
        break;
      default:
        return false;
    }
  }
  *mask = value;
  return true;
}

bool parse_rdd6_frames(const char *str, int64_t *first, int64_t *last) {
  long long first_value, last_value;
  if (parse_int_pair(str, '-', &first_value, &last_value)) {
    if (last_value < first_value) return false;
    *first = first_value;
    *last = last_value;
    return true;
  }
  long long value;
  if (!parse_int(str, &value) || value < 0) return false;
  *first = value;
  *last = value;
  return true;
}

bool parse_wrap_klv_mask(const char *str, set<MXFDataDefEnum> *kinds) {
  for (const char *c = str; *c; c++) {
    switch (*c) {
      case 'v':
      case 'V':
        kinds->insert(MXF_PICTURE_DDEF);
        break;
      case 'a':
      case 'A':
        kinds->insert(MXF_SOUND_DDEF);
        break;
      case 'd':
      case 'D':
        kinds->insert(MXF_DATA_DDEF);
        break;
      default:
        return false;
    }
  }
  return true;
}

namespace {

// The options whose missing or invalid value prints the full usage instead of the reference.
bool full_usage_on_missing(const string &option) {
  return option == "--wave-chunks-out" || option == "--filter-wave-chunks" || option == "--chna-text-out";
}

}  // namespace

namespace {

// What an option step made of the argument at its index: not one of its options, or taken with
// the index on the option's last value; any other value is the command's exit code.
const int NOT_TAKEN = -2;
const int TAKEN = -1;

int missing_value(const char *cmd, const char *option) {
  if (full_usage_on_missing(option))
    usage(cmd);
  else
    usage_ref(cmd);
  fprintf(stderr, "Missing argument for option '%s'\n", option);
  return 1;
}

int invalid_value(const char *cmd, const char *value, const char *option) {
  if (strcmp(option, "--filter-wave-chunks") == 0)
    usage(cmd);
  else
    usage_ref(cmd);
  fprintf(stderr, "Invalid value '%s' for option '%s'\n", value, option);
  return 1;
}

bool add_checksum_type(const char *value, set<ChecksumType> *types) {
  ChecksumType type;
  if (!parse_checksum_type(value, &type)) return false;
  types->insert(type);
  return true;
}

// The options of the program, its log, the readers, the checks and the report.
int parse_report_option(const char *cmd, int argc, const char **argv, int *index, DumpOptions *opt) {
  int &i = *index;
  const char *arg = argv[i];
  const bool have_value = i + 1 < argc;
  const char *value = have_value ? argv[i + 1] : nullptr;

  if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
    usage(cmd);
    return 0;
  } else if (strcmp(arg, "-v") == 0 || strcmp(arg, "--version") == 0) {
    if (argc == 2) {
      puts(get_zur_version_info("kivdump").c_str());
      return 0;
    }
    fprintf(stderr, "%s\n", get_zur_version_info("kivdump").c_str());
    opt->do_action = true;
  } else if (strcmp(arg, "-l") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    opt->log_filename = value;
    i++;
  } else if (strcmp(arg, "--log-level") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    // The level is unsigned: a sign would wrap round to the highest level.
    if (value[0] == '-' || value[0] == '+' || !parse_log_level(value, &opt->log_level))
      return invalid_value(cmd, value, arg);
    i++;
  } else if (strcmp(arg, "--file-chksum-only") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!add_checksum_type(value, &opt->file_checksum_only_types)) return invalid_value(cmd, value, arg);
    opt->do_action = true;
    i++;
  } else if (strcmp(arg, "--group") == 0) {
    opt->use_group_reader = true;
  } else if (strcmp(arg, "--no-reorder") == 0) {
    opt->keep_input_order = true;
  } else if (strcmp(arg, "--check-end") == 0) {
    opt->check_end = true;
    opt->do_action = true;
  } else if (strcmp(arg, "--check-complete") == 0) {
    opt->check_complete = true;
    opt->do_action = true;
  } else if (strcmp(arg, "--check-zel-issues") == 0) {
    opt->check_zel_issues = true;
    opt->do_action = true;
  } else if (strcmp(arg, "--check-zel-crc32") == 0) {
    opt->check_zel_crc32 = true;
    opt->do_report = true;
    opt->do_action = true;
    opt->read_essence = true;
  } else if (strcmp(arg, "-i") == 0 || strcmp(arg, "--info") == 0) {
    opt->do_report = true;
    opt->do_action = true;
  } else if (strcmp(arg, "--info-format") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!parse_info_format(value, &opt->info_format)) return invalid_value(cmd, value, arg);
    opt->do_report = true;
    i++;
  } else if (strcmp(arg, "--info-file") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    opt->info_filename = value;
    opt->do_report = true;
    i++;
  } else if (strcmp(arg, "--track-chksum") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!add_checksum_type(value, &opt->track_checksum_types)) return invalid_value(cmd, value, arg);
    opt->do_report = true;
    opt->do_action = true;
    opt->read_essence = true;
    i++;
  } else if (strcmp(arg, "--file-chksum") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!add_checksum_type(value, &opt->file_checksum_types)) return invalid_value(cmd, value, arg);
    opt->do_report = true;
    opt->do_action = true;
    i++;
  } else if (strcmp(arg, "--as11") == 0 || strcmp(arg, "--as10") == 0 || strcmp(arg, "--zel") == 0 ||
             strcmp(arg, "--index") == 0 || strcmp(arg, "--avid") == 0 || strcmp(arg, "--mca-detail") == 0) {
    if (strcmp(arg, "--as11") == 0) opt->do_as11 = true;
    if (strcmp(arg, "--as10") == 0) opt->do_as10 = true;
    if (strcmp(arg, "--zel") == 0) opt->do_zel = true;
    if (strcmp(arg, "--index") == 0) opt->do_index = true;
    if (strcmp(arg, "--avid") == 0) opt->do_avid = true;
    if (strcmp(arg, "--mca-detail") == 0) opt->mca_detail = true;
    opt->do_report = true;
    opt->do_action = true;
  } else if (strcmp(arg, "--zel-events") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!parse_zel_events_mask(value, &opt->zel_events_mask)) return invalid_value(cmd, value, arg);
    opt->do_zel = true;
    opt->do_report = true;
    opt->do_action = true;
    i++;
  } else if (strcmp(arg, "--no-zel-events-tc") == 0) {
    opt->zel_events_tc = false;
  } else if (strcmp(arg, "--zel-crc32") == 0 || strcmp(arg, "--zel-tc") == 0 || strcmp(arg, "--all-tc") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (strcmp(arg, "--zel-crc32") == 0) opt->zel_crc32_filename = value;
    if (strcmp(arg, "--zel-tc") == 0) opt->zel_tc_filename = value;
    if (strcmp(arg, "--all-tc") == 0) opt->all_tc_filename = value;
    opt->do_action = true;
    opt->read_essence = true;
    i++;
  } else if (strcmp(arg, "--st436-mf") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    unsigned int count;
    if (!parse_int(value, &count) || value[0] == '-') return invalid_value(cmd, value, arg);
    opt->st436_manifest_count = count;
    opt->do_report = true;
    opt->do_action = true;
    i++;
  } else if (strcmp(arg, "--rdd6") == 0) {
    if (i + 2 >= argc) return missing_value(cmd, arg);
    if (!parse_rdd6_frames(value, &opt->rdd6_first, &opt->rdd6_last)) return invalid_value(cmd, value, arg);
    opt->rdd6_filename = argv[i + 2];
    opt->do_action = true;
    i += 2;
  } else {
    return NOT_TAKEN;
  }
  return TAKEN;
}

// The options of the read, the essence and side outputs and the file access.
int parse_read_option(const char *cmd, int argc, const char **argv, int *index, DumpOptions *opt) {
  int &i = *index;
  const char *arg = argv[i];
  const bool have_value = i + 1 < argc;
  const char *value = have_value ? argv[i + 1] : nullptr;

  if (strcmp(arg, "-p") == 0 || strcmp(arg, "--ess-out") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    opt->ess_output_prefix = value;
    opt->do_action = true;
    opt->read_essence = true;
    i++;
  } else if (strcmp(arg, "--wrap-klv") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!parse_wrap_klv_mask(value, &opt->wrap_klv_kinds)) return invalid_value(cmd, value, arg);
    i++;
  } else if (strcmp(arg, "--read-ess") == 0) {
    opt->do_action = true;
    opt->read_essence = true;
  } else if (strcmp(arg, "--deint") == 0) {
    opt->deinterleave = true;
  } else if (strcmp(arg, "--start") == 0 || strcmp(arg, "--dur") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    long long count;
    if (!parse_int(value, &count) || count < 0) return invalid_value(cmd, value, arg);
    if (strcmp(arg, "--start") == 0) {
      opt->start = count;
      opt->start_set = true;
    } else {
      opt->duration = count;
    }
    i++;
  } else if (strcmp(arg, "--nopc") == 0) {
    opt->no_precharge = true;
  } else if (strcmp(arg, "--noro") == 0) {
    opt->no_rollout = true;
  } else if (strcmp(arg, "--rt") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!parse_float(value, &opt->rt_factor) || opt->rt_factor <= 0.0f) return invalid_value(cmd, value, arg);
    opt->realtime = true;
    i++;
  } else if (strcmp(arg, "--gf") == 0) {
    opt->growing_file = true;
  } else if (strcmp(arg, "--gf-retries") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    unsigned int retries;
    if (!parse_int(value, &retries) || value[0] == '-' || retries == 0) return invalid_value(cmd, value, arg);
    opt->gf_retries = retries;
    opt->growing_file = true;
    i++;
  } else if (strcmp(arg, "--gf-delay") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!parse_float(value, &opt->gf_retry_delay) || opt->gf_retry_delay < 0.0f) return invalid_value(cmd, value, arg);
    opt->growing_file = true;
    i++;
  } else if (strcmp(arg, "--gf-rate") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    if (!parse_float(value, &opt->gf_rate_after_fail) || opt->gf_rate_after_fail <= 0.0f)
      return invalid_value(cmd, value, arg);
    opt->growing_file = true;
    i++;
  } else if (strcmp(arg, "--disable-indexing-file") == 0) {
    opt->enable_indexing_file = false;
  } else if (strcmp(arg, "--http-min-read") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    unsigned int size;
    if (!parse_int(value, &size) || value[0] == '-') return invalid_value(cmd, value, arg);
    opt->http_min_read = size;
    i++;
  } else if (strcmp(arg, "--http-disable-seek") == 0) {
    opt->http_enable_seek = false;
  } else if (strcmp(arg, "--text-out") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    opt->text_out_prefix = value;
    opt->do_action = true;
    i++;
  } else if (strcmp(arg, "--wave-chunks-out") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    opt->wave_chunks_prefix = value;
    i++;
  } else if (strcmp(arg, "--filter-wave-chunks") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    set<mxfRIFFChunkIDType> ids;
    bool all = false;
    if (!parse_wave_chunk_ids(value, &ids, &all)) return invalid_value(cmd, value, arg);
    if (all)
      opt->wave_chunk_filter.clear();
    else
      opt->wave_chunk_filter.insert(ids.begin(), ids.end());
    i++;
  } else if (strcmp(arg, "--chna-text-out") == 0) {
    if (!have_value) return missing_value(cmd, arg);
    opt->chna_text_prefix = value;
    i++;
  } else if (strcmp(arg, "--regtest") == 0) {
    KIV_REGRESSION_TEST = true;
  } else {
    return NOT_TAKEN;
  }
  return TAKEN;
}

// The input files, each with the track options given before it.
int parse_inputs(const char *cmd, int argc, const char **argv, int i, DumpOptions *opt) {
  for (; i < argc; i++) {
    const char *arg = argv[i];
    size_t input_number = opt->inputs.size();
    if (strcmp(arg, "--disable-tracks") == 0) {
      if (i + 1 >= argc) return missing_value(cmd, arg);
      if (!parse_track_indexes(argv[i + 1], &opt->disable_track_indexes[input_number]))
        return invalid_value(cmd, argv[i + 1], arg);
      i++;
    } else if (strcmp(arg, "--disable-audio") == 0) {
      opt->disable_audio[input_number] = true;
    } else if (strcmp(arg, "--disable-video") == 0) {
      opt->disable_video[input_number] = true;
    } else if (strcmp(arg, "--disable-data") == 0) {
      opt->disable_data[input_number] = true;
    } else if (strcmp(arg, "-") == 0) {
      opt->inputs.push_back("");
    } else if (mxf_http_is_url(arg)) {
      fprintf(stderr, "HTTP file access is not supported in this build\n");
      return 1;
    } else if (!check_file_exists(arg)) {
      if (arg[0] == '-') {
        usage_ref(cmd);
        fprintf(stderr, "Unknown argument '%s'\n", arg);
      } else {
        fprintf(stderr, "Failed to open input filename '%s'\n", arg);
      }
      return 1;
    } else {
      opt->inputs.push_back(arg);
    }
  }

  if (opt->inputs.empty()) {
    usage_ref(cmd);
    fprintf(stderr, "Missing parameters\n");
    return 1;
  }
  return -1;
}

}  // namespace

int parse_command_line(int argc, const char **argv, DumpOptions *opt) {
  const char *cmd = argv[0];

  if (argc == 1) {
    usage(cmd);
    return 0;
  }

  int i = 1;
  for (; i < argc; i++) {
    int result = parse_report_option(cmd, argc, argv, &i, opt);
    if (result == NOT_TAKEN) result = parse_read_option(cmd, argc, argv, &i, opt);
    if (result == NOT_TAKEN) break;
    if (result != TAKEN) return result;
  }

  if (i >= argc) {
    usage_ref(cmd);
    fprintf(stderr, "Missing parameters\n");
    return 1;
  }
  return parse_inputs(cmd, argc, argv, i, opt);
}
