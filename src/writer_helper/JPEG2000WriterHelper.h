#ifndef KIV_JPEG2000_WRITER_HELPER_H_
#define KIV_JPEG2000_WRITER_HELPER_H_

#include <cstdint>
#include <memory>

#include "src/common/ByteArray.h"
#include "src/essence_parser/JPEG2000EssenceParser.h"
#include "src/mxf_helper/JPEG2000MXFDescriptorHelper.h"

namespace kiv {

// Parses every written codestream: the first fills the descriptor, and the COD and QCD
// contents that stay the same in all of them become the sub-descriptor's coding style and
// quantization defaults at completion. Only headers are read; tile data is skipped.
class JPEG2000WriterHelper {
 public:
  JPEG2000WriterHelper();
  ~JPEG2000WriterHelper();

  // Before the first frame.
  void SetDescriptorHelper(JPEG2000MXFDescriptorHelper *descriptor_helper);

  // One codestream; the parser's InsufficientBytes and InvalidData reach the caller.
  void ProcessFrame(const uint8_t *data, uint32_t size);
  void CompleteProcess();

  int64_t GetFrameCount() const { return mFrameCount; }

 private:
  JPEG2000MXFDescriptorHelper *mDescriptorHelper;
  int64_t mFrameCount;
  J2CEssenceParser mParser;
  // Each present until the frames first disagree
  std::unique_ptr<ByteArray> mCodingStyle;
  std::unique_ptr<ByteArray> mQuantization;
};

}  // namespace kiv

#endif
