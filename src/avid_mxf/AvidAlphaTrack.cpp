/*
 * Writes uncompressed RGBA frames by fitting the lines of each input frame to the stored frame
 * size, with sizes and line fit worked out once in PrepareWrite and reused for each sample.
 */
#include "src/avid_mxf/AvidAlphaTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/UncRGBAMXFDescriptorHelper.h"

namespace kiv {

AvidAlphaTrack::AvidAlphaTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidUncPictureTrack(clip, file, track_index, essence_type) {
  KIV_ASSERT(dynamic_cast<UncRGBAMXFDescriptorHelper *>(GetMXFDescriptorHelper()));
  SetEssenceElementKey(g_AvidUncRGBA_esselement_key);
}

AvidAlphaTrack::~AvidAlphaTrack() {}

void AvidAlphaTrack::PrepareWrite() {
  // Calls AvidPictureTrack directly, which bypasses any override in AvidUncPictureTrack. The input
  // size has to be known before FitLines can compare it with the stored size.
  AvidPictureTrack::PrepareWrite();
  mInputSampleSize = GetInputSampleSize();
  mImageEndOffset = mUncPictureHelper->GetImageEndOffset();
  mFit = FitLines(mInputSampleSize, mSampleSize);
}

void AvidAlphaTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  CheckInput(data, size, num_samples);
  const uint8_t *sample_data = data;
  for (uint32_t i = 0; i < num_samples; i++) {
    AddWritten(1, WriteLines(sample_data, mFit, nullptr, 0, mImageEndOffset));
    sample_data += mInputSampleSize;
  }
}

uint32_t AvidAlphaTrack::GetEditUnitSize() const { return mSampleSize + mImageEndOffset; }

}  // namespace kiv
