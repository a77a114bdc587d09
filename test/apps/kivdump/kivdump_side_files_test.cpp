#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "test/support/apps/program_run_support.h"
#include "test/support/apps/wave_chunk_fixtures.h"
#include "test/support/test_util.h"

// What kivdump extracts besides the essence, from kivwrap-made files: every extracted file holds
// exactly the bytes that went in, under the name the prefix, the kind and the stream give it.

using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef vector<unsigned char> Bytes;

ProgramResult run(const char *program, const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(program, dir, args);
}

void write_text(const string &path, const string &text) {
  kiv_test::WriteFileBytes(path, Bytes(text.begin(), text.end()));
}

Bytes bytes_of(const string &path) { return kiv_test::ReadFileBytes(path); }

Bytes bytes(const string &text) { return Bytes(text.begin(), text.end()); }

// The names in dir starting with prefix, sorted.
vector<string> files_starting(const string &dir, const string &prefix) {
  string listing = kiv_test::Shell("cd '" + dir + "' && ls -1 | grep '^" + prefix + "' || true");
  vector<string> names;
  size_t begin = 0;
  for (size_t end; (end = listing.find('\n', begin)) != string::npos; begin = end + 1)
    names.push_back(listing.substr(begin, end - begin));
  return names;
}

// The body of the first top-level RIFF chunk with the id.
Bytes riff_chunk(const Bytes &file, const string &id) {
  for (const auto &chunk : kiv_test::RiffChunks(file))
    if (chunk.first == id) return chunk.second;
  return Bytes();
}

void expect_contains(const string &text, const vector<string> &parts) {
  for (const string &part : parts) EXPECT_NE(text.find(part), string::npos) << part << "\nin:\n" << text;
}

size_t count_of(const string &text, const string &part) {
  size_t count = 0;
  for (size_t pos = text.find(part); pos != string::npos; pos = text.find(part, pos + 1)) count++;
  return count;
}

}  // namespace

// An embedded XML document comes back as the first text object.
TEST(KivdumpSideFiles, TextObjects) {
  string dir = kiv_test::MakeWorkDir({"-f lavfi -i sine=sample_rate=48000 -t 0.2 -c:a pcm_s16le a.wav"});
  const string DOCUMENT = "<?xml version=\"1.0\"?>\n<doc xmlns=\"urn:x-test\">embedded words</doc>\n";
  write_text(dir + "/doc.xml", DOCUMENT);
  ProgramResult wrapped = run(KIVWRAP_PATH, dir, {"-o", "in.mxf", "--embed-xml", "doc.xml", "--wave", "a.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;

  ProgramResult dumped = run(KIVDUMP_PATH, dir, {"-l", "log.txt", "--text-out", "t", "in.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  EXPECT_EQ(files_starting(dir, "t_"), vector<string>{"t_0.xml"});
  EXPECT_TRUE(bytes_of(dir + "/t_0.xml") == bytes(DOCUMENT));
  expect_contains(kiv_test::ReadFileText(dir + "/log.txt"), {"Extracted text object to 't_0.xml'"});
}

// WAVE chunks carried from a WAVE input into two mono tracks that share their streams: one file
// per stream, named by chunk id and stream id, holding the chunk's bytes; the filter picks by
// id; the CHNA identifiers come back as text per track.
TEST(KivdumpSideFiles, WaveChunksAndCHNAText) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = kiv_test::MakeWorkDir({kiv_test::TITLED_TONE_WAVE});
  const string CHNA = kiv_test::TWO_CHANNEL_CHNA_TEXT;
  write_text(dir + "/chna.txt", CHNA);
  const string AXML = "<ebuCoreMain>odd length</ebuCoreMain>";
  write_text(dir + "/axml.xml", AXML);
  ProgramResult wrapped = run(KIVWRAP_PATH, dir,
                              {"-t", "wave", "-o", "adm.wav", "--chna-audio-ids", "chna.txt", "--wave-chunk-data",
                               "axml.xml", "axml", "--wave-chunks", "LIST", "--wave", "tone.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
  Bytes list = riff_chunk(bytes_of(dir + "/tone.wav"), "LIST");
  ASSERT_FALSE(list.empty());
  wrapped = run(KIVWRAP_PATH, dir, {"-o", "in.mxf", "--wave-chunks", "LIST,axml", "--wave", "adm.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;

  ProgramResult dumped =
      run(KIVDUMP_PATH, dir, {"-l", "log.txt", "--wave-chunks-out", "w", "--chna-text-out", "c", "in.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  vector<string> chunk_files = files_starting(dir, "w_");
  ASSERT_EQ(chunk_files.size(), 2u) << kiv_test::ReadFileText(dir + "/log.txt");
  EXPECT_EQ(chunk_files, (vector<string>{"w_LIST_10", "w_axml_11"}));
  EXPECT_TRUE(bytes_of(dir + "/w_LIST_10") == list);
  EXPECT_TRUE(bytes_of(dir + "/w_axml_11") == bytes(AXML));
  // the report of the same run still comes, the side files do not replace it
  EXPECT_NE(dumped.out.find("\nClip\n"), string::npos);

  // each mono track holds its channel's identifiers as its channel 1
  EXPECT_EQ(files_starting(dir, "c_"), (vector<string>{"c_0.txt", "c_1.txt"}));
  EXPECT_EQ(kiv_test::ReadFileText(dir + "/c_0.txt"),
            "track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n");
  EXPECT_EQ(kiv_test::ReadFileText(dir + "/c_1.txt"),
            "track_index: 1\nuid: ATU_00000002\ntrack_ref: AT_00031002_01\npack_ref: AP_00031001\n");
  // both tracks name both streams: each is written once
  string log = kiv_test::ReadFileText(dir + "/log.txt");
  for (const char *line : {"Extracted wave chunk to 'w_LIST_10'\n", "Extracted wave chunk to 'w_axml_11'\n",
                           "Extracted ADM chna as text to 'c_0.txt'\n"})
    EXPECT_EQ(count_of(log, line), 1u) << line << log;

  // the filter's ids, padded to four characters; an id no track has is passed over
  kiv_test::Shell("cd '" + dir + "' && rm -f w_*");
  dumped = run(KIVDUMP_PATH, dir, {"--wave-chunks-out", "w", "--filter-wave-chunks", "axml,xyz", "in.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  EXPECT_EQ(files_starting(dir, "w_"), vector<string>{"w_axml_11"});
  kiv_test::Shell("cd '" + dir + "' && rm -f w_*");
  dumped = run(KIVDUMP_PATH, dir, {"--wave-chunks-out", "w", "--filter-wave-chunks", "all", "in.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  EXPECT_EQ(files_starting(dir, "w_").size(), 2u);

  // a file that cannot be made ends the run
  const pair<vector<string>, string> failures[] = {
      {{"--wave-chunks-out", "nodir/w", "in.mxf"},
       "ERROR: KIV exception caught: Failed to open file 'nodir/w_LIST_10' for writing: error code 2\n"},
      {{"--chna-text-out", "nodir/c", "in.mxf"},
       "ERROR: KIV exception caught: Failed to open chna text file 'nodir/c_0.txt' for writing: error code 2\n"},
  };
  for (const auto &failure : failures) {
    dumped = run(KIVDUMP_PATH, dir, failure.first);
    EXPECT_EQ(dumped.exit_code, 1);
    EXPECT_NE(dumped.err.find(failure.second), string::npos) << dumped.err;
  }

  // a stereo track keeps both identifiers as they went in
  wrapped = run(KIVWRAP_PATH, dir, {"-o", "stereo.mxf", "--track-map", "singlemca", "--wave", "adm.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
  kiv_test::Shell("cd '" + dir + "' && rm -f c_*");
  dumped = run(KIVDUMP_PATH, dir, {"--chna-text-out", "c", "stereo.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  EXPECT_EQ(files_starting(dir, "c_"), vector<string>{"c_0.txt"});
  EXPECT_EQ(kiv_test::ReadFileText(dir + "/c_0.txt"), CHNA);
}

// A timed text track: the document and each ancillary resource into their own files, and the
// manifest in the report.
TEST(KivdumpSideFiles, TimedTextDocumentAndResources) {
  string dir = kiv_test::MakeWorkDir({});
  const string DOCUMENT =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\" xml:lang=\"en\"><body>"
      "<div><p begin=\"00:00:00.000\" end=\"00:00:00.100\">Words</p></div></body></tt>\n";
  write_text(dir + "/doc.xml", DOCUMENT);
  Bytes font, image;
  for (int i = 0; i < 3001; i++) font.push_back((unsigned char)(i * 7));
  for (int i = 0; i < 5; i++) image.push_back((unsigned char)(0xf0 + i));
  kiv_test::WriteFileBytes(dir + "/font.bin", font);
  kiv_test::WriteFileBytes(dir + "/image.png", image);
  const string MANIFEST =
      "file: doc.xml\nencoding: UTF-8\nprofile: imsc1/text\nlanguages: en, fr\nstart: 2\n"
      "resource_id: urn:uuid:00112233-4455-6677-8899-aabbccddeeff\n"
      "resource_file: font.bin\nresource_id: 0102030405060708090a0b0c0d0e0f10\nmime_type: application/x-font-opentype\n"
      "resource_file: image.png\nresource_id: 1112131415161718191a1b1c1d1e1f20\nmime_type: image/png\n";
  write_text(dir + "/manifest.txt", MANIFEST);
  ProgramResult wrapped = run(KIVWRAP_PATH, dir, {"-o", "tt.mxf", "--dur", "6", "--tt", "manifest.txt"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;

  ProgramResult dumped = run(KIVDUMP_PATH, dir, {"-l", "log.txt", "-i", "-p", "p", "tt.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  vector<string> files = files_starting(dir, "p_");
  ASSERT_EQ(files.size(), 3u) << kiv_test::ReadFileText(dir + "/log.txt");
  EXPECT_EQ(files[0], "p_d0.xml");
  EXPECT_TRUE(bytes_of(dir + "/p_d0.xml") == bytes(DOCUMENT));
  // the resources' stream ids come from the manifest the reader found
  string report = dumped.out;
  for (size_t i = 1; i < 3; i++) {
    SCOPED_TRACE(files[i]);
    const Bytes &expected = i == 1 ? font : image;
    ASSERT_EQ(files[i].compare(0, 5, "p_d0_"), 0);
    EXPECT_TRUE(bytes_of(dir + "/" + files[i]) == expected) << bytes_of(dir + "/" + files[i]).size();
    string stream_id = files[i].substr(5, files[i].size() - 5 - 4);
    expect_contains(report, {"stream_id       : " + stream_id + "\n"});
  }
  expect_contains(kiv_test::ReadFileText(dir + "/log.txt"), {"Extracted timed text to 'p_d0.xml'"});

  expect_contains(report, {"      timed_text_offset : 00:00:00:02 (count='2')\n",
                           "      DataDescriptor:\n        TimedTextDescriptor:\n"
                           "          profile         : http://www.w3.org/ns/ttml/profile/imsc1/text\n"
                           "          encoding        : UTF-8\n"
                           "          resource_id     : urn:uuid:00112233-4455-6677-8899-aabbccddeeff\n"
                           "          languages       : en,fr\n"
                           "          AncillaryResources: (2)\n"
                           "            Element #0:\n"
                           "              resource_id     : urn:uuid:01020304-0506-0708-090a-0b0c0d0e0f10\n"
                           "              mime_type       : application/x-font-opentype\n",
                           "              mime_type       : image/png\n"});

  // timed text has no per-frame essence: the last edit unit check has nothing to read and passes
  ProgramResult checked = run(KIVDUMP_PATH, dir, {"--check-end", "--check-complete", "-i", "tt.mxf"});
  EXPECT_EQ(checked.exit_code, 0) << checked.err;
  expect_contains(checked.out, {"  is_complete     : true\n  last_frame      : true\n"});

  // a sequence's track is not one file's: nothing is written into the files it opened
  wrapped = run(KIVWRAP_PATH, dir, {"-o", "tt2.mxf", "-y", "00:00:00:06", "--dur", "6", "--tt", "manifest.txt"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
  dumped = run(KIVDUMP_PATH, dir, {"-l", "seq.txt", "-p", "s", "tt.mxf", "tt2.mxf"});
  ASSERT_EQ(dumped.exit_code, 0) << dumped.err;
  expect_contains(kiv_test::ReadFileText(dir + "/seq.txt"),
                  {"Warning: Extracting timed text from a sequence is not supported\n"});
  EXPECT_TRUE(bytes_of(dir + "/s_d0.xml").empty());

  ProgramResult xml = run(KIVDUMP_PATH, dir, {"-i", "--info-format", "xml", "tt.mxf"});
  ASSERT_EQ(xml.exit_code, 0) << xml.err;
  expect_contains(xml.out,
                  {"<timed_text_offset count=\"2\">00:00:00:02</timed_text_offset>", "<timed_text_descriptor>\n",
                   "<profile>http://www.w3.org/ns/ttml/profile/imsc1/text</profile>", "<languages>en,fr</languages>",
                   "<ancillary_resources size=\"2\">", "<mime_type>image/png</mime_type>"});
}

// Text objects in a generic stream (an XML document too large for the header metadata) and WAVE
// chunks, in files of sound alone and of picture and sound. Indexed, walked and from a pipe, each
// with the checks of the end and of completeness too, and with the essence read or without it,
// they come back as they went in, with exit 0: a stream that cannot seek, or a walk that met the
// generic stream partitions before it knew them, had left them empty.
TEST(KivdumpSideFiles, GenericStreamsInEveryMode) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir =
      kiv_test::MakeWorkDir({"-f lavfi -i sine=sample_rate=48000 -t 0.24 -c:a pcm_s16le a.wav",
                             "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
                             "-flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M "
                             "-bufsize 17825792 -f mpeg2video lg.m2v",
                             "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 3 -c:v libx264 -pix_fmt yuv422p10le "
                             "-x264-params avcintra-class=100 -f h264 avci.h264"});
  string document = "<?xml version=\"1.0\"?>\n<doc xmlns=\"urn:x-test\">";
  for (int i = 0; i < 12000; i++) document += "word " + to_string(i) + " ";
  document += "</doc>\n";
  write_text(dir + "/big.xml", document);
  const string AXML = "<ebuCoreMain>odd length</ebuCoreMain>";
  write_text(dir + "/axml.xml", AXML);
  ProgramResult wrapped = run(
      KIVWRAP_PATH, dir, {"-t", "wave", "-o", "adm.wav", "--wave-chunk-data", "axml.xml", "axml", "--wave", "a.wav"});
  ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
  const vector<vector<string>> makes = {
      {"-o", "sound.mxf", "--embed-xml", "big.xml", "--wave-chunks", "axml", "--wave", "adm.wav"},
      {"-o", "picture.mxf", "--embed-xml", "big.xml", "--mpeg2lg", "lg.m2v", "--wave-chunks", "axml", "--wave",
       "adm.wav"},
      {"-o", "avci.mxf", "--avci100_1080p", "avci.h264", "--wave-chunks", "axml", "--wave", "adm.wav"}};
  for (const vector<string> &make : makes) {
    wrapped = run(KIVWRAP_PATH, dir, make);
    ASSERT_EQ(wrapped.exit_code, 0) << wrapped.err;
  }

  for (const char *file : {"sound.mxf", "picture.mxf"}) {
    for (const char *mode : {"index", "walked", "stdin"}) {
      for (const char *checks : {"", " --check-end --check-complete"}) {
        for (const char *essence : {"", " -p p"}) {
          string options = string(mode) == "walked" ? " --disable-indexing-file" : "";
          options += string(checks) + essence + " --text-out t --wave-chunks-out w";
          SCOPED_TRACE(string(file) + " " + mode + options);
          kiv_test::Shell("cd '" + dir + "' && rm -f t_* w_* p_*");
          string command = "cd '" + dir + "' && " + (string(mode) == "stdin" ? string("cat ") + file + " | " : "") +
                           KIVDUMP_PATH + options + (string(mode) == "stdin" ? " -" : string(" ") + file) + " 2>&1";
          string out;
          EXPECT_EQ(kiv_test::RunCommand(command, &out), 0) << out;
          EXPECT_TRUE(bytes_of(dir + "/t_0.xml") == bytes(document)) << bytes_of(dir + "/t_0.xml").size();
          vector<string> chunks = files_starting(dir, "w_axml_");
          ASSERT_EQ(chunks.size(), 1u) << out;
          EXPECT_TRUE(bytes_of(dir + "/" + chunks[0]) == bytes(AXML)) << bytes_of(dir + "/" + chunks[0]).size();
        }
      }
    }
  }

  // The report of AVC-Intra has the header of the first frame, which a walk for the chunk alone,
  // with no essence read, reads before it copies the chunk.
  for (const char *mode : {"", "--disable-indexing-file ", "stdin"}) {
    SCOPED_TRACE(mode);
    kiv_test::Shell("cd '" + dir + "' && rm -f w_*");
    bool piped = string(mode) == "stdin";
    string out;
    EXPECT_EQ(kiv_test::RunCommand("cd '" + dir + "' && " + (piped ? "cat avci.mxf | " : "") + KIVDUMP_PATH +
                                       " --wave-chunks-out w " + (piped ? "-" : string(mode) + "avci.mxf"),
                                   &out),
              0)
        << out;
    expect_contains(out, {"avci_header     : true\n"});
    EXPECT_TRUE(bytes_of(dir + "/w_axml_10") == bytes(AXML));
  }

  // cut inside the document's stream: every mode fails and says the text file partial
  Bytes file = bytes_of(dir + "/sound.mxf");
  string start = document.substr(0, 64);
  size_t text = (size_t)(search(file.begin(), file.end(), start.begin(), start.end()) - file.begin());
  ASSERT_LT(text, file.size());
  file.resize(text + document.size() / 2);
  kiv_test::WriteFileBytes(dir + "/cut.mxf", file);
  const pair<string, string> inputs[] = {
      {"", " cut.mxf"}, {"", " --disable-indexing-file cut.mxf"}, {"cat cut.mxf | ", " -"}};
  for (const auto &input : inputs) {
    for (const char *essence : {"", " -p p"}) {
      SCOPED_TRACE(input.first + input.second + essence);
      string out;
      string command = "cd '" + dir + "' && " + input.first + KIVDUMP_PATH + essence + " --text-out t" + input.second;
      EXPECT_EQ(kiv_test::RunCommand(command + " 2>&1", &out), 1) << out;
      expect_contains(out, {"Text object output 't_0.xml' is partial"});
    }
  }
}
