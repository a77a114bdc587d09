/*
 * Converts Dolby E metadata payloads between packed bits, member values and XML, and edits the
 * complete kind directly in its bytes. In each class one table drives the checking, writing and
 * reading of the fixed leading fields, so the three agree on order and width, and a second table
 * drives the XML. In the complete layout program_config decides how many program and channel
 * entries follow, so it is decoded before any of them is touched. The static methods work without
 * a parsed object and share one set of bit offsets.
 */
#include "src/st436/RDD6DolbyE.h"

#include "src/common/BitBuffer.h"
#include "src/common/KIVException.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6GetBitBuffer.h"
#include "src/st436/RDD6ProgramConfig.h"
#include "src/st436/RDD6XMLEnums.h"

using namespace kiv;

namespace {

// Bit positions in the payload: the time code follows program_config (6), frame_rate_code (4)
// and pitch_shift_code (12); the description characters follow it and the spare byte.
const uint64_t SMPTE_TIME_CODE_BIT_POS = 22;
// The sum of what comes before: 22 bits, 64 bits of time code and the 8-bit spare byte.
const uint64_t DESCRIPTION_TEXT_BIT_POS = 94;
const uint64_t PROGRAM_BITS = 10;  // a description character and 2 spare bits
// Good for size sums but not as a stride: the 25 bits of one channel are not adjacent, since all
// nibbles and flags come before the first word.
const uint64_t CHANNEL_BITS = 25;  // nibble, flag and two words
const uint8_t PROGRAM_CONFIG_BITS = 6;
const uint16_t DEFAULT_CHANNEL_WORD = 0x3c0;

// One byte is enough for the 6 bits, so this throws only when there is no data. The null second
// part makes the reader treat the payload as one contiguous block.
uint8_t read_program_config(const uint8_t *payload, uint32_t size) {
  RDD6GetBitBuffer buffer(payload, size, nullptr, 0);
  uint8_t program_config;
  if (!buffer.GetBits(PROGRAM_CONFIG_BITS, &program_config))
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_COMPLETE);
  return program_config;
}

bool is_printable_ascii(uint8_t c) { return c >= 0x20 && c <= 0x7e; }

}  // namespace

// The value is given in the class; this definition provides the storage that the language may need
// when the constant is bound to a reference.
const uint64_t RDD6DolbyEComplete::NO_SMPTE_TIME_CODE;

// The fields that both Dolby E layouts start with, and their elements.
#define KIV_RDD6_DOLBY_E_FIELDS(T)                                                                        \
  KIV_RDD6_RANGED_FIELD(T, program_config, 6, 0, 23), KIV_RDD6_RANGED_FIELD(T, frame_rate_code, 4, 1, 5), \
      KIV_RDD6_RANGED_FIELD(T, pitch_shift_code, 12, -2048, 2047)
// The last entry of an item is a condition: the pitch shift element is left out when the code is
// 0, while the two items before it have no condition.
#define KIV_RDD6_DOLBY_E_XML_ITEMS(T)                                                                              \
  {"program_config", RDD6_XML_ENUM, PROGRAM_CONFIG_ENUM, nullptr, KIV_RDD6_XML_FIELD(T, program_config), nullptr}, \
      {"frame_rate", RDD6_XML_ENUM, FRAME_RATE_ENUM, nullptr, KIV_RDD6_XML_FIELD(T, frame_rate_code), nullptr}, {  \
    "pitch_shift_code", RDD6_XML_INT16, nullptr, nullptr, KIV_RDD6_XML_FIELD(T, pitch_shift_code),                 \
        [](const T &o) { return o.pitch_shift_code != 0; }                                                         \
  }
#define KIV_RDD6_XML_ITEMS_END \
  { nullptr, RDD6_XML_INT, nullptr, nullptr, nullptr, nullptr, nullptr }

// Holds the fixed part only, 6 + 4 + 12 + 64 + 8 = 94 bits. The program and channel entries cannot
// be listed here because their number depends on program_config.
const RDD6PayloadField<RDD6DolbyEComplete> RDD6DolbyEComplete::FIELDS[] = {
    KIV_RDD6_DOLBY_E_FIELDS(RDD6DolbyEComplete),
    KIV_RDD6_FIELD(RDD6DolbyEComplete, smpte_time_code, 64),
    KIV_RDD6_FIELD(RDD6DolbyEComplete, spare_byte, 8),
    KIV_RDD6_FIELD_END,
};

// The time code condition tests the six marker bits alone, so a value with all six set is left out
// whatever its other bits hold.
const RDD6XMLItem<RDD6DolbyEComplete> RDD6DolbyEComplete::XML_ITEMS[] = {
    KIV_RDD6_DOLBY_E_XML_ITEMS(RDD6DolbyEComplete),
    {"smpte_time_code", RDD6_XML_SMPTE_TIMECODE, nullptr, nullptr,
     KIV_RDD6_XML_FIELD(RDD6DolbyEComplete, smpte_time_code),
     [](const RDD6DolbyEComplete &o) { return (o.smpte_time_code & NO_SMPTE_TIME_CODE) != NO_SMPTE_TIME_CODE; }},
    KIV_RDD6_XML_ITEMS_END,
};

// Without a time code the spare byte follows the pitch shift directly: 6 + 4 + 12 + 8 = 30 bits.
const RDD6PayloadField<RDD6DolbyEEssential> RDD6DolbyEEssential::FIELDS[] = {
    KIV_RDD6_DOLBY_E_FIELDS(RDD6DolbyEEssential),
    KIV_RDD6_FIELD(RDD6DolbyEEssential, spare_byte, 8),
    KIV_RDD6_FIELD_END,
};

const RDD6XMLItem<RDD6DolbyEEssential> RDD6DolbyEEssential::XML_ITEMS[] = {
    KIV_RDD6_DOLBY_E_XML_ITEMS(RDD6DolbyEEssential),
    KIV_RDD6_XML_ITEMS_END,
};

#undef KIV_RDD6_DOLBY_E_FIELDS
#undef KIV_RDD6_DOLBY_E_XML_ITEMS
#undef KIV_RDD6_XML_ITEMS_END

void RDD6DolbyEComplete::GetProgramConfigInfo(const uint8_t *payload, uint32_t size, uint8_t *programs,
                                              uint8_t *channels) {
  get_program_config_info(read_program_config(payload, size), programs, channels);
}

// Throws only if program_config itself cannot be read. The vector is resized to the program count,
// which drops surplus entries and keeps earlier ones.
void RDD6DolbyEComplete::GetDescriptionTextChars(const uint8_t *payload, uint32_t size, std::vector<uint8_t> *chars) {
  uint8_t programs, channels;
  GetProgramConfigInfo(payload, size, &programs, &channels);
  chars->resize(programs, 0);

  RDD6GetBitBuffer buffer(payload, size, nullptr, 0);
  for (uint8_t p = 0; p < programs; p++) {
    buffer.SetBitPos(DESCRIPTION_TEXT_BIT_POS + PROGRAM_BITS * p);
    // The result is ignored on purpose: past the end SetBitPos stops at the last bit, and GetBits
    // then returns false without writing to the entry.
    buffer.GetBits(8, &(*chars)[p]);
  }
}

void RDD6DolbyEComplete::UpdateStatic(uint8_t *payload, uint32_t size,
                                      const std::vector<uint8_t> &description_text_chars) {
  // The count is not compared with the payload's program configuration. The caller must pass no
  // more characters than there are programs, because a further one would land in the channel bits.
  KIV_CHECK(description_text_chars.size() <= 8);
  // Every bit to be written must be there before the first is, so that a short payload stays
  // as it was.
  uint64_t end_bit_pos = SMPTE_TIME_CODE_BIT_POS + 64;
  // The last character needs its 8 bits but not the 2 spare bits after it. Two characters end at
  // bit 94 + 10 + 8 = 112, so 14 bytes suffice; with none, the time code ends at bit 86 and 11
  // bytes do.
  if (!description_text_chars.empty())
    end_bit_pos = DESCRIPTION_TEXT_BIT_POS + PROGRAM_BITS * (description_text_chars.size() - 1) + 8;
  if (end_bit_pos > (uint64_t)size * 8)
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_COMPLETE);

  // The fixed-buffer writer overwrites only the bits written.
  PutBitBuffer buffer(payload, size);
  buffer.SetBitPos(SMPTE_TIME_CODE_BIT_POS);
  buffer.PutBits(64, NO_SMPTE_TIME_CODE);
  for (size_t i = 0; i < description_text_chars.size(); i++) {
    // Steps 10 bits but writes 8, which leaves the 2 spare bits of each program as they were.
    buffer.SetBitPos(DESCRIPTION_TEXT_BIT_POS + PROGRAM_BITS * i);
    buffer.PutBits(8, description_text_chars[i]);
  }
}

// The frame rate code starts at 3 because 0 lies outside its range of 1 to 5. All eight array
// entries are set, so program_config can be changed later without exposing undefined values.
RDD6DolbyEComplete::RDD6DolbyEComplete()
    : program_config(0), frame_rate_code(3), pitch_shift_code(0), smpte_time_code(NO_SMPTE_TIME_CODE), spare_byte(0) {
  for (int i = 0; i < 8; i++) {
    description_text_chars[i] = 0;
    program_spare[i] = 0;
    channel_nibble[i] = 0;
    channel_flag[i] = 0;
    channel_word_1[i] = DEFAULT_CHANNEL_WORD;
    channel_word_2[i] = DEFAULT_CHANNEL_WORD;
  }
}

// The per-program and per-channel arrays are not in FIELDS, so their values are not covered here.
bool RDD6DolbyEComplete::Validate() const { return validate_payload_fields(*this, FIELDS); }

// Writes the bits in exactly the order Parse8BitPayload reads them. Array entries beyond the
// program and channel counts are not written.
void RDD6DolbyEComplete::Construct8BitPayload(RDD6DataSegment *segment) const {
  SetConstructId(segment, DS_DOLBY_E_COMPLETE, true);
  uint8_t programs, channels;
  get_program_config_info(program_config, &programs, &channels);

  segment->PrepareConstruct8BitPayload();
  PutBitBuffer buffer(&segment->payload_buffer);
  construct_payload_fields(&buffer, *this, FIELDS);
  for (uint8_t p = 0; p < programs; p++) {
    buffer.PutBits(8, description_text_chars[p]);
    buffer.PutBits(2, program_spare[p]);
  }
  for (uint8_t c = 0; c < channels; c++) {
    buffer.PutBits(4, channel_nibble[c]);
    buffer.PutBits(1, channel_flag[c]);
  }
  // A separate loop, because the word pairs start only after the nibble and flag of the last
  // channel.
  for (uint8_t c = 0; c < channels; c++) {
    buffer.PutBits(10, channel_word_1[c]);
    buffer.PutBits(10, channel_word_2[c]);
  }
  segment->CompleteConstruct8BitPayload();
}

void RDD6DolbyEComplete::Parse8BitPayload(const RDD6DataSegment *segment) {
  CheckParseId(segment, DS_DOLBY_E_COMPLETE);
  RDD6GetBitBuffer buffer(segment->payload, segment->size, nullptr, 0);
  if (!buffer.GetBits(PROGRAM_CONFIG_BITS, &program_config))
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_COMPLETE);
  uint8_t programs, channels;
  get_program_config_info(program_config, &programs, &channels);
  // The 6 bits already read are taken off the total. With 2 programs and 8 channels, 88 + 20 + 200
  // = 308 bits must remain. This one check covers all reads below, which therefore ignore their
  // results.
  if (buffer.GetRemBitSize() <
      DESCRIPTION_TEXT_BIT_POS - PROGRAM_CONFIG_BITS + PROGRAM_BITS * programs + CHANNEL_BITS * channels) {
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_COMPLETE);
  }

  // FIELDS begins with program_config, so reading starts again from the first bit.
  buffer.SetBitPos(0);
  parse_payload_fields(&buffer, this, FIELDS);
  // Entries beyond the counts keep their earlier values, and the accumulated texts are not changed
  // by parsing.
  for (uint8_t p = 0; p < programs; p++) {
    buffer.GetBits(8, &description_text_chars[p]);
    buffer.GetBits(2, &program_spare[p]);
  }
  for (uint8_t c = 0; c < channels; c++) {
    buffer.GetBits(4, &channel_nibble[c]);
    buffer.GetBits(1, &channel_flag[c]);
  }
  for (uint8_t c = 0; c < channels; c++) {
    buffer.GetBits(10, &channel_word_1[c]);
    buffer.GetBits(10, &channel_word_2[c]);
  }
}

void RDD6DolbyEComplete::UnparseXML(XMLWriter *writer) const {
  uint8_t programs, channels;
  get_program_config_info(program_config, &programs, &channels);

  writer->WriteElementStart(RDD6_NAMESPACE, "dolby_e_complete");
  unparse_xml_items(writer, *this, XML_ITEMS);

  // A text is shown when one has been gathered or this frame carries a text character.
  bool have_text = false;
  for (uint8_t p = 0; p < programs; p++) {
    uint8_t c = description_text_chars[p];
    // 0x02 and 0x03 are not printable, yet they count as text characters and bring out the element
    // even while no text has been gathered.
    if (!cumulative_description_text[p].empty() || c == 0x02 || c == 0x03 || is_printable_ascii(c)) have_text = true;
  }
  if (have_text) {
    writer->WriteElementStart(RDD6_NAMESPACE, "descr_text");
    for (uint8_t p = 0; p < programs; p++) {
      // Gathered text wins over this frame's character. With none gathered, 0x41 gives "A" and
      // 0x02 gives an empty string. Each program gets its element even when empty, so an element's
      // position still tells its program.
      std::string text = cumulative_description_text[p];
      if (text.empty() && is_printable_ascii(description_text_chars[p]))
        text.assign(1, (char)description_text_chars[p]);
      writer->WriteElement(RDD6_NAMESPACE, "program", text);
    }
    writer->WriteElementEnd();
  }

  writer->WriteElementEnd();
}

RDD6DolbyEEssential::RDD6DolbyEEssential()
    : program_config(0), frame_rate_code(3), pitch_shift_code(0), spare_byte(0) {}

bool RDD6DolbyEEssential::Validate() const { return validate_payload_fields(*this, FIELDS); }

void RDD6DolbyEEssential::Construct8BitPayload(RDD6DataSegment *segment) const {
  SetConstructId(segment, DS_DOLBY_E_ESSENTIAL);
  segment->PrepareConstruct8BitPayload();
  PutBitBuffer buffer(&segment->payload_buffer);
  construct_payload_fields(&buffer, *this, FIELDS);
  segment->CompleteConstruct8BitPayload();
}

void RDD6DolbyEEssential::Parse8BitPayload(const RDD6DataSegment *segment) {
  CheckParseId(segment, DS_DOLBY_E_ESSENTIAL);
  RDD6GetBitBuffer buffer(segment->payload, segment->size, nullptr, 0);
  // The needed size comes from the table: 30 bits, so at least 4 bytes.
  if (buffer.GetRemBitSize() < get_payload_fields_bit_size(FIELDS))
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_ESSENTIAL);
  parse_payload_fields(&buffer, this, FIELDS);
}

void RDD6DolbyEEssential::UnparseXML(XMLWriter *writer) const {
  uint8_t programs, channels;
  get_program_config_info(program_config, &programs, &channels);

  writer->WriteElementStart(RDD6_NAMESPACE, "dolby_e_essential");
  unparse_xml_items(writer, *this, XML_ITEMS);
  writer->WriteElementEnd();
}
