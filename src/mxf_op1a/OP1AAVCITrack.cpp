/*
 * Writes AVC-Intra frames by passing each through a writer helper, which returns the frame as a
 * list of pieces that are stored as one sample. The track starts in the mode where all frames
 * carry the header, and SetMode can change that. PrepareWrite registers the element with the
 * content packages and the index table before any frame is written, and CompleteWrite closes the
 * helper's processing.
 */
#include "src/mxf_op1a/OP1AAVCITrack.h"

#include "src/common/KIVException.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1AIndexTable.h"

namespace kiv {

namespace {

// The included list is expanded by this macro into rows that tie a track mode to a helper mode.
// SetMode and SelectAVCIMode search them in opposite directions.
const AVCIKindModeRow<OP1AAVCIMode> MODES[] = {
#define KIV_OP1A_AVCI_MODE(program_mode, kind_mode, helper_mode) {program_mode, kind_mode, helper_mode},
#include "src/writer_helper/avci_modes.def"
};

}  // namespace

OP1AAVCITrack::OP1AAVCITrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                             mxfRational frame_rate, EssenceType essence_type)
    : OP1APictureTrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  mAVCIDescriptorHelper = dynamic_cast<AVCIMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mAVCIDescriptorHelper);
  mWriterHelper.SetDescriptorHelper(mAVCIDescriptorHelper);
  mWriterHelper.SetMode(AVCI_ALL_FRAME_HEADER_MODE);

  SetElementKeyAndTrackNumber(0x15, 0x01, 0x05, 0x00);
}

OP1AAVCITrack::~OP1AAVCITrack() {}

void OP1AAVCITrack::SetMode(OP1AAVCIMode mode) {
  // Checked first, so that a refused mode leaves the writer helper as it was.
  if ((mOP1AFile->GetFlavour() & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) && mode != OP1A_AVCI_ALL_FRAME_HEADER_MODE)
    KIV_THROW("ARD ZDF HDF flavour requires all AVC-I frames to contain SPS+PPS header data");
  AVCIMode helper_mode;
  if (find_avci_helper_mode(MODES, mode, &helper_mode)) mWriterHelper.SetMode(helper_mode);
}

bool OP1AAVCITrack::SelectAVCIMode(AVCIMode mode) {
  OP1AAVCIMode kind_mode;
  // Without a matching row the result is false and nothing changes; with one, SetMode may still
  // throw for the HDF profile.
  if (!find_avci_kind_mode(MODES, mode, &kind_mode)) return false;
  SetMode(kind_mode);
  return true;
}

void OP1AAVCITrack::SetHeader(const uint8_t *data, uint32_t size) { mWriterHelper.SetHeader(data, size); }

void OP1AAVCITrack::SetReplaceHeader(bool enable) { mWriterHelper.SetReplaceHeader(enable); }

void OP1AAVCITrack::SetUseAVCSubDescriptor(bool enable) { mAVCIDescriptorHelper->SetUseAVCSubDescriptor(enable); }

uint32_t OP1AAVCITrack::GetSampleWithoutHeaderSize() const {
  return mAVCIDescriptorHelper->GetSampleWithoutHeaderSize();
}

void OP1AAVCITrack::PrepareWrite(uint8_t track_count) {
  CompleteEssenceKeyAndTrackNum(track_count);
  // Both frame sizes are registered, with the header and without it, because WriteSamplesInt
  // accepts either.
  mCPManager->RegisterAVCITrackElement(mTrackIndex, mEssenceElementKey, GetSampleSize(), GetSampleWithoutHeaderSize());
  mIndexTable->RegisterAVCITrackElement(mTrackIndex);
}

void OP1AAVCITrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(data && size && num_samples);

  // every frame is checked before the first is written
  uint32_t sample_size = size / num_samples;
  // Catches a size that does not divide evenly: 1001 bytes for 2 samples give 500 each, and 500 *
  // 2 is not 1001.
  KIV_CHECK(sample_size * num_samples == size);
  KIV_CHECK(sample_size == GetSampleSize() || sample_size == GetSampleWithoutHeaderSize());

  const CDataBuffer *pieces;
  uint32_t num_pieces;
  for (uint32_t i = 0; i < num_samples; i++) {
    mWriterHelper.ProcessFrame(data + (uint64_t)i * sample_size, sample_size, &pieces, &num_pieces);
    WriteSampleInt(pieces, num_pieces);
  }
}

void OP1AAVCITrack::CompleteWrite() { mWriterHelper.CompleteProcess(); }

}  // namespace kiv
