#include "src/essence_parser/KLVEssenceReader.h"

#include <algorithm>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

namespace {

// A value is read in steps no larger than this or than what has arrived so far, so that a
// length claimed by a truncated or hostile stream costs memory only as fast as data arrives.
const uint32_t MAX_DIRECT_READ_SIZE = 16 * 1024 * 1024;

}  // namespace

KLVEssenceReader::KLVEssenceReader(KLVEssenceSource *essence_source) { mEssenceSource = essence_source; }

KLVEssenceReader::~KLVEssenceReader() { delete mEssenceSource; }

uint32_t KLVEssenceReader::ReadValue() {
  uint64_t value_size;
  if (!mEssenceSource->PositionInV(&value_size)) {
    mValueBuffer.SetSize(0);
    return 0;
  }
  if (value_size > UINT32_MAX) {
    log_warn("KLV value size %llu > max uint32 is not supported\n", (unsigned long long)value_size);
    mValueBuffer.SetSize(0);
    return 0;
  }
  KIV_CHECK(mEssenceSource->GetOffsetInV() == 0);

  uint32_t size = (uint32_t)value_size;
  mValueBuffer.SetSize(0);
  while (mValueBuffer.GetSize() < size) {
    uint32_t request = std::min(size - mValueBuffer.GetSize(), std::max(MAX_DIRECT_READ_SIZE, mValueBuffer.GetSize()));
    mValueBuffer.Grow(request);
    uint32_t num_read = mEssenceSource->Read(mValueBuffer.GetBytesAvailable(), request);
    mValueBuffer.IncrementSize(num_read);
    if (num_read < request) break;
  }
  if (mValueBuffer.GetSize() < size) {
    log_warn("Incomplete KLV; only read %u of %u\n", mValueBuffer.GetSize(), size);
    mValueBuffer.SetSize(0);
    return 0;
  }

  return size;
}
