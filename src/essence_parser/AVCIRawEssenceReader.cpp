#include "src/essence_parser/AVCIRawEssenceReader.h"

#include <memory>

#include "src/common/KIVException.h"
#include "src/essence_parser/AVCIFrameSizes.h"

using namespace kiv;

AVCIRawEssenceReader::AVCIRawEssenceReader(EssenceSource *essence_source) : RawEssenceReader(essence_source) {
  mAVCEssenceParser = nullptr;
  mCurrentSampleSize = 0;
  SetEssenceParser(new AVCEssenceParser());
}

AVCIRawEssenceReader::~AVCIRawEssenceReader() {}

void AVCIRawEssenceReader::SetEssenceParser(EssenceParser *essence_parser) {
  // Owned from here on, also when refused
  std::unique_ptr<EssenceParser> owned(essence_parser);
  // The checked expression is matched as written in its failure message: keep its spelling.
  // clang-format off
  KIV_CHECK(dynamic_cast<AVCEssenceParser*>(essence_parser));
  // clang-format on
  RawEssenceReader::SetEssenceParser(owned.release());
  mAVCEssenceParser = dynamic_cast<AVCEssenceParser *>(essence_parser);
}

uint32_t AVCIRawEssenceReader::ReadSamples(uint32_t num_samples) {
  KIV_ASSERT(num_samples == 1);
  KIV_ASSERT(mFixedSampleSize != 0);
  // The frame without its header must still be a frame
  KIV_CHECK(mFixedSampleSize > AVCI_HEADER_SIZE);

  if (mLastSampleRead) return 0;

  ShiftSampleData(0, mSampleDataSize);
  mSampleDataSize = 0;
  mNumSamples = 0;

  if (mCurrentSampleSize == 0) mCurrentSampleSize = mFixedSampleSize;
  if (mSampleBuffer.GetSize() < mCurrentSampleSize) ReadBytes(mCurrentSampleSize - mSampleBuffer.GetSize());

  uint32_t without_header_size = mFixedSampleSize - AVCI_HEADER_SIZE;
  uint32_t expected_size = mCurrentSampleSize;
  if (mSampleBuffer.GetSize() >= without_header_size) {
    uint32_t sample_size;
    if (!mAVCEssenceParser->CheckFrameHasAVCIHeader(mSampleBuffer.GetBytes(), mSampleBuffer.GetSize())) {
      sample_size = without_header_size;
    } else {
      sample_size = mFixedSampleSize;
      if (mSampleBuffer.GetSize() < sample_size) ReadBytes(sample_size - mSampleBuffer.GetSize());
    }
    expected_size = sample_size;
    if (mSampleBuffer.GetSize() >= sample_size) {
      if (!CheckFrameStart(0, sample_size)) return 0;
      mCurrentSampleSize = sample_size;
      mSampleDataSize = sample_size;
      mNumSamples = 1;
      return 1;
    }
  }

  // The end of the data inside a frame, sized as the last one was where its start tells nothing
  EndInsideFrame(0, expected_size);
  return 0;
}
