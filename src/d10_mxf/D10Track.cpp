#include "src/d10_mxf/D10Track.h"

#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/d10_mxf/D10ContentPackage.h"
#include "src/d10_mxf/D10File.h"

using namespace kiv;

bool D10Track::IsSupported(EssenceType essence_type, mxfRational rate) {
  switch (essence_type) {
    case D10_30:
    case D10_40:
    case D10_50:
      return rate == FRAME_RATE_25 || rate == FRAME_RATE_2997;
    case WAVE_PCM:
      return rate == SAMPLING_RATE_48K;
    default:
      return false;
  }
}

D10Track *D10Track::Create(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type) {
  switch (essence_type) {
    case D10_30:
    case D10_40:
    case D10_50:
      return new D10MPEGTrack(file, track_index, frame_rate, essence_type);
    case WAVE_PCM:
      return new D10PCMTrack(file, track_index, frame_rate, essence_type);
    default:
      break;
  }
  KIV_ASSERT(false);
  return nullptr;
}

D10Track::D10Track(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type)
    : mFile(file),
      mTrackIndex(track_index),
      mOutputTrackNumber(0),
      mOutputTrackNumberSet(false),
      mFrameRate(frame_rate),
      mCPManager(file->GetContentPackageManager()),
      mIsPicture(essence_type != WAVE_PCM),
      mEssenceType(essence_type) {
  mDescriptorHelper = MXFDescriptorHelper::Create(essence_type);
  mDescriptorHelper->SetFlavour(MXFDescriptorHelper::MXFDESC_SMPTE_377_2004_FLAVOUR);
  mDescriptorHelper->SetFrameWrapped(true);
  mDescriptorHelper->SetSampleRate(frame_rate);
}

D10Track::~D10Track() { delete mDescriptorHelper; }

void D10Track::SetOutputTrackNumber(uint32_t track_number) {
  mOutputTrackNumber = track_number;
  mOutputTrackNumberSet = true;
}

void D10Track::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  mFile->WriteSamples(mTrackIndex, data, size, num_samples);
}

int64_t D10Track::GetDuration() const { return mCPManager->GetDuration(); }

void D10Track::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(data && size && num_samples);
  mCPManager->WriteSamples(mTrackIndex, data, size, num_samples);
}

void D10Track::WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size) {
  KIV_CHECK(data_array && array_size);
  mCPManager->WriteSample(mTrackIndex, data_array, array_size);
}

D10MPEGTrack::D10MPEGTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type)
    : D10Track(file, track_index, frame_rate, essence_type) {
  mD10DescriptorHelper = dynamic_cast<D10MXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mD10DescriptorHelper);
  mWriterHelper.SetOutputMaxSampleSize(true);
  mD10DescriptorHelper->SetAspectRatio({16, 9});
}

void D10MPEGTrack::SetOutputTrackNumber(uint32_t track_number) {
  (void)track_number;
  log_warn("Ignoring attempt to set D10 MPEG output track number\n");
}

void D10MPEGTrack::SetAspectRatio(mxfRational aspect_ratio) { mD10DescriptorHelper->SetAspectRatio(aspect_ratio); }

void D10MPEGTrack::SetAFD(uint8_t afd) { mD10DescriptorHelper->SetAFD(afd); }

klvobj::FileDescriptor *D10MPEGTrack::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  return mD10DescriptorHelper->CreateFileDescriptor(header_metadata);
}

void D10MPEGTrack::PrepareWrite() {
  uint32_t sample_size = mD10DescriptorHelper->GetMaxSampleSize();
  mWriterHelper.SetMaxSampleSize(sample_size);
  mD10DescriptorHelper->SetSampleSize(sample_size);
  mCPManager->RegisterMPEGTrackElement(mTrackIndex, sample_size);
}

void D10MPEGTrack::WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_CHECK(size > 0 && num_samples > 0);
  uint32_t frame_size = size / num_samples;
  for (uint32_t i = 0; i < num_samples; i++) {
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    mWriterHelper.ProcessFrame(data + i * frame_size, frame_size, &pieces, &num_pieces);
    WriteSampleInt(pieces, num_pieces);
  }
}

D10PCMTrack::D10PCMTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type)
    : D10Track(file, track_index, frame_rate, essence_type) {
  KIV_ASSERT(essence_type == WAVE_PCM);
  mSoundDescriptorHelper = dynamic_cast<SoundMXFDescriptorHelper *>(mDescriptorHelper);
  KIV_ASSERT(mSoundDescriptorHelper);
  mSoundDescriptorHelper->SetSamplingRate(SAMPLING_RATE_48K);
  mSoundDescriptorHelper->SetQuantizationBits(16);
  mSoundDescriptorHelper->SetChannelCount(1);
  mSoundDescriptorHelper->SetLocked(true);
  mOutputTrackNumber = 1;
  SetSampleSequence();
}

void D10PCMTrack::SetOutputTrackNumber(uint32_t track_number) {
  if (track_number == 0) {
    KIV_THROW(
        "A zero D-10 AES-3 track number is not allowed. The AES-3 sound channel index is calculated as track number - "
        "1");
  }
  KIV_CHECK(track_number <= 8);
  D10Track::SetOutputTrackNumber(track_number);
}

void D10PCMTrack::SetSamplingRate(mxfRational sampling_rate) {
  KIV_CHECK(sampling_rate == SAMPLING_RATE_48K);
  mSoundDescriptorHelper->SetSamplingRate(sampling_rate);
  SetSampleSequence();
}

void D10PCMTrack::SetQuantizationBits(uint32_t bits) {
  if (bits != 16 && bits != 24)
    KIV_THROW("Audio quantization bits is set to %u; D-10 requires audio quantization bits 16 or 24", bits);
  mSoundDescriptorHelper->SetQuantizationBits(bits);
}

void D10PCMTrack::SetChannelCount(uint32_t count) {
  KIV_CHECK(count <= 8);
  mSoundDescriptorHelper->SetChannelCount(count);
}

void D10PCMTrack::SetLocked(bool locked) { mSoundDescriptorHelper->SetLocked(locked); }

void D10PCMTrack::SetAudioRefLevel(int8_t level) { mSoundDescriptorHelper->SetAudioRefLevel(level); }

void D10PCMTrack::SetDialNorm(int8_t dial_norm) { mSoundDescriptorHelper->SetDialNorm(dial_norm); }

void D10PCMTrack::SetSequenceOffset(uint8_t offset) { mFile->SetSoundSequenceOffset(offset); }

bool D10PCMTrack::HaveSequenceOffset() const { return mCPManager->HaveSoundSequenceOffset(); }

uint8_t D10PCMTrack::GetSequenceOffset() const {
  KIV_CHECK(mCPManager->HaveSoundSequenceOffset());
  return mCPManager->GetSoundSequenceOffset();
}

std::vector<uint32_t> D10PCMTrack::GetShiftedSampleSequence() const {
  std::vector<uint32_t> sequence = mSampleSequence;
  offset_sample_sequence(sequence, GetSequenceOffset());
  return sequence;
}

void D10PCMTrack::PrepareWrite() {
  mCPManager->RegisterPCMTrackElement(mTrackIndex, (uint8_t)(mOutputTrackNumber - 1), mSampleSequence,
                                      mSoundDescriptorHelper->GetSampleSize(),
                                      mSoundDescriptorHelper->GetChannelCount());
}

void D10PCMTrack::SetSampleSequence() {
  mSampleSequence.clear();
  KIV_CHECK(get_sample_sequence(mFrameRate, mSoundDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}
