// The VC-2 writer helper: frames rebuilt byte for byte around the current sequence header with
// the parse info chain rewritten, pictures renumbered and the end of sequence added; the mode
// flags; the failures; what completion hands to the descriptor and warns; and ffmpeg-made
// frames that still decode after rebuilding.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/CDataBuffer.h"
#include "src/writer_helper/VC2WriterHelper.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/vc2_stream_support.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace coded_stream_test;
using essence_test::LogCapture;
using kiv_test::failure_of;

namespace {

typedef std::vector<uint8_t> Bytes;

// The second argument selects frame coding with 0 and field coding with 1, which decides whether a
// frame must hold one picture or two.
const Bytes TEST_HEADER = sequence_header(14, 0);   // 1080p50, frame coding
const Bytes OTHER_HEADER = sequence_header(13, 0);  // 1080p59.94
const Bytes FIELD_HEADER = sequence_header(12, 1);  // 1080i50, field coding

Bytes other_field_header_bytes() { return sequence_header(11, 1); }  // 1080i59.94, field coding

// Holds a writer together with the objects it depends on. Members are destroyed in reverse order,
// so the writer goes before the helper it points to, and the helper before the header metadata
// that its descriptor was created in; keep the declaration order.
struct RebuildingWriter {
  explicit RebuildingWriter(int flags = -1) {
    cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
    writer.SetDescriptorHelper(&helper);
    // A negative value leaves the writer's default flags in place, while 0 switches them off, so
    // the two are different cases. Flags have to be set before frames are written:
    // SequenceHeaderGivenApart shows the call failing afterwards.
    if (flags >= 0) writer.SetModeFlags(flags);
  }

  // The rebuilt frame joined from its pieces.
  Bytes Write(const std::vector<Unit> &units) {
    Bytes input = stream(units);
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    uint32_t size = writer.ProcessFrame(input.data(), (uint32_t)input.size(), &pieces, &num_pieces);
    Bytes output(size);
    // ProcessFrame hands back a pointer to its list of pieces, with no storage supplied from here,
    // so they are joined at once, while the input is still alive and before another frame is
    // processed.
    dba_copy_data(output.data(), size, pieces, num_pieces);
    EXPECT_EQ(dba_get_total_size(pieces, num_pieces), size);
    return output;
  }

  kiv_test::HeaderMetadataFixture header_metadata;
  VC2MXFDescriptorHelper helper;
  klvobj::CDCIEssenceDescriptor *cdci;
  VC2WriterHelper writer;
};

// Each frame's first previous offset is the next offset of the last parse info before it:
// the unit's size, or 0 after an end of sequence.
std::vector<Bytes> chained(const std::vector<std::vector<Unit>> &frames) {
  std::vector<Bytes> result;
  // Carried from frame to frame, as the writer must do itself. The very first parse info has
  // nothing before it and gets 0.
  uint32_t prev = 0;
  for (const std::vector<Unit> &frame : frames) {
    Bytes bytes = stream(frame);
    // A parse info is a four byte prefix, the parse code, the next offset and the previous offset,
    // so the last of these sits in bytes 9 to 12, highest byte first. After a unit of 300 bytes
    // they become 00 00 01 2c. The offsets inside the frame are left as stream() made them.
    for (int k = 0; k < 4; k++) bytes[9 + k] = (uint8_t)(prev >> (24 - 8 * k));
    const Unit &last = frame.back();
    prev = last.parse_code == END_OF_SEQUENCE ? 0 : unit_size(last);
    result.push_back(bytes);
  }
  return result;
}

}  // namespace

TEST(VC2WriterHelperTest, FramesRebuiltByteForByte) {
  const struct {
    const char *name;
    int flags;
    std::vector<std::vector<Unit>> input;
    std::vector<std::vector<Unit>> output;
    // The first picture number is taken from the input and later ones count on from it for as long
    // as the sequence header stays the same. So 10, 20, 30 becomes 10, 11, 12 with a warning, and
    // the fields 8, 9, 100, 101 become 8, 9, 10, 11. Input of 0, 1, 2 is in step already and must
    // not warn.
    bool renumbered;
    // True where every output frame ends with an end of sequence, whether it came from the input
    // or was added by the writer.
    bool complete_sequence;
  } cases[] = {
      {"complete sequences, numbers jump",
       -1,
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(10)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(20)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(30)}, {END_OF_SEQUENCE, {}}}},
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(10)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(11)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(12)}, {END_OF_SEQUENCE, {}}}},
       true,
       true},
      {"header in the first frame only, end of sequence added",
       -1,
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(0)}},
        {{HQ_PICTURE, picture(1)}},
        {{HQ_PICTURE, picture(2)}}},
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(0)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(1)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(2)}, {END_OF_SEQUENCE, {}}}},
       false,
       true},
      {"no end of sequence with flags 0: the chain runs across frames",
       0,
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(4)}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(5)}}},
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(4)}},
        {{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(5)}}},
       false,
       false},
      {"padding and auxiliary data dropped by default",
       -1,
       {{{SEQUENCE_HEADER, TEST_HEADER},
         {PADDING, Bytes(7, 0)},
         {HQ_PICTURE, picture(0)},
         {AUXILIARY_DATA, Bytes(3, 1)}}},
       {{{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(0)}, {END_OF_SEQUENCE, {}}}},
       false,
       true},
      {"padding and auxiliary data kept with flags 0",
       0,
       {{{SEQUENCE_HEADER, TEST_HEADER},
         {PADDING, Bytes(7, 0)},
         {HQ_PICTURE, picture(0)},
         {AUXILIARY_DATA, Bytes(3, 1)}}},
       {{{SEQUENCE_HEADER, TEST_HEADER},
         {PADDING, Bytes(7, 0)},
         {HQ_PICTURE, picture(0)},
         {AUXILIARY_DATA, Bytes(3, 1)}}},
       false,
       false},
      {"fields renumbered in pairs",
       -1,
       {{{SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(8)}, {HQ_PICTURE, picture(9)}},
        {{SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(100)}, {HQ_PICTURE, picture(101)}}},
       {{{SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(8)}, {HQ_PICTURE, picture(9)}, {END_OF_SEQUENCE, {}}},
        {{SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(10)}, {HQ_PICTURE, picture(11)}, {END_OF_SEQUENCE, {}}}},
       true,
       true},
  };
  for (const auto &c : cases) {
    LogCapture log;
    // Each case needs a new writer, because the current sequence header, the next picture number
    // and the previous offset all carry over between frames.
    RebuildingWriter vc2(c.flags);
    std::vector<Bytes> expected = chained(c.output);
    for (size_t i = 0; i < c.input.size(); i++)
      EXPECT_EQ(vc2.Write(c.input[i]), expected[i]) << c.name << " frame " << i;
    EXPECT_EQ(log.Has(WARN_LOG_LEVEL, "VC-2 Picture number(s) updated\n"), c.renumbered) << c.name;
    // The sub-descriptor's flags and the warnings about the whole stream are read only after
    // completion, since they depend on all the frames. The renumbering warning is checked before
    // it because it is logged while frames are processed.
    vc2.writer.CompleteProcess();
    klvobj::VC2SubDescriptor *sub = vc2.helper.GetVC2SubDescriptor();
    EXPECT_TRUE(sub->getVC2SequenceHeadersIdentical()) << c.name;
    EXPECT_EQ(sub->getVC2EditUnitsAreCompleteSequences(), c.complete_sequence) << c.name;
    EXPECT_EQ(log.Has(WARN_LOG_LEVEL, "VC-2 frames are not complete sequences\n"), !c.complete_sequence) << c.name;
    // The headers within each of these cases are identical, so only incomplete sequences can rule
    // out Operating Mode A here. ANewSequenceKeepsItsNumbers covers the other cause, complete
    // sequences whose headers differ.
    EXPECT_EQ(log.Has(WARN_LOG_LEVEL, "VC-2 is not using Operating Mode A\n"), !c.complete_sequence) << c.name;
    EXPECT_FALSE(log.Has(WARN_LOG_LEVEL, "VC-2 sequences are not identical\n")) << c.name;
  }
}

// A changed sequence header restarts the numbering from the input, so the jump from 0 to 50 stays.
// The third frame brings no header: it is given the latest one, not the first, and its number 70
// is rewritten to follow 50.
TEST(VC2WriterHelperTest, ANewSequenceKeepsItsNumbers) {
  LogCapture log;
  RebuildingWriter vc2;
  vc2.Write({{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(0, 1)}});
  Bytes second = vc2.Write({{SEQUENCE_HEADER, OTHER_HEADER}, {HQ_PICTURE, picture(50, 3)}});
  Bytes third = vc2.Write({{HQ_PICTURE, picture(70, 1)}});
  // the previous offset of each first parse info is the end of sequence's 0
  EXPECT_EQ(second, stream({{SEQUENCE_HEADER, OTHER_HEADER}, {HQ_PICTURE, picture(50, 3)}, {END_OF_SEQUENCE, {}}}));
  EXPECT_EQ(third, stream({{SEQUENCE_HEADER, OTHER_HEADER}, {HQ_PICTURE, picture(51, 1)}, {END_OF_SEQUENCE, {}}}));
  vc2.writer.CompleteProcess();

  klvobj::VC2SubDescriptor *sub = vc2.helper.GetVC2SubDescriptor();
  EXPECT_FALSE(sub->getVC2SequenceHeadersIdentical());
  EXPECT_TRUE(sub->getVC2EditUnitsAreCompleteSequences());
  // A filter used again is listed once: the pictures use 1, 3 and 1.
  EXPECT_EQ(sub->getVC2WaveletFilters(), (std::vector<uint8_t>{1, 3}));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "VC-2 sequences are not identical\n"));
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "VC-2 is not using Operating Mode A\n"));
  // the descriptor describes the first frame's sequence: 1080p50
  EXPECT_EQ(vc2.cdci->getStoredHeight(), 1080u);
  EXPECT_EQ(vc2.cdci->getFrameLayout(), 0);
  EXPECT_EQ(vc2.cdci->getVideoLineMapStruct().first, 42);
}

TEST(VC2WriterHelperTest, SequenceHeaderGivenApart) {
  LogCapture log;
  RebuildingWriter vc2;
  Bytes padded = TEST_HEADER;
  // Three surplus bytes after a valid header. The parser finds where the header really ends, so
  // they cause a warning, not a failure, and the frame expected below carries the header without
  // them.
  padded.insert(padded.end(), 3, 0);
  vc2.writer.SetSequenceHeader(padded.data(), (uint32_t)padded.size());
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Provided VC-2 Sequence Header data size " + std::to_string(padded.size()) +
                                          " is larger than necessary " + std::to_string(TEST_HEADER.size()) + "\n"));
  // The frame has no header of its own and would fail as in the first case of Failures, had the
  // header not been supplied beforehand.
  EXPECT_EQ(vc2.Write({{HQ_PICTURE, picture(3)}}),
            stream({{SEQUENCE_HEADER, TEST_HEADER}, {HQ_PICTURE, picture(3)}, {END_OF_SEQUENCE, {}}}));
  EXPECT_NE(failure_of([&] { vc2.writer.SetModeFlags(0); }), "(no exception)");

  RebuildingWriter broken;
  // A number in a sequence header is coded so that a 1 bit ends it. Ten zero bytes therefore run
  // out before even the first value is complete.
  Bytes junk(10, 0x00);
  EXPECT_EQ(failure_of([&] { broken.writer.SetSequenceHeader(junk.data(), (uint32_t)junk.size()); }),
            "Failed to parse provided VC-2 Sequence Header data");
}

TEST(VC2WriterHelperTest, Failures) {
  // A valid pair that gets a sequence going, so that the frame after it, with another header,
  // counts as a new sequence. Under the same header, 20 and 22 would simply be renumbered to 10
  // and 11 and nothing would fail.
  const std::vector<Unit> first_fields = {
      {SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(8)}, {HQ_PICTURE, picture(9)}};
  Bytes other_field_header = other_field_header_bytes();
  const struct {
    const char *name;
    std::vector<std::vector<Unit>> frames;  // the last one fails
    const char *message;
  } cases[] = {
      {"no sequence header anywhere", {{{HQ_PICTURE, picture(0)}}}, "VC-2 is missing a Sequence Header"},
      {"odd first field",
       {{{SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(7)}, {HQ_PICTURE, picture(8)}}},
       "VC-2 Picture number of first field is not even"},
      // a new sequence keeps its input numbers, which must then pair up
      {"second field not following",
       {first_fields, {{SEQUENCE_HEADER, other_field_header}, {HQ_PICTURE, picture(20)}, {HQ_PICTURE, picture(22)}}},
       "VC-2 Picture number of second field does not equal first field number + 1"},
      {"one field of two",
       {{{SEQUENCE_HEADER, FIELD_HEADER}, {HQ_PICTURE, picture(8)}, {END_OF_SEQUENCE, {}}}},
       "Invalid VC-2 frame"},
  };
  for (const auto &c : cases) {
    LogCapture log;
    RebuildingWriter vc2;
    // The leading frames are written outside failure_of, so an exception from one of them isn't
    // mistaken for the expected failure of the last frame.
    for (size_t i = 0; i + 1 < c.frames.size(); i++) vc2.Write(c.frames[i]);
    EXPECT_EQ(failure_of([&] { vc2.Write(c.frames.back()); }), c.message) << c.name;
  }
}

// ffmpeg's progressive VC-2, renumbered from 5 on by a cut, decodes to the same pictures
TEST(VC2WriterHelperTest, FfmpegFramesStillDecode) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string input_path = kiv_test::TempPath("vc2writer_in.vc2");
  std::string output_path = kiv_test::TempPath("vc2writer_out.vc2");
  ASSERT_TRUE(
      run_ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25 -frames:v 8 -c:v vc2 -b:v 1M -f dirac '" + input_path + "'"));
  std::vector<Bytes> frames = split_frames(new VC2EssenceParser(), read_file(input_path), 4096);
  ASSERT_EQ(frames.size(), 8u);

  kiv_test::HeaderMetadataFixture header_metadata;
  VC2MXFDescriptorHelper helper;
  auto *cdci = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(helper.CreateFileDescriptor(header_metadata.get()));
  VC2WriterHelper writer;
  writer.SetDescriptorHelper(&helper);
  Bytes output;
  LogCapture log;
  // Starting at frame 5 leaves three frames. The first frame processed sets the numbering, so the
  // pictures keep the numbers they have and no renumbering warning is logged.
  for (size_t i = 5; i < frames.size(); i++) {
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    uint32_t size = writer.ProcessFrame(frames[i].data(), (uint32_t)frames[i].size(), &pieces, &num_pieces);
    // The rebuilt frames are appended to one stream. The old size is taken before the resize, and
    // the write address after it, because growing the vector can move its data.
    size_t start = output.size();
    output.resize(start + size);
    dba_copy_data(output.data() + start, size, pieces, num_pieces);
  }
  writer.CompleteProcess();
  // ffmpeg's frames are complete sequences already
  EXPECT_EQ(log.Count(WARN_LOG_LEVEL), 0u);
  EXPECT_EQ(cdci->getStoredWidth(), 64u);
  EXPECT_EQ(cdci->getStoredHeight(), 48u);
  EXPECT_TRUE(helper.GetVC2SubDescriptor()->getVC2EditUnitsAreCompleteSequences());

  FILE *file = fopen(output_path.c_str(), "wb");
  ASSERT_TRUE(file);
  ASSERT_EQ(fwrite(output.data(), 1, output.size(), file), output.size());
  // Closing flushes the buffered bytes, which has to happen before ffmpeg opens the file below.
  fclose(file);
  std::string expected, actual;
  // The select filter drops the first five decoded pictures to match the cut above, with the comma
  // escaped so that it doesn't separate two filters. Only the sixth field, the hash, is kept: the
  // timestamps of the two files differ, as one starts at picture 5 and the other at its own
  // beginning.
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -hide_banner -loglevel error -nostdin -f dirac -i '" + input_path +
                                     "' -vf select='gte(n\\,5)' -f framemd5 - | grep -v '^#' | cut -d, -f6",
                                 &expected),
            0);
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -hide_banner -loglevel error -nostdin -f dirac -i '" + output_path +
                                     "' -f framemd5 - | grep -v '^#' | cut -d, -f6",
                                 &actual),
            0);
  // The exit status of a shell pipeline is normally that of its last command, here cut, so a
  // decode that fails can still return 0. Two empty listings would then compare equal, which this
  // check rules out.
  EXPECT_FALSE(actual.empty());
  EXPECT_EQ(actual, expected);
}
