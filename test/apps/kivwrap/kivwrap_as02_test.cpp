/*
 * Makes small inputs with ffmpeg in a work directory, wraps them with kivwrap and compares the
 * bundle with what other tools read from it. The helpers run the program, run shell pipelines and
 * turn manifest.xml into a map from path to a line of text. A test first requires exit code 0,
 * then hashes or probes the files of the bundle. Checksums are computed from the files at run
 * time, while names, codecs and frame counts are literals fixed by the input settings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/test_util.h"

using namespace std;

// kivwrap's AS-02 bundles of ffmpeg-made essence: the files of the bundle, read by ffprobe and
// mediainfo, the manifest's checksums against md5sum and the shim options.

namespace {

using Bytes = vector<unsigned char>;

// Twelve frames at 25 per second last 0.48 s, the same as the WAVE below, and -g 12 puts them in
// one GOP. The huge scene change threshold keeps further I-frames from being inserted.
const char *const VIDEO =
    "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 12 -c:v mpeg2video -pix_fmt yuv422p -flags "
    "+ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M -bufsize 17825792 "
    "-f mpeg2video video.m2v";
// The two channels carry different tones, so a component with the wrong channel would differ in
// its checksum.
const char *const STEREO_WAVE =
    "-f lavfi -i sine=frequency=440:sample_rate=48000 -f lavfi -i sine=frequency=1000:sample_rate=48000 "
    "-filter_complex amerge -t 0.48 -c:a pcm_s24le a.wav";

kiv_test::ProgramResult run_kivwrap(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
}

string sh(const string &command) { return kiv_test::Shell(command); }

// The manifest's entries: path -> "<role> <mic type> <mic scope> <mic value>".
map<string, string> manifest_entries(const string &manifest) {
  map<string, string> entries;
  size_t pos = 0;
  // This is a text search, not an XML parser: an entry has to begin with a bare <File> tag, and
  // entries must not nest. The next search starts at the closing tag of the last entry, and the
  // loop ends when no opening tag is left.
  while ((pos = manifest.find("<File>", pos)) != string::npos) {
    size_t end = manifest.find("</File>", pos);
    string entry = manifest.substr(pos, end - pos);
    auto element = [&](const string &name) {
      // The tag is matched without its closing bracket, so that a tag with attributes is found
      // too. The text after the next bracket, up to the end tag, is the value; a missing element
      // reads as a dash.
      size_t start = entry.find("<" + name);
      if (start == string::npos) return string("-");
      start = entry.find('>', start) + 1;
      return entry.substr(start, entry.find("</" + name + ">", start) - start);
    };
    auto attribute = [&](const string &name) {
      // Searches the whole entry, not just the MIC tag, and takes the first match. The start then
      // moves past the name, the equals sign and the opening quote.
      size_t start = entry.find(name + "=\"");
      if (start == string::npos) return string("-");
      start += name.size() + 2;
      return entry.substr(start, entry.find('"', start) - start);
    };
    // A missing part becomes a dash, so a folder without a checksum reads "folder - - -". If a
    // path were listed twice, its last entry would stay.
    entries[element("Path")] =
        element("Role") + " " + attribute("type") + " " + attribute("scope") + " " + element("MIC");
    pos = end;
  }
  return entries;
}

// md5sum prints the 32 hex digits before the file name. The line break is removed so that the
// digest can be joined to an expected entry.
string md5_of(const string &path) { return sh("md5sum '" + path + "' | cut -c1-32 | tr -d '\\n'"); }

// A bundle of a long GOP video and a stereo WAVE: one version file and an essence component per
// track, each listed in the manifest with the MD5 of its entire file.
TEST(KivwrapAS02Test, BundleReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({VIDEO, STEREO_WAVE});
  // With --mic-file the component checksums cover the entire file; the bundles of the last test
  // are made without it and list essence_only.
  kiv_test::ProgramResult run = run_kivwrap(
      dir, {"-t", "as02", "-o", "bundle", "--mic-file", "--part", "6", "--mpeg2lg", "video.m2v", "--wave", "a.wav"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  string bundle = dir + "/bundle";
  // The stereo input becomes two components, a0 and a1, one per channel. The listing is sorted
  // because find promises no order.
  EXPECT_EQ(
      "bundle/bundle.mxf\nbundle/manifest.xml\nbundle/media\nbundle/media/bundle_a0.mxf\n"
      "bundle/media/bundle_a1.mxf\nbundle/media/bundle_v0.mxf\nbundle/shim.xml\n",
      sh("cd '" + dir + "' && find bundle -mindepth 1 | sort"));

  map<string, string> entries = manifest_entries(kiv_test::ReadFileText(bundle + "/manifest.xml"));
  const map<string, string> expected = {
      {"bundle.mxf", "version md5 entire_file " + md5_of(bundle + "/bundle.mxf")},
      {"media", "folder - - -"},
      {"media/bundle_v0.mxf", "essencecomponent md5 entire_file " + md5_of(bundle + "/media/bundle_v0.mxf")},
      {"media/bundle_a0.mxf", "essencecomponent md5 entire_file " + md5_of(bundle + "/media/bundle_a0.mxf")},
      {"media/bundle_a1.mxf", "essencecomponent md5 entire_file " + md5_of(bundle + "/media/bundle_a1.mxf")},
      {"shim.xml", "shim md5 entire_file " + md5_of(bundle + "/shim.xml")},
  };
  // Comparing whole maps also catches surplus entries. The manifest is in the bundle but does not
  // list itself.
  EXPECT_EQ(expected, entries);

  if (kiv_test::HaveRequiredTool("ffprobe")) {
    struct Case {
      const char *file;
      const char *streams;
    };
    const Case cases[] = {
        {"media/bundle_v0.mxf", "codec_name=mpeg2video\ncodec_type=video\n"},
        {"media/bundle_a0.mxf", "codec_name=pcm_s24le\ncodec_type=audio\n"},
        {"media/bundle_a1.mxf", "codec_name=pcm_s24le\ncodec_type=audio\n"},
    };
    for (const Case &c : cases) {
      EXPECT_EQ(c.streams, sh("ffprobe -v error -show_entries stream=codec_name,codec_type -of default=nw=1 '" +
                              bundle + "/" + c.file + "'"))
          << c.file;
    }
  }
  // the video essence is the input's, frame for frame: the 12 frames' MD5s
  string input_frames =
      sh("ffmpeg -v error -i '" + dir + "/video.m2v' -c copy -f framemd5 - | grep -v '^#' | sed 's/.*, //'");
  // grep drops the header lines of framemd5, and the greedy sed leaves just the last field, the
  // hash, so timestamps play no part. The count makes sure that the comparison below is not
  // between two empty texts.
  EXPECT_EQ(12, count(input_frames.begin(), input_frames.end(), '\n')) << input_frames;
  EXPECT_EQ(input_frames, sh("ffmpeg -v error -i '" + bundle +
                             "/media/bundle_v0.mxf' -c copy -f framemd5 - | grep -v '^#' | sed 's/.*, //'"));
  if (kiv_test::HaveRequiredTool("mediainfo")) {
    auto fields = [&](const string &file, const string &inform) {
      return sh("mediainfo --Inform='" + inform + "' '" + bundle + "/" + file + "' | tr -d '\\n'");
    };
    // The version file is OP-1b, unlike its OP-1a components below. The duration is in
    // milliseconds: 12 frames at 25 per second are 480.
    EXPECT_EQ("OP-1b 480|MPEG Video 12", fields("bundle.mxf", "General;%Format_Profile% %Duration%|") +
                                             fields("bundle.mxf", "Video;%Format% %FrameCount%"));
    // each component on its own (mediainfo may merge the version file's two sound components
    // into one stream, depending on the files' random identifiers)
    const struct {
      const char *file, *stream, *fields;
    } components[] = {
        {"media/bundle_v0.mxf", "Video", "OP-1a|MPEG Video"},
        {"media/bundle_a0.mxf", "Audio", "OP-1a|PCM"},
        {"media/bundle_a1.mxf", "Audio", "OP-1a|PCM"},
    };
    for (const auto &c : components)
      EXPECT_EQ(c.fields, fields(c.file, "General;%Format_Profile%|") + fields(c.file, string(c.stream) + ";%Format%"))
          << c.file;
  }
}

// Bundles of other picture kinds: the component that ffprobe and mediainfo read with its codec
// and frame count, and its whole-file MD5 in the manifest.
TEST(KivwrapAS02Test, PictureKindsReadBack) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("mediainfo");
  string dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 5 -c:v dvvideo -pix_fmt yuv420p -f dv video.dv",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 4 -c:v libx264 -pix_fmt yuv422p10le -x264-params "
       "avcintra-class=100 -flags +ildct -f h264 video.h264",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 -pix_fmt uyvy422 -f rawvideo video.uyvy", STEREO_WAVE});
  struct Case {
    const char *name;
    vector<string> input;
    const char *ffprobe;
    const char *mediainfo;
  };
  // The inputs have 5, 4 and 3 frames, which at 25 per second last 0.2, 0.16 and 0.12 s. These are
  // the durations expected of the picture component, although the WAVE beside it is 0.48 s long.
  const Case cases[] = {
      {"dv", {"--dv", "video.dv"}, "codec_name=dvvideo\nduration=0.200000\n", "DV 5"},
      {"avci", {"--avci100_1080i", "video.h264"}, "codec_name=h264\nduration=0.160000\n", "AVC 4"},
      {"unc", {"--unc_1080i", "video.uyvy"}, "codec_name=rawvideo\nduration=0.120000\n", "YUV 3"},
  };
  for (const Case &c : cases) {
    vector<string> args = {"-t", "as02", "-o", c.name, "--mic-file"};
    args.insert(args.end(), c.input.begin(), c.input.end());
    args.insert(args.end(), {"--wave", "a.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << c.name << run.err;
    string component = dir + "/" + c.name + "/media/" + c.name + "_v0.mxf";
    EXPECT_EQ(c.ffprobe, sh("ffprobe -v error -show_entries stream=codec_name:format=duration -of default=nw=1 '" +
                            component + "'"))
        << c.name;
    EXPECT_EQ(c.mediainfo, sh("mediainfo --Inform='Video;%Format% %FrameCount%' '" + component + "' | tr -d '\\n'"))
        << c.name;
    map<string, string> entries = manifest_entries(kiv_test::ReadFileText(dir + "/" + c.name + "/manifest.xml"));
    // Looking up a path that is not in the map yields an empty string, so a missing entry fails
    // this comparison.
    EXPECT_EQ("essencecomponent md5 entire_file " + md5_of(component), entries[string("media/") + c.name + "_v0.mxf"])
        << c.name;
  }

  // "--part" splits the picture component's essence: the 5 DV frames in partitions of 2, 2 and 1
  // beside the index partition, against a single essence partition without it
  ASSERT_EQ(0, run_kivwrap(dir, {"-t", "as02", "-o", "part", "--part", "2", "--dv", "video.dv"}).exit_code);
  // The dv bundle is the one left by the loop above, made without --part: 1 essence partition and
  // the index partition make 2, against 3 + 1 = 4 with it.
  for (const pair<const char *, size_t> &file :
       {make_pair("dv/media/dv_v0.mxf", (size_t)2), make_pair("part/media/part_v0.mxf", (size_t)4)}) {
    Bytes bytes = kiv_test::ReadFileBytes(dir + "/" + file.first);
    // The pattern stops after 14 of the key's 16 bytes, so a body partition is counted whatever
    // its last two bytes are.
    const Bytes BODY_PARTITION_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                      0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x03};
    size_t count = 0;
    for (auto pos = search(bytes.begin(), bytes.end(), BODY_PARTITION_KEY.begin(), BODY_PARTITION_KEY.end());
         pos != bytes.end(); pos = search(pos + 1, bytes.end(), BODY_PARTITION_KEY.begin(), BODY_PARTITION_KEY.end()))
      count++;
    EXPECT_EQ(file.second, count) << file.first;
  }
}

// The shim and the check options, and a bundle of sound only.
TEST(KivwrapAS02Test, ShimAndCheckOptions) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({STEREO_WAVE});
  struct Case {
    vector<string> options;
    const char *shim_elements;
    const char *component_mic;  // the manifest entry of the first sound component
  };
  // In the second row an ID given alone keeps the default name but drops the default annotation.
  // In the third, checksum type none leaves out both MIC attributes, which manifest_entries turns
  // into two dashes.
  const Case cases[] = {
      {{},
       "<ShimName>Sample File</ShimName>|<ShimID>http://www.kesta.tv/kiv/as02/shim/default</ShimID>|"
       "<AnnotationText>Default AS-02 shim</AnnotationText>|",
       "md5 essence_only"},
      {{"--shim-id", "urn:x:1"}, "<ShimName>Sample File</ShimName>|<ShimID>urn:x:1</ShimID>|", "md5 essence_only"},
      {{"--shim-name", "Mine", "--shim-annot", "Note", "--shim-id", "urn:x:2", "--mic-type", "none"},
       "<ShimName>Mine</ShimName>|<ShimID>urn:x:2</ShimID>|<AnnotationText>Note</AnnotationText>|",
       "- -"},
  };
  int index = 0;
  for (const Case &c : cases) {
    // The bundle of the first row, b0, is read again after the loop, so the row with default
    // options has to stay first.
    string name = "b" + to_string(index++);
    vector<string> args = {"-t", "as02", "-o", name};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"--wave", "a.wav"});
    kiv_test::ProgramResult run = run_kivwrap(dir, args);
    ASSERT_EQ(run.exit_code, 0) << name << run.err;
    // The pattern takes elements that hold plain text and have no attributes, in file order; the
    // line breaks between them become bars.
    EXPECT_EQ(c.shim_elements,
              sh("grep -o '<[A-Za-z]*>[^<]*</[A-Za-z]*>' '" + dir + "/" + name + "/shim.xml' | tr '\\n' '|'"))
        << name;
    map<string, string> entries = manifest_entries(kiv_test::ReadFileText(dir + "/" + name + "/manifest.xml"));
    string entry = entries["media/" + name + "_a0.mxf"];
    // Position 0 means that the entry starts with this text. The digest after it is not compared,
    // since it need not be that of the whole file.
    EXPECT_EQ(0u, entry.find(string("essencecomponent ") + c.component_mic)) << name << ": " << entry;
  }
  // the sound of the component is the input's first channel: 0.48 s of 24-bit samples at 48 kHz
  string input_channel = dir + "/a0.s24le";
  // The backslash keeps the shell from taking the bar in the filter for a pipe.
  sh("ffmpeg -v error -i '" + dir + "/a.wav' -af pan=mono\\|c0=c0 -f s24le '" + input_channel + "'");
  // 0.48 s at 48000 per second are 23040 samples of 3 bytes.
  EXPECT_EQ(23040u * 3, kiv_test::ReadFileBytes(input_channel).size());
  // Both digests are made from standard input, so the two lines carry the same dash in place of a
  // file name and can be compared whole.
  EXPECT_EQ(sh("md5sum < '" + input_channel + "'"),
            sh("ffmpeg -v error -i '" + dir + "/b0/media/b0_a0.mxf' -f s24le - | md5sum"));
}

}  // namespace
