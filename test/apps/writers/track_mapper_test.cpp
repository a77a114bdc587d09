/*
 * Checks how TrackMapper turns a map definition string into output tracks for a list of inputs. A
 * definition is parsed first and MapTracks then applies it, returning the tracks and filling a
 * list of unused inputs. Small helpers build the inputs and render tracks, unused inputs and dumps
 * as text, so that a whole mapping can be compared with one string. Parse errors come back as
 * false with a message on stderr, while incompatible inputs make MapTracks throw.
 */
#include "apps/writers/TrackMapper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/common/KIVException.h"

using namespace kiv;
using namespace std;

namespace {

typedef TrackMapper::InputTrackInfo Info;
typedef TrackMapper::OutputTrackMap Track;

// The index is what the unused list is checked by. Tracks refer to an input by its position in the
// list instead, so the tests keep the two equal wherever both are compared.
Info pcm(uint32_t input_index, uint32_t channels, uint32_t bits = 16) {
  Info info;
  info.input_index = input_index;
  info.data_def = MXF_SOUND_DDEF;
  info.essence_type = WAVE_PCM;
  info.bits_per_sample = bits;
  info.channel_count = channels;
  return info;
}

Info picture(uint32_t input_index) {
  Info info;
  info.input_index = input_index;
  info.data_def = MXF_PICTURE_DDEF;
  info.essence_type = VC3_1080p_1235;
  return info;
}

// Each track as "(<input track>.<channel> ...)", silence as "s".
string describe(const vector<Track> &tracks) {
  string text;
  for (const Track &track : tracks) {
    text += "(";
    for (size_t i = 0; i < track.channel_maps.size(); i++) {
      const TrackMapper::TrackChannelMap &map = track.channel_maps[i];
      // Output channels must be numbered from 0 without gaps, in the order they are listed.
      EXPECT_EQ(map.output_channel_index, i);
      if (i) text += " ";
      text += map.have_input ? to_string(map.input_track_number) + "." + to_string(map.input_channel_index) : "s";
    }
    text += ")";
  }
  return text;
}

// Each index is followed by a comma, so inputs 1 and 2 give "1,2," and an empty list gives an
// empty string.
string unused_text(const vector<Info> &unused) {
  string text;
  for (const Info &info : unused) text += to_string(info.input_index) + ",";
  return text;
}

string dump(const vector<Info> &inputs, const vector<Track> &tracks) {
  FILE *file = tmpfile();
  TrackMapper::DumpOutputTrackMap(file, inputs, tracks);
  // The position after the dump is the length of the text, so it has to be read before rewinding.
  string text(ftell(file), '\0');
  rewind(file);
  size_t read = fread(&text[0], 1, text.size(), file);
  fclose(file);
  // Cuts the string to what was really read, so a short read shows up as a mismatch and not as
  // trailing null characters.
  text.resize(read);
  return text;
}

TEST(TrackMapperTest, Grammar) {
  struct Case {
    const char *def;
    bool ok;
    const char *failure;  // the check's message
  } cases[] = {
      {"mono", true, nullptr},
      {" stereo\t", true, nullptr},
      {"singlemca", true, nullptr},
      {"0,1;2,3", true, nullptr},
      {"m0-3", true, nullptr},
      {"0-5;mx", true, nullptr},
      {"0,s1", true, nullptr},
      {";;", true, nullptr},
      {"  ", true, nullptr},
      {"-3,3-", true, nullptr},
      {"3abc", true, nullptr},
      {"s1024", true, nullptr},
      {"", false, "'!def_str.empty()' check failed"},
      {"Mono", false, "'sscanf(ele_str.c_str(), \"%u\", &val) == 1' check failed"},
      {"m", false, "'!group_str.empty()' check failed"},
      {"0-1-2", false, "'range.size() == 1 || range.size() == 2' check failed"},
      {"s", false, "'sscanf(ele_str.c_str(), \"s%u\", &val) == 1' check failed"},
      {"x,0", false, "'ele_str == \"x\"' check failed"},
      {"0-a", false,
       "'sscanf(from_str.c_str(), \"%u\", &val1) == 1 && sscanf(to_str.c_str(), \"%u\", &val2) == 1' check failed"},
      {"0,-", false, "'range.size() == 1 || range.size() == 2' check failed"},
      {"s1025", false, "Silence channel count 1025 exceeds the limit 1024"},
      {"s4000000000", false, "Silence channel count 4000000000 exceeds the limit 1024"},
  };
  for (const Case &c : cases) {
    TrackMapper mapper;
    // Each capture has to be ended by GetCapturedStderr before the next one starts, as googletest
    // allows one at a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ(mapper.ParseMapDef(c.def), c.ok) << c.def;
    string log = testing::internal::GetCapturedStderr();
    if (c.failure) {
      // The prefix and the newline pin the complete message, while other log output around it is
      // tolerated.
      EXPECT_NE(log.find(string("ERROR: ") + c.failure + "\n"), string::npos) << c.def << ": " << log;
    }
  }

  TrackMapper mapper;
  ASSERT_TRUE(mapper.ParseMapDef(" mono "));
  EXPECT_EQ(mapper.GetMapType(), TrackMapper::MONO_AUDIO_MAP);
  ASSERT_TRUE(mapper.ParseMapDef("singlemca"));
  EXPECT_EQ(mapper.GetMapType(), TrackMapper::SINGLE_MC_AUDIO_MAP);
  testing::internal::CaptureStderr();
  ASSERT_FALSE(mapper.ParseMapDef("m"));
  testing::internal::GetCapturedStderr();
  // The mapper last held the singlemca type, so a failed parse does not keep the previous map
  // type.
  EXPECT_EQ(mapper.GetMapType(), TrackMapper::DEFINITION_MAP);
}

TEST(TrackMapperTest, DefinitionMaps) {
  // Channels 0-3: two stereo inputs; input 1 is a picture and has no channel numbers.
  const vector<Info> inputs = {pcm(0, 2), picture(1), pcm(2, 2)};
  // Semicolons separate tracks and commas separate channels; a leading m gives each channel its
  // own track, and s adds silent channels. Numbers beyond the last channel are dropped, and a
  // group left without channels makes no track: "2-9" gives (2.0 2.1), "5" gives nothing. x takes
  // the channels not named before it, so "2;x" leaves it 0, 1 and 3, but in "x;0" it takes all
  // four and channel 0 appears twice.
  struct Case {
    const char *def;
    const char *tracks;
    // An input counts as used once one of its channels is mapped: "0,s1" takes only the first
    // channel of input 0, yet lists just 1 and 2.
    const char *unused;
  } cases[] = {
      {"0,1;2,3", "(0.0 0.1)(2.0 2.1)", "1,"},
      {"m0-3", "(0.0)(0.1)(2.0)(2.1)", "1,"},
      {"0-5;mx", "(0.0 0.1 2.0 2.1)", "1,"},
      {"1;mx", "(0.1)(0.0)(2.0)(2.1)", "1,"},
      {"0,s1", "(0.0 s)", "1,2,"},
      {"ms2,1", "(s)(s)(0.1)", "1,2,"},
      {"5", "", "0,1,2,"},
      {"2-9", "(2.0 2.1)", "0,1,"},
      {"3-1", "", "0,1,2,"},
      {"-3", "(2.1)", "0,1,"},
      {"3x", "(2.1)", "0,1,"},
      {"0;0", "(0.0)(0.0)", "1,2,"},
      {"x;0", "(0.0 0.1 2.0 2.1)(0.0)", "1,"},
      {"2;x", "(2.0)(0.0 0.1 2.1)", "1,"},
      {"s2", "(s s)", "0,1,2,"},
      {";", "", "0,1,2,"},
  };
  for (const Case &c : cases) {
    TrackMapper mapper;
    ASSERT_TRUE(mapper.ParseMapDef(c.def)) << c.def;
    vector<Info> unused;
    vector<Track> tracks = mapper.MapTracks(inputs, &unused);
    EXPECT_EQ(describe(tracks), c.tracks) << c.def;
    EXPECT_EQ(unused_text(unused), c.unused) << c.def;
  }

  // A track of silence alone has no input to take its format from; it comes out as 16-bit PCM
  // sound.
  TrackMapper mapper;
  ASSERT_TRUE(mapper.ParseMapDef("s2"));
  vector<Info> unused;
  vector<Track> tracks = mapper.MapTracks(inputs, &unused);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].essence_type, WAVE_PCM);
  EXPECT_EQ(tracks[0].data_def, MXF_SOUND_DDEF);
  EXPECT_EQ(tracks[0].bits_per_sample, 16u);
}

// Stereo pairs PCM channels across input borders and fills an odd last one with silence: 3, 0 and
// 2 channels make 5, hence three tracks. A picture keeps its own track. A shared sound track
// stands where its first channel occurred, so in the third case the pair 0.0 2.0 comes before
// picture 1.
TEST(TrackMapperTest, FixedMaps) {
  struct Case {
    const char *map;
    vector<Info> inputs;
    const char *tracks;
  } cases[] = {
      {"mono", {pcm(0, 2), picture(1), pcm(2, 1)}, "(0.0)(0.1)(1.0)(2.0)"},
      {"stereo", {pcm(0, 1), pcm(1, 1), pcm(2, 1)}, "(0.0 1.0)(2.0 s)"},
      {"stereo", {pcm(0, 1), picture(1), pcm(2, 1)}, "(0.0 2.0)(1.0)"},
      {"stereo", {pcm(0, 3), pcm(1, 0), pcm(2, 2)}, "(0.0 0.1)(0.2 2.0)(2.1 s)"},
      {"stereo", {pcm(0, 4)}, "(0.0 0.1)(0.2 0.3)"},
      {"singlemca", {picture(0), pcm(1, 2), picture(2), pcm(3, 1)}, "(0.0)(1.0 1.1 3.0)(2.0)"},
  };
  for (const Case &c : cases) {
    TrackMapper mapper;
    ASSERT_TRUE(mapper.ParseMapDef(c.map));
    // Starts with a stale entry to show that MapTracks empties the list. The fixed maps report no
    // unused input, not even the one with zero channels.
    vector<Info> unused = {pcm(9, 1)};
    EXPECT_EQ(describe(mapper.MapTracks(c.inputs, &unused)), c.tracks) << c.map;
    EXPECT_TRUE(unused.empty());
  }
}

TEST(TrackMapperTest, BitsPerSampleMustAgreeWithinATrack) {
  const vector<Info> inputs = {pcm(0, 1, 16), pcm(1, 1, 24)};
  // Each of these maps puts the 16-bit and the 24-bit channel into one track.
  for (const char *map : {"stereo", "singlemca", "0,1", "x"}) {
    TrackMapper mapper;
    ASSERT_TRUE(mapper.ParseMapDef(map));
    vector<Info> unused;
    testing::internal::CaptureStderr();
    // Stays in place if nothing is thrown, so that the comparison below fails.
    string failure = "(no exception)";
    try {
      mapper.MapTracks(inputs, &unused);
    } catch (const KIVException &ex) {
      failure = ex.what();
    }
    string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "'TrackMapper::CheckCompatibleAudio(input_tracks, output)' check failed") << map;
    EXPECT_NE(log.find("ERROR: PCM bits per sample is not the same for all channels in output track\n"), string::npos)
        << log;
  }
  // Here each channel gets its own track, so the differing sample sizes never meet.
  for (const char *map : {"mono", "0;1", "m0-1"}) {
    TrackMapper mapper;
    ASSERT_TRUE(mapper.ParseMapDef(map));
    vector<Info> unused;
    EXPECT_EQ(mapper.MapTracks(inputs, &unused).size(), 2u) << map;
  }
}

TEST(TrackMapperTest, MonoTest) {
  TrackMapper mapper;
  vector<Info> unused;
  EXPECT_TRUE(TrackMapper::IsMonoOutputTrackMap({}));
  // No definition has been parsed yet, so this also shows that a new mapper maps to mono: three
  // channels become three tracks.
  EXPECT_TRUE(TrackMapper::IsMonoOutputTrackMap(mapper.MapTracks({pcm(0, 3)}, &unused)));
  ASSERT_TRUE(mapper.ParseMapDef("stereo"));
  EXPECT_FALSE(TrackMapper::IsMonoOutputTrackMap(mapper.MapTracks({pcm(0, 3)}, &unused)));
  // A track without any channel does not count as mono, although an empty list of tracks does.
  EXPECT_FALSE(TrackMapper::IsMonoOutputTrackMap({Track()}));
}

TEST(TrackMapperTest, DumpText) {
  TrackMapper mapper;
  vector<Info> unused;
  ASSERT_TRUE(mapper.ParseMapDef("stereo"));
  vector<Info> inputs = {pcm(0, 2), pcm(1, 2)};
  // The right-hand numbers run on across inputs: the second input's channels 0 and 1 are shown as
  // 2 and 3.
  EXPECT_EQ(dump(inputs, mapper.MapTracks(inputs, &unused)),
            "Track 0 (WAVE PCM)\n  0 <- 0\n  1 <- 1\nTrack 1 (WAVE PCM)\n  0 <- 2\n  1 <- 3\n");

  // PCM channels are numbered across the PCM inputs only; other tracks show their input position.
  inputs = {picture(0), pcm(1, 1), pcm(2, 2)};
  // Input 1 holds PCM channel 0 and input 2 holds 1 and 2, so this picks the second channel of
  // input 2.
  ASSERT_TRUE(mapper.ParseMapDef("2,s1"));
  vector<Track> tracks = mapper.MapTracks(inputs, &unused);
  // The condition parses the mono map before MapTracks runs again. Its first track is the picture
  // at input position 0, which the dump shows as "0 <- 0"; if parsing failed, the empty track
  // would break the comparison.
  tracks.push_back(mapper.ParseMapDef("mono") ? mapper.MapTracks(inputs, &unused)[0] : Track());
  EXPECT_EQ(dump(inputs, tracks), "Track 0 (WAVE PCM)\n  0 <- 2\n  1 <- <silence>\nTrack 1 (" +
                                      string(essence_type_to_string(VC3_1080p_1235)) + ")\n  0 <- 0\n");
}

}  // namespace
