/*
 * Writes D-10 picture frames into an Avid track file, passing each frame through the writer helper
 * before it reaches the file. PrepareHeaderMetadata() has to run before WriteSamples(), since it
 * gives the writer helper the maximum sample size that its output uses.
 */
#include "src/avid_mxf/AvidD10Track.h"

#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

const mxfKey D10_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01, 0x01};

}  // namespace

AvidD10Track::AvidD10Track(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  mD10DescriptorHelper = dynamic_cast<D10MXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(mD10DescriptorHelper);
  mWriterHelper.SetOutputMaxSampleSize(true);
  SetEssenceElementKey(D10_ELEMENT_KEY);
}

AvidD10Track::~AvidD10Track() {}

// One maximum goes to both the writer and the descriptor, so the declared sample size matches what
// is written. Both are set before the base class prepares its metadata.
void AvidD10Track::PrepareHeaderMetadata() {
  uint32_t max_sample_size = mD10DescriptorHelper->GetMaxSampleSize();
  mWriterHelper.SetMaxSampleSize(max_sample_size);
  mD10DescriptorHelper->SetSampleSize(max_sample_size);
  AvidPictureTrack::PrepareHeaderMetadata();
}

void AvidD10Track::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(size > 0 && num_samples > 0);

  klvobj::File *file = GetMXFFile();
  uint32_t sample_size = size / num_samples;
  const CDataBuffer *data_array;
  uint32_t array_size;
  for (uint32_t i = 0; i < num_samples; i++) {
    mWriterHelper.ProcessFrame(data + (uint64_t)i * sample_size, sample_size, &data_array, &array_size);
    int64_t written = 0;
    for (uint32_t j = 0; j < array_size; j++) {
      KIV_CHECK(file->write(data_array[j].data, data_array[j].size) == data_array[j].size);
      written += data_array[j].size;
    }
    // Counts the bytes the helper put out, which can differ from the input sample_size.
    AddWritten(1, written);
  }
}

}  // namespace kiv
