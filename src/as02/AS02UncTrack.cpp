/*
 * Writes uncompressed video frames as essence elements of an AS-02 picture track, cutting surplus
 * leading bytes from each input frame. The constructor finds the uncompressed descriptor helper
 * behind the base class's helper and rejects unsupported essence. PrepareWrite then fixes the
 * input size, skip size and length field size, which WriteSamples relies on, so depth and input
 * height must be set before it.
 */
#include "src/as02/AS02UncTrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_helper/UncCDCIMXFDescriptorHelper.h"

namespace kiv {

namespace {

// Frames from this size on need a length field of 8 bytes.
const uint32_t LARGE_FRAME_SIZE = 0x1000000;

}  // namespace

const mxfKey AS02UncTrack::VIDEO_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                                0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x02, 0x00};

AS02UncTrack::AS02UncTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                           const std::string &rel_uri)
    : AS02PictureTrack(clip, track_index, essence_type, file, rel_uri),
      mInputHeight(0),
      mInputSampleSize(0),
      mSkipSize(0) {
  mUncDescriptorHelper = dynamic_cast<UncCDCIMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mUncDescriptorHelper);
  // the rate table accepts rates that no uncompressed mapping has; such a file would be unreadable
  if (!mUncDescriptorHelper->HaveSupportedEssence()) {
    KIV_THROW("Uncompressed essence type '%s' at edit rate %d/%d is not supported",
              essence_type_to_string(essence_type), GetClipFrameRate().numerator, GetClipFrameRate().denominator);
  }
  mUncDescriptorHelper->SetComponentDepth(8);
  SetEssenceElementKey(VIDEO_ELEMENT_KEY);
}

AS02UncTrack::~AS02UncTrack() {}

void AS02UncTrack::SetComponentDepth(uint32_t depth) { mUncDescriptorHelper->SetComponentDepth(depth); }

uint32_t AS02UncTrack::GetInputSampleSize() const { return mUncDescriptorHelper->GetInputSampleSize(mInputHeight); }

void AS02UncTrack::PrepareWrite() {
  uint32_t sample_size = mUncDescriptorHelper->GetSampleSize();
  mInputSampleSize = GetInputSampleSize();
  // With 1440-byte lines, 608 input lines over 576 stored ones give 875520 - 829440 = 46080 bytes
  // to skip.
  mSkipSize = mInputSampleSize - sample_size;
  // A 4-byte BER length has three bytes for the value, so it ends at 0xffffff.
  mEssenceElementLLen = (sample_size < LARGE_FRAME_SIZE ? 4 : 8);

  AS02PictureTrack::PrepareWrite();
}

void AS02UncTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(data && size && num_samples);
  // The product is taken in 64 bits, so a large count cannot wrap round to match size.
  KIV_CHECK((uint64_t)mInputSampleSize * num_samples == size);

  const uint8_t *frame = data;
  for (uint32_t i = 0; i < num_samples; i++) {
    AS02PictureTrack::WriteSamples(frame + mSkipSize, mInputSampleSize - mSkipSize, 1);
    frame += mInputSampleSize;
  }
}

}  // namespace kiv
