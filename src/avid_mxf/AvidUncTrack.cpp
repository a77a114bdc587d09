#include "src/avid_mxf/AvidUncTrack.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

const mxfKey UNC_8BIT_ELEMENT_KEY = g_UncClipWrapped_esselement_key;

bool is_avid_10bit(EssenceType essence_type) {
  return essence_type == Avid_10b_Unc_SD || essence_type == Avid_10b_Unc_HD_1080i ||
         essence_type == Avid_10b_Unc_HD_1080p || essence_type == Avid_10b_Unc_HD_720p;
}

AvidUncLineFit fit_lines(uint32_t input_size, uint32_t stored_size) {
  AvidUncLineFit fit;
  fit.stored_size = stored_size;
  if (input_size > stored_size) fit.skip_size = input_size - stored_size;
  if (input_size < stored_size) fit.padding_size = stored_size - input_size;
  return fit;
}

// The low-order part of a 10-bit size: one byte in five.
uint32_t lsb_part(uint32_t size) { return size / 5; }
uint32_t msb_part(uint32_t size) { return size - size / 5; }

}  // namespace

AvidUncTrack::AvidUncTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  mUncDescriptorHelper = dynamic_cast<UncCDCIMXFDescriptorHelper *>(GetDescriptorHelper());
  KIV_ASSERT(mUncDescriptorHelper);
  mIs10Bit = is_avid_10bit(essence_type);
  mUncDescriptorHelper->SetComponentDepth(mIs10Bit ? 10 : 8);
  SetEssenceElementKey(mIs10Bit ? g_AvidUnc10BitClipWrapped_esselement_key : UNC_8BIT_ELEMENT_KEY);
}

AvidUncTrack::~AvidUncTrack() {}

uint32_t AvidUncTrack::GetInputSampleSize() const { return mUncDescriptorHelper->GetSampleSize(mInputHeight); }

void AvidUncTrack::PrepareWrite() {
  AvidPictureTrack::PrepareWrite();

  mInputSampleSize = GetInputSampleSize();
  mImageStartOffset = mUncDescriptorHelper->GetImageStartOffset();
  if (mIs10Bit) {
    mLSB = fit_lines(lsb_part(mInputSampleSize), lsb_part(mSampleSize));
    mMSB = fit_lines(msb_part(mInputSampleSize), msb_part(mSampleSize));
  } else {
    mMSB = fit_lines(mInputSampleSize, mSampleSize);
  }
  // black in UYVY order
  mPadding.resize(mMSB.padding_size);
  for (size_t i = 0; i < mPadding.size(); i++) mPadding[i] = (i & 1) ? 0x10 : 0x80;
}

void AvidUncTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(data && size && num_samples);
  KIV_CHECK((uint64_t)mInputSampleSize * num_samples == size);

  klvobj::File *file = GetMXFFile();
  const uint8_t *sample_data = data;
  for (uint32_t i = 0; i < num_samples; i++) {
    int64_t written = 0;
    if (mIs10Bit) {
      uint32_t zeros = mLSB.padding_size + mImageStartOffset;
      file->writeZeros(zeros);
      uint32_t lsb_input_size = mLSB.stored_size - mLSB.padding_size;
      KIV_CHECK(file->write(sample_data + mLSB.skip_size, lsb_input_size) == lsb_input_size);
      const uint8_t *msb_data = sample_data + lsb_part(mInputSampleSize);
      if (mMSB.padding_size > 0) KIV_CHECK(file->write(mPadding.data(), mMSB.padding_size) == mMSB.padding_size);
      uint32_t msb_input_size = mMSB.stored_size - mMSB.padding_size;
      KIV_CHECK(file->write(msb_data + mMSB.skip_size, msb_input_size) == msb_input_size);
      written = (int64_t)zeros + lsb_input_size + mMSB.padding_size + msb_input_size;
    } else {
      if (mImageStartOffset > 0) file->writeZeros(mImageStartOffset);
      if (mMSB.padding_size > 0) KIV_CHECK(file->write(mPadding.data(), mMSB.padding_size) == mMSB.padding_size);
      uint32_t sample_input_size = mMSB.stored_size - mMSB.padding_size;
      KIV_CHECK(file->write(sample_data + mMSB.skip_size, sample_input_size) == sample_input_size);
      written = (int64_t)mImageStartOffset + mMSB.padding_size + sample_input_size;
    }
    AddWritten(1, written);
    sample_data += mInputSampleSize;
  }
}

uint32_t AvidUncTrack::GetEditUnitSize() const { return mSampleSize + mImageStartOffset; }

AvidAlphaTrack::AvidAlphaTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  mRGBADescriptorHelper = dynamic_cast<UncRGBAMXFDescriptorHelper *>(GetDescriptorHelper());
  KIV_ASSERT(mRGBADescriptorHelper);
  SetEssenceElementKey(g_AvidUncRGBA_esselement_key);
}

AvidAlphaTrack::~AvidAlphaTrack() {}

uint32_t AvidAlphaTrack::GetInputSampleSize() const { return mRGBADescriptorHelper->GetSampleSize(mInputHeight); }

void AvidAlphaTrack::PrepareWrite() {
  AvidPictureTrack::PrepareWrite();
  mInputSampleSize = GetInputSampleSize();
  mImageEndOffset = mRGBADescriptorHelper->GetImageEndOffset();
  mFit = fit_lines(mInputSampleSize, mSampleSize);
}

void AvidAlphaTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(data && size && num_samples);
  KIV_CHECK((uint64_t)mInputSampleSize * num_samples == size);

  klvobj::File *file = GetMXFFile();
  const uint8_t *sample_data = data;
  for (uint32_t i = 0; i < num_samples; i++) {
    file->writeZeros(mFit.padding_size);
    uint32_t sample_input_size = mFit.stored_size - mFit.padding_size;
    KIV_CHECK(file->write(sample_data + mFit.skip_size, sample_input_size) == sample_input_size);
    file->writeZeros(mImageEndOffset);
    AddWritten(1, (int64_t)mFit.padding_size + sample_input_size + mImageEndOffset);
    sample_data += mInputSampleSize;
  }
}

uint32_t AvidAlphaTrack::GetEditUnitSize() const { return mSampleSize + mImageEndOffset; }

}  // namespace kiv
