/*
 * Tells whether an essence type is AVC-Intra and how many bytes its frames take at a given rate,
 * by searching one constant table that the preprocessor fills from a shared list of rows.
 */
#include "src/essence_parser/AVCIFrameSizes.h"

#include "mxf/mxf_utils.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

struct AVCIFrameSize {
  EssenceType essence_type;
  mxfRational sample_rate;
  uint32_t frame_size;
};

// Each row of the .def file has eleven columns, of which the macro keeps three.
const AVCIFrameSize AVCI_FRAME_SIZES[] = {
#define KIV_AVCI_ESSENCE(type, rate, version, byte15, byte16, frame_size, avid_id, kind, bit_rate, profile, level) \
  {type, rate, frame_size},
#include "src/essence_parser/avci_frame_sizes.def"
};

// A row added or removed there must be matched by this count, or the build stops.
static_assert(KIV_ARRAY_SIZE(AVCI_FRAME_SIZES) == 36, "one row per AVC-Intra type and rate");

}  // namespace

bool kiv::is_avci_essence_type(EssenceType essence_type) {
  for (const AVCIFrameSize &row : AVCI_FRAME_SIZES) {
    if (row.essence_type == essence_type) return true;
  }
  return false;
}

uint32_t kiv::get_avci_frame_size(EssenceType essence_type, mxfRational sample_rate) {
  // 50000/1000 is the row of 50/1
  sample_rate = normalize_rate(sample_rate);
  for (const AVCIFrameSize &row : AVCI_FRAME_SIZES) {
    if (row.essence_type == essence_type && mxf_equals_rational_fields(&row.sample_rate, &sample_rate)) {
      return row.frame_size;
    }
  }
  return 0;
}
