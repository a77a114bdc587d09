#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/test_util.h"

using namespace std;

// Every raw kind and WAVE, each damaged four ways: bytes that are no frame inside the stream, zero
// padding after the last frame, a tail of 0xFF bytes, and a last frame cut short. Every frame must
// start as a frame of the kind; zero padding is ignored with a warning of its count; a partial last
// frame is dropped with a warning of what it lacks; other bytes that are no frame fail the run.
// MPEG-2 and AVC frames end where the next begins, so what follows the last frame stays in it.

namespace {

using Bytes = vector<unsigned char>;

const char *const VIDEO_576 = "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 3 ";
const char *const VIDEO_1080 = "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 ";

// Non-zero bytes without a start code or a marker of any of the kinds.
Bytes junk(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = (unsigned char)(0x21 + (i * 37) % 90);
  return bytes;
}

Bytes concat(const vector<Bytes> &parts) {
  Bytes bytes;
  for (const Bytes &part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

Bytes slice(const Bytes &bytes, size_t start, size_t end) { return Bytes(bytes.begin() + start, bytes.begin() + end); }

uint32_t be32(const Bytes &bytes, size_t pos) {
  return ((uint32_t)bytes[pos] << 24) | (bytes[pos + 1] << 16) | (bytes[pos + 2] << 8) | bytes[pos + 3];
}

void put_le(Bytes *bytes, uint32_t value, int size) {
  for (int i = 0; i < size; i++) bytes->push_back((unsigned char)(value >> (8 * i)));
}

// A WAVE file of 16-bit stereo 48 kHz samples whose data chunk holds the bytes given.
Bytes wave_file(const Bytes &data) {
  Bytes file = {'R', 'I', 'F', 'F'};
  put_le(&file, (uint32_t)(36 + data.size() + (data.size() & 1)), 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(&file, 16, 4);
  put_le(&file, 1, 2);
  put_le(&file, 2, 2);
  put_le(&file, 48000, 4);
  put_le(&file, 48000 * 4, 4);
  put_le(&file, 4, 2);
  put_le(&file, 16, 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  put_le(&file, (uint32_t)data.size(), 4);
  file.insert(file.end(), data.begin(), data.end());
  if (data.size() & 1) file.push_back(0);
  return file;
}

// A stream of three frames, the end of each first frame, and the input option that wraps it.
struct Kind {
  string name;
  vector<string> options;
  Bytes stream;
  size_t first_end;  // where the junk goes
};

// What a run of a damaged stream ends with.
struct Outcome {
  int exit_code;
  string message;  // found in the output
  int frames;      // the duration written; -1 when the run failed
};

struct Damage {
  string name;
  Bytes stream;
};

vector<Damage> damaged(const Kind &kind) {
  const Bytes &s = kind.stream;
  return {
      {"junk", concat({slice(s, 0, kind.first_end), junk(1000), slice(s, kind.first_end, s.size())})},
      {"zero", concat({s, Bytes(4096, 0x00)})},
      {"ff", concat({s, Bytes(4096, 0xFF)})},
      {"partial", slice(s, 0, s.size() - 100)},
  };
}

int duration_of(const string &log) {
  size_t pos = log.find("Info: Duration: ");
  return pos == string::npos ? -1 : atoi(log.c_str() + pos + 16);
}

}  // namespace

TEST(KivwrapStreamEndTest, EveryKindEndsByOneRule) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({
      VIDEO_576 + string("-c:v dvvideo -pix_fmt yuv420p -f dv dv.raw"),
      VIDEO_1080 + string("-c:v dnxhd -b:v 120M -pix_fmt yuv422p -f rawvideo dnxhd.raw"),
      VIDEO_1080 + string("-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p "
                          "-f rawvideo dnxhr.raw"),
      VIDEO_1080 + string("-c:v libx264 -pix_fmt yuv422p10le -avcintra-class 100 -flags +ildct+ilme -f h264 avci.raw"),
      VIDEO_576 + string("-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme -top 1 -f mpeg2video mpeg2.raw"),
      "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 3 -c:v libx264 -pix_fmt yuv420p -f h264 avc.raw",
      "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 3 -c:v jpeg2000 -format j2k -pix_fmt yuv422p "
      "-start_number 0 -f image2 j%d.j2c",
      "-f lavfi -i testsrc=size=640x480:rate=25 -frames:v 3 -c:v vc2 -f rawvideo vc2.raw",
      "-f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 3 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le "
      "-f rawvideo rdd36.raw",
      VIDEO_576 + string("-pix_fmt uyvy422 -f rawvideo unc.raw"),
      "-f lavfi -i sine=sample_rate=48000 -ac 2 -t 0.12 -f s16le pcm.raw",
  });
  kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 3, dir);  // IMX 50 at 25 Hz, f001.m2v ...
  auto file = [&](const string &name) { return kiv_test::ReadFileBytes(dir + "/" + name); };

  vector<Kind> kinds;
  auto fixed = [&](const string &name, const vector<string> &options, const Bytes &stream) {
    kinds.push_back({name, options, stream, stream.size() / 3});
  };
  fixed("dv", {"--dv"}, file("dv.raw"));
  fixed("dnxhd", {"--vc3"}, file("dnxhd.raw"));
  fixed("dnxhr", {"-t", "avid", "--vc3"}, file("dnxhr.raw"));
  fixed("avci", {"--avci100_1080i"}, file("avci.raw"));
  // the fixed size is that of the first frame as parsed, so junk goes after the second
  fixed("d10", {"--fixed-size", "--d10"}, concat({file("f001.m2v"), file("f002.m2v"), file("f003.m2v")}));
  kinds.back().first_end *= 2;
  fixed("unc", {"--unc"}, file("unc.raw"));
  Bytes j2k0 = file("j0.j2c");
  kinds.push_back({"j2k", {"--j2c_cdci"}, concat({j2k0, file("j1.j2c"), file("j2.j2c")}), j2k0.size()});
  Bytes jxs = coded_stream_test::JXSCodestream().Build();
  kinds.push_back({"jxs", {"--jxs_cdci"}, concat({jxs, jxs, jxs}), jxs.size()});
  Bytes rdd36 = file("rdd36.raw");
  kinds.push_back({"rdd36", {"--rdd36_422_hq"}, rdd36, be32(rdd36, 0)});
  // a VC-2 frame starts with its sequence header: the parse info prefix and parse code 0
  Bytes vc2 = file("vc2.raw");
  const Bytes sequence_header = {'B', 'B', 'C', 'D', 0x00};
  size_t vc2_second = search(vc2.begin() + 1, vc2.end(), sequence_header.begin(), sequence_header.end()) - vc2.begin();
  size_t vc2_third =
      search(vc2.begin() + vc2_second + 1, vc2.end(), sequence_header.begin(), sequence_header.end()) - vc2.begin();
  kinds.push_back({"vc2", {"--vc2"}, vc2, vc2_second});
  Bytes mpeg2 = file("mpeg2.raw");
  kinds.push_back({"mpeg2", {"--mpeg2lg"}, mpeg2, mpeg2.size() / 2});
  Bytes avc = file("avc.raw");
  kinds.push_back({"avc", {"--avc"}, avc, avc.size() / 2});

  // Sizes that the outcomes name
  const uint64_t dv = kinds[0].first_end, dnxhd = kinds[1].first_end, dnxhr = kinds[2].first_end;
  const uint64_t avci = kinds[3].first_end, d10 = kinds[4].first_end / 2, unc = kinds[5].first_end;
  const uint64_t j2k = kinds[6].stream.size(), jxs3 = kinds[7].stream.size(), rdd = kinds[8].stream.size();
  auto no_frame = [](uint64_t position) {
    return Outcome{1, "failed: No valid frame at byte " + to_string(position) + " of the essence\n", -1};
  };
  auto padding = [](const string &name) {
    return Outcome{0, "('" + name + "') ends with 4096 zero bytes after its last whole frame, which are ignored\n", 3};
  };
  auto lacks = [](const string &name, uint64_t missing, int frame = 2) {
    return Outcome{0,
                   "('" + name + "') ends inside frame " + to_string(frame) + ", which lacks " + to_string(missing) +
                       " bytes: the partial frame is dropped\n",
                   frame};
  };
  auto cut = [](const string &name, uint64_t have) {
    return Outcome{0,
                   "('" + name + "') ends inside frame 2 after " + to_string(have) +
                       " of its bytes: the partial frame is dropped\n",
                   2};
  };
  // clang-format off
  const map<string, Outcome> outcomes = {
      {"dv_junk", no_frame(dv)},
      {"dv_zero", padding("dv_zero")},
      {"dv_ff", no_frame(3 * dv)},
      {"dv_partial", lacks("dv_partial", 100)},
      {"dnxhd_junk", no_frame(dnxhd)},
      {"dnxhd_zero", padding("dnxhd_zero")},
      {"dnxhd_ff", no_frame(3 * dnxhd)},
      {"dnxhd_partial", lacks("dnxhd_partial", 100)},
      {"dnxhr_junk", no_frame(dnxhr)},
      {"dnxhr_zero", padding("dnxhr_zero")},
      {"dnxhr_ff", no_frame(3 * dnxhr)},
      {"dnxhr_partial", lacks("dnxhr_partial", 100)},
      {"avci_junk", no_frame(avci)},
      {"avci_zero", padding("avci_zero")},
      {"avci_ff", no_frame(3 * avci)},
      {"avci_partial", lacks("avci_partial", 100)},
      {"d10_junk", no_frame(2 * d10)},
      {"d10_zero", padding("d10_zero")},
      {"d10_ff", no_frame(3 * d10)},
      {"d10_partial", lacks("d10_partial", 100)},
      // an uncompressed picture has no header: junk shifts the frames, and a tail is a partial frame
      {"unc_junk", lacks("unc_junk", unc - 1000, 3)},
      {"unc_zero", padding("unc_zero")},
      {"unc_ff", lacks("unc_ff", unc - 4096, 3)},
      {"unc_partial", lacks("unc_partial", 100)},
      {"j2k_junk", no_frame(kinds[6].first_end)},
      {"j2k_zero", padding("j2k_zero")},
      {"j2k_ff", no_frame(j2k)},
      {"j2k_partial", cut("j2k_partial", file("j2.j2c").size() - 100)},
      {"jxs_junk", no_frame(kinds[7].first_end)},
      {"jxs_zero", padding("jxs_zero")},
      {"jxs_ff", no_frame(jxs3)},
      {"jxs_partial", lacks("jxs_partial", 100)},
      {"rdd36_junk", no_frame(kinds[8].first_end)},
      {"rdd36_zero", padding("rdd36_zero")},
      {"rdd36_ff", no_frame(rdd)},
      {"rdd36_partial", lacks("rdd36_partial", 100)},
      {"vc2_junk", no_frame(vc2_second)},
      {"vc2_zero", padding("vc2_zero")},
      {"vc2_ff", no_frame(vc2.size())},
      {"vc2_partial", cut("vc2_partial", vc2.size() - 100 - vc2_third)},
      // bytes after a frame's last start code are the frame's, and a cut last frame the last frame
      {"mpeg2_junk", {0, "", 3}},
      {"mpeg2_zero", {0, "", 3}},
      {"mpeg2_ff", {0, "", 3}},
      {"mpeg2_partial", {0, "", 3}},
      {"avc_junk", {0, "", 3}},
      {"avc_zero", {0, "", 3}},
      {"avc_ff", {0, "", 3}},
      {"avc_partial", {0, "", 2}},
  };
  // clang-format on

  for (const Kind &kind : kinds) {
    for (const Damage &damage : damaged(kind)) {
      string name = kind.name + "_" + damage.name;
      SCOPED_TRACE(name);
      kiv_test::WriteFileBytes(dir + "/" + name, damage.stream);
      vector<string> args = {"-o", "out.mxf"};
      args.insert(args.end(), kind.options.begin(), kind.options.end());
      args.push_back(name);
      kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
      string log = run.out + run.err;
      auto it = outcomes.find(name);
      if (it == outcomes.end()) {
        ADD_FAILURE() << name << " exit " << run.exit_code << "\n" << log;
        continue;
      }
      const Outcome &o = it->second;
      EXPECT_EQ(o.exit_code, run.exit_code) << log;
      EXPECT_NE(string::npos, log.find(o.message)) << o.message << "\n" << log;
      if (o.exit_code == 1) {
        EXPECT_NE(string::npos, log.find("of input 0 ('" + name + "')")) << log;
        EXPECT_EQ("", kiv_test::Shell("cd '" + dir + "' && ls out.mxf* 2>/dev/null || true")) << log;
      }
      EXPECT_EQ(o.frames, duration_of(log)) << log;
      kiv_test::Shell("cd '" + dir + "' && rm -f out.mxf* '" + name + "'");
    }
  }

  // WAVE: 3 edit units of 1920 stereo 16-bit samples; a sample holds no header, so bytes inside
  // are samples and what ends the data chunk inside an edit unit or a sample is partial
  Bytes pcm = file("pcm.raw");
  ASSERT_EQ(3u * 7680, pcm.size());
  const struct {
    string name;
    Bytes data;
    Outcome outcome;
  } waves[] = {
      {"junk.wav",
       concat({slice(pcm, 0, 7680), junk(1000), slice(pcm, 7680, pcm.size())}),
       {0, "('junk.wav') ends inside edit unit 3, which lacks 6680 bytes: the partial edit unit is dropped\n", 3}},
      {"zero.wav",
       concat({pcm, Bytes(2, 0x00)}),
       {0, "('zero.wav') ends with 2 zero bytes after its last whole edit unit, which are ignored\n", 3}},
      {"ff.wav",
       concat({pcm, Bytes(2, 0xFF)}),
       {0, "('ff.wav') ends inside edit unit 3, which lacks 7678 bytes: the partial edit unit is dropped\n", 3}},
      {"partial.wav",
       slice(pcm, 0, pcm.size() - 1),
       {0, "('partial.wav') ends inside edit unit 2, which lacks 1 bytes: the partial edit unit is dropped\n", 2}},
  };
  for (const auto &wave : waves) {
    SCOPED_TRACE(wave.name);
    kiv_test::WriteFileBytes(dir + "/" + wave.name, wave_file(wave.data));
    kiv_test::ProgramResult run = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, {"-o", "out.mxf", "--wave", wave.name});
    string log = run.out + run.err;
    EXPECT_EQ(wave.outcome.exit_code, run.exit_code) << log;
    EXPECT_NE(string::npos, log.find(wave.outcome.message)) << wave.outcome.message << "\n" << log;
    EXPECT_EQ(wave.outcome.frames, duration_of(log)) << log;
  }
}
