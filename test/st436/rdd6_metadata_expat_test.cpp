/*
 * Checks that an RDD-6 frame survives a trip through its XML form, and that bad documents are
 * refused with the right message. Frames are built field by field or from XML text, written with
 * UnparseXML, read with ParseXML, and compared as constructed bytes and as text. The fixture swaps
 * the library's global log function for one that collects errors and warnings, so the tests can
 * compare logged messages exactly. Text documents go through a temporary file, because the reader
 * is called with a file name.
 */
#include "src/st436/RDD6MetadataExpat.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "src/common/ByteArray.h"
#include "src/common/Logging.h"
#include "src/st436/RDD6DolbyDigital.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

typedef std::vector<uint8_t> Bytes;

// Both lists are shared by the whole file and keep growing until SetUp, Read or a test clears
// them, so a test that counts messages depends on that clearing.
std::vector<std::string> g_errors;
std::vector<std::string> g_warnings;

// Formats the message as the real logger would, line feed included, which is why the expected
// strings end in one. Text beyond 1023 characters is cut, and levels other than error and warning
// are dropped.
void capture_vlog2(LogLevel level, const char *, const char *format, va_list args) {
  char buffer[1024];
  vsnprintf(buffer, sizeof(buffer), format, args);
  if (level == ERROR_LOG_LEVEL) g_errors.push_back(buffer);
  if (level == WARN_LOG_LEVEL) g_warnings.push_back(buffer);
}

std::string read_text(const std::string &filename) {
  Bytes bytes = kiv_test::ReadFileBytes(filename);
  return std::string(bytes.begin(), bytes.end());
}

void write_text(const std::string &filename, const std::string &text) {
  kiv_test::WriteFileBytes(filename, Bytes(text.begin(), text.end()));
}

// Constructs the subframes as one byte stream, which makes two frames comparable with a single
// vector comparison. The size of the first part is not needed here, hence the nullptr.
Bytes bytes_of(const RDD6MetadataFrame &frame) {
  ByteArray out;
  frame.Construct8Bit(&out, nullptr);
  return Bytes(out.GetBytes(), out.GetBytes() + out.GetSize());
}

// Links the segment into the subframe first and then lets the payload fill it, so callers can
// reach it afterwards through data_segments.back().
void add_segment(RDD6MetadataSubFrame *sub_frame, const RDD6ParsedPayload &payload) {
  RDD6DataSegment *segment = new RDD6DataSegment();
  sub_frame->data_segments.push_back(segment);
  payload.Construct8BitPayload(segment);
}

// Builds a segment from given bytes instead of a parsed payload. The bytes must be appended
// between the prepare and complete calls, and the id is set by hand because no payload class
// supplies it.
void add_raw_segment(RDD6MetadataSubFrame *sub_frame, uint8_t id, const Bytes &payload) {
  RDD6DataSegment *segment = new RDD6DataSegment();
  sub_frame->data_segments.push_back(segment);
  segment->id = id;
  segment->PrepareConstruct8BitPayload();
  segment->payload_buffer.Append(payload.data(), (uint32_t)payload.size());
  segment->CompleteConstruct8BitPayload();
}

// Takes up exactly two lines of the document. Failures relies on this for the line numbers in its
// expected messages.
const char HEADER[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rdd6 xmlns=\"http://www.kesta.tv/kiv/rdd6\">\n";
// Has no orig_addr, which goes with an orig_id of 0. The line feed at the end puts whatever
// follows on a new line.
const char SYNC[] = "<sync><rev_id>0x00</rev_id><orig_id>0x00</orig_id><frame_count>0</frame_count></sync>\n";

class RDD6MetadataExpatTest : public ::testing::Test {
 protected:
  // The log function is a process-wide pointer, so the previous one is kept and put back in
  // TearDown; otherwise later tests would log into these lists.
  void SetUp() override {
    mSavedVLog2 = kiv::vlog2;
    kiv::vlog2 = capture_vlog2;
    g_errors.clear();
    g_warnings.clear();
  }
  void TearDown() override { kiv::vlog2 = mSavedVLog2; }

  // Reads a document given as text.
  bool Read(const std::string &text, RDD6MetadataFrame *frame) {
    // Failures builds its expected messages from this same name, so the two must change together.
    std::string filename = kiv_test::TempPath("read.xml");
    write_text(filename, text);
    // Clearing here lets a test call Read in a loop and look at the messages of the latest
    // document alone.
    g_errors.clear();
    g_warnings.clear();
    return frame->ParseXML(filename);
  }

 private:
  vlog2_func mSavedVLog2;
};

TEST_F(RDD6MetadataExpatTest, EveryPayloadReadsBackToTheSameBytesAndText) {
  RDD6MetadataFrame frame;
  frame.first_sub_frame = new RDD6MetadataSubFrame(true);
  frame.second_sub_frame = new RDD6MetadataSubFrame(false);
  RDD6MetadataSubFrame *first = frame.first_sub_frame;
  first->rev_id = 3;
  first->orig_id = 0x23;
  first->orig_addr = 0x4567;
  first->frame_count = 1234;
  // With an orig_id of 0 the address is left out of the document, while the first subframe covers
  // the case where it is written.
  frame.second_sub_frame->orig_id = 0;

  RDD6DolbyEComplete dolby_e;
  dolby_e.program_config = 1;
  dolby_e.frame_rate_code = 4;
  dolby_e.pitch_shift_code = -1;
  // Each 16-bit group holds two decimal digits as hex: 0x0012 is 12 hours. The last group, 0x0041,
  // is frame 01 plus the bit 0x40, which gives the semicolon.
  dolby_e.smpte_time_code = UINT64_C(0x0012003400560041);  // 12:34:56;01
  dolby_e.description_text_chars[0] = 'a';
  dolby_e.description_text_chars[2] = 'T';
  add_segment(first, dolby_e);
  // The cumulative text belongs to the segment and not to the payload bytes, so it is set after
  // the payload is constructed and compared separately below. The angle brackets make the writer
  // escape and the reader unescape.
  first->data_segments.back()->cumulative_description_text[2] = "Text <1>";

  RDD6DolbyEEssential dolby_e_essential;
  // The highest configuration that is accepted; 24 is refused as invalid.
  dolby_e_essential.program_config = 23;
  // The top of the signed 12-bit range; 2048 is among the failures below.
  dolby_e_essential.pitch_shift_code = 2047;
  add_segment(first, dolby_e_essential);

  RDD6DolbyDigitalCompleteExtBSI ext_bsi;
  ext_bsi.program_id = 7;
  ext_bsi.ac3_datarate = 18;
  ext_bsi.ac3_acmod = 7;
  ext_bsi.ac3_bsmod = 7;
  ext_bsi.ac3_cmixlev = 2;
  ext_bsi.ac3_surmixlev = 2;
  ext_bsi.ac3_dsurmod = 1;
  ext_bsi.ac3_lfeon = 1;
  ext_bsi.ac3_dialnorm = 27;
  ext_bsi.ac3_langcode = 1;
  ext_bsi.ac3_langcod = 0x7f;
  ext_bsi.ac3_audprodie = 1;
  ext_bsi.ac3_mixlevel = 31;
  ext_bsi.ac3_roomtyp = 1;
  ext_bsi.ac3_copyrightb = 1;
  ext_bsi.ac3_dmixmod = 2;
  ext_bsi.ac3_ltrtcmixlev = 7;
  ext_bsi.ac3_ltrtsurmixlev = 3;
  ext_bsi.ac3_lorocmixlev = 1;
  ext_bsi.ac3_lorosurmixlev = 6;
  ext_bsi.ac3_dsurexmod = 2;
  ext_bsi.ac3_adconvtyp = 1;
  ext_bsi.ac3_sur90on = 1;
  ext_bsi.ac3_compre = 1;
  ext_bsi.ac3_compr1 = 0xfe;
  ext_bsi.ac3_dynrng3 = 5;
  add_segment(first, ext_bsi);

  RDD6DolbyDigitalEssentialExtBSI essential_ext_bsi;
  essential_ext_bsi.ac3_acmod = 2;
  essential_ext_bsi.ac3_dialnorm = 31;  // a dialnorm of 0 is written as -31 and read back as 31
  essential_ext_bsi.ac3_dynrnge = 1;
  essential_ext_bsi.ac3_dynrng8 = 0x80;
  add_segment(first, essential_ext_bsi);
  add_raw_segment(first, 9, {0x01, 0xAB});

  RDD6DolbyDigitalComplete complete;
  complete.ac3_acmod = 2;
  complete.ac3_dialnorm = 12;
  complete.ac3_dsurmod = 2;
  complete.ac3_timecod1e = 1;
  // In AC-3 the first time code half holds hours from bit 9, minutes from bit 3 and units of eight
  // seconds below: 528 is 1 hour, 2 minutes.
  complete.ac3_timecod1 = 1 * 512 + 2 * 8;
  complete.ac3_timecod2e = 1;
  // The second half holds seconds from bit 11, frames from bit 6 and 64ths of a frame below: 6405
  // is 3 seconds, 4 frames and 5/64.
  complete.ac3_timecod2 = 3 * 2048 + 4 * 64 + 5;
  complete.ac3_compr1 = 3;
  add_segment(frame.second_sub_frame, complete);
  RDD6DolbyDigitalEssential essential;
  essential.ac3_acmod = 1;
  essential.ac3_dialnorm = 1;
  add_segment(frame.second_sub_frame, essential);
  // Takes both limits at once: the highest id a byte can hold and the largest payload, 256 bytes,
  // whose size wraps to 0 in a size byte.
  add_raw_segment(frame.second_sub_frame, 255, Bytes(256, 0x5a));

  std::string written = kiv_test::TempPath("written.xml");
  ASSERT_TRUE(frame.UnparseXML(written));

  RDD6MetadataFrame read;
  ASSERT_TRUE(read.ParseXML(written));
  // Both subframes are present, so not even the warning about a missing one may appear.
  EXPECT_TRUE(g_errors.empty());
  EXPECT_TRUE(g_warnings.empty());
  // The document has no element for the end sync word, yet the frame must hold it after reading or
  // the constructed bytes would differ.
  EXPECT_EQ(read.end_frame_sync, 0x0a0a);
  EXPECT_EQ(bytes_of(read), bytes_of(frame));
  EXPECT_EQ(read.first_sub_frame->data_segments[0]->cumulative_description_text[2], "Text <1>");

  std::string rewritten = kiv_test::TempPath("rewritten.xml");
  ASSERT_TRUE(read.UnparseXML(rewritten));
  // Writing what was read must give the same text, which also catches a value that is lost in a
  // way the payload bytes do not show.
  EXPECT_EQ(read_text(rewritten), read_text(written));
}

TEST_F(RDD6MetadataExpatTest, ValuesRead) {
  RDD6MetadataFrame frame;
  ASSERT_TRUE(Read(std::string(HEADER) + "<first_subframe>" + SYNC +
                       "<segment id=\"9\">01ab</segment>\n"
                       "<dolby_e_complete><program_config>5.1</program_config>\n"
                       "<descr_text><program>\tAB</program></descr_text></dolby_e_complete>\n"
                       "<dolby_digital_essential><program_id>1</program_id><ac_mode>2/0</ac_mode>"
                       "<bs_mode>main_karaoke</bs_mode><lfe_on>1</lfe_on><dialnorm>-27</dialnorm>"
                       "<compr_wd_2>0x12</compr_wd_2><dyn_range_pf_5>speech</dyn_range_pf_5>"
                       "<dyn_range_pf_6>none</dyn_range_pf_6><dyn_range_pf_7>none</dyn_range_pf_7>"
                       "<dyn_range_pf_8>film_light</dyn_range_pf_8><unknown/></dolby_digital_essential>\n"
                       "</first_subframe></rdd6>\n",
                   &frame));
  // The unknown element inside the Dolby Digital payload is skipped without a warning, so the
  // absent second subframe accounts for the whole list.
  EXPECT_EQ(g_warnings, std::vector<std::string>({"Missing second subframe element\n"}));
  const std::vector<RDD6DataSegment *> &segments = frame.first_sub_frame->data_segments;
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0]->id, 9);
  EXPECT_EQ(segments[0]->size, 2);
  // Size and payload add up to 0x02 + 0x01 + 0xAB = 0xAE, and 0x100 - 0xAE = 0x52.
  EXPECT_EQ(segments[0]->checksum, 0x52);
  EXPECT_EQ(Bytes(segments[0]->payload, segments[0]->payload + 2), Bytes({0x01, 0xAB}));

  RDD6DolbyEComplete dolby_e;
  dolby_e.Parse8BitPayload(segments[1]);
  EXPECT_EQ(dolby_e.program_config, 11);
  // The leading tab of the program text ends up in neither the character nor the cumulative text.
  EXPECT_EQ(dolby_e.description_text_chars[0], 'A');
  EXPECT_EQ(segments[1]->cumulative_description_text[0], "AB");
  EXPECT_EQ(segments[1]->checksum, segments[1]->CalcChecksum());

  RDD6DolbyDigitalEssential essential;
  essential.Parse8BitPayload(segments[2]);
  EXPECT_EQ(essential.program_id, 1);
  // The document gives no data rate, so this is the value that stands when the element is absent.
  EXPECT_EQ(essential.ac3_datarate, 31);
  EXPECT_EQ(essential.ac3_bsmod, 7);
  EXPECT_EQ(essential.ac3_lfeon, 1);
  // The document shows the level as a negative number and the field holds its magnitude.
  EXPECT_EQ(essential.ac3_dialnorm, 27);
  EXPECT_EQ(essential.ac3_compre, 1);
  EXPECT_EQ(essential.ac3_compr2, 0x12);
  // Giving a word sets the exists flag, as compr_wd_2 does above, while giving profiles leaves it
  // at 0 and stores profile numbers: speech is 5, none is 0 and film_light is 2.
  EXPECT_EQ(essential.ac3_dynrnge, 0);
  EXPECT_EQ(essential.ac3_dynrng5, 5);
  EXPECT_EQ(essential.ac3_dynrng8, 2);
}

// A root in another namespace is taken by its local name; its children must share its namespace.
TEST_F(RDD6MetadataExpatTest, RootNamespace) {
  RDD6MetadataFrame frame;
  ASSERT_TRUE(
      Read("<rdd6 xmlns=\"urn:other\"><second_subframe><sync><rev_id>0x01</rev_id><orig_id>0x00</orig_id>"
           "<frame_count>7</frame_count><x:rev_id xmlns:x=\"urn:x\">0x05</x:rev_id></sync></second_subframe>"
           "<first_subframe xmlns=\"urn:third\"/></rdd6>",
           &frame));
  EXPECT_EQ(frame.first_sub_frame, nullptr);
  ASSERT_TRUE(frame.second_sub_frame);
  EXPECT_EQ(frame.second_sub_frame->rev_id, 1);
  EXPECT_EQ(frame.second_sub_frame->frame_count, 7);
  // The first two warnings follow document order; the missing subframe is reported last, since it
  // is known only once the root has ended. The foreign rev_id of 0x05 has not replaced the 1.
  EXPECT_EQ(g_warnings, std::vector<std::string>({"Ignoring XML element 'urn:x rev_id'\n",
                                                  "Ignoring element 'urn:third first_subframe'\n",
                                                  "Missing first subframe element\n"}));
}

// A Dolby Digital essential element up to its dialnorm, and its end.
const std::string DD_ESSENTIAL_START =
    "<dolby_digital_essential><program_id>0</program_id><ac_mode>1/0</ac_mode><bs_mode>main_complete</bs_mode>"
    "<lfe_on>true</lfe_on>";
// Supplies the four dynamic range words. After a dyn_range_pf_5 they do not help: the profile form
// has been chosen by then, so the reader asks for dyn_range_pf_6.
const std::string DD_ESSENTIAL_END =
    "<dyn_range_wd_5>0x01</dyn_range_wd_5><dyn_range_wd_6>0x01</dyn_range_wd_6>"
    "<dyn_range_wd_7>0x01</dyn_range_wd_7><dyn_range_wd_8>0x01</dyn_range_wd_8></dolby_digital_essential>\n";

TEST_F(RDD6MetadataExpatTest, Failures) {
  const std::string first = std::string(HEADER) + "<first_subframe>" + SYNC;
  const std::string end = "</first_subframe></rdd6>\n";
  // Some cases sit just past a limit. 514 hex digits make 257 bytes, one too many. A dialnorm of 5
  // is negated to -5, which is 251 as a byte, and -32 becomes 32, which needs six bits.
  struct Case {
    std::string text;
    std::string error;  // the handler's message; the parse error names line 4 unless root
  } cases[] = {
      {"<RDD6 xmlns=\"http://www.kesta.tv/kiv/rdd6\"/>\n", "Root element name should be 'rdd6', not 'RDD6'\n"},
      {first + "<segment>01</segment>\n" + end, "Missing attribute 'id'\n"},
      {first + "<segment id=\"0\">01</segment>\n" + end, "Raw data segment id 0 is below 7 in 'segment' element\n"},
      {first + "<segment id=\"6\">01</segment>\n" + end, "Raw data segment id 6 is below 7 in 'segment' element\n"},
      {first + "<segment id=\"9\">" + std::string(514, 'a') + "</segment>\n" + end,
       "Data segment size 257 exceeds maximum size 256\n"},
      {first + "<segment id=\"9\">01x</segment>\n" + end, "Failed to parse bytes for 'segment'\n"},
      {first +
           "<dolby_digital_complete_ext_bsi><program_id>0</program_id><ac_mode>1/0</ac_mode></"
           "dolby_digital_complete_ext_bsi>\n" +
           end,
       "Missing 'bs_mode' in element 'dolby_digital_complete_ext_bsi'\n"},
      {first +
           "<dolby_digital_essential><program_id>0</program_id><ac_mode>1/0</ac_mode><bs_mode>main_complete</bs_mode>"
           "<dialnorm>-1</dialnorm></dolby_digital_essential>\n" +
           end,
       "Missing 'lfe_on' in element 'dolby_digital_essential'\n"},
      {first + "<dolby_digital_essential><program_id><x/></program_id></dolby_digital_essential>\n" + end,
       "Unexpected XML child element 'x' in simple element 'program_id'\n"},
      {first +
           "<dolby_e_complete><program_config>5.1+1+1</program_config><descr_text><program/><program/></descr_text>"
           "</dolby_e_complete>\n" +
           end,
       "Count of 'program' elements, 2 does not equal expected value 3\n"},
      {first + "<dolby_e_complete><descr_text><program/><program/><program/></descr_text></dolby_e_complete>\n" + end,
       "Too many 'program' elements in 'descr_text'\n"},
      {first +
           "<dolby_digital_complete_ext_bsi><program_id>0</program_id><ac_mode>1/0</ac_mode>"
           "<bs_mode>main_complete</bs_mode><center_mix_level>-3.0</center_mix_level>"
           "<sur_mix_level>-3.0</sur_mix_level></dolby_digital_complete_ext_bsi>\n" +
           end,
       "Missing 'lfe_on' in element 'dolby_digital_complete_ext_bsi'\n"},
      // Values that the layout cannot hold are refused rather than cut to their width.
      {first + DD_ESSENTIAL_START + "<dialnorm>5</dialnorm><compr_pf_2>none</compr_pf_2>" + DD_ESSENTIAL_END + end,
       "Value 251 of 'ac3_dialnorm' does not fit in 5 bits\n"},
      {first + DD_ESSENTIAL_START + "<dialnorm>-32</dialnorm><compr_pf_2>none</compr_pf_2>" + DD_ESSENTIAL_END + end,
       "Value 32 of 'ac3_dialnorm' does not fit in 5 bits\n"},
      {first + "<dolby_e_complete><pitch_shift_code>2048</pitch_shift_code></dolby_e_complete>\n" + end,
       "Value 2048 of 'pitch_shift_code' does not fit in 12 bits\n"},
      {first + DD_ESSENTIAL_START + "<dialnorm>-1</dialnorm>" + DD_ESSENTIAL_END + end,
       "Missing 'compr_wd_2' in element 'dolby_digital_essential'\n"},
      {first + DD_ESSENTIAL_START +
           "<dialnorm>-1</dialnorm><compr_pf_2>none</compr_pf_2>"
           "<dyn_range_pf_5>none</dyn_range_pf_5>" +
           DD_ESSENTIAL_END + end,
       "Missing 'dyn_range_pf_6' in element 'dolby_digital_essential'\n"},
      {first + "<dolby_e_essential><program_config>25</program_config></dolby_e_essential>\n" + end,
       "Failed to parse enumerated string '25' for 'program_config'\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    RDD6MetadataFrame frame;
    EXPECT_FALSE(Read(c.text, &frame));
    // A refused value gives two messages: the handler's own, then the one from ParseXML that names
    // the file and line and says that parsing was aborted.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_EQ(g_errors[0], c.error);
    std::string line = c.error.find("Root") == 0 ? "1" : "4";
    EXPECT_EQ(g_errors[1], "Failed to parse RDD-6 XML file '" + kiv_test::TempPath("read.xml") +
                               "': XML parse error near line " + line + ": parsing aborted\n");
    // A failed read must not leave a half-filled subframe in the frame.
    EXPECT_EQ(frame.first_sub_frame, nullptr);
  }

  // A document that is not well formed, a missing file.
  RDD6MetadataFrame frame;
  EXPECT_FALSE(Read(std::string(HEADER) + "<first_subframe>\n</rdd6>\n", &frame));
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "Failed to parse RDD-6 XML file '" + kiv_test::TempPath("read.xml") +
                             "': XML parse error near line 4: mismatched tag\n");
  // ParseXML is called directly below, without the clearing that Read does.
  g_errors.clear();
  std::string missing = kiv_test::TempPath("missing.xml");
  EXPECT_FALSE(frame.ParseXML(missing));
  EXPECT_EQ(g_errors,
            std::vector<std::string>({"Failed to parse RDD-6 XML file '" + missing + "': Failed to open XML file '" +
                                      missing + "': No such file or directory\n"}));
}

// One hex digit makes no whole byte. Unlike the invalid character in "01x", which fails the
// document, this gives a warning and leaves a segment of size 0 in the list.
TEST_F(RDD6MetadataExpatTest, ShortSegmentTextGivesAnEmptySegment) {
  RDD6MetadataFrame frame;
  ASSERT_TRUE(Read(std::string(HEADER) + "<first_subframe>" + SYNC + "<segment id=\"9\">a</segment>\n" +
                       "</first_subframe></rdd6>\n",
                   &frame));
  EXPECT_EQ(g_warnings, std::vector<std::string>({"Failed to parse payload bytes from 'segment' element\n",
                                                  "Missing second subframe element\n"}));
  ASSERT_EQ(frame.first_sub_frame->data_segments.size(), 1u);
  EXPECT_EQ(frame.first_sub_frame->data_segments[0]->size, 0);
}

// The file is fed in blocks of 4096 bytes: a document filling whole blocks ends with an empty one.
TEST_F(RDD6MetadataExpatTest, DocumentsAroundTheBlockSize) {
  const std::string document = std::string(HEADER) + "<second_subframe>" + SYNC + "<segment id=\"9\">" +
                               std::string(400, 'b') + "</segment></second_subframe></rdd6>\n";
  for (size_t size : {4095u, 4096u, 4097u, 8192u}) {
    SCOPED_TRACE(size);
    // The padding length below is an unsigned difference, which would wrap to a huge count if the
    // document were longer than the wanted size.
    ASSERT_LT(document.size(), size);
    RDD6MetadataFrame frame;
    // White space after the root element is legal XML, so padding changes the file size without
    // changing the content.
    EXPECT_TRUE(Read(document + std::string(size - document.size(), ' '), &frame));
    ASSERT_TRUE(frame.second_sub_frame);
    // 400 hex digits give 200 bytes; a block lost or fed twice would show here or as a parse
    // error.
    EXPECT_EQ(frame.second_sub_frame->data_segments[0]->size, 200);
  }
}

}  // namespace
