#ifndef KIV_ESSENCE_FILTER_H_
#define KIV_ESSENCE_FILTER_H_

#include <cstdint>

namespace kiv {

// Changes a frame before it is written.
class EssenceFilter {
 public:
  virtual ~EssenceFilter() {}

  // A filtered copy in a new[] array that the caller deletes with delete[].
  virtual void Filter(const uint8_t *data, uint32_t size, uint8_t **out_data, uint32_t *out_size) = 0;
  virtual bool SupportsInPlaceFilter() const = 0;
  virtual void Filter(uint8_t *data, uint32_t size) = 0;
};

}  // namespace kiv

#endif
