/*
 * Turns a list of inputs into a list of output tracks, whose channel maps point back to an input
 * by its position and channel. ParseMapDef selects the map type and, for a definition, builds a
 * tree of groups and elements that the mapper owns; MapTracks then runs the method for that type.
 * The mapped tracks are checked for equal bits per sample before they are returned. Inputs other
 * than WAVE_PCM have no channel numbers: the fixed maps give each a track of its own, while a
 * definition cannot name them and reports them as unused.
 */
#include "apps/writers/TrackMapper.h"

#include <cstdio>
#include <set>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace std;

namespace kiv {

namespace {

// The input channel numbering: one entry per channel of every WAVE_PCM input, in order.
struct InputChannel {
  size_t track;  // position in the input list
  uint32_t channel;
};

// The position in the result is the channel number. For a 2-channel PCM input, a video input and a
// 1-channel PCM input, numbers 0 and 1 are the channels of input 0, and number 2 is channel 0 of
// input 2.
vector<InputChannel> number_input_channels(const vector<TrackMapper::InputTrackInfo> &input_tracks) {
  vector<InputChannel> channels;
  for (size_t i = 0; i < input_tracks.size(); i++) {
    if (input_tracks[i].essence_type != WAVE_PCM) continue;
    for (uint32_t c = 0; c < input_tracks[i].channel_count; c++) channels.push_back({i, c});
  }
  return channels;
}

// Appends an input channel to the track, which takes the input's type and sample size unless it
// keeps those of its first channel.
void add_input_channel(TrackMapper::OutputTrackMap *track, const vector<TrackMapper::InputTrackInfo> &input_tracks,
                       size_t track_number, uint32_t channel, bool take_settings = true) {
  const TrackMapper::InputTrackInfo &info = input_tracks[track_number];
  TrackMapper::TrackChannelMap channel_map;
  channel_map.have_input = true;
  channel_map.input_index = info.input_index;
  channel_map.input_track_number = (uint32_t)track_number;
  channel_map.input_channel_index = channel;
  // The next free position, so the output channels of a track run from 0 without gaps, silence
  // channels included.
  channel_map.output_channel_index = (uint32_t)track->channel_maps.size();
  track->channel_maps.push_back(channel_map);
  // When settings are taken, the last channel added decides them. Adding 16-bit and then 24-bit
  // audio leaves the track at 24 bits, and the compatibility check then fails on the first
  // channel.
  if (!take_settings) return;
  track->essence_type = info.essence_type;
  track->data_def = info.data_def;
  track->bits_per_sample = info.bits_per_sample;
}

void add_silence_channel(TrackMapper::OutputTrackMap *track) {
  TrackMapper::TrackChannelMap channel_map;
  channel_map.output_channel_index = (uint32_t)track->channel_maps.size();
  track->channel_maps.push_back(channel_map);
}

// A track of the input's kind with its first channel.
TrackMapper::OutputTrackMap single_channel_track(const vector<TrackMapper::InputTrackInfo> &input_tracks,
                                                 size_t track_number, uint32_t channel) {
  TrackMapper::OutputTrackMap track;
  add_input_channel(&track, input_tracks, track_number, channel);
  return track;
}

void check_compatible_audio(const vector<TrackMapper::InputTrackInfo> &input_tracks,
                            vector<TrackMapper::OutputTrackMap> &output) {
  // Turns the logged failure into an exception, so no mixed track list reaches the caller of
  // MapTracks.
  KIV_CHECK(TrackMapper::CheckCompatibleAudio(input_tracks, output));
}

}  // namespace

void TrackMapper::OutputTrackMap::Reset() {
  essence_type = Unknown;
  data_def = MXF_UNKNOWN_DDEF;
  bits_per_sample = 0;
  channel_maps.clear();
}

TrackMapper::ParsedGroup::~ParsedGroup() {
  for (ParsedElement *element : elements) delete element;
}

void TrackMapper::ParsedGroup::Parse(const string &group_str_in) {
  string group_str = group_str_in;
  one_track = true;
  // The prefix is removed before the rest is parsed: "0-3" gives one track of four channels,
  // "m0-3" four tracks of one channel.
  if (!group_str.empty() && group_str[0] == 'm') {
    one_track = false;
    group_str.erase(0, 1);
  }
  KIV_CHECK(!group_str.empty());

  if (group_str[0] == 'x') {
    const string &ele_str = group_str;
    // The remainder must stand alone in its group: "x" and "mx" parse, "x,1" throws.
    KIV_CHECK(ele_str == "x");
    elements.push_back(new ParsedRemainderRange());
    return;
  }

  // Elements keep their order, which becomes the channel order: "0,s2,4-5" gives input 0, two
  // silence channels, then inputs 4 and 5.
  for (const string &ele_str : split_string(group_str, ',', false, true)) {
    vector<string> range = split_string(ele_str, '-', false, true);
    if (range.size() == 1 && range[0][0] == 's') {
      const string &ele_str = range[0];
      uint32_t val;
      KIV_CHECK(sscanf(ele_str.c_str(), "s%u", &val) == 1);
      // Each counted channel becomes a channel map, so the limit bounds what one element can
      // create: 1024 passes, 1025 throws.
      if (val > MAX_SILENCE_CHANNELS) {
        KIV_THROW("Silence channel count %u exceeds the limit %u", val, MAX_SILENCE_CHANNELS);
      }
      elements.push_back(new ParsedSilenceChannels(val));
    } else if (range.size() == 1) {
      const string &ele_str = range[0];
      uint32_t val;
      KIV_CHECK(sscanf(ele_str.c_str(), "%u", &val) == 1);
      elements.push_back(new ParsedInput(val));
    } else {
      // Anything but two parts, such as "1-2-3", fails here before range[1] is read.
      KIV_CHECK(range.size() == 1 || range.size() == 2);
      const string &from_str = range[0];
      const string &to_str = range[1];
      uint32_t val1, val2;
      KIV_CHECK(sscanf(from_str.c_str(), "%u", &val1) == 1 && sscanf(to_str.c_str(), "%u", &val2) == 1);
      // The order of the two numbers is not checked here; DefinitionMapTracks skips a range whose
      // first number is above its last.
      elements.push_back(new ParsedInputRange(val1, val2));
    }
  }
}

TrackMapper::ParsedDefinition::~ParsedDefinition() {
  for (ParsedGroup *group : groups) delete group;
}

void TrackMapper::ParsedDefinition::Parse(const string &def_str) {
  KIV_CHECK(!def_str.empty());
  for (const string &group_str : split_string(def_str, ';', false, true)) {
    ParsedGroup *group = new ParsedGroup();
    // Stored before it is parsed, so that the definition's destructor frees the group if Parse
    // throws.
    groups.push_back(group);
    group->Parse(group_str);
  }
}

// An empty list counts as mono.
bool TrackMapper::IsMonoOutputTrackMap(const vector<OutputTrackMap> &output_track_maps) {
  for (const OutputTrackMap &track : output_track_maps) {
    if (track.channel_maps.size() != 1) return false;
  }
  return true;
}

void TrackMapper::DumpOutputTrackMap(FILE *file, const vector<InputTrackInfo> &input_tracks,
                                     const vector<OutputTrackMap> &output_track_maps) {
  // Rebuilds the numbering of number_input_channels as one offset per input. With PCM inputs of 2
  // and 4 channels the offsets are 0 and 2, so channel 1 of the second input is printed as 3.
  vector<uint32_t> first_channels(input_tracks.size(), 0);
  uint32_t channel_count = 0;
  for (size_t i = 0; i < input_tracks.size(); i++) {
    if (input_tracks[i].essence_type != WAVE_PCM) continue;
    first_channels[i] = channel_count;
    channel_count += input_tracks[i].channel_count;
  }

  for (size_t i = 0; i < output_track_maps.size(); i++) {
    const OutputTrackMap &track = output_track_maps[i];
    fprintf(file, "Track %zu (%s)\n", i, essence_type_to_string(track.essence_type));
    for (const TrackChannelMap &channel_map : track.channel_maps) {
      if (track.essence_type != WAVE_PCM) {
        // Other essence has no channel number, so the position of the input in the list is printed
        // instead.
        fprintf(file, "  %u <- %u\n", channel_map.output_channel_index, channel_map.input_track_number);
      } else if (channel_map.have_input && channel_map.input_track_number < first_channels.size()) {
        fprintf(file, "  %u <- %u\n", channel_map.output_channel_index,
                first_channels[channel_map.input_track_number] + channel_map.input_channel_index);
      } else {
        fprintf(file, "  %u <- <silence>\n", channel_map.output_channel_index);
      }
    }
  }
}

// The input list must be the one the tracks were mapped from, since input_track_number indexes it
// directly. Silence channels have no width of their own and are passed over.
bool TrackMapper::CheckCompatibleAudio(const vector<InputTrackInfo> &input_tracks,
                                       vector<OutputTrackMap> &output_track_maps) {
  for (const OutputTrackMap &track : output_track_maps) {
    if (track.essence_type != WAVE_PCM) continue;
    for (const TrackChannelMap &channel_map : track.channel_maps) {
      if (channel_map.have_input &&
          input_tracks[channel_map.input_track_number].bits_per_sample != track.bits_per_sample) {
        log_error("PCM bits per sample is not the same for all channels in output track\n");
        return false;
      }
    }
  }
  return true;
}

TrackMapper::TrackMapper() : mMapType(MONO_AUDIO_MAP), mDefinition(nullptr) {}

TrackMapper::~TrackMapper() { delete mDefinition; }

bool TrackMapper::ParseMapDef(const string &def) {
  // The old definition goes first, whatever the new text is. If that text does not parse, the type
  // stays DEFINITION_MAP with no definition, and MapTracks then returns no tracks and lists every
  // input as unused.
  ClearDefinition();

  string trimmed_def = trim_string(def);
  if (trimmed_def == "mono") {
    mMapType = MONO_AUDIO_MAP;
    return true;
  }
  if (trimmed_def == "stereo") {
    mMapType = STEREO_AUDIO_MAP;
    return true;
  }
  if (trimmed_def == "singlemca") {
    mMapType = SINGLE_MC_AUDIO_MAP;
    return true;
  }

  mMapType = DEFINITION_MAP;
  ParsedDefinition *definition = new ParsedDefinition();
  try {
    definition->Parse(def);
  } catch (...) {
    delete definition;
    return false;
  }
  mDefinition = definition;
  return true;
}

void TrackMapper::SetMapType(MapType type) {
  mMapType = type;
  // Selecting DEFINITION_MAP keeps a definition parsed earlier.
  if (type != DEFINITION_MAP) ClearDefinition();
}

void TrackMapper::ClearDefinition() {
  delete mDefinition;
  mDefinition = nullptr;
}

vector<TrackMapper::OutputTrackMap> TrackMapper::MapTracks(const vector<InputTrackInfo> &input_tracks,
                                                           vector<InputTrackInfo> *unused_input_tracks) {
  // The fixed maps clear the unused list, while the definition map appends to whatever the caller
  // left in it.
  switch (mMapType) {
    case DEFINITION_MAP:
      return DefinitionMapTracks(input_tracks, unused_input_tracks);
    case MONO_AUDIO_MAP:
      unused_input_tracks->clear();
      return MonoAudioMapTracks(input_tracks);
    case STEREO_AUDIO_MAP:
      unused_input_tracks->clear();
      return StereoAudioMapTracks(input_tracks);
    case SINGLE_MC_AUDIO_MAP:
      unused_input_tracks->clear();
      return SingleMCAudioMapTracks(input_tracks);
  }
  return vector<OutputTrackMap>();
}

vector<TrackMapper::OutputTrackMap> TrackMapper::DefinitionMapTracks(const vector<InputTrackInfo> &input_tracks,
                                                                     vector<InputTrackInfo> *unused_input_tracks) {
  vector<OutputTrackMap> output;
  if (!mDefinition || mDefinition->groups.empty()) {
    unused_input_tracks->insert(unused_input_tracks->end(), input_tracks.begin(), input_tracks.end());
    return output;
  }

  vector<InputChannel> channels = number_input_channels(input_tracks);
  // Shared by all groups: a remainder element takes the channels that no element before it has
  // named.
  set<uint32_t> unmapped;
  for (uint32_t i = 0; i < channels.size(); i++) unmapped.insert(i);
  vector<bool> used(input_tracks.size(), false);

  for (const ParsedGroup *group : mDefinition->groups) {
    OutputTrackMap track;
    // A mono group pushes every channel as a track of its own as soon as it is added.
    auto add_channel = [&](uint32_t number) {
      add_input_channel(&track, input_tracks, channels[number].track, channels[number].channel);
      // Erasing a number that is already gone does nothing, so a definition may send one input
      // channel to several tracks.
      unmapped.erase(number);
      used[channels[number].track] = true;
      if (!group->one_track) {
        output.push_back(track);
        track.Reset();
      }
    };

    for (const ParsedElement *element : group->elements) {
      if (const ParsedInput *input = dynamic_cast<const ParsedInput *>(element)) {
        // A number past the last channel is skipped without an error.
        if (input->index < channels.size()) add_channel(input->index);
      } else if (const ParsedInputRange *range = dynamic_cast<const ParsedInputRange *>(element)) {
        if (range->first > range->last || range->first >= channels.size()) continue;
        // The range is cut at the last channel: with 6 channels, "4-9" maps 4 and 5. The size test
        // also ends the loop when the range's last number is the largest uint32_t.
        for (uint32_t n = range->first; n <= range->last && n < channels.size(); n++) add_channel(n);
      } else if (const ParsedSilenceChannels *silence = dynamic_cast<const ParsedSilenceChannels *>(element)) {
        for (uint32_t c = 0; c < silence->count; c++) {
          // A track that starts with silence has no input to copy settings from and begins as
          // 16-bit PCM. A real channel added later replaces that, so "s1,0" with a 24-bit input
          // gives a 24-bit track.
          if (track.channel_maps.empty()) {
            track.essence_type = WAVE_PCM;
            track.data_def = MXF_SOUND_DDEF;
            track.bits_per_sample = 16;
          }
          add_silence_channel(&track);
          if (!group->one_track) {
            output.push_back(track);
            track.Reset();
          }
        }
      } else {
        set<uint32_t> remainder;
        // Emptied by the swap before the loop, because add_channel erases from unmapped and would
        // otherwise invalidate the iteration. A second remainder element finds nothing left.
        remainder.swap(unmapped);
        for (uint32_t number : remainder) add_channel(number);
      }
    }
    // A group whose numbers were all out of range has no channels and yields no track.
    if (group->one_track && !track.channel_maps.empty()) output.push_back(track);
  }

  check_compatible_audio(input_tracks, output);

  // Use is recorded per input, not per channel: a stereo input with only one channel mapped is not
  // reported.
  for (size_t i = 0; i < input_tracks.size(); i++) {
    if (!used[i]) unused_input_tracks->push_back(input_tracks[i]);
  }
  return output;
}

vector<TrackMapper::OutputTrackMap> TrackMapper::MonoAudioMapTracks(const vector<InputTrackInfo> &input_tracks) {
  vector<OutputTrackMap> output;
  for (size_t i = 0; i < input_tracks.size(); i++) {
    if (input_tracks[i].essence_type == WAVE_PCM) {
      for (uint32_t c = 0; c < input_tracks[i].channel_count; c++)
        output.push_back(single_channel_track(input_tracks, i, c));
    } else {
      // Other essence takes a single entry for channel 0, whatever its channel count says.
      output.push_back(single_channel_track(input_tracks, i, 0));
    }
  }
  check_compatible_audio(input_tracks, output);
  return output;
}

// Pairs run on across inputs. PCM inputs of 1 and 3 channels give two tracks: the first joins the
// single channel with channel 0 of the second input, the next holds that input's channels 1 and 2.
vector<TrackMapper::OutputTrackMap> TrackMapper::StereoAudioMapTracks(const vector<InputTrackInfo> &input_tracks) {
  vector<OutputTrackMap> output;
  bool have_pending = false;
  // An index rather than a pointer, since output can move its elements as it grows.
  size_t pending = 0;
  for (size_t i = 0; i < input_tracks.size(); i++) {
    const InputTrackInfo &info = input_tracks[i];
    if (info.essence_type != WAVE_PCM) {
      output.push_back(single_channel_track(input_tracks, i, 0));
      continue;
    }
    uint32_t c = 0;
    // An input without channels leaves the open pair waiting for the next one.
    if (have_pending && info.channel_count > 0) {
      add_input_channel(&output[pending], input_tracks, i, 0, false);
      have_pending = false;
      c = 1;
    }
    for (; c < info.channel_count; c++) {
      OutputTrackMap track = single_channel_track(input_tracks, i, c);
      if (c + 1 < info.channel_count) {
        // Steps past the second channel of the pair; the loop's own increment then moves to the
        // next pair.
        c++;
        add_input_channel(&track, input_tracks, i, c);
      } else {
        have_pending = true;
        // The size before the push is the index this half-filled track is about to get.
        pending = output.size();
      }
      output.push_back(track);
    }
  }
  // An odd total is completed with silence: 3 channels give a full pair, then channel 2 with a
  // silent partner.
  if (have_pending) add_silence_channel(&output[pending]);

  check_compatible_audio(input_tracks, output);
  return output;
}

// The shared track takes its place in the output where the first PCM input occurs. For PCM with 2
// channels, video, then PCM with 1 channel, the result is a 3-channel track followed by the video
// track.
vector<TrackMapper::OutputTrackMap> TrackMapper::SingleMCAudioMapTracks(const vector<InputTrackInfo> &input_tracks) {
  vector<OutputTrackMap> output;
  bool have_mc_track = false;
  size_t mc_track = 0;
  for (size_t i = 0; i < input_tracks.size(); i++) {
    const InputTrackInfo &info = input_tracks[i];
    if (info.essence_type != WAVE_PCM) {
      output.push_back(single_channel_track(input_tracks, i, 0));
      continue;
    }
    if (!have_mc_track) {
      OutputTrackMap track;
      track.essence_type = info.essence_type;
      track.data_def = info.data_def;
      track.bits_per_sample = info.bits_per_sample;
      mc_track = output.size();
      output.push_back(track);
      have_mc_track = true;
    }
    // Every channel joins the first PCM input's track, which keeps that input's settings.
    for (uint32_t c = 0; c < info.channel_count; c++) add_input_channel(&output[mc_track], input_tracks, i, c, false);
  }
  // The track has the first PCM input's bits per sample, so a later input with another width makes
  // this throw.
  check_compatible_audio(input_tracks, output);
  return output;
}

}  // namespace kiv
