#ifndef KIV_RDD9_MXF_RDD9_VALIDATOR_H_
#define KIV_RDD9_MXF_RDD9_VALIDATOR_H_

namespace kiv {

class RDD9File;

// Checks a file's whole track set once while the file prepares its header metadata; throws to
// stop the preparation. The file owns it.
class RDD9Validator {
 public:
  RDD9Validator() : mRDD9File(nullptr) {}
  virtual ~RDD9Validator() {}

  RDD9Validator(const RDD9Validator &) = delete;
  RDD9Validator &operator=(const RDD9Validator &) = delete;

  void SetRDD9File(RDD9File *file) { mRDD9File = file; }

  virtual void PrepareHeaderMetadata() = 0;

 protected:
  RDD9File *mRDD9File;
};

}  // namespace kiv

#endif
