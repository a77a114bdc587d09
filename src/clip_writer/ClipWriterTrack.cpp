#include "src/clip_writer/ClipWriterTrack.h"

#include "src/as02/AS02AVCITrack.h"
#include "src/as02/AS02DVTrack.h"
#include "src/as02/AS02PCMTrack.h"
#include "src/as02/AS02PictureTrack.h"
#include "src/as02/AS02Track.h"
#include "src/as02/AS02UncTrack.h"
#include "src/avid_mxf/AvidAVCITrack.h"
#include "src/avid_mxf/AvidDVTrack.h"
#include "src/avid_mxf/AvidMPEG2LGTrack.h"
#include "src/avid_mxf/AvidPCMTrack.h"
#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/avid_mxf/AvidUncTrack.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/d10_mxf/D10Track.h"
#include "src/d10_mxf/D10XMLTrack.h"
#include "src/mxf_op1a/OP1AAVCITrack.h"
#include "src/mxf_op1a/OP1ADVTrack.h"
#include "src/mxf_op1a/OP1ADataTrack.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1APictureTrack.h"
#include "src/mxf_op1a/OP1ARDD36Track.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AUncTrack.h"
#include "src/mxf_op1a/OP1AVC2Track.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/rdd9_mxf/RDD9DataTrack.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9Track.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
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
T *as02_track_as(AS02Track *track) {
  return dynamic_cast<T *>(track);
}

template <class T>
T *op1a_track_as(OP1ATrack *track) {
  return dynamic_cast<T *>(track);
}

template <class T>
T *d10_track_as(D10Track *track) {
  return dynamic_cast<T *>(track);
}

template <class T>
T *avid_track_as(AvidTrack *track) {
  return dynamic_cast<T *>(track);
}

template <class T>
T *rdd9_track_as(RDD9Track *track) {
  return dynamic_cast<T *>(track);
}

template <class KindMode, class Track>
void set_mapped_avci_mode(Track *track, ClipWriterType clip_type, AVCIMode mode) {
  int kind_mode = ClipWriterTrack::MapAVCIMode(clip_type, mode);
  if (kind_mode < 0)
    log_warn("AVCI mode %d not supported\n", (int)mode);
  else
    track->SetMode((KindMode)kind_mode);
}

}  // namespace

bool ClipWriterTrack::IsSupported(ClipWriterType clip_type, EssenceType essence_type, mxfRational rate) {
  switch (clip_type) {
    case AS02_CLIP_TYPE:
      return AS02Track::IsSupported(essence_type, rate);
    case OP1A_CLIP_TYPE:
      return OP1ATrack::IsSupported(essence_type, rate);
    case D10_CLIP_TYPE:
      return D10Track::IsSupported(essence_type, rate);
    case AVID_CLIP_TYPE:
      return AvidTrack::IsSupported(essence_type, rate);
    case RDD9_CLIP_TYPE:
      return RDD9Track::IsSupported(essence_type, rate);
    case WAVE_CLIP_TYPE:
      return essence_type == WAVE_PCM;
    default:
      // the invalid kind supports nothing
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

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, AS02Track *track)
    : mClipType(AS02_CLIP_TYPE), mEssenceType(essence_type), mAS02Track(track) {}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, OP1ATrack *track)
    : mClipType(OP1A_CLIP_TYPE), mEssenceType(essence_type), mOP1ATrack(track) {}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, D10Track *track)
    : mClipType(D10_CLIP_TYPE), mEssenceType(essence_type), mD10Track(track) {}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, AvidTrack *track)
    : mClipType(AVID_CLIP_TYPE), mEssenceType(essence_type), mAvidTrack(track) {}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, RDD9Track *track)
    : mClipType(RDD9_CLIP_TYPE), mEssenceType(essence_type), mRDD9Track(track) {}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, WaveTrackWriter *track)
    : mClipType(WAVE_CLIP_TYPE), mEssenceType(essence_type), mWaveTrack(track) {}

ClipWriterTrack::ClipWriterTrack(OP1AXMLTrack *track)
    : mClipType(OP1A_CLIP_TYPE), mEssenceType((EssenceType)0), mOP1AXMLTrack(track) {}

ClipWriterTrack::ClipWriterTrack(D10XMLTrack *track)
    : mClipType(D10_CLIP_TYPE), mEssenceType((EssenceType)0), mD10XMLTrack(track) {}

ClipWriterTrack::ClipWriterTrack(RDD9XMLTrack *track)
    : mClipType(RDD9_CLIP_TYPE), mEssenceType((EssenceType)0), mRDD9XMLTrack(track) {}

ClipWriterTrack::~ClipWriterTrack() {}

void ClipWriterTrack::CheckKind() const {
  if (mClipType != AS02_CLIP_TYPE && mClipType != OP1A_CLIP_TYPE && mClipType != D10_CLIP_TYPE &&
      mClipType != AVID_CLIP_TYPE && mClipType != RDD9_CLIP_TYPE && mClipType != WAVE_CLIP_TYPE)
    KIV_ASSERT(false);
}

void ClipWriterTrack::CheckEssenceTrack() const {
  CheckKind();
  if (!mAS02Track && !mOP1ATrack && !mD10Track && !mAvidTrack && !mRDD9Track && !mWaveTrack)
    KIV_THROW("Essence track operation on an XML track");
}

OP1AXMLTrack *ClipWriterTrack::XMLTrack() const {
  if (mD10XMLTrack) return mD10XMLTrack;
  if (mRDD9XMLTrack) return mRDD9XMLTrack;
  return mOP1AXMLTrack;
}

void ClipWriterTrack::SetOutputTrackNumber(uint32_t track_number) {
  CheckEssenceTrack();
  if (mAS02Track) mAS02Track->SetOutputTrackNumber(track_number);
  if (mOP1ATrack) mOP1ATrack->SetOutputTrackNumber(track_number);
  if (mD10Track) mD10Track->SetOutputTrackNumber(track_number);
  if (mAvidTrack) mAvidTrack->SetOutputTrackNumber(track_number);
  if (mRDD9Track) mRDD9Track->SetOutputTrackNumber(track_number);
}

void ClipWriterTrack::SetAspectRatio(mxfRational aspect_ratio) {
  CheckKind();
  if (AS02PictureTrack *track = as02_track_as<AS02PictureTrack>(mAS02Track)) track->SetAspectRatio(aspect_ratio);
  if (OP1APictureTrack *track = op1a_track_as<OP1APictureTrack>(mOP1ATrack)) track->SetAspectRatio(aspect_ratio);
  if (D10MPEGTrack *track = d10_track_as<D10MPEGTrack>(mD10Track)) track->SetAspectRatio(aspect_ratio);
  if (AvidPictureTrack *track = avid_track_as<AvidPictureTrack>(mAvidTrack)) track->SetAspectRatio(aspect_ratio);
  if (RDD9MPEG2LGTrack *track = rdd9_track_as<RDD9MPEG2LGTrack>(mRDD9Track)) track->SetAspectRatio(aspect_ratio);
}

void ClipWriterTrack::SetComponentDepth(uint32_t depth) {
  CheckKind();
  if (AS02DVTrack *track = as02_track_as<AS02DVTrack>(mAS02Track))
    track->SetComponentDepth(depth);
  else if (AS02UncTrack *track = as02_track_as<AS02UncTrack>(mAS02Track))
    track->SetComponentDepth(depth);
  if (OP1ADVTrack *track = op1a_track_as<OP1ADVTrack>(mOP1ATrack))
    track->SetComponentDepth(depth);
  else if (OP1AUncTrack *track = op1a_track_as<OP1AUncTrack>(mOP1ATrack))
    track->SetComponentDepth(depth);
  else if (OP1ARDD36Track *track = op1a_track_as<OP1ARDD36Track>(mOP1ATrack))
    track->SetComponentDepth(depth);
  if (AvidDVTrack *track = avid_track_as<AvidDVTrack>(mAvidTrack)) track->SetComponentDepth(depth);
}

void ClipWriterTrack::SetAVCIMode(AVCIMode mode) {
  CheckKind();
  // an unmapped mode is reported only where a track would have received it
  if (AS02AVCITrack *track = as02_track_as<AS02AVCITrack>(mAS02Track))
    set_mapped_avci_mode<AS02AVCIMode>(track, AS02_CLIP_TYPE, mode);
  if (OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack))
    set_mapped_avci_mode<OP1AAVCIMode>(track, OP1A_CLIP_TYPE, mode);
  if (AvidAVCITrack *track = avid_track_as<AvidAVCITrack>(mAvidTrack))
    set_mapped_avci_mode<AvidAVCIMode>(track, AVID_CLIP_TYPE, mode);
}

void ClipWriterTrack::SetAVCIHeader(const uint8_t *data, uint32_t size) {
  CheckKind();
  if (AS02AVCITrack *track = as02_track_as<AS02AVCITrack>(mAS02Track)) track->SetHeader(data, size);
  if (AvidAVCITrack *track = avid_track_as<AvidAVCITrack>(mAvidTrack)) track->SetHeader(data, size);
  if (OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack)) track->SetHeader(data, size);
}

void ClipWriterTrack::SetReplaceAVCIHeader(bool enable) {
  CheckKind();
  if (OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack)) track->SetReplaceHeader(enable);
}

void ClipWriterTrack::SetUseAVCSubDescriptor(bool enable) {
  CheckKind();
  if (AS02AVCITrack *track = as02_track_as<AS02AVCITrack>(mAS02Track)) track->SetUseAVCSubDescriptor(enable);
  if (OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack)) track->SetUseAVCSubDescriptor(enable);
}

void ClipWriterTrack::SetAFD(uint8_t afd) {
  CheckKind();
  if (AS02PictureTrack *track = as02_track_as<AS02PictureTrack>(mAS02Track)) track->SetAFD(afd);
  if (OP1APictureTrack *track = op1a_track_as<OP1APictureTrack>(mOP1ATrack)) track->SetAFD(afd);
  if (D10MPEGTrack *track = d10_track_as<D10MPEGTrack>(mD10Track)) track->SetAFD(afd);
  if (RDD9MPEG2LGTrack *track = rdd9_track_as<RDD9MPEG2LGTrack>(mRDD9Track)) track->SetAFD(afd);
}

void ClipWriterTrack::SetInputHeight(uint32_t height) {
  CheckKind();
  if (AS02UncTrack *track = as02_track_as<AS02UncTrack>(mAS02Track)) track->SetInputHeight(height);
  if (OP1AUncTrack *track = op1a_track_as<OP1AUncTrack>(mOP1ATrack)) track->SetInputHeight(height);
  if (AvidUncPictureTrack *track = avid_track_as<AvidUncPictureTrack>(mAvidTrack)) track->SetInputHeight(height);
}

void ClipWriterTrack::SetVC2ModeFlags(int flags) {
  CheckKind();
  if (OP1AVC2Track *track = op1a_track_as<OP1AVC2Track>(mOP1ATrack)) track->SetModeFlags(flags);
}

void ClipWriterTrack::SetAES3Mapping(bool enable) {
  CheckKind();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetAES3Mapping(enable);
}

void ClipWriterTrack::SetSamplingRate(mxfRational sampling_rate) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetSamplingRate(sampling_rate);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetSamplingRate(sampling_rate);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetSamplingRate(sampling_rate);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetSamplingRate(sampling_rate);
  if (mWaveTrack) mWaveTrack->SetSamplingRate(sampling_rate);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetSamplingRate(sampling_rate);
}

void ClipWriterTrack::SetQuantizationBits(uint32_t bits) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetQuantizationBits(bits);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetQuantizationBits(bits);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetQuantizationBits(bits);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetQuantizationBits(bits);
  if (mWaveTrack) mWaveTrack->SetQuantizationBits((uint16_t)bits);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetQuantizationBits(bits);
}

void ClipWriterTrack::SetChannelCount(uint32_t count) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetChannelCount(count);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetChannelCount(count);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetChannelCount(count);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetChannelCount(count);
  if (mWaveTrack) mWaveTrack->SetChannelCount((uint16_t)count);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetChannelCount(count);
}

void ClipWriterTrack::SetLocked(bool locked) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetLocked(locked);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetLocked(locked);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetLocked(locked);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetLocked(locked);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetLocked(locked);
}

void ClipWriterTrack::SetAudioRefLevel(int8_t level) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetAudioRefLevel(level);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetAudioRefLevel(level);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetAudioRefLevel(level);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetAudioRefLevel(level);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetAudioRefLevel(level);
}

void ClipWriterTrack::SetDialNorm(int8_t dial_norm) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetDialNorm(dial_norm);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetDialNorm(dial_norm);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetDialNorm(dial_norm);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetDialNorm(dial_norm);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetDialNorm(dial_norm);
}

void ClipWriterTrack::SetSequenceOffset(uint8_t offset) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetSequenceOffset(offset);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetSequenceOffset(offset);
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) track->SetSequenceOffset(offset);
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) track->SetSequenceOffset(offset);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetSequenceOffset(offset);
}

void ClipWriterTrack::SetChannelAssignment(mxfUL label) {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) track->SetChannelAssignment(label);
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) track->SetChannelAssignment(label);
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) track->SetChannelAssignment(label);
}

klvobj::AudioChannelLabelSubDescriptor *ClipWriterTrack::AddAudioChannelLabel(
    klvobj::AudioChannelLabelSubDescriptor *copy_from) {
  CheckKind();
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) return track->AddAudioChannelLabel(copy_from);
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddAudioChannelLabel(copy_from) : nullptr;
}

klvobj::SoundfieldGroupLabelSubDescriptor *ClipWriterTrack::AddSoundfieldGroupLabel(
    klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
  CheckKind();
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) return track->AddSoundfieldGroupLabel(copy_from);
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddSoundfieldGroupLabel(copy_from) : nullptr;
}

klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *ClipWriterTrack::AddGroupOfSoundfieldGroupLabel(
    klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
  CheckKind();
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track))
    return track->AddGroupOfSoundfieldGroupLabel(copy_from);
  OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack);
  return track ? track->AddGroupOfSoundfieldGroupLabel(copy_from) : nullptr;
}

klvobj::ADMSoundfieldGroupLabelSubDescriptor *ClipWriterTrack::AddADMSoundfieldGroupLabel(
    klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
  CheckKind();
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track))
    return track->AddADMSoundfieldGroupLabel(copy_from);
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
  if (RDD9DataTrack *track = rdd9_track_as<RDD9DataTrack>(mRDD9Track)) track->SetConstantDataSize(size);
}

void ClipWriterTrack::SetMaxDataSize(uint32_t size) {
  CheckKind();
  if (OP1ADataTrack *track = op1a_track_as<OP1ADataTrack>(mOP1ATrack)) track->SetMaxDataSize(size);
  if (RDD9DataTrack *track = rdd9_track_as<RDD9DataTrack>(mRDD9Track)) track->SetMaxDataSize(size);
}

void ClipWriterTrack::SetXMLSource(const std::string &filename) {
  CheckKind();
  if (OP1AXMLTrack *track = XMLTrack()) track->SetSource(filename);
}

void ClipWriterTrack::SetXMLSchemeId(mxfUL id) {
  CheckKind();
  if (OP1AXMLTrack *track = XMLTrack()) track->SetSchemeId(id);
}

void ClipWriterTrack::SetXMLLanguageCode(const std::string &code) {
  CheckKind();
  if (OP1AXMLTrack *track = XMLTrack()) track->SetLanguageCode(code);
}

void ClipWriterTrack::SetTimedTextSource(const TimedTextManifest *manifest) {
  CheckKind();
  if (OP1ATimedTextTrack *track = op1a_track_as<OP1ATimedTextTrack>(mOP1ATrack)) track->SetSource(manifest);
}

void ClipWriterTrack::SetTimedTextResourceProvider(TimedTextMXFResourceProvider *provider) {
  CheckKind();
  if (OP1ATimedTextTrack *track = op1a_track_as<OP1ATimedTextTrack>(mOP1ATrack))
    track->SetResourceProvider(provider);
  else
    delete provider;
}

MXFDescriptorHelper *ClipWriterTrack::GetMXFDescriptorHelper() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->GetMXFDescriptorHelper();
  if (mD10Track) return mD10Track->GetMXFDescriptorHelper();
  if (mAvidTrack) return mAvidTrack->GetDescriptorHelper();
  if (mRDD9Track) return mRDD9Track->GetMXFDescriptorHelper();
  return mOP1ATrack ? mOP1ATrack->GetMXFDescriptorHelper() : nullptr;
}

void ClipWriterTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  CheckEssenceTrack();
  if (mAS02Track)
    mAS02Track->WriteSamples(data, size, num_samples);
  else if (mOP1ATrack)
    mOP1ATrack->WriteSamples(data, size, num_samples);
  else if (mD10Track)
    mD10Track->WriteSamples(data, size, num_samples);
  else if (mAvidTrack)
    mAvidTrack->WriteSamples(data, size, num_samples);
  else if (mRDD9Track)
    mRDD9Track->WriteSamples(data, size, num_samples);
  else
    mWaveTrack->WriteSamples(data, size, num_samples);
}

bool ClipWriterTrack::IsPicture() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->IsPicture();
  if (mD10Track) return mD10Track->IsPicture();
  if (mAvidTrack) return mAvidTrack->IsPicture();
  if (mRDD9Track) return mRDD9Track->IsPicture();
  return mOP1ATrack && mOP1ATrack->GetDataDef() == MXF_PICTURE_DDEF;
}

uint32_t ClipWriterTrack::GetSampleSize() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->GetSampleSize();
  if (mD10Track) return mD10Track->GetSampleSize();
  if (mAvidTrack) return mAvidTrack->GetSampleSize();
  if (mRDD9Track) return mRDD9Track->GetSampleSize();
  return mOP1ATrack ? mOP1ATrack->GetSampleSize() : mWaveTrack->GetSampleSize();
}

uint32_t ClipWriterTrack::GetInputSampleSize() const {
  // the alpha track takes input frames of another height as well
  if (AvidUncPictureTrack *track = avid_track_as<AvidUncPictureTrack>(mAvidTrack)) return track->GetInputSampleSize();
  return GetSampleSize();
}

uint32_t ClipWriterTrack::GetAVCISampleWithoutHeaderSize() const {
  CheckKind();
  if (AS02AVCITrack *track = as02_track_as<AS02AVCITrack>(mAS02Track)) return track->GetSampleWithoutHeaderSize();
  if (AvidAVCITrack *track = avid_track_as<AvidAVCITrack>(mAvidTrack)) return track->GetSampleWithoutHeaderSize();
  if (OP1AAVCITrack *track = op1a_track_as<OP1AAVCITrack>(mOP1ATrack)) return track->GetSampleWithoutHeaderSize();
  return 0;
}

bool ClipWriterTrack::IsSingleField() const {
  CheckKind();
  if (AvidMJPEGTrack *track = avid_track_as<AvidMJPEGTrack>(mAvidTrack)) return track->IsSingleField();
  return false;
}

std::vector<uint32_t> ClipWriterTrack::GetShiftedSampleSequence() const {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) return track->GetShiftedSampleSequence();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) return track->GetShiftedSampleSequence();
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) return track->GetShiftedSampleSequence();
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) return track->GetShiftedSampleSequence();
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) return track->GetShiftedSampleSequence();
  return std::vector<uint32_t>(1, 1);
}

uint32_t ClipWriterTrack::GetChannelCount() const {
  CheckKind();
  if (AS02PCMTrack *track = as02_track_as<AS02PCMTrack>(mAS02Track)) return track->GetChannelCount();
  if (OP1APCMTrack *track = op1a_track_as<OP1APCMTrack>(mOP1ATrack)) return track->GetChannelCount();
  if (D10PCMTrack *track = d10_track_as<D10PCMTrack>(mD10Track)) return track->GetChannelCount();
  if (AvidPCMTrack *track = avid_track_as<AvidPCMTrack>(mAvidTrack)) return track->GetChannelCount();
  if (RDD9PCMTrack *track = rdd9_track_as<RDD9PCMTrack>(mRDD9Track)) return track->GetChannelCount();
  if (mWaveTrack) return mWaveTrack->GetChannelCount();
  return 0;
}

int64_t ClipWriterTrack::GetDuration() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->GetDuration();
  if (mD10Track) return mD10Track->GetDuration();
  if (mAvidTrack) return mAvidTrack->GetDuration();
  if (mRDD9Track) return mRDD9Track->GetDuration();
  return mOP1ATrack ? mOP1ATrack->GetDuration() : mWaveTrack->GetDuration();
}

int64_t ClipWriterTrack::GetContainerDuration() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->GetContainerDuration();
  if (mD10Track) return mD10Track->GetDuration();
  if (mAvidTrack) return mAvidTrack->GetContainerDuration();
  if (mRDD9Track) return mRDD9Track->GetContainerDuration();
  return mOP1ATrack ? mOP1ATrack->GetContainerDuration() : mWaveTrack->GetDuration();
}

}  // namespace kiv
