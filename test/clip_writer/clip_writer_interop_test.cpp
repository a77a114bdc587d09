// OP-1A files of every picture kind that ffmpeg can encode, written through the clip writer
// facade from ffmpeg-made raw streams, as ffprobe, ffmpeg and mediainfo read them back.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "objects/File.h"
#include "test/support/essence_parser/jxs_codestream_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

const mxfRational RATE_25 = {25, 1};
const char HD[] = "testsrc=size=1920x1080:rate=25";
const char SD[] = "testsrc=size=720x576:rate=25";

std::string Output(const std::string &command) {
  std::string out;
  EXPECT_EQ(0, kiv_test::RunCommand(command, &out)) << command << "\n" << out;
  return out;
}

// The key=value lines of the text.
std::map<std::string, std::string> Fields(const std::string &text) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

// The last column of each packet or frame line of a framecrc or framemd5 listing.
std::vector<std::string> Hashes(const std::string &text) {
  std::vector<std::string> hashes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> columns;
    std::istringstream parts(line);
    std::string part;
    while (std::getline(parts, part, ',')) columns.push_back(part.substr(part.find_first_not_of(' ')));
    // framecrc lines of key packets end with their flags
    if (columns.size() > 6 && columns.back().rfind("F=", 0) == 0) columns.pop_back();
    if (columns.size() >= 6) hashes.push_back(columns[5]);
  }
  return hashes;
}

}  // namespace

TEST(ClipWriterInteropTest, EveryPictureKind) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  const int FRAMES = 6;
  const struct {
    const char *name;
    EssenceType type;
    const char *source;
    const char *options;
    const char *codec;   // ffprobe's codec name
    const char *format;  // mediainfo's video format; for the kinds it does not name, the labels
    int width, height;
    int display_height;      // mediainfo's height
    const char *wrapping;    // mediainfo's wrapping; empty where it does not name the label
    bool packets_unchanged;  // ffmpeg copies out the packets that went in
    // The reference frames: the raw stream decoded through this demuxer, or with null the same
    // encoding made into a NUT file, for the kinds whose raw streams ffmpeg cannot demux whole.
    const char *raw_demuxer;
  } cases[] = {
      {"dv25.dv", IEC_DV_25, SD, "-c:v dvvideo -pix_fmt yuv420p", "dvvideo", "DV", 720, 576, 576, "Frame", true, "dv"},
      {"dv50.dv", DV_50, SD, "-c:v dvvideo -pix_fmt yuv422p", "dvvideo", "DV", 720, 576, 576, "Frame", true, "dv"},
      {"dnxhd.dnxhd", VC3_1080p_1235, HD, "-c:v dnxhd -b:v 185M -pix_fmt yuv422p10le", "dnxhd", "VC-3", 1920, 1080,
       1080, "Frame", true, "dnxhd"},
      // padded to the D-10 size, so only the pictures are compared
      {"d10.m2v", D10_50, "testsrc=size=720x608:rate=25",
       "-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme -top 1 -g 1 -b:v 30M -maxrate 50M -bufsize 2000000",
       "mpeg2video", "MPEG Video", 720, 608, 576, "Frame (D-10)", false, "mpegvideo"},
      {"mpeg2lg.m2v", MPEG_2_Long_GOP_MP_HL_1920_1080p, HD, "-c:v mpeg2video -pix_fmt yuv420p -g 6 -bf 2 -b:v 20M",
       "mpeg2video", "MPEG Video", 1920, 1080, 1080, "Frame", true, "mpegvideo"},
      {"avci100.h264", AVCI_100_1080p, HD, "-c:v libx264 -pix_fmt yuv422p10le -x264-params avcintra-class=100", "h264",
       "AVC", 1920, 1080, 1080, "Frame", true, "h264"},
      {"avc.h264", AVC_High, "testsrc=size=640x360:rate=25", "-c:v libx264 -pix_fmt yuv420p -g 3 -bf 0", "h264", "AVC",
       640, 360, 360, "Frame", true, "h264"},
      {"prores.prores", RDD36_422_HQ, HD, "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le", "prores", "ProRes", 1920,
       1080, 1080, "Frame", true, nullptr},
      {"j2k.j2k", JPEG2000_CDCI, "testsrc=size=320x240:rate=25", "-c:v jpeg2000 -format j2k -pix_fmt yuv422p",
       "jpeg2000", "JPEG 2000", 320, 240, 240, "", true, nullptr},
      // rebuilt into complete sequences, so only the pictures are compared
      {"vc2.vc2", VC2, HD, "-c:v vc2 -pix_fmt yuv422p10le", "dirac", "0D01030102150100-0401020203030100", 1920, 1080,
       1080, "", false, nullptr},
      {"unc.uyvy", Unc_SD, SD, "-c:v rawvideo -pix_fmt uyvy422", "rawvideo", "YUV", 720, 576, 576, "", true, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    raw_fixture::RawFixture fixture;
    ASSERT_TRUE(raw_fixture::make_raw_fixture(std::string("interop_") + c.name, c.source, FRAMES, c.options, &fixture));
    std::vector<unsigned char> stream = kiv_test::ReadFileBytes(fixture.path);

    std::string path = kiv_test::TempPath(std::string("interop_") + c.name + ".mxf");
    {
      ASSERT_TRUE(ClipWriterTrack::IsSupported(OP1A_CLIP_TYPE, c.type, RATE_25));
      std::unique_ptr<ClipWriter> clip(
          ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), RATE_25));
      clip->CreateTrack(c.type);
      clip->PrepareWrite();
      size_t offset = 0;
      for (uint32_t size : fixture.packet_sizes) {
        ASSERT_LE(offset + size, stream.size());
        clip->WriteSamples(0, stream.data() + offset, size, 1);
        offset += size;
      }
      clip->CompleteWrite();
      EXPECT_EQ(FRAMES, clip->GetDuration());
    }

    std::string probe_text = Output(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=nw=1 '" +
        path + "'");
    // nothing but the fields: ffprobe reports no error
    EXPECT_EQ(std::string::npos, probe_text.find('[')) << probe_text;
    std::map<std::string, std::string> probe = Fields(probe_text);
    EXPECT_EQ(c.codec, probe["codec_name"]);
    EXPECT_EQ(std::to_string(c.width), probe["width"]);
    EXPECT_EQ(std::to_string(c.height), probe["height"]);
    EXPECT_EQ("25/1", probe["r_frame_rate"]);
    EXPECT_EQ(std::to_string(FRAMES), probe["nb_read_frames"]);

    std::string info = Output(
        "mediainfo --Inform='General;Profile=%Format_Profile%\\n' --Inform='Video;Format=%Format%\\n"
        "Width=%Width%\\nHeight=%Height%\\nFrames=%FrameCount%\\nWrapping=%Format_Settings_Wrapping%"
        "\\n' '" +
        path + "'");
    std::map<std::string, std::string> fields = Fields(info);
    EXPECT_EQ(c.format, fields["Format"]) << info;
    EXPECT_EQ(std::to_string(c.width), fields["Width"]) << info;
    EXPECT_EQ(std::to_string(c.display_height), fields["Height"]) << info;
    EXPECT_EQ(std::to_string(FRAMES), fields["Frames"]) << info;
    EXPECT_EQ(c.wrapping, fields["Wrapping"]) << info;

    if (c.packets_unchanged) {
      std::vector<unsigned char> crc = kiv_test::ReadFileBytes(fixture.path + ".crc");
      std::vector<std::string> input = Hashes(std::string(crc.begin(), crc.end()));
      EXPECT_EQ(input, Hashes(Output("ffmpeg -v error -i '" + path + "' -map 0:v -c copy -f framecrc -")));
    }
    std::string reference_input;
    if (c.raw_demuxer) {
      reference_input = std::string("-f ") + c.raw_demuxer + " -i '" + fixture.path + "'";
    } else {
      std::string nut = fixture.path + ".nut";
      Output("ffmpeg -v error -y -f lavfi -i " + std::string(c.source) + " -frames:v " + std::to_string(FRAMES) +
             " -map 0:v " + c.options + " -threads 1 '" + nut + "'");
      reference_input = "-i '" + nut + "'";
    }
    std::vector<std::string> decoded = Hashes(Output("ffmpeg -v error -i '" + path + "' -map 0:v -f framemd5 -"));
    EXPECT_EQ(Hashes(Output("ffmpeg -v error " + reference_input + " -map 0:v -f framemd5 -")), decoded);
    EXPECT_EQ((size_t)FRAMES, decoded.size());
  }
}

// JPEG XS, which ffmpeg neither encodes nor decodes, from hand-made codestreams: neither tool
// names the format (mediainfo gives the container and coding labels), both read the size, the
// rate and the frame count.
TEST(ClipWriterInteropTest, JPEGXSFromHandMadeCodestreams) {
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  coded_stream_test::JXSCodestream codestream;
  std::vector<uint8_t> frame = codestream.Build();
  std::string path = kiv_test::TempPath("interop_jxs.mxf");
  {
    std::unique_ptr<ClipWriter> clip(
        ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), RATE_25));
    clip->CreateTrack(JPEGXS_CDCI);
    clip->PrepareWrite();
    for (int i = 0; i < 3; i++) clip->WriteSamples(0, frame.data(), (uint32_t)frame.size(), 1);
    clip->CompleteWrite();
  }
  EXPECT_EQ("Format=0D01030102210100-0401020203080100\nWidth=1920\nHeight=1080\nFrames=3\n\n",
            Output("mediainfo --Inform='Video;Format=%Format%\\nWidth=%Width%\\nHeight=%Height%\\n"
                   "Frames=%FrameCount%\\n' '" +
                   path + "'"));
  EXPECT_EQ("width=1920\nheight=1080\nr_frame_rate=25/1\nduration_ts=3\n",
            Output("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate,duration_ts "
                   "-of default=nw=1 '" +
                   path + "'"));
}
