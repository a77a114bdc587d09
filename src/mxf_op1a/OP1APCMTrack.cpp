/*
 * Sets up PCM sound for frame or clip wrapping and adds its descriptors to the header metadata.
 * The constructor fixes the edit rate, mapping and sample sequence, and the setters may change
 * them until PrepareWrite completes the element key and registers the sound element.
 * AddHeaderMetadata goes through the base class first, then hangs the MCA labels, ADM data and
 * chunk references on the file descriptor.
 */
#include "src/mxf_op1a/OP1APCMTrack.h"

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/ADMCHNAMCAHelper.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// the channel assignment of IMF sound: MCA labels
const mxfUL IMF_CHANNEL_ASSIGNMENT = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                      0x04, 0x02, 0x02, 0x10, 0x04, 0x01, 0x00, 0x00};

// element types by mapping and wrapping
const uint8_t BWF_FRAME_WRAPPED_EE_TYPE = 0x01;
const uint8_t BWF_CLIP_WRAPPED_EE_TYPE = 0x02;
const uint8_t AES3_FRAME_WRAPPED_EE_TYPE = 0x03;
const uint8_t AES3_CLIP_WRAPPED_EE_TYPE = 0x04;

}  // namespace

OP1APCMTrack::OP1APCMTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : OP1ATrack(file, track_index, track_id, track_type_number, frame_rate, essence_type) {
  KIV_ASSERT(essence_type == WAVE_PCM);
  UseWaveHelper(mDescriptorHelper);
  if (file->IsFrameWrapped()) {
    if (file->GetFlavour() & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) mWaveDescriptorHelper->SetSampleRate(SAMPLING_RATE_48K);
  } else {
    // Clip wrapping makes every sample an edit unit, so the edit rate is the sampling rate instead
    // of the frame rate.
    mEditRate = SAMPLING_RATE_48K;
    SetOneEditUnitPerSample();
  }
  // This also sets the element key, so it runs even when neither flavour asks for AES3.
  SetAES3Mapping((file->GetFlavour() & (OP1A_AES3_FLAVOUR | OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR)) != 0);
  if (file->GetFlavour() & OP1A_IMF_FLAVOUR) mWaveDescriptorHelper->SetChannelAssignment(IMF_CHANNEL_ASSIGNMENT);

  // The sequence depends on the helper's sampling rate, so it is computed after the rate may have
  // been set above.
  SetSampleSequence();
}

OP1APCMTrack::~OP1APCMTrack() {}

void OP1APCMTrack::SetAES3Mapping(bool enable) {
  mWaveDescriptorHelper->SetUseAES3AudioDescriptor(enable);
  // The element type follows what the helper reports back, not the argument, so the key agrees
  // with the descriptor.
  bool aes3 = mWaveDescriptorHelper->UseAES3AudioDescriptor();
  uint8_t element_type;
  if (mOP1AFile->IsFrameWrapped())
    element_type = aes3 ? AES3_FRAME_WRAPPED_EE_TYPE : BWF_FRAME_WRAPPED_EE_TYPE;
  else
    element_type = aes3 ? AES3_CLIP_WRAPPED_EE_TYPE : BWF_CLIP_WRAPPED_EE_TYPE;
  SetElementKeyAndTrackNumber(0x16, 0x01, element_type, 0x00);
}

void OP1APCMTrack::SetSamplingRate(mxfRational sampling_rate) {
  PCMTrackBase::SetSamplingRate(sampling_rate);
  if (!mOP1AFile->IsFrameWrapped()) mEditRate = sampling_rate;
}

void OP1APCMTrack::SetChannelAssignment(mxfUL label) { mWaveDescriptorHelper->SetChannelAssignment(label); }

void OP1APCMTrack::AddADMAudioID(const WaveCHNA::AudioID &audio_id) {
  if (!mADMCHNA) mADMCHNA.reset(new WaveCHNA());
  mADMCHNA->AppendAudioID(audio_id);
}

// The set drops repeated ids. Whether the file has the chunk is checked in AddHeaderMetadata, so
// the chunk may be registered after this call.
void OP1APCMTrack::AddWaveChunkReference(uint32_t stream_id) { mWaveChunkReferences.insert(stream_id); }

klvobj::HeaderMetadata *OP1APCMTrack::GetMCALabelHeaderMetadata() const { return mOP1AFile->GetHeaderMetadata(); }

void OP1APCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
  // The check rejects a pair of rates that has no sequence. At 48 kHz, 25 frames per second needs
  // 1920 samples in each frame, while 30000/1001 needs 8008 samples over five frames.
  KIV_CHECK(get_sample_sequence(mFrameRate, mWaveDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}

void OP1APCMTrack::PrepareWrite(uint8_t track_count) {
  CompleteEssenceKeyAndTrackNum(track_count);
  if (mOP1AFile->IsFrameWrapped()) {
    mCPManager->RegisterSoundTrackElement(mTrackIndex, mEssenceElementKey, GetShiftedSampleSequence(),
                                          mWaveDescriptorHelper->GetSampleSize());
  } else {
    mCPManager->RegisterSoundTrackElement(mTrackIndex, mEssenceElementKey, 8);
  }
  mIndexTable->RegisterSoundTrackElement(mTrackIndex);
}

void OP1APCMTrack::AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                                     klvobj::SourcePackage *file_source_package) {
  CheckMCALabels();
  // An unknown stream id throws here, before the base class call below adds this track's metadata.
  for (uint32_t stream_id : mWaveChunkReferences) {
    if (!mOP1AFile->HaveWaveChunk(stream_id))
      KIV_THROW("Wave chunk with stream ID %u has not been registered with OP1AFile", stream_id);
  }

  OP1ATrack::AddHeaderMetadata(header_metadata, material_package, file_source_package);

  klvobj::FileDescriptor *descriptor = mDescriptorHelper->GetFileDescriptor();
  mMCALabels.Attach(header_metadata, descriptor);
  if (mADMCHNA) {
    klvobj::ADM_CHNASubDescriptor *chna_descriptor =
        convert_chunk_to_adm_chna_descriptor(header_metadata, mADMCHNA.get());
    header_metadata->moveToEnd(chna_descriptor);
    descriptor->appendSubDescriptors(chna_descriptor);
  }
  if (!mWaveChunkReferences.empty()) {
    klvobj::RIFFChunkReferencesSubDescriptor *references =
        new klvobj::RIFFChunkReferencesSubDescriptor(header_metadata);
    // The set hands over the ids in ascending order and without duplicates.
    references->setRIFFChunkStreamIDsArray(
        std::vector<uint32_t>(mWaveChunkReferences.begin(), mWaveChunkReferences.end()));
    header_metadata->moveToEnd(references);
    descriptor->appendSubDescriptors(references);
  }
}

}  // namespace kiv
