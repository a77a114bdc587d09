#ifndef KIV_D10_WRITER_HELPER_H_
#define KIV_D10_WRITER_HELPER_H_

#include <cstdint>
#include <functional>

#include "src/common/ByteArray.h"
#include "src/common/CDataBuffer.h"

namespace kiv {

// Prepares D-10 frames for writing: drops a D-10 element KL that a source left in front of the
// frame, pads a short frame with zeros up to the maximum sample size and trims zero padding
// from a long one. The frame is never copied: the pieces point into the caller's data and into
// one zero buffer.
class D10WriterHelper {
 public:
  D10WriterHelper();
  ~D10WriterHelper();

  // Set before the first frame; a maximum of 0 makes every frame count as oversized.
  void SetMaxSampleSize(uint32_t size) { mMaxSampleSize = size; }
  // Pad short frames to the maximum sample size.
  void SetOutputMaxSampleSize(bool enable) { mOutputMaxSampleSize = enable; }

  // The pieces (1 or 2) that make up the frame as it is to be written; valid until the next
  // call. Throws when the bytes beyond the maximum sample size are not zero padding.
  void ProcessFrame(const uint8_t *data, uint32_t size, const CDataBuffer **pieces, uint32_t *num_pieces);
  // The same for each of num_samples frames that divide size evenly, handing each frame's pieces
  // to write.
  void ProcessFrames(const uint8_t *data, uint32_t size, uint32_t num_samples,
                     const std::function<void(const CDataBuffer *pieces, uint32_t num_pieces)> &write);

  // The size of a D-10 element key and length at the start of the data, 0 when there is none.
  static uint32_t CheckForD10KL(const uint8_t *data, uint32_t size);

 private:
  ByteArray mPadding;
  CDataBuffer mPieces[2];
  uint32_t mMaxSampleSize;
  bool mOutputMaxSampleSize;
  bool mRemovedKLLogged;
  bool mAddedPaddingLogged;
  bool mRemovedPaddingLogged;
};

}  // namespace kiv

#endif
