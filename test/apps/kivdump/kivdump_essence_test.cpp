#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

ProgramResult kivdump(const vector<string> &args, const string &dir) {
  return kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(), "/dev/null");
}

void shell(const string &command) {
  string output;
  ASSERT_EQ(kiv_test::RunCommand(command, &output), 0) << command << ": " << output;
}

vector<unsigned char> bytes_of(const string &path) { return kiv_test::ReadFileBytes(path); }

string text_of(const string &path) {
  vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return string(bytes.begin(), bytes.end());
}

const char SOUND4[] =
    "-filter_complex 'sine=frequency=1000:sample_rate=48000[a0];sine=frequency=440:sample_rate=48000[a1];"
    "sine=frequency=300:sample_rate=48000[a2];sine=frequency=700:sample_rate=48000[a3];"
    "[a0][a1][a2][a3]amerge=inputs=4[a]' ";

}  // namespace

// Every -p file equals ffmpeg's stream copy of the same stream.
TEST(KivdumpEssence, RawEssenceEqualsFfmpegStreamCopy) {
  KIV_REQUIRE_TOOL("ffmpeg");
  struct Case {
    const char *name;
    string make;
    vector<pair<string, string>> outputs;  // our file, ffmpeg's output options
  };
  const string video = "-f lavfi -i testsrc=size=320x240:rate=25 ";
  const vector<Case> cases = {
      {"mpeg2.mxf",
       video + "-f lavfi -i sine=sample_rate=48000 -t 1 -c:v mpeg2video -c:a pcm_s16le -f mxf",
       {{"p_v0.raw", "-map 0:v:0 -c copy -f rawvideo"}, {"p_a0.raw", "-map 0:a:0 -c copy -f s16le"}}},
      {"dnxhd.mxf",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -t 0.4 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f mxf",
       {{"p_v0.raw", "-map 0:v:0 -c copy -f rawvideo"}}},
      {"h264.mxf", video + "-t 1 -c:v libx264 -g 5 -f mxf", {{"p_v0.raw", "-map 0:v:0 -c copy -f rawvideo"}}},
      {"opatom_dnxhd.mxf",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -t 0.4 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f mxf_opatom",
       {{"p_v0.raw", "-map 0:v:0 -c copy -f rawvideo"}}},
      {"opatom_pcm.mxf",
       "-f lavfi -i sine=sample_rate=48000 -t 1 -c:a pcm_s24le -f mxf_opatom",
       {{"p_a0.raw", "-map 0:a:0 -c copy -f s24le"}}},
  };
  string dir = kiv_test::TempDir();
  for (const Case &c : cases) {
    shell("cd '" + dir + "' && rm -f p_* && ffmpeg -hide_banner -loglevel error -y " + c.make + " " + c.name);
    ProgramResult result = kivdump({"-p", "p", c.name}, dir);
    ASSERT_EQ(result.exit_code, 0) << c.name << ": " << result.err << result.out;
    for (const auto &output : c.outputs) {
      shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y -i " + c.name + " " + output.second +
            " expected.raw");
      vector<unsigned char> ours = bytes_of(dir + "/" + output.first);
      EXPECT_FALSE(ours.empty()) << c.name << " " << output.first;
      EXPECT_TRUE(ours == bytes_of(dir + "/expected.raw"))
          << c.name << " " << output.first << ": " << ours.size() << " bytes";
    }
  }
}

// D-10 sound of four channels, de-interleaved, equals ffmpeg's PCM split per channel.
TEST(KivdumpEssence, D10SoundDeinterleaved) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x608:rate=25 " +
        SOUND4 +
        "-map 0:v -map '[a]' -t 0.4 -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M "
        "-bufsize 2000000 -rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 "
        "-ps 1 -flags +ildct+low_delay -top 1 -c:a pcm_s16le -ar 48000 -d10_channelcount 4 -f mxf_d10 d10.mxf");
  ProgramResult result = kivdump({"-p", "p", "--deint", "d10.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
  shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y " + string(SOUND4) +
        "-map '[a]' -t 0.4 -f s16le all.raw");
  vector<unsigned char> all = bytes_of(dir + "/all.raw");
  for (size_t c = 0; c < 4; c++) {
    vector<unsigned char> expected;
    for (size_t i = c * 2; i + 1 < all.size(); i += 8) {
      expected.push_back(all[i]);
      expected.push_back(all[i + 1]);
    }
    vector<unsigned char> ours = bytes_of(dir + "/p_a0_" + to_string(c) + ".raw");
    EXPECT_EQ(ours.size(), expected.size()) << c;
    EXPECT_TRUE(ours == expected) << "channel " << c;
  }
  EXPECT_FALSE(bytes_of(dir + "/p_v0.raw").empty());
}

// D-10 sound of one 24-bit channel: --deint splits the AES3 element to PCM as for several
// channels (it once wrote the raw AES3 element), equal to the input's samples.
TEST(KivdumpEssence, D10MonoSoundDeinterleaved) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  const string sound = "-f lavfi -i sine=frequency=700:sample_rate=48000 -t 0.2 ";
  shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x608:rate=25 " + sound +
        "-t 0.2 -c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 "
        "-rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
        "-flags +ildct+low_delay -top 1 -c:a pcm_s24le -ac 1 -f mxf_d10 d10.mxf");
  shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y " + sound + "-f s24le expected.raw");
  ProgramResult result = kivdump({"-p", "p", "--deint", "d10.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
  vector<unsigned char> expected = bytes_of(dir + "/expected.raw");
  vector<unsigned char> ours = bytes_of(dir + "/p_a0_0.raw");
  ASSERT_EQ(expected.size(), 3u * 9600);
  EXPECT_EQ(ours.size(), expected.size());
  EXPECT_TRUE(ours == expected);
  EXPECT_TRUE(bytes_of(dir + "/p_a0.raw").empty());
}

TEST(KivdumpEssence, KLVFramesChecksumsAndSideFiles) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("md5sum");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 " +
        SOUND4 + "-map 0:v -map '[a]' -t 1 -c:v mpeg2video -c:a pcm_s16le -f mxf in.mxf");

  ProgramResult result = kivdump(
      {"--track-chksum", "md5", "-p", "p", "--wrap-klv", "a", "--zel-crc32", "crc.txt", "--all-tc", "tc.txt", "in.mxf"},
      dir);
  ASSERT_EQ(result.exit_code, 0) << result.err;

  // The report's track MD5 is that of the track's -p file.
  string out;
  ASSERT_EQ(kiv_test::RunCommand("md5sum < '" + dir + "/p_v0.raw'", &out), 0);
  EXPECT_NE(result.out.find("      checksum        : " + out.substr(0, 32) + " (type='MD5')\n"), string::npos)
      << result.out;

  // Sound frames wrapped in KLV: the element key, 87 00 00 00 and the size.
  vector<unsigned char> klv = bytes_of(dir + "/p_a0.klv");
  ASSERT_GT(klv.size(), 24u);
  const unsigned char key_start[4] = {0x06, 0x0e, 0x2b, 0x34};
  EXPECT_TRUE(equal(key_start, key_start + 4, klv.begin()));
  EXPECT_EQ(klv[16], 0x87);
  EXPECT_EQ(klv[17], 0);
  uint32_t size = (uint32_t)klv[20] << 24 | (uint32_t)klv[21] << 16 | (uint32_t)klv[22] << 8 | klv[23];
  EXPECT_EQ(size, 1920u * 4 * 2);
  EXPECT_EQ(klv.size(), 25 * (24 + size));

  // No archive CRC-32 values in an ffmpeg file: one line per read, one " ????" per track.
  string crc = text_of(dir + "/crc.txt");
  EXPECT_EQ(crc.compare(0, 12, "0 ???? ????\n"), 0) << crc;
  EXPECT_NE(crc.find("\n24 ???? ????\n"), string::npos);

  string tc = text_of(dir + "/tc.txt");
  EXPECT_EQ(tc.substr(0, tc.find('\n') + 1),
            string("#  position| material p| file src p| phys src p|      aux 1|      aux 2|      aux 3|      "
                   "aux 4|      aux 5|   sys user| sys create|      ss1 1|      ss1 2|      ss1 3|      ss1 4|\n"));
  EXPECT_NE(tc.find("\n00:00:00:01 00:00:00:01 00:00:00:01 __:__:__:__"), string::npos) << tc;

  // A file per de-interleaved channel; the index lists one entry per track and frame.
  ProgramResult index = kivdump({"-p", "d", "--deint", "--index", "in.mxf"}, dir);
  ASSERT_EQ(index.exit_code, 0) << index.err;
  for (int c = 0; c < 4; c++) EXPECT_EQ(bytes_of(dir + "/d_a0_" + to_string(c) + ".raw").size(), 25u * 1920 * 2);
  EXPECT_NE(index.out.find("IndexTables\n  Index: (frame='0', track='0', position='"), string::npos) << index.out;
  size_t entries = 0;
  for (size_t pos = index.out.find("  Index: ("); pos != string::npos; pos = index.out.find("  Index: (", pos + 1))
    entries++;
  EXPECT_EQ(entries, 50u);
}

TEST(KivdumpEssence, ReadLimits) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 "
        "-t 1 -c:v mpeg2video -g 1 -f mxf in.mxf");
  ProgramResult limited = kivdump({"-p", "p", "--start", "5", "--dur", "10", "--track-chksum", "crc32", "in.mxf"}, dir);
  ASSERT_EQ(limited.exit_code, 0) << limited.err;
  ProgramResult full = kivdump({"-p", "f", "in.mxf"}, dir);
  ASSERT_EQ(full.exit_code, 0) << full.err;
  EXPECT_GT(bytes_of(dir + "/f_v0.raw").size(), bytes_of(dir + "/p_v0.raw").size());
  EXPECT_NE(limited.out.find("info    : Read 10 samples ("), string::npos) << limited.out;

  ProgramResult beyond = kivdump({"--start", "26", "-p", "b", "in.mxf"}, dir);
  EXPECT_EQ(beyond.exit_code, 1);
  EXPECT_NE(beyond.err.find("Start position 26 is beyond available frames 25"), string::npos);
  ProgramResult at_end = kivdump({"--start", "25", "-p", "e", "in.mxf"}, dir);
  EXPECT_EQ(at_end.exit_code, 0) << at_end.err;
  EXPECT_TRUE(bytes_of(dir + "/e_v0.raw").empty());
}

TEST(KivdumpEssence, ActionsChecksAndDisabledTracks) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 "
        "-f lavfi -i sine=sample_rate=48000 -t 1 -c:v mpeg2video -c:a pcm_s16le -f mxf in.mxf");

  // "-v" with a file is an action: the version line on standard error and no report.
  ProgramResult version = kivdump({"-v", "in.mxf"}, dir);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "");
  EXPECT_EQ(version.err.find("kivdump, "), 0u) << version.err;

  ProgramResult checks = kivdump({"-i", "--check-complete", "--check-end", "in.mxf"}, dir);
  EXPECT_EQ(checks.exit_code, 0) << checks.err;
  EXPECT_NE(checks.out.find("\nChecks\n  is_complete     : true\n  last_frame      : true\n"), string::npos)
      << checks.out;

  // Input options apply to the next input only; "--disable-audio" leaves no sound file.
  ProgramResult video_only = kivdump({"-p", "p", "--disable-audio", "in.mxf"}, dir);
  EXPECT_EQ(video_only.exit_code, 0) << video_only.err;
  EXPECT_FALSE(bytes_of(dir + "/p_v0.raw").empty());
  EXPECT_EQ(kiv_test::RunCommand("test -e '" + dir + "/p_a0.raw'"), 1);
  ProgramResult sound_only = kivdump({"-p", "s", "--disable-tracks", "0", "in.mxf"}, dir);
  EXPECT_EQ(sound_only.exit_code, 0);
  EXPECT_EQ(sound_only.err, "0\n");  // the parser echoes each index
  EXPECT_EQ(bytes_of(dir + "/s_a0.raw").size(), 48000u * 2);
  EXPECT_EQ(kiv_test::RunCommand("test -e '" + dir + "/s_v0.raw'"), 1);
}

TEST(KivdumpEssence, StandardInput) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("md5sum");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 "
        "-t 1 -c:v mpeg2video -f mxf in.mxf && ffmpeg -hide_banner -loglevel error -y -i in.mxf -map 0:v:0 "
        "-c copy -f rawvideo expected.raw");
  ProgramResult result = kiv_test::RunProgramWithInput(KIVDUMP_PATH, {"--file-chksum", "md5", "-p", "p", "-"}, dir,
                                                       kiv_test::MakeCaptureDir(), dir + "/in.mxf");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  string md5;
  ASSERT_EQ(kiv_test::RunCommand("md5sum < '" + dir + "/in.mxf'", &md5), 0);
  EXPECT_NE(
      result.out.find("    file_uri        : stdin:\n    checksum        : " + md5.substr(0, 32) + " (type='MD5')\n"),
      string::npos)
      << result.out;
  EXPECT_TRUE(bytes_of(dir + "/p_v0.raw") == bytes_of(dir + "/expected.raw"));
}

// A cut file is incomplete: reading ends at its last whole edit unit without a read error. Its
// closed header states the duration, so the edit units lost fail the run: the partial outputs
// stay, said to be partial, and the report leaves out the track checksums of partial data.
TEST(KivdumpEssence, TruncatedFile) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 "
        "-f lavfi -i sine=sample_rate=48000 -t 1 -c:v mpeg2video -c:a pcm_s16le -f mxf in.mxf && "
        "head -c 150000 in.mxf > cut.mxf");
  ProgramResult result = kivdump({"-i", "-p", "p", "--track-chksum", "md5", "cut.mxf"}, dir);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("  warning : Input file is incomplete\n"), string::npos) << result.out;
  EXPECT_EQ(result.out.find("A read error occurred"), string::npos) << result.out;
  EXPECT_NE(result.out.find("  error   : Read 21 of the 25 edit units that 'cut.mxf' claims\n"
                            "  warning : Track checksums left out: the essence read is partial\n"
                            "  warning : Essence output 'p_v0.raw' is partial\n"
                            "  warning : Essence output 'p_a0.raw' is partial\n"),
            string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("checksum        :"), string::npos) << result.out;
  EXPECT_FALSE(bytes_of(dir + "/p_v0.raw").empty());

  ProgramResult checked = kivdump({"-i", "--check-complete", "cut.mxf"}, dir);
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_NE(checked.out.find("\nChecks\n  is_complete     : false\n"), string::npos) << checked.out;
  // The failed run shows its stored messages on standard error at the end.
  EXPECT_NE(checked.err.find("ERROR: Input file is incomplete\n"), string::npos) << checked.err;

  // A check is an action of its own: no report, the messages on the console.
  ProgramResult action = kivdump({"--check-complete", "cut.mxf"}, dir);
  EXPECT_EQ(action.exit_code, 1);
  EXPECT_EQ(action.out.find("Application"), string::npos);
  EXPECT_NE(action.err.find("ERROR: Input file is incomplete\n"), string::npos) << action.err;
}

// A damaged element key in a complete file: the reader skips the element as unknown, so the track
// would lose the edit unit without a word; the run says which track and fails.
TEST(KivdumpEssence, DamagedElementKeyFails) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 10 "
        "-c:v mpeg2video -g 1 -f mxf in.mxf");
  vector<unsigned char> bytes = bytes_of(dir + "/in.mxf");
  const unsigned char picture_key[12] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01};
  vector<size_t> elements;
  for (size_t i = 0; i + 16 <= bytes.size(); i++) {
    if (equal(picture_key, picture_key + 12, bytes.begin() + (ptrdiff_t)i) && bytes[i + 12] == 0x15)
      elements.push_back(i);
  }
  ASSERT_EQ(elements.size(), 10u);
  bytes[elements[3] + 13] ^= 0xff;  // the element count byte of the fourth picture element
  kiv_test::WriteFileBytes(dir + "/bad.mxf", bytes);

  ProgramResult good = kivdump({"-p", "g", "in.mxf"}, dir);
  EXPECT_EQ(good.exit_code, 0) << good.err;
  ProgramResult bad = kivdump({"-p", "b", "bad.mxf"}, dir);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("ERROR: Track 0 has no essence in the edit units read from position 3\n"), string::npos)
      << bad.err;
  EXPECT_LT(bytes_of(dir + "/b_v0.raw").size(), bytes_of(dir + "/g_v0.raw").size());
}

// Out of file descriptors while opening the channel files of an 8-channel track: the run fails
// naming the output and the system's reason, and is torn down with the descriptors it has back
// (the sanitizer build checks the teardown: its checks of the reader's objects need descriptors).
TEST(KivdumpEssence, OutOfFileDescriptorsForChannelFiles) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
        "'aevalsrc=sin(100*t)|sin(200*t)|sin(300*t)|sin(400*t)|sin(500*t)|sin(600*t)|sin(700*t)|sin(800*t):"
        "s=48000:d=0.12' -c:a pcm_s16le eight.wav && '" KIVWRAP_PATH
        "' -t op1a -o eight.mxf --track-map 0-7 --wave eight.wav");
  // standard input, output and error, the input file and some channel files: descriptors that the
  // test's process left open are closed first, so that the limit leaves the same room everywhere
  ProgramResult result = kiv_test::RunProgramWithInput(
      "/bin/sh",
      {"-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- && ulimit -n 8 && exec '" KIVDUMP_PATH "' -p p --deint eight.mxf"}, dir,
      kiv_test::MakeCaptureDir(), "/dev/null");
  EXPECT_EQ(result.exit_code, 1) << result.err;
  // that line alone: nothing reported about the teardown (a sanitizer report, or its failure to
  // open a log file for one)
  const string start = "ERROR: Failed to open raw file 'p_a0_";
  const string end = ".raw': error code 24 (Too many open files)\n";
  EXPECT_EQ(result.err.compare(0, start.size(), start), 0) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
  ASSERT_GT(result.err.size(), end.size());
  EXPECT_EQ(result.err.substr(result.err.size() - end.size()), end) << result.err;
}

// Sound alone at 48 kHz is read 1920 samples at a time: one index entry per block.
TEST(KivdumpEssence, SoundClipReadInBlocks) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=sample_rate=48000 -t 1 "
        "-c:a pcm_s24le -f mxf_opatom pcm.mxf");
  ProgramResult result = kivdump({"--index", "--read-ess", "pcm.mxf"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("IndexTables\n  Index: (frame='0', track='0', position='"), string::npos) << result.out;
  EXPECT_NE(result.out.find("', size='5760')\n  Index: (frame='1920', track='0', "), string::npos);
  size_t entries = 0;
  for (size_t pos = result.out.find("  Index: ("); pos != string::npos; pos = result.out.find("  Index: (", pos + 1))
    entries++;
  EXPECT_EQ(entries, 25u);
  EXPECT_NE(result.out.find("Read 48000 samples (00:00:01:0 @48000Hz)"), string::npos);
}

// "--index" alone skips the essence bytes; reordered frames carry their index entry values.
TEST(KivdumpEssence, IndexEntriesOfALongGOP) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 "
        "-t 1 -c:v mpeg2video -g 12 -bf 2 -f mxf lgop.mxf");
  ProgramResult index = kivdump({"--index", "lgop.mxf"}, dir);
  ASSERT_EQ(index.exit_code, 0) << index.err;
  ProgramResult with_essence = kivdump({"--index", "--read-ess", "lgop.mxf"}, dir);
  ASSERT_EQ(with_essence.exit_code, 0) << with_essence.err;
  size_t start = index.out.find("IndexTables\n");
  size_t end = index.out.find("\nApplication\n");
  ASSERT_NE(start, string::npos);
  string entries = index.out.substr(start, end - start);
  EXPECT_NE(entries.find("  Index: (frame='0', track='0', position='"), string::npos) << entries;
  EXPECT_NE(entries.find("', flags='0xc0', key='0', temporal='0')\n"), string::npos) << entries;
  EXPECT_NE(entries.find(", key='-1', temporal='1')\n"), string::npos) << entries;
  // The same entries whether or not the essence bytes were read.
  EXPECT_NE(with_essence.out.find(entries), string::npos);
}

// GStreamer's files whose sound ends inside the last edit unit: 11520 samples of 24-bit stereo at
// its edit rate of 10/1 (a last element of 1920 of 4800 samples), and MPEG-2 with 5000 samples of
// 16-bit stereo (4640 bytes in the last of 3 edit units). Read with the index, walked and from
// standard input, each also with the end and completeness checks: exit 0, a warning that names
// the shortfall, and the essence of ffmpeg's demux. The short element copied once more after
// itself (no longer the last) fails every read.
TEST(KivdumpEssence, SoundEndingInsideTheLastEditUnit) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("gst-launch-1.0");
  for (const char *plugin : {"mxfmux", "mpeg2enc", "mpegvideoparse"}) {
    if (kiv_test::RunCommand(string("gst-inspect-1.0 ") + plugin) != 0)
      KIV_SKIP_MISSING(string("GStreamer element ") + plugin);
  }
  string dir = kiv_test::TempDir();
  shell("cd '" + dir +
        "' && gst-launch-1.0 -q audiotestsrc num-buffers=6 samplesperbuffer=1920 ! "
        "audio/x-raw,format=S24LE,rate=48000,channels=2 ! mxfmux ! filesink location=sound.mxf && "
        "gst-launch-1.0 -q videotestsrc num-buffers=3 ! video/x-raw,width=720,height=576,framerate=25/1,format=I420 ! "
        "mpeg2enc ! mpegvideoparse ! mxfmux name=m ! filesink location=picture.mxf audiotestsrc num-buffers=5 "
        "samplesperbuffer=1000 ! audio/x-raw,format=S16LE,rate=48000,channels=2 ! m.");
  struct File {
    const char *name;
    const char *warning;
    vector<pair<string, string>> outputs;  // our file, ffmpeg's output options
  };
  const File files[] = {
      {"sound.mxf",
       "holds 1920 of the 4800 samples of an edit unit: the sound ends 2880 samples short\n",
       {{"p_a0.raw", "-map 0:a:0 -c copy -f s24le"}}},
      {"picture.mxf",
       "holds 1160 of the 1920 samples of an edit unit: the sound ends 760 samples short\n",
       {{"p_v0.raw", "-map 0:v:0 -c copy -f rawvideo"}, {"p_a0.raw", "-map 0:a:0 -c copy -f s16le"}}},
  };
  const vector<string> modes[] = {{}, {"--disable-indexing-file"}, {"-"}};
  for (const File &file : files) {
    SCOPED_TRACE(file.name);
    vector<vector<unsigned char>> expected;
    for (const auto &output : file.outputs) {
      shell("cd '" + dir + "' && ffmpeg -hide_banner -loglevel error -y -i " + file.name + " " + output.second +
            " expected.raw");
      expected.push_back(bytes_of(dir + "/expected.raw"));
    }
    for (const vector<string> &mode : modes) {
      for (bool checks : {false, true}) {
        SCOPED_TRACE(string(mode.empty() ? "indexed" : mode[0]) + (checks ? " with checks" : ""));
        vector<string> args = {"-p", "p"};
        if (checks) args.insert(args.end(), {"--check-end", "--check-complete"});
        bool from_stdin = !mode.empty() && mode[0] == "-";
        args.push_back(from_stdin ? "-" : file.name);
        if (!from_stdin) args.insert(args.begin(), mode.begin(), mode.end());
        shell("cd '" + dir + "' && rm -f p_*");
        ProgramResult result = kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(),
                                                             from_stdin ? dir + "/" + file.name : "/dev/null");
        EXPECT_EQ(result.exit_code, 0) << result.err;
        string said = result.out + result.err;
        EXPECT_NE(said.find("Warning: Sound element at file position 0x"), string::npos) << said;
        EXPECT_NE(said.find(file.warning), string::npos) << said;
        for (size_t i = 0; i < file.outputs.size(); i++) {
          EXPECT_FALSE(expected[i].empty());
          EXPECT_TRUE(bytes_of(dir + "/" + file.outputs[i].first) == expected[i]) << file.outputs[i].first;
        }
      }
    }
  }

  // the sound file's short last element (its key and 3-byte length 11539 bytes before the footer's) copied once more
  // before the footer, whose offsets move along
  vector<unsigned char> bytes = bytes_of(dir + "/sound.mxf");
  const unsigned char footer_key[14] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                        0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x04};
  size_t footer = (size_t)(search(bytes.begin(), bytes.end(), footer_key, footer_key + 14) - bytes.begin());
  ASSERT_LT(footer, bytes.size());
  const size_t element_size = 19 + 11520;
  vector<unsigned char> element(bytes.begin() + (ptrdiff_t)(footer - element_size), bytes.begin() + (ptrdiff_t)footer);
  ASSERT_EQ(element[16], 0x82);
  bytes.insert(bytes.begin() + (ptrdiff_t)footer, element.begin(), element.end());
  for (size_t pos = 0; pos + 40 <= bytes.size(); pos++) {
    if (!equal(footer_key, footer_key + 13, bytes.begin() + (ptrdiff_t)pos)) continue;
    bool partition = bytes[pos + 13] >= 0x02 && bytes[pos + 13] <= 0x04;
    bool rip = bytes[pos + 13] == 0x11;
    size_t value = pos + 17 + (bytes[pos + 16] & 0x80 ? bytes[pos + 16] & 0x7f : 0);
    // the pack's ThisPartition, PreviousPartition and FooterPartition, or the index pack's offsets
    vector<size_t> offsets;
    if (partition) offsets = {value + 8, value + 16, value + 24};
    for (size_t entry = value + 4; rip && entry + 8 <= bytes.size() - 4; entry += 12) offsets.push_back(entry);
    for (size_t offset_pos : offsets) {
      uint64_t offset = 0;
      for (size_t i = 0; i < 8; i++) offset = offset << 8 | bytes[offset_pos + i];
      if (offset < footer) continue;
      offset += element.size();
      for (size_t i = 0; i < 8; i++) bytes[offset_pos + 7 - i] = (unsigned char)(offset >> 8 * i);
    }
  }
  kiv_test::WriteFileBytes(dir + "/copied.mxf", bytes);
  for (const vector<string> &mode : modes) {
    SCOPED_TRACE(mode.empty() ? "indexed" : mode[0]);
    vector<string> args = {"-p", "p"};
    bool from_stdin = !mode.empty() && mode[0] == "-";
    if (!from_stdin) args.insert(args.end(), mode.begin(), mode.end());
    args.push_back(from_stdin ? "-" : "copied.mxf");
    ProgramResult result = kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(),
                                                         from_stdin ? dir + "/copied.mxf" : "/dev/null");
    EXPECT_EQ(result.exit_code, 1) << result.err;
    // the index ends with the first copy; a walk finds a package after the short element (a read
    // from standard input may have indexed it first)
    bool indexed = result.err.find("An essence element of track number 0x16010101 at file position 0x") != string::npos;
    bool walked = result.err.find("Sound element of 11520 bytes at file position 0x") != string::npos;
    EXPECT_TRUE(mode.empty() ? indexed : mode[0] == "-" ? indexed || walked : walked) << result.err;
  }
}
