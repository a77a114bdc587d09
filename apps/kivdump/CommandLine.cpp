#include "apps/kivdump/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/apps/OptionTable.h"
#include "src/common/Identifiers.h"
#include "src/common/MXFHTTPFile.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

namespace {

const OptionWording DUMP_WORDING = {"kivdump", usage, "option"};

}  // namespace

void usage_ref(const char *cmd) { print_usage_ref(DUMP_WORDING, cmd); }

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

const OptionErrors DUMP_ERRORS = {missing_option_value, invalid_option_value, &DUMP_WORDING};

bool add_checksum_type(const char *value, set<ChecksumType> *types) {
  ChecksumType type;
  if (!parse_checksum_type(value, &type)) return false;
  types->insert(type);
  return true;
}

// The options that ask for an action, a report or a read of the essence.
int action(DumpOptions &opt) {
  opt.do_action = true;
  return OPTION_TAKEN;
}

int report(DumpOptions &opt) {
  opt.do_report = true;
  return action(opt);
}

int read_essence(DumpOptions &opt) {
  opt.read_essence = true;
  return action(opt);
}

// Growing-file reading is on with any of its settings.
int growing_file(DumpOptions &opt, const OptionCall &call, bool valid) {
  opt.growing_file = true;
  return call.Check(valid);
}

int count(const OptionCall &call, int64_t *value) {
  long long number;
  if (!parse_int(call.value(), &number) || number < 0) return call.Invalid();
  *value = number;
  return OPTION_TAKEN;
}

// A value with a sign is refused: the unsigned conversion would wrap a minus round.
bool parse_unsigned(const char *value, uint32_t *number) {
  unsigned int parsed;
  if (!parse_int(value, &parsed) || value[0] == '-') return false;
  *number = parsed;
  return true;
}

using Row = Option<DumpOptions>;
using Call = const OptionCall &;

// The options of the program, its log, the readers, the checks, the report and the read, as
// the usage text lists them.
const Row GENERAL_OPTIONS[] = {
    {nullptr, nullptr, 0, "Options:\n", nullptr},
    {"--help", "-h", 0, " -h | --help           Show usage and exit\n", show_usage<DumpOptions>},
    {"--version", "-v", 0, " -v | --version        Print version info to stderr\n",
     [](DumpOptions &opt, Call call) {
       if (print_version_alone(call)) return 0;
       fprintf(stderr, "%s\n", get_zur_version_info(DUMP_WORDING.program).c_str());
       return action(opt);
     }},
    {"-l", nullptr, 1, " -l <file>             Log filename. Default log to stderr\n",
     [](DumpOptions &opt, Call call) {
       opt.log_filename = call.value();
       return OPTION_TAKEN;
     }},
    {"--log-level", nullptr, 1,
     " --log-level <level>   Set the log level. 0=debug, 1=info, 2=warning, 3=error. Default is 1\n"
     "\n",
     [](DumpOptions &opt, Call call) {
       // The level is unsigned: a sign would wrap round to the highest level.
       const char *value = call.value();
       return call.Check(value[0] != '-' && value[0] != '+' && parse_log_level(value, &opt.log_level));
     }},
    {"--file-chksum-only", nullptr, 1,
     " --file-chksum-only <type>\n"
     "                       Calculate checksum of the file(s) and exit\n"
     "                       <type> is one of the following: 'crc32', 'md5', 'sha1'\n"
     "\n",
     [](DumpOptions &opt, Call call) {
       if (!add_checksum_type(call.value(), &opt.file_checksum_only_types)) return call.Invalid();
       return action(opt);
     }},
    {"--group", nullptr, 0,
     " --group               Use the group reader instead of the sequence reader\n"
     "                       Use this option if the files have different material packages\n"
     "                       but actually belong to the same virtual package / group\n",
     [](DumpOptions &opt, Call) {
       opt.use_group_reader = true;
       return OPTION_TAKEN;
     }},
    {"--no-reorder", nullptr, 0,
     " --no-reorder          Don't attempt to re-order the inputs, based on timecode, when constructing a sequence\n"
     "                       Use this option for files with broken timecode\n"
     "\n",
     [](DumpOptions &opt, Call) {
       opt.keep_input_order = true;
       return OPTION_TAKEN;
     }},
    {"--check-end", nullptr, 0,
     " --check-end           Check that the last edit unit (start + duration - 1) can be read when opening the "
     "files\n",
     [](DumpOptions &opt, Call) {
       opt.check_end = true;
       return action(opt);
     }},
    {"--check-complete", nullptr, 0,
     " --check-complete      Check that the input file structure info can be read and is complete\n",
     [](DumpOptions &opt, Call) {
       opt.check_complete = true;
       return action(opt);
     }},
    {"--check-zel-issues", nullptr, 0,
     " --check-zel-issues    Check that there are no known issues with the ZEL (Zelnova) file\n",
     [](DumpOptions &opt, Call) {
       opt.check_zel_issues = true;
       return action(opt);
     }},
    {"--check-zel-crc32", nullptr, 0,
     " --check-zel-crc32     Check ZEL essence CRC-32 data\n"
     "\n",
     [](DumpOptions &opt, Call) {
       opt.check_zel_crc32 = true;
       opt.do_report = true;
       return read_essence(opt);
     }},
    {"--info", "-i", 0, " -i | --info           Extract input information. Default output is to stdout\n",
     [](DumpOptions &opt, Call) { return report(opt); }},
    {"--info-format", nullptr, 1, " --info-format <fmt>   Input info format. 'text' or 'xml'. Default 'text'\n",
     [](DumpOptions &opt, Call call) {
       opt.do_report = true;
       return call.Check(parse_info_format(call.value(), &opt.info_format));
     }},
    {"--info-file", nullptr, 1, " --info-file <name>    Input info output file <name>\n",
     [](DumpOptions &opt, Call call) {
       opt.info_filename = call.value();
       opt.do_report = true;
       return OPTION_TAKEN;
     }},
    {"--track-chksum", nullptr, 1,
     " --track-chksum <type> Calculate checksum of the track essence data\n"
     "                       <type> is one of the following: 'crc32', 'md5', 'sha1'\n",
     [](DumpOptions &opt, Call call) {
       if (!add_checksum_type(call.value(), &opt.track_checksum_types)) return call.Invalid();
       opt.do_report = true;
       return read_essence(opt);
     }},
    {"--file-chksum", nullptr, 1,
     " --file-chksum <type>  Calculate checksum of the input file(s)\n"
     "                       <type> is one of the following: 'crc32', 'md5', 'sha1'\n",
     [](DumpOptions &opt, Call call) {
       if (!add_checksum_type(call.value(), &opt.file_checksum_types)) return call.Invalid();
       return report(opt);
     }},
    {"--as11", nullptr, 0, " --as11                Extract AS-11 and UK DPP metadata\n",
     [](DumpOptions &opt, Call) {
       opt.do_as11 = true;
       return report(opt);
     }},
    {"--as10", nullptr, 0, " --as10                Extract AS-10 metadata\n",
     [](DumpOptions &opt, Call) {
       opt.do_as10 = true;
       return report(opt);
     }},
    {"--zel", nullptr, 0, " --zel                 Extract ZEL metadata\n",
     [](DumpOptions &opt, Call) {
       opt.do_zel = true;
       return report(opt);
     }},
    {"--zel-events", nullptr, 1,
     " --zel-events <mask>   Extract ZEL events metadata\n"
     "                       <mask> is a sequence of event types (e.g. dtv) identified using the following "
     "characters:\n"
     "                         d=digibeta dropout, p=PSE failure, t=timecode break, v=VTR error\n",
     [](DumpOptions &opt, Call call) {
       if (!parse_zel_events_mask(call.value(), &opt.zel_events_mask)) return call.Invalid();
       opt.do_zel = true;
       return report(opt);
     }},
    {"--no-zel-events-tc", nullptr, 0,
     " --no-zel-events-tc    Don't extract timecodes from the essence container to associate with the ZEL events "
     "metadata\n",
     [](DumpOptions &opt, Call) {
       opt.zel_events_tc = false;
       return OPTION_TAKEN;
     }},
    {"--zel-crc32", nullptr, 1, " --zel-crc32 <fname>   Extract ZEL CRC-32 frame data to <fname>\n",
     [](DumpOptions &opt, Call call) {
       opt.zel_crc32_filename = call.value();
       return read_essence(opt);
     }},
    {"--zel-tc", nullptr, 1, " --zel-tc <fname>      Extract ZEL timecodes to <fname>\n",
     [](DumpOptions &opt, Call call) {
       opt.zel_tc_filename = call.value();
       return read_essence(opt);
     }},
    {"--all-tc", nullptr, 1,
     " --all-tc <fname>      Extract header and content package metadata timecodes to <fname>\n"
     "                       The list of timecodes extracted for each frame is as follows:\n"
     "                           frame position, material package, file source package, physical source package,\n"
     "                           5 x Avid auxiliary, system item user, system item creation,\n"
     "                           4 x system scheme 1 timecode array\n"
     "                       The header metadata timecodes are limited to the set extracted by kiv and what kiv "
     "accepts\n"
     "                       If the timecode property is not present then __:__:__:__ is printed\n",
     [](DumpOptions &opt, Call call) {
       opt.all_tc_filename = call.value();
       return read_essence(opt);
     }},
    {"--index", nullptr, 0, " --index               Extract index tables\n",
     [](DumpOptions &opt, Call) {
       opt.do_index = true;
       return report(opt);
     }},
    {"--avid", nullptr, 0, " --avid                Extract Avid metadata\n",
     [](DumpOptions &opt, Call) {
       opt.do_avid = true;
       return report(opt);
     }},
    {"--st436-mf", nullptr, 1,
     " --st436-mf <count>    Set the <count> of frames to examine for ST 436 ANC/VBI manifest info. Default is 2\n"
     "\n",
     [](DumpOptions &opt, Call call) {
       if (!parse_unsigned(call.value(), &opt.st436_manifest_count)) return call.Invalid();
       return report(opt);
     }},
    {"--rdd6", nullptr, 2,
     " --rdd6 <frames> <filename>\n"
     "                       Extract RDD 6 audio metadata from <frames> to XML <filename>, e.g. '--rdd6 0-500 "
     "output.xml'\n"
     "                       The output XML will contain the RDD 6 metadata from the first frame and the accumulated "
     "program description text\n"
     "                       from the first and subsequent frames. It is assumed that the RDD 6 metadata is static, "
     "except for the frame count and description text.\n"
     "                       The description text is spread over frames, 1 character per frame for each program.\n"
     "                       <frames> specifies which frames to extract from and can either be a single frame or a "
     "range using '-' as a separator.\n"
     "                       <frames> is the maximum range of frames to extract a complete description text for all "
     "programs.\n"
     "                       The description text is complete for a program if a start and finally an end marker "
     "character have been found.\n"
     "                       The <frames> range should account for the maximum expected text size and whether "
     "programs start their text together or not.\n"
     "                       Extraction stops once a complete text has been extracted for all programs.\n"
     "                       If the program description text is not required then set <frames> to 0 to extract RDD 6 "
     "from frame 0 only.\n",
     [](DumpOptions &opt, Call call) {
       if (!parse_rdd6_frames(call.value(), &opt.rdd6_first, &opt.rdd6_last)) return call.Invalid();
       opt.rdd6_filename = call.values[1];
       return action(opt);
     }},
    {"--mca-detail", nullptr, 0,
     " --mca-detail          Show detailed MCA channel label information\n"
     "\n",
     [](DumpOptions &opt, Call) {
       opt.mca_detail = true;
       return report(opt);
     }},
    {"--ess-out", "-p", 1,
     " -p | --ess-out <prefix>\n"
     "                       Extract essence to files starting with <prefix> and suffix '.raw'\n",
     [](DumpOptions &opt, Call call) {
       opt.ess_output_prefix = call.value();
       return read_essence(opt);
     }},
    {"--wrap-klv", nullptr, 1,
     " --wrap-klv <mask>     Wrap essence frames in KLV using the input Key and an 8-byte Length\n"
     "                       The filename suffix is '.klv' rather than '.raw'\n"
     "                       <mask> is a sequence of characters which identify which data types to wrap\n"
     "                         v=video, a=audio, d=data\n",
     [](DumpOptions &opt, Call call) { return call.Check(parse_wrap_klv_mask(call.value(), &opt.wrap_klv_kinds)); }},
    {"--read-ess", nullptr, 0, " --read-ess            Read the essence data, even when no other option requires it\n",
     [](DumpOptions &opt, Call) { return read_essence(opt); }},
    {"--deint", nullptr, 0, " --deint               De-interleave multi-channel / AES-3 sound\n",
     [](DumpOptions &opt, Call) {
       opt.deinterleave = true;
       return OPTION_TAKEN;
     }},
    {"--start", nullptr, 1, " --start <count>       Set the start edit unit to read from. Default is 0\n",
     [](DumpOptions &opt, Call call) {
       opt.start_set = true;
       return count(call, &opt.start);
     }},
    {"--dur", nullptr, 1,
     " --dur <count>         Set the duration in edit units. Default is minimum available duration\n",
     [](DumpOptions &opt, Call call) { return count(call, &opt.duration); }},
    {"--nopc", nullptr, 0, " --nopc                Don't include pre-charge frames\n",
     [](DumpOptions &opt, Call) {
       opt.no_precharge = true;
       return OPTION_TAKEN;
     }},
    {"--noro", nullptr, 0, " --noro                Don't include roll-out frames\n",
     [](DumpOptions &opt, Call) {
       opt.no_rollout = true;
       return OPTION_TAKEN;
     }},
    {"--rt", nullptr, 1,
     " --rt <factor>         Read at realtime rate x <factor>, where <factor> is a floating point value\n"
     "                       <factor> value 1.0 results in realtime rate, value < 1.0 slower and > 1.0 faster\n",
     [](DumpOptions &opt, Call call) {
       opt.realtime = true;
       return call.Check(parse_float(call.value(), &opt.rt_factor) && opt.rt_factor > 0.0f);
     }},
    {"--gf", nullptr, 0, " --gf                  Support growing files. Retry reading a frame when it fails\n",
     [](DumpOptions &opt, Call call) { return growing_file(opt, call, true); }},
    {"--gf-retries", nullptr, 1,
     " --gf-retries <max>    Set the maximum times to retry reading a frame. The default is 10.\n"
     "\n",
     [](DumpOptions &opt, Call call) {
       uint32_t retries;
       bool valid = parse_unsigned(call.value(), &retries) && retries > 0;
       if (valid) opt.gf_retries = retries;
       return growing_file(opt, call, valid);
     }},
    {"--gf-delay", nullptr, 1,
     " --gf-delay <sec>      Set the delay (in seconds) between a failure to read and a retry. The default is "
     "1.000000.\n"
     "\n",
     [](DumpOptions &opt, Call call) {
       return growing_file(opt, call, parse_float(call.value(), &opt.gf_retry_delay) && opt.gf_retry_delay >= 0.0f);
     }},
    {"--gf-rate", nullptr, 1,
     " --gf-rate <factor>    Limit the read rate to realtime rate x <factor> after a read failure. The default is "
     "1.500000\n"
     "\n"
     "                       <factor> value 1.0 results in realtime rate, value < 1.0 slower and > 1.0 faster\n",
     [](DumpOptions &opt, Call call) {
       return growing_file(opt, call,
                           parse_float(call.value(), &opt.gf_rate_after_fail) && opt.gf_rate_after_fail > 0.0f);
     }},
    // The empty line after this option closes the options block when there are no HTTP options.
    {"--disable-indexing-file", nullptr, 0,
     " --disable-indexing-file   Use this option to stop the reader creating an index of the partitions and essence "
     "positions in the file up front\n"
     "                           This option can be used to avoid indexing files containing many partitions\n",
     [](DumpOptions &opt, Call) {
       opt.enable_indexing_file = false;
       return OPTION_TAKEN;
     },
     nullptr, [] { return string(mxf_http_is_supported() ? "" : "\n"); }},
    // The HTTP options are always accepted and listed only where HTTP access is built in.
    {"--http-min-read", nullptr, 1, nullptr,
     [](DumpOptions &opt, Call call) { return call.Check(parse_unsigned(call.value(), &opt.http_min_read)); }, nullptr,
     [] {
       return string(mxf_http_is_supported() ? " --http-min-read <bytes>\n"
                                               "                       Set the minimum number of bytes to read when "
                                               "accessing a file over HTTP. The default is 1048576.\n"
                                               "\n"
                                             : "");
     }},
    {"--http-disable-seek", nullptr, 0, nullptr,
     [](DumpOptions &opt, Call) {
       opt.http_enable_seek = false;
       return OPTION_TAKEN;
     },
     nullptr,
     [] {
       return string(mxf_http_is_supported() ? " --http-disable-seek   Disable seeking when reading file over HTTP\n"
                                               "\n"
                                             : "");
     }},
    {"--text-out", nullptr, 1,
     " --text-out <prefix>   Extract text based objects to files starting with <prefix>\n"
     "                       and suffix '.xml' if it is XML and otherwise '.txt'\n",
     [](DumpOptions &opt, Call call) {
       opt.text_out_prefix = call.value();
       return action(opt);
     }},
    {"--wave-chunks-out", nullptr, 1,
     " --wave-chunks-out <prefix>   Extract Wave chunks to files starting with <prefix>\n"
     "                              The file suffix is '_<chunk id>_<generic stream id>'\n",
     [](DumpOptions &opt, Call call) {
       opt.wave_chunks_prefix = call.value();
       return OPTION_TAKEN;
     },
     missing_option_value_after_usage},
    {"--filter-wave-chunks", nullptr, 1,
     " --filter-wave-chunks <ids>   A comma separated list of Wave chunk identifiers to extract\n",
     [](DumpOptions &opt, Call call) {
       set<mxfRIFFChunkIDType> ids;
       bool all = false;
       if (!parse_wave_chunk_ids(call.value(), &ids, &all)) return invalid_option_value_after_usage(call, call.value());
       if (all)
         opt.wave_chunk_filter.clear();
       else
         opt.wave_chunk_filter.insert(ids.begin(), ids.end());
       return OPTION_TAKEN;
     },
     missing_option_value_after_usage},
    {"--chna-text-out", nullptr, 1,
     " --chna-text-out <prefix>     Extract mapped ADM CHNA descriptors as a text files starting with <prefix>\n"
     "                              and suffix '_<MXF track index>.txt'\n"
     "\n",
     [](DumpOptions &opt, Call call) {
       opt.chna_text_prefix = call.value();
       return OPTION_TAKEN;
     },
     missing_option_value_after_usage},
    {"--regtest", nullptr, 0, nullptr,
     [](DumpOptions &, Call) {
       KIV_REGRESSION_TEST = true;
       return OPTION_TAKEN;
     }},
};

// The track options of the input that follows them.
const Row INPUT_OPTIONS[] = {
    {nullptr, nullptr, 0, "Input options:\n", nullptr},
    {"--disable-tracks", nullptr, 1,
     " --disable-tracks <tracks> A comma separated list of track indexes and/or ranges to disable when reading "
     "essence data.\n"
     "                           A track is identified by the index reported by kivdump\n"
     "                           A range of track indexes is specified as '<first>-<last>', e.g. 0-3\n",
     [](DumpOptions &opt, Call call) {
       return call.Check(parse_track_indexes(call.value(), &opt.disable_track_indexes[opt.inputs.size()]));
     }},
    {"--disable-audio", nullptr, 0, " --disable-audio       Disable audio tracks when reading essence data\n",
     [](DumpOptions &opt, Call) {
       opt.disable_audio[opt.inputs.size()] = true;
       return OPTION_TAKEN;
     }},
    {"--disable-video", nullptr, 0, " --disable-video       Disable video tracks when reading essence data\n",
     [](DumpOptions &opt, Call) {
       opt.disable_video[opt.inputs.size()] = true;
       return OPTION_TAKEN;
     }},
    {"--disable-data", nullptr, 0, " --disable-data        Disable data tracks when reading essence data\n",
     [](DumpOptions &opt, Call) {
       opt.disable_data[opt.inputs.size()] = true;
       return OPTION_TAKEN;
     }},
    {nullptr, nullptr, 0, "\n", nullptr},
};

const OptionTable<DumpOptions> GENERAL_TABLE(GENERAL_OPTIONS, DUMP_ERRORS);
const OptionTable<DumpOptions> INPUT_TABLE(INPUT_OPTIONS, DUMP_ERRORS);

// The system's error number of a file that cannot be opened for reading, 0 for one that can.
int input_open_error(const char *filename) {
  FILE *file = fopen(filename, "rb");
  if (!file) return errno;
  fclose(file);
  return 0;
}

// The input files, each with the track options given before it.
int parse_inputs(int argc, const char **argv, int i, DumpOptions *opt) {
  const char *cmd = argv[0];
  for (; i < argc; i++) {
    const char *arg = argv[i];
    int result = INPUT_TABLE.Read(*opt, argc, argv, &i);
    if (result == OPTION_TAKEN) continue;
    if (result != OPTION_NOT_TAKEN) return result;

    if (strcmp(arg, "-") == 0) {
      opt->inputs.push_back("");
    } else if (mxf_http_is_url(arg)) {
      fprintf(stderr, "HTTP file access is not supported in this build\n");
      return 1;
    } else if (int error = input_open_error(arg)) {
      if (arg[0] == '-') {
        usage_ref(cmd);
        fprintf(stderr, "Unknown argument '%s'\n", arg);
      } else {
        fprintf(stderr, "Failed to open input filename '%s': %s\n", arg, kiv_strerror_words(error).c_str());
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

void usage(const char *cmd) {
  puts(get_zur_version_info("kivdump").c_str());
  puts("Output MXF file metadata and raw essence");
  puts("");
  printf("Usage: %s <<Options>> [<<Input Options>> <filename>]+\n", strip_path(cmd).c_str());
  puts("   Use <filename> '-' for standard input");
  GENERAL_TABLE.PrintUsage();
  INPUT_TABLE.PrintUsage();
}

int parse_command_line(int argc, const char **argv, DumpOptions *opt) {
  const char *cmd = argv[0];

  if (argc == 1) {
    usage(cmd);
    return 0;
  }

  int i = 1;
  for (; i < argc; i++) {
    int result = GENERAL_TABLE.Read(*opt, argc, argv, &i);
    if (result == OPTION_NOT_TAKEN) break;
    if (result != OPTION_TAKEN) return result;
  }

  if (i >= argc) {
    usage_ref(cmd);
    fprintf(stderr, "Missing parameters\n");
    return 1;
  }
  return parse_inputs(argc, argv, i, opt);
}
