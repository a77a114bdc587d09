#include "src/avid_mxf/AvidTrack.h"

#include <cstddef>

#include "objects/ValueOperators.h"

namespace kiv {

namespace {

const size_t MAX_SUPPORTED_RATES = 10;

struct SampleRateSupport {
  EssenceType essence_type;
  mxfRational rates[MAX_SUPPORTED_RATES];
};

#define KIV_AVID_SAMPLE_RATES(essence_type, ...) {essence_type, {__VA_ARGS__}},
constexpr SampleRateSupport AVID_SAMPLE_RATE_SUPPORT[] = {
#include "src/avid_mxf/avid_sample_rate_support.def"
};

}  // namespace

bool AvidTrack::IsSupported(EssenceType essence_type, mxfRational edit_rate) {
  for (const SampleRateSupport &row : AVID_SAMPLE_RATE_SUPPORT) {
    if (row.essence_type != essence_type) continue;
    if (row.rates[0].numerator < 0) return true;
    for (size_t i = 0; i < MAX_SUPPORTED_RATES && row.rates[i].numerator != 0; i++) {
      if (row.rates[i] == edit_rate) return true;
    }
  }
  return false;
}

}  // namespace kiv
