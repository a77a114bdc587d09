/*
 * Checks the RDD6 payload classes against exact bytes, exact error texts and exact XML. A payload
 * object is turned into the bytes of an 8-bit data segment, parsed back from such bytes,
 * validated, or written as part of a metadata frame. The helpers at the top carry values between
 * these forms: raw bytes go into a segment without a payload class, logged errors are collected in
 * a global list, and XML passes through files in the temporary directory. Many tests change one
 * object step by step, so a check there depends on the field values left by the lines before it.
 */
#include "src/st436/RDD6ParsedPayload.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/common/Logging.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6DolbyDigital.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;
typedef std::vector<uint8_t> Bytes;

// Copies the bytes out, because the segment passed in is often a local that is gone before the
// result is compared.
Bytes payload_of(const RDD6DataSegment &segment) { return Bytes(segment.payload, segment.payload + segment.size); }

// Takes a new segment on each call. Construction stamps the class's id on the segment, so sharing
// one between classes would fail with an id mismatch.
Bytes construct(const RDD6ParsedPayload &payload) {
  RDD6DataSegment segment;
  payload.Construct8BitPayload(&segment);
  return payload_of(segment);
}

// Appends raw bytes between the prepare and complete calls without going through a payload class.
// That lets a test build segments that construct() would not give, such as 31 bytes for program
// config 11, or the invalid config 24.
void set_payload(RDD6DataSegment *segment, uint8_t id, const Bytes &payload) {
  segment->id = id;
  segment->PrepareConstruct8BitPayload();
  segment->payload_buffer.Append(payload.data(), (uint32_t)payload.size());
  segment->CompleteConstruct8BitPayload();
}

// Global because kiv::vlog2 is a plain function pointer whose arguments have no place for a
// caller's own data. It holds the errors of the latest validation_error() call.
std::vector<std::string> g_errors;

// Formats the message the way a logger would and keeps it if it is an error; other levels are
// dropped. The buffer cuts messages after 511 characters, so a longer expected text could not
// match.
void capture_vlog2(LogLevel level, const char *, const char *format, va_list args) {
  char buffer[512];
  vsnprintf(buffer, sizeof(buffer), format, args);
  if (level == ERROR_LOG_LEVEL) g_errors.push_back(buffer);
}

// The first error that Validate logs, or "" when it passes.
std::string validation_error(const RDD6ParsedPayload &payload) {
  // The logger is a process-wide setting, so the old one is kept and put back before the
  // expectation below runs.
  vlog2_func saved = kiv::vlog2;
  kiv::vlog2 = capture_vlog2;
  g_errors.clear();
  bool valid = payload.Validate();
  kiv::vlog2 = saved;
  // The return value and the log have to agree: a false result without a logged error, or a logged
  // error with a true result, fails the test even if the text returned would match.
  EXPECT_EQ(valid, g_errors.empty());
  return g_errors.empty() ? "" : g_errors[0];
}

// The elements that the payload writes inside a subframe, as text.
std::string xml_of(const RDD6ParsedPayload &payload) {
  RDD6MetadataFrame frame;
  frame.first_sub_frame = new RDD6MetadataSubFrame(true);
  RDD6DataSegment *segment = new RDD6DataSegment();
  frame.first_sub_frame->data_segments.push_back(segment);
  // The XML is written from the segment's bytes and not from the payload object, so the text shows
  // what survives the binary form.
  payload.Construct8BitPayload(segment);
  // The segment's bytes hold one text character per program, so the longer descriptions are not in
  // them and have to be copied to the segment by hand. For the other payload classes the cast
  // gives null and nothing is copied.
  const RDD6DolbyEComplete *dolby_e = dynamic_cast<const RDD6DolbyEComplete *>(&payload);
  if (dolby_e) {
    for (int i = 0; i < 8; i++) segment->cumulative_description_text[i] = dolby_e->cumulative_description_text[i];
  }
  std::string filename = kiv_test::TempPath("payload.xml");
  // Keeps errors logged by an expected failure out of the test output. GoogleTest allows one
  // stderr capture at a time, so this one has to be ended before the capture around the second
  // pass begins.
  testing::internal::CaptureStderr();
  bool result = frame.UnparseXML(filename);
  testing::internal::GetCapturedStderr();
  // Returned instead of XML, so a test can expect the failure by comparing strings. The read-back
  // below is skipped, as there is no complete file to read.
  if (!result) return "(failed)";
  Bytes bytes = kiv_test::ReadFileBytes(filename);
  std::string text(bytes.begin(), bytes.end());

  // What is written reads back and is written again unchanged.
  RDD6MetadataFrame read;
  std::string rewritten = kiv_test::TempPath("payload_rewritten.xml");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(read.ParseXML(filename));
  EXPECT_TRUE(read.UnparseXML(rewritten));
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  Bytes rewritten_bytes = kiv_test::ReadFileBytes(rewritten);
  // Compares the whole files, and so also covers the parts around the payload element that the
  // returned text leaves out.
  EXPECT_EQ(std::string(rewritten_bytes.begin(), rewritten_bytes.end()), text);

  size_t start = text.find("    </sync>\n");
  size_t end = text.find("  </first_subframe>");
  // If a marker is missing, the full text is returned, so that the failed comparison shows what
  // was written.
  if (start == std::string::npos || end == std::string::npos) return text;
  // Steps over the marker itself: 4 spaces, 7 characters of tag and the newline make 12.
  start += 12;
  return text.substr(start, end - start);
}

TEST(RDD6PayloadTest, DolbyECompleteLayoutFollowsTheProgramConfig) {
  // The size is the bit count rounded up to bytes: 254 bits need 32 bytes and 374 bits need 47,
  // with 2 bits left over in both cases. last_channel counts from 0, so it is 5 for the 6 channels
  // of config 11 and 7 for the 8 channels of config 10.
  struct Case {
    uint8_t program_config;
    size_t size;
    uint8_t last_channel;
  } cases[] = {
      {11, 32, 5},  // "5.1": 254 bits
      {10, 47, 7},  // "1+1+1+1+1+1+1+1": 374 bits
  };
  for (const Case &c : cases) {
    SCOPED_TRACE((int)c.program_config);
    RDD6DolbyEComplete payload;
    payload.program_config = c.program_config;
    payload.pitch_shift_code = -1;
    payload.description_text_chars[0] = 'A';
    // Fills the last field of the layout with ones, so that a wrong channel count or field width
    // shows up in the final byte.
    payload.channel_word_2[c.last_channel] = 0x3FF;
    Bytes bytes = construct(payload);
    ASSERT_EQ(bytes.size(), c.size);
    EXPECT_EQ(bytes[0] >> 2, c.program_config);
    // frame rate 3, then the pitch shift's 12 bits all 1
    EXPECT_EQ(bytes[0] & 0x03, 0x00);
    // The config takes 6 bits and the frame rate 4, so the frame rate 0011 straddles two bytes:
    // its 00 ends byte 0 and its 11 starts byte 1. Six pitch shift bits complete byte 1, and the
    // other six are the top of byte 2.
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2] & 0xFC, 0xFC);
    EXPECT_EQ(bytes.back(), 0xFC);  // the last word's low 6 bits, then 2 bits of padding

    RDD6DataSegment segment;
    set_payload(&segment, DS_DOLBY_E_COMPLETE, bytes);
    RDD6DolbyEComplete parsed;
    parsed.Parse8BitPayload(&segment);
    EXPECT_EQ(parsed.program_config, c.program_config);
    EXPECT_EQ(parsed.frame_rate_code, 3);
    EXPECT_EQ(parsed.pitch_shift_code, -1);
    // The time code and channel_word_1 were not set above, so these are the defaults after a trip
    // through the bytes.
    EXPECT_EQ(parsed.smpte_time_code, RDD6DolbyEComplete::NO_SMPTE_TIME_CODE);
    EXPECT_EQ(parsed.description_text_chars[0], 'A');
    EXPECT_EQ(parsed.channel_word_1[c.last_channel], 0x3C0);
    EXPECT_EQ(parsed.channel_word_2[c.last_channel], 0x3FF);
    // Building again from the parsed object compares the complete payload, including fields that
    // have no expectation of their own.
    EXPECT_EQ(construct(parsed), bytes);
  }
}

TEST(RDD6PayloadTest, DefaultLayouts) {
  RDD6DolbyEEssential essential_e;
  // With config 0 and frame rate 3 the first 22 bits are the same pattern as in the test above;
  // the 8 bits after them stay zero.
  essential_e.pitch_shift_code = -1;
  EXPECT_EQ(construct(essential_e), Bytes({0x00, 0xFF, 0xFC, 0x00}));  // 30 bits, the last 2 zero

  Bytes ext_bsi = construct(RDD6DolbyDigitalCompleteExtBSI());
  // Bits are counted from the top bit of the first byte. Bit 47 is 5 * 8 + 7, the lowest bit of
  // byte 5, hence 0x01; bit 62 is 7 * 8 + 6, the second lowest of byte 7, hence 0x02. The run of
  // five ones in 0x07 0xC1 is the default data rate 31, and the final one is acmod 1.
  ASSERT_EQ(ext_bsi.size(), 16u);
  // xbsi1e at bit 47 and xbsi2e at bit 62
  EXPECT_EQ(ext_bsi, Bytes({0x07, 0xC1, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(construct(RDD6DolbyDigitalEssentialExtBSI()), Bytes({0x07, 0xC1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(construct(RDD6DolbyDigitalEssential()), Bytes({0x07, 0xC1, 0, 0, 0, 0, 0, 0}));
  // The defaults here are all zero, acmod included. Construction accepts that, while Validate and
  // the XML writer reject acmod 0.
  EXPECT_EQ(construct(RDD6DolbyDigitalComplete()), Bytes(16, 0x00));

  // Construction takes a segment of id 0 or of the class's id.
  RDD6DataSegment segment;
  // Leaves id 2 on the segment. The two mismatch checks below rely on that and reuse the segment
  // on purpose.
  RDD6DolbyEEssential().Construct8BitPayload(&segment);
  EXPECT_EQ(segment.id, DS_DOLBY_E_ESSENTIAL);
  EXPECT_EQ(segment.checksum, segment.CalcChecksum());
  // The Dolby E message says "requested construct data id" and the Dolby Digital one "requested
  // data id", so the two texts are not interchangeable.
  EXPECT_EQ(failure_of([&] { RDD6DolbyEComplete().Construct8BitPayload(&segment); }),
            "RDD6 data segment id 2 does not match requested construct data id 1");
  EXPECT_EQ(failure_of([&] { RDD6DolbyDigitalEssential().Construct8BitPayload(&segment); }),
            "RDD6 data segment id 2 does not match requested data id 6");
  RDD6DolbyEComplete bad_config;
  bad_config.program_config = 24;
  // A new segment is needed, because the one above already has id 2 and would give an id mismatch
  // instead of the config error.
  RDD6DataSegment empty;
  EXPECT_EQ(failure_of([&] { bad_config.Construct8BitPayload(&empty); }), "Invalid program config 24");
  // A parsed payload with that configuration cannot be written as XML.
  RDD6MetadataFrame frame;
  frame.first_sub_frame = new RDD6MetadataSubFrame(true);
  frame.first_sub_frame->data_segments.push_back(new RDD6DataSegment());
  // The config sits in the top 6 bits, so 24 << 2, or 0x60, is a payload of one byte that says
  // config 24. The valid configs end at 23.
  set_payload(frame.first_sub_frame->data_segments[0], DS_DOLBY_E_COMPLETE, {24 << 2});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(frame.UnparseXML(kiv_test::TempPath("bad_config.xml")));
  testing::internal::GetCapturedStderr();
}

TEST(RDD6PayloadTest, EveryIdOneToSixHasAPayloadClass) {
  for (int id = 0; id < 256; id++) {
    RDD6DataSegment segment;
    segment.id = (uint8_t)id;
    // The segment has an id but no payload, which shows that the class is chosen by id alone. Ids
    // without a class give null, and the caller owns what is returned.
    std::unique_ptr<RDD6ParsedPayload> payload(RDD6ParsedPayload::Create(segment));
    EXPECT_EQ(payload != nullptr, id >= 1 && id <= 6) << id;
    if (!payload) continue;
    // Each class builds a segment of its own id, which parses back into the same class.
    RDD6DataSegment constructed;
    // A payload object with its default values has to build enough bytes for its own parser. The
    // values are not compared here.
    payload->Construct8BitPayload(&constructed);
    EXPECT_EQ(constructed.id, id);
    EXPECT_EQ(failure_of([&] { payload->Parse8BitPayload(&constructed); }), "(no exception)");
  }
}

TEST(RDD6PayloadTest, ParseFailures) {
  // segment_id is put on the segment and class_id picks the parser, so rows where they differ test
  // the id check. The other rows sit around the smallest size: 16 bytes for ids 3 and 5, 8 bytes
  // for 4 and 6, and 30 bits for id 2, where 3 bytes give just 24. For id 1 the config decides:
  // with config 11, 31 bytes are 248 of 254 bits. The one-byte row with config 24 shows that the
  // config is checked before the length.
  struct Case {
    uint8_t segment_id;
    uint8_t class_id;
    Bytes payload;
    std::string message;
  } cases[] = {
      {2, 1, Bytes(40, 0), "RDD6 data segment id 2 does not match requested data id 1"},
      {1, 2, Bytes(4, 0), "RDD6 data segment id 1 does not match requested data id 2"},
      {5, 5, Bytes(15, 0), "Insufficient payload data in RDD6 data segment with id 5"},
      {5, 5, Bytes(17, 0), "(no exception)"},  // the last byte ignored
      {3, 3, Bytes(15, 0), "Insufficient payload data in RDD6 data segment with id 3"},
      {4, 4, Bytes(7, 0), "Insufficient payload data in RDD6 data segment with id 4"},
      {6, 6, Bytes(8, 0), "(no exception)"},
      {2, 2, {0x00, 0x00, 0x00}, "Insufficient payload data in RDD6 data segment with id 2"},
      {1, 1, {24 << 2}, "Invalid program config 24"},
      // "5.1" needs 254 bits: 31 bytes and 6 bits
      {1, 1, Bytes(31, 11 << 2), "Insufficient payload data in RDD6 data segment with id 1"},
      {1, 1, Bytes(32, 11 << 2), "(no exception)"},
  };
  for (const Case &c : cases) {
    // The class id is added because several rows share the same message.
    SCOPED_TRACE(c.message + " " + std::to_string(c.class_id));
    RDD6DataSegment segment;
    set_payload(&segment, c.segment_id, c.payload);
    // A second segment that has just the class's id, since the one under test may have a different
    // id and Create would then pick another class.
    RDD6DataSegment id_only;
    id_only.id = c.class_id;
    std::unique_ptr<RDD6ParsedPayload> payload(RDD6ParsedPayload::Create(id_only));
    EXPECT_EQ(failure_of([&] { payload->Parse8BitPayload(&segment); }), c.message);
  }

  // A segment that was not given a payload has to be reported as too short, the same as a
  // truncated one.
  RDD6DataSegment empty;
  empty.id = DS_DOLBY_E_COMPLETE;
  RDD6DolbyEComplete complete;
  EXPECT_EQ(failure_of([&] { complete.Parse8BitPayload(&empty); }),
            "Insufficient payload data in RDD6 data segment with id 1");
}

// The static update of a Dolby Digital complete payload clears bits 47 to 76 and needs them all.
TEST(RDD6PayloadTest, DolbyDigitalStaticUpdateNeedsTheTimeCodeBits) {
  // Bit 76 lies in byte 9, as 76 is 9 * 8 + 4, so 10 bytes are the least that will do. The 9-byte
  // call must leave the buffer as it was, which means the length is checked before the first
  // write.
  Bytes payload(10, 0xFF);
  EXPECT_EQ(failure_of([&] { RDD6DolbyDigitalComplete::UpdateStatic(payload.data(), 9); }),
            "Insufficient payload data in RDD6 data segment with id 5");
  EXPECT_EQ(payload, Bytes(10, 0xFF));
  EXPECT_EQ(failure_of([&] { RDD6DolbyDigitalComplete::UpdateStatic(payload.data(), 10); }), "(no exception)");
  // Byte 5 loses its lowest bit, bit 47, and becomes 0xFE. Bytes 6 to 8 are cleared, and byte 9
  // loses its top five bits, 72 to 76, which leaves 0x07.
  EXPECT_EQ(payload, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x07}));
}

// Because validation_error() returns the first error, a field is set back to a good value before
// the next one is broken. Otherwise the earlier message would be compared again.
TEST(RDD6PayloadTest, Validate) {
  RDD6DolbyEComplete dolby_e;
  EXPECT_EQ(validation_error(dolby_e), "");
  dolby_e.frame_rate_code = 0;
  EXPECT_EQ(validation_error(dolby_e), "Validation error: 'frame_rate_code' value 0 < 1\n");
  RDD6DolbyEEssential essential_e;
  // The field has 12 signed bits, which hold -2048 to 2047, so this is the first value above the
  // range.
  essential_e.pitch_shift_code = 2048;
  EXPECT_EQ(validation_error(essential_e), "Validation error: 'pitch_shift_code' value 2048 > 2047\n");
  essential_e.pitch_shift_code = -2048;
  essential_e.program_config = 24;
  EXPECT_EQ(validation_error(essential_e), "Validation error: 'program_config' value 24 > 23\n");

  RDD6DolbyDigitalCompleteExtBSI ext_bsi;
  EXPECT_EQ(validation_error(ext_bsi), "");  // data rate 31: not given
  // Data rates are valid up to 18, and 31 stands apart as "not given". 19 is the first value in
  // the gap between them.
  ext_bsi.ac3_datarate = 19;
  EXPECT_EQ(validation_error(ext_bsi), "Validation error: 'ac3_datarate' value 19 > 18\n");
  ext_bsi.ac3_datarate = 18;
  ext_bsi.ac3_xbsi1e = 0;
  EXPECT_EQ(validation_error(ext_bsi), "Validation error: 'ac3_xbsi1e' value must be 1 in extended set\n");
  ext_bsi.ac3_xbsi1e = 1;
  ext_bsi.ac3_xbsi2e = 0;
  EXPECT_EQ(validation_error(ext_bsi), "Validation error: 'ac3_xbsi2e' value must be 1 in extended set\n");
  ext_bsi.ac3_xbsi2e = 1;
  // While ac3_compre is 0 this field is a profile number from 0 to 5. Once ac3_compre is 1 it is a
  // raw byte, and 255 passes.
  ext_bsi.ac3_compr1 = 6;
  EXPECT_EQ(validation_error(ext_bsi), "Validation error: 'ac3_compr1' value 6 > 5\n");
  ext_bsi.ac3_compre = 1;
  ext_bsi.ac3_compr1 = 255;
  EXPECT_EQ(validation_error(ext_bsi), "");
  ext_bsi.ac3_dynrng3 = 6;  // the dynamic range follows its own enable bit
  EXPECT_EQ(validation_error(ext_bsi), "Validation error: 'ac3_dynrng3' value 6 > 5\n");

  RDD6DolbyDigitalComplete complete;
  EXPECT_EQ(validation_error(complete), "Validation error: 'ac3_acmod' value 0 < 1\n");
  // Replaces the default acmod 0, which would otherwise still be the first error reported.
  complete.ac3_acmod = 7;
  complete.ac3_timecod1e = 2;
  EXPECT_EQ(validation_error(complete), "Validation error: 'ac3_timecod1e' value 2 > 1\n");

  RDD6DolbyDigitalEssential essential;
  EXPECT_EQ(validation_error(essential), "");
  essential.ac3_datarate = 20;
  EXPECT_EQ(validation_error(essential), "Validation error: 'ac3_datarate' value 20 > 18\n");
  essential.ac3_datarate = 31;
  essential.ac3_compr2 = 6;
  EXPECT_EQ(validation_error(essential), "Validation error: 'ac3_compr2' value 6 > 5\n");
}

TEST(RDD6PayloadTest, XMLElements) {
  RDD6DolbyDigitalCompleteExtBSI ext_bsi;
  // Mix level 3 has the same name as value 1, so "-4.5" and "-6.0" read back as 1. The read-back
  // in xml_of() still passes because it compares texts and not values.
  ext_bsi.ac3_cmixlev = 3;
  ext_bsi.ac3_surmixlev = 3;
  ext_bsi.ac3_bsmod = 7;
  ext_bsi.ac3_dialnorm = 27;
  // There is no data_rate element, because the data rate is still 31.
  EXPECT_EQ(xml_of(ext_bsi),
            "    <dolby_digital_complete_ext_bsi>\n"
            "      <program_id>0</program_id>\n"
            "      <ac_mode>1/0</ac_mode>\n"
            "      <bs_mode>assoc_voice_over</bs_mode>\n"
            "      <center_mix_level>-4.5</center_mix_level>\n"
            "      <sur_mix_level>-6.0</sur_mix_level>\n"
            "      <lfe_on>false</lfe_on>\n"
            "      <dialnorm>-27</dialnorm>\n"
            "      <copyright>false</copyright>\n"
            "      <orig_bs>false</orig_bs>\n"
            "      <ad_conv_type>standard</ad_conv_type>\n"
            "      <hp_filter>false</hp_filter>\n"
            "      <bw_lp_filter>false</bw_lp_filter>\n"
            "      <lfe_lp_filter>false</lfe_lp_filter>\n"
            "      <sur_90_filter>false</sur_90_filter>\n"
            "      <sur_att_filter>false</sur_att_filter>\n"
            "      <rf_preemph_filter>false</rf_preemph_filter>\n"
            "      <compr_pf_1>none</compr_pf_1>\n"
            "      <dyn_range_pf_1>none</dyn_range_pf_1>\n"
            "      <dyn_range_pf_2>none</dyn_range_pf_2>\n"
            "      <dyn_range_pf_3>none</dyn_range_pf_3>\n"
            "      <dyn_range_pf_4>none</dyn_range_pf_4>\n"
            "    </dolby_digital_complete_ext_bsi>\n");
  // An extended payload without its second enable bit cannot be written, in line with the Validate
  // error for the same field.
  ext_bsi.ac3_xbsi2e = 0;
  EXPECT_EQ(xml_of(ext_bsi), "(failed)");

  RDD6DolbyDigitalEssential essential;
  essential.ac3_acmod = 2;
  // The name of bsmod 7 depends on acmod: above, with 1/0, it was assoc_voice_over, and here, with
  // 2/0, it is main_karaoke.
  essential.ac3_bsmod = 7;
  essential.ac3_datarate = 18;
  // The two enable bits work apart from each other. With ac3_compre set, ac3_compr2 is written as
  // the raw word 0xab, while ac3_dynrnge is still 0 and so ac3_dynrng7 is written as a profile
  // name. A dialnorm left at 0 is written as -31.
  essential.ac3_compre = 1;
  essential.ac3_compr2 = 0xab;
  essential.ac3_dynrng7 = 4;
  EXPECT_EQ(xml_of(essential),
            "    <dolby_digital_essential>\n"
            "      <program_id>0</program_id>\n"
            "      <data_rate>640</data_rate>\n"
            "      <ac_mode>2/0</ac_mode>\n"
            "      <bs_mode>main_karaoke</bs_mode>\n"
            "      <lfe_on>false</lfe_on>\n"
            "      <dialnorm>-31</dialnorm>\n"
            "      <compr_wd_2>0xab</compr_wd_2>\n"
            "      <dyn_range_pf_5>none</dyn_range_pf_5>\n"
            "      <dyn_range_pf_6>none</dyn_range_pf_6>\n"
            "      <dyn_range_pf_7>music_light</dyn_range_pf_7>\n"
            "      <dyn_range_pf_8>none</dyn_range_pf_8>\n"
            "    </dolby_digital_essential>\n");

  // acmod 0 has no name.
  EXPECT_EQ(xml_of(RDD6DolbyDigitalComplete()), "(failed)");
  RDD6DolbyDigitalComplete complete;
  complete.ac3_acmod = 7;
  complete.ac3_dsurmod = 2;
  // The flags ac3_langcode and ac3_audprodie bring in the elements that depend on them: lang_code
  // for the first, mix_level and room_type for the second.
  complete.ac3_langcode = 1;
  complete.ac3_langcod = 0x09;
  complete.ac3_audprodie = 1;
  complete.ac3_mixlevel = 12;
  complete.ac3_roomtyp = 2;
  complete.ac3_timecod2e = 1;
  // Seconds count 2048, frames 64 and the fraction 1, so 5 s, 12 frames and 3/64 make 11011. As
  // ac3_timecod1e is not set, the text has no hours or minutes.
  complete.ac3_timecod2 = 5 * 2048 + 12 * 64 + 3;
  // Switches the four dynamic range values to raw words together, so those left unset appear as
  // 0x00 and not as "none".
  complete.ac3_dynrnge = 1;
  complete.ac3_dynrng2 = 0x7f;
  EXPECT_EQ(xml_of(complete),
            "    <dolby_digital_complete>\n"
            "      <program_id>0</program_id>\n"
            "      <ac_mode>3/2</ac_mode>\n"
            "      <bs_mode>main_complete</bs_mode>\n"
            "      <center_mix_level>-3.0</center_mix_level>\n"
            "      <sur_mix_level>-3.0</sur_mix_level>\n"
            "      <sur_encoded>true</sur_encoded>\n"
            "      <lfe_on>false</lfe_on>\n"
            "      <dialnorm>-31</dialnorm>\n"
            "      <lang_code>0x09</lang_code>\n"
            "      <mix_level>12</mix_level>\n"
            "      <room_type>small_room</room_type>\n"
            "      <copyright>false</copyright>\n"
            "      <orig_bs>false</orig_bs>\n"
            "      <timecode>05:12+3/64</timecode>\n"
            "      <hp_filter>false</hp_filter>\n"
            "      <bw_lp_filter>false</bw_lp_filter>\n"
            "      <lfe_lp_filter>false</lfe_lp_filter>\n"
            "      <sur_90_filter>false</sur_90_filter>\n"
            "      <sur_att_filter>false</sur_att_filter>\n"
            "      <rf_preemph_filter>false</rf_preemph_filter>\n"
            "      <compr_pf_1>none</compr_pf_1>\n"
            "      <dyn_range_wd_1>0x00</dyn_range_wd_1>\n"
            "      <dyn_range_wd_2>0x7f</dyn_range_wd_2>\n"
            "      <dyn_range_wd_3>0x00</dyn_range_wd_3>\n"
            "      <dyn_range_wd_4>0x00</dyn_range_wd_4>\n"
            "    </dolby_digital_complete>\n");

  RDD6DolbyEComplete dolby_e;
  dolby_e.program_config = 1;  // 3 programs
  dolby_e.pitch_shift_code = -5;
  // The hexadecimal digits read as decimal ones, with 16 bits per field: hours 10, minutes 20,
  // seconds 30, frames 04.
  dolby_e.smpte_time_code = UINT64_C(0x0010002000300004);
  // A control character does not count as text, so program 0 becomes an empty element that keeps
  // the later programs in their places. Program 1 has a single character and is written with it.
  // Program 2 has a full description, whose "<" must come out escaped.
  dolby_e.description_text_chars[0] = 0x02;
  dolby_e.description_text_chars[1] = 'x';
  dolby_e.cumulative_description_text[2] = "a<b";
  EXPECT_EQ(xml_of(dolby_e),
            "    <dolby_e_complete>\n"
            "      <program_config>5.1+1+1</program_config>\n"
            "      <frame_rate>25</frame_rate>\n"
            "      <pitch_shift_code>-5</pitch_shift_code>\n"
            "      <smpte_time_code>10:20:30:04</smpte_time_code>\n"
            "      <descr_text>\n"
            "        <program/>\n"
            "        <program>x</program>\n"
            "        <program>a&lt;b</program>\n"
            "      </descr_text>\n"
            "    </dolby_e_complete>\n");
  // Without a text or a text character the programs are left out.
  RDD6DolbyEComplete no_text;
  // Pitch shift and time code were not set either, and their elements are absent too.
  no_text.description_text_chars[0] = 0x01;
  EXPECT_EQ(xml_of(no_text),
            "    <dolby_e_complete>\n"
            "      <program_config>5.1+2</program_config>\n"
            "      <frame_rate>25</frame_rate>\n"
            "    </dolby_e_complete>\n");
  RDD6DolbyEEssential essential_e;
  // Frame rate code 0 has no name, so writing fails; 5 is written as 30.
  essential_e.frame_rate_code = 0;
  EXPECT_EQ(xml_of(essential_e), "(failed)");
  essential_e.frame_rate_code = 5;
  EXPECT_EQ(xml_of(essential_e),
            "    <dolby_e_essential>\n"
            "      <program_config>5.1+2</program_config>\n"
            "      <frame_rate>30</frame_rate>\n"
            "    </dolby_e_essential>\n");
}

}  // namespace
