#include "src/essence_parser/MPEG2AspectRatioFilter.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

const uint32_t PICTURE_START_CODE = 0x00000100;
const uint32_t SEQUENCE_HEADER_CODE = 0x000001B3;

const struct {
  mxfRational aspect_ratio;
  uint8_t code;
} ASPECT_RATIO_CODES[] = {
    {{4, 3}, 2},
    {{16, 9}, 3},
};

// Equal cross products; a zero numerator equals only another zero numerator
bool equal_rationals(const mxfRational &left, const mxfRational &right) {
  if (left.numerator == 0 || right.numerator == 0) return left.numerator == right.numerator;
  return (int64_t)left.numerator * right.denominator == (int64_t)right.numerator * left.denominator;
}

}  // namespace

MPEG2AspectRatioFilter::MPEG2AspectRatioFilter() { mAspectRatioCode = 3; }

MPEG2AspectRatioFilter::MPEG2AspectRatioFilter(mxfRational aspect_ratio) { SetAspectRatio(aspect_ratio); }

MPEG2AspectRatioFilter::~MPEG2AspectRatioFilter() {}

void MPEG2AspectRatioFilter::SetAspectRatio(mxfRational aspect_ratio) {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(ASPECT_RATIO_CODES); i++) {
    if (equal_rationals(aspect_ratio, ASPECT_RATIO_CODES[i].aspect_ratio)) {
      mAspectRatioCode = ASPECT_RATIO_CODES[i].code;
      return;
    }
  }
  KIV_THROW("Aspect ratio %u/%u not supported in MPEG-2 aspect ratio filter", (unsigned)aspect_ratio.numerator,
            (unsigned)aspect_ratio.denominator);
}

void MPEG2AspectRatioFilter::Filter(const uint8_t *data, uint32_t size, uint8_t **out_data, uint32_t *out_size) {
  uint8_t *copy = new uint8_t[size];
  if (size > 0) memcpy(copy, data, size);
  Filter(copy, size);
  *out_data = copy;
  *out_size = size;
}

void MPEG2AspectRatioFilter::Filter(uint8_t *data, uint32_t size) {
  uint32_t state = 0xFFFFFFFF;
  for (uint32_t i = 0; i < size; i++) {
    state = (state << 8) | data[i];
    if (state == PICTURE_START_CODE) return;
    if (state == SEQUENCE_HEADER_CODE) {
      // aspect_ratio_information is the upper half of the fourth byte after the code
      if ((uint64_t)i + 4 < size) data[i + 4] = (uint8_t)((mAspectRatioCode << 4) | (data[i + 4] & 0x0F));
      return;
    }
  }
}
