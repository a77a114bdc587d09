#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/test_util.h"

using namespace std;

// kivwrap refuses essence that is not what its input option names: a picture input whose first
// frame fails its kind's header test or is another type of the kind, a malformed ANC or VBI
// element, a frame that a parser refuses. Each refusal ends with exit code 1 and a message that
// names the input; a refusal of the first frame comes before any output exists; no input changes.

namespace {

using Bytes = vector<unsigned char>;

const char *const VIDEO_1080 = "-f lavfi -i testsrc=size=1920x1080:rate=25 ";
const char *const VIDEO_576 = "-f lavfi -i testsrc=size=720x576:rate=25 ";
const char *const MPEG2_INTERLACED = "-flags +ildct+ilme -top 1 -f mpeg2video ";

string sh(const string &command) { return kiv_test::Shell(command); }

kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

// One ST 436 element of 170 bytes: one line whose payload array claims the count given, where
// 154 bytes follow the line header.
Bytes anc_element(uint32_t array_count) {
  Bytes element = {0x00, 0x01, 0x00, 0x09, 0x01, 0x04, 0x00, 0x03};
  for (int shift = 24; shift >= 0; shift -= 8) element.push_back((uint8_t)(array_count >> shift));
  element.insert(element.end(), {0x00, 0x00, 0x00, 0x01, 0x61, 0x02, 0x05});
  element.resize(170, 0x00);
  return element;
}

Bytes repeat(const vector<Bytes> &elements) {
  Bytes bytes;
  for (const Bytes &element : elements) bytes.insert(bytes.end(), element.begin(), element.end());
  return bytes;
}

// The elements as KLV packets with the ANC element key, as cut out of an MXF file.
Bytes klv_packets(const vector<Bytes> &elements) {
  const Bytes key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x17, 0x01, 0x02, 0x01};
  Bytes bytes;
  for (const Bytes &element : elements) {
    bytes.insert(bytes.end(), key.begin(), key.end());
    bytes.insert(bytes.end(), {0x82, (uint8_t)(element.size() >> 8), (uint8_t)element.size()});
    bytes.insert(bytes.end(), element.begin(), element.end());
  }
  return bytes;
}

// Every input kind of the table, made in one work directory.
string make_inputs() {
  string dir = kiv_test::MakeWorkDir({
      VIDEO_1080 + string("-frames:v 10 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -f rawvideo prores.raw"),
      VIDEO_576 + string("-frames:v 3 -c:v dvvideo -pix_fmt yuv420p -f dv video.dv"),
      VIDEO_1080 + string("-frames:v 3 -c:v dnxhd -b:v 120M -pix_fmt yuv422p -f rawvideo video.dnxhd"),
      "-f lavfi -i testsrc=size=640x360:rate=25 -frames:v 2 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p "
      "-f rawvideo lb640x360.dnxhr",
      VIDEO_1080 + string("-frames:v 3 -c:v libx264 -pix_fmt yuv422p10le -avcintra-class 100 -flags +ildct+ilme "
                          "-f h264 avci100.h264"),
      VIDEO_1080 + string("-frames:v 3 -c:v libx264 -pix_fmt yuv420p -f h264 video.h264"),
      VIDEO_576 + string("-frames:v 4 -c:v mjpeg -f mjpeg video.mjpeg"),
      "-f lavfi -i testsrc=size=640x480:rate=25 -frames:v 3 -c:v vc2 -f rawvideo video.vc2",
      "-f lavfi -i testsrc=size=320x240:rate=25 -frames:v 2 -c:v jpeg2000 -format j2k -pix_fmt yuv422p "
      "-start_number 0 -f image2 frame%d.j2c",
      // MPEG-2 long GOP: 422P@ML 576i, and streams that differ from it in one property each
      VIDEO_576 + string("-frames:v 2 -c:v mpeg2video -pix_fmt yuv422p ") + MPEG2_INTERLACED + "422p576i.m2v",
      VIDEO_576 + string("-frames:v 2 -c:v mpeg2video -pix_fmt yuv420p ") + MPEG2_INTERLACED + "mp576i.m2v",
      "-f lavfi -i testsrc=size=720x576:rate=30000/1001 -frames:v 2 -c:v mpeg2video -pix_fmt yuv422p " +
          string(MPEG2_INTERLACED) + "422p576i2997.m2v",
      "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v 2 -c:v mpeg2video -pix_fmt yuv422p " +
          string(MPEG2_INTERLACED) + "422p480i.m2v",
      VIDEO_1080 + string("-frames:v 2 -c:v mpeg2video -pix_fmt yuv422p -b:v 30M -f mpeg2video 422p1080p.m2v"),
      // 50 Mbit/s constant-rate streams that are not D-10: 1080i long GOP, and intra pictures
      // with the lines of the 525-line system at 25 Hz
      VIDEO_1080 +
          string("-frames:v 3 -c:v mpeg2video -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M "
                 "-bufsize 17825792 -g 12 -bf 2 ") +
          MPEG2_INTERLACED + "lg50.m2v",
      "-f lavfi -i testsrc=size=720x512:rate=25 -frames:v 2 -c:v mpeg2video -pix_fmt yuv422p -g 1 -b:v 50M "
      "-minrate 50M -maxrate 50M -bufsize 2000000 " +
          string(MPEG2_INTERLACED) + "i512at25.m2v",
      "-f lavfi -i testsrc=size=720x608:rate=25 -frames:v 3 -c:v mpeg2video -pix_fmt yuv422p -g 12 -bf 0 -b:v 50M " +
          string(MPEG2_INTERLACED) + "lg608.m2v",
  });
  kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 2, dir);  // IMX 50 at 25 Hz
  sh("cd '" + dir +
     "' && cat f001.m2v f002.m2v > imx50.m2v && rm f00?.m2v"
     // a container's bytes ahead of the first VC-3 frame
     " && (printf 'ftypqt  \\0\\0\\0\\0qt  \\0\\0\\0\\bwide' && cat video.dnxhd) > offset.dnxhd"
     " && head -c 100 frame0.j2c > first100.j2c"
     " && echo 'not a video at all' > notes.txt");
  // a second RDD 36 frame whose header claims 256 MiB
  Bytes prores = kiv_test::ReadFileBytes(dir + "/prores.raw");
  size_t first_size = ((size_t)prores[0] << 24) | (prores[1] << 16) | (prores[2] << 8) | prores[3];
  Bytes huge(prores.begin(), prores.begin() + first_size);
  huge.insert(huge.end(), {0x10, 0x00, 0x00, 0x00});
  huge.insert(huge.end(), prores.begin() + 4, prores.begin() + 200);
  kiv_test::WriteFileBytes(dir + "/huge_second.rdd36", huge);
  // the 720x608 long GOP stream without its first picture: its sequence header starts a P picture
  Bytes lg608 = kiv_test::ReadFileBytes(dir + "/lg608.m2v");
  vector<size_t> pictures;
  for (size_t i = 0; i + 4 <= lg608.size(); i++) {
    if (lg608[i] == 0 && lg608[i + 1] == 0 && lg608[i + 2] == 1 && lg608[i + 3] == 0) pictures.push_back(i);
  }
  if (pictures.size() >= 2) {
    Bytes p_first(lg608.begin(), lg608.begin() + pictures[0]);
    p_first.insert(p_first.end(), lg608.begin() + pictures[1], lg608.end());
    kiv_test::WriteFileBytes(dir + "/p_first.m2v", p_first);
  }
  coded_stream_test::JXSCodestream codestream;
  Bytes jxs = codestream.Build();
  kiv_test::WriteFileBytes(dir + "/cut.jxs", Bytes(jxs.begin(), jxs.begin() + jxs.size() / 2));
  Bytes good = anc_element(154), bad = anc_element(200);
  kiv_test::WriteFileBytes(dir + "/anc.bin", repeat({good, good, good}));
  kiv_test::WriteFileBytes(dir + "/anc_first_bad.bin", repeat({bad, good, good}));
  kiv_test::WriteFileBytes(dir + "/anc_third_bad.bin", repeat({good, good, bad}));
  kiv_test::WriteFileBytes(dir + "/anc_short.bin", Bytes(good.begin(), good.begin() + 10));
  kiv_test::WriteFileBytes(dir + "/anc.klv", klv_packets({good, good, good}));
  kiv_test::WriteFileBytes(dir + "/anc_second_bad.klv", klv_packets({good, bad, good}));
  kiv_test::WriteFileBytes(dir + "/anc_first_bad.klv", klv_packets({bad, good, good}));
  return dir;
}

bool ends_with(const string &text, const string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), string::npos, end) == 0;
}

// The names in the work directory, outside the capture folder.
string listing(const string &dir) { return sh("cd '" + dir + "' && ls -A | grep -v '^.capture$' || true"); }

// The MD5 of every file in the work directory.
string checksums(const string &dir) { return sh("cd '" + dir + "' && md5sum $(ls | sort)"); }

}  // namespace

TEST(KivwrapEssenceCheckTest, RefusesEssenceThatIsNotWhatItsOptionNames) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_inputs();
  const string before_files = listing(dir);
  const string before_sums = checksums(dir);
  struct Case {
    vector<string> args;
    string error;      // the last line of the standard error
    bool first_frame;  // refused before any output is created
  };
  const string NOT = "ERROR: Input 0 ";
  // clang-format off
  const Case cases[] = {
      // the header test of each picture kind
      {{"-o", "out.mxf", "--vc3", "prores.raw"}, NOT + "('prores.raw') is not what '--vc3' names: no VC-3 frame header at its start\n", true},
      {{"-o", "out.mxf", "--vc3_1080i_1242", "prores.raw"}, NOT + "('prores.raw') is not what '--vc3_1080i_1242' names: no VC-3 frame header at its start\n", true},
      {{"-o", "out.mxf", "--vc3", "offset.dnxhd"}, NOT + "('offset.dnxhd') is not what '--vc3' names: no VC-3 frame header at its start\n", true},
      {{"-o", "out.mxf", "--iecdv25", "prores.raw"}, NOT + "('prores.raw') is not what '--iecdv25' names: no DV DIF header at its start\n", true},
      {{"-o", "out.mxf", "--dv", "prores.raw"}, NOT + "('prores.raw') is not what '--dv' names: no DV DIF header at its start\n", true},
      {{"-o", "out.mxf", "--mpeg2lg", "notes.txt"}, NOT + "('notes.txt') is not what '--mpeg2lg' names: no MPEG-2 video frame found\n", true},
      {{"-o", "out.mxf", "--d10_50", "video.dnxhd"}, NOT + "('video.dnxhd') is not what '--d10_50' names: its first frame has no MPEG-2 sequence header\n", true},
      {{"-o", "out.mxf", "--avc", "video.dv"}, NOT + "('video.dv') is not what '--avc' names: no AVC access unit found\n", true},
      {{"-o", "out.mxf", "--avci100_1080i", "prores.raw"}, NOT + "('prores.raw') is not what '--avci100_1080i' names: no AVC access unit found\n", true},
      {{"-o", "out.mxf", "--j2c_cdci", "video.dv"}, NOT + "('video.dv') is not what '--j2c_cdci' names: no JPEG 2000 codestream at its start\n", true},
      {{"-o", "out.mxf", "--j2c_cdci", "first100.j2c"}, NOT + "('first100.j2c') is not what '--j2c_cdci' names: its first JPEG 2000 codestream ends early\n", true},
      {{"-o", "out.mxf", "--jxs_cdci", "cut.jxs"}, NOT + "('cut.jxs') is not what '--jxs_cdci' names: its first JPEG XS codestream ends early\n", true},
      {{"-o", "out.mxf", "--vc2", "video.dv"}, NOT + "('video.dv') is not what '--vc2' names: no VC-2 parse info at its start\n", true},
      {{"-o", "out.mxf", "--rdd36_422", "video.dv"}, NOT + "('video.dv') is not what '--rdd36_422' names: no RDD 36 frame header at its start\n", true},
      {{"-t", "avid", "-o", "out", "--mjpeg21", "video.dv"}, NOT + "('video.dv') is not what '--mjpeg21' names: no JPEG start of image at its start\n", true},
      // the option as given, of two that name one type
      {{"-o", "out.mxf", "--rdd36_4444_hq", "video.dv"}, NOT + "('video.dv') is not what '--rdd36_4444_hq' names: no RDD 36 frame header at its start\n", true},
      // another type of the kind than the option names
      {{"-o", "out.mxf", "--dv50", "video.dv"}, NOT + "('video.dv') is not what '--dv50' names: its first frame is IEC DV25\n", true},
      {{"-o", "out.mxf", "--dvbased25", "video.dv"}, NOT + "('video.dv') is not what '--dvbased25' names: its first frame is IEC DV25\n", true},
      {{"-o", "out.mxf", "--vc3_1080i_1242", "video.dnxhd"}, NOT + "('video.dnxhd') is not what '--vc3_1080i_1242' names: its first frame is VC3 1080p 1237\n", true},
      {{"-o", "out.mxf", "--d10_30", "imx50.m2v"}, NOT + "('imx50.m2v') is not what '--d10_30' names: its first frame is D10 50\n", true},
      // a stream that D-10 cannot carry, whatever its bit rate
      {{"-t", "d10", "-o", "out.mxf", "--d10", "lg50.m2v"}, NOT + "('lg50.m2v') is not what '--d10' names: its first frame is MPEG-2 Long GOP 422P@HL 1080i\n", true},
      {{"-o", "out.mxf", "--d10_50", "lg50.m2v"}, NOT + "('lg50.m2v') is not what '--d10_50' names: its first frame is MPEG-2 Long GOP 422P@HL 1080i\n", true},
      {{"-t", "d10", "-o", "out.mxf", "--d10", "i512at25.m2v"}, NOT + "('i512at25.m2v') is not what '--d10' names: its first frame is an I picture of 720x512 interlaced 4:2:2 at 25/1 with profile and level 0x85, not a D-10 frame\n", true},
      {{"-t", "d10", "-o", "out.mxf", "--d10", "p_first.m2v"}, NOT + "('p_first.m2v') is not what '--d10' names: its first frame is a P picture of 720x608 interlaced 4:2:2 at 25/1 with profile and level 0x85, not a D-10 frame\n", true},
      {{"-o", "out.mxf", "--rdd36_4444", "prores.raw"}, NOT + "('prores.raw') is not what '--rdd36_4444' names: its first frame is 4:2:2 RDD 36\n", true},
      {{"-o", "out.mxf", "--avci200_1080i", "avci100.h264"}, NOT + "('avci100.h264') is not what '--avci200_1080i' names: its first frame is AVCI 100 1080i\n", true},
      {{"-o", "out.mxf", "--mpeg2lg_422p_hl_1080i", "422p576i.m2v"}, NOT + "('422p576i.m2v') is not what '--mpeg2lg_422p_hl_1080i' names: its first frame is MPEG-2 Long GOP 422P@ML 576i\n", true},
      {{"-o", "out.mxf", "--mpeg2lg_422p_hl_1080i", "422p1080p.m2v"}, NOT + "('422p1080p.m2v') is not what '--mpeg2lg_422p_hl_1080i' names: its first frame is MPEG-2 Long GOP 422P@HL 1080p\n", true},
      {{"-o", "out.mxf", "--mpeg2lg_422p_ml_576i", "mp576i.m2v"}, NOT + "('mp576i.m2v') is not what '--mpeg2lg_422p_ml_576i' names: its first frame is MPEG-2 Long GOP MP@ML 576i\n", true},
      {{"-o", "out.mxf", "--mpeg2lg_422p_ml_576i", "422p480i.m2v"}, NOT + "('422p480i.m2v') is not what '--mpeg2lg_422p_ml_576i' names: its first frame is 720x480 interlaced with profile and level 0x85\n", true},
      // a frame size option that contradicts the size the frame header fixes
      {{"-t", "avid", "-o", "out", "--height", "300", "--vc3", "lb640x360.dnxhr"}, NOT + "('lb640x360.dnxhr') holds pictures of 640x360, as its VC-3 frame header fixes them: '--height 300' gives another size\n", true},
      {{"-t", "avid", "-o", "out", "--width", "320", "--vc3", "lb640x360.dnxhr"}, NOT + "('lb640x360.dnxhr') holds pictures of 640x360, as its VC-3 frame header fixes them: '--width 320' gives another size\n", true},
      {{"-t", "avid", "-o", "out", "--height", "576", "--vc3", "lb640x360.dnxhr"}, NOT + "('lb640x360.dnxhr') holds pictures of 640x360, as its VC-3 frame header fixes them: '--height 576' gives another size\n", true},
      {{"-o", "out.mxf", "--height", "1088", "--vc3_1080p_1237", "video.dnxhd"}, NOT + "('video.dnxhd') holds pictures of 1920x1080, as its VC-3 frame header fixes them: '--height 1088' gives another size\n", true},
      {{"-o", "out.mxf", "--height", "480", "--dv", "video.dv"}, NOT + "('video.dv') holds pictures of 720x576, as its DV frame header fixes them: '--height 480' gives another size\n", true},
      {{"-o", "out.mxf", "--width", "1440", "--avci", "avci100.h264"}, NOT + "('avci100.h264') holds pictures of 1920x1080, as its AVC sequence parameter set fixes them: '--width 1440' gives another size\n", true},
      // a rate that the type does not have, even where "-f" gives the clip one it has
      {{"-o", "out.mxf", "--mpeg2lg_422p_ml_576i", "422p576i2997.m2v"}, NOT + "('422p576i2997.m2v') is not what '--mpeg2lg_422p_ml_576i' names: its first frame has the frame rate 30000/1001, which the type does not have\n", true},
      {{"-f", "25", "-o", "out.mxf", "--mpeg2lg_422p_ml_576i", "422p576i2997.m2v"}, NOT + "('422p576i2997.m2v') is not what '--mpeg2lg_422p_ml_576i' names: its first frame has the frame rate 30000/1001, which the type does not have\n", true},
      // the input is named with its place in the list
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--dv", "prores.raw"}, "ERROR: Input 1 ('prores.raw') is not what '--dv' names: no DV DIF header at its start\n", true},
      // ANC elements
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--anc-const", "170", "--anc", "anc_first_bad.bin"},
       "ERROR: Input 1 ('anc_first_bad.bin') frame 0 is not a valid ST 436 ANC element: ST 436 line payload byte array size 200 exceeds available size 154\n", true},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--vbi-const", "170", "--vbi", "anc_first_bad.bin"},
       "ERROR: Input 1 ('anc_first_bad.bin') frame 0 is not a valid ST 436 VBI element: ST 436 line payload byte array size 200 exceeds available size 154\n", true},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--anc-const", "10", "--anc", "anc_short.bin"},
       "ERROR: Input 1 ('anc_short.bin') frame 0 is not a valid ST 436 ANC element: ST 436 line size 8 is insufficient to contain the header 14\n", true},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--klv", "s", "--anc", "anc_first_bad.klv"},
       "ERROR: Input 1 ('anc_first_bad.klv') frame 0 is not a valid ST 436 ANC element: ST 436 line payload byte array size 200 exceeds available size 154\n", true},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--klv", "s", "--anc", "anc_second_bad.klv"},
       "ERROR: Input 1 ('anc_second_bad.klv') frame 1 is not a valid ST 436 ANC element: ST 436 line payload byte array size 200 exceeds available size 154\n", false},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--anc-const", "170", "--anc", "anc_third_bad.bin"},
       "ERROR: Input 1 ('anc_third_bad.bin') frame 2 is not a valid ST 436 ANC element: ST 436 line payload byte array size 200 exceeds available size 154\n", false},
      // a later frame that the reader or the parser refuses
      {{"-o", "out.mxf", "--rdd36_422_hq", "huge_second.rdd36"}, "ERROR: Reading frame 1 of input 0 ('huge_second.rdd36') failed: Max raw sample size (100000000) exceeded\n", false},
  };
  // clang-format on
  for (const Case &c : cases) {
    string command;
    for (const string &arg : c.args) command += " " + arg;
    kiv_test::ProgramResult run = run_kivwrap(dir, c.args);
    EXPECT_EQ(run.exit_code, 1) << command << "\n" << run.err;
    EXPECT_TRUE(ends_with(run.err, c.error)) << command << "\n" << run.err << "expected at the end: " << c.error;
    // a later frame fails once the output exists: its removal is the failed run's own concern
    if (c.first_frame) {
      EXPECT_EQ(listing(dir), before_files) << command;
    }
    sh("cd '" + dir + "' && rm -f out.mxf out_*.mxf");
    EXPECT_EQ(checksums(dir), before_sums) << command;
  }
}

// D-10 is intra only: a stream of D-10 geometry and frame size coded I P I P is refused at its first
// P picture, which ffprobe names, whether the reader parses each frame or cuts it by the first
// frame's size, for every kind that carries D-10; a B picture likewise. Nothing is left behind.
TEST(KivwrapEssenceCheckTest, RefusesD10PicturesThatAreNotIntra) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  const kiv_test::D10Kind &kind = kiv_test::D10_KINDS[2];  // IMX 50 at 25 Hz
  string dir = kiv_test::MakeWorkDir({string("-f lavfi -i testsrc=size=") + kind.size +
                                      ":rate=25 -frames:v 4 -c:v mpeg2video -g 2 -bf 0 -pix_fmt yuv422p -b:v " +
                                      kind.bit_rate + " -minrate " + kind.bit_rate + " -maxrate " + kind.bit_rate +
                                      " -bufsize " + kind.buffer_size + " -rc_init_occupancy " + kind.buffer_size +
                                      " -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
                                      "-flags +ildct+low_delay -top 1 -f mpeg2video ip.m2v"});
  // the coded order is the display order without B pictures
  string frames = sh("cd '" + dir + "' && ffprobe -v error -show_entries frame=pict_type,pkt_pos -of csv=p=0 ip.m2v");
  vector<pair<string, string>> types;  // type and byte position per frame
  for (size_t pos = 0; pos < frames.size();) {
    size_t end = frames.find('\n', pos);
    string line = frames.substr(pos, end - pos);
    size_t comma = line.find(',');
    if (comma != string::npos) types.push_back({line.substr(comma + 1, 1), line.substr(0, comma)});
    pos = end == string::npos ? frames.size() : end + 1;
  }
  size_t p = 0;
  while (p < types.size() && types[p].first != "P") p++;
  ASSERT_LT(p, types.size()) << frames;
  ASSERT_EQ(types[0].first, "I") << frames;
  // the same stream with that picture's coding type changed to B
  Bytes stream = kiv_test::ReadFileBytes(dir + "/ip.m2v");
  size_t picture = stream.size();
  for (size_t i = stoul(types[p].second); i + 6 <= stream.size(); i++) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && stream[i + 3] == 0) {
      picture = i;
      break;
    }
  }
  ASSERT_LT(picture, stream.size());
  stream[picture + 5] = (uint8_t)((stream[picture + 5] & ~0x38) | (3 << 3));
  kiv_test::WriteFileBytes(dir + "/ib.m2v", stream);
  const string before_files = listing(dir);

  const vector<string> outputs[] = {{"-t", "d10", "-o", "out.mxf"},
                                    {"-t", "op1a", "-o", "out.mxf"},
                                    {"-t", "avid", "-o", "out"},
                                    {"-t", "as02", "-o", "out"}};
  for (const vector<string> &output : outputs) {
    for (const char *file : {"ip.m2v", "ib.m2v"}) {
      for (bool fixed_size : {false, true}) {
        vector<string> args = output;
        if (fixed_size) args.push_back("--fixed-size");
        args.insert(args.end(), {"--d10", file});
        string command;
        for (const string &arg : args) command += " " + arg;
        kiv_test::ProgramResult run = run_kivwrap(dir, args);
        EXPECT_EQ(run.exit_code, 1) << command << "\n" << run.err;
        string error = "ERROR: Reading frame " + to_string(p) + " of input 0 ('" + file +
                       "') failed: The frame at byte " + types[p].second + " of the essence is a " +
                       (file == string("ip.m2v") ? "P" : "B") +
                       " picture, and D-10 frames are intra (I) pictures only\n";
        EXPECT_NE(run.err.find(error), string::npos) << command << "\n" << run.err << "expected: " << error;
        EXPECT_EQ(listing(dir), before_files) << command;
      }
    }
  }
}

// 10-bit uncompressed lines end with a whole group of 48 pixels: ffmpeg's 1280-wide v210 frames
// are wrapped whole, each as it came, and read back so by ffmpeg.
TEST(KivwrapEssenceCheckTest, WrapsTenBitLinesOfWholeGroups) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  string dir =
      kiv_test::MakeWorkDir({"-f lavfi -i testsrc=size=1280x720:rate=50 -frames:v 3 -c:v v210 -f rawvideo v210.yuv"});
  const vector<string> outputs[] = {{"-t", "op1a", "-o", "v.mxf"}, {"-t", "as02", "-o", "b"}};
  for (const vector<string> &output : outputs) {
    vector<string> args = output;
    args.insert(args.end(), {"-f", "50", "-c", "10", "--unc_720p", "v210.yuv"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    EXPECT_EQ(run.exit_code, 0) << output[1] << "\n" << run.err;
    EXPECT_NE(run.out.find("Info: Duration: 3 (00:00:00:03 @50Hz)\n"), string::npos) << output[1] << "\n" << run.out;
    EXPECT_EQ(run.err, "") << output[1];
    string file = output[1] == "op1a" ? "v.mxf" : "b/media/b_v0.mxf";
    EXPECT_EQ(sh("cd '" + dir + "' && ffprobe -v error -show_entries stream=codec_name,height -of csv=p=0 " + file),
              "v210,720\n")
        << output[1];
    EXPECT_EQ(sh("cd '" + dir + "' && ffmpeg -nostdin -v error -i " + file +
                 " -c copy -f rawvideo - | cmp - v210.yuv && echo same"),
              "same\n")
        << output[1];
    if (kiv_test::HaveRequiredTool("mediainfo")) {
      EXPECT_EQ(sh("cd '" + dir + "' && mediainfo --Inform='Video;%Width% %BitDepth% %FrameCount%' " + file),
                "1280 10 3\n")
          << output[1];
    }
  }
}

// "--height" gives the lines of each uncompressed input frame: PAL frames of 592 lines, NTSC of
// 496 and HD of 1088 are taken whole from the input, and each kind that writes the stored picture
// of the type keeps the last lines of every frame, in one pass or two.
TEST(KivwrapEssenceCheckTest, WrapsUncompressedInputTallerThanItsStoredPicture) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  struct Input {
    const char *size;
    const char *rate;
    const char *option;
    uint32_t width, height, stored_height;
  };
  const Input inputs[] = {
      {"720x592", "25", "--unc", 720, 592, 576},
      {"720x496", "30000/1001", "--unc", 720, 496, 486},
      {"1920x1088", "25", "--unc_1080p", 1920, 1088, 1080},
  };
  const vector<string> outputs[] = {{"-t", "op1a", "-o", "out.mxf"},
                                    {"-t", "imf", "-o", "out.mxf"},
                                    {"-t", "as11op1a", "-o", "out.mxf"},
                                    {"-t", "as02", "-o", "out"}};
  for (const Input &input : inputs) {
    string dir = kiv_test::MakeWorkDir({string("-f lavfi -i testsrc=size=") + input.size + ":rate=" + input.rate +
                                        " -frames:v 2 -pix_fmt uyvy422 -f rawvideo in.yuv"});
    Bytes in = kiv_test::ReadFileBytes(dir + "/in.yuv");
    // the stored frames: each input frame without its first lines
    size_t line = input.width * 2, frame = line * input.height, skip = line * (input.height - input.stored_height);
    Bytes expected;
    for (size_t f = 0; f + frame <= in.size(); f += frame)
      expected.insert(expected.end(), in.begin() + f + skip, in.begin() + f + frame);
    ASSERT_EQ(expected.size(), 2 * (frame - skip));
    for (const vector<string> &output : outputs) {
      for (bool single_pass : {false, true}) {
        vector<string> args = output;
        if (single_pass) args.push_back("--single-pass");
        args.insert(args.end(), {"-f", input.rate, "--height", to_string(input.height), input.option, "in.yuv"});
        string command;
        for (const string &arg : args) command += " " + arg;
        kiv_test::ProgramResult run = run_kivwrap(dir, args);
        ASSERT_EQ(run.exit_code, 0) << command << "\n" << run.err;
        EXPECT_EQ(run.err, "") << command;
        string file = output[3] == "out" ? "out/media/out_v0.mxf" : "out.mxf";
        EXPECT_EQ(sh("cd '" + dir + "' && ffprobe -v error -show_entries stream=width,height -of csv=p=0 " + file),
                  to_string(input.width) + "," + to_string(input.stored_height) + "\n")
            << command;
        sh("cd '" + dir + "' && ffmpeg -nostdin -v error -y -i " + file + " -c copy -f rawvideo stored.yuv");
        EXPECT_TRUE(kiv_test::ReadFileBytes(dir + "/stored.yuv") == expected) << command;
        sh("cd '" + dir + "' && rm -rf out out.mxf stored.yuv");
      }
    }
  }
}

TEST(KivwrapEssenceCheckTest, WrapsEssenceThatIsWhatItsOptionNames) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = make_inputs();
  struct Case {
    vector<string> args;
    const char *duration;  // the "Duration:" log value
  };
  // clang-format off
  const Case cases[] = {
      {{"-o", "out.mxf", "--dv", "video.dv"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--iecdv25", "video.dv"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--vc3_1080p_1237", "video.dnxhd"}, "3 (00:00:00:03 @25Hz)"},
      // frame size options that give the size of the frame header
      {{"-t", "avid", "-o", "out", "--width", "640", "--height", "360", "--vc3", "lb640x360.dnxhr"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--width", "720", "--height", "576", "--dv", "video.dv"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--width", "1920", "--height", "1080", "--avci", "avci100.h264"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--d10", "imx50.m2v"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--d10_50", "imx50.m2v"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--avci", "avci100.h264"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--avci100_1080i", "avci100.h264"}, "3 (00:00:00:03 @25Hz)"},
      // 1080p25 and 1080i50 frames have one size: the option names the scan, as "--avci-guess" does
      {{"-o", "out.mxf", "--avci100_1080p", "avci100.h264"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--avc", "video.h264"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--mpeg2lg_422p_ml_576i", "422p576i.m2v"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--mpeg2lg_mp_ml_576i", "mp576i.m2v"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--mpeg2lg_422p_hl_1080p", "422p1080p.m2v"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--mpeg2lg", "422p576i.m2v"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--rdd36_422_hq", "prores.raw"}, "10 (00:00:00:10 @25Hz)"},
      {{"-o", "out.mxf", "--vc2", "video.vc2"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--j2c_cdci", "frame%d.j2c"}, "2 (00:00:00:02 @25Hz)"},
      {{"-t", "avid", "-o", "out", "--mjpeg21", "video.mjpeg"}, "2 (00:00:00:02 @25Hz)"},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--anc-const", "170", "--anc", "anc.bin"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--vbi-const", "170", "--vbi", "anc.bin"}, "3 (00:00:00:03 @25Hz)"},
      {{"-o", "out.mxf", "--vc3", "video.dnxhd", "--klv", "s", "--anc", "anc.klv"}, "3 (00:00:00:03 @25Hz)"},
  };
  // clang-format on
  for (const Case &c : cases) {
    string command;
    for (const string &arg : c.args) command += " " + arg;
    kiv_test::ProgramResult run = run_kivwrap(dir, c.args);
    EXPECT_EQ(run.exit_code, 0) << command << "\n" << run.err;
    EXPECT_NE(run.out.find(string("Info: Duration: ") + c.duration + "\n"), string::npos) << command << "\n" << run.out;
    EXPECT_EQ(run.err.find("ERROR"), string::npos) << command << "\n" << run.err;
  }
}
