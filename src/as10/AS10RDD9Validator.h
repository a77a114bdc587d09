#ifndef KIV_AS10_AS10_RDD9_VALIDATOR_H_
#define KIV_AS10_AS10_RDD9_VALIDATOR_H_

#include "src/as10/AS10Shims.h"
#include "src/rdd9_mxf/RDD9Validator.h"

namespace kiv {

// Checks an AS-10 file's PCM tracks against the shim once, just before the file creates its
// header metadata: 48 kHz, the shim's bit depth and the shim's total channel count. Violations
// are logged; without loose checks the first one also throws.
class AS10RDD9Validator : public RDD9Validator {
 public:
  AS10RDD9Validator(AS10Shim shim, bool loose_checks) : mShim(shim), mLooseChecks(loose_checks) {}
  ~AS10RDD9Validator() override {}

  void PrepareHeaderMetadata() override;

 private:
  void Violation();

  AS10Shim mShim;
  bool mLooseChecks;
};

}  // namespace kiv

#endif
