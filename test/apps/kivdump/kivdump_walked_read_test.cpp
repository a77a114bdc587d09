// kivdump's walked read (--disable-indexing-file, and standard input, which is always walked)
// delivers the file's essence, as the indexed read does, for intact files of other producers and
// of ours: OP-Atom clips, a material package shorter than its file package, a file written in one
// pass; and says when a file is cut short. The essence is compared with the input that was wrapped
// or with ffmpeg's demux, never with another read of kivdump's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/mxf_set_items.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef vector<unsigned char> Bytes;

enum Mode { INDEXED, WALKED, PIPED };
const char *const MODE_NAMES[] = {"indexed", "walked", "piped"};

// kivdump in the directory on the file, in the mode; the report and the messages in out.
ProgramResult kivdump(const string &dir, Mode mode, const vector<string> &args, const string &file) {
  string command = "cd '" + dir + "' && ";
  if (mode == PIPED) command += "cat '" + file + "' | ";
  command += KIVDUMP_PATH;
  if (mode == WALKED) command += " --disable-indexing-file";
  for (const string &arg : args) command += " " + arg;
  command += mode == PIPED ? " -" : " '" + file + "'";
  ProgramResult result;
  result.exit_code = kiv_test::RunCommand(command, &result.out);
  return result;
}

void kivwrap(const string &dir, const string &args) {
  string output;
  ASSERT_EQ(kiv_test::RunCommand("cd '" + dir + "' && " + KIVWRAP_PATH + " " + args, &output), 0) << output;
}

// The names and sizes of essence files, for a failure message.
string describe(const map<string, Bytes> &files) {
  string text;
  for (const auto &file : files) text += " " + file.first + " (" + to_string(file.second.size()) + " bytes)";
  return files.empty() ? " none" : text;
}

// The essence of the file read in the mode with every check, which must pass, and the options.
map<string, Bytes> read_essence(const string &dir, Mode mode, const string &file, const vector<string> &options = {}) {
  string prefix = file.substr(0, file.find('.')) + "_" + MODE_NAMES[mode];
  vector<string> args = {"--check-end", "--check-complete", "-p", prefix};
  args.insert(args.end(), options.begin(), options.end());
  ProgramResult result = kivdump(dir, mode, args, file);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  return kiv_test::EssenceOutputs(dir, prefix);
}

// One local set of the header metadata: its key's set kind (bytes 13 and 14) and its items.
struct LocalSet {
  uint16_t kind;
  map<uint16_t, pair<size_t, size_t>> items;  // tag: value position, size
};

// Sets the Duration of the material package's Sequences that hold a SourceClip, and of those
// SourceClips, to duration, in every copy of the header metadata.
void set_material_package_duration(Bytes *bytes, uint64_t duration) {
  const Bytes set_prefix = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53};
  vector<LocalSet> sets;
  multimap<Bytes, size_t> by_uid;
  for (size_t pos = 0; pos + 17 <= bytes->size();) {
    size_t llen;
    uint64_t length = kiv_test::BerLength(*bytes, pos + 16, &llen);
    size_t value = pos + 16 + llen;
    if (equal(set_prefix.begin(), set_prefix.end(), bytes->begin() + pos)) {
      LocalSet set;
      set.kind = (uint16_t)((*bytes)[pos + 13] << 8 | (*bytes)[pos + 14]);
      for (size_t item = value; item + 4 <= value + length;) {
        uint16_t tag = (uint16_t)((*bytes)[item] << 8 | (*bytes)[item + 1]);
        size_t size = (size_t)((*bytes)[item + 2] << 8 | (*bytes)[item + 3]);
        set.items[tag] = {item + 4, size};
        item += 4 + size;
      }
      if (set.items.count(0x3c0a)) {
        size_t uid = set.items[0x3c0a].first;
        by_uid.insert({Bytes(bytes->begin() + uid, bytes->begin() + uid + 16), sets.size()});
      }
      sets.push_back(set);
    }
    pos = value + length;
  }
  // the sets named by a reference array's elements
  auto referenced = [&](const LocalSet &set, uint16_t tag) {
    vector<size_t> found;
    size_t at = set.items.at(tag).first;
    uint32_t count = (uint32_t)((*bytes)[at] << 24 | (*bytes)[at + 1] << 16 | (*bytes)[at + 2] << 8 | (*bytes)[at + 3]);
    for (uint32_t i = 0; i < count; i++) {
      auto range = by_uid.equal_range(Bytes(bytes->begin() + at + 8 + 16 * i, bytes->begin() + at + 24 + 16 * i));
      for (auto it = range.first; it != range.second; ++it) found.push_back(it->second);
    }
    return found;
  };
  auto set_duration = [&](const LocalSet &set) {
    const pair<size_t, size_t> &item = set.items.at(0x0202);
    for (size_t i = 0; i < item.second; i++)
      (*bytes)[item.first + item.second - 1 - i] = (unsigned char)(duration >> 8 * i);
  };
  for (const LocalSet &package : sets) {
    if (package.kind != 0x0136) continue;
    for (size_t track : referenced(package, 0x4403)) {
      size_t at = sets[track].items.at(0x4803).first;
      auto range = by_uid.equal_range(Bytes(bytes->begin() + at, bytes->begin() + at + 16));
      for (auto it = range.first; it != range.second; ++it) {
        const LocalSet &sequence = sets[it->second];
        vector<size_t> clips;
        for (size_t component : referenced(sequence, 0x1001)) {
          if (sets[component].kind == 0x0111) clips.push_back(component);
        }
        if (clips.empty()) continue;
        set_duration(sequence);
        for (size_t clip : clips) set_duration(sets[clip]);
      }
    }
  }
}

}  // namespace

// ffmpeg labels the one clip element of its OP-Atom files frame-wrapped, its index (after the
// clip) of a constant or a variable edit unit size; kivwrap's Avid DNxHR clip has no constant
// size either. Indexed, walked and from a pipe (which spools a clip that only its index splits,
// a clip of several MiB with the spool's writes in a thread of their own) they read as ffmpeg
// demuxes them, and kivwrap's clip as the stream it wrapped.
TEST(KivdumpWalkedRead, OPAtomClipsReadTheirEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *file;
    const char *make;   // ffmpeg's arguments
    const char *demux;  // ffmpeg's raw format of the essence
  };
  const string video = "-f lavfi -i testsrc=size=1280x720:rate=50 -frames:v 6 -pix_fmt yuv422p ";
  const string sd = "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 6 ";
  const string sound = "-f lavfi -i sine=sample_rate=48000 -t 0.5 -c:a pcm_s16le ";
  // about 5.6 MB
  const string large = "-f lavfi -i testsrc2=size=1280x720:rate=25 -frames:v 48 ";
  const Case cases[] = {
      {"dnxhd.mxf", "-c:v dnxhd -b:v 90M", "rawvideo"},
      {"dnxhr.mxf", "-c:v dnxhd -profile:v dnxhr_sq", "rawvideo"},
      {"dv.mxf", "-c:v dvvideo -pix_fmt yuv420p", "rawvideo"},
      {"mpeg2.mxf", "-c:v mpeg2video", "rawvideo"},
      {"mpeg2_5mb.mxf", "-c:v mpeg2video -pix_fmt yuv422p -g 1 -qscale:v 1 -qmin 1 -intra_vlc 1", "rawvideo"},
      {"j2k.mxf", "-c:v jpeg2000", "rawvideo"},
      {"pcm.mxf", "", "s16le"},
      {"pcm2997.mxf", "-mxf_audio_edit_rate 30000/1001", "s16le"},
      {"pcm50.mxf", "-mxf_audio_edit_rate 50", "s16le"},
  };
  string dir = kiv_test::MakeWorkDir({});
  map<string, map<string, Bytes>> truth;  // by file, the essence files of a read
  for (const Case &c : cases) {
    string file = c.file;
    string input = file.compare(0, 3, "pcm") == 0            ? sound
                   : file == "dv.mxf" || file == "mpeg2.mxf" ? sd
                   : file == "mpeg2_5mb.mxf"                 ? large
                                                             : video;
    kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND + input + c.make + " -f mxf_opatom " + file);
    string demuxed = file.substr(0, file.find('.')) + "_demux.raw";
    kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND + "-i " + file + " -map 0:0 -c copy -f " +
                    c.demux + " " + demuxed);
    string track = string(c.demux) == "rawvideo" ? "_v0.raw" : "_a0.raw";
    truth[file][track] = kiv_test::ReadFileBytes(dir + "/" + demuxed);
  }
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND + video +
                  "-c:v dnxhd -profile:v dnxhr_sq -f dnxhd x.dnxhr");
  kivwrap(dir, "-t avid -o avid --vc3 x.dnxhr");
  truth["avid_v1.mxf"]["_v0.raw"] = kiv_test::ReadFileBytes(dir + "/x.dnxhr");

  for (const auto &file : truth) {
    SCOPED_TRACE(file.first);
    ASSERT_FALSE(file.second.begin()->second.empty());
    for (Mode mode : {INDEXED, WALKED, PIPED}) {
      SCOPED_TRACE(MODE_NAMES[mode]);
      map<string, Bytes> essence = read_essence(dir, mode, file.first);
      EXPECT_TRUE(essence == file.second) << "read" << describe(essence) << ", not" << describe(file.second);
    }
  }
}

// A material package that plays 9 of the file package's 10 edit units reads the 9, walked as with
// the index: the stream's first 9 frames as ffmpeg's parser splits them. A file package of 9 whose
// container holds a tenth is damaged, and the walk says so after writing the 9 that are the file's.
TEST(KivdumpWalkedRead, MaterialPackageShorterThanItsFilePackage) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir =
      kiv_test::MakeWorkDir({"-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 10 -c:v mpeg2video -pix_fmt yuv422p "
                             "-flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M "
                             "-bufsize 17825792 -f mpeg2video lg.m2v"});
  kivwrap(dir, "-o lg.mxf --mpeg2lg lg.m2v");
  Bytes bytes = kiv_test::ReadFileBytes(dir + "/lg.mxf");
  set_material_package_duration(&bytes, 9);
  kiv_test::WriteFileBytes(dir + "/short.mxf", bytes);
  Bytes stream = kiv_test::ReadFileBytes(dir + "/lg.m2v");
  istringstream packet_sizes(
      kiv_test::Shell("cd '" + dir + "' && ffprobe -v error -show_entries packet=size -of csv=p=0 lg.m2v"));
  size_t nine_size = 0, frames = 0;
  for (size_t size; packet_sizes >> size; frames++) nine_size += frames < 9 ? size : 0;
  ASSERT_EQ(frames, 10u);
  ASSERT_LT(nine_size, stream.size());
  const map<string, Bytes> expected = {{"_v0.raw", Bytes(stream.begin(), stream.begin() + nine_size)}};

  for (Mode mode : {INDEXED, WALKED, PIPED}) {
    SCOPED_TRACE(MODE_NAMES[mode]);
    // --noro: the index offers the tenth as the clip's rollout
    map<string, Bytes> essence = read_essence(dir, mode, "short.mxf", {"--noro"});
    EXPECT_TRUE(essence == expected) << "read" << describe(essence) << ", not" << describe(expected);
  }

  // the file package and its container disagree: the tenth content package lies past its extent
  bytes = kiv_test::ReadFileBytes(dir + "/lg.mxf");
  const Bytes ten = {0x02, 0x02, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 10};
  size_t patched = 0;
  for (auto it = search(bytes.begin(), bytes.end(), ten.begin(), ten.end()); it != bytes.end();
       it = search(it + 1, bytes.end(), ten.begin(), ten.end())) {
    *(it + ten.size() - 1) = 9;
    patched++;
  }
  ASSERT_GT(patched, 2u);
  kiv_test::WriteFileBytes(dir + "/damaged.mxf", bytes);
  for (Mode mode : {WALKED, PIPED}) {
    SCOPED_TRACE(MODE_NAMES[mode]);
    string prefix = string("damaged_") + MODE_NAMES[mode];
    ProgramResult result = kivdump(dir, mode, {"-p", prefix}, "damaged.mxf");
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("is damaged: Content package of edit unit 9 "), string::npos) << result.out;
    EXPECT_EQ(result.out.find("A read error occurred"), string::npos) << result.out;
    map<string, Bytes> essence = kiv_test::EssenceOutputs(dir, prefix);
    EXPECT_TRUE(essence == expected) << "read" << describe(essence) << ", not" << describe(expected);
  }
}

// A file written in one pass states its duration in the footer's metadata only; a file written
// to a pipe in none: each is complete when walked, whether or not its essence is read.
TEST(KivdumpWalkedRead, FilesWithAnOpenHeaderAreCompleteWalked) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i sine=sample_rate=48000 -t 0.4 -c:a pcm_s24le a.wav",
       "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 10 -c:v mpeg2video -f mxf pipe:1 > growing.mxf"});
  kivwrap(dir, "--single-pass -o single.mxf --wave a.wav");
  for (const char *file : {"single.mxf", "growing.mxf"}) {
    for (Mode mode : {WALKED, PIPED}) {
      SCOPED_TRACE(string(file) + " " + MODE_NAMES[mode]);
      for (const vector<string> &args :
           {vector<string>{"--check-complete"}, vector<string>{"--check-end", "--check-complete", "-i", "-p", "e"}}) {
        ProgramResult result = kivdump(dir, mode, args, file);
        EXPECT_EQ(result.exit_code, 0) << result.out;
        EXPECT_EQ(result.out.find("incomplete"), string::npos) << result.out;
      }
    }
  }
}

// A file cut short is said to be incomplete walked and from a pipe, as with the index: one whose
// header states no duration (ffmpeg killed while writing) reads its whole edit units, one whose
// header states it fails.
TEST(KivdumpWalkedRead, FileCutShortIsIncomplete) {
  KIV_REQUIRE_TOOL("ffmpeg");
  const string make =
      "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=48000 -t 2 "
      "-c:v mpeg2video -c:a pcm_s16le -f mxf ";
  string dir = kiv_test::MakeWorkDir({make + "pipe:1 > open.mxf", make + "closed.mxf"});
  kiv_test::Shell("cd '" + dir +
                  "' && head -c 200000 open.mxf > open_cut.mxf && head -c 200000 closed.mxf > closed_cut.mxf");
  for (Mode mode : {INDEXED, WALKED, PIPED}) {
    for (const char *file : {"open_cut.mxf", "closed_cut.mxf"}) {
      SCOPED_TRACE(string(file) + " " + MODE_NAMES[mode]);
      ProgramResult result = kivdump(dir, mode, {"-i", "-p", "e"}, file);
      EXPECT_EQ(result.exit_code, string(file) == "open_cut.mxf" ? 0 : 1) << result.out;
      EXPECT_NE(result.out.find("  warning : Input file is incomplete\n"), string::npos) << result.out;
      ProgramResult checked = kivdump(dir, mode, {"--check-complete", "-p", "e"}, file);
      EXPECT_EQ(checked.exit_code, 1) << checked.out;
      EXPECT_NE(checked.out.find("Input file is incomplete"), string::npos) << checked.out;
    }
  }
}

// From a pipe, a clip that only its index splits is spooled: a spool that cannot be made (TMPDIR
// missing, or no directory) is the one reason the run gives, not the file's index or its end.
TEST(KivdumpWalkedRead, SpoolThatCannotBeMadeIsTheFailure) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 3 -c:v jpeg2000 -f mxf_opatom j2k.mxf"});
  kiv_test::WriteFileBytes(dir + "/plain", Bytes(1, 'x'));
  for (const char *tmpdir : {"missing", "plain"}) {
    SCOPED_TRACE(tmpdir);
    string command = "cd '" + dir + "' && cat j2k.mxf | TMPDIR='" + dir + "/" + tmpdir + "' " + KIVDUMP_PATH +
                     " --check-end --check-complete -p spooled - 2>&1";
    string out;
    EXPECT_EQ(kiv_test::RunCommand(command, &out), 1) << out;
    string reason = string("ERROR: A read error occurred: Failed to make a spool file in '") + dir + "/" + tmpdir +
                    "' for the clip read from a pipe: " +
                    (string(tmpdir) == "missing" ? "No such file or directory" : "Not a directory") + "\n";
    EXPECT_NE(out.find(reason), string::npos) << out;
    for (const char *other : {"index table segment", "incomplete", "Check for last frame"})
      EXPECT_EQ(out.find(other), string::npos) << other << "\n" << out;
  }
}

// From a pipe with no footer position, ffmpeg's OP-Atom clip is taken for a clip and the index
// read ahead after it: the clip written twice is refused, naming the element after it.
TEST(KivdumpWalkedRead, PipedClipWrittenTwiceIsRefused) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 2 -c:v jpeg2000 -f mxf_opatom j2k.mxf"});
  Bytes bytes = kiv_test::ReadFileBytes(dir + "/j2k.mxf");
  const Bytes key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x08, 0x00};
  size_t element = (size_t)(search(bytes.begin(), bytes.end(), key.begin(), key.end()) - bytes.begin());
  ASSERT_LT(element, bytes.size());
  size_t llen;
  uint64_t length = kiv_test::BerLength(bytes, element + 16, &llen);
  Bytes copy(bytes.begin() + element, bytes.begin() + element + 16 + llen + length);
  bytes.insert(bytes.begin() + element + copy.size(), copy.begin(), copy.end());
  // the header partition pack's FooterPartition, at byte 24 of its value
  kiv_test::BerLength(bytes, 16, &llen);
  fill(bytes.begin() + 16 + llen + 24, bytes.begin() + 16 + llen + 32, 0);
  kiv_test::WriteFileBytes(dir + "/twice.mxf", bytes);

  ProgramResult result = kivdump(dir, PIPED, {"-p", "twice"}, "twice.mxf");
  EXPECT_EQ(result.exit_code, 1) << result.out;
  char text[160];
  snprintf(text, sizeof(text),
           "Essence element of track number 0x15010800 at file position 0x%zx follows the clip-wrapped element of "
           "its track at file position 0x%zx in one partition",
           element + copy.size(), element);
  EXPECT_NE(result.out.find(text), string::npos) << result.out;
}
