#ifndef KIV_KLV_ESSENCE_READER_H_
#define KIV_KLV_ESSENCE_READER_H_

#include "src/common/ByteArray.h"
#include "src/essence_parser/KLVEssenceSource.h"

namespace kiv {

// Reads one whole KLV value per call.
class KLVEssenceReader {
 public:
  // Takes ownership of the source.
  explicit KLVEssenceReader(KLVEssenceSource *essence_source);
  ~KLVEssenceReader();

  // The size of the value now in the buffer; 0 at the end or on failure.
  uint32_t ReadValue();

  const uint8_t *GetValue() const { return mValueBuffer.GetBytes(); }
  uint32_t GetValueSize() const { return mValueBuffer.GetSize(); }

 private:
  KLVEssenceSource *mEssenceSource;
  ByteArray mValueBuffer;
};

}  // namespace kiv

#endif
