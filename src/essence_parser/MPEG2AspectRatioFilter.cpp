/*
 * Patches the four-bit aspect ratio code of an MPEG-2 sequence header and leaves the other bits as
 * they were. The constructors and the setter choose the code, and the copying filter duplicates
 * its input and hands the copy to the in-place one, so both share a single scan.
 */
#include "src/essence_parser/MPEG2AspectRatioFilter.h"

#include <cstring>

#include "mxf/mxf_utils.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/MPEG2EssenceParser.h"

using namespace kiv;

namespace {

const struct {
  mxfRational aspect_ratio;
  uint8_t code;
} ASPECT_RATIO_CODES[] = {
    {{4, 3}, 2},
    {{16, 9}, 3},
};

}  // namespace

MPEG2AspectRatioFilter::MPEG2AspectRatioFilter() { mAspectRatioCode = 3; }

MPEG2AspectRatioFilter::MPEG2AspectRatioFilter(mxfRational aspect_ratio) { SetAspectRatio(aspect_ratio); }

MPEG2AspectRatioFilter::~MPEG2AspectRatioFilter() {}

void MPEG2AspectRatioFilter::SetAspectRatio(mxfRational aspect_ratio) {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(ASPECT_RATIO_CODES); i++) {
    if (mxf_equals_rational_value(&aspect_ratio, &ASPECT_RATIO_CODES[i].aspect_ratio)) {
      mAspectRatioCode = ASPECT_RATIO_CODES[i].code;
      return;
    }
  }
  // A failed lookup leaves the earlier code in place.
  KIV_THROW("Aspect ratio %u/%u not supported in MPEG-2 aspect ratio filter", (unsigned)aspect_ratio.numerator,
            (unsigned)aspect_ratio.denominator);
}

void MPEG2AspectRatioFilter::Filter(const uint8_t *data, uint32_t size, uint8_t **out_data, uint32_t *out_size) {
  // The caller receives this new[] array and owns it; a size of 0 still yields an array.
  uint8_t *copy = new uint8_t[size];
  if (size > 0) memcpy(copy, data, size);
  Filter(copy, size);
  *out_data = copy;
  *out_size = size;
}

void MPEG2AspectRatioFilter::Filter(uint8_t *data, uint32_t size) {
  for (uint32_t prefix = find_start_code_prefix(data, size, 0); prefix != ESSENCE_PARSER_NULL_OFFSET;
       prefix = find_start_code_prefix(data, size, prefix + 1)) {
    // Widened to 64 bits so that the additions here and below cannot wrap.
    uint64_t code = (uint64_t)prefix + 3;
    if (code >= size) return;
    // A sequence header comes before its picture, so a frame that reaches the picture first has
    // none and stays unchanged.
    if (data[code] == MPEG2_PICTURE_START_CODE) return;
    if (data[code] == MPEG2_SEQUENCE_HEADER_CODE) {
      // aspect_ratio_information is the upper half of the fourth byte after the code
      if (code + 4 < size) data[code + 4] = (uint8_t)((mAspectRatioCode << 4) | (data[code + 4] & 0x0F));
      return;
    }
  }
}
