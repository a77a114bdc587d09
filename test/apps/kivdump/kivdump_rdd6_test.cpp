#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "src/st436/ST436Element.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/st436/rdd6_packet_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef kiv_test::RDD6Bytes Bytes;
const auto cat = kiv_test::RDD6Cat;
const auto segment = kiv_test::RDD6Segment;
const auto sync_segment = kiv_test::RDD6SyncSegment;
const auto to_packets = kiv_test::RDD6Packets;

// The RDD 6 frame that file frame 'index' carries, as its two ST 2020 packets.
void make_packets(int index, ByteArray *first, ByteArray *second) {
  Bytes a = cat({{0xCF, 0xFC}, sync_segment((uint16_t)index), segment(9, {0x01, (uint8_t)index}), {0x00}});
  Bytes b = cat({{0x3F, 0xF3}, sync_segment((uint16_t)index), segment(8, {0x42}), {0x00}, {0x0A, 0x0A}});
  to_packets(a, b, first, second);
}

const auto anc_line = kiv_test::RDD6AncLine;

// The XML that the frame of 'index' gives when written directly.
string expected_xml(int index, const string &dir, void (*packets)(int, ByteArray *, ByteArray *) = make_packets,
                    const vector<string> *texts = nullptr) {
  ByteArray first, second;
  packets(index, &first, &second);
  RDD6MetadataFrame frame;
  frame.ParseST2020(first.GetBytes(), first.GetSize(), second.GetBytes(), second.GetSize());
  if (texts) frame.SetCumulativeDescriptionTextChars(*texts);
  string path = dir + "/expected.xml";
  EXPECT_TRUE(frame.UnparseXML(path));
  return kiv_test::ReadFileText(path);
}

// An OP-1A file of an ANC track whose every frame holds both RDD 6 packets.
void write_anc_file(const string &path, void (*packets)(int, ByteArray *, ByteArray *), int frames) {
  unique_ptr<ClipWriter> clip(ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), {25, 1}));
  clip->CreateTrack(ANC_Data);
  clip->PrepareWrite();
  for (int i = 0; i < frames; i++) {
    ByteArray first, second, element_bytes;
    packets(i, &first, &second);
    ST436Element element(false);
    element.lines.push_back(anc_line(9, first));
    element.lines.push_back(anc_line(10, second));
    element.Construct(&element_bytes);
    clip->WriteSamples(0, element_bytes.GetBytes(), element_bytes.GetSize(), 1);
  }
  clip->CompleteWrite();
}

// A Dolby E complete payload of the program configuration with one description character per
// program.
Bytes dolby_e_complete(uint8_t program_config, const Bytes &chars) {
  ByteArray bytes;
  PutBitBuffer buffer(&bytes);
  buffer.PutBits(6, program_config);
  buffer.PutBits(4, (uint8_t)3);
  buffer.PutBits(12, (int16_t)-5);
  buffer.PutBits(64, UINT64_C(0x3F) << 48);
  buffer.PutBits(8, (uint8_t)0xA5);
  for (uint8_t c : chars) {
    buffer.PutBits(8, c);
    buffer.PutBits(2, (uint8_t)3);
  }
  for (int c = 0; c < 8; c++) buffer.PutBits(5, (uint8_t)(c + 3));
  for (int c = 0; c < 8; c++) buffer.PutBits(20, (uint32_t)(0x3C0 * 1024 + c));
  return Bytes(bytes.GetBytes(), bytes.GetBytes() + bytes.GetSize());
}

// Frames 0 to 3 send "hi" for the first of two programs and an empty text for the second; from
// frame 4 the configuration has three programs, which a run that read on would refuse.
void make_text_packets(int index, ByteArray *first, ByteArray *second) {
  const Bytes chars[] = {{2, 2}, {'h', 3}, {'i', 0}, {3, 0}};
  Bytes payload = index < 4 ? dolby_e_complete(0, chars[index]) : dolby_e_complete(1, {2, 2, 2});
  Bytes a = cat({{0xCF, 0xFC}, sync_segment((uint16_t)index), segment(1, payload), {0x00}});
  Bytes b = cat({{0x3F, 0xF3}, sync_segment((uint16_t)index), segment(8, {0x42}), {0x00}, {0x0A, 0x0A}});
  to_packets(a, b, first, second);
}

}  // namespace

// The XML holds the frame at the start of the range, read with or without the essence pass or the
// index-only open, and a file that cannot be written fails the run.
TEST(KivdumpRDD6, ExtractsTheFirstFrameOfTheRange) {
  string dir = kiv_test::TempDir();
  write_anc_file(dir + "/anc.mxf", make_packets, 6);
  struct Case {
    vector<string> args;
    int exit_code;
    int frame;  // -1: no file
    const char *message;
  } cases[] = {
      {{"--rdd6", "0-500", "o.xml"}, 0, 0, "Extracted RDD-6 frame data to 'o.xml'"},
      {{"--rdd6", "3", "o.xml"}, 0, 3, "Extracted RDD-6 frame data to 'o.xml'"},
      {{"--index", "--rdd6", "2-500", "o.xml"}, 0, 2, "Extracted RDD-6 frame data to 'o.xml'"},
      {{"-p", "ess", "--rdd6", "4-5", "o.xml"}, 0, 4, "Extracted RDD-6 frame data to 'o.xml'"},
      {{"--rdd6", "0-500", "missing/o.xml"}, 1, -1, "Failed to write RDD-6 XML file 'missing/o.xml'"},
  };
  for (const Case &c : cases) {
    string name = c.args.back();
    kiv_test::RunCommand("rm -f '" + dir + "/o.xml'");
    vector<string> args = c.args;
    args.push_back("anc.mxf");
    ProgramResult result =
        kiv_test::RunProgramWithInput(KIVDUMP_PATH, args, dir, kiv_test::MakeCaptureDir(), "/dev/null");
    string log = result.out + result.err;
    EXPECT_EQ(c.exit_code, result.exit_code) << c.args[0] << " " << log;
    EXPECT_NE(string::npos, log.find(c.message)) << c.args[0] << " " << log;
    EXPECT_EQ(string::npos, log.find("incomplete")) << c.args[0] << " " << log;
    if (c.frame >= 0) {
      EXPECT_EQ(expected_xml(c.frame, dir), kiv_test::ReadFileText(dir + "/o.xml")) << c.args[0];
    }
  }
  // the frames are told apart
  EXPECT_NE(expected_xml(0, dir), expected_xml(1, dir));
}

// Description texts gather over the frames after the first and the run stops using frames once
// every text has ended.
TEST(KivdumpRDD6, GathersDescriptionTextsUntilTheyEnd) {
  string dir = kiv_test::TempDir();
  write_anc_file(dir + "/text.mxf", make_text_packets, 8);
  const vector<string> ended = {"\x02hi\x03", "\x02\x03"};
  const vector<string> partial = {"\x02hi", "\x02\x03"};
  struct Case {
    const char *range;
    int frame;
    const vector<string> *texts;
    const char *warning;  // null: none
  } cases[] = {
      {"0-500", 0, &ended, nullptr},
      {"0-2", 0, &partial, nullptr},
      {"0", 0, nullptr, nullptr},
      // frame 1 starts no text, so the run reaches the changed configuration and keeps no texts
      {"1-500", 1, nullptr, "Cannot extract description text chars because RDD-6 program config has changed"},
  };
  for (const Case &c : cases) {
    kiv_test::RunCommand("rm -f '" + dir + "/o.xml'");
    ProgramResult result = kiv_test::RunProgramWithInput(KIVDUMP_PATH, {"--rdd6", c.range, "o.xml", "text.mxf"}, dir,
                                                         kiv_test::MakeCaptureDir(), "/dev/null");
    string log = result.out + result.err;
    EXPECT_EQ(0, result.exit_code) << c.range << " " << log;
    EXPECT_NE(string::npos, log.find("Extracted RDD-6 frame data to 'o.xml'")) << c.range << " " << log;
    if (c.warning)
      EXPECT_NE(string::npos, log.find(c.warning)) << c.range << " " << log;
    else
      EXPECT_EQ(string::npos, log.find("Warning")) << c.range << " " << log;
    EXPECT_EQ(expected_xml(c.frame, dir, make_text_packets, c.texts), kiv_test::ReadFileText(dir + "/o.xml"))
        << c.range;
  }
}

// Subframes sent one per frame build one frame; a frame of three lines uses its first two.
TEST(KivdumpRDD6, SubframesFromSeparateFrames) {
  string dir = kiv_test::TempDir();
  {
    unique_ptr<ClipWriter> clip(
        ClipWriter::OpenNewOP1AClip(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(dir + "/split.mxf"), {25, 1}));
    clip->CreateTrack(ANC_Data);
    clip->PrepareWrite();
    for (int i = 0; i < 4; i++) {
      ByteArray first, second, element_bytes;
      make_text_packets(i, &first, &second);
      ST436Element element(false);
      if (i != 1) element.lines.push_back(anc_line(9, first));
      if (i != 0) element.lines.push_back(anc_line(10, second));
      if (i == 2) element.lines.push_back(anc_line(11, second));
      element.Construct(&element_bytes);
      clip->WriteSamples(0, element_bytes.GetBytes(), element_bytes.GetSize(), 1);
    }
    clip->CompleteWrite();
  }
  ProgramResult result = kiv_test::RunProgramWithInput(KIVDUMP_PATH, {"--rdd6", "0-3", "o.xml", "split.mxf"}, dir,
                                                       kiv_test::MakeCaptureDir(), "/dev/null");
  string log = result.out + result.err;
  EXPECT_EQ(0, result.exit_code) << log;
  EXPECT_NE(string::npos, log.find("ST-436 ANC data contains 3 RDD-6 lines; only using the first 2")) << log;
  EXPECT_NE(string::npos, log.find("RDD-6 program description text is incomplete")) << log;

  ByteArray first_0, second_0, first_1, second_1;
  make_text_packets(0, &first_0, &second_0);
  make_text_packets(1, &first_1, &second_1);
  RDD6MetadataFrame frame;
  frame.ParseST2020(first_0.GetBytes(), first_0.GetSize(), nullptr, 0);
  frame.ParseST2020(second_1.GetBytes(), second_1.GetSize(), nullptr, 0);
  frame.SetCumulativeDescriptionTextChars({"\x02i\x03", "\x02"});
  ASSERT_TRUE(frame.UnparseXML(dir + "/expected.xml"));
  EXPECT_EQ(kiv_test::ReadFileText(dir + "/expected.xml"), kiv_test::ReadFileText(dir + "/o.xml"));
}
