#include "src/mxf_op1a/OP1APCMTrack.h"

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/ADMCHNAMCAHelper.h"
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
  mWaveDescriptorHelper = dynamic_cast<WaveMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mWaveDescriptorHelper);

  mWaveDescriptorHelper->SetSamplingRate(SAMPLING_RATE_48K);
  mWaveDescriptorHelper->SetQuantizationBits(16);
  mWaveDescriptorHelper->SetChannelCount(1);
  if (file->IsFrameWrapped()) {
    if (file->GetFlavour() & OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR) mWaveDescriptorHelper->SetSampleRate(SAMPLING_RATE_48K);
  } else {
    // one edit unit per sample
    mEditRate = SAMPLING_RATE_48K;
    mWaveDescriptorHelper->SetSampleRate(SAMPLING_RATE_48K);
  }
  SetAES3Mapping((file->GetFlavour() & (OP1A_AES3_FLAVOUR | OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR)) != 0);
  if (file->GetFlavour() & OP1A_IMF_FLAVOUR) mWaveDescriptorHelper->SetChannelAssignment(IMF_CHANNEL_ASSIGNMENT);

  SetSampleSequence();
}

OP1APCMTrack::~OP1APCMTrack() {}

void OP1APCMTrack::SetAES3Mapping(bool enable) {
  mWaveDescriptorHelper->SetUseAES3AudioDescriptor(enable);
  bool aes3 = mWaveDescriptorHelper->UseAES3AudioDescriptor();
  uint8_t element_type;
  if (mOP1AFile->IsFrameWrapped())
    element_type = aes3 ? AES3_FRAME_WRAPPED_EE_TYPE : BWF_FRAME_WRAPPED_EE_TYPE;
  else
    element_type = aes3 ? AES3_CLIP_WRAPPED_EE_TYPE : BWF_CLIP_WRAPPED_EE_TYPE;
  SetElementKeyAndTrackNumber(0x16, 0x01, element_type, 0x00);
}

void OP1APCMTrack::SetSamplingRate(mxfRational sampling_rate) {
  KIV_CHECK(sampling_rate == SAMPLING_RATE_48K);
  mWaveDescriptorHelper->SetSamplingRate(sampling_rate);
  if (!mOP1AFile->IsFrameWrapped()) {
    mEditRate = sampling_rate;
    mWaveDescriptorHelper->SetSampleRate(sampling_rate);
  }
  SetSampleSequence();
}

void OP1APCMTrack::SetQuantizationBits(uint32_t bits) {
  KIV_CHECK(bits > 0 && bits <= 32);
  mWaveDescriptorHelper->SetQuantizationBits(bits);
}

void OP1APCMTrack::SetChannelCount(uint32_t count) { mWaveDescriptorHelper->SetChannelCount(count); }

void OP1APCMTrack::SetLocked(bool locked) { mWaveDescriptorHelper->SetLocked(locked); }

void OP1APCMTrack::SetAudioRefLevel(int8_t level) { mWaveDescriptorHelper->SetAudioRefLevel(level); }

void OP1APCMTrack::SetDialNorm(int8_t dial_norm) { mWaveDescriptorHelper->SetDialNorm(dial_norm); }

void OP1APCMTrack::SetSequenceOffset(uint8_t offset) {
  mWaveDescriptorHelper->SetSequenceOffset(offset);
  SetSampleSequence();
}

void OP1APCMTrack::SetChannelAssignment(mxfUL label) { mWaveDescriptorHelper->SetChannelAssignment(label); }

void OP1APCMTrack::AddADMAudioID(const WaveCHNA::AudioID &audio_id) {
  if (!mADMCHNA) mADMCHNA.reset(new WaveCHNA());
  mADMCHNA->AppendAudioID(audio_id);
}

void OP1APCMTrack::AddWaveChunkReference(uint32_t stream_id) { mWaveChunkReferences.insert(stream_id); }

klvobj::AudioChannelLabelSubDescriptor *OP1APCMTrack::AddAudioChannelLabel(
    klvobj::AudioChannelLabelSubDescriptor *copy_from) {
  return mMCALabels.AddAudioChannelLabel(mOP1AFile->GetHeaderMetadata(), copy_from);
}

klvobj::SoundfieldGroupLabelSubDescriptor *OP1APCMTrack::AddSoundfieldGroupLabel(
    klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
  return mMCALabels.AddSoundfieldGroupLabel(mOP1AFile->GetHeaderMetadata(), copy_from);
}

klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *OP1APCMTrack::AddGroupOfSoundfieldGroupLabel(
    klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
  return mMCALabels.AddGroupOfSoundfieldGroupLabel(mOP1AFile->GetHeaderMetadata(), copy_from);
}

klvobj::ADMSoundfieldGroupLabelSubDescriptor *OP1APCMTrack::AddADMSoundfieldGroupLabel(
    klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
  return mMCALabels.AddADMSoundfieldGroupLabel(mOP1AFile->GetHeaderMetadata(), copy_from);
}

std::vector<uint32_t> OP1APCMTrack::GetShiftedSampleSequence() const {
  std::vector<uint32_t> sequence = mSampleSequence;
  offset_sample_sequence(sequence, mWaveDescriptorHelper->GetSequenceOffset());
  return sequence;
}

uint32_t OP1APCMTrack::GetChannelCount() const { return mWaveDescriptorHelper->GetChannelCount(); }

mxfRational OP1APCMTrack::GetSamplingRate() const { return mWaveDescriptorHelper->GetSamplingRate(); }

void OP1APCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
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
  for (klvobj::MCALabelSubDescriptor *desc : mMCALabels.GetLabels()) {
    KIV_CHECK(desc->validate(true));
    klvobj::AudioChannelLabelSubDescriptor *c_desc = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(desc);
    if (!c_desc) continue;
    if (c_desc->haveMCAChannelID()) {
      KIV_CHECK(c_desc->getMCAChannelID() > 0);
      KIV_CHECK(c_desc->getMCAChannelID() <= mWaveDescriptorHelper->GetChannelCount());
    } else {
      KIV_CHECK(mWaveDescriptorHelper->GetChannelCount() == 1);
    }
  }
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
    references->setRIFFChunkStreamIDsArray(
        std::vector<uint32_t>(mWaveChunkReferences.begin(), mWaveChunkReferences.end()));
    header_metadata->moveToEnd(references);
    descriptor->appendSubDescriptors(references);
  }
}

}  // namespace kiv
