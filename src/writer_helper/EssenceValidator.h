#ifndef KIV_ESSENCE_VALIDATOR_H_
#define KIV_ESSENCE_VALIDATOR_H_

#include <cstdint>

namespace kiv {

// A check that a track runs over every frame it writes.
class EssenceValidator {
 public:
  virtual ~EssenceValidator() {}

  virtual void ProcessFrame(const uint8_t *data, uint32_t size) = 0;
  virtual void CompleteWrite() = 0;
};

}  // namespace kiv

#endif
