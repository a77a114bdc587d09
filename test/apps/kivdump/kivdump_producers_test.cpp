#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/mxf_set_items.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/mxf_reader/clip_vbe_file_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef vector<unsigned char> Bytes;

// BUILT: made by build_file from the row's name, as other tools write such files
enum Tool { FFMPEG, GSTREAMER, KIVWRAP, BUILT };

// An intact file of one producer: how it is made in the work directory and the files read.
struct Producer {
  const char *name;
  Tool tool;
  // the arguments of ffmpeg or kivwrap, or the gst-launch-1.0 pipeline
  string make;
  vector<string> files;
  // D-10 AES3 sound, compared per channel (kivdump --deint)
  bool deinterleave;
  // a file still open when written (to a pipe): it reads whole, but no check can call it complete
  bool growing;
  // what is done to the file once made, as another producer would have written it
  void (*finish)(Bytes *bytes) = nullptr;
  // outputs (by their names after the prefix) that hold an input file's bytes, where ffmpeg
  // demuxes nothing to compare
  vector<pair<string, string>> input_files = {};
};

struct Mode {
  const char *name;
  vector<string> args;
  bool from_stdin;
  bool checks;
};

// the three reads, each with and without the checks of the end and of completeness
const Mode MODES[] = {
    {"index", {}, false, false},
    {"index-checked", {}, false, true},
    {"walked", {"--disable-indexing-file"}, false, false},
    {"walked-checked", {"--disable-indexing-file"}, false, true},
    {"stdin", {}, true, false},
    {"stdin-checked", {}, true, true},
};

const char VIDEO_1080I[] =
    "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
    "-flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M -bufsize 17825792 "
    "-f mpeg2video lg.m2v";
const char D10_OPTIONS[] =
    "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 30M -minrate 30M -maxrate 30M -bufsize 1200000 "
    "-rc_init_occupancy 1200000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
    "-flags +ildct+low_delay -top 1 ";
const char SMALL[] = "-f lavfi -i testsrc=size=320x240:rate=25 ";
const char SINE[] = "-f lavfi -i sine=sample_rate=48000 ";
const char SINE2[] = "-f lavfi -i sine=frequency=600:sample_rate=48000 ";
const char GST_SINE[] = "audiotestsrc num-buffers=5 samplesperbuffer=1920 ! audio/x-raw,rate=48000,";
// 10 frames of picture beside sound of another length
const char GST_RGB_10[] =
    "videotestsrc num-buffers=10 ! video/x-raw,width=64,height=48,framerate=25/1,format=RGB ! m. ";
const char GST_MPEG2_10[] =
    "videotestsrc num-buffers=10 ! video/x-raw,width=720,height=576,framerate=25/1,format=I420 ! mpeg2enc ! "
    "mpegvideoparse ! m. ";

// A set of a class that our data model does not know, referenced from the RGBA descriptor's
// SubDescriptors, as other vendors' files hold: the set follows the descriptor, and the fill after
// the header metadata gives up the bytes, so that every offset of the file stays.
void add_set_of_other_vendor(Bytes *bytes, const Bytes &set_key) {
  const Bytes PRIMER_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x05, 0x01};
  const Bytes RGBA_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                          0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x29, 0x00};
  const Bytes SUB_DESCRIPTORS = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x09,
                                 0x06, 0x01, 0x01, 0x04, 0x06, 0x10, 0x00, 0x00};
  const Bytes FILL_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02,
                          0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};
  Bytes uid;
  for (unsigned char b = 0xa0; b < 0xb0; b++) uid.push_back(b);
  Bytes out;
  size_t patched = 0, pending = 0, sub_tag = 0x10000;
  for (size_t pos = 0; pos + 17 <= bytes->size();) {
    size_t llen;
    uint64_t length = kiv_test::BerLength(*bytes, pos + 16, &llen);
    size_t value = pos + 16 + llen, end = value + (size_t)length;
    ASSERT_LE(end, bytes->size());
    Bytes key(bytes->begin() + pos, bytes->begin() + pos + 16);
    Bytes klv(bytes->begin() + pos, bytes->begin() + end);
    if (equal(PRIMER_KEY.begin(), PRIMER_KEY.end(), key.begin())) {
      for (size_t entry = value + 8; entry + 18 <= end; entry += 18) {
        if (equal(SUB_DESCRIPTORS.begin(), SUB_DESCRIPTORS.end(), bytes->begin() + entry + 2))
          sub_tag = (size_t)((*bytes)[entry] << 8 | (*bytes)[entry + 1]);
      }
    } else if (key == RGBA_KEY) {
      Bytes items;
      for (size_t item = value; item + 4 <= end;) {
        size_t tag = (size_t)((*bytes)[item] << 8 | (*bytes)[item + 1]);
        size_t size = (size_t)((*bytes)[item + 2] << 8 | (*bytes)[item + 3]);
        Bytes item_value(bytes->begin() + item + 4, bytes->begin() + item + 4 + size);
        if (tag == sub_tag) {
          item_value[3]++;
          item_value.insert(item_value.end(), uid.begin(), uid.end());
        }
        items.insert(items.end(), {(unsigned char)(tag >> 8), (unsigned char)tag,
                                   (unsigned char)(item_value.size() >> 8), (unsigned char)item_value.size()});
        items.insert(items.end(), item_value.begin(), item_value.end());
        item += 4 + size;
      }
      klv = RGBA_KEY;
      klv.insert(klv.end(), {0x83, 0x00, (unsigned char)(items.size() >> 8), (unsigned char)items.size()});
      klv.insert(klv.end(), items.begin(), items.end());
      klv.insert(klv.end(), set_key.begin(), set_key.end());
      klv.insert(klv.end(), {0x83, 0x00, 0x00, 0x14, 0x3c, 0x0a, 0x00, 0x10});
      klv.insert(klv.end(), uid.begin(), uid.end());
      pending = klv.size() - (end - pos);
      patched++;
    } else if (pending > 0 && key == FILL_KEY) {
      ASSERT_GE(length, pending);
      size_t fill = (size_t)length - pending;
      klv = FILL_KEY;
      klv.insert(klv.end(), {0x83, (unsigned char)(fill >> 16), (unsigned char)(fill >> 8), (unsigned char)fill});
      klv.resize(klv.size() + fill, 0);
      pending = 0;
    }
    out.insert(out.end(), klv.begin(), klv.end());
    pos = end;
  }
  ASSERT_GT(patched, 0u);
  ASSERT_EQ(pending, 0u);
  ASSERT_EQ(out.size(), bytes->size());
  bytes->swap(out);
}

void add_private_set(Bytes *bytes) {
  add_set_of_other_vendor(
      bytes, {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x05, 0x0e, 0x09, 0x06, 0x07, 0x01, 0x01, 0x01, 0x03});
}

void add_aces_sub_descriptor(Bytes *bytes) {
  add_set_of_other_vendor(
      bytes, {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x79, 0x00});
}

vector<Producer> producers() {
  const string opatom_video = "-t 0.12 -f mxf_opatom";
  return {
      // ffmpeg, OP-1A
      {"ffmpeg-mpeg2-lgop",
       FFMPEG,
       string(SMALL) + SINE + "-t 0.32 -c:v mpeg2video -g 4 -bf 2 -c:a pcm_s16le -f mxf",
       {},
       false,
       false},
      {"ffmpeg-mpeg2-intra",
       FFMPEG,
       string(SMALL) + SINE + "-t 0.12 -c:v mpeg2video -g 1 -c:a pcm_s16le -f mxf",
       {},
       false,
       false},
      {"ffmpeg-dv",
       FFMPEG,
       string("-f lavfi -i testsrc=size=720x576:rate=25 ") + SINE +
           "-t 0.12 -pix_fmt yuv420p -c:v dvvideo -c:a pcm_s16le -f mxf",
       {},
       false,
       false},
      {"ffmpeg-dnxhd",
       FFMPEG,
       string("-f lavfi -i testsrc=size=1280x720:rate=50 ") + SINE +
           "-t 0.06 -c:v dnxhd -b:v 90M -pix_fmt yuv422p -c:a pcm_s24le -f mxf",
       {},
       false,
       false},
      {"ffmpeg-dnxhr",
       FFMPEG,
       string("-f lavfi -i testsrc=size=256x144:rate=25 ") + SINE +
           "-t 0.12 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s16le -f mxf",
       {},
       false,
       false},
      {"ffmpeg-avc", FFMPEG, string(SMALL) + "-t 0.2 -c:v libx264 -g 3 -bf 1 -f mxf", {}, false, false},
      {"ffmpeg-j2k",
       FFMPEG,
       "-f lavfi -i testsrc=size=160x120:rate=25 -t 0.12 -c:v libopenjpeg -f mxf",
       {},
       false,
       false},
      {"ffmpeg-pcm-tracks",
       FFMPEG,
       string(SMALL) + SINE + SINE2 + SINE +
           "-t 0.2 -map 0:v -map 1:a -map 2:a -map 3:a -c:v mpeg2video -c:a:0 pcm_s16le -c:a:1 pcm_s24le "
           "-c:a:2 pcm_s24le -ac:a:2 2 -f mxf",
       {},
       false,
       false},
      {"ffmpeg-pipe",
       FFMPEG,
       string(SMALL) + SINE + "-t 0.2 -c:v mpeg2video -c:a pcm_s16le -f mxf pipe:1 >",
       {},
       false,
       true},
      // ffmpeg, D-10 (four channels of 16 bits, one of 24)
      {"ffmpeg-d10",
       FFMPEG,
       string("-f lavfi -i testsrc=size=720x608:rate=25 ") + SINE + "-t 0.12 " + D10_OPTIONS +
           "-c:a pcm_s16le -d10_channelcount 4 -f mxf_d10",
       {},
       true,
       false},
      {"ffmpeg-d10-mono24",
       FFMPEG,
       string("-f lavfi -i testsrc=size=720x608:rate=25 ") + SINE + "-t 0.12 " + D10_OPTIONS +
           "-c:a pcm_s24le -f mxf_d10",
       {},
       true,
       false},
      // ffmpeg, OP-Atom
      {"ffmpeg-opatom-dnxhd",
       FFMPEG,
       "-f lavfi -i testsrc=size=1280x720:rate=50 -t 0.06 -c:v dnxhd -b:v 90M -pix_fmt yuv422p -f mxf_opatom",
       {},
       false,
       false},
      {"ffmpeg-opatom-dv",
       FFMPEG,
       "-f lavfi -i testsrc=size=720x576:rate=25 -pix_fmt yuv420p -c:v dvvideo " + opatom_video,
       {},
       false,
       false},
      {"ffmpeg-opatom-mpeg2", FFMPEG, string(SMALL) + "-c:v mpeg2video " + opatom_video, {}, false, false},
      {"ffmpeg-opatom-j2k",
       FFMPEG,
       "-f lavfi -i testsrc=size=160x120:rate=25 -c:v libopenjpeg " + opatom_video,
       {},
       false,
       false},
      // a long GOP clip cut by frame count after a frame stored ahead of its display: ffmpeg's
      // index gives the last edit unit a temporal offset past the clip
      {"ffmpeg-opatom-mpeg2-lgop-cut",
       FFMPEG,
       "-f mpegvideo -r 25 -i cut.m2v -frames:v 14 -c copy -f mxf_opatom",
       {},
       false,
       false},
      {"ffmpeg-opatom-pcm25", FFMPEG, string(SINE) + "-t 0.2 -c:a pcm_s16le -f mxf_opatom", {}, false, false},
      {"ffmpeg-opatom-pcm2997",
       FFMPEG,
       string(SINE) + "-t 0.2 -c:a pcm_s16le -mxf_audio_edit_rate 30000/1001 -f mxf_opatom",
       {},
       false,
       false},
      {"ffmpeg-opatom-pcm50",
       FFMPEG,
       string(SINE) + "-t 0.2 -c:a pcm_s24le -mxf_audio_edit_rate 50 -f mxf_opatom",
       {},
       false,
       false},
      // written to a pipe: an element of length 0 before the samples, and a footer index of 0 edit units
      {"ffmpeg-opatom-pcm-pipe",
       FFMPEG,
       string(SINE) + "-t 0.2 -c:a pcm_s16le -f mxf_opatom pipe:1 >",
       {},
       false,
       true},
      // a streaming writer's header partition pack, FooterPartition 0, before a JPEG 2000 clip
      {"opatom-j2k-no-footer-position", BUILT, "", {}, false, false},
      // IMF S-ADM sound: a clip-wrapped MGA element of 10 edit units of unequal sizes, its VBE
      // index in the footer
      {"mga-clip-vbe", BUILT, "", {}, false, false},
      // GStreamer
      {"gst-mpeg2-pcm",
       GSTREAMER,
       string("videotestsrc num-buffers=5 ! video/x-raw,width=720,height=576,framerate=25/1,format=I420 ! mpeg2enc ! "
              "mpegvideoparse ! m. ") +
           GST_SINE + "format=S16LE,channels=2 ! m.",
       {},
       false,
       false},
      {"gst-dv-pcm",
       GSTREAMER,
       string("filesrc location=in.dv blocksize=144000 ! "
              "video/x-dv,systemstream=true,width=720,height=576,framerate=25/1,pixel-aspect-ratio=16/15 ! m. ") +
           GST_SINE + "format=S24LE,channels=1 ! m.",
       {},
       false,
       false},
      {"gst-j2k",
       GSTREAMER,
       "videotestsrc num-buffers=3 ! video/x-raw,width=160,height=120,framerate=25/1 ! openjpegenc ! m.",
       {},
       false,
       false},
      {"gst-vc3",
       GSTREAMER,
       "videotestsrc num-buffers=2 ! video/x-raw,width=1920,height=1080,framerate=25/1,format=Y42B ! "
       "avenc_dnxhd bitrate=36000000 ! m.",
       {},
       false,
       false},
      {"gst-audio-one", GSTREAMER, string(GST_SINE) + "format=S24LE,channels=2 ! m.", {}, false, false},
      // sound that ends inside the last edit unit: 11,520 samples at 10 edit units a second, and
      // 8,840 samples beside 5 frames of picture
      {"gst-audio-short-last",
       GSTREAMER,
       "audiotestsrc num-buffers=6 samplesperbuffer=1920 ! audio/x-raw,format=S24LE,rate=48000,channels=2 ! m.",
       {},
       false,
       false},
      {"gst-mpeg2-pcm-short-last",
       GSTREAMER,
       "videotestsrc num-buffers=5 ! video/x-raw,width=720,height=576,framerate=25/1,format=I420 ! mpeg2enc ! "
       "mpegvideoparse ! m. audiotestsrc num-buffers=5 samplesperbuffer=1768 ! "
       "audio/x-raw,format=S16LE,rate=48000,channels=2 ! m.",
       {},
       false,
       false},
      // sound longer than the picture, by whole edit units and by a ragged amount: mxfmux indexes
      // the picture's edit units and writes the rest of the sound in packages of its own after them
      {"gst-rgb-pcm-sound-longer",
       GSTREAMER,
       string(GST_RGB_10) + "audiotestsrc num-buffers=15 samplesperbuffer=1920 ! "
                            "audio/x-raw,format=S16LE,rate=48000,channels=2 ! queue ! m.",
       {},
       false,
       false},
      {"gst-rgb-pcm-sound-longer-ragged",
       GSTREAMER,
       string(GST_RGB_10) + "audiotestsrc num-buffers=13 samplesperbuffer=1700 ! "
                            "audio/x-raw,format=S16LE,rate=48000,channels=2 ! queue ! m.",
       {},
       false,
       false},
      {"gst-mpeg2-pcm-sound-longer",
       GSTREAMER,
       string(GST_MPEG2_10) + "audiotestsrc num-buffers=15 samplesperbuffer=1920 ! "
                              "audio/x-raw,format=S16LE,rate=48000,channels=2 ! queue ! m.",
       {},
       false,
       false},
      {"gst-mpeg2-pcm-sound-longer-ragged",
       GSTREAMER,
       string(GST_MPEG2_10) + "audiotestsrc num-buffers=13 samplesperbuffer=1700 ! "
                              "audio/x-raw,format=S16LE,rate=48000,channels=2 ! queue ! m.",
       {},
       false,
       false},
      // sound that ends inside an edit unit before the picture ends: the short element is its
      // track's last, and picture packages follow it (GStreamer's UYVY has no pixel format that
      // ffmpeg knows, so RGB stands for uncompressed picture)
      {"gst-rgb-pcm-sound-shorter",
       GSTREAMER,
       string(GST_RGB_10) + "audiotestsrc num-buffers=5 samplesperbuffer=1000 ! "
                            "audio/x-raw,format=S16LE,rate=48000,channels=2 ! queue ! m.",
       {},
       false,
       false},
      {"gst-rgb-pcm24-sound-shorter",
       GSTREAMER,
       string(GST_RGB_10) + "audiotestsrc num-buffers=7 samplesperbuffer=1500 ! "
                            "audio/x-raw,format=S24LE,rate=48000,channels=1 ! queue ! m.",
       {},
       false,
       false},
      {"gst-mpeg2-pcm-sound-shorter",
       GSTREAMER,
       string(GST_MPEG2_10) + "audiotestsrc num-buffers=5 samplesperbuffer=1000 ! "
                              "audio/x-raw,format=S16LE,rate=48000,channels=2 ! queue ! m.",
       {},
       false,
       false},
      {"gst-mpeg2-pcm24-sound-shorter",
       GSTREAMER,
       string(GST_MPEG2_10) + "audiotestsrc num-buffers=7 samplesperbuffer=1500 ! "
                              "audio/x-raw,format=S24LE,rate=48000,channels=1 ! queue ! m.",
       {},
       false,
       false},
      {"gst-audio-two",
       GSTREAMER,
       string(GST_SINE) + "format=S16LE,channels=1 ! m. " + GST_SINE + "format=S16LE,channels=1 ! m.",
       {},
       false,
       false},
      // kivwrap: every clip kind, single pass, Avid
      {"kivwrap-op1a", KIVWRAP, "-t op1a --mpeg2lg lg.m2v --wave a.wav --wave b.wav", {}, false, false},
      {"kivwrap-op1a-dv", KIVWRAP, "-t op1a --dv in.dv --wave b.wav", {}, false, false},
      {"kivwrap-op1a-vc3", KIVWRAP, "-t op1a --vc3 in.dnxhd --wave a.wav", {}, false, false},
      {"kivwrap-op1a-clip", KIVWRAP, "-t op1a --clip-wrap --wave b.wav", {}, false, false},
      {"kivwrap-op1a-single-pass", KIVWRAP, "-t op1a --single-pass --mpeg2lg lg.m2v --wave a.wav", {}, false, false},
      {"kivwrap-d10", KIVWRAP, "-t d10 --d10 d10.m2v --wave a.wav --wave a.wav", {}, true, false},
      {"kivwrap-rdd9", KIVWRAP, "-t rdd9 --mpeg2lg lg.m2v --wave a.wav --wave a.wav", {}, false, false},
      {"kivwrap-as11op1a",
       KIVWRAP,
       "-t as11op1a --dm-file as11 core.txt --mpeg2lg lg.m2v --wave a.wav",
       {},
       false,
       false},
      {"kivwrap-as11d10", KIVWRAP, "-t as11d10 --dm-file as11 core.txt --d10 d10.m2v --wave a.wav", {}, true, false},
      {"kivwrap-as11rdd9",
       KIVWRAP,
       "-t as11rdd9 --dm-file as11 core.txt --mpeg2lg lg.m2v --wave a.wav",
       {},
       false,
       false},
      {"kivwrap-as10", KIVWRAP, "-t as10 --shim-name HIGH_HD_2014 --mpeg2lg lg.m2v --wave a.wav", {}, false, false},
      {"kivwrap-imf", KIVWRAP, "-t imf --mpeg2lg lg.m2v --wave a.wav", {}, false, false},
      {"kivwrap-as02",
       KIVWRAP,
       "-t as02 --dv in.dv --wave a.wav",
       {"kivwrap-as02/media/kivwrap-as02_v0.mxf", "kivwrap-as02/media/kivwrap-as02_a0.mxf"},
       false,
       false},
      {"kivwrap-avid-dnxhr",
       KIVWRAP,
       "-t avid --vc3 in.dnxhr --wave a.wav",
       {"kivwrap-avid-dnxhr_v1.mxf", "kivwrap-avid-dnxhr_a1.mxf"},
       false,
       false},
      // a set of another vendor's class named by a descriptor's SubDescriptors
      {"kivwrap-j2k-private-set", KIVWRAP, "-t op1a --j2c_rgba j%d.j2c", {}, false, false, add_private_set},
      {"kivwrap-j2k-aces-set", KIVWRAP, "-t op1a --j2c_rgba j%d.j2c", {}, false, false, add_aces_sub_descriptor},
      // timed text alone: the document and its resource in generic stream partitions
      {"kivwrap-timed-text",
       KIVWRAP,
       "--dur 6 --tt manifest.txt",
       {},
       false,
       false,
       nullptr,
       {{"_d0.xml", "doc.xml"}, {"_d0_12.raw", "font.bin"}}},
      // timed text beside picture: its partitions lie before the essence's, which a pipe passes
      // first; AVC-Intra has its first frame read for track information too
      {"kivwrap-timed-text-mpeg2lg",
       KIVWRAP,
       "-t op1a --mpeg2lg lg.m2v --tt manifest.txt",
       {},
       false,
       false,
       nullptr,
       {{"_d0.xml", "doc.xml"}, {"_d0_12.raw", "font.bin"}}},
      {"kivwrap-timed-text-avci",
       KIVWRAP,
       "-t op1a --avci100_1080p avci.h264 --tt manifest.txt",
       {},
       false,
       false,
       nullptr,
       {{"_d0.xml", "doc.xml"}, {"_d0_12.raw", "font.bin"}}},
      {"kivwrap-avid",
       KIVWRAP,
       "-t avid --vc3 in.dnxhd --wave a.wav --wave b.wav",
       {"kivwrap-avid_v1.mxf", "kivwrap-avid_a1.mxf", "kivwrap-avid_a2.mxf"},
       false,
       false},
  };
}

// The inputs of kivwrap and GStreamer, made once: 1080i long GOP, DV, 1080p DNxHD, a small DNxHR,
// 1080p AVC-Intra 100 and D-10 50 of 3 to 6 frames, a mono 16-bit and a stereo 24-bit WAVE, an
// AS-11 core framework, and 576i long GOP for ffmpeg to cut.
string make_inputs() {
  string dir = kiv_test::MakeWorkDir(
      {VIDEO_1080I, "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 5 -pix_fmt yuv420p -c:v dvvideo -f dv in.dv",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 -c:v dnxhd -b:v 36M -pix_fmt yuv422p -f dnxhd in.dnxhd",
       "-f lavfi -i testsrc=size=256x144:rate=25 -frames:v 3 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -f dnxhd "
       "in.dnxhr",
       "-f lavfi -i sine=sample_rate=48000 -t 0.12 -c:a pcm_s16le a.wav",
       "-f lavfi -i testsrc2=s=720x576:r=25:d=1 -c:v mpeg2video -pix_fmt yuv422p -b:v 20M -g 12 -bf 2 "
       "-flags +ildct+ilme -top 1 -f mpeg2video cut.m2v",
       "-f lavfi -i sine=frequency=300:sample_rate=48000 -t 0.12 -ac 2 -c:a pcm_s24le b.wav",
       "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 3 -pix_fmt rgb24 -c:v libopenjpeg -format j2k "
       "-start_number 0 j%d.j2c",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 -c:v libx264 -pix_fmt yuv422p10le "
       "-x264-params avcintra-class=100 -f h264 avci.h264"});
  Bytes d10;
  for (const Bytes &frame : kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 3, dir))
    d10.insert(d10.end(), frame.begin(), frame.end());
  kiv_test::WriteFileBytes(dir + "/d10.m2v", d10);
  const string core =
      "SeriesTitle: S\nProgrammeTitle: P\nEpisodeTitleNumber: E\nShimName: UK DPP HD\nShimVersion: 1.1\n"
      "AudioTrackLayout: 1\nPrimaryAudioLanguage: eng\nClosedCaptionsPresent: false\n";
  kiv_test::WriteFileBytes(dir + "/core.txt", Bytes(core.begin(), core.end()));
  const string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\"><body><div>"
      "<p begin=\"00:00:00.000\" end=\"00:00:00.100\">Words</p></div></body></tt>\n";
  kiv_test::WriteFileBytes(dir + "/doc.xml", Bytes(document.begin(), document.end()));
  Bytes font;
  for (int i = 0; i < 3001; i++) font.push_back((unsigned char)(i * 7));
  kiv_test::WriteFileBytes(dir + "/font.bin", font);
  const string manifest =
      "file: doc.xml\nencoding: UTF-8\nprofile: imsc1/text\nresource_file: font.bin\n"
      "resource_id: 0102030405060708090a0b0c0d0e0f10\nmime_type: application/x-font-opentype\n";
  kiv_test::WriteFileBytes(dir + "/manifest.txt", Bytes(manifest.begin(), manifest.end()));
  return dir;
}

// The essence of the built files that ffmpeg cannot demux, by row name.
map<string, map<string, Bytes>> &built_essence() {
  static map<string, map<string, Bytes>> essence;
  return essence;
}

// Makes a BUILT row's file; false (after a failure) when it cannot.
bool build_file(const string &dir, const Producer &producer) {
  string name = string(producer.name);
  string path = dir + "/" + name + ".mxf";
  if (name == "mga-clip-vbe") {
    built_essence()[name]["_a0.raw"] =
        kiv_test::WriteMGAClipFile(path, {1200, 980, 1500, 6, 1200, 1206, 642, 2000, 78, 1104});
    return true;
  }
  // ffmpeg's OP-Atom clip with the header partition pack's FooterPartition (at byte 24 of its
  // value) cleared
  string output;
  int status = kiv_test::RunCommand("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                                        "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 3 -c:v libopenjpeg "
                                        "-f mxf_opatom '" +
                                        name + ".mxf'",
                                    &output);
  EXPECT_EQ(status, 0) << output;
  Bytes bytes = kiv_test::ReadFileBytes(path);
  size_t llen;
  kiv_test::BerLength(bytes, 16, &llen);
  if (status != 0 || bytes.size() < 16 + llen + 32) return false;
  fill(bytes.begin() + 16 + llen + 24, bytes.begin() + 16 + llen + 32, 0);
  kiv_test::WriteFileBytes(path, bytes);
  return true;
}

// Makes the producer's file; false (after a failure) when it cannot.
bool make_file(const string &dir, const Producer &producer) {
  if (producer.tool == BUILT) return build_file(dir, producer);
  string name = string(producer.name) + ".mxf";
  string command = "cd '" + dir + "' && ";
  if (producer.tool == FFMPEG) {
    command += kiv_test::FFMPEG_COMMAND + producer.make + " " + name;
  } else if (producer.tool == GSTREAMER) {
    command += "gst-launch-1.0 -q mxfmux name=m ! filesink location=" + name + " " + producer.make;
  } else {
    string out = producer.files.empty() ? name : string(producer.name);
    command += string(KIVWRAP_PATH) + " -o " + out + " " + producer.make;
  }
  string output;
  int status = kiv_test::RunCommand(command, &output);
  EXPECT_EQ(status, 0) << command << "\n" << output;
  if (status != 0 || !producer.finish) return status == 0;
  Bytes bytes = kiv_test::ReadFileBytes(dir + "/" + name);
  producer.finish(&bytes);
  kiv_test::WriteFileBytes(dir + "/" + name, bytes);
  return !::testing::Test::HasFatalFailure();
}

vector<string> split(const string &text, char separator) {
  vector<string> fields;
  string field;
  istringstream in(text);
  while (getline(in, field, separator)) fields.push_back(field);
  return fields;
}

// What ffmpeg demuxes from the file, one entry per kivdump output file name (after the prefix):
// each video stream's elements, each sound stream's samples, split per channel where
// de-interleaved. ffprobe's errors about the file (its output takes them) are no stream lines.
map<string, Bytes> ffmpeg_demux(const string &dir, const string &file, bool deinterleave) {
  map<string, Bytes> essence;
  string streams;
  kiv_test::RunCommand("cd '" + dir +
                           "' && ffprobe -v fatal -show_entries stream=codec_type,codec_name,channels -of "
                           "csv=p=0 '" +
                           file + "'",
                       &streams);
  size_t video = 0, sound = 0, index = 0;
  for (const string &line : split(streams, '\n')) {
    vector<string> fields = split(line, ',');
    if (fields.size() < 2) continue;
    string stream = to_string(index++);
    string out = dir + "/demux.raw";
    if (fields[1] == "video") {
      kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND + "-i '" + file + "' -map 0:" + stream +
                      " -c copy -f rawvideo demux.raw");
      essence["_v" + to_string(video++) + ".raw"] = kiv_test::ReadFileBytes(out);
    } else if (fields[1] == "audio" && fields[0].compare(0, 4, "pcm_") == 0 && fields.size() >= 3) {
      string format = fields[0].substr(4);
      kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND + "-i '" + file + "' -map 0:" + stream +
                      " -c copy -f " + format + " demux.raw");
      Bytes samples = kiv_test::ReadFileBytes(out);
      string track = "_a" + to_string(sound++);
      size_t channels = (size_t)stoul(fields[2]);
      if (!deinterleave) {
        essence[track + ".raw"] = samples;
        continue;
      }
      size_t sample_size = format == "s24le" ? 3 : (format == "s32le" ? 4 : 2);
      for (size_t c = 0; c < channels; c++) {
        Bytes &channel = essence[track + "_" + to_string(c) + ".raw"];
        for (size_t pos = c * sample_size; pos + sample_size <= samples.size(); pos += channels * sample_size)
          channel.insert(channel.end(), samples.begin() + pos, samples.begin() + pos + sample_size);
      }
    } else if (fields[1] == "subtitle") {
      // timed text: compared with the input files
    } else if (fields[0] != "unknown") {
      // ffmpeg shows the tracks in other files of an OP-Atom clip as data of an unknown codec
      ADD_FAILURE() << file << ": stream " << line << " is no kind this test compares";
    }
  }
  return essence;
}

ProgramResult run_kivdump(const string &dir, const string &file, const Producer &producer, const Mode &mode,
                          const string &prefix) {
  vector<string> args = {"-p", prefix};
  if (mode.checks && !producer.growing) args.insert(args.end(), {"--check-end", "--check-complete"});
  if (producer.deinterleave) args.push_back("--deint");
  args.insert(args.end(), mode.args.begin(), mode.args.end());
  if (!mode.from_stdin) {
    args.push_back(file);
    return kiv_test::RunInWorkDir(KIVDUMP_PATH, dir, args);
  }
  // through a pipe, as a stream that cannot seek
  string command = "(cd '" + dir + "' && cat '" + file + "' | " + KIVDUMP_PATH;
  for (const string &arg : args) command += " '" + arg + "'";
  command += " - > .capture/stdout 2> .capture/stderr)";
  ProgramResult result;
  result.exit_code = kiv_test::RunCommand(command);
  result.out = kiv_test::ReadFileText(dir + "/.capture/stdout");
  result.err = kiv_test::ReadFileText(dir + "/.capture/stderr");
  return result;
}

// What is wrong with one read, empty when nothing.
string judge(const ProgramResult &result, const map<string, Bytes> &expected, const map<string, Bytes> &ours) {
  ostringstream wrong;
  if (result.exit_code != 0) {
    wrong << "exit " << result.exit_code << ":";
    for (const string &line : split(result.err, '\n')) {
      if (line.compare(0, 7, "ERROR: ") == 0) wrong << " " << line.substr(7) << ";";
    }
    return wrong.str();
  }
  for (const auto &track : expected) {
    auto found = ours.find(track.first);
    if (found == ours.end())
      wrong << "no " << track.first << "; ";
    else if (found->second != track.second)
      wrong << track.first << " of " << found->second.size() << " bytes differs from ffmpeg's " << track.second.size()
            << "; ";
  }
  for (const auto &file : ours) {
    if (!expected.count(file.first)) wrong << file.first << " that ffmpeg does not demux; ";
  }
  return wrong.str();
}

}  // namespace

// Every intact file of every producer reads with exit 0 in every mode, with every track's essence
// what ffmpeg demuxes from it; the checks pass too (except on a file written to a pipe, which no
// check can call complete).
TEST(KivdumpProducers, IntactFilesReadAlikeInEveryMode) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  bool have_gstreamer = kiv_test::HaveRequiredTool("gst-launch-1.0");
  string dir = make_inputs();
  size_t rows_read = 0;
  for (const Producer &producer : producers()) {
    SCOPED_TRACE(producer.name);
    if (producer.tool == GSTREAMER && !have_gstreamer) continue;
    if (!make_file(dir, producer)) continue;
    vector<string> files = producer.files;
    if (files.empty()) files.push_back(string(producer.name) + ".mxf");
    for (size_t f = 0; f < files.size(); f++) {
      SCOPED_TRACE(files[f]);
      auto built = built_essence().find(producer.name);
      map<string, Bytes> expected =
          built != built_essence().end() ? built->second : ffmpeg_demux(dir, files[f], producer.deinterleave);
      for (const auto &input : producer.input_files)
        expected[input.first] = kiv_test::ReadFileBytes(dir + "/" + input.second);
      EXPECT_FALSE(expected.empty());
      for (const Mode &mode : MODES) {
        string row =
            (files.size() > 1 ? files[f].substr(files[f].rfind('/') + 1) : string(producer.name)) + "/" + mode.name;
        string prefix = "out" + to_string(f) + "_" + mode.name;
        kiv_test::RunCommand("cd '" + dir + "' && rm -f " + prefix + "_*");
        ProgramResult result = run_kivdump(dir, files[f], producer, mode, prefix);
        string wrong = judge(result, expected, kiv_test::EssenceOutputs(dir, prefix));
        EXPECT_TRUE(wrong.empty()) << row << ": " << wrong << "\n" << result.err;
        rows_read++;
      }
    }
  }
  cout << rows_read << " rows read alike\n";
}
