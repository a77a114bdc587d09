/*
 * Writes uncompressed frames after cutting surplus lines off the top of each one. Component depth
 * and input height determine the frame sizes, which PrepareWrite computes once and the write
 * method then relies on, so both settings must be made before PrepareWrite.
 */
#include "src/mxf_op1a/OP1AUncTrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_op1a/OP1AContentPackage.h"

namespace kiv {

namespace {

// Frames from this size on need a length field of 8 bytes.
const uint32_t LARGE_FRAME_SIZE = 16777216;

}  // namespace

OP1AUncTrack::OP1AUncTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type),
      mInputHeight(0),
      mInputSampleSize(0),
      mSkipSize(0) {
  mUncDescriptorHelper = dynamic_cast<UncCDCIMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mUncDescriptorHelper);
  // the OP-1A rate table accepts rates that no uncompressed mapping has
  if (!mUncDescriptorHelper->HaveSupportedEssence()) {
    KIV_THROW("Uncompressed essence type '%s' at edit rate %d/%d is not supported",
              essence_type_to_string(essence_type), frame_rate.numerator, frame_rate.denominator);
  }
  mUncDescriptorHelper->SetComponentDepth(8);

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x02, 0x00);
}

OP1AUncTrack::~OP1AUncTrack() {}

void OP1AUncTrack::SetComponentDepth(uint32_t depth) { mUncDescriptorHelper->SetComponentDepth(depth); }

uint32_t OP1AUncTrack::GetInputSampleSize() const { return mUncDescriptorHelper->GetInputSampleSize(mInputHeight); }

void OP1AUncTrack::PrepareWrite(uint8_t track_count) {
  uint32_t sample_size = mUncDescriptorHelper->GetSampleSize();
  mInputSampleSize = GetInputSampleSize();
  // The subtraction is unsigned and depends on GetInputSampleSize throwing for input frames
  // smaller than the stored ones.
  mSkipSize = mInputSampleSize - sample_size;

  // A sample size of 16777215 passes 0 here, and 16777216 passes 8.
  RegisterPictureElement(track_count, true, false, sample_size < LARGE_FRAME_SIZE ? 0 : 8);
}

void OP1AUncTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(data && size && num_samples);
  // The product is taken in 64 bits so that a large sample count cannot wrap round and match size
  // by chance.
  KIV_CHECK((uint64_t)mInputSampleSize * num_samples == size);

  const uint8_t *frame = data;
  for (uint32_t i = 0; i < num_samples; i++) {
    // For input frames of 1000 bytes and a stored size of 900, this skips 100 bytes and passes on
    // 900, while the frame pointer still advances by 1000.
    mCPManager->WriteSamples(mTrackIndex, frame + mSkipSize, mInputSampleSize - mSkipSize, 1);
    frame += mInputSampleSize;
  }
}

}  // namespace kiv
