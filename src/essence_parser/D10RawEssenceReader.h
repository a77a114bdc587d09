#ifndef KIV_D10_RAW_ESSENCE_READER_H_
#define KIV_D10_RAW_ESSENCE_READER_H_

#include "src/essence_parser/RawEssenceReader.h"
#include "mxf/mxf_types.h"

namespace kiv {

// The D-10 picture element key; the first 15 bytes identify a D-10 element.
extern const mxfKey BASE_D10_ELEMENT_KEY;

// A raw essence reader for D-10 frames that may still be wrapped in their MXF picture element
// KLVs: when the input starts with such a KL, only the values of KLVs with that key are read.
class D10RawEssenceReader : public RawEssenceReader {
 public:
  explicit D10RawEssenceReader(EssenceSource *essence_source);
  ~D10RawEssenceReader() override;

  uint32_t ReadSamples(uint32_t num_samples) override;

 private:
  bool mCheckedKLPrefix;
};

}  // namespace kiv

#endif
