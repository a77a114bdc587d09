#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/apps/wave_chunk_fixtures.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

using namespace std;

// kivwrap's D-10, RDD 9 and Avid clips of ffmpeg-made essence, read back by ffprobe, mediainfo
// and ffmpeg, with the options whose effect shows in the files.

namespace {

using Bytes = vector<unsigned char>;

const char *const FFMPEG = kiv_test::FFMPEG_COMMAND;
const char *const VIDEO_1080 = "-f lavfi -i testsrc=size=1920x1080:rate=25 ";
const char *const MPEG2_422_1080I =
    "-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M "
    "-maxrate 50M -bufsize 17825792 -f mpeg2video ";

string sh(const string &command) { return kiv_test::Shell(command); }

Bytes file_bytes(const string &path) { return kiv_test::ReadFileBytes(path); }

kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

// A stereo WAVE of two tones, so that swapped or mixed channels show.
string stereo_wave(const string &name, int low, int high, int bits, const char *seconds) {
  return "-f lavfi -i sine=frequency=" + to_string(low) +
         ":sample_rate=48000 -f lavfi -i sine=frequency=" + to_string(high) +
         ":sample_rate=48000 -filter_complex amerge -t " + seconds + " -c:a pcm_s" + to_string(bits) + "le " + name;
}

// The interleaved PCM of a WAVE file.
Bytes wave_pcm(const string &dir, const string &name, int bits) {
  string raw = dir + "/" + name + ".raw";
  sh(string(FFMPEG) + "-i '" + dir + "/" + name + "' -f s" + to_string(bits) + "le '" + raw + "'");
  return file_bytes(raw);
}

// Channels [first, first + count) of interleaved PCM, re-interleaved, for the first samples.
Bytes channels_of(const Bytes &pcm, uint32_t channel_count, uint32_t sample_bytes, uint32_t first, uint32_t count,
                  size_t samples) {
  Bytes out;
  size_t block = (size_t)channel_count * sample_bytes;
  for (size_t pos = 0; pos + block <= pcm.size() && out.size() < samples * count * sample_bytes; pos += block)
    out.insert(out.end(), pcm.begin() + pos + first * sample_bytes, pcm.begin() + pos + (first + count) * sample_bytes);
  return out;
}

// The raw bytes of one stream of a file, copied out by ffmpeg.
Bytes stream_bytes(const string &path, const string &map, const string &format) {
  string out = path + "." + format + ".out";
  sh(string(FFMPEG) + "-i '" + path + "' -map " + map + " -c copy -f " + format + " '" + out + "'");
  return file_bytes(out);
}

// The frame hashes (the last column of framemd5) of the video, copied out unchanged.
string video_frame_hashes(const string &path) {
  return sh(string(FFMPEG) + "-i '" + path + "' -map 0:v:0 -c copy -f framemd5 - | grep -v '^#' | sed 's/.*, //'");
}

string probe(const string &path) { return sh("ffprobe -v error -show_format -show_streams '" + path + "' 2>&1"); }

// The kind's frames made by ffmpeg, also written one after the other as the file dir/name.
vector<Bytes> write_d10_stream(const kiv_test::D10Kind &kind, uint32_t count, const string &dir, const string &name,
                               bool short_frames = false) {
  vector<Bytes> frames = kiv_test::MakeD10Frames(kind, count, dir, short_frames);
  Bytes stream;
  for (const Bytes &frame : frames) stream.insert(stream.end(), frame.begin(), frame.end());
  kiv_test::WriteFileBytes(dir + "/" + name, stream);
  return frames;
}

// A work directory with 12 frames of 1080i 4:2:2 long GOP ("video.m2v"), two D-10 frames of the
// kind ("d10.m2v") and a stereo WAVE ("a.wav").
string make_hd_and_d10_work_dir(const kiv_test::D10Kind &kind) {
  string dir = kiv_test::MakeWorkDir({VIDEO_1080 + string("-frames:v 12 ") + MPEG2_422_1080I + "video.m2v",
                                      stereo_wave("a.wav", 440, 1000, 24, "0.5")});
  write_d10_stream(kind, 2, dir, "d10.m2v");
  return dir;
}

// A run that ended with exit code 1 and the error as the end of its standard error.
void expect_failure(const kiv_test::ProgramResult &run, const string &error) {
  EXPECT_EQ(run.exit_code, 1) << error;
  EXPECT_TRUE(run.err.size() >= error.size() &&
              run.err.compare(run.err.size() - error.size(), string::npos, error) == 0)
      << run.err << "\nexpected at the end: " << error;
}

// The log of a completed run of the duration at 25 Hz, with the file's MD5 when asked for.
string completed_log(int duration, const string &md5_path, const string &longer_inputs = "") {
  char text[64];
  snprintf(text, sizeof(text), "Info: Duration: %d (00:00:00:%02d @25Hz)\n", duration, duration);
  string log = longer_inputs + text;
  if (!md5_path.empty()) log += "Info: File MD5: " + sh("md5sum '" + md5_path + "' | cut -c1-32");
  return log;
}

// The warning of each input that holds more than the clip's edit units, which the first input ends.
string longer_inputs(const vector<string> &inputs, int edit_units, const string &first_input) {
  string lines;
  for (size_t i = 0; i < inputs.size(); i++) {
    lines += "Warning: Input " + to_string(i + 1) + " ('" + inputs[i] + "') holds more than the clip's " +
             to_string(edit_units) + " edit units, which end with input 0 ('" + first_input + "')\n";
  }
  return lines;
}

void expect_contains(const string &text, const vector<string> &parts) {
  for (const string &part : parts) EXPECT_NE(text.find(part), string::npos) << part << "\n" << text;
}

// The values of every KLV with the key, in file order (BER lengths).
vector<Bytes> values_of(const Bytes &file, const Bytes &key) {
  vector<Bytes> values;
  for (auto pos = search(file.begin(), file.end(), key.begin(), key.end()); pos != file.end();
       pos = search(pos + 1, file.end(), key.begin(), key.end())) {
    size_t at = (pos - file.begin()) + 16;
    uint64_t length = file[at];
    size_t length_size = 1;
    if (length & 0x80) {
      length_size += length & 0x7f;
      length = 0;
      for (size_t i = 1; i < length_size; i++) length = length << 8 | file[at + i];
    }
    size_t start = at + length_size;
    if (start + length > file.size()) break;
    values.emplace_back(file.begin() + start, file.begin() + start + length);
  }
  return values;
}

const Bytes INDEX_SEGMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                 0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};
const Bytes HEADER_PARTITION_KEY_PREFIX = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                           0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x02};

uint64_t be_value(const Bytes &bytes, size_t pos, size_t size) {
  uint64_t value = 0;
  for (size_t i = 0; i < size; i++) value = value << 8 | bytes[pos + i];
  return value;
}

// Every IMX kind at both rates from two stereo WAVEs mapped as stereo tracks: the tracks go on
// AES-3 channels 1-2 and 3-4. The 29.97 Hz frames are shorter than the kind's size and come
// back zero-padded; the 25 Hz ones are read with "--fixed-size".
TEST(KivwrapClipTypesTest, D10EveryKindReadBackWithItsEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  const uint32_t FRAMES = 5;
  for (const kiv_test::D10Kind &kind : kiv_test::D10_KINDS) {
    bool is_25 = kind.rate.numerator == 25;
    SCOPED_TRACE(string(kind.name) + (is_25 ? " at 25" : " at 29.97"));
    int bits = is_25 ? 24 : 16;
    uint32_t sample_bytes = bits / 8;
    string dir = kiv_test::MakeWorkDir(
        {stereo_wave("a.wav", 440, 1000, bits, "0.3"), stereo_wave("b.wav", 600, 1300, bits, "0.3")});
    vector<Bytes> frames = write_d10_stream(kind, FRAMES, dir, "video.m2v", !is_25);
    ASSERT_EQ(frames.size(), FRAMES);
    Bytes padded;
    for (const Bytes &frame : frames) {
      padded.insert(padded.end(), frame.begin(), frame.end());
      padded.resize(padded.size() + kind.max_frame_size - frame.size(), 0);
    }

    vector<string> args = {"-t", "d10", "-o", "out.mxf", "-y", "10:00:00:00", "--track-map", "stereo"};
    if (is_25) args.push_back("--fixed-size");
    args.insert(args.end(), {"--d10", "video.m2v", "--wave", "a.wav", "--wave", "b.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // the short frames are padded to the kind's size, which the log says once; the sound goes on
    // past the picture
    EXPECT_EQ(run.out, string(is_25 ? "" : "Info: Adding padding bytes to D-10 frame\n") +
                           longer_inputs({"a.wav", "b.wav"}, 5, "video.m2v") + "Info: Duration: 5 (00:00:00:05 @" +
                           (is_25 ? "25" : "30") + "Hz)\n");
    string path = dir + "/out.mxf";

    expect_contains(probe(path), {"codec_name=mpeg2video", "width=720", string("height=") + (is_25 ? "608" : "512"),
                                  string("codec_name=pcm_s") + to_string(bits) + "le", "sample_rate=48000",
                                  "channels=4", "duration_ts=5", "timecode=10:00:00:00"});
    string info = sh("mediainfo '" + path + "'");
    expect_contains(info, {kind.name, "OP-1a"});

    EXPECT_TRUE(stream_bytes(path, "0:v", "mpeg2video") == padded);
    size_t samples = is_25 ? 5 * 1920 : 1602 + 1601 + 1602 + 1601 + 1602;
    Bytes audio = stream_bytes(path, "0:a", "s" + to_string(bits) + "le");
    ASSERT_EQ(audio.size(), samples * 4 * sample_bytes);
    EXPECT_TRUE(channels_of(audio, 4, sample_bytes, 0, 2, samples) ==
                channels_of(wave_pcm(dir, "a.wav", bits), 2, sample_bytes, 0, 2, samples));
    EXPECT_TRUE(channels_of(audio, 4, sample_bytes, 2, 2, samples) ==
                channels_of(wave_pcm(dir, "b.wav", bits), 2, sample_bytes, 0, 2, samples));
  }
}

// The D-10 options whose effect shows in the sound elements and the picture: the invalid
// channel flags, the sound sequence offset at 29.97 Hz and the aspect ratio written into the
// bitstream.
TEST(KivwrapClipTypesTest, D10Options) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const Bytes SOUND_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                           0x0d, 0x01, 0x03, 0x01, 0x06, 0x01, 0x10, 0x00};
  const kiv_test::D10Kind &kind_25 = kiv_test::D10_KINDS[2];
  const kiv_test::D10Kind &kind_2997 = kiv_test::D10_KINDS[5];
  string dir = kiv_test::MakeWorkDir({stereo_wave("a.wav", 440, 1000, 24, "0.3")});
  write_d10_stream(kind_25, 5, dir, "v25.m2v");
  write_d10_stream(kind_2997, 5, dir, "v2997.m2v");

  struct Case {
    const char *name;
    vector<string> args;
    uint8_t channel_flags;           // byte 3 of every sound element
    vector<uint32_t> sample_counts;  // of the sound elements, in order
    const char *aspect_ratio;        // ffprobe's display aspect ratio
    bool second_channel_silent;
  };
  // clang-format off
  const Case cases[] = {
      {"defaults", {"--d10", "v25.m2v", "--wave", "a.wav"}, 0x03, {1920, 1920, 1920, 1920, 1920}, "45:38", false},
      {"invalid second channel", {"--d10-invalid", "00000010", "--d10", "v25.m2v", "--wave", "a.wav"}, 0x01,
       {1920, 1920, 1920, 1920, 1920}, "45:38", true},
      {"muted channels 3 and 4 count as valid", {"--d10-mute", "1100", "--d10", "v25.m2v", "--wave", "a.wav"}, 0x0f,
       {1920, 1920, 1920, 1920, 1920}, "45:38", false},
      {"29.97 Hz phase", {"--d10", "v2997.m2v", "--wave", "a.wav"}, 0x03, {1602, 1601, 1602, 1601, 1602}, "45:32", false},
      {"29.97 Hz phase from offset 2", {"--seq-off", "2", "--d10", "v2997.m2v", "--wave", "a.wav"}, 0x03,
       {1602, 1601, 1602, 1602, 1601}, "45:32", false},
      {"aspect ratio in the bitstream", {"-a", "4:3", "--bsar", "--d10", "v25.m2v", "--wave", "a.wav"}, 0x03,
       {1920, 1920, 1920, 1920, 1920}, "4:3", false},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vector<string> args = {"-t", "d10", "-o", "out.mxf", "--track-map", "stereo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    string path = dir + "/out.mxf";
    vector<Bytes> elements = values_of(file_bytes(path), SOUND_KEY);
    vector<uint32_t> counts;
    for (const Bytes &element : elements) {
      ASSERT_GE(element.size(), 4u);
      EXPECT_EQ(element[3], c.channel_flags);
      counts.push_back(element[1] | element[2] << 8);
    }
    EXPECT_EQ(counts, c.sample_counts);

    Bytes extracted = stream_bytes(path, "0:v", "mpeg2video");
    kiv_test::WriteFileBytes(dir + "/extracted.m2v", extracted);
    EXPECT_NE(probe(dir + "/extracted.m2v").find(string("display_aspect_ratio=") + c.aspect_ratio), string::npos);
    Bytes audio = stream_bytes(path, "0:a", "s24le");
    Bytes second = channels_of(audio, 2, 3, 1, 1, audio.size() / 6);
    EXPECT_EQ(all_of(second.begin(), second.end(), [](unsigned char b) { return b == 0; }), c.second_channel_silent);
  }
}

// RDD 9 from a 1080i 4:2:2 long GOP stream and two stereo WAVEs mapped mono: one video stream
// and four mono sound streams that give back the input, with the file options' effects.
TEST(KivwrapClipTypesTest, RDD9ReadBackWithItsEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  KIV_REQUIRE_TOOL("md5sum");
  string dir =
      kiv_test::MakeWorkDir({VIDEO_1080 + string("-frames:v 24 ") + MPEG2_422_1080I + "video.m2v",
                             stereo_wave("a.wav", 440, 1000, 24, "1"), stereo_wave("b.wav", 600, 1300, 24, "1")});
  const size_t SAMPLES = 24 * 1920;

  struct Case {
    const char *name;
    vector<string> options;
    bool complete;   // the header partition is closed and complete, else open and incomplete
    bool print_md5;  // the log ends with the file's MD5
    int body_partitions;
    int duration;  // of the material package; the essence is compared when it holds every frame
    size_t index_segments;
  };
  // clang-format off
  const Case cases[] = {
      {"plain", {}, true, false, 1, 24, 1},
      {"partitions at GOP starts", {"--part", "12"}, true, false, 2, 24, 2},
      {"partitions at every 5th frame", {"--part", "5", "--fixed-part"}, true, false, 5, 24, 5},
      // the footer repeats the four segments of the body partitions after the first
      {"repeated index", {"--part", "5", "--fixed-part", "--repeat-index"}, true, false, 5, 24, 9},
      {"single pass", {"--single-pass"}, false, false, 1, 24, 1},
      {"file MD5", {"--file-md5"}, false, true, 1, 24, 1},
      {"output start and end offsets", {"--out-start", "2", "--out-end", "3"}, true, false, 1, 19, 1},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    vector<string> args = {"-t", "rdd9", "-o", "out.mxf", "-y", "10:00:00:00"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--mpeg2lg", "video.m2v", "--wave", "a.wav", "--wave", "b.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    string path = dir + "/out.mxf";
    EXPECT_EQ(run.out,
              completed_log(c.duration, c.print_md5 ? path : "", longer_inputs({"a.wav", "b.wav"}, 24, "video.m2v")));

    Bytes file = file_bytes(path);
    ASSERT_GT(file.size(), 16u);
    EXPECT_TRUE(equal(HEADER_PARTITION_KEY_PREFIX.begin(), HEADER_PARTITION_KEY_PREFIX.end(), file.begin()));
    EXPECT_EQ(file[14], c.complete ? 0x04 : 0x01);
    Bytes body_key = HEADER_PARTITION_KEY_PREFIX;
    body_key[13] = 0x03;
    size_t body_partitions = 0;
    for (auto pos = search(file.begin(), file.end(), body_key.begin(), body_key.end()); pos != file.end();
         pos = search(pos + 1, file.end(), body_key.begin(), body_key.end())) {
      body_partitions++;
    }
    EXPECT_EQ(body_partitions, (size_t)c.body_partitions);
    EXPECT_EQ(values_of(file, INDEX_SEGMENT_KEY).size(), c.index_segments);

    string report = probe(path);
    expect_contains(report, {"codec_name=mpeg2video", "duration_ts=" + to_string(c.duration),
                             "duration_ts=" + to_string(c.duration * 1920), "timecode=10:00:00:00"});
    size_t mono_streams = 0;
    for (size_t pos = report.find("codec_name=pcm_s24le"); pos != string::npos;
         pos = report.find("codec_name=pcm_s24le", pos + 1)) {
      mono_streams++;
    }
    EXPECT_EQ(mono_streams, 4u);
    EXPECT_EQ(report.find("channels=2"), string::npos);
    expect_contains(sh("mediainfo '" + path + "'"), {"OP-1a", "4:2:2@High"});

    if (c.duration != 24) continue;
    EXPECT_EQ(video_frame_hashes(path), video_frame_hashes(dir + "/video.m2v"));
    Bytes a = wave_pcm(dir, "a.wav", 24), b = wave_pcm(dir, "b.wav", 24);
    const Bytes *inputs[] = {&a, &a, &b, &b};
    for (uint32_t k = 0; k < 4; k++) {
      Bytes track = stream_bytes(path, "0:a:" + to_string(k), "s24le");
      EXPECT_TRUE(track == channels_of(*inputs[k], 2, 3, k % 2, 1, SAMPLES)) << "sound track " << k;
    }
  }
}

// AS-10: the shim's checks log and the run goes on; a check file that cannot be read ends it.
TEST(KivwrapClipTypesTest, AS10Checks) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({VIDEO_1080 + string("-frames:v 12 ") + MPEG2_422_1080I + "video.m2v",
                                      stereo_wave("a.wav", 440, 1000, 24, "0.5")});
  kiv_test::ProgramResult run = run_kivwrap(
      dir, {"-t", "as10", "--shim-name", "high_hd_2014", "-o", "out.mxf", "--mpeg2lg", "video.m2v", "--wave", "a.wav"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("ERROR: 8 PCM channels are required for AS-10 shim 'HIGH_HD_2014', found 2 channels\n"),
            string::npos)
      << run.err;
  // the AS-10 form marks both package UMIDs
  Bytes file = file_bytes(dir + "/out.mxf");
  const Bytes UMID_START = {0x06, 0x0a, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x05, 0x01, 0x01};
  size_t marked = 0;
  for (auto pos = search(file.begin(), file.end(), UMID_START.begin(), UMID_START.end()); pos != file.end();
       pos = search(pos + 1, file.end(), UMID_START.begin(), UMID_START.end())) {
    if (pos[10] == 0x0d) marked++;
  }
  EXPECT_GE(marked, 2u);

  run = run_kivwrap(dir, {"-t", "as10", "--shim-name", "HIGH_HD_2014", "--mpeg-checks", "missing.txt", "-o", "out2.mxf",
                          "--mpeg2lg", "video.m2v", "--wave", "a.wav"});
  EXPECT_EQ(run.exit_code, 1);
}

// Avid clips: one file per track, named from "-o", each read by ffprobe and mediainfo as
// OP-Atom with the essence that went in; the tape source and the project show in every file.
TEST(KivwrapClipTypesTest, AvidFilesReadBackWithTheirEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  string dir = kiv_test::MakeWorkDir({
      VIDEO_1080 + string("-frames:v 5 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd"),
      VIDEO_1080 + string("-frames:v 24 ") + MPEG2_422_1080I + "video.m2v",
      "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 5 -c:v dvvideo -pix_fmt yuv420p -f dv video.dv",
      // SD frames of the height Avid stores them with, so that none is padded
      "-f lavfi -i testsrc=size=720x592:rate=25 -frames:v 3 -pix_fmt uyvy422 -f rawvideo video.uyvy",
      VIDEO_1080 + string("-frames:v 4 -c:v libx264 -pix_fmt yuv422p10le -x264-params avcintra-class=100 -flags "
                          "+ildct -f h264 video.h264"),
      stereo_wave("a.wav", 440, 1000, 24, "1"),
  });
  struct Case {
    const char *name;
    vector<string> inputs;
    const char *codec;        // ffprobe's name of the picture stream
    const char *commercial;   // mediainfo's commercial name, "" for none
    uint32_t raw_frame_size;  // compare the picture as one byte stream of frames of that size, 0: by frame hashes
    uint32_t raw_lead;        // zero bytes before each raw frame: Avid aligns the frame ends to 8192 bytes
    const char *video;
    int frames;
  };
  // clang-format off
  const Case cases[] = {
      {"DNxHD", {"--vc3", "video.dnxhd"}, "dnxhd", "DNxHD 120", 0, 0, "video.dnxhd", 5},
      {"MPEG-2 long GOP", {"--mpeg2lg", "video.m2v"}, "mpeg2video", "", 0, 0, "video.m2v", 24},
      {"DV", {"--dv", "video.dv"}, "dvvideo", "DV", 0, 0, "video.dv", 5},
      {"AVC-Intra 100", {"--avci", "video.h264"}, "h264", "", 0, 0, "video.h264", 4},
      {"uncompressed", {"--unc", "video.uyvy"}, "rawvideo", "", 720 * 592 * 2, 7680, "video.uyvy", 3},
  };
  // clang-format on
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    sh("rm -f '" + dir + "'/clip_*.mxf");
    vector<string> args = {"-t", "avid", "-o", "clip", "-y", "10:00:00:00", "--tape", "TAPE7", "--project", "Proj"};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    args.insert(args.end(), {"--wave", "a.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, completed_log(c.frames, "", longer_inputs({"a.wav"}, c.frames, c.video)));
    EXPECT_EQ(sh("cd '" + dir + "' && ls clip_*.mxf"), "clip_a1.mxf\nclip_a2.mxf\nclip_v1.mxf\n");

    for (const char *name : {"clip_v1.mxf", "clip_a1.mxf", "clip_a2.mxf"}) {
      string path = dir + "/" + name;
      string report = probe(path);
      bool picture = name[5] == 'v';
      expect_contains(report, {picture ? string("codec_name=") + c.codec : string("codec_name=pcm_s24le"),
                               "duration_ts=" + to_string(picture ? c.frames : c.frames * 1920), "reel_name=TAPE7",
                               "project_name=Proj", "material_package_name=clip"});
      string info = sh("mediainfo '" + path + "'");
      expect_contains(info, {"OP-Atom"});
      if (picture && *c.commercial) expect_contains(info, {c.commercial});
    }
    string video = dir + "/clip_v1.mxf";
    if (c.raw_frame_size) {
      Bytes input = file_bytes(dir + "/" + c.video), expected;
      for (size_t pos = 0; pos < input.size(); pos += c.raw_frame_size) {
        expected.resize(expected.size() + c.raw_lead, 0);
        expected.insert(expected.end(), input.begin() + pos, input.begin() + pos + c.raw_frame_size);
      }
      EXPECT_TRUE(stream_bytes(video, "0:v:0", "rawvideo") == expected);
    } else {
      string hashes = video_frame_hashes(dir + "/" + c.video);
      EXPECT_NE(hashes, "");
      EXPECT_EQ(video_frame_hashes(video), hashes);
    }
    Bytes pcm = wave_pcm(dir, "a.wav", 24);
    for (uint32_t k = 0; k < 2; k++) {
      Bytes track = stream_bytes(dir + "/clip_a" + to_string(k + 1) + ".mxf", "0:a:0", "s24le");
      EXPECT_TRUE(track == channels_of(pcm, 2, 3, k, 1, (size_t)c.frames * 1920)) << "sound track " << k;
    }
  }
}

// The Avid clip options that show in the files: clip name, user comments, the import source,
// the material package UID; and the checks of the Avid run.
TEST(KivwrapClipTypesTest, AvidOptions) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir = kiv_test::MakeWorkDir(
      {VIDEO_1080 + string("-frames:v 3 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd"),
       stereo_wave("a.wav", 440, 1000, 24, "0.2"),
       VIDEO_1080 + string("-frames:v 2 ") + MPEG2_422_1080I + "video.m2v"});
  const string UMID = "060a2b340101010101010f001300000011223344556677880011223344556677";
  kiv_test::ProgramResult run =
      run_kivwrap(dir, {"-t", "avid", "-o", "clip", "--clip", "name", "--comment", "first words", "--tag", "Key",
                        "tag value", "--import", "/media/source.mov", "--mp-uid", UMID, "--vc3", "video.dnxhd"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  string report = probe(dir + "/clip_v1.mxf");
  string upper_umid = UMID;
  transform(upper_umid.begin(), upper_umid.end(), upper_umid.begin(), ::toupper);
  expect_contains(report,
                  {"material_package_name=name", "reel_name=source.mov", "material_package_umid=0x" + upper_umid});
  // the comments are UTF-16 text of the material package
  auto holds_utf16 = [](const Bytes &file, const string &text) {
    Bytes utf16;
    for (char ch : text) utf16.insert(utf16.end(), {0, (unsigned char)ch});
    return search(file.begin(), file.end(), utf16.begin(), utf16.end()) != file.end();
  };
  Bytes file = file_bytes(dir + "/clip_v1.mxf");
  for (const string &text : {string("first words"), string("tag value"), string("file:///media/source.mov")})
    EXPECT_TRUE(holds_utf16(file, text)) << text;
  EXPECT_FALSE(holds_utf16(file, "_EWC_EXPECTED_DUR"));

  // a growing file with its duration, a locator and the tape source's own UID
  const string PSP_UMID = "060a2b340101010101010f001300000011223344556677880011223344556600";
  run = run_kivwrap(dir, {"-t", "avid", "-o", "clip", "--tape", "T", "--psp-uid", PSP_UMID, "--avid-gf-dur", "100",
                          "--locator", "00:00:00:02", "locator words", "red", "--vc3", "video.dnxhd"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  string upper_psp_umid = PSP_UMID;
  transform(upper_psp_umid.begin(), upper_psp_umid.end(), upper_psp_umid.begin(), ::toupper);
  expect_contains(probe(dir + "/clip_v1.mxf"), {"reel_name=T", "reel_umid=0x" + upper_psp_umid});
  file = file_bytes(dir + "/clip_v1.mxf");
  EXPECT_TRUE(holds_utf16(file, "_EWC_EXPECTED_DUR"));
  EXPECT_TRUE(holds_utf16(file, "locator words"));

  // the UMID method of the package UIDs
  const pair<const char *, const char *> umid_types[] = {
      {"uuid", "material_package_umid=0x060A2B340101010501010F2013000000"},
      {"aafsdk", "material_package_umid=0x060A2B340101010101010F0013000000"},
      {"old-aafsdk", "material_package_umid=0x060C2B34020511010104100013000000"},
  };
  for (const auto &umid_type : umid_types) {
    run = run_kivwrap(dir, {"-t", "avid", "-o", "clip", "--umid-type", umid_type.first, "--vc3", "video.dnxhd"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    expect_contains(probe(dir + "/clip_v1.mxf"), {umid_type.second});
  }

  struct Case {
    vector<string> args;
    string error;  // the end of the standard error
  };
  // clang-format off
  const Case cases[] = {
      {{"-t", "avid", "-o", "clip", "--track-map", "stereo", "--wave", "a.wav"},
       "ERROR: Avid clip type only supports mono audio track mapping\n"},
      {{"-t", "avid", "-o", "clip", "--aux", "01:00:00:00,02:00:00:00,03:00:00:00", "--aux", "04:00:00:00,05:00:00:00,06:00:00:00", "--vc3", "video.dnxhd"},
       "ERROR: Avid only supports up to 5 auxilliary timecode tracks.\n"},
      {{"-t", "avid", "-o", "clip", "--aux", "01:00", "--vc3", "video.dnxhd"}, "ERROR: Invalid value '01:00' for Option '--aux'\n"},
      {{"-t", "avid", "-o", "clip", "--aux", "01:00:00:00,01:00:60:00", "--vc3", "video.dnxhd"},
       "ERROR: Invalid value '01:00:60:00' for Option '--aux'\n"},
      {{"-t", "avid", "-o", "clip", "--locator", "00:00:00:25", "c", "red", "--vc3", "video.dnxhd"},
       "ERROR: Invalid value '00:00:00:25' for Option '--locator'\n"},
      {{"-t", "avid", "-o", "clip", "--locator", "1x", "c", "red", "--vc3", "video.dnxhd"},
       "ERROR: Invalid value '1x' for Option '--locator'\n"},
      // long GOP index entries cannot grow with the file
      {{"-t", "avid", "-o", "clip", "--avid-gf", "--mpeg2lg", "video.m2v"},
       "ERROR: KIV exception caught: Avid growing file is not supported for format 'MPEG-2 Long GOP 422P@HL 1080i'\n"},
  };
  // clang-format on
  for (const Case &c : cases) expect_failure(run_kivwrap(dir, c.args), c.error);
}

// The header metadata space and embedded XML of the D-10, RDD 9 and OP-1A files.
TEST(KivwrapClipTypesTest, HeaderFillAndEmbeddedXML) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_hd_and_d10_work_dir(kiv_test::D10_KINDS[2]);
  const string DOCUMENT = "<?xml version=\"1.0\"?><doc xmlns=\"urn:x-test\">embedded words</doc>";
  kiv_test::WriteFileBytes(dir + "/doc.xml", Bytes(DOCUMENT.begin(), DOCUMENT.end()));

  const vector<string> inputs[] = {
      {"-t", "d10", "--d10", "d10.m2v", "--wave", "a.wav"},
      {"-t", "rdd9", "--mpeg2lg", "video.m2v", "--wave", "a.wav"},
      {"-t", "op1a", "--mpeg2lg", "video.m2v", "--wave", "a.wav"},
  };
  for (const vector<string> &input : inputs) {
    SCOPED_TRACE(input[1]);
    for (bool fill : {false, true}) {
      vector<string> args = {input[0], input[1], "-o", "out.mxf", "--embed-xml", "doc.xml"};
      if (fill) args.insert(args.end(), {"--head-fill", "200000"});
      args.insert(args.end(), input.begin() + 2, input.end());
      kiv_test::ProgramResult run = run_kivwrap(dir, args);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      Bytes file = file_bytes(dir + "/out.mxf");
      vector<Bytes> partition = values_of(file, {file.begin(), file.begin() + 16});
      ASSERT_FALSE(partition.empty());
      uint64_t header_byte_count = be_value(partition[0], 32, 8);
      EXPECT_EQ(header_byte_count > 200000, fill) << header_byte_count;
      EXPECT_NE(search(file.begin(), file.end(), DOCUMENT.begin(), DOCUMENT.end()), file.end());
    }
  }
  kiv_test::ProgramResult run =
      run_kivwrap(dir, {"-t", "rdd9", "-o", "out.mxf", "--embed-xml", "missing.xml", "--mpeg2lg", "video.m2v"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("ERROR: XML file 'missing.xml' does not exist\n"), string::npos) << run.err;
}

// The partitions of a file, by kind (2 header, 3 body, 4 footer) and status (byte 14 of the key).
vector<pair<int, int>> partitions_of(const Bytes &file) {
  vector<pair<int, int>> partitions;
  const Bytes &prefix = HEADER_PARTITION_KEY_PREFIX;
  for (auto pos = search(file.begin(), file.end(), prefix.begin(), prefix.end() - 1); pos != file.end();
       pos = search(pos + 1, file.end(), prefix.begin(), prefix.end() - 1)) {
    if (pos[13] >= 2 && pos[13] <= 4) partitions.push_back({pos[13], pos[14]});
  }
  return partitions;
}

// The OP-1A flavour options and their precedence, as the partitions, the KAG and the log show.
TEST(KivwrapClipTypesTest, OP1AFlavours) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("md5sum");
  KIV_REQUIRE_TOOL("mediainfo");
  string dir = kiv_test::MakeWorkDir(
      {VIDEO_1080 + string("-frames:v 3 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd"),
       stereo_wave("a.wav", 440, 1000, 24, "0.2")});
  const pair<int, int> CLOSED_HEADER = {2, 4}, OPEN_HEADER = {2, 1}, BODY = {3, 4}, OPEN_BODY = {3, 3}, FOOTER = {4, 4};
  struct Case {
    vector<string> options;
    vector<pair<int, int>> partitions;
    uint32_t kag;
    bool md5;
  };
  // clang-format off
  const Case cases[] = {
      {{}, {CLOSED_HEADER, BODY, BODY, FOOTER}, 1, false},
      {{"--min-part"}, {CLOSED_HEADER, FOOTER}, 1, false},
      {{"--min-part", "--body-part"}, {CLOSED_HEADER, FOOTER}, 1, false},
      {{"--body-part"}, {CLOSED_HEADER, BODY, FOOTER}, 1, false},
      {{"--kag-size-512"}, {CLOSED_HEADER, BODY, BODY, FOOTER}, 512, false},
      {{"--single-pass"}, {OPEN_HEADER, OPEN_BODY, OPEN_BODY, FOOTER}, 1, false},
      {{"--file-md5"}, {OPEN_HEADER, OPEN_BODY, OPEN_BODY, FOOTER}, 1, true},
      // the ARD ZDF profiles leave the plain OP-1A options without effect; XDF wins over HDF
      {{"--ard-zdf-hdf", "--min-part", "--kag-size-512"}, {CLOSED_HEADER, BODY, FOOTER}, 1, false},
      {{"--ard-zdf-hdf", "--ard-zdf-xdf"}, {CLOSED_HEADER, BODY, FOOTER}, 512, false},
  };
  // clang-format on
  for (const Case &c : cases) {
    string command;
    for (const string &option : c.options) command += " " + option;
    SCOPED_TRACE(command);
    vector<string> args = {"-o", "out.mxf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--vc3", "video.dnxhd", "--wave", "a.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    string path = dir + "/out.mxf";
    EXPECT_EQ(run.out, completed_log(3, c.md5 ? path : "", longer_inputs({"a.wav"}, 3, "video.dnxhd")));
    Bytes file = file_bytes(path);
    EXPECT_EQ(partitions_of(file), c.partitions);
    vector<Bytes> header = values_of(file, Bytes(file.begin(), file.begin() + 16));
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(be_value(header[0], 4, 4), c.kag);
    EXPECT_EQ(sh(string(FFMPEG) + "-i '" + path + "' -map 0 -f null - 2>&1"), "");
  }

  // the sound mapping and the footer's repeat of the index, as mediainfo and the file show them
  const struct {
    const char *option;
    const char *wrapping;
    size_t index_segments;
  } mappings[] = {
      {"--single-pass", "Frame (BWF)", 1}, {"--aes-3", "Frame (AES)", 1}, {"--repeat-index", "Frame (BWF)", 2}};
  for (const auto &mapping : mappings) {
    kiv_test::ProgramResult run =
        run_kivwrap(dir, {"-o", "out.mxf", mapping.option, "--vc3", "video.dnxhd", "--wave", "a.wav"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(sh("mediainfo '" + dir + "/out.mxf'").find(string(": ") + mapping.wrapping + "\n"), string::npos)
        << mapping.option;
    EXPECT_EQ(values_of(file_bytes(dir + "/out.mxf"), INDEX_SEGMENT_KEY).size(), mapping.index_segments)
        << mapping.option;
  }

  // without timecode tracks ffprobe finds no start timecode
  kiv_test::ProgramResult run = run_kivwrap(dir, {"-o", "out.mxf", "--no-tc-track", "--vc3", "video.dnxhd"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(probe(dir + "/out.mxf").find("timecode="), string::npos);
}

// A timed text manifest wrapped into OP-1A, with a picture and alone: ffprobe and mediainfo
// find the TTML stream, and the document is carried unchanged.
TEST(KivwrapClipTypesTest, TimedTextIntoOP1A) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  string dir = kiv_test::MakeWorkDir(
      {VIDEO_1080 + string("-frames:v 4 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f dnxhd video.dnxhd")});
  const string DOCUMENT =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\" xml:lang=\"en\"><body>"
      "<div><p begin=\"00:00:00.000\" end=\"00:00:00.100\">Words</p></div></body></tt>\n";
  kiv_test::WriteFileBytes(dir + "/doc.xml", Bytes(DOCUMENT.begin(), DOCUMENT.end()));
  const string MANIFEST = "file: doc.xml\nencoding: UTF-8\nprofile: imsc1/text\nlanguages: en\n";
  kiv_test::WriteFileBytes(dir + "/manifest.txt", Bytes(MANIFEST.begin(), MANIFEST.end()));
  const string BAD = "file: missing.xml\nencoding: UTF-8\n";
  kiv_test::WriteFileBytes(dir + "/bad.txt", Bytes(BAD.begin(), BAD.end()));

  struct Case {
    vector<string> args;
    vector<string> probed;
    const char *pattern;  // mediainfo's operational pattern: the document has a package of its own
  };
  const Case cases[] = {
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--tt", "manifest.txt"},
       {"codec_name=dnxhd", "codec_name=ttml", "codec_type=subtitle", "duration_ts=4"},
       "OP-1b"},
      {{"-o", "out.mxf", "--dur", "6", "--tt", "manifest.txt"}, {"codec_name=ttml", "duration_ts=6"}, "OP-1a"},
  };
  for (const Case &c : cases) {
    kiv_test::ProgramResult run = run_kivwrap(dir, c.args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    string path = dir + "/out.mxf";
    expect_contains(probe(path), c.probed);
    expect_contains(sh("mediainfo '" + path + "'"), {c.pattern, "TTML"});
    Bytes file = file_bytes(path);
    EXPECT_NE(search(file.begin(), file.end(), DOCUMENT.begin(), DOCUMENT.end()), file.end());
  }

  struct Failure {
    vector<string> args;
    string error;
  };
  const Failure failures[] = {
      {{"-o", "out.mxf", "--tt", "manifest.txt"}, "ERROR: --dur option is required if all tracks are timed text\n"},
      {{"-o", "out.mxf", "--dur", "2", "--tt", "missing.txt"},
       "ERROR: Failed to parse timed text manifest 'missing.txt': error code 2 (No such file or directory)\n"},
      {{"-o", "out.mxf", "--dur", "2", "--tt", "bad.txt"},
       "ERROR: Timed text file '" + dir + "/missing.xml' referenced by manifest can't be opened for reading\n"},
  };
  for (const Failure &f : failures) expect_failure(run_kivwrap(dir, f.args), f.error);
}

// WAVE chunks carried from WAVE inputs into OP-1A and WAVE outputs, chunks made from files, and
// the ADM audio identifiers of a "chna" chunk moved to the output channels they land on.
TEST(KivwrapClipTypesTest, WaveChunksAndAudioIdentifiers) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir = kiv_test::MakeWorkDir({kiv_test::TITLED_TONE_WAVE});
  const string CHNA = kiv_test::TWO_CHANNEL_CHNA_TEXT;
  kiv_test::WriteFileBytes(dir + "/chna.txt", Bytes(CHNA.begin(), CHNA.end()));
  const string AXML = "<ebuCoreMain/>";
  kiv_test::WriteFileBytes(dir + "/axml.xml", Bytes(AXML.begin(), AXML.end()));

  // a WAVE output with a chunk from a file, an id padded to four characters, and a chna chunk
  kiv_test::ProgramResult run =
      run_kivwrap(dir, {"-t", "wave", "-o", "adm.wav", "--chna-audio-ids", "chna.txt", "--wave-chunk-data", "axml.xml",
                        "axml", "--wave-chunk-data", "axml.xml", "ab", "--wave", "tone.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  map<string, Bytes> adm_chunks;
  for (const auto &chunk : kiv_test::RiffChunks(file_bytes(dir + "/adm.wav"))) adm_chunks[chunk.first] = chunk.second;
  EXPECT_TRUE(adm_chunks["axml"] == Bytes(AXML.begin(), AXML.end()));
  EXPECT_TRUE(adm_chunks["ab  "] == Bytes(AXML.begin(), AXML.end()));
  ASSERT_EQ(adm_chunks.count("chna"), 1u);

  // the input's LIST chunk carried across; "bext" is built in and a missing one only warns
  run = run_kivwrap(dir, {"-o", "out.mxf", "--wave-chunks", "LIST,bext,abcd", "--wave", "tone.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "Warning: WAVE chunk 'abcd' does not exist in the input\nWarning: WAVE chunk 'bext' is a builtin\n"
            "Info: Duration: 5 (00:00:00:05 @25Hz)\n");
  Bytes mxf = file_bytes(dir + "/out.mxf");
  const string TITLE = "Tone title";
  EXPECT_NE(search(mxf.begin(), mxf.end(), TITLE.begin(), TITLE.end()), mxf.end());
  EXPECT_EQ(sh(string(FFMPEG) + "-i '" + dir + "/out.mxf' -map 0 -f null - 2>&1"), "");
  run = run_kivwrap(dir, {"-t", "wave", "-o", "out.wav", "--wave-chunks", "LIST", "--wave", "tone.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(probe(dir + "/out.wav").find("TAG:title=Tone title"), string::npos);

  // the second input's first channel lands on output channel 3: its identifiers follow it
  run = run_kivwrap(dir, {"-t", "wave", "-o", "out.wav", "--wave", "tone.wav", "--wave", "adm.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "Warning: Mapping <chna> chunk with no ADM chunks, but <axml> is available. Use --wave-chunks or "
            "--adm-wave-chunk options to add them\nInfo: Duration: 9600 (00:00:00:9600 @48000Hz)\n");
  Bytes chna;
  for (const auto &chunk : kiv_test::RiffChunks(file_bytes(dir + "/out.wav")))
    if (chunk.first == "chna") chna = chunk.second;
  ASSERT_EQ(chna.size(), 4u + 2 * 40);
  EXPECT_EQ(chna[4] | chna[5] << 8, 3);
  EXPECT_EQ(string(chna.begin() + 6, chna.begin() + 18), "ATU_00000001");
  EXPECT_EQ(chna[44] | chna[45] << 8, 4);
  EXPECT_EQ(string(chna.begin() + 46, chna.begin() + 58), "ATU_00000002");

  // a RIFF chunk cannot hold a file of 4 GiB (a sparse one here)
  sh("truncate -s 4G '" + dir + "/big.bin'");
  run = run_kivwrap(dir, {"-t", "wave", "-o", "big.wav", "--wave-chunk-data", "big.bin", "big", "--wave", "tone.wav"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "ERROR: Wave chunk data file 'big.bin' of 4294967296 bytes is too large for a chunk\n");

  struct Failure {
    vector<string> args;
    string err_start;  // the full usage text goes to standard output
  };
  const Failure failures[] = {
      {{"-t", "wave", "-o", "x.wav", "--wave-chunk-data", "axml.xml", "abcde", "--wave", "tone.wav"},
       "Invalid Wave chunk id 'abcde' for option '--wave-chunk-data'\n"},
      {{"-t", "wave", "-o", "x.wav", "--wave-chunk-data", "axml.xml"},
       "Missing argument(s) for option '--wave-chunk-data'\n"},
      {{"-t", "wave", "-o", "x.wav", "--chna-audio-ids"}, "Missing argument(s) for option '--chna-audio-ids'\n"},
      {{"-o", "x.mxf", "--wave-chunks"}, "Missing argument for Option '--wave-chunks'\n"},
      {{"-o", "x.mxf", "--wave-chunks", "", "--wave", "tone.wav"}, "Invalid value '' for Option '--wave-chunks'\n"},
  };
  for (const Failure &f : failures) {
    kiv_test::ProgramResult failed = run_kivwrap(dir, f.args);
    EXPECT_EQ(failed.exit_code, 1);
    EXPECT_EQ(failed.err, f.err_start);
    EXPECT_NE(failed.out.find("Usage: kivwrap"), string::npos);
  }
}

// D-10 and RDD 9 output names with package UID variables: the UMID made for the name is the
// file's, and a UMID given on the command line is used as it stands.
TEST(KivwrapClipTypesTest, PackageUIDsInOutputNames) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir = make_hd_and_d10_work_dir(kiv_test::D10_KINDS[0]);
  const string FP_UMID = "060a2b340101010101010f001300000011223344556677880011223344556611";
  const vector<string> inputs[] = {{"-t", "d10", "--d10", "d10.m2v"}, {"-t", "rdd9", "--mpeg2lg", "video.m2v"}};
  for (const vector<string> &input : inputs) {
    SCOPED_TRACE(input[1]);
    kiv_test::ProgramResult run =
        run_kivwrap(dir, {input[0], input[1], "--fp-uid", FP_UMID, "-o", "out_{mp_umid}_{fp_umid}.mxf", input[2],
                          input[3], "--wave", "a.wav"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const string prefix = "Info: Output filename set to 'out_";
    ASSERT_EQ(run.out.find(prefix), 0u) << run.out;
    string mp_umid = run.out.substr(prefix.size(), 64);
    string name = "out_" + mp_umid + "_" + FP_UMID + ".mxf";
    ASSERT_EQ(run.out.compare(prefix.size() - 4, name.size() + 2, name + "'\n"), 0) << run.out;
    string report = probe(dir + "/" + name);
    transform(mp_umid.begin(), mp_umid.end(), mp_umid.begin(), ::toupper);
    string fp_upper = FP_UMID;
    transform(fp_upper.begin(), fp_upper.end(), fp_upper.begin(), ::toupper);
    expect_contains(report, {"material_package_umid=0x" + mp_umid, "file_package_umid=0x" + fp_upper});
    sh("rm -f '" + dir + "/" + name + "'");
  }
}

// The AVC-Intra options of OP-1A: the 512-byte header stripped from every frame, and the AVC
// sub-descriptor in place of the MPEG video descriptor.
TEST(KivwrapClipTypesTest, AVCIntraOptions) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({VIDEO_1080 + string("-frames:v 4 -c:v libx264 -pix_fmt yuv422p10le -x264-params "
                                                          "avcintra-class=100 -flags +ildct -f h264 video.h264")});
  const Bytes MPEG_VIDEO_DESCRIPTOR_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                           0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x51, 0x00};
  const Bytes AVC_SUB_DESCRIPTOR_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                        0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x6e, 0x00};
  size_t input_size = file_bytes(dir + "/video.h264").size();
  struct Case {
    vector<string> options;
    size_t frame_bytes_removed;
    bool sub_descriptor;
  };
  const Case cases[] = {
      {{}, 0, false},
      {{"--force-no-avci-head"}, 512, false},
      {{"--use-avc-subdesc"}, 0, true},
  };
  for (const Case &c : cases) {
    vector<string> args = {"-o", "out.mxf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--avci", "video.h264"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    string path = dir + "/out.mxf";
    EXPECT_EQ(stream_bytes(path, "0:v", "h264").size(), input_size - 4 * c.frame_bytes_removed);
    Bytes file = file_bytes(path);
    EXPECT_EQ(values_of(file, AVC_SUB_DESCRIPTOR_KEY).size(), c.sub_descriptor ? 1u : 0u);
    EXPECT_EQ(values_of(file, MPEG_VIDEO_DESCRIPTOR_KEY).size(), c.sub_descriptor ? 0u : 1u);
  }
}

}  // namespace
