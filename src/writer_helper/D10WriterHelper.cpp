/*
 * Turns each D-10 frame into one or two pieces that together have the size to be written.
 * ProcessFrame first strips a leading key and length, then pads or trims what is left against the
 * maximum sample size; ProcessFrames does this per frame and hands the pieces over before the next
 * call reuses them. The logged flags limit each message to once per helper.
 */
#include "src/writer_helper/D10WriterHelper.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"

namespace kiv {

namespace {

// The D-10 picture element key; its last byte (the element number) is not compared.
const uint8_t BASE_D10_ELEMENT_KEY[16] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                          0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01, 0x00};

}  // namespace

D10WriterHelper::D10WriterHelper()
    : mPieces{},
      mMaxSampleSize(0),
      mOutputMaxSampleSize(false),
      mRemovedKLLogged(false),
      mAddedPaddingLogged(false),
      mRemovedPaddingLogged(false) {
  mPadding.SetAllocBlockSize(8192);
}

D10WriterHelper::~D10WriterHelper() {}

void D10WriterHelper::ProcessFrames(const uint8_t *data, uint32_t size, uint32_t num_samples,
                                    const std::function<void(const CDataBuffer *pieces, uint32_t num_pieces)> &write) {
  KIV_CHECK(size > 0 && num_samples > 0);

  uint32_t frame_size = size / num_samples;
  const CDataBuffer *pieces;
  uint32_t num_pieces;
  for (uint32_t i = 0; i < num_samples; i++) {
    // The offset is computed in 64 bits, as the product of two 32-bit values could wrap.
    ProcessFrame(data + (uint64_t)i * frame_size, frame_size, &pieces, &num_pieces);
    write(pieces, num_pieces);
  }
}

uint32_t D10WriterHelper::CheckForD10KL(const uint8_t *data, uint32_t size) {
  // 17 bytes are the 16-byte key and the first length byte, which is read next.
  if (size < 17 || memcmp(data, BASE_D10_ELEMENT_KEY, 15) != 0) return 0;
  // A first byte below 0x80 is the length itself; otherwise its low 7 bits count the length bytes
  // that follow. So 0x83 gives 4, and the function returns 20.
  uint32_t llen = data[16] < 0x80 ? 1 : (data[16] & 0x7f) + 1;
  // The second test keeps the result within size, so the caller's subtraction cannot wrap.
  if (llen > 9 || size < 16 + llen) return 0;
  return 16 + llen;
}

void D10WriterHelper::ProcessFrame(const uint8_t *data, uint32_t size, const CDataBuffer **pieces,
                                   uint32_t *num_pieces) {
  mPieces[0].data = data;
  mPieces[0].size = size;
  *pieces = mPieces;
  *num_pieces = 1;

  uint32_t kl_size = CheckForD10KL(data, size);
  if (kl_size > 0) {
    if (!mRemovedKLLogged) {
      log_warn("Removing D-10 MXF KL prefix from the start of the D-10 frame essence\n");
      mRemovedKLLogged = true;
    }
    mPieces[0].data += kl_size;
    mPieces[0].size -= kl_size;
  }

  // The sizes are compared after the prefix is gone, since it is not part of the frame. A short
  // frame passes unchanged unless padding is enabled.
  if (mPieces[0].size < mMaxSampleSize && mOutputMaxSampleSize) {
    if (!mAddedPaddingLogged) {
      log_info("Adding padding bytes to D-10 frame\n");
      mAddedPaddingLogged = true;
    }
    uint32_t padding_size = mMaxSampleSize - mPieces[0].size;
    // the buffer only grows, and what it grows by is zeroed
    if (mPadding.GetSize() < padding_size) {
      mPadding.Grow(padding_size - mPadding.GetSize());
      mPadding.SetSize(padding_size);
    }
    mPieces[1].data = mPadding.GetBytes();
    mPieces[1].size = padding_size;
    *num_pieces = 2;
  } else if (mPieces[0].size > mMaxSampleSize) {
    // The excess is checked before it is cut, so that picture data is never dropped silently.
    if (!check_excess_d10_padding(mPieces[0].data, mPieces[0].size, mMaxSampleSize))
      KIV_THROW("Failed to remove D-10 frame padding bytes; found non-zero bytes");
    if (!mRemovedPaddingLogged) {
      log_info("Removing padding bytes from D-10 frame\n");
      mRemovedPaddingLogged = true;
    }
    mPieces[0].size = mMaxSampleSize;
  }
}

}  // namespace kiv
