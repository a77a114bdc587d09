#include "apps/kivwrap/ClipCapacity.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/apps/AppUtils.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/common/RateAndPosition.h"
#include "src/wave/WaveReader.h"

using namespace std;
using namespace kiv;

namespace {

// A block align, and a WAVE file's channel count, are 16-bit fields.
const uint64_t MAX_BLOCK_ALIGN = 65535;
const uint64_t MAX_WAVE_CHANNELS = 65535;
// A package's Tracks item is an array of 16-byte references behind an 8-byte header, within a
// 16-bit item length: 4095 tracks. The timecode tracks, an Avid clip's auxiliary timecodes and
// its locators' event track take some of them.
const size_t MAX_PACKAGE_TRACKS = (65535 - 8) / 16;
const size_t NON_ESSENCE_TRACKS = 8;
// The element count of an OP-1A or RDD 9 essence element key is one byte.
const size_t MAX_ELEMENTS_OF_A_KIND = 255;
// Every Avid track file holds the material package with all the clip's tracks in header metadata
// that must end before the essence partition. Measured on what kivwrap writes: the rest of the
// header takes about 100000 bytes and each track about 494 (its track, sequence and source clip
// sets and its name); a tape or import source package takes about 115300 bytes and 896 a track.
// The figures below are a little above those, so that a clip they let through completes; one of
// more tracks could never complete, and refusing it here spares the set-up of a file per track.
const int64_t AVID_HEADER_BYTES = 100000;
const int64_t AVID_TRACK_HEADER_BYTES = 500;
const int64_t AVID_HEADER_BYTES_WITH_SOURCE = 116000;
const int64_t AVID_TRACK_HEADER_BYTES_WITH_SOURCE = 900;

size_t max_avid_tracks(bool physical_source) {
  int64_t fixed = physical_source ? AVID_HEADER_BYTES_WITH_SOURCE : AVID_HEADER_BYTES;
  int64_t per_track = physical_source ? AVID_TRACK_HEADER_BYTES_WITH_SOURCE : AVID_TRACK_HEADER_BYTES;
  return (size_t)((AvidTrack::AVID_ESSENCE_PARTITION_POS - fixed) / per_track);
}

}  // namespace

void check_clip_capacity(const Settings &settings, const vector<TrackMapper::OutputTrackMap> &maps) {
  string clip_type_str = clip_type_to_string(settings.clip_type, settings.clip_sub_type);
  uint64_t wave_channels = 0, wave_block_align = 0;
  size_t sound_tracks = 0;
  for (size_t i = 0; i < maps.size(); i++) {
    const TrackMapper::OutputTrackMap &map = maps[i];
    if (map.data_def != MXF_SOUND_DDEF) continue;
    sound_tracks++;
    uint64_t channels = map.channel_maps.size();
    uint64_t block_align = channels * ((map.bits_per_sample + 7) / 8);
    wave_channels += channels;
    wave_block_align += block_align;
    // D-10 carries at most 8 channels in its AES3 element, which the D-10 track check says,
    // naming the input
    if (settings.clip_type != D10_CLIP_TYPE && block_align > MAX_BLOCK_ALIGN) {
      fail_run(
          "Output sound track %zu carries %llu channels of %u bits: its %llu-byte samples exceed the %llu bytes "
          "of a sound descriptor's block align\n",
          sound_tracks - 1, (unsigned long long)channels, map.bits_per_sample, (unsigned long long)block_align,
          (unsigned long long)MAX_BLOCK_ALIGN);
    }
  }
  if (settings.clip_type == WAVE_CLIP_TYPE) {
    if (wave_channels > MAX_WAVE_CHANNELS)
      fail_run("The track map gives %llu channels, beyond the %llu that a WAVE file holds\n",
               (unsigned long long)wave_channels, (unsigned long long)MAX_WAVE_CHANNELS);
    if (wave_block_align > MAX_BLOCK_ALIGN)
      fail_run(
          "The track map gives %llu-byte samples of all channels, beyond the %llu bytes of a WAVE file's block "
          "align\n",
          (unsigned long long)wave_block_align, (unsigned long long)MAX_BLOCK_ALIGN);
    return;
  }
  if (settings.clip_type == OP1A_CLIP_TYPE || settings.clip_type == RDD9_CLIP_TYPE) {
    std::map<MXFDataDefEnum, size_t> tracks_of_kind;
    for (const TrackMapper::OutputTrackMap &map : maps) tracks_of_kind[map.data_def]++;
    for (const auto &kind : tracks_of_kind) {
      if (kind.second <= MAX_ELEMENTS_OF_A_KIND) continue;
      const char *words = kind.first == MXF_SOUND_DDEF ? "sound" : kind.first == MXF_PICTURE_DDEF ? "picture" : "data";
      fail_run("The track map gives %zu %s tracks, beyond the %zu that clip type '%s' numbers in its essence keys\n",
               kind.second, words, MAX_ELEMENTS_OF_A_KIND, clip_type_str.c_str());
    }
  }
  bool physical_source = settings.tape_name || settings.import_name;
  if (settings.clip_type == AVID_CLIP_TYPE && maps.size() > max_avid_tracks(physical_source)) {
    fail_run(
        "The track map gives %zu tracks, beyond the %zu whose material package%s the header metadata of an "
        "Avid track file\n",
        maps.size(), max_avid_tracks(physical_source),
        physical_source ? " and tape or import source package fit" : " fits");
  }
  if (maps.size() > MAX_PACKAGE_TRACKS - NON_ESSENCE_TRACKS) {
    fail_run("The track map gives %zu tracks, beyond the %zu that a package of clip type '%s' holds\n", maps.size(),
             MAX_PACKAGE_TRACKS - NON_ESSENCE_TRACKS, clip_type_str.c_str());
  }
}

void check_sound_inputs_hold_an_edit_unit(const Settings &settings, const vector<RawInput> &inputs,
                                          mxfRational frame_rate, const InputSummary &summary, bool clip_wrap) {
  if (settings.duration == 0 || !summary.have_essence_input || settings.regtest_end == 0) return;
  ClipWriterType clip_type = settings.clip_type;
  bool sample_blocks = summary.all_pcm && (clip_type == AS02_CLIP_TYPE || clip_type == WAVE_CLIP_TYPE ||
                                           (clip_type == OP1A_CLIP_TYPE && clip_wrap));
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type != WAVE_PCM) continue;
    uint64_t sample_size = (uint64_t)((input.bits_per_sample + 7) / 8) * input.channel_count;
    uint64_t samples;
    if (input.wave_reader) {
      samples = (uint64_t)max<int64_t>(input.wave_reader->GetReadDuration(), 0);
    } else {
      // a raw file whose size is known; a pattern, a KLV source or a pipe tells it only when read
      struct stat info;
      if (!input.filename || input.parse_klv || stat(input.filename, &info) != 0 || !S_ISREG(info.st_mode)) continue;
      uint64_t size = info.st_size > input.file_start_offset ? (uint64_t)(info.st_size - input.file_start_offset) : 0;
      if (input.max_length > 0) size = min(size, (uint64_t)input.max_length);
      samples = sample_size > 0 ? size / sample_size : 0;
    }
    uint64_t wanted = 1;
    vector<uint32_t> sequence;
    if (!sample_blocks && get_sample_sequence(frame_rate, input.sampling_rate, &sequence))
      wanted = *min_element(sequence.begin(), sequence.end());
    if (samples < wanted) {
      fail_run(
          "Input %zu ('%s') holds no essence that could be read: its %llu samples are fewer than the %llu of an "
          "edit unit\n",
          i, input_name(input), (unsigned long long)samples, (unsigned long long)wanted);
    }
  }
}
