#include "mxf_helper/AVCIMXFDescriptorHelper.h"

#include "common/RateAndPosition.h"
#include "common/Utils.h"
#include "mxf/mxf_utils.h"

using namespace kiv;

namespace {

// The picture coding label of a row is 06.0e.2b.34.04.01.01.vv.04.01.02.02.01.32.ww.xx
struct SupportedEssence {
  EssenceType essence_type;
  mxfRational sample_rate;
  uint8_t coding_label_version;
  uint8_t coding_label_byte15;
  uint8_t coding_label_byte16;
  uint32_t frame_size;
  int32_t avid_resolution_id;
};

#define KIV_AVCI_SUPPORTED_ESSENCE_ROW(type, rate, version, byte15, byte16, frame_size, avid_id, kind, bit_rate, \
                                       profile, level)                                                           \
  {type, rate, version, byte15, byte16, frame_size, avid_id},
const SupportedEssence SUPPORTED_ESSENCE[] = {KIV_AVCI_ESSENCE_TABLE(KIV_AVCI_SUPPORTED_ESSENCE_ROW)};
#undef KIV_AVCI_SUPPORTED_ESSENCE_ROW

static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 36, "one row per AVC-Intra type and rate");

}  // namespace

bool AVCIMXFDescriptorHelper::IsSupported(EssenceType essence_type) {
  return essence_type >= AVCI_200_1080i && essence_type <= AVCI_50_720p;
}

uint32_t AVCIMXFDescriptorHelper::GetSampleSize(EssenceType essence_type, mxfRational sample_rate) {
  // 50000/1000 is the row of 50/1
  sample_rate = normalize_rate(sample_rate);
  for (const SupportedEssence &row : SUPPORTED_ESSENCE) {
    if (row.essence_type == essence_type && mxf_equals_rational_fields(&row.sample_rate, &sample_rate)) {
      return row.frame_size;
    }
  }
  return 0;
}
