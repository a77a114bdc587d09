/*
 * Wraps one track of any clip kind so that callers can configure and write it without knowing its
 * class. Each constructor records a single track pointer; for the essence tracks of the MXF kinds
 * it also finds which capability interfaces the class implements. Optional settings go through
 * those interfaces and are ignored where one is absent, while core operations such as writing pick
 * the kind's track and throw on an XML track. Settings for WAVE tracks, which skip the capability
 * search, are forwarded separately.
 */
#include "src/clip_writer/ClipWriterTrack.h"

#include "src/as02/AS02AVCITrack.h"
#include "src/as02/AS02Track.h"
#include "src/avid_mxf/AvidAVCITrack.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/d10_mxf/D10Track.h"
#include "src/d10_mxf/D10XMLTrack.h"
#include "src/mxf_op1a/OP1AAVCITrack.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/rdd9_mxf/RDD9Track.h"
#include "src/rdd9_mxf/RDD9XMLTrack.h"
#include "src/wave/WaveTrackWriter.h"

namespace kiv {

// Asks the kind's track class directly, so it can be used before a clip or track exists. The rate
// plays no part for WAVE, where any PCM is accepted.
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
// Each row of the included table expands to one if statement that returns the kind's own mode
// number. A pair of clip type and mode that is listed twice would therefore give the first row's
// value.
#define KIV_AVCI_KIND_ROW(kind, program_mode, kind_mode) \
  if (clip_type == kind && mode == program_mode) return kind_mode;
// The three row macros differ only in the clip type they bind. helper_mode is part of the table's
// row format and is not used here.
#define KIV_OP1A_AVCI_MODE(program_mode, kind_mode, helper_mode) \
  KIV_AVCI_KIND_ROW(OP1A_CLIP_TYPE, program_mode, kind_mode)
#define KIV_AS02_AVCI_MODE(program_mode, kind_mode, helper_mode) \
  KIV_AVCI_KIND_ROW(AS02_CLIP_TYPE, program_mode, kind_mode)
#define KIV_AVID_AVCI_MODE(program_mode, kind_mode, helper_mode) \
  KIV_AVCI_KIND_ROW(AVID_CLIP_TYPE, program_mode, kind_mode)
#include "src/writer_helper/avci_modes.def"
#undef KIV_AVCI_KIND_ROW
  // Reached when no row matches, either because the kind lacks this mode or because it has no rows
  // at all, as with D-10, RDD-9 and WAVE.
  return -1;
}

// The essence type is stored as the caller gave it. The track is only borrowed: it belongs to the
// clip's writer.
ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, AS02Track *track)
    : mClipType(AS02_CLIP_TYPE), mEssenceType(essence_type), mAS02Track(track) {
  FindCapabilities(track);
}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, OP1ATrack *track)
    : mClipType(OP1A_CLIP_TYPE), mEssenceType(essence_type), mOP1ATrack(track) {
  FindCapabilities(track);
}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, D10Track *track)
    : mClipType(D10_CLIP_TYPE), mEssenceType(essence_type), mD10Track(track) {
  FindCapabilities(track);
}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, AvidTrack *track)
    : mClipType(AVID_CLIP_TYPE), mEssenceType(essence_type), mAvidTrack(track) {
  FindCapabilities(track);
}

ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, RDD9Track *track)
    : mClipType(RDD9_CLIP_TYPE), mEssenceType(essence_type), mRDD9Track(track) {
  FindCapabilities(track);
}

// No capability search takes place for WAVE. A setting reaches this track only where a method
// names mWaveTrack explicitly, so a new audio setter needs its own line for it.
ClipWriterTrack::ClipWriterTrack(EssenceType essence_type, WaveTrackWriter *track)
    : mClipType(WAVE_CLIP_TYPE), mEssenceType(essence_type), mWaveTrack(track) {}

// An XML track has no essence type, so the 0 merely fills the field and should not be read as a
// real type. None of the essence track pointers is set, which is what CheckEssenceTrack looks for.
ClipWriterTrack::ClipWriterTrack(OP1AXMLTrack *track)
    : mClipType(OP1A_CLIP_TYPE), mEssenceType((EssenceType)0), mOP1AXMLTrack(track) {}

ClipWriterTrack::ClipWriterTrack(D10XMLTrack *track)
    : mClipType(D10_CLIP_TYPE), mEssenceType((EssenceType)0), mD10XMLTrack(track) {}

ClipWriterTrack::ClipWriterTrack(RDD9XMLTrack *track)
    : mClipType(RDD9_CLIP_TYPE), mEssenceType((EssenceType)0), mRDD9XMLTrack(track) {}

// Must not touch the track: ClipWriter deletes the writers, and their tracks with them, before it
// deletes the wrappers.
ClipWriterTrack::~ClipWriterTrack() {}

// Each cast yields null when the track's class does not implement that interface, and the setters
// below read null as "ignore this setting". The interfaces are independent, so one track can have
// several, for instance picture and AVCI.
template <class Track>
void ClipWriterTrack::FindCapabilities(Track *track) {
  // the one place that asks what a flavour's track class can do
  mPicture = dynamic_cast<PictureTrackCapability *>(track);
  mPCM = dynamic_cast<PCMTrackCapability *>(track);
  mAVCI = dynamic_cast<AVCITrackCapability *>(track);
  mData = dynamic_cast<DataTrackCapability *>(track);
}

// Called first by the operations that need an essence track. Once it has passed, one of the six
// pointers is set, so a method that has ruled out five of them can use mWaveTrack without a test.
void ClipWriterTrack::CheckEssenceTrack() const {
  if (!mAS02Track && !mOP1ATrack && !mD10Track && !mAvidTrack && !mRDD9Track && !mWaveTrack)
    KIV_THROW("Essence track operation on an XML track");
}

// Gives the three XML track classes their common base. The result is null on an essence track, so
// the XML setters below do nothing there.
EmbeddedXMLTrack *ClipWriterTrack::XMLTrack() const {
  if (mD10XMLTrack) return mD10XMLTrack;
  if (mRDD9XMLTrack) return mRDD9XMLTrack;
  return mOP1AXMLTrack;
}

// Throws on an XML track, unlike the capability setters, which ignore it. A WAVE track passes the
// check, but no line handles it, so the number is dropped.
void ClipWriterTrack::SetOutputTrackNumber(uint32_t track_number) {
  CheckEssenceTrack();
  if (mAS02Track) mAS02Track->SetOutputTrackNumber(track_number);
  if (mOP1ATrack) mOP1ATrack->SetOutputTrackNumber(track_number);
  if (mD10Track) mD10Track->SetOutputTrackNumber(track_number);
  if (mAvidTrack) mAvidTrack->SetOutputTrackNumber(track_number);
  if (mRDD9Track) mRDD9Track->SetOutputTrackNumber(track_number);
}

void ClipWriterTrack::SetAspectRatio(mxfRational aspect_ratio) {
  if (mPicture) mPicture->SetAspectRatio(aspect_ratio);
}

void ClipWriterTrack::SetComponentDepth(uint32_t depth) {
  if (mPicture) mPicture->SetComponentDepth(depth);
}

// Silent on a track without AVCI; the warning means that the track is AVCI but rejected this mode,
// and the call carries on without an error.
void ClipWriterTrack::SetAVCIMode(AVCIMode mode) {
  // an unmapped mode is reported only where a track would have received it
  if (mAVCI && !mAVCI->SelectAVCIMode(mode)) log_warn("AVCI mode %d not supported\n", (int)mode);
}

void ClipWriterTrack::SetAVCIHeader(const uint8_t *data, uint32_t size) {
  if (mAVCI) mAVCI->SetHeader(data, size);
}

void ClipWriterTrack::SetReplaceAVCIHeader(bool enable) {
  if (mAVCI) mAVCI->SetReplaceHeader(enable);
}

void ClipWriterTrack::SetUseAVCSubDescriptor(bool enable) {
  if (mAVCI) mAVCI->SetUseAVCSubDescriptor(enable);
}

void ClipWriterTrack::SetAFD(uint8_t afd) {
  if (mPicture) mPicture->SetAFD(afd);
}

void ClipWriterTrack::SetInputHeight(uint32_t height) {
  if (mPicture) mPicture->SetInputHeight(height);
}

void ClipWriterTrack::SetVC2ModeFlags(int flags) {
  if (mPicture) mPicture->SetVC2ModeFlags(flags);
}

void ClipWriterTrack::SetAES3Mapping(bool enable) {
  if (mPCM) mPCM->SetAES3Mapping(enable);
}

// A track has either the PCM capability or the WAVE pointer, so at most one of the two lines takes
// effect.
void ClipWriterTrack::SetSamplingRate(mxfRational sampling_rate) {
  if (mPCM) mPCM->SetSamplingRate(sampling_rate);
  if (mWaveTrack) mWaveTrack->SetSamplingRate(sampling_rate);
}

void ClipWriterTrack::SetQuantizationBits(uint32_t bits) {
  if (mPCM) mPCM->SetQuantizationBits(bits);
  // The WAVE writer takes 16-bit values, so the depth, like the channel count below, has to fit in
  // 16 bits.
  if (mWaveTrack) mWaveTrack->SetQuantizationBits((uint16_t)bits);
}

void ClipWriterTrack::SetChannelCount(uint32_t count) {
  if (mPCM) mPCM->SetChannelCount(count);
  if (mWaveTrack) mWaveTrack->SetChannelCount((uint16_t)count);
}

void ClipWriterTrack::SetLocked(bool locked) {
  if (mPCM) mPCM->SetLocked(locked);
}

void ClipWriterTrack::SetAudioRefLevel(int8_t level) {
  if (mPCM) mPCM->SetAudioRefLevel(level);
}

void ClipWriterTrack::SetDialNorm(int8_t dial_norm) {
  if (mPCM) mPCM->SetDialNorm(dial_norm);
}

void ClipWriterTrack::SetSequenceOffset(uint8_t offset) {
  if (mPCM) mPCM->SetSequenceOffset(offset);
}

void ClipWriterTrack::SetChannelAssignment(mxfUL label) {
  if (mPCM) mPCM->SetChannelAssignment(label);
}

// Returns null on any track without the PCM capability, WAVE included, so the caller must test the
// result before filling in the label. The other label methods below behave the same way.
klvobj::AudioChannelLabelSubDescriptor *ClipWriterTrack::AddAudioChannelLabel(
    klvobj::AudioChannelLabelSubDescriptor *copy_from) {
  return mPCM ? mPCM->AddAudioChannelLabel(copy_from) : nullptr;
}

klvobj::SoundfieldGroupLabelSubDescriptor *ClipWriterTrack::AddSoundfieldGroupLabel(
    klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
  return mPCM ? mPCM->AddSoundfieldGroupLabel(copy_from) : nullptr;
}

klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *ClipWriterTrack::AddGroupOfSoundfieldGroupLabel(
    klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
  return mPCM ? mPCM->AddGroupOfSoundfieldGroupLabel(copy_from) : nullptr;
}

klvobj::ADMSoundfieldGroupLabelSubDescriptor *ClipWriterTrack::AddADMSoundfieldGroupLabel(
    klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
  return mPCM ? mPCM->AddADMSoundfieldGroupLabel(copy_from) : nullptr;
}

void ClipWriterTrack::AddADMAudioID(const WaveCHNA::AudioID &audio_id) {
  if (mPCM) mPCM->AddADMAudioID(audio_id);
  if (mWaveTrack) mWaveTrack->AddADMAudioID(audio_id);
}

// Unlike AddADMAudioID, this has no WAVE branch: stream IDs come from OP-1A clips alone.
void ClipWriterTrack::AddWaveChunkReference(uint32_t stream_id) {
  if (mPCM) mPCM->AddWaveChunkReference(stream_id);
}

void ClipWriterTrack::SetConstantDataSize(uint32_t size) {
  if (mData) mData->SetConstantDataSize(size);
}

void ClipWriterTrack::SetMaxDataSize(uint32_t size) {
  if (mData) mData->SetMaxDataSize(size);
}

void ClipWriterTrack::SetXMLSource(const std::string &filename) {
  if (EmbeddedXMLTrack *track = XMLTrack()) track->SetSource(filename);
}

void ClipWriterTrack::SetXMLSchemeId(mxfUL id) {
  if (EmbeddedXMLTrack *track = XMLTrack()) track->SetSchemeId(id);
}

void ClipWriterTrack::SetXMLLanguageCode(const std::string &code) {
  if (EmbeddedXMLTrack *track = XMLTrack()) track->SetLanguageCode(code);
}

void ClipWriterTrack::SetTimedTextSource(const TimedTextManifest *manifest) {
  // timed text is an OP-1A track kind alone
  if (OP1ATimedTextTrack *track = dynamic_cast<OP1ATimedTextTrack *>(mOP1ATrack)) track->SetSource(manifest);
}

// Takes ownership of the provider in every case. If the track is not a timed text track, the
// provider is deleted at once, so the caller must not use or delete it after the call. The cast is
// fine on a null mOP1ATrack and simply gives null.
void ClipWriterTrack::SetTimedTextResourceProvider(TimedTextMXFResourceProvider *provider) {
  if (OP1ATimedTextTrack *track = dynamic_cast<OP1ATimedTextTrack *>(mOP1ATrack))
    track->SetResourceProvider(provider);
  else
    delete provider;
}

MXFDescriptorHelper *ClipWriterTrack::GetMXFDescriptorHelper() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->GetMXFDescriptorHelper();
  if (mD10Track) return mD10Track->GetMXFDescriptorHelper();
  if (mAvidTrack) return mAvidTrack->GetMXFDescriptorHelper();
  if (mRDD9Track) return mRDD9Track->GetMXFDescriptorHelper();
  // Only a WAVE track gets null here, as it has no MXF descriptor; XML tracks have already thrown.
  return mOP1ATrack ? mOP1ATrack->GetMXFDescriptorHelper() : nullptr;
}

void ClipWriterTrack::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // This check makes the final else safe to reach: with the XML tracks gone, only WAVE is left.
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
  // The OP-1A track is asked for its data definition instead of a picture flag. For WAVE the null
  // test makes the answer false.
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

// The size to use for the data passed to WriteSamples. It differs from GetSampleSize when the
// input frames have another height than the stored ones. A capability that returns 0 has no
// separate input size, so the stored size applies.
uint32_t ClipWriterTrack::GetInputSampleSize() const {
  uint32_t input_sample_size = mPicture ? mPicture->GetInputSampleSize() : 0;
  return input_sample_size != 0 ? input_sample_size : GetSampleSize();
}

// A 0 means that the track is not AVCI, so test for it before dividing a buffer by this size.
uint32_t ClipWriterTrack::GetAVCISampleWithoutHeaderSize() const {
  return mAVCI ? mAVCI->GetSampleWithoutHeaderSize() : 0;
}

bool ClipWriterTrack::IsSingleField() const { return mPicture && mPicture->IsSingleField(); }

std::vector<uint32_t> ClipWriterTrack::GetShiftedSampleSequence() const {
  if (mPCM) return mPCM->GetShiftedSampleSequence();
  // One element with the value 1, that is, one sample at a time. Braces instead of parentheses
  // would make it two elements.
  return std::vector<uint32_t>(1, 1);
}

uint32_t ClipWriterTrack::GetChannelCount() const {
  if (mPCM) return mPCM->GetChannelCount();
  if (mWaveTrack) return mWaveTrack->GetChannelCount();
  // Picture, data and XML tracks have no channels; this does not throw for XML as GetSampleSize
  // does.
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

// D-10 and WAVE tracks are asked for their plain duration, so for them this equals GetDuration.
// The other kinds keep a separate container duration.
int64_t ClipWriterTrack::GetContainerDuration() const {
  CheckEssenceTrack();
  if (mAS02Track) return mAS02Track->GetContainerDuration();
  if (mD10Track) return mD10Track->GetDuration();
  if (mAvidTrack) return mAvidTrack->GetContainerDuration();
  if (mRDD9Track) return mRDD9Track->GetContainerDuration();
  return mOP1ATrack ? mOP1ATrack->GetContainerDuration() : mWaveTrack->GetDuration();
}

}  // namespace kiv
