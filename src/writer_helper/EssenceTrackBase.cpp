/*
 * Sets up the state common to essence tracks and passes the rest on: samples go to the owning file
 * under the track's index, while the container label and sample size come from the descriptor
 * helper. The file pointer is only borrowed, but the helper is created and deleted here.
 */
#include "src/writer_helper/EssenceTrackBase.h"

#include "mxf/mxf_labels_and_keys.h"

using namespace kiv;

// The track number and element key start as zero and null placeholders for the derived kind to
// replace. The edit rate starts equal to the frame rate.
EssenceTrackBase::EssenceTrackBase(EssenceTrackFile *file, uint32_t track_index, uint32_t track_id,
                                   mxfRational frame_rate, EssenceType essence_type, int descriptor_flavour,
                                   bool frame_wrapped)
    : mTrackFile(file),
      mTrackIndex(track_index),
      mTrackId(track_id),
      mOutputTrackNumber(0),
      mOutputTrackNumberSet(false),
      mDataDef(convert_essence_type_to_data_def(essence_type)),
      mFrameRate(frame_rate),
      mEditRate(frame_rate),
      mTrackNumber(0),
      mEssenceElementKey(g_Null_Key),
      mEssenceType(essence_type),
      mDescriptorHelper(MXFDescriptorHelper::Create(essence_type)) {
  mDescriptorHelper->SetFlavour(descriptor_flavour);
  mDescriptorHelper->SetFrameWrapped(frame_wrapped);
  mDescriptorHelper->SetSampleRate(frame_rate);
}

EssenceTrackBase::~EssenceTrackBase() { delete mDescriptorHelper; }

void EssenceTrackBase::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  mTrackFile->WriteSamples(mTrackIndex, data, size, num_samples);
}

void EssenceTrackBase::SetOutputTrackNumber(uint32_t track_number) {
  mOutputTrackNumber = track_number;
  mOutputTrackNumberSet = true;
}

mxfUL EssenceTrackBase::GetEssenceContainerUL() const { return mDescriptorHelper->GetEssenceContainerUL(); }

uint32_t EssenceTrackBase::GetSampleSize() const { return mDescriptorHelper->GetSampleSize(); }
