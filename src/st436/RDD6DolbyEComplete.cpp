#include "src/st436/RDD6DolbyEComplete.h"

#include "src/common/BitBuffer.h"
#include "src/common/KIVException.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6GetBitBuffer.h"
#include "src/st436/RDD6ProgramConfig.h"

using namespace kiv;

namespace {

// Bit positions in the payload: the time code follows program_config (6), frame_rate_code (4)
// and pitch_shift_code (12); the description characters follow it and the spare byte.
const uint64_t SMPTE_TIME_CODE_BIT_POS = 22;
const uint64_t DESCRIPTION_TEXT_BIT_POS = 94;
const uint64_t PROGRAM_BITS = 10;  // a description character and 2 spare bits
// Hour tens and units all 1: no time code.
const uint64_t NO_SMPTE_TIME_CODE = UINT64_C(0x3f) << 48;

uint8_t read_program_config(const uint8_t *payload, uint32_t size) {
  RDD6GetBitBuffer buffer(payload, size, nullptr, 0);
  uint8_t program_config;
  if (!buffer.GetBits(6, &program_config))
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_COMPLETE);
  return program_config;
}

}  // namespace

void RDD6DolbyEComplete::GetProgramConfigInfo(const uint8_t *payload, uint32_t size, uint8_t *programs,
                                              uint8_t *channels) {
  get_program_config_info(read_program_config(payload, size), programs, channels);
}

void RDD6DolbyEComplete::GetDescriptionTextChars(const uint8_t *payload, uint32_t size, std::vector<uint8_t> *chars) {
  uint8_t programs, channels;
  GetProgramConfigInfo(payload, size, &programs, &channels);
  chars->resize(programs, 0);

  RDD6GetBitBuffer buffer(payload, size, nullptr, 0);
  for (uint8_t p = 0; p < programs; p++) {
    buffer.SetBitPos(DESCRIPTION_TEXT_BIT_POS + PROGRAM_BITS * p);
    buffer.GetBits(8, &(*chars)[p]);
  }
}

void RDD6DolbyEComplete::UpdateStatic(uint8_t *payload, uint32_t size,
                                      const std::vector<uint8_t> &description_text_chars) {
  KIV_CHECK(description_text_chars.size() <= 8);
  // Every bit to be written must be there before the first is, so that a short payload stays
  // as it was.
  uint64_t end_bit_pos = SMPTE_TIME_CODE_BIT_POS + 64;
  if (!description_text_chars.empty())
    end_bit_pos = DESCRIPTION_TEXT_BIT_POS + PROGRAM_BITS * (description_text_chars.size() - 1) + 8;
  if (end_bit_pos > (uint64_t)size * 8)
    KIV_THROW("Insufficient payload data in RDD6 data segment with id %u", DS_DOLBY_E_COMPLETE);

  // The fixed-buffer writer overwrites only the bits written.
  PutBitBuffer buffer(payload, size);
  buffer.SetBitPos(SMPTE_TIME_CODE_BIT_POS);
  buffer.PutBits(64, NO_SMPTE_TIME_CODE);
  for (size_t i = 0; i < description_text_chars.size(); i++) {
    buffer.SetBitPos(DESCRIPTION_TEXT_BIT_POS + PROGRAM_BITS * i);
    buffer.PutBits(8, description_text_chars[i]);
  }
}
