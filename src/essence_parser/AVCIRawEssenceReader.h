#ifndef KIV_AVCI_RAW_ESSENCE_READER_H_
#define KIV_AVCI_RAW_ESSENCE_READER_H_

#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/RawEssenceReader.h"

namespace kiv {

// Reads AVC-Intra frames of one fixed size, each with or without the 512-byte header. The
// fixed sample size is the size with the header; each frame is judged on its own bytes.
class AVCIRawEssenceReader : public RawEssenceReader {
 public:
  explicit AVCIRawEssenceReader(EssenceSource *essence_source);
  ~AVCIRawEssenceReader() override;

  // Only an AVCEssenceParser
  void SetEssenceParser(EssenceParser *essence_parser) override;

  // One sample at a time
  uint32_t ReadSamples(uint32_t num_samples) override;

 private:
  AVCEssenceParser *mAVCEssenceParser;
  uint32_t mCurrentSampleSize;
};

}  // namespace kiv

#endif
