#ifndef KIV_RDD6_DOLBY_E_H_
#define KIV_RDD6_DOLBY_E_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/st436/RDD6ParsedPayload.h"
#include "src/st436/RDD6PayloadFields.h"
#include "src/st436/RDD6XMLItems.h"

namespace kiv {

// Dolby E complete payloads (data segment id 1): 94 + 10 x programs + 25 x channels bits.
class RDD6DolbyEComplete : public RDD6ParsedPayload {
 public:
  // Hour tens and units all 1: no time code.
  static const uint64_t NO_SMPTE_TIME_CODE = UINT64_C(0x3f) << 48;

  // The fields before the description characters, and the elements before "descr_text".
  static const RDD6PayloadField<RDD6DolbyEComplete> FIELDS[];
  static const RDD6XMLItem<RDD6DolbyEComplete> XML_ITEMS[];

  // These work on the payload bytes themselves; each refuses a payload too short for the bits it
  // reads or writes.

  // The programs and channels of the payload's program configuration (its first 6 bits).
  static void GetProgramConfigInfo(const uint8_t *payload, uint32_t size, uint8_t *programs, uint8_t *channels);
  // One description text character per program; an entry whose bits lie beyond the payload
  // keeps its value (new entries 0).
  static void GetDescriptionTextChars(const uint8_t *payload, uint32_t size, std::vector<uint8_t> *chars);
  // In place: the time code becomes the value that marks an absent time code and program i's
  // description character becomes description_text_chars[i]; all other bits stay.
  static void UpdateStatic(uint8_t *payload, uint32_t size, const std::vector<uint8_t> &description_text_chars);

 public:
  RDD6DolbyEComplete();

  bool Validate() const override;
  void Construct8BitPayload(RDD6DataSegment *segment) const override;
  void Parse8BitPayload(const RDD6DataSegment *segment) override;
  void UnparseXML(XMLWriter *writer) const override;

 public:
  uint8_t program_config;
  uint8_t frame_rate_code;
  int16_t pitch_shift_code;
  uint64_t smpte_time_code;
  uint8_t spare_byte;
  uint8_t description_text_chars[8];
  uint8_t program_spare[8];
  uint8_t channel_nibble[8];
  uint8_t channel_flag[8];
  uint16_t channel_word_1[8];
  uint16_t channel_word_2[8];
  // The accumulated description text of each program, for the XML form only.
  std::string cumulative_description_text[8];
};

// Dolby E essential payloads (data segment id 2): 30 bits.
class RDD6DolbyEEssential : public RDD6ParsedPayload {
 public:
  static const RDD6PayloadField<RDD6DolbyEEssential> FIELDS[];
  static const RDD6XMLItem<RDD6DolbyEEssential> XML_ITEMS[];

 public:
  RDD6DolbyEEssential();

  bool Validate() const override;
  void Construct8BitPayload(RDD6DataSegment *segment) const override;
  void Parse8BitPayload(const RDD6DataSegment *segment) override;
  void UnparseXML(XMLWriter *writer) const override;

 public:
  uint8_t program_config;
  uint8_t frame_rate_code;
  int16_t pitch_shift_code;
  uint8_t spare_byte;
};

}  // namespace kiv

#endif
