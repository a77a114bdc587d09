/*
 * Feeds D-10 MPEG pictures to the content package manager as elements of one fixed size.
 * PrepareWrite settles that size from the descriptor helper, and WriteSamplesInt then passes each
 * frame through the writer helper before handing on the resulting pieces.
 */
#include "src/d10_mxf/D10MPEGTrack.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/d10_mxf/D10ContentPackage.h"

using namespace kiv;

D10MPEGTrack::D10MPEGTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type)
    : D10Track(file, track_index, frame_rate, essence_type) {
  mD10DescriptorHelper = dynamic_cast<D10MXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mD10DescriptorHelper);
  mWriterHelper.SetOutputMaxSampleSize(true);
  mD10DescriptorHelper->SetAspectRatio({16, 9});
}

void D10MPEGTrack::SetOutputTrackNumber(uint32_t track_number) {
  (void)track_number;
  // The base class is not called, so the number stays 0 and IsOutputTrackNumberSet keeps returning
  // false.
  log_warn("Ignoring attempt to set D10 MPEG output track number\n");
}

void D10MPEGTrack::SetAspectRatio(mxfRational aspect_ratio) { mD10DescriptorHelper->SetAspectRatio(aspect_ratio); }

void D10MPEGTrack::SetAFD(uint8_t afd) { mD10DescriptorHelper->SetAFD(afd); }

klvobj::FileDescriptor *D10MPEGTrack::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  return mD10DescriptorHelper->CreateFileDescriptor(header_metadata);
}

void D10MPEGTrack::PrepareWrite() {
  uint32_t sample_size = mD10DescriptorHelper->GetMaxSampleSize();
  // The writer helper, the descriptor and the registered element must all use the same size.
  mWriterHelper.SetMaxSampleSize(sample_size);
  mD10DescriptorHelper->SetSampleSize(sample_size);
  mCPManager->RegisterMPEGTrackElement(mTrackIndex, sample_size);
}

void D10MPEGTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(size > 0 && num_samples > 0);
  // The frames of one call are taken to be equally large: 300000 bytes with 2 samples give frames
  // of 150000 at offsets 0 and 150000.
  uint32_t frame_size = size / num_samples;
  for (uint32_t i = 0; i < num_samples; i++) {
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    mWriterHelper.ProcessFrame(data + i * frame_size, frame_size, &pieces, &num_pieces);
    WriteSampleInt(pieces, num_pieces);
  }
}
