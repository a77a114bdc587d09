#include "src/clip_writer/ClipWriterTrack.h"

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_op1a/OP1AAVCITrack.h"
#include "src/mxf_op1a/OP1ADataTrack.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1APictureTrack.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AUncTrack.h"
#include "src/mxf_op1a/OP1AVC2Track.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/wave/WaveTrackWriter.h"

namespace kiv {

namespace {

struct AVCIModeMap {
  AVCIMode mode;
  int op1a_mode;
  int as02_mode;
  int avid_mode;
};

const AVCIModeMap AVCI_MODE_MAP[] = {
#define KIV_CLIP_AVCI_MODE(avci_mode, op1a_mode, as02_mode, avid_mode) {avci_mode, op1a_mode, as02_mode, avid_mode},
#include "src/clip_writer/clip_avci_modes.def"
};

template <class T>
T *op1a_track_as(OP1ATrack *track) {
  return dynamic_cast<T *>(track);
}

}  // namespace

bool ClipWriterTrack::IsSupported(ClipWriterType clip_type, EssenceType essence_type, mxfRational rate) {
  switch (clip_type) {
    case OP1A_CLIP_TYPE:
      return OP1ATrack::IsSupported(essence_type, rate);
    case WAVE_CLIP_TYPE:
      return essence_type == WAVE_PCM;
    default:
      // the AS-02, Avid, D-10 and RDD 9 writers are not available
      return false;
  }
}

int ClipWriterTrack::MapAVCIMode(ClipWriterType clip_type, AVCIMode mode) {
  for (const AVCIModeMap &row : AVCI_MODE_MAP) {
    if (row.mode != mode) continue;
    switch (clip_type) {
      case OP1A_CLIP_TYPE:
        return row.op1a_mode;
      case AS02_CLIP_TYPE:
        return row.as02_mode;
      case AVID_CLIP_TYPE:
        return row.avid_mode;
      default:
        return -1;
    }
  }
  return -1;
}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, OP1ATrack *track)
    : mClipType(OP1A_CLIP_TYPE),
      mEssenceType(essence_type),
      mOP1ATrack(track),
      mWaveTrack(nullptr),
      mOP1AXMLTrack(nullptr) {}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, WaveTrackWriter *track)
    : mClipType(WAVE_CLIP_TYPE),
      mEssenceType(essence_type),
      mOP1ATrack(nullptr),
      mWaveTrack(track),
      mOP1AXMLTrack(nullptr) {}

ClipWriterTrack::ClipWriterTrack(OP1AXMLTrack *track)
    : mClipType(OP1A_CLIP_TYPE),
      mEssenceType((EssenceType)0),
      mOP1ATrack(nullptr),
      mWaveTrack(nullptr),
      mOP1AXMLTrack(track) {}

ClipWriterTrack::~ClipWriterTrack() {}

void ClipWriterTrack::CheckKind() const {
  if (mClipType != OP1A_CLIP_TYPE && mClipType != WAVE_CLIP_TYPE) KIV_ASSERT(false);
}

void ClipWriterTrack::CheckEssenceTrack() const {
  CheckKind();
  if (!mOP1ATrack && !mWaveTrack) KIV_THROW("Essence track operation on an XML track");
}

void ClipWriterTrack::SetOutputTrackNumber(uint32_t track_number) {
  CheckEssenceTrack();
  if (mOP1ATrack) mOP1ATrack->SetOutputTrackNumber(track_number);
}

void ClipWriterTrack::SetAspectRatio(mxfRational aspect_ratio) {
  CheckKind();
  if (OP1APictureTrack *track = op1a_track_as<OP1APictureTrack>(mOP1ATrack)) track->SetAspectRatio(aspect_ratio);
}

void ClipWriterTrack::SetComponentDepth(uint32_t depth) {
  CheckKind();
  if (OP1AUncTrack *track = op1a_track_as<OP1AUncTrack>(mOP1ATrack)) track->SetComponentDepth(depth);
}

void ClipWriterTrack::SetAVCIMode(AVCIMode mode) {
  CheckKind();
  OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack);
  if (!track) return;
  // an unmapped mode is reported only where a track would have received it
  int op1a_mode = MapAVCIMode(OP1A_CLIP_TYPE, mode);
  if (op1a_mode < 0)
    log_warn("AVC-Intra mode %d is not supported by %s clips\n", (int)mode, clip_writer_type_name(mClipType));
  else
    track->SetMode((OP1AAVCIMode)op1a_mode);
}

void ClipWriterTrack::SetAVCIHeader(const uint8_t *data, uint32_t size) {
  CheckKind();
  if (OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack)) track->SetHeader(data, size);
}

void ClipWriterTrack::SetVC2ModeFlags(int flags) {
  CheckKind();
  if (OP1AVC2Track *track = op1a_track_as<OP1AVC2Track>(mOP1ATrack)) track->SetModeFlags(flags);
}

void ClipWriterTrack::SetAFD(uint8_t afd) {
  CheckKind();
  if (OP1APictureTrack *track = op1a_track_as<OP1APictureTrack>(mOP1ATrack)) track->SetAFD(afd);
}

void ClipWriterTrack::SetInputHeight(uint32_t height) {
  CheckKind();
  if (OP1AUncTrack *track = op1a_track_as<OP1AUncTrack>(mOP1ATrack)) track->SetInputHeight(height);
}

void ClipWriterTrack::SetAES3Mapping(bool enable) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetAES3Mapping(enable);
}

void ClipWriterTrack::SetSamplingRate(mxfRational sampling_rate) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetSamplingRate(sampling_rate);
  if (mWaveTrack) mWaveTrack->SetSamplingRate(sampling_rate);
}

void ClipWriterTrack::SetQuantizationBits(uint32_t bits) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetQuantizationBits(bits);
  if (mWaveTrack) mWaveTrack->SetQuantizationBits((uint16_t)bits);
}

void ClipWriterTrack::SetChannelCount(uint32_t count) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetChannelCount(count);
  if (mWaveTrack) mWaveTrack->SetChannelCount((uint16_t)count);
}

void ClipWriterTrack::SetLocked(bool locked) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetLocked(locked);
}

void ClipWriterTrack::SetAudioRefLevel(int8_t level) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetAudioRefLevel(level);
}

void ClipWriterTrack::SetDialNorm(int8_t dial_norm) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetDialNorm(dial_norm);
}

void ClipWriterTrack::SetSequenceOffset(uint8_t offset) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetSequenceOffset(offset);
}

void ClipWriterTrack::SetChannelAssignment(mxfUL label) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetChannelAssignment(label);
}

klvobj::AudioChannelLabelSubDescriptor *ClipWriterTrack::AddAudioChannelLabel(
    klvobj::AudioChannelLabelSubDescriptor *copy_from) {
  CheckKind();
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddAudioChannelLabel(copy_from) : nullptr;
}

klvobj::SoundfieldGroupLabelSubDescriptor *ClipWriterTrack::AddSoundfieldGroupLabel(
    klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
  CheckKind();
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddSoundfieldGroupLabel(copy_from) : nullptr;
}

klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *ClipWriterTrack::AddGroupOfSoundfieldGroupLabel(
    klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
  CheckKind();
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddGroupOfSoundfieldGroupLabel(copy_from) : nullptr;
}

klvobj::ADMSoundfieldGroupLabelSubDescriptor *ClipWriterTrack::AddADMSoundfieldGroupLabel(
    klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
  CheckKind();
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddADMSoundfieldGroupLabel(copy_from) : nullptr;
}

void ClipWriterTrack::AddADMAudioID(const WaveCHNA::AudioID &audio_id) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->AddADMAudioID(audio_id);
  if (mWaveTrack) mWaveTrack->AddADMAudioID(audio_id);
}

void ClipWriterTrack::AddWaveChunkReference(uint32_t stream_id) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->AddWaveChunkReference(stream_id);
}

void ClipWriterTrack::SetConstantDataSize(uint32_t size) {
  CheckKind();
  if (OP1ADataTrack *track = op1a_track_as<OP1ADataTrack>(mOP1ATrack)) track->SetConstantDataSize(size);
}

void ClipWriterTrack::SetMaxDataSize(uint32_t size) {
  CheckKind();
  if (OP1ADataTrack *track = op1a_track_as<OP1ADataTrack>(mOP1ATrack)) track->SetMaxDataSize(size);
}

void ClipWriterTrack::SetXMLSource(const std::string &filename) {
  CheckKind();
  if (mOP1AXMLTrack) mOP1AXMLTrack->SetSource(filename);
}

void ClipWriterTrack::SetXMLSchemeId(mxfUL id) {
  CheckKind();
  if (mOP1AXMLTrack) mOP1AXMLTrack->SetSchemeId(id);
}

void ClipWriterTrack::SetXMLLanguageCode(const std::string &code) {
  CheckKind();
  if (mOP1AXMLTrack) mOP1AXMLTrack->SetLanguageCode(code);
}

MXFDescriptorHelper *ClipWriterTrack::GetMXFDescriptorHelper() const {
  CheckEssenceTrack();
  return mOP1ATrack ? mOP1ATrack->GetMXFDescriptorHelper() : nullptr;
}

void ClipWriterTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  CheckEssenceTrack();
  if (mOP1ATrack)
    mOP1ATrack->WriteSamples(data, size, num_samples);
  else
    mWaveTrack->WriteSamples(data, size, num_samples);
}

bool ClipWriterTrack::IsPicture() const {
  CheckEssenceTrack();
  return mOP1ATrack && mOP1ATrack->GetDataDef() == MXF_PICTURE_DDEF;
}

uint32_t ClipWriterTrack::GetSampleSize() const {
  CheckEssenceTrack();
  return mOP1ATrack ? mOP1ATrack->GetSampleSize() : mWaveTrack->GetSampleSize();
}

uint32_t ClipWriterTrack::GetInputSampleSize() const { return GetSampleSize(); }

uint32_t ClipWriterTrack::GetAVCISampleWithoutHeaderSize() const {
  CheckKind();
  return 0;
}

bool ClipWriterTrack::IsSingleField() const {
  CheckKind();
  return false;
}

std::vector<uint32_t> ClipWriterTrack::GetShiftedSampleSequence() const {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) return track->GetShiftedSampleSequence();
  return std::vector<uint32_t>(1, 1);
}

uint32_t ClipWriterTrack::GetChannelCount() const {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) return track->GetChannelCount();
  if (mWaveTrack) return mWaveTrack->GetChannelCount();
  return 0;
}

int64_t ClipWriterTrack::GetDuration() const {
  CheckEssenceTrack();
  return mOP1ATrack ? mOP1ATrack->GetDuration() : mWaveTrack->GetDuration();
}

int64_t ClipWriterTrack::GetContainerDuration() const {
  CheckEssenceTrack();
  return mOP1ATrack ? mOP1ATrack->GetContainerDuration() : mWaveTrack->GetDuration();
}

}  // namespace kiv
