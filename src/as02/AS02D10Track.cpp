/*
 * Writes D-10 pictures at one constant frame size. The writer helper splits the caller's buffer
 * into frames and hands each one back as a list of pieces, which goes to the base class's
 * WriteSample.
 */
#include "src/as02/AS02D10Track.h"

#include "src/common/KIVException.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"

namespace kiv {

const mxfKey AS02D10Track::VIDEO_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                                0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01, 0x00};

AS02D10Track::AS02D10Track(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                           const std::string &rel_uri)
    : AS02PictureTrack(clip, track_index, essence_type, file, rel_uri) {
  // The base class supplies the descriptor helper; one of another kind makes the cast null and
  // fails the assertion.
  mD10DescriptorHelper = dynamic_cast<D10MXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mD10DescriptorHelper);
  mWriterHelper.SetOutputMaxSampleSize(true);
  SetEssenceElementKey(VIDEO_ELEMENT_KEY);
}

AS02D10Track::~AS02D10Track() {}

void AS02D10Track::PrepareHeaderMetadata() {
  // The padding and the descriptor must agree on one size, and both need it before the base class
  // builds the header metadata.
  uint32_t max_sample_size = mD10DescriptorHelper->GetMaxSampleSize();
  mWriterHelper.SetMaxSampleSize(max_sample_size);
  mD10DescriptorHelper->SetSampleSize(max_sample_size);

  AS02PictureTrack::PrepareHeaderMetadata();
}

void AS02D10Track::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  mWriterHelper.ProcessFrames(data, size, num_samples, [this](const CDataBuffer *pieces, uint32_t num_pieces) {
    WriteSample(pieces, num_pieces);
  });
}

}  // namespace kiv
