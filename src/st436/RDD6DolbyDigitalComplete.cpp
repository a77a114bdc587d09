#include "src/st436/RDD6DolbyDigitalComplete.h"

#include "src/common/BitBuffer.h"

using namespace kiv;

namespace {

// ac3_timecod1e, ac3_timecod1 (14 bits), ac3_timecod2e, ac3_timecod2 (14 bits)
const uint64_t TIMECODE_BIT_POS = 47;
const uint8_t TIMECODE_BITS = 30;

}  // namespace

void RDD6DolbyDigitalComplete::UpdateStatic(uint8_t *payload, uint32_t size) {
  // The fixed-buffer writer refuses bits beyond the payload.
  PutBitBuffer buffer(payload, size);
  buffer.SetBitPos(TIMECODE_BIT_POS);
  buffer.PutBits(TIMECODE_BITS, (uint64_t)0);
}
