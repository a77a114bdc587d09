#include "apps/kivwrap/FrameLoop.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/InputReader.h"
#include "apps/kivwrap/InputReaders.h"
#include "apps/kivwrap/Interruption.h"
#include "apps/kivwrap/RunMessages.h"
#include "mxf/mxf_file.h"
#include "src/apps/AppUtils.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/essence_parser/FrameStartCheck.h"
#include "src/essence_parser/JPEG2000EssenceParser.h"
#include "src/essence_parser/JPEGXSEssenceParser.h"
#include "src/essence_parser/MJPEGEssenceParser.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/essence_parser/SoundConversion.h"
#include "src/essence_parser/VC2EssenceParser.h"
#include "src/st436/ST436Element.h"

using namespace std;
using namespace kiv;

namespace {

// The samples of one input channel of the last read, for one output channel.
struct ChannelSamples {
  const uint8_t *data = nullptr;
  uint32_t size = 0;
  uint32_t num_samples = 0;
  bool all_channels = false;  // every channel, interleaved, for the one output track
};

// The channels of an input's last read, split apart: one reused buffer per channel, or for an
// input that feeds one output channel only that channel's.
struct SplitChannels {
  std::vector<ByteArray> buffers;
  std::vector<uint8_t *> outputs;
  uint32_t channel_size = 0;
};

// The samples of the last read of the input, interleaved as read; split is set for a
// multichannel PCM block whose channels go to their tracks one by one. In PCM block mode an input
// that read beyond the shortest one gives only as many samples as it.
ChannelSamples input_samples(const RawInput &input, const InputReader &reader, bool pcm_block_mode, uint32_t count,
                             bool whole, bool *split) {
  InputReader::Samples read = reader.GetSamples(pcm_block_mode ? count : UINT32_MAX);
  ChannelSamples samples;
  samples.data = read.data;
  samples.size = read.size;
  samples.num_samples = read.num_samples;
  samples.all_channels = whole;
  *split = !whole && input.essence_type == WAVE_PCM && input.channel_count >= 2;
  return samples;
}

// Splits the block into its channels, in one pass when more than one output channel takes from
// it, else only the one channel that is taken.
void split_block(const RawInputTrack &input_track, const ChannelSamples &block, SplitChannels *split) {
  const RawInput &input = *input_track.GetRawInput();
  uint32_t channel_count = input.channel_count;
  uint32_t channel_size = block.size / channel_count;
  bool one_channel = input_track.GetOutputTrackCount() == 1;
  split->buffers.resize(one_channel ? 1 : channel_count);
  split->outputs.resize(split->buffers.size());
  for (size_t c = 0; c < split->buffers.size(); c++) {
    split->buffers[c].Allocate(channel_size);
    split->buffers[c].SetSize(channel_size);
    split->outputs[c] = split->buffers[c].GetBytes();
  }
  split->channel_size = channel_size;
  if (one_channel) {
    deinterleave_audio(block.data, block.size, input.bits_per_sample, (uint16_t)channel_count,
                       (uint16_t)input_track.GetInputChannelIndex(0), split->outputs[0], channel_size);
  } else {
    deinterleave_all_channels(block.data, block.size, input.bits_per_sample, (uint16_t)channel_count,
                              split->outputs.data(), channel_size);
  }
}

// The samples of output k of the input track: its channel when the block was split.
ChannelSamples output_samples(const RawInputTrack &input_track, size_t k, const ChannelSamples &block, bool split,
                              const SplitChannels &channels) {
  if (!split) return block;
  ChannelSamples samples = block;
  samples.data = channels.outputs[channels.outputs.size() == 1 ? 0 : input_track.GetInputChannelIndex(k)];
  samples.size = channels.channel_size;
  return samples;
}

// Reads the input's samples of the next edit unit (a KLV reader reads one value); a reader that
// fails on a frame ends the run with the input and the frame named.
uint32_t read_input_samples(size_t index, const RawInput &input, InputReader *reader, int64_t frame,
                            bool pcm_block_mode, uint32_t num_frame_samples) {
  try {
    return reader->Read(num_frame_samples);
  } catch (const KIVException &ex) {
    fail_run("Reading %s %lld of input %zu ('%s') failed: %s\n", pcm_block_mode ? "sample" : "frame", (long long)frame,
             index, input_name(input), fault_text(ex.what()).c_str());
  }
}

// Writes one input's samples of an edit unit to an output track. An ANC or VBI element must have
// its structure before it is written, and a frame that a parser or writer refuses ends the run
// with the input and the frame named.
void write_input_samples(size_t index, const RawInput &input, int64_t frame, bool pcm_block_mode, OutputTrack *track,
                         uint32_t output_channel, const ChannelSamples &samples) {
  bool is_data = input.essence_type == ANC_Data || input.essence_type == VBI_Data;
  string fault;
  if (is_data && !ST436Element::Check(samples.data, samples.size, input.essence_type == VBI_Data, &fault))
    fail_data_element(index, input, frame, fault);
  try {
    if (samples.all_channels)
      track->WriteInterleavedSamples(samples.data, samples.size, samples.num_samples);
    else
      track->WriteSamples(output_channel, samples.data, samples.size, samples.num_samples);
  } catch (const InsufficientBytes &) {
    fail_run("Input %zu ('%s') frame %lld is not valid %s: it ends early\n", index, input_name(input), (long long)frame,
             essence_type_to_string(input.essence_type));
  } catch (const InvalidData &) {
    fail_run("Input %zu ('%s') frame %lld is not valid %s\n", index, input_name(input), (long long)frame,
             essence_type_to_string(input.essence_type));
  } catch (const KIVException &ex) {
    // the PCM block mode counts samples, not edit units; a failed write of an output is no fault
    // of the input, and the run's last line names the output
    int errnum;
    const char *filename;
    const char *unit = pcm_block_mode ? "sample" : "frame";
    if (mxf_file_get_write_failure(&errnum, &filename))
      fail_run("Writing %s %lld of input %zu to the output failed: %s\n", unit, (long long)frame, index,
               fault_text(ex.what()).c_str());
    fail_run("Writing %s %lld of input %zu ('%s') failed: %s\n", unit, (long long)frame, index, input_name(input),
             fault_text(ex.what()).c_str());
  }
}

// What the input held after its last whole frame, once its data has ended: zero padding, which
// is ignored, or a partial frame (an edit unit of sound, or a sample where blocks of samples are
// read), which is dropped. A WAVE input tells this only when its reads reached its last sample.
// num_read of the num_wanted samples came in the input's last read; fewer is a partial edit unit.
void report_stream_end(size_t index, const RawInput &input, const InputReader &reader, int64_t frame,
                       bool pcm_block_mode, uint32_t num_read, uint32_t num_wanted) {
  StreamEnd end;
  uint32_t sample_size = 0;
  if (!reader.GetStreamEnd(&end, &sample_size)) return;
  const char *unit = "frame";
  if (input.essence_type == WAVE_PCM) {
    unit = pcm_block_mode ? "sample" : "edit unit";
    if (!pcm_block_mode && num_read < num_wanted && (num_read > 0 || end.HavePartialFrame())) {
      // the edit unit lacks its missing samples as well as the rest of a partial one
      uint64_t have = (uint64_t)num_read * sample_size + end.partial_size;
      end.partial_size = have;
      end.missing_size = (uint64_t)num_wanted * sample_size - have;
    }
  }
  if (end.HavePartialFrame() && end.missing_size > 0) {
    log_warn("Input %zu ('%s') ends inside %s %lld, which lacks %llu bytes: the partial %s is dropped\n", index,
             input_name(input), unit, (long long)frame, (unsigned long long)end.missing_size, unit);
  } else if (end.HavePartialFrame()) {
    log_warn("Input %zu ('%s') ends inside %s %lld after %llu of its bytes: the partial %s is dropped\n", index,
             input_name(input), unit, (long long)frame, (unsigned long long)end.partial_size, unit);
  } else if (end.zero_padding > 0) {
    log_warn("Input %zu ('%s') ends with %llu zero bytes after its last whole %s, which are ignored\n", index,
             input_name(input), (unsigned long long)end.zero_padding, unit);
  }
}

// The parsers that split the frames of a kind that the reader cannot cut by size.
EssenceParser *no_parser(const ClipWriterTrack &) { return nullptr; }
EssenceParser *mpeg2_parser(const ClipWriterTrack &) { return new MPEG2EssenceParser(); }
EssenceParser *avc_parser(const ClipWriterTrack &) { return new AVCEssenceParser(); }
EssenceParser *mjpeg_parser(const ClipWriterTrack &track) { return new MJPEGEssenceParser(track.IsSingleField()); }
EssenceParser *rdd36_parser(const ClipWriterTrack &) { return new RDD36EssenceParser(); }
EssenceParser *j2c_parser(const ClipWriterTrack &) { return new J2CEssenceParser(); }
EssenceParser *jxs_parser(const ClipWriterTrack &) { return new JXSEssenceParser(); }
EssenceParser *vc2_parser(const ClipWriterTrack &) { return new VC2EssenceParser(); }

// Frames cut by size must each start as a frame of the kind.
FrameStartCheck *no_frame_start() { return nullptr; }
FrameStartCheck *dv_frame_start() { return new DVFrameStartCheck(); }
FrameStartCheck *avci_frame_start() { return new AVCIFrameStartCheck(); }
FrameStartCheck *vc3_frame_start() { return new VC3FrameStartCheck(); }
FrameStartCheck *d10_frame_start() { return new D10FrameStartCheck(); }

struct ReaderConfig {
  SampleSizeRule samples;
  EssenceParser *(*parser)(const ClipWriterTrack &track);
  uint32_t limit;            // the largest parsed frame
  bool data_end_ends_frame;  // the frame ends by its own structure, not where the next begins
  uint32_t read_block;       // 0: the reader's own
  FrameStartCheck *(*frame_start_check)();
};
const ReaderConfig READER_CONFIGS[] = {
#define KIV_INPUT_KIND(group, first, last, reader, first_check, detect, samples, parser, limit, data_end_ends_frame, \
                       read_block, frame_start_check, picture, track)                                                \
  {samples, parser, limit, data_end_ends_frame, read_block, frame_start_check},
#include "apps/kivwrap/input_kinds.def"
};

// A raw PCM or WAVE input reads per edit unit the samples that the track's sound sequence gives,
// except where the frame loop reads blocks of samples.
void set_pcm_sample_sequence(const Settings &settings, bool all_pcm, bool clip_wrap, const ClipWriterTrack &clip_track,
                             RawInput *input) {
  ClipWriterType clip_type = settings.clip_type;
  if (all_pcm &&
      (clip_type == AS02_CLIP_TYPE || clip_type == WAVE_CLIP_TYPE || (clip_type == OP1A_CLIP_TYPE && clip_wrap)))
    return;
  vector<uint32_t> shifted_sample_sequence = clip_track.GetShiftedSampleSequence();
  KIV_ASSERT(shifted_sample_sequence.size() < KIV_ARRAY_SIZE(input->sample_sequence));
  copy(shifted_sample_sequence.begin(), shifted_sample_sequence.end(), input->sample_sequence);
  input->sample_sequence_size = shifted_sample_sequence.size();
}

// True when the reader has another edit unit, or sample, beyond those read; a reader that fails
// there holds nothing more that could be wrapped.
bool reads_more(InputReader *reader) {
  try {
    return reader->Read(1) > 0;
  } catch (const KIVException &) {
    return false;
  }
}

// The clip ends with its shortest input, given by its index (inputs.size() when a block of
// samples shorter than the others' ended the PCM block loop): every other input that still
// holds data is named with the clip's length. The inputs read before the shortest in the last
// iteration read a whole edit unit more, those after it are asked for one.
void warn_longer_inputs(const vector<RawInput> &inputs, const vector<unique_ptr<InputReader>> &readers,
                        const vector<uint32_t> &last_num_read, size_t shortest, int64_t total, bool pcm_block_mode) {
  uint32_t shortest_read = UINT32_MAX;
  if (shortest == inputs.size()) {
    for (size_t i = 0; i < inputs.size(); i++) {
      if (readers[i] && last_num_read[i] < shortest_read) {
        shortest = i;
        shortest_read = last_num_read[i];
      }
    }
  }
  for (size_t i = 0; i < inputs.size(); i++) {
    if (!readers[i] || i == shortest) continue;
    bool more;
    if (shortest_read != UINT32_MAX)
      more = last_num_read[i] > shortest_read;
    else
      more = i < shortest || reads_more(readers[i].get());
    if (more) {
      log_warn("Input %zu ('%s') holds more than the clip's %lld %s, which end with input %zu ('%s')\n", i,
               input_name(inputs[i]), (long long)total, pcm_block_mode ? "samples" : "edit units", shortest,
               input_name(inputs[shortest]));
    }
  }
}

}  // namespace

void configure_readers(const Settings &settings, bool all_pcm, bool clip_wrap, RunObjects *run) {
  for (RawInputTrack *input_track : run->input_tracks) {
    RawInput *input = input_track->GetRawInput();
    if (is_timed_text(*input)) continue;  // read by its track, not by the frame loop
    if (!input->is_wave && !open_raw_reader(input)) throw LoggedFailure();
    ClipWriterTrack *clip_track = input_track->GetOutputTrack(0)->GetClipTrack();
    RawEssenceReader *reader = input->raw_reader;

    input->sample_sequence[0] = 1;
    input->sample_sequence_size = 1;
    input->sample_sequence_offset = 0;
    size_t kind = input_kind_of_type(input->essence_type);
    if (kind == NO_INPUT_KIND) KIV_ASSERT(false);  // D10_AES3_PCM, MGA and MGA_SADM are no input types
    const ReaderConfig &config = READER_CONFIGS[kind];
    switch (config.samples) {
      case D10_FIXED_SIZE:
        // otherwise the D-10 reader finds each frame's size itself, and each must be intra too
        if (!KIV_REGRESSION_TEST && !input->d10_fixed_frame_size) {
          reader->SetFrameStartCheck(new D10PictureCheck());
          break;
        }
        [[fallthrough]];
      case TRACK_SIZE:
        if (reader->GetFixedSampleSize() == 0) reader->SetFixedSampleSize(clip_track->GetInputSampleSize());
        if (FrameStartCheck *check = config.frame_start_check()) reader->SetFrameStartCheck(check);
        break;
      case PARSED_SIZE:
        reader->SetEssenceParser(config.parser(*clip_track));
        reader->SetCheckMaxSampleSize(config.limit);
        reader->SetDataEndEndsFrame(config.data_end_ends_frame);
        if (config.read_block != 0) {
          // Large first reads and blocks for large frames, but no limit on the bytes taken from the
          // whole input: a sequence beyond the block would otherwise end there unnoticed.
          reader->SetFrameStartSize(config.read_block);
          reader->SetReadBlockSize(config.read_block);
        }
        break;
      case ST436_SIZE: {
        uint32_t const_size = input->essence_type == ANC_Data ? input->anc_const_size : input->vbi_const_size;
        if (reader && const_size != 0) reader->SetFixedSampleSize(const_size);
        break;
      }
      case PCM_SIZE:
        set_pcm_sample_sequence(settings, all_pcm, clip_wrap, *clip_track, input);
        if (reader) reader->SetFixedSampleSize(((input->bits_per_sample + 7) / 8) * input->channel_count);
        break;
      case NO_SIZE:
        KIV_ASSERT(false);
    }
  }
}

// WAVE inputs are read interleaved and split into their channels once per edit unit; one
// whose channels all go, in their order, to one track is not split at all: true for those.
vector<bool> read_wave_inputs_interleaved(vector<RawInput> &inputs, const RunObjects &run) {
  vector<bool> whole_inputs(inputs.size());
  for (RawInputTrack *input_track : run.input_tracks) {
    RawInput *input = input_track->GetRawInput();
    WaveReader *reader = input->wave_reader;
    if (!reader) continue;
    reader->SetInterleavedRead(true);
    whole_inputs[input - inputs.data()] = input_track->GetOutputTrackCount() == reader->GetNumTracks() &&
                                          input_track->GetOutputTrack(0)->TakesAllChannels(
                                              input_track, reader->GetNumTracks(), reader->GetChannelBlockAlign());
  }
  return whole_inputs;
}

namespace {

// How the loop reads: an edit unit per iteration, or, when every input is PCM read one sample per
// edit unit, blocks of samples, with the total and the pacing then counted in samples.
struct ReadMode {
  uint32_t max_samples_per_read = 1;
  bool pcm_block_mode = false;
  mxfRational pace_rate;
};

ReadMode choose_read_mode(bool all_pcm, const vector<RawInput> &inputs, mxfRational frame_rate) {
  ReadMode mode;
  mode.pace_rate = frame_rate;
  if (!all_pcm) return mode;
  for (const RawInput &input : inputs) {
    if (!input.disabled && input.essence_type == WAVE_PCM && input.sample_sequence_size == 1 &&
        input.sample_sequence[0] == 1) {
      mode.max_samples_per_read = 1920;
      mode.pcm_block_mode = true;
      mode.pace_rate = input.sampling_rate;
      break;
    }
  }
  return mode;
}

// The readers and buffers of the loop, and what its last read left.
struct LoopState {
  vector<unique_ptr<InputReader>> readers;
  vector<bool> whole_inputs;
  vector<SplitChannels> split_channels;
  vector<uint32_t> last_num_read;  // in the last iteration; 0 for the inputs it did not reach
  // the input whose read ended the loop, and whether it failed rather than ended
  const RawInput *ending_input = nullptr;
  size_t ending_input_index = 0;
  bool read_failed = false;
  uint32_t ending_num_read = 0;
  uint32_t ending_num_wanted = 0;
};

// Reads the next edit unit (or block of samples) of every input in turn, up to the first that
// cannot supply it whole, which is then recorded as the one that ends the loop: true when every
// input supplied it. count gets the samples of the edit unit, the fewest that a block read gave.
bool read_edit_unit(const ReadMode &mode, int64_t total, vector<RawInput> &inputs, LoopState *state, uint32_t *count) {
  uint32_t min_num_samples = mode.pcm_block_mode ? mode.max_samples_per_read : 1;
  bool complete = true;
  for (size_t i = 0; i < inputs.size() && complete; i++) {
    RawInput *input = &inputs[i];
    if (input->disabled || is_timed_text(*input)) continue;
    uint32_t num_frame_samples;
    if (mode.pcm_block_mode) {
      KIV_ASSERT(input->sample_sequence_size == 1 && input->sample_sequence[0] == 1);
      num_frame_samples = mode.max_samples_per_read;
    } else {
      num_frame_samples = input->sample_sequence[input->sample_sequence_offset];
      input->sample_sequence_offset = (input->sample_sequence_offset + 1) % input->sample_sequence_size;
    }
    InputReader *reader = state->readers[i].get();
    uint32_t num_read = read_input_samples(i, *input, reader, total, mode.pcm_block_mode, num_frame_samples);
    state->last_num_read[i] = num_read;
    if (num_read < num_frame_samples && reader->HaveReadError(num_read)) {
      state->read_failed = true;
      complete = false;
    } else if (mode.pcm_block_mode) {
      min_num_samples = min(min_num_samples, num_read);
      complete = num_read > 0;
    } else {
      complete = num_read == num_frame_samples;
    }
    if (!complete) {
      state->ending_input = input;
      state->ending_input_index = i;
      state->ending_num_read = num_read;
      state->ending_num_wanted = num_frame_samples;
    }
  }
  KIV_ASSERT(!complete || min_num_samples == mode.max_samples_per_read || mode.max_samples_per_read > 1);
  *count = min_num_samples;
  return complete;
}

// Hands every mapped channel of the edit unit read to its output track, count samples of each
// input in PCM block mode, then as many silence samples to the silence tracks as the first sound
// input delivered.
void deliver_edit_unit(const ReadMode &mode, int64_t total, uint32_t count, const vector<RawInput> &inputs,
                       const RunObjects &run, LoopState *state) {
  uint32_t silence_count = 0;
  for (RawInputTrack *input_track : run.input_tracks) {
    RawInput *input = input_track->GetRawInput();
    if (is_timed_text(*input)) continue;
    size_t index = input - inputs.data();
    bool split;
    ChannelSamples block =
        input_samples(*input, *state->readers[index], mode.pcm_block_mode, count, state->whole_inputs[index], &split);
    if (split) split_block(*input_track, block, &state->split_channels[index]);
    for (size_t k = 0; k < input_track->GetOutputTrackCount(); k++) {
      ChannelSamples samples = output_samples(*input_track, k, block, split, state->split_channels[index]);
      if (samples.num_samples == 0) continue;  // an empty KLV value
      write_input_samples(index, *input, total, mode.pcm_block_mode, input_track->GetOutputTrack(k),
                          input_track->GetOutputChannelIndex(k), samples);
      if (silence_count == 0 && input_track->GetDataDef() == MXF_SOUND_DDEF) silence_count = samples.num_samples;
      if (samples.all_channels) break;
    }
  }
  for (OutputTrack *output_track : run.output_tracks) {
    if (output_track->IsSilenceTrack() && silence_count > 0) output_track->WriteSilenceSamples(silence_count);
  }
}

// After a loop that ran to its end: what each input held beyond its last whole edit unit, how far
// short of what --dur asked the clip ended, and which inputs held more than the clip when its
// shortest input ended it.
void report_input_ends(const ReadMode &mode, int64_t total, bool ended_short, int64_t duration_asked,
                       const vector<RawInput> &inputs, const LoopState &state) {
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || is_timed_text(input)) continue;
    bool ended_loop = &input == state.ending_input;
    report_stream_end(i, input, *state.readers[i], total, mode.pcm_block_mode, ended_loop ? state.ending_num_read : 0,
                      ended_loop ? state.ending_num_wanted : 0);
  }
  if ((state.ending_input || ended_short) && duration_asked > total)
    log_warn("'--dur' asks for %lld %s, but the clip ends with its shortest input after %lld\n",
             (long long)duration_asked, mode.pcm_block_mode ? "samples" : "edit units", (long long)total);
  if ((state.ending_input || ended_short) && total > 0)
    warn_longer_inputs(inputs, state.readers, state.last_num_read,
                       state.ending_input ? state.ending_input_index : inputs.size(), total, mode.pcm_block_mode);
}

}  // namespace

FrameLoopEnd run_frame_loop(const Settings &settings, mxfRational frame_rate, const InputSummary &summary,
                            vector<RawInput> &inputs, RunObjects *run) {
  ReadMode mode = choose_read_mode(summary.all_pcm, inputs, frame_rate);
  uint64_t start_tick = settings.realtime ? get_tick_count() : 0;
  run->clip->PrepareWrite();

  LoopState state;
  state.whole_inputs = read_wave_inputs_interleaved(inputs, *run);
  state.readers.resize(inputs.size());
  for (size_t i = 0; i < inputs.size(); i++) {
    if (!inputs[i].disabled && !is_timed_text(inputs[i])) state.readers[i] = open_input_reader(&inputs[i]);
  }
  state.split_channels.resize(inputs.size());
  state.last_num_read.assign(inputs.size(), 0);
  bool stopped_for_regtest = false;
  int64_t total = 0;
  bool ended_short = false;  // a block of samples shorter than the others ended the PCM block loop
  if (settings.duration != 0 && summary.have_essence_input) {
    while (true) {
      if (interruption_signal() != 0) break;
      if (settings.regtest_end >= 0 && total >= settings.regtest_end) {
        stopped_for_regtest = true;
        break;
      }
      uint32_t count;
      if (!read_edit_unit(mode, total, inputs, &state, &count)) break;
      deliver_edit_unit(mode, total, count, inputs, *run, &state);
      total += count;
      if (count < mode.max_samples_per_read) {
        ended_short = true;
        break;
      }
      if (settings.realtime) rt_sleep(settings.rt_factor, start_tick, mode.pace_rate, total);
      if (settings.duration >= 0 && total >= settings.duration) break;
    }
  }
  if (!state.read_failed && !stopped_for_regtest && interruption_signal() == 0)
    report_input_ends(mode, total, ended_short, settings.duration, inputs, state);
  return {state.ending_input, state.ending_input_index, state.read_failed, stopped_for_regtest, total};
}
