#ifndef KIV_MPEG2_ASPECT_RATIO_FILTER_H_
#define KIV_MPEG2_ASPECT_RATIO_FILTER_H_

#include <cstdint>

#include "src/essence_parser/EssenceFilter.h"
#include "mxf/mxf_types.h"

namespace kiv {

// Rewrites the aspect ratio code of the sequence header at the start of an MPEG-2 frame.
class MPEG2AspectRatioFilter : public EssenceFilter {
 public:
  // 16/9
  MPEG2AspectRatioFilter();
  explicit MPEG2AspectRatioFilter(mxfRational aspect_ratio);
  ~MPEG2AspectRatioFilter() override;

  // 4/3 or 16/9; anything else throws.
  void SetAspectRatio(mxfRational aspect_ratio);

  void Filter(const uint8_t *data, uint32_t size, uint8_t **out_data, uint32_t *out_size) override;
  bool SupportsInPlaceFilter() const override { return true; }
  void Filter(uint8_t *data, uint32_t size) override;

 private:
  uint8_t mAspectRatioCode;
};

}  // namespace kiv

#endif
