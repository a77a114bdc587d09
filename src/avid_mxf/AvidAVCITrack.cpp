/*
 * Writes AVC-Intra frames to an Avid track, with or without their header as the mode demands.
 * WriteSamples splits the input into equal frames, lets the writer helper turn each into a list of
 * buffers and writes these in order. The size of the first frame written is remembered, and
 * PostSampleWriting hands it to the descriptor. A mode is best set before the first frame, as it
 * governs how the helper processes those that follow.
 */
#include "src/avid_mxf/AvidAVCITrack.h"

#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

// Searched in both directions: SetMode goes from the Avid mode to the helper's, SelectAVCIMode
// from the helper's to the Avid one.
const AVCIKindModeRow<AvidAVCIMode> MODES[] = {
#define KIV_AVID_AVCI_MODE(program_mode, kind_mode, helper_mode) {program_mode, kind_mode, helper_mode},
#include "src/writer_helper/avci_modes.def"
};

const mxfKey AVC_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x06, 0x01};

}  // namespace

AvidAVCITrack::AvidAVCITrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  mAVCIDescriptorHelper = dynamic_cast<AVCIMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(mAVCIDescriptorHelper);
  mWriterHelper.SetMode(AVCI_NO_OR_ALL_FRAME_HEADER_MODE);
  SetEssenceElementKey(AVC_ELEMENT_KEY);
}

AvidAVCITrack::~AvidAVCITrack() {}

void AvidAVCITrack::SetMode(AvidAVCIMode mode) {
  AVCIMode helper_mode;
  // The mode that follows the first frame leaves the descriptor's header setting as it is.
  if (!find_avci_helper_mode(MODES, mode, &helper_mode)) return;
  mWriterHelper.SetMode(helper_mode);
  // the descriptor says whether frames carry the header where every frame's form is fixed
  if (helper_mode == AVCI_NO_FRAME_HEADER_MODE || helper_mode == AVCI_ALL_FRAME_HEADER_MODE)
    mAVCIDescriptorHelper->SetIncludeHeader(helper_mode == AVCI_ALL_FRAME_HEADER_MODE);
}

bool AvidAVCITrack::SelectAVCIMode(AVCIMode mode) {
  AvidAVCIMode kind_mode;
  // A mode without a row gives false and leaves the track as it was.
  if (!find_avci_kind_mode(MODES, mode, &kind_mode)) return false;
  SetMode(kind_mode);
  return true;
}

void AvidAVCITrack::SetHeader(const uint8_t *data, uint32_t size) { mWriterHelper.SetHeader(data, size); }

uint32_t AvidAVCITrack::GetSampleWithoutHeaderSize() const {
  return mAVCIDescriptorHelper->GetSampleWithoutHeaderSize();
}

void AvidAVCITrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(data && size && num_samples);
  // The division rounds down, so multiplying back finds uneven input: 1001 bytes for 2 samples
  // give 500 each, and 1000 is not 1001. More samples than bytes give 0 and fail likewise.
  uint32_t sample_size = size / num_samples;
  KIV_CHECK(sample_size * num_samples == size);
  KIV_CHECK(sample_size == GetSampleSize() || sample_size == GetSampleWithoutHeaderSize());

  klvobj::File *file = GetMXFFile();
  const CDataBuffer *data_array;
  uint32_t array_size;
  for (uint32_t i = 0; i < num_samples; i++) {
    uint32_t output_size =
        mWriterHelper.ProcessFrame(data + (uint64_t)i * sample_size, sample_size, &data_array, &array_size);
    for (uint32_t j = 0; j < array_size; j++)
      KIV_CHECK(file->write(data_array[j].data, data_array[j].size) == data_array[j].size);
    // the index counts frames as written, with or without their header
    if (GetContainerDuration() == 0) mSampleSize = output_size;
    // Counts the size as written, which can differ from sample_size when the helper adds or drops
    // a header.
    AddWritten(1, output_size);
  }
}

void AvidAVCITrack::PostSampleWriting(klvobj::Partition *partition) {
  AvidPictureTrack::PostSampleWriting(partition);
  // Set only now, because the size depends on the form in which the first frame was written.
  mPictureDescriptorHelper->SetAvidFrameSampleSize(static_cast<int32_t>(mSampleSize));
}

}  // namespace kiv
