/*
 * Rows are tried in turn, since several may share an essence type, and only a full pass without an
 * accepting row gives false.
 */
#include "src/common/SampleRateSupport.h"

#include "mxf/mxf_utils.h"

namespace kiv {

bool is_sample_rate_supported(const SampleRateSupport *rows, size_t num_rows, EssenceType essence_type,
                              mxfRational edit_rate) {
  for (size_t r = 0; r < num_rows; r++) {
    const SampleRateSupport &row = rows[r];
    if (row.essence_type != essence_type) continue;
    if (row.rates[0].numerator < 0) return true;
    // A full row has no terminator, so the count must stop the scan too.
    for (size_t i = 0; i < MAX_SUPPORTED_RATES && row.rates[i].numerator != 0; i++) {
      if (mxf_equals_rational_value(&row.rates[i], &edit_rate)) return true;
    }
  }
  return false;
}

}  // namespace kiv
