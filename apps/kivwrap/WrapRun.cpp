#include "apps/kivwrap/WrapRun.h"

#include <cstdio>
#include <string>
#include <vector>

#include "apps/kivwrap/ClipCapacity.h"
#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/Interruption.h"
#include "apps/kivwrap/OutputPlan.h"
#include "apps/kivwrap/RunCompletion.h"
#include "apps/kivwrap/RunMessages.h"
#include "apps/kivwrap/TrackSetup.h"
#include "apps/kivwrap/WrapOptions.h"
#include "mxf/mxf_avid_umid.h"
#include "mxf/mxf_file.h"
#include "mxf/mxf_identifiers.h"
#include "objects/MXFException.h"
#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

namespace {

// The log, the identifier generators and the version line, before any input is read.
void start_run(const Settings &settings, const vector<RawInput> &inputs) {
  LOG_LEVEL = settings.log_level;
  if (!check_log_file(settings, inputs)) throw LoggedFailure();
  if (settings.log_filename && !open_log_file(settings.log_filename)) throw LoggedFailure();
  // a clip written to standard output must get no log line among its bytes
  bool output_is_a_file = settings.clip_type != AVID_CLIP_TYPE && settings.clip_type != AS02_CLIP_TYPE;
  if (!settings.log_filename && output_is_a_file && is_standard_output(settings.output_name)) set_stderr_log_file();
  connect_klvcore_logging();
  if (KIV_REGRESSION_TEST) {
    mxf_set_regtest_funcs();
    mxf_avid_set_regtest_funcs();
  } else {
    set_avid_umid_type(settings.umid_type);
  }
  if (settings.version_asked) log_info("%s\n", get_zur_version_info(ZUR_NAME).c_str());
  for (const string &option : settings.dropped_input_options)
    log_warn("'%s' follows the last input and applies to none\n", option.c_str());
  // every other kind's frame width is the type's or the frame header's
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.input_width == 0 || input.essence_type_group == VC3_ESSENCE_GROUP ||
        in_range(input.essence_type, VC3_1080p_1235, VC3_DNXHR_LB))
      continue;
    log_warn("'--width %u' is not used for input %zu ('%s'): only VC-3 inputs take a width, not '%s'\n",
             input.input_width, i, input_name(input), input.type_option);
  }
}

// The XML documents to embed, checked for the kinds that carry them; the other kinds drop them.
vector<EmbedXMLInfo> xml_to_embed(const Settings &settings) {
  vector<EmbedXMLInfo> embed_xml = settings.embed_xml;
  if (settings.clip_type == OP1A_CLIP_TYPE || settings.clip_type == D10_CLIP_TYPE ||
      settings.clip_type == RDD9_CLIP_TYPE) {
    for (const EmbedXMLInfo &info : embed_xml) {
      if (!check_file_exists(info.filename)) fail_run("XML file '%s' does not exist\n", info.filename);
    }
  } else if (!embed_xml.empty()) {
    log_warn("Embedding XML is not supported for clip type %s\n",
             clip_type_to_string(settings.clip_type, settings.clip_sub_type).c_str());
    embed_xml.clear();
  }
  return embed_xml;
}

// The options that take the frame rate; a refused value gets the short usage reference.
ClipTiming read_clip_timing(const char *cmd, const Settings &settings, mxfRational frame_rate) {
  Timecode start_timecode;
  start_timecode.Init(frame_rate, false);
  if (settings.start_timecode_str && !parse_timecode(settings.start_timecode_str, frame_rate, &start_timecode)) {
    usage_ref(cmd);
    fail_run("Invalid value '%s' for Option '-y'\n", settings.start_timecode_str);
  }

  if (settings.aux_timecode_strs.size() > 5) fail_run("Avid only supports up to 5 auxilliary timecode tracks.\n");
  vector<Timecode> aux_timecodes;
  for (const string &text : settings.aux_timecode_strs) {
    Timecode aux_timecode;
    if (!parse_timecode(text.c_str(), frame_rate, &aux_timecode)) {
      usage_ref(cmd);
      fail_run("Invalid value '%s' for Option '--aux'\n", text.c_str());
    }
    aux_timecodes.push_back(aux_timecode);
  }

  // A negative interval would reach the writer's own check: refused here as a value.
  int64_t partition_interval = 0;
  if (settings.partition_interval_str) {
    long long interval;
    if (!parse_partition_interval(settings.partition_interval_str, frame_rate, &interval) || interval < 0) {
      usage_ref(cmd);
      fail_run("Invalid value '%s' for Option '--part'\n", settings.partition_interval_str);
    }
    partition_interval = interval;
  }

  vector<LocatorOption> locators = settings.locators;
  for (LocatorOption &locator : locators) {
    long long position;
    if (!parse_position(locator.position_text, start_timecode, frame_rate, &position)) {
      usage_ref(cmd);
      fail_run("Invalid value '%s' for Option '--locator'\n", locator.position_text);
    }
    locator.position = position;
  }
  return {start_timecode, aux_timecodes, partition_interval, locators};
}

// The timed text manifests take the start timecode; the documents they name must be readable.
void read_timed_text_manifests(vector<RawInput> &inputs, const Timecode &start_timecode, mxfRational frame_rate) {
  for (RawInput &input : inputs) {
    if (input.disabled || !is_timed_text(input)) continue;
    TimedTextManifestParser *manifest = input.timed_text_manifest_parser;
    if (!manifest->Parse(input.filename, start_timecode, frame_rate)) {
      string words = open_error_words(input.filename);
      if (!words.empty()) fail_run("Failed to parse timed text manifest '%s'%s\n", input.filename, words.c_str());
      fail_run("Failed to parse timed text manifest\n");
    }
    if (!manifest->CheckCanReadTTFile())
      fail_run("Timed text file '%s' referenced by manifest can't be opened for reading\n", manifest->filename.c_str());
  }
}

// Every input's kind must be one the clip kind writes, at the frame rate or the sampling rate.
void check_supported_inputs(const Settings &settings, const vector<RawInput> &inputs, mxfRational frame_rate,
                            bool have_essence_input) {
  string clip_type_str = clip_type_to_string(settings.clip_type, settings.clip_sub_type);
  for (const RawInput &input : inputs) {
    if (input.disabled) continue;
    if (input.essence_type == WAVE_PCM) {
      if (!ClipWriterTrack::IsSupported(settings.clip_type, WAVE_PCM, input.sampling_rate))
        fail_run("PCM sampling rate %d/%d not supported\n", input.sampling_rate.numerator,
                 input.sampling_rate.denominator);
    } else if (!ClipWriterTrack::IsSupported(settings.clip_type, input.essence_type, frame_rate)) {
      fail_run("Essence type '%s' @%d/%d Hz not supported for clip type '%s'\n",
               essence_type_to_string(input.essence_type), frame_rate.numerator, frame_rate.denominator,
               clip_type_str.c_str());
    }
  }
  if (!have_essence_input && settings.duration < 0) fail_run("--dur option is required if all tracks are timed text\n");
}

// The ARD ZDF profiles write a system item with every frame's content package, which a
// clip-wrapped file does not have.
void check_clip_wrapping(const Settings &settings, bool clip_wrap) {
  if (!clip_wrap || settings.clip_type != OP1A_CLIP_TYPE || (!settings.ard_zdf_hdf && !settings.ard_zdf_xdf)) return;
  const char *option = settings.ard_zdf_xdf ? "--ard-zdf-xdf" : "--ard-zdf-hdf";
  const char *profile = settings.ard_zdf_xdf ? "XDF" : "HDF";
  if (settings.clip_wrap) {
    fail_run(
        "'--clip-wrap' cannot be combined with '%s': the ARD ZDF %s profile writes a system item with every "
        "frame, and a clip-wrapped file has no frames to carry it; leave one of the two out\n",
        option, profile);
  }
  fail_run(
      "An IMF clip of sound alone is clip wrapped, which '%s' cannot be combined with: the ARD ZDF %s profile "
      "writes a system item with every frame; leave '%s' out\n",
      option, profile, option);
}

// The outputs as the clip type names them: logging leaves standard output when it is one of
// them, and a pipe, which cannot be rewound, takes only a clip written in one pass (a clip-wrapped
// OP-1A element's length is written at its end).
void check_output_kinds(const Settings &settings, bool clip_wrap, const OutputFiles &outputs) {
  if (!settings.log_filename && outputs.FindStandardOutput()) {
    fflush(stdout);  // what was logged before, ahead of the clip's first byte
    set_stderr_log_file();
  }
  const string *pipe = outputs.FindPipe();
  if (!pipe) return;
  string clip_type_str = clip_type_to_string(settings.clip_type, settings.clip_sub_type);
  bool has_single_pass = (settings.clip_type == OP1A_CLIP_TYPE && !clip_wrap) || settings.clip_type == RDD9_CLIP_TYPE;
  if (!has_single_pass) {
    fail_run(
        "Output file '%s' is a pipe or socket, which cannot be rewound to complete the %s clip: write it to a "
        "regular file\n",
        pipe->c_str(), clip_type_str.c_str());
  }
  if (!settings.single_pass && !settings.file_md5) {
    fail_run(
        "Output file '%s' is a pipe or socket, which cannot be rewound to complete the file: '--single-pass' "
        "writes the %s clip in one pass\n",
        pipe->c_str(), clip_type_str.c_str());
  }
}

// A write, flush or close of an output that failed, even one the writers passed over, fails the
// run; the last line names the output and the system's reason, after whatever check lines came
// before it from the writer that met the failure.
int report_write_failure(int result) {
  int errnum;
  const char *filename;
  if (!mxf_file_get_write_failure(&errnum, &filename)) return result;
  log_error("Failed to write output file '%s': %s\n", filename ? filename : "standard output",
            kiv_strerror_words(errnum).c_str());
  return 1;
}

}  // namespace

int wrap(const char *cmd, const Settings &settings, vector<RawInput> &inputs, TrackMapper *track_mapper) {
  int result = 1;
  OutputFiles outputs;  // outlives the clip, whose files it removes after a failure
  mxf_file_clear_write_failure();
  catch_interruptions();
  try {
    start_run(settings, inputs);
    vector<EmbedXMLInfo> embed_xml = xml_to_embed(settings);

    mxfRational frame_rate = settings.frame_rate;
    open_and_detect_inputs(settings, inputs, &frame_rate);
    if (settings.segmentation_filename &&
        !settings.as11_helper->ParseSegmentationFile(settings.segmentation_filename, frame_rate)) {
      fail_run("Failed to parse segmentation file '%s'\n", settings.segmentation_filename);
    }
    ClipTiming timing = read_clip_timing(cmd, settings, frame_rate);
    read_timed_text_manifests(inputs, timing.start_timecode, frame_rate);

    InputSummary summary = summarize_inputs(inputs);
    bool clip_wrap = settings.clip_wrap;
    if (settings.clip_type == OP1A_CLIP_TYPE && settings.clip_sub_type == IMF_CLIP_SUB_TYPE && summary.all_pcm)
      clip_wrap = true;
    check_clip_wrapping(settings, clip_wrap);
    if (clip_wrap && !settings.track_map_set) track_mapper->ParseMapDef("singlemca");
    check_supported_inputs(settings, inputs, frame_rate, summary.have_essence_input);

    vector<TrackMapper::OutputTrackMap> maps = map_tracks(settings, inputs, track_mapper);
    check_clip_capacity(settings, maps);
    check_sound_inputs_hold_an_edit_unit(settings, inputs, frame_rate, summary, clip_wrap);
    PackageUIDs uids = {settings.mp_uid, settings.mp_uid_set, settings.fp_uid, settings.fp_uid_set};
    string output_name = output_name_of(settings, maps, &uids);
    check_d10_sample_sizes(settings, inputs);
    check_d10_tracks(settings, maps, inputs);
    plan_output_files(settings, maps, output_name, &outputs);
    if (!outputs.CheckAgainstReadFiles(read_file_names(settings, inputs))) throw LoggedFailure();
    check_output_kinds(settings, clip_wrap, outputs);
    outputs.NoteExistingDirectories();

    OutputFileFactory file_factory(&outputs);  // outlives the clip
    RunObjects run;
    run.clip = open_clip(settings, output_name, frame_rate, &file_factory, &outputs);
    ClipSources sources = set_clip_properties(settings, timing, uids, output_name, clip_wrap,
                                              summary.have_essence_input, inputs, run.clip);
    create_tracks(maps, inputs, output_name, &run);
    apply_track_settings(settings, frame_rate, timing.partition_interval, sources, &run);
    configure_readers(settings, summary.all_pcm, clip_wrap, &run);
    add_xml_tracks(embed_xml, run.clip);
    add_wave_chunks(settings, &run);
    run.clip->PrepareHeaderMetadata();
    add_descriptive_metadata(settings, run.clip);

    FrameLoopEnd end = run_frame_loop(settings, frame_rate, summary, inputs, &run);
    result = complete_run(settings, end, run.clip, &outputs);
  } catch (const klvobj::MXFException &ex) {
    log_error("MXF exception caught: %s\n", ex.getMessage().c_str());
  } catch (const KIVException &ex) {
    log_error("KIV exception caught: %s\n", ex.what());
  } catch (const LoggedFailure &) {
  } catch (...) {
    log_error("Unknown exception caught\n");
  }
  // every output is closed by now, its last buffered bytes flushed or failed; a signal stops the
  // run whatever it met on its way out (a write or read that the signal broke off)
  if (int signal = interruption_signal()) {
    outputs.RemoveAfterInterruption(signal);
    result = 128 + signal;
  } else {
    result = report_write_failure(result);
    if (result != 0) outputs.RemoveAfterFailure();
  }
  if (settings.log_filename) close_log_file();
  return result;
}
