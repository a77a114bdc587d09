#ifndef KIV_RDD6_DOLBY_DIGITAL_COMPLETE_H_
#define KIV_RDD6_DOLBY_DIGITAL_COMPLETE_H_

#include <cstdint>

namespace kiv {

// Dolby Digital complete payloads (data segment id 5), worked on as payload bytes.
class RDD6DolbyDigitalComplete {
 public:
  // In place: both time code halves and their enable flags (bits 47 to 76) become 0; all other
  // bits stay. A payload that ends before bit 77 is refused.
  static void UpdateStatic(uint8_t *payload, uint32_t size);
};

}  // namespace kiv

#endif
