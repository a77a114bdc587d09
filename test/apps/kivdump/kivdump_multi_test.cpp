#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef vector<unsigned char> Bytes;

const char FFMPEG[] = "ffmpeg -hide_banner -loglevel error -y ";

ProgramResult kivdump(const vector<string> &args, const string &dir) {
  return kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(), "/dev/null");
}

void shell(const string &command) {
  string output;
  ASSERT_EQ(kiv_test::RunCommand(command, &output), 0) << command << ": " << output;
}

Bytes bytes_of(const string &path) { return kiv_test::ReadFileBytes(path); }

Bytes joined(const vector<Bytes> &parts) {
  Bytes all;
  for (const Bytes &part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// DV pictures of one colour and a tone of one pitch per clip, so that every clip's essence differs.
void make_essence(const string &dir, int i) {
  static const char *COLOURS[] = {"red", "green", "blue"};
  string n = to_string(i);
  shell("cd '" + dir + "' && " + FFMPEG + "-f lavfi -i color=c=" + COLOURS[i] +
        ":size=720x576:rate=25 -vf setfield=bff -t 0.2 -c:v dvvideo -pix_fmt yuv420p -f dv v" + n + ".dv && " + FFMPEG +
        "-f lavfi -i sine=frequency=" + to_string(300 + 200 * i) + ":sample_rate=48000 -t 0.2 -c:a pcm_s16le a" + n +
        ".wav");
}

void kivwrap(const string &dir, const vector<string> &args) {
  ProgramResult result =
      kiv_test::RunProgramWithInput(KIVWRAP_PATH, args, dir, kiv_test::MakeCaptureDir(), "/dev/null");
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
}

// Three OP-1A clips of five frames whose timecodes follow on from each other.
string make_sequence_clips() {
  string dir = kiv_test::TempDir();
  for (int i = 0; i < 3; i++) {
    make_essence(dir, i);
    string n = to_string(i);
    kivwrap(dir, {"-o", "s" + n + ".mxf", "-y", "10:00:00:0" + to_string(5 * i), "--dv", "v" + n + ".dv", "--wave",
                  "a" + n + ".wav"});
  }
  return dir;
}

// The raw essence of one clip read alone, picture then sound.
vector<Bytes> single_extraction(const string &dir, const string &name) {
  ProgramResult result = kivdump({"-p", "one", name}, dir);
  EXPECT_EQ(result.exit_code, 0) << name << ": " << result.err;
  vector<Bytes> essence = {bytes_of(dir + "/one_v0.raw"), bytes_of(dir + "/one_a0.raw")};
  EXPECT_FALSE(essence[0].empty() || essence[1].empty()) << name;
  return essence;
}

}  // namespace

// A sequence reads as the concatenation of its members, put in timecode order unless
// "--no-reorder" keeps the command-line order.
TEST(KivdumpMulti, SequenceIsConcatenationOfItsMembers) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_sequence_clips();
  vector<vector<Bytes>> single;
  for (int i = 0; i < 3; i++) single.push_back(single_extraction(dir, "s" + to_string(i) + ".mxf"));

  struct Case {
    vector<string> options;
    vector<int> order;  // of the members in the output
  };
  const vector<Case> cases = {
      {{}, {0, 1, 2}},
      {{"--no-reorder"}, {2, 1, 0}},
  };
  for (const Case &c : cases) {
    vector<string> args = c.options;
    args.insert(args.end(), {"-p", "seq", "s2.mxf", "s1.mxf", "s0.mxf"});
    ProgramResult result = kivdump(args, dir);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    for (size_t kind = 0; kind < 2; kind++) {
      vector<Bytes> parts;
      for (int member : c.order) parts.push_back(single[member][kind]);
      Bytes ours = bytes_of(dir + (kind == 0 ? "/seq_v0.raw" : "/seq_a0.raw"));
      EXPECT_TRUE(ours == joined(parts)) << (c.options.empty() ? "reordered" : "no-reorder") << " kind " << kind << ": "
                                         << ours.size() << " bytes";
    }
  }

  // The report names every member file and, per track, every segment's package.
  ProgramResult report = kivdump({"s0.mxf", "s1.mxf", "s2.mxf"}, dir);
  ASSERT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("Files: (3)\n"), string::npos) << report.out;
  EXPECT_NE(report.out.find("      duration        : 00:00:00:15 (count='15')\n      Packages: (3)\n"), string::npos)
      << report.out;
  for (const char *name : {"s0.mxf", "s1.mxf", "s2.mxf"}) {
    string uri = string("file_uri        : file://") + dir + "/" + name + "\n";
    EXPECT_NE(report.out.find(uri), string::npos) << uri;
  }
}

// "--group" joins the one-track files of an OP-Atom clip; each track reads as it does alone,
// where a warning names the clip's track that is in the other file.
TEST(KivdumpMulti, GroupOfOpAtomTrackFiles) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  make_essence(dir, 0);
  kivwrap(dir, {"-t", "avid", "-o", "clip", "-y", "10:00:00:00", "--dv", "v0.dv", "--wave", "a0.wav"});

  ProgramResult result = kivdump({"--group", "-p", "grp", "clip_a1.mxf", "clip_v1.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out.find("Skipping material package track"), string::npos) << result.out;
  // a track file read alone names the clip's other track, which it cannot read
  const char *other_tracks[] = {"Skipping material package track 2, whose SourceClip names package ",
                                "Skipping material package track 1, whose SourceClip names package "};
  for (size_t i = 0; i < 2; i++) {
    const char *name = i == 0 ? "clip_v1.mxf" : "clip_a1.mxf";
    ProgramResult alone = kivdump({"-p", "one", name}, dir);
    ASSERT_EQ(alone.exit_code, 0) << alone.err;
    EXPECT_NE(alone.out.find(other_tracks[i]), string::npos) << alone.out;
    EXPECT_NE(alone.out.find(", which none of the files read holds\n"), string::npos) << alone.out;
  }
  EXPECT_TRUE(bytes_of(dir + "/grp_v0.raw") == bytes_of(dir + "/one_v0.raw"));
  EXPECT_EQ(bytes_of(dir + "/grp_v0.raw").size(), 5u * 144000u);
  EXPECT_TRUE(bytes_of(dir + "/grp_a0.raw") == bytes_of(dir + "/one_a0.raw"));
  EXPECT_EQ(bytes_of(dir + "/grp_a0.raw").size(), 5u * 1920u * 2u);

  // The group's report holds both files and the track of each.
  ProgramResult report = kivdump({"--group", "clip_v1.mxf", "clip_a1.mxf"}, dir);
  ASSERT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("Files: (2)\n"), string::npos) << report.out;
  EXPECT_NE(report.out.find("  Tracks: (2)\n"), string::npos) << report.out;
}

// A member whose essence is damaged ends the read with the reader's message and exit code 1;
// what was read before stays written.
TEST(KivdumpMulti, DamagedSequenceMemberFailsTheRun) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_sequence_clips();
  // Overwrite the key of the third picture element of the middle clip.
  Bytes bad = bytes_of(dir + "/s1.mxf");
  const unsigned char picture_key[] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01,
                                       0x01, 0x0d, 0x01, 0x03, 0x01, 0x18, 0x01};
  int found = 0;
  for (size_t i = 0; i + 16 <= bad.size(); i++) {
    if (equal(picture_key, picture_key + sizeof(picture_key), bad.begin() + i) && ++found == 3) {
      fill(bad.begin() + i, bad.begin() + i + 16, 0xff);
      break;
    }
  }
  ASSERT_EQ(found, 3);
  kiv_test::WriteFileBytes(dir + "/bad.mxf", bad);

  ProgramResult result = kivdump({"-p", "seq", "s0.mxf", "bad.mxf", "s2.mxf"}, dir);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("ERROR: A read error occurred: First element in content package has different key than "
                            "before\n"),
            string::npos)
      << result.err;
  EXPECT_NE(result.err.find("ERROR: Read 7 of the 15 edit units that 's0.mxf', 'bad.mxf', 's2.mxf' claims\n"),
            string::npos)
      << result.err;
  // Five frames of the first clip and two of the damaged one, said to be partial.
  EXPECT_EQ(result.out,
            "Warning: Essence output 'seq_v0.raw' is partial\nWarning: Essence output 'seq_a0.raw' is partial\n"
            "Info: Read 7 samples (00:00:00:07 @25Hz)\n");
  EXPECT_EQ(bytes_of(dir + "/seq_v0.raw").size(), 7u * 144000u);
}

// Outputs and report parts that follow one file are refused aloud over several inputs; the run
// still succeeds.
TEST(KivdumpMulti, SingleInputOptionsWarnOverSeveralInputs) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_sequence_clips();

  ProgramResult side = kivdump({"--zel-crc32", "crc.txt", "--zel-tc", "tc.txt", "s0.mxf", "s1.mxf"}, dir);
  EXPECT_EQ(side.exit_code, 0) << side.err;
  EXPECT_EQ(side.out,
            "Warning: ZEL CRC-32 extraction only supported for a single input file\n"
            "Warning: ZEL timecode extraction only supported for a single input file\n"
            "Info: Read 10 samples (00:00:00:10 @25Hz)\n");
  EXPECT_NE(access((dir + "/crc.txt").c_str(), F_OK), 0);
  EXPECT_NE(access((dir + "/tc.txt").c_str(), F_OK), 0);

  // The report options log their warnings into the report's messages.
  for (const char *group : {"", "--group"}) {
    vector<string> args = {"--as11", "--as10", "--avid", "--zel"};
    if (*group) args.push_back(group);
    args.insert(args.end(), {"s0.mxf", "s1.mxf"});
    ProgramResult report = kivdump(args, dir);
    EXPECT_EQ(report.exit_code, 0) << report.err;
    for (const char *what : {"AS-11", "AS-10", "Avid", "ZEL"}) {
      string line = string("warning : ") + what + " info only supported for a single input file\n";
      EXPECT_NE(report.out.find(line), string::npos) << group << " " << what << "\n" << report.out;
    }
  }
}

// A file cut short in its fourth frame whose header partition is open and incomplete, as a file
// still being written looks: "--gf" retries the read at its end, then ends at the last whole
// frame, which is no read error, without failing the run; a sequence refuses it.
TEST(KivdumpMulti, IncompleteInputs) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_sequence_clips();
  Bytes whole = bytes_of(dir + "/s0.mxf");
  const size_t cut = 500000;  // the fourth of five picture frames of about 148000 bytes
  ASSERT_GT(whole.size(), cut);
  Bytes growing_bytes(whole.begin(), whole.begin() + cut);
  ASSERT_EQ(growing_bytes[14], 0x04);  // the header partition pack's key: closed and complete
  growing_bytes[14] = 0x01;            // open and incomplete
  kiv_test::WriteFileBytes(dir + "/growing.mxf", growing_bytes);
  Bytes picture = single_extraction(dir, "s0.mxf")[0];

  ProgramResult growing = kivdump({"--gf", "--gf-retries", "2", "--gf-delay", "0", "-p", "g", "growing.mxf"}, dir);
  EXPECT_EQ(growing.exit_code, 0) << growing.err;
  EXPECT_EQ(growing.err.find("ERROR: "), string::npos) << growing.err;
  EXPECT_EQ(growing.out.find("A read error occurred"), string::npos) << growing.out;
  EXPECT_NE(growing.out.find("Warning: Input file is incomplete\n"), string::npos) << growing.out;
  const string end = "Warning: Reached maximum growing file retries, 2\nInfo: Read 3 samples (00:00:00:03 @25Hz)\n";
  ASSERT_GE(growing.out.size(), end.size());
  EXPECT_EQ(growing.out.substr(growing.out.size() - end.size()), end);
  EXPECT_TRUE(bytes_of(dir + "/g_v0.raw") == Bytes(picture.begin(), picture.begin() + 3 * 144000));

  ProgramResult sequence = kivdump({"-p", "seq", "s0.mxf", "growing.mxf"}, dir);
  EXPECT_EQ(sequence.exit_code, 1);
  EXPECT_NE(sequence.err.find("ERROR: KIV exception caught: MXF sequence reader currently only supports complete files "
                              "with known duration\n"),
            string::npos)
      << sequence.err;
}
