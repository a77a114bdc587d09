/*
 * Writes uncompressed 4:2:2 frames into a clip-wrapped Avid essence element, in 8-bit or split
 * 10-bit form. PrepareWrite computes the line fits, alignment offset and black padding once, and
 * WriteSamples reuses them for each frame, so it must run first. A 10-bit frame is fitted and
 * written as two blocks, low-order bits before high-order bytes.
 */
#include "src/avid_mxf/AvidUncTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"

namespace kiv {

namespace {

bool is_avid_10bit(EssenceType essence_type) {
  return essence_type == Avid_10b_Unc_SD || essence_type == Avid_10b_Unc_HD_1080i ||
         essence_type == Avid_10b_Unc_HD_1080p || essence_type == Avid_10b_Unc_HD_720p;
}

// The low-order part of a 10-bit size: one byte in five.
uint32_t lsb_part(uint32_t size) { return size / 5; }
// Subtracting keeps the two parts adding up to size. A 4800-byte line gives 960 low-order and 3840
// high-order bytes.
uint32_t msb_part(uint32_t size) { return size - size / 5; }

}  // namespace

AvidUncTrack::AvidUncTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidUncPictureTrack(clip, file, track_index, essence_type) {
  UncCDCIMXFDescriptorHelper *unc_helper = dynamic_cast<UncCDCIMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(unc_helper);
  mIs10Bit = is_avid_10bit(essence_type);
  unc_helper->SetComponentDepth(mIs10Bit ? 10 : 8);
  SetEssenceElementKey(mIs10Bit ? g_AvidUnc10BitClipWrapped_esselement_key : g_UncClipWrapped_esselement_key);
}

AvidUncTrack::~AvidUncTrack() {}

void AvidUncTrack::PrepareWrite() {
  // The base goes first because the fits below read mSampleSize, which this class never sets.
  AvidPictureTrack::PrepareWrite();

  mInputSampleSize = GetInputSampleSize();
  mImageStartOffset = mUncPictureHelper->GetImageStartOffset();
  if (mIs10Bit) {
    mLSB = FitLines(lsb_part(mInputSampleSize), lsb_part(mSampleSize));
    mMSB = FitLines(msb_part(mInputSampleSize), msb_part(mSampleSize));
  } else {
    mMSB = FitLines(mInputSampleSize, mSampleSize);
  }
  // black in UYVY order, built once
  mPadding.resize(mMSB.padding_size);
  // Even bytes are chroma and odd ones luma. In 10-bit essence, with zero low-order bits, 0x80 and
  // 0x10 stand for 512 and 64.
  for (size_t i = 0; i < mPadding.size(); i++) mPadding[i] = (i & 1) ? 0x10 : 0x80;
}

void AvidUncTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  CheckInput(data, size, num_samples);
  const uint8_t *sample_data = data;
  for (uint32_t i = 0; i < num_samples; i++) {
    int64_t written;
    if (mIs10Bit) {
      // the low-order block takes zeros for its missing lines, after the alignment zeros
      written = WriteLines(sample_data, mLSB, nullptr, mImageStartOffset, 0);
      // No offset here: the alignment zeros come once per frame, before the low-order block.
      written += WriteLines(sample_data + lsb_part(mInputSampleSize), mMSB, &mPadding, 0, 0);
    } else {
      written = WriteLines(sample_data, mMSB, &mPadding, mImageStartOffset, 0);
    }
    AddWritten(1, written);
    sample_data += mInputSampleSize;
  }
}

// Equals what WriteSamples counts for each frame, whatever the input height.
uint32_t AvidUncTrack::GetEditUnitSize() const { return mSampleSize + mImageStartOffset; }

}  // namespace kiv
