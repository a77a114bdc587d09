/*
 * Runs the kivwrap program on inputs made afresh in a work directory and judges each run by its
 * exit code, its log text and the clip it leaves behind. Most of the tests are tables: a row holds
 * the program's arguments and the expected results, and one loop runs the rows in order. The
 * helpers at the top turn shell output and files into values that compare with a plain equality. A
 * clip is checked through outside tools where they can read the property in question, and by
 * scanning its bytes for the partition layout. Input names in the arguments are relative, so
 * inputs have to be in the work directory before the program starts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/test_util.h"

using namespace std;

// Wraps essence that ffmpeg makes into clips, reads them back with ffprobe, ffmpeg and
// mediainfo, and compares the unwrapped essence with what went in.

namespace {

// Callers append arguments to this directly, so it has to end with a space. It also has to keep
// ffmpeg quiet on success, because the decode checks expect the merged output to be empty.
const char *const FFMPEG = kiv_test::FFMPEG_COMMAND;
// Ends with a space so that the options of a case can follow. It is a plain pointer, so one side
// of each + must be wrapped in string().
const char *const VIDEO_1080 = "-f lavfi -i testsrc=size=1920x1080:rate=25 ";
// 0.4 s of two different tones, so that swapped or mixed channels show
const char *const STEREO_TONES =
    "-f lavfi -i sine=frequency=440:sample_rate=48000 -f lavfi -i sine=frequency=1000:sample_rate=48000 "
    "-filter_complex amerge -t 0.4 ";

string sh(const string &command) { return kiv_test::Shell(command); }

// The stream lines of ffprobe's compact report.
vector<string> probe_streams(const string &path) {
  // ffprobe prints the fields in its own order, codec_name before codec_type, whatever the order
  // asked for here. Expected lines have to be written in that printed order, and a video line has
  // no channels field.
  string report = sh("ffprobe -v error -show_entries stream=codec_type,codec_name,channels -of compact '" + path + "'");
  vector<string> streams;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    // A report without a final newline still yields its last line: end becomes the size, and start
    // then passes it and ends the loop.
    if (end == string::npos) end = report.size();
    string line = report.substr(start, end - start);
    start = end + 1;
    if (line.compare(0, 7, "stream|") != 0) continue;  // side data sections and their ends
    // Side data can be printed on the stream's own line, so the line is cut where it begins.
    // Without side data find returns npos and substr keeps the whole line.
    streams.push_back(line.substr(0, line.find("|side_data")));
  }
  return streams;
}

// The frame hashes (the last column of framemd5) of the video, copied out unchanged.
string video_frame_hashes(const string &path, const string &map) {
  // The grep drops the header lines and the greedy sed drops everything up to the last comma,
  // which leaves one hash per packet. Timestamps and durations are gone, so a raw stream and a
  // clip compare equal when their packets match in content and order. An unreadable file gives an
  // empty string, which callers have to rule out themselves.
  return sh(string(FFMPEG) + "-i '" + path + "' " + map + " -c copy -f framemd5 - | grep -v '^#' | sed 's/.*, //'");
}

vector<unsigned char> file_bytes(const string &path) { return kiv_test::ReadFileBytes(path); }

// The channels of interleaved PCM, re-interleaved as one output track holding channels
// [first, first + count).
vector<unsigned char> pick_channels(const vector<unsigned char> &pcm, uint32_t channel_count, uint32_t sample_bytes,
                                    uint32_t first, uint32_t count) {
  // Takes the same byte range out of every block of one sample per channel. With 2 channels of 3
  // bytes a block is 6 bytes, and first 1, count 1 copies bytes 3 to 5 of each. A trailing part of
  // a block is dropped. Both channel_count and sample_bytes must be above 0, since a block of 0
  // bytes would never advance the loop.
  vector<unsigned char> out;
  size_t block = (size_t)channel_count * sample_bytes;
  for (size_t pos = 0; pos + block <= pcm.size(); pos += block)
    out.insert(out.end(), pcm.begin() + pos + first * sample_bytes, pcm.begin() + pos + (first + count) * sample_bytes);
  return out;
}

// One wrap and all that is expected of its clip. The strings are tested through their first
// character, so an unused one must be "" and not null. Rows without sound leave audio_tracks
// empty, which keeps their zero PCM fields from being used.
struct WrapCase {
  const char *name;
  vector<string> make_inputs;  // ffmpeg arguments after the common ones, each making one input
  vector<string> args;
  const char *output;
  // Format and profile are joined by a bar that is printed even when the profile is empty, hence
  // "Wave|" for a WAVE file.
  const char *profile;            // mediainfo's General format and profile
  const char *video_codec;        // ffprobe's name, "" without video
  // A headerless file such as raw UYVY doesn't tell ffmpeg its picture size, so it can't be split
  // into frames for hashing. Comparing the bytes needs no such knowledge.
  bool video_raw;                 // compare the video as one byte stream rather than frame by frame
  // May be a numbered pattern such as frame%03d.j2c only when video_raw is false, because ffmpeg
  // expands the pattern while reading a file's bytes takes the name literally.
  const char *video_input;        // the input to compare with
  // The counts must add up to pcm_channels: tracks take the reference channels in order, each
  // starting where the one before it ended.
  vector<uint32_t> audio_tracks;  // the channel count of each audio stream, in order
  // Ends with the output format and no file name, because the test appends the name of the
  // reference file.
  const char *pcm_reference;      // ffmpeg arguments giving the interleaved input channels as raw PCM
  uint32_t pcm_channels;
  uint32_t sample_bytes;
  // Five frames at 25 Hz last 0.2 s and so hold 9600 samples at 48 kHz, although the tones run for
  // 19200.
  uint32_t audio_samples;  // per channel: the clip ends with its shortest input
  const char *duration;    // the "Duration:" log value
  const char *timecode;    // ffprobe's start timecode tag, "" to skip
};

// Checks each clip from the outside in: exit code and log, a full read by ffmpeg, the stream list,
// the tags, and last the essence itself. An ASSERT that fails leaves the whole test, so the rows
// after it are not run.
TEST(KivwrapWrapTest, WrapsFFmpegEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  // A missing mediainfo skips only the profile check below, while ffmpeg and ffprobe are needed by
  // every row.
  bool have_mediainfo = kiv_test::HaveRequiredTool("mediainfo");

  const string wav = STEREO_TONES + string("-c:a pcm_s24le audio.wav");
  const char *const WAV_PCM = "-i audio.wav -f s24le";
  // clang-format off
  const WrapCase cases[] = {
      {"MPEG-2 long GOP and a stereo WAVE, mono tracks",
       {VIDEO_1080 + string("-frames:v 10 -c:v mpeg2video -pix_fmt yuv420p -b:v 20M -g 5 -bf 2 -f mpeg2video video.m2v"), wav},
       {"-o", "out.mxf", "-y", "10:00:00:00", "--mpeg2lg", "video.m2v", "--wave", "audio.wav"},
       "out.mxf", "MXF|OP-1a", "mpeg2video", false, "video.m2v", {1, 1}, WAV_PCM, 2, 3, 19200, "10 (00:00:00:10 @25Hz)", "10:00:00:00"},
      {"DNxHD and a stereo WAVE, one stereo track",
       {VIDEO_1080 + string("-frames:v 5 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd"), wav},
       {"-o", "out.mxf", "-y", "01:02:03:04", "--track-map", "stereo", "--vc3", "video.dnxhd", "--wave", "audio.wav"},
       "out.mxf", "MXF|OP-1a", "dnxhd", false, "video.dnxhd", {2}, WAV_PCM, 2, 3, 9600, "5 (00:00:00:05 @25Hz)", "01:02:03:04"},
      {"AVC-Intra 100 from x264",
       {VIDEO_1080 + string("-frames:v 4 -c:v libx264 -pix_fmt yuv422p10le -x264-params avcintra-class=100 -flags +ildct -f h264 video.h264")},
       {"-o", "out.mxf", "--avci", "video.h264"},
       "out.mxf", "MXF|OP-1a", "h264", false, "video.h264", {}, "", 0, 0, 0, "4 (00:00:00:04 @25Hz)", "00:00:00:00"},
      {"H.264 long GOP and raw 16-bit PCM",
       {"-f lavfi -i testsrc=size=1280x720:rate=50 -frames:v 20 -c:v libx264 -pix_fmt yuv420p -g 10 -f h264 video.h264",
        STEREO_TONES + string("-f s16le audio.pcm")},
       {"-o", "out.mxf", "--avc", "video.h264", "-q", "16", "--audio-chan", "2", "--pcm", "audio.pcm"},
       "out.mxf", "MXF|OP-1a", "h264", false, "video.h264", {1, 1}, "-f s16le -ar 48000 -ac 2 -i audio.pcm -f s16le", 2, 2, 19200,
       "20 (00:00:00:20 @50Hz)", ""},
      {"uncompressed UYVY",
       {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 -pix_fmt uyvy422 -f rawvideo video.uyvy"},
       {"-o", "out.mxf", "--unc", "video.uyvy"},
       "out.mxf", "MXF|OP-1a", "rawvideo", true, "video.uyvy", {}, "", 0, 0, 0, "3 (00:00:00:03 @25Hz)", ""},
      {"DV after a WAVE: the picture track still comes first",
       {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 5 -c:v dvvideo -pix_fmt yuv420p -f dv video.dv", wav},
       {"-o", "out.mxf", "--wave", "audio.wav", "--dv", "video.dv"},
       "out.mxf", "MXF|OP-1a", "dvvideo", false, "video.dv", {1, 1}, WAV_PCM, 2, 3, 9600, "5 (00:00:00:05 @25Hz)", ""},
      {"RDD 36 from the ProRes encoder",
       {VIDEO_1080 + string("-frames:v 3 -c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le -f rawvideo video.rdd36")},
       {"-o", "out.mxf", "--rdd36_422", "video.rdd36"},
       "out.mxf", "MXF|OP-1a", "prores", true, "video.rdd36", {}, "", 0, 0, 0, "3 (00:00:00:03 @25Hz)", ""},
      {"JPEG 2000 codestreams in numbered files",
       {"-f lavfi -i testsrc=size=640x480:rate=25 -frames:v 3 -c:v jpeg2000 -format j2k -pix_fmt yuv422p -start_number 0 -f image2 frame%03d.j2c"},
       {"-o", "out.mxf", "--j2c_cdci", "frame%03d.j2c"},
       "out.mxf", "MXF|OP-1a", "jpeg2000", false, "frame%03d.j2c", {}, "", 0, 0, 0, "3 (00:00:00:03 @25Hz)", ""},
      {"IMF: PCM alone, clip-wrapped in one track",
       {wav},
       {"-t", "imf", "-o", "out.mxf", "--wave", "audio.wav"},
       "out.mxf", "MXF|OP-1a", "", false, "", {2}, WAV_PCM, 2, 3, 19200, "19200 (00:00:00:19200 @48000Hz)", ""},
      {"WAVE from two WAVE inputs",
       {wav, STEREO_TONES + string("-c:a pcm_s24le audio2.wav")},
       {"-t", "wave", "-o", "out.wav", "--wave", "audio.wav", "--wave", "audio2.wav"},
       "out.wav", "Wave|", "", false, "", {4}, "-i audio.wav -i audio2.wav -filter_complex amerge -c:a pcm_s24le -f s24le", 4, 3, 19200,
       "19200 (00:00:00:19200 @48000Hz)", ""},
  };
  // clang-format on

  for (const WrapCase &c : cases) {
    SCOPED_TRACE(c.name);
    string dir = kiv_test::TempDir();
    string capture_dir = dir + "/.capture";
    sh("mkdir -p '" + capture_dir + "'");
    for (const string &make : c.make_inputs) sh("cd '" + dir + "' && " + FFMPEG + make);

    kiv_test::ProgramResult run = kiv_test::RunProgram(KIVWRAP_PATH, c.args, dir, capture_dir);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    // The newline belongs to the match, so a longer value that merely starts with the expected one
    // doesn't pass.
    EXPECT_NE(run.out.find(string("Info: Duration: ") + c.duration + "\n"), string::npos) << run.out;
    string output = dir + "/" + c.output;

    // ffmpeg reads every packet without a complaint (index, partitions, element keys)
    string decode_err = sh(string(FFMPEG) + "-i '" + output + "' -map 0 -f null - 2>&1");
    EXPECT_EQ(decode_err, "");

    vector<string> streams = probe_streams(output);
    vector<string> expected_streams;
    if (*c.video_codec) expected_streams.push_back(string("stream|codec_name=") + c.video_codec + "|codec_type=video");
    for (uint32_t channels : c.audio_tracks) {
      expected_streams.push_back(string("stream|codec_name=pcm_s") + (c.sample_bytes == 2 ? "16" : "24") +
                                 "le|codec_type=audio|channels=" + to_string(channels));
    }
    // Comparing whole vectors checks the number and order of the streams as well as their codecs.
    // The row that gives a WAVE before DV relies on this, as its picture must still be listed
    // first.
    EXPECT_EQ(streams, expected_streams);
    if (*c.timecode) {
      EXPECT_EQ(sh("ffprobe -v error -show_entries format_tags=timecode -of default=nw=1:nk=1 '" + output + "'"),
                string(c.timecode) + "\n");
    }
    if (have_mediainfo) {
      EXPECT_EQ(sh("mediainfo --Inform='General;%Format%|%Format_Profile%' '" + output + "'"),
                string(c.profile) + "\n");
    }

    if (*c.video_codec) {
      if (c.video_raw) {
        sh(string(FFMPEG) + "-i '" + output + "' -map 0:v -c copy -f rawvideo '" + dir + "/video.out'");
        EXPECT_TRUE(file_bytes(dir + "/video.out") == file_bytes(dir + "/" + c.video_input));
      } else {
        string input = dir + "/" + c.video_input;
        string input_hashes = video_frame_hashes(input, "");
        // Two failed reads would both give an empty string and compare equal, so the input must
        // have produced hashes.
        EXPECT_NE(input_hashes, "");
        EXPECT_EQ(video_frame_hashes(output, "-map 0:v"), input_hashes);
      }
    }

    if (!c.audio_tracks.empty()) {
      sh("cd '" + dir + "' && " + FFMPEG + c.pcm_reference + " reference.pcm");
      vector<unsigned char> reference = file_bytes(dir + "/reference.pcm");
      ASSERT_FALSE(reference.empty());
      string raw_format = c.sample_bytes == 2 ? "s16le" : "s24le";
      // The first reference channel of the current track. For tracks {1, 1} it is 0 and then 1, so
      // track 0 must hold the 440 Hz tone and track 1 the 1000 Hz one.
      uint32_t first = 0;
      for (size_t k = 0; k < c.audio_tracks.size(); k++) {
        string track_path = dir + "/track" + to_string(k) + ".pcm";
        sh(string(FFMPEG) + "-i '" + output + "' -map 0:a:" + to_string(k) + " -c copy -f " + raw_format + " '" +
           track_path + "'");
        vector<unsigned char> expected =
            pick_channels(reference, c.pcm_channels, c.sample_bytes, first, c.audio_tracks[k]);
        // The reference covers the whole input while the clip may end earlier. For the DV row a
        // mono track has 9600 * 1 * 3 = 28800 bytes, half of the 57600 picked from the reference.
        size_t expected_size = (size_t)c.audio_samples * c.audio_tracks[k] * c.sample_bytes;
        // Without this check a reference that is too short would be padded with zeros by resize,
        // and the comparison would run against silence.
        ASSERT_LE(expected_size, expected.size());
        expected.resize(expected_size);
        EXPECT_TRUE(file_bytes(track_path) == expected) << "audio track " << k;
        first += c.audio_tracks[k];
      }
    }
  }
}

string make_work_dir(const vector<string> &make_inputs) { return kiv_test::MakeWorkDir(make_inputs); }

kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

// Every run must exit with 1 and end its standard error with the given text. The rows share one
// directory, and none depends on a clip written by another.
TEST(KivwrapWrapTest, BadInputsEndWithAnError) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // clang-format off
  string dir = make_work_dir({
      VIDEO_1080 + string("-frames:v 3 -c:v mpeg2video -pix_fmt yuv420p -f mpeg2video video.m2v"),
      VIDEO_1080 + string("-frames:v 2 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd"),
      "-f lavfi -i testsrc=size=1440x1080:rate=25 -frames:v 2 -c:v mpeg2video -profile:v 0 -level:v 2 "
      "-pix_fmt yuv422p -flags +ildct+ilme -b:v 30M -f mpeg2video video1440i.m2v",
      STEREO_TONES + string("-c:a pcm_s16le audio.wav"),
  });
  // Three inputs that ffmpeg can't make: an empty file, 64 KiB of random bytes that differ from
  // run to run, and a folder to be opened as if it were a file.
  sh("cd '" + dir + "' && : > empty.bin && head -c 65536 /dev/urandom > garbage.bin && mkdir folder");
  struct Case {
    vector<string> args;
    string error;  // the last line of the standard error
  };
  // The last row is no fault of the input: dumping the track map and leaving also exits with 1,
  // and its expected text spans two lines.
  const Case cases[] = {
      {{"-o", "out.mxf", "--mpeg2lg", "missing.m2v"}, "ERROR: Failed to open input file 'missing.m2v' at start offset 0: error code 2 (No such file or directory)\n"},
      {{"-o", "out.mxf", "--mpeg2lg", "empty.bin"}, "ERROR: Input 0 ('empty.bin') holds no essence that could be read\n"},
      {{"-o", "out.mxf", "--vc3", "garbage.bin"}, "ERROR: Input 0 ('garbage.bin') is not what '--vc3' names: no VC-3 frame header at its start\n"},
      {{"-o", "out.mxf", "--mpeg2lg", "video.m2v", "--dv", "garbage.bin"}, "ERROR: Input 1 ('garbage.bin') is not what '--dv' names: no DV DIF header at its start\n"},
      {{"-o", "out.mxf", "--mpeg2lg", "folder"}, "ERROR: Failed to open input file 'folder' at start offset 0: error code 21 (Is a directory)\n"},
      {{"-o", "out.mxf", "--mpeg2lg", "video.dnxhd"}, "ERROR: Input 0 ('video.dnxhd') is not what '--mpeg2lg' names: its first frame has no MPEG-2 sequence header\n"},
      {{"-o", "out.mxf", "--mpeg2lg", "video1440i.m2v"}, "ERROR: Unknown MPEG-2 Long GOP profile and level 130\n"},
      {{"-o", "out.mxf", "--wave", "missing.wav"}, "ERROR: KIV exception caught: Failed to open wave file 'missing.wav' for reading: error code 2 (No such file or directory)\n"},
      {{"-o", "out.mxf", "--wave", "video.m2v"}, "ERROR: KIV exception caught: Failed to parse wave file 'video.m2v': File is not a Wave file\n"},
      {{"-t", "wave", "-o", "out.wav", "--mpeg2lg", "video.m2v"},
       "ERROR: Essence type 'MPEG-2 Long GOP MP@HL 1920x1080p' @25/1 Hz not supported for clip type 'Wave'\n"},
      {{"--mpeg2lg", "video.m2v"}, "ERROR: No output name given; use the '-o' option\n"},
      {{"-o", "out.mxf", "--part", "-1", "--mpeg2lg", "video.m2v"}, "ERROR: Invalid value '-1' for Option '--part'\n"},
      {{"-o", "out.mxf", "--part", "1x", "--mpeg2lg", "video.m2v"}, "ERROR: Invalid value '1x' for Option '--part'\n"},
      {{"--regtest", "-o", "out.mxf", "--mpeg2lg", "video.m2v"},
       "ERROR: Regression test requires specific input format type, eg. --iecdv25 rather than --dv\n"},
      {{"-o", "out.mxf", "-y", "10:00", "--mpeg2lg", "video.m2v"}, "ERROR: Invalid value '10:00' for Option '-y'\n"},
      // timecodes that name no frame at 25 fps
      {{"-o", "out.mxf", "-y", "10:00:00:30", "--mpeg2lg", "video.m2v"}, "ERROR: Invalid value '10:00:00:30' for Option '-y'\n"},
      {{"-o", "out.mxf", "-y", "25:61:00:00", "--mpeg2lg", "video.m2v"}, "ERROR: Invalid value '25:61:00:00' for Option '-y'\n"},
      {{"-o", "out.mxf", "--track-map", "0", "--dump-track-map-exit", "--mpeg2lg", "video.m2v", "--wave", "audio.wav"},
       "Track 0 (WAVE PCM)\n  0 <- 0\n"},
  };
  // clang-format on
  for (const Case &c : cases) {
    string command;
    for (const string &arg : c.args) command += " " + arg;
    kiv_test::ProgramResult run = run_kivwrap(dir, c.args);
    EXPECT_EQ(run.exit_code, 1) << command;
    // The subtraction below is unsigned, so a shorter log would wrap round to a huge position and
    // make substr throw. This stops with the log shown instead.
    ASSERT_GE(run.err.size(), c.error.size()) << command << "\n" << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - c.error.size()), c.error) << command << "\n" << run.err;
  }
}

// Checks where a clip ends when its inputs differ in length, and how many bytes of sound that
// leaves.
TEST(KivwrapWrapTest, LengthsAndBlocks) {
  KIV_REQUIRE_TOOL("ffmpeg");
  // clang-format off
  string dir = make_work_dir({
      VIDEO_1080 + string("-frames:v 6 -c:v mpeg2video -pix_fmt yuv420p -f mpeg2video video.m2v"),
      "-f lavfi -i testsrc=size=1920x1080:rate=30000/1001 -frames:v 5 -c:v mpeg2video -pix_fmt yuv420p -f mpeg2video "
      "video2997.m2v",
      "-f lavfi -i anoisesrc=sample_rate=48000 -ac 2 -t 1 -c:a pcm_s24le a48000.wav",
      "-f lavfi -i anoisesrc=sample_rate=48000 -ac 2 -af atrim=end_sample=50000 -c:a pcm_s24le a50000.wav",
      "-f lavfi -i anoisesrc=sample_rate=48000 -ac 2 -af atrim=end_sample=48100 -c:a pcm_s24le a48100.wav",
  });
  struct Case {
    vector<string> args;
    // Compared with all of the standard output, so an additional line fails the row as surely as a
    // missing one.
    string log;            // the warnings and the "Duration:" line, or "" when the clip is left incomplete
    // Samples times channels times 3 bytes. A mono track over 6 frames has 6 * 1920 * 3 = 34560,
    // and five frames at 30000/1001 take 8008 samples, or 24024 bytes.
    int64_t sound_bytes;  // of the first sound track copied out; -1 to skip
  };
  // The 48100-sample row is chosen for its remainder: 25 blocks of 1920 make 48000 samples, and
  // the last 100 are written only if a short block is accepted.
  const Case cases[] = {
      // the clip ends with its shortest input, here the picture, at 1920 samples per frame
      {{"-o", "out.mxf", "--mpeg2lg", "video.m2v", "--wave", "a48000.wav"},
       "Warning: Input 1 ('a48000.wav') holds more than the clip's 6 edit units, which end with input 0 ('video.m2v')\n" "Info: Duration: 6 (00:00:00:06 @25Hz)\n", 6 * 1920 * 3},
      {{"-o", "out.mxf", "--dur", "4", "--mpeg2lg", "video.m2v", "--wave", "a48000.wav"}, "Info: Duration: 4 (00:00:00:04 @25Hz)\n", 4 * 1920 * 3},
      {{"-o", "out.mxf", "--dur", "0", "--mpeg2lg", "video.m2v"}, "Info: Duration: 0 (00:00:00:00 @25Hz)\n", -1},
      // at 30000/1001 the edit units take 1602 and 1601 samples in turn
      {{"-o", "out.mxf", "--mpeg2lg", "video2997.m2v", "--wave", "a48000.wav"},
       "Warning: Input 1 ('a48000.wav') holds more than the clip's 5 edit units, which end with input 0 ('video2997.m2v')\n" "Info: Duration: 5 (00:00:00:05 @30Hz)\n",
       (1602 + 1601 + 1602 + 1601 + 1602) * 3},
      // channels left out of the track map leave their input out
      {{"-o", "out.mxf", "--track-map", "0,1", "--mpeg2lg", "video.m2v", "--wave", "a48000.wav", "--wave", "a50000.wav"},
       "Info: Input 2 is not mapped (essence type 'WAVE PCM')\n"
       "Warning: Input 1 ('a48000.wav') holds more than the clip's 6 edit units, which end with input 0 ('video.m2v')\n" "Info: Duration: 6 (00:00:00:06 @25Hz)\n", 6 * 1920 * 2 * 3},
      // PCM alone goes in blocks of 1920 samples, and the last, shorter block is written too
      {{"-t", "wave", "-o", "out.wav", "--wave", "a48000.wav", "--wave", "a50000.wav"},
       "Warning: Input 1 ('a50000.wav') holds more than the clip's 48000 samples, which end with input 0 ('a48000.wav')\n" "Info: Duration: 48000 (00:00:01:0 @48000Hz)\n", 48000 * 4 * 3},
      {{"-t", "wave", "-o", "out.wav", "--wave", "a50000.wav", "--wave", "a48100.wav"},
       "Warning: Input 0 ('a50000.wav') holds more than the clip's 48100 samples, which end with input 1 ('a48100.wav')\n" "Info: Duration: 48100 (00:00:01:100 @48000Hz)\n", 48100 * 4 * 3},
      // the regression-test end leaves the clip incomplete, before and after writing
      {{"--regtest-end", "0", "-o", "out.mxf", "--iecdv25", "video.m2v"}, "", -1},
      {{"--regtest-end", "3", "-o", "out.mxf", "--mpeg2lg_mp_hl_1920_1080p", "video.m2v", "--wave", "a48000.wav"}, "", -1},
  };
  // clang-format on
  for (const Case &c : cases) {
    string command;
    for (const string &arg : c.args) command += " " + arg;
    // Removes the clip of the row before, so that a run which writes nothing can't be measured by
    // an old file.
    sh("rm -f '" + dir + "/out.mxf' '" + dir + "/out.wav'");
    kiv_test::ProgramResult run = run_kivwrap(dir, c.args);
    EXPECT_EQ(run.exit_code, 0) << command << "\n" << run.err;
    EXPECT_EQ(run.out, c.log) << command;
    if (c.sound_bytes >= 0) {
      // Finds the output name by position, so a row that measures sound must start with "-o", or
      // with "-t" and a type followed by "-o". The rows that start with "--regtest-end" have -1
      // and don't get here.
      string output = dir + "/" + c.args[c.args[0] == "-t" ? 3 : 1];
      sh(string(FFMPEG) + "-i '" + output + "' -map 0:a:0 -c copy -f s24le '" + dir + "/sound.pcm'");
      EXPECT_EQ((int64_t)file_bytes(dir + "/sound.pcm").size(), c.sound_bytes) << command;
    }
  }
}

// Checks that both placeholders in an output name are filled in: the type follows from the kinds
// of input, and the identifier must match the one inside the file.
TEST(KivwrapWrapTest, OutputNamePatterns) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir = make_work_dir({
      VIDEO_1080 + string("-frames:v 2 -c:v mpeg2video -pix_fmt yuv420p -f mpeg2video video.m2v"),
      STEREO_TONES + string("-c:a pcm_s16le audio.wav"),
  });
  struct Case {
    vector<string> inputs;
    string type_name;
  };
  const Case cases[] = {
      {{"--mpeg2lg", "video.m2v", "--wave", "audio.wav"}, "mixed"},
      {{"--mpeg2lg", "video.m2v"}, "video"},
      {{"--wave", "audio.wav"}, "audio"},
  };
  for (const Case &c : cases) {
    vector<string> args = {"-o", "out_{type}_{mp_umid}.mxf"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // the material package UID made for the name is the one the file carries
    string prefix = "Info: Output filename set to 'out_" + c.type_name + "_";
    // The log must begin with the prefix, which also makes the position used by substr below a
    // valid one.
    ASSERT_EQ(run.out.find(prefix), 0u) << run.out;
    // The identifier is 32 bytes written as 64 hex digits. The next check makes sure that the name
    // ends right after them.
    string umid = run.out.substr(prefix.size(), 64);
    ASSERT_EQ(run.out.compare(prefix.size() + 64, 6, ".mxf'\n"), 0) << run.out;
    string name = "out_" + c.type_name + "_" + umid + ".mxf";
    string probe = sh("ffprobe -hide_banner '" + dir + "/" + name + "' 2>&1 | grep material_package_umid");
    // ffprobe prints the identifier in capitals. The change has to follow the building of the name
    // above, because the file on disk keeps the case that the log showed. The cast is needed since
    // toupper is undefined for negative char values.
    for (char &ch : umid) ch = (char)toupper((unsigned char)ch);
    EXPECT_NE(probe.find("material_package_umid: 0x" + umid), string::npos) << probe;
  }
}

TEST(KivwrapWrapTest, JPEGXSSequenceBeyondThirtyMillionBytes) {
  // nine frames of 4 MB in numbered files: all of them are wrapped, none is cut off
  coded_stream_test::JXSCodestream codestream;
  // Has to be set before Build, which makes the frame. Nine frames of over 4,000,000 bytes come to
  // more than 36 million, well past the size in the test's name.
  codestream.slice_data = 4000000;
  vector<uint8_t> frame = codestream.Build();
  // No ffmpeg arguments are needed, as the frames are built in memory, and so the test doesn't
  // require the tool.
  string dir = make_work_dir({});
  for (int i = 0; i < 9; i++) {
    char name[32];
    snprintf(name, sizeof(name), "/f%02d.jxs", i);
    kiv_test::WriteFileBytes(dir + name, frame);
  }
  kiv_test::ProgramResult run = run_kivwrap(dir, {"-o", "out.mxf", "--jxs_cdci", "f%02d.jxs"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // An exact match, so a warning about dropped or ignored input would fail here too.
  EXPECT_EQ(run.out, "Info: Duration: 9 (00:00:00:09 @25Hz)\n");
}

// The two runs differ only in the output name, so equal files also show that the name doesn't get
// into the clip. The input option names an exact format because this mode refuses the general
// "--mpeg2lg".
TEST(KivwrapWrapTest, RegressionModeWritesTheSameBytes) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_work_dir({
      VIDEO_1080 + string("-frames:v 3 -c:v mpeg2video -pix_fmt yuv420p -f mpeg2video video.m2v"),
      STEREO_TONES + string("-c:a pcm_s24le audio.wav"),
  });
  // identifiers, dates and versions are fixed, and a specific input is not parsed first
  for (const char *name : {"a.mxf", "b.mxf"}) {
    kiv_test::ProgramResult run =
        run_kivwrap(dir, {"--regtest", "-o", name, "--mpeg2lg_mp_hl_1920_1080p", "video.m2v", "--wave", "audio.wav"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
  }
  vector<unsigned char> first = file_bytes(dir + "/a.mxf");
  // Keeps two empty files from passing as equal.
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(first == file_bytes(dir + "/b.mxf"));
}

// The body offsets of the body partitions that hold essence (a BodySID other than 0).
vector<uint64_t> essence_partition_offsets(const vector<unsigned char> &file) {
  static const unsigned char BODY_KEY[] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                           0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x03};
  // Reads a big-endian number of up to 8 bytes. It doesn't check the range, which is left to the
  // bound of the loop below.
  auto be = [&](size_t pos, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; i++) value = value << 8 | file[pos + i];
    return value;
  };
  vector<uint64_t> offsets;
  // Leaves room for the 16-byte key, a length field of up to 9 bytes and the 64 value bytes read
  // below, so that a match near the end of the file isn't read past it.
  for (size_t pos = 0; pos + 16 + 9 + 64 <= file.size(); pos++) {
    if (memcmp(&file[pos], BODY_KEY, sizeof(BODY_KEY)) != 0) continue;
    // Steps over the key and the BER length. A first length byte of 0x83 means that 3 more follow,
    // so the value starts at pos + 20. A byte below 0x80 is the length itself, and the value
    // starts at pos + 17.
    size_t value = pos + 17 + (file[pos + 16] & 0x80 ? file[pos + 16] & 0x7f : 0);
    // BodyOffset and BodySID follow the version, KAG size, four offsets and IndexSID
    if (be(value + 60, 4) != 0) offsets.push_back(be(value + 52, 8));
  }
  return offsets;
}

TEST(KivwrapWrapTest, PartitionInterval) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir =
      make_work_dir({VIDEO_1080 + string("-frames:v 5 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd")});
  // The division is exact because the five VC-3 frames have the same size.
  uint64_t frame_size = file_bytes(dir + "/video.dnxhd").size() / 5;
  // an interval in frames, and in seconds at the clip's rate: new partitions at frames 2 and 4
  for (const char *interval : {"2", "0.08s"}) {
    kiv_test::ProgramResult run = run_kivwrap(dir, {"-o", "out.mxf", "--part", interval, "--vc3", "video.dnxhd"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    vector<uint64_t> offsets = essence_partition_offsets(file_bytes(dir + "/out.mxf"));
    // each edit unit is the frame in a KLV of a 4-byte length, with no fill between
    uint64_t unit = frame_size + 16 + 4;
    // Body offsets count essence bytes alone, so the partition packs in between add nothing. The
    // interval "0.08s" at 25 Hz is 2 frames, which is why both spellings must give the same three
    // offsets.
    EXPECT_EQ(offsets, (vector<uint64_t>{0, 2 * unit, 4 * unit})) << interval;
    EXPECT_EQ(sh(string(FFMPEG) + "-i '" + dir + "/out.mxf' -f null - 2>&1"), "");
  }
}

}  // namespace
