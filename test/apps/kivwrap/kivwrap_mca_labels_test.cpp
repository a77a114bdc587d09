#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

// kivwrap's MCA audio labels ("--track-mca-labels") and channel assignment ("--audio-layout"):
// the sub-descriptors of the sound tracks written, read back in order with their links, and the
// failures of broken label files.

namespace {

using Bytes = vector<unsigned char>;

const char *const STEREO_WAVE =
    "-f lavfi -i sine=frequency=440:sample_rate=48000 -f lavfi -i sine=frequency=1000:sample_rate=48000 "
    "-filter_complex amerge -t 0.2 -c:a pcm_s24le a.wav";
const char *const SECOND_STEREO_WAVE =
    "-f lavfi -i sine=frequency=550:sample_rate=48000 -f lavfi -i sine=frequency=660:sample_rate=48000 "
    "-filter_complex amerge -t 0.2 -c:a pcm_s24le b.wav";

// The example group of the label file format: a stereo pair as standard stereo within the main
// programme, the soundfield group in English.
const char *const EXAMPLE_LABELS =
    "0\n"
    "chL, chan=0\n"
    "chR, chan=1\n"
    "sgST, id=sg1, lang=en\n"
    "ggMPg, id=mp\n";
// Its labels as read back, links named in the order met.
const char *const EXAMPLE_TRACK_LABELS =
    "gg ggMPg L1\n"
    "sg sgST L2 en -> L1\n"
    "ch chL L3 ch1 -> L2\n"
    "ch chR L4 ch2 -> L2\n";

kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

void write_text(const string &dir, const string &name, const string &text) {
  kiv_test::WriteFileBytes(dir + "/" + name, Bytes(text.begin(), text.end()));
}

// The sound tracks of a written file, in track order.
class SoundTracks {
 public:
  explicit SoundTracks(const string &path) {
    EXPECT_EQ(MXFFileReader::MXF_RESULT_SUCCESS, reader_.Open(path)) << path;
    for (size_t i = 0; i < reader_.GetNumTrackReaders(); i++) {
      MXFTrackReader *track = reader_.GetTrackReader(i);
      if (track->GetTrackInfo()->data_def == MXF_SOUND_DDEF) tracks_.push_back(track);
    }
  }

  size_t size() const { return tracks_.size(); }

  klvobj::WaveAudioDescriptor *Descriptor(size_t index) const {
    return dynamic_cast<klvobj::WaveAudioDescriptor *>(tracks_.at(index)->GetFileDescriptor());
  }

  vector<klvobj::MCALabelSubDescriptor *> Labels(size_t index) const {
    vector<klvobj::MCALabelSubDescriptor *> labels;
    klvobj::FileDescriptor *descriptor = tracks_.at(index)->GetFileDescriptor();
    if (!descriptor->haveSubDescriptors()) return labels;
    for (klvobj::SubDescriptor *sub : descriptor->getSubDescriptors()) {
      if (auto *label = dynamic_cast<klvobj::MCALabelSubDescriptor *>(sub)) labels.push_back(label);
    }
    return labels;
  }

 private:
  MXFFileReader reader_;
  vector<MXFTrackReader *> tracks_;
};

// Names the file's link ids in the order met, so that shared ids show as the same name.
class LinkNames {
 public:
  string Name(const mxfUUID &id) {
    auto it = names_.find(id);
    if (it != names_.end()) return it->second;
    string name = "L" + to_string(names_.size() + 1);
    names_[id] = name;
    return name;
  }

 private:
  map<mxfUUID, string> names_;
};

// One label as "<kind> <tag symbol> <own link> [ch<id>] [lang] [-> link...]".
string label_text(klvobj::MCALabelSubDescriptor *label, LinkNames *links) {
  string text;
  if (dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(label))
    text = "ch";
  else if (dynamic_cast<klvobj::ADMSoundfieldGroupLabelSubDescriptor *>(label))
    text = "adm";
  else if (dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(label))
    text = "sg";
  else if (dynamic_cast<klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *>(label))
    text = "gg";
  text += " " + label->getMCATagSymbol() + " " + links->Name(label->getMCALinkID());
  if (label->haveMCAChannelID()) text += " ch" + to_string(label->getMCAChannelID());
  if (label->haveRFC5646SpokenLanguage()) text += " " + label->getRFC5646SpokenLanguage();
  if (auto *channel = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(label)) {
    if (channel->haveSoundfieldGroupLinkID()) text += " -> " + links->Name(channel->getSoundfieldGroupLinkID());
  }
  if (auto *group = dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(label)) {
    if (group->haveGroupOfSoundfieldGroupsLinkID()) {
      text += " ->";
      for (const mxfUUID &id : group->getGroupOfSoundfieldGroupsLinkID()) text += " " + links->Name(id);
    }
  }
  return text;
}

string track_labels_text(const SoundTracks &tracks, size_t index, LinkNames *links) {
  string text;
  for (klvobj::MCALabelSubDescriptor *label : tracks.Labels(index)) text += label_text(label, links) + "\n";
  return text;
}

// The example group on an OP-1A stereo track: group of soundfield groups, soundfield group and
// the two channels, in that order, linked, with their channel ids and the spoken language; the
// dictionary items of each; mediainfo reads the layout and the language. Any scheme gives the
// same labels.
TEST(KivwrapMCALabelsTest, ExampleGroupOnStereoTrack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({STEREO_WAVE});
  // a group of only a track index inserts nothing, whether the track exists or not
  write_text(dir, "labels.txt", string(EXAMPLE_LABELS) + "\n9\n");
  for (const char *scheme : {"as11", "other"}) {
    SCOPED_TRACE(scheme);
    kiv_test::ProgramResult run = run_kivwrap(
        dir, {"-o", "out.mxf", "--track-map", "stereo", "--track-mca-labels", scheme, "labels.txt", "--wave", "a.wav"});
    ASSERT_EQ(0, run.exit_code) << run.err;

    SoundTracks tracks(dir + "/out.mxf");
    ASSERT_EQ(1u, tracks.size());
    LinkNames links;
    EXPECT_EQ(EXAMPLE_TRACK_LABELS, track_labels_text(tracks, 0, &links));
    vector<klvobj::MCALabelSubDescriptor *> labels = tracks.Labels(0);
    ASSERT_EQ(4u, labels.size());
    const char *const names[] = {"Main Program", "Standard Stereo", "Left", "Right"};
    const char *const ids[] = {
        "06.0e.2b.34.04.01.01.0d.03.02.03.20.01.00.00.00", "06.0e.2b.34.04.01.01.0d.03.02.02.20.01.00.00.00",
        "06.0e.2b.34.04.01.01.0d.03.02.01.01.00.00.00.00", "06.0e.2b.34.04.01.01.0d.03.02.01.02.00.00.00.00"};
    for (size_t i = 0; i < 4; i++) {
      EXPECT_EQ(names[i], labels[i]->getMCATagName());
      EXPECT_EQ(ids[i], kiv_test::LabelText(labels[i]->getMCALabelDictionaryID()));
    }
    EXPECT_FALSE(tracks.Descriptor(0)->haveChannelAssignment());
  }

  if (kiv_test::HaveRequiredTool("mediainfo")) {
    EXPECT_EQ("L R|English\n",
              kiv_test::Shell("mediainfo --Inform='Audio;%ChannelLayout%|%Language/String%' '" + dir + "/out.mxf'"));
  }
}

// "--audio-layout": each name's label, and a label given as such, is every sound track's channel
// assignment; a value that is neither is refused.
TEST(KivwrapMCALabelsTest, AudioLayoutChannelAssignment) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({STEREO_WAVE});
  struct Case {
    const char *value;
    const char *label;
  };
  const Case cases[] = {
      {"as11-mode-0", "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.01.00.00"},
      {"as11-mode-1", "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.02.00.00"},
      {"as11-mode-2", "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.03.00.00"},
      {"imf", "06.0e.2b.34.04.01.01.0d.04.02.02.10.04.01.00.00"},
      {"adm", "06.0e.2b.34.04.01.01.0d.04.02.02.10.05.01.00.00"},
      {"urn:smpte:ul:060e2b34.0401010d.04020210.06010000", "06.0e.2b.34.04.01.01.0d.04.02.02.10.06.01.00.00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.value);
    // the default track map: a mono track per channel
    kiv_test::ProgramResult run = run_kivwrap(dir, {"-o", "out.mxf", "--audio-layout", c.value, "--wave", "a.wav"});
    ASSERT_EQ(0, run.exit_code) << run.err;
    SoundTracks tracks(dir + "/out.mxf");
    ASSERT_EQ(2u, tracks.size());
    for (size_t i = 0; i < tracks.size(); i++) {
      ASSERT_TRUE(tracks.Descriptor(i)->haveChannelAssignment());
      EXPECT_EQ(c.label, kiv_test::LabelText(tracks.Descriptor(i)->getChannelAssignment()));
    }
  }
  if (kiv_test::HaveRequiredTool("mediainfo")) {
    // the last case's label, on each of the two tracks
    EXPECT_EQ("0402021006010000|0402021006010000|\n",
              kiv_test::Shell("mediainfo --Inform='Audio;%ChannelLayoutID%|' '" + dir + "/out.mxf'"));
  }

  struct Refusal {
    vector<string> args;
    const char *message;
  };
  const Refusal refusals[] = {
      {{"--audio-layout", "IMF"}, "Invalid value 'IMF' for Option '--audio-layout'\n"},
      {{"--audio-layout"}, "Missing argument for Option '--audio-layout'\n"},
      {{"--track-mca-labels", "as11"}, "Missing argument(s) for Option '--track-mca-labels'\n"},
  };
  for (const Refusal &refusal : refusals) {
    vector<string> args = {"-o", "refused.mxf"};
    args.insert(args.end(), refusal.args.begin(), refusal.args.end());
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    EXPECT_EQ(1, run.exit_code) << refusal.message;
    EXPECT_NE(run.err.find(refusal.message), string::npos) << run.err;
  }
}

// Labels with the same id on two tracks: with repeat each track holds a copy with the same link
// id; with repeat=no the second track holds only its channels, linked to the first track's
// soundfield group. A mono track takes a channel line without a channel index.
TEST(KivwrapMCALabelsTest, LabelIdsSharedAcrossTracks) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({STEREO_WAVE, SECOND_STEREO_WAVE,
                                      "-f lavfi -i sine=frequency=330:sample_rate=48000 -t 0.2 -c:a pcm_s24le c.wav"});
  struct Case {
    const char *second_track;
    const char *second_labels;
    const char *third_labels;
    const char *warning;  // on the standard output, or empty
  };
  const Case cases[] = {
      {"1\nchL, chan=0\nchR, chan=1\nsgST, id=sg1, lang=en\nggMPg, id=mp\n",
       "gg ggMPg L1\n"
       "sg sgST L2 en -> L1\n"
       "ch chL L5 ch1 -> L2\n"
       "ch chR L6 ch2 -> L2\n",
       "sg sgM L7\nch chM1 L8 -> L7\n", ""},
      {"1\nchL, chan=0\nchR, chan=1\nsgST, id=sg1, repeat=no\nggMPg, id=mp, repeat=no\n",
       "ch chL L5 ch1 -> L2\n"
       "ch chR L6 ch2 -> L2\n",
       "sg sgM L7\nch chM1 L8 -> L7\n", ""},
      // a first occurrence ignores repeat=no
      {"1\nchL, chan=0\nchR, chan=1\nsgST, id=sg2, repeat=false\n",
       "sg sgST L5\n"
       "ch chL L6 ch1 -> L5\n"
       "ch chR L7 ch2 -> L5\n",
       "sg sgM L8\nch chM1 L9 -> L8\n",
       "Ignoring 'repeat' false attribute on first occurance of soundfield group label with id 'sg2'\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.second_track);
    write_text(dir, "labels.txt", string(EXAMPLE_LABELS) + "\n" + c.second_track + "\n2\nchM1\nsgM\n");
    kiv_test::ProgramResult run =
        run_kivwrap(dir, {"-o", "out.mxf", "--track-map", "0,1;2,3;4", "--track-mca-labels", "as11", "labels.txt",
                          "--wave", "a.wav", "--wave", "b.wav", "--wave", "c.wav"});
    ASSERT_EQ(0, run.exit_code) << run.err;
    if (*c.warning) {
      EXPECT_NE(run.out.find(c.warning), string::npos) << run.out;
    }

    SoundTracks tracks(dir + "/out.mxf");
    ASSERT_EQ(3u, tracks.size());
    LinkNames links;
    EXPECT_EQ(EXAMPLE_TRACK_LABELS, track_labels_text(tracks, 0, &links));
    EXPECT_EQ(c.second_labels, track_labels_text(tracks, 1, &links));
    EXPECT_EQ(c.third_labels, track_labels_text(tracks, 2, &links));
  }
}

// A soundfield group line with a chunk id: an ADM soundfield group label that refers to the
// ADM WAVE chunk carried from the input, with the ADM items; the group of soundfield groups
// that follows applies to both groups closed before it.
TEST(KivwrapMCALabelsTest, ADMSoundfieldGroup) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({STEREO_WAVE});
  write_text(dir, "chna.txt",
             "track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n\n"
             "track_index: 2\nuid: ATU_00000002\ntrack_ref: AT_00031002_01\npack_ref: AP_00031001\n");
  write_text(dir, "axml.xml", "<ebuCoreMain/>");
  ASSERT_EQ(0, run_kivwrap(dir, {"-t", "wave", "-o", "adm.wav", "--chna-audio-ids", "chna.txt", "--wave-chunk-data",
                                 "axml.xml", "axml", "--wave", "a.wav"})
                   .exit_code);
  write_text(dir, "labels.txt",
             "0\nchL, chan=0\nchR, chan=1\nsgST, id=st\n"
             "ADM, chunk_id=axml, admaudioprogrammeid=APR_1001, ADM_Audio_Object_ID=AO_1001, lang=en\n"
             "ggMPg, id=mp\n");
  kiv_test::ProgramResult run =
      run_kivwrap(dir, {"-o", "out.mxf", "--track-map", "stereo", "--track-mca-labels", "as11", "labels.txt",
                        "--adm-wave-chunk", "axml,adm_itu2076", "--wave", "adm.wav"});
  ASSERT_EQ(0, run.exit_code) << run.err;

  SoundTracks tracks(dir + "/out.mxf");
  ASSERT_EQ(1u, tracks.size());
  LinkNames links;
  EXPECT_EQ(
      "gg ggMPg L1\n"
      "sg sgST L2 -> L1\n"
      "ch chL L3 ch1 -> L2\n"
      "ch chR L4 ch2 -> L2\n"
      "adm ADM L5 en -> L1\n",
      track_labels_text(tracks, 0, &links));
  vector<klvobj::MCALabelSubDescriptor *> labels = tracks.Labels(0);
  ASSERT_EQ(5u, labels.size());
  auto *adm = dynamic_cast<klvobj::ADMSoundfieldGroupLabelSubDescriptor *>(labels[4]);
  ASSERT_TRUE(adm != nullptr);
  EXPECT_EQ("APR_1001", adm->getADMAudioProgrammeID_ST2131());
  EXPECT_EQ("AO_1001", adm->getADMAudioObjectID_ST2131());
  EXPECT_FALSE(adm->haveADMAudioContentID_ST2131());
  vector<uint32_t> references;
  for (klvobj::SubDescriptor *sub : tracks.Descriptor(0)->getSubDescriptors()) {
    if (auto *refs = dynamic_cast<klvobj::RIFFChunkReferencesSubDescriptor *>(sub))
      references = refs->getRIFFChunkStreamIDsArray();
  }
  EXPECT_EQ(vector<uint32_t>{adm->getRIFFChunkStreamID_link2()}, references);

  // a chunk carried without being marked as ADM metadata
  run = run_kivwrap(dir, {"-o", "out.mxf", "--track-map", "stereo", "--track-mca-labels", "as11", "labels.txt",
                          "--wave-chunks", "axml", "--wave", "adm.wav"});
  EXPECT_EQ(1, run.exit_code);
  EXPECT_NE(run.err.find("Wave chunk 'axml' is not identified as containing ADM audio metadata"), string::npos)
      << run.err;
}

// Track indexes count the PCM tracks only: with a picture track first, index 1 is the second
// sound track, in OP-1A and RDD 9 clips.
TEST(KivwrapMCALabelsTest, TrackIndexCountsPCMTracks) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 5 -c:v dvvideo -pix_fmt yuv420p -f dv video.dv",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 5 -c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme "
       "-top 1 -g 5 -bf 0 -b:v 4M -maxrate 50M -bufsize 17825792 -f mpeg2video video.m2v",
       STEREO_WAVE});
  write_text(dir, "labels.txt", "1\nchC\nsgM, title=second\n");
  struct Case {
    const char *type;
    const char *video_option;
    const char *video;
  };
  const Case cases[] = {{"op1a", "--dv", "video.dv"}, {"rdd9", "--mpeg2lg", "video.m2v"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    kiv_test::ProgramResult run = run_kivwrap(dir, {"-t", c.type, "-o", "out.mxf", "--track-mca-labels", "other",
                                                    "labels.txt", c.video_option, c.video, "--wave", "a.wav"});
    ASSERT_EQ(0, run.exit_code) << run.err;
    SoundTracks tracks(dir + "/out.mxf");
    ASSERT_EQ(2u, tracks.size());
    LinkNames links;
    EXPECT_EQ("", track_labels_text(tracks, 0, &links));
    EXPECT_EQ("sg sgM L1\nch chC L2 -> L1\n", track_labels_text(tracks, 1, &links));
    EXPECT_EQ("second", tracks.Labels(1)[0]->getMCATitle());
  }
}

// Broken label files, and labels that do not fit the clip: the run ends with exit code 1 and
// the message, parse failures with the line that ends the failing group.
TEST(KivwrapMCALabelsTest, LabelFileFailures) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({STEREO_WAVE});
  struct Case {
    const char *labels;  // null: no such file
    const char *message;
    int group_end;  // 0: an insertion failure, -1: no group
  };
  const Case cases[] = {
      {"x\nchL\n", "Failed to parse audio track index from 'x'", 2},
      {"# note # more\nchL\n", "Failed to parse audio track index from '# note # more'", 2},
      {"0\nchL, chan=0\n\n\n0 \nchR, chan=1\n", "Duplicate audio track index 0", 6},
      {"0\nsgST\n", "No channels in non-ADM soundfield group. Missing 'chunk_id'?", 2},
      {"0\nchL, chan=0\nchR, chan=1\nsgST\nsgST\n\n", "No channels in non-ADM soundfield group. Missing 'chunk_id'?",
       5},
      {"0\nggMPg\n", "No soundfield group label before group of soundfield groups label", 2},
      {"0\nchL, chan=0\n\n1\nchL, chan=x\n\n", "Failed to parse 'chan' value", 5},
      {"0\n  # comment\nchL, id=\n", "Empty audio label property value for 'id'", 3},
      {"0\nchL, foo=1\n", "Unknown MCA label property 'foo'", 2},
      {"0\nchQ\n", "Unknown audio label 'chQ'", 2},
      {"0\n# note # more\n", "Empty audio label name", 2},
      {"0\nchL, chan\n", "Missing audio label property value", 2},
      {nullptr, "Failed to open track labels file\n", -1},
      {"1\nchL, chan=0\n", "PCM (only) output track index 1 does not exist", 0},
      {"0\nchL\nchR\n", "Missing channel label channel index in track with 2 channels", 0},
      {"0\nchL, chan=2\n", "Channel label channel index 2 >= track channel count 2", 0},
      {"0\nchL, chan=0\nsgST, admaudioobjectid=AO_1001\n",
       "Can't set ADM SG label property on non-ADM SG label descriptor. Missing 'chunk_id'?", 0},
      {"0\nchL, chan=0\nADM, chunk_id=axml\n", "Wave chunk 'axml' does not exist in OP1a output file", 0},
      {"0\nchL, chan=0\nsgST, id=s\nchR, chan=1\nsg51, id=s\n",
       "Different soundfield group labels are using the same label id 's'", 0},
      {"0\nchL, chan=0\nsgST, id=s, title=a\nchR, chan=1\nsgST, id=s, title=b\n",
       "Soundfield group label with id 's' has different property value: "
       "MCA label property with map entry name 'mcatitle' differs",
       0},
      {"0\nchL, chan=0\nsgST\nggMPg, id=g\nchR, chan=1\nsgST\nggDVS, id=g\n",
       "Different group of soundfield group labels are using the same label id 'g'", 0},
      {"0\nchL, chan=0\nsgST\nggMPg, id=g, lang=en\nchR, chan=1\nsgST\nggMPg, id=g, lang=de\n",
       "Group of soundfield group label with id 'g' has different property value: "
       "MCA label property with map entry name 'lang' differs",
       0},
      // the first occurrence has no groups of soundfield groups, so no list of their links
      {"0\nchL, chan=0\nsgST, id=s\nchR, chan=1\nsgST, id=s\nggMPg\n",
       "Different link id counts for same soundfield group labels with id 's'", 0},
      {"0\nchL, chan=0\nsgST, id=s\nggMPg, id=a\nchR, chan=1\nsgST, id=s\nggDVS, id=b\n",
       "Different link ids for same soundfield group labels with id 's'", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.labels ? c.labels : "(no file)");
    string name = c.labels ? "labels.txt" : "missing.txt";
    if (c.labels) write_text(dir, name, c.labels);
    kiv_test::ProgramResult run = run_kivwrap(
        dir, {"-o", "out.mxf", "--track-map", "stereo", "--track-mca-labels", "as11", name, "--wave", "a.wav"});
    EXPECT_EQ(1, run.exit_code);
    EXPECT_NE(run.err.find(c.message), string::npos) << run.err;
    if (c.group_end > 0) {
      string line = "Failed to parse track labels, in label group ending at line " + to_string(c.group_end) + "\n";
      EXPECT_NE(run.err.find(line), string::npos) << run.err;
    }
    // a file that cannot be opened is told with the system's reason
    string parse_failed = "Failed to parse audio labels file '" + name + "'" +
                          (c.labels ? "" : ": error code 2 (No such file or directory)") + "\n";
    EXPECT_EQ(c.group_end != 0, run.err.find(parse_failed) != string::npos) << run.err;
  }

  // clips of other kinds have no labels
  write_text(dir, "labels.txt", EXAMPLE_LABELS);
  kiv_test::ProgramResult run =
      run_kivwrap(dir, {"-t", "wave", "-o", "out.wav", "--track-mca-labels", "as11", "labels.txt", "--wave", "a.wav"});
  EXPECT_EQ(1, run.exit_code);
  EXPECT_NE(run.err.find("Clip type 'Wave' takes no MCA audio labels: '--track-mca-labels' is for OP-1A and RDD 9 "
                         "clips\n"),
            string::npos)
      << run.err;
}

}  // namespace
