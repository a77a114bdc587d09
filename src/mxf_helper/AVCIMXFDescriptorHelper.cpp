#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"

#include "mxf/mxf_utils.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"

using namespace kiv;

bool AVCIMXFDescriptorHelper::IsSupported(EssenceType essence_type) { return is_avci_essence_type(essence_type); }

uint32_t AVCIMXFDescriptorHelper::GetSampleSize(EssenceType essence_type, mxfRational sample_rate) {
  return get_avci_frame_size(essence_type, sample_rate);
}
