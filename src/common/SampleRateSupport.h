#ifndef KIV_COMMON_SAMPLE_RATE_SUPPORT_H_
#define KIV_COMMON_SAMPLE_RATE_SUPPORT_H_

#include <cstddef>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"

namespace kiv {

const size_t MAX_SUPPORTED_RATES = 10;

// One row of a writer's support table: an essence type and the edit rates it accepts, ended by
// a 0/0 rate when fewer than MAX_SUPPORTED_RATES; a first rate of -1/-1 accepts any rate.
struct SampleRateSupport {
  EssenceType essence_type;
  mxfRational rates[MAX_SUPPORTED_RATES];
};

// Whether a row of the table has the essence type and accepts the edit rate (rates compare as
// values: 50/2 is 25/1).
bool is_sample_rate_supported(const SampleRateSupport *rows, size_t num_rows, EssenceType essence_type,
                              mxfRational edit_rate);

}  // namespace kiv

#endif
