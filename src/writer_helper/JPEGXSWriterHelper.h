#ifndef KIV_JPEGXS_WRITER_HELPER_H_
#define KIV_JPEGXS_WRITER_HELPER_H_

#include <cstdint>
#include <memory>

#include "src/essence_parser/JPEGXSEssenceParser.h"
#include "src/mxf_helper/JPEGXSMXFDescriptorHelper.h"

namespace kiv {

// Parses the header of every written codestream; the first one fills the descriptor.
class JPEGXSWriterHelper {
 public:
  JPEGXSWriterHelper();
  ~JPEGXSWriterHelper();

  // Before the first frame.
  void SetDescriptorHelper(JPEGXSMXFDescriptorHelper *descriptor_helper);

  // One codestream; the parser's InsufficientBytes and InvalidData reach the caller.
  void ProcessFrame(const uint8_t *data, uint32_t size);

  int64_t GetFrameCount() const { return mFrameCount; }

 private:
  JPEGXSMXFDescriptorHelper *mDescriptorHelper;
  int64_t mFrameCount;
  std::unique_ptr<JXSEssenceParser> mParser;
};

}  // namespace kiv

#endif
