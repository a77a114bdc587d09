/*
 * Sets up a single channel sound track and hands its sample layout to the content package manager,
 * which receives the samples through the base class. Settings go to the wave descriptor helper,
 * and those outside the rules give a warning or, for the channel count, an exception. Bit depth
 * has to be settled before PrepareWrite, which passes the sample size on. The sequence offset
 * travels both ways: it may be set beforehand, and the manager's final value is read back in
 * CompleteWrite.
 */
#include "src/rdd9_mxf/RDD9PCMTrack.h"

#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"
#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"

namespace kiv {

namespace {

// AES3, frame wrapped
const mxfKey ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                            0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x03, 0x00};
const uint32_t TRACK_NUMBER = 0x16010300;

}  // namespace

RDD9PCMTrack::RDD9PCMTrack(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                           mxfRational frame_rate, EssenceType essence_type)
    : RDD9Track(file, track_index, track_id, element_number, frame_rate, essence_type) {
  KIV_ASSERT(essence_type == WAVE_PCM);
  // Comes before the first use of mWaveDescriptorHelper in the lines below.
  UseWaveHelper(mDescriptorHelper);

  int flavour = file->GetFlavour();
  // The flavour decides which properties are set explicitly: the 2004 flavour leaves the sample
  // rate, and the ARD ZDF HDF profile the reference level, as the helper has them.
  if (!(flavour & RDD9File::RDD9_SMPTE_377_2004_FLAVOUR)) mWaveDescriptorHelper->SetSampleRate(SAMPLING_RATE_48K);
  mWaveDescriptorHelper->SetLocked(true);
  if (!(flavour & RDD9File::RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR)) mWaveDescriptorHelper->SetAudioRefLevel(0);

  mEssenceElementKey = ELEMENT_KEY;
  mTrackNumber = TRACK_NUMBER;

  // Needs the frame rate and the sampling rate, so it runs after the helper is set up. Called from
  // a constructor, it is this class's version that runs.
  SetSampleSequence();
}

RDD9PCMTrack::~RDD9PCMTrack() {}

void RDD9PCMTrack::SetSampleSequence() {
  // The sequence lists the samples in successive frames. At 48 kHz, 25 fps gives 1920 each time,
  // while 30000/1001 fps needs a cycle of five frames that adds up to 8008. A pair of rates with
  // no sequence fails the check.
  mSampleSequence.clear();
  KIV_CHECK(get_sample_sequence(mFrameRate, mWaveDescriptorHelper->GetSamplingRate(), &mSampleSequence));
}

void RDD9PCMTrack::SetQuantizationBits(uint32_t bits) {
  // Depths outside 1 to 32 are refused; within that range those other than 16 and 24 are accepted
  // with a warning.
  KIV_CHECK(bits > 0 && bits <= 32);
  if (bits != 16 && bits != 24)
    log_warn("Audio quantization bits is set to %u; RDD9 requires audio quantization bits 16 or 24\n", bits);
  mWaveDescriptorHelper->SetQuantizationBits(bits);
}

void RDD9PCMTrack::SetChannelCount(uint32_t count) {
  // Unlike the other settings this one throws, because each element carries one channel and more
  // channels need more tracks.
  if (count != 1) KIV_THROW("Invalid channel count %u; RDD9 requires 1 channel per audio element / track", count);
  mWaveDescriptorHelper->SetChannelCount(count);
}

void RDD9PCMTrack::SetLocked(bool locked) {
  if (!locked) log_warn("Audio locked is set to false; RDD9 requires audio locked true\n");
  mWaveDescriptorHelper->SetLocked(locked);
}

void RDD9PCMTrack::SetAudioRefLevel(int8_t level) {
  // Under the ARD ZDF HDF profile a level other than 0 is accepted without a warning.
  if (level != 0 && !(mRDD9File->GetFlavour() & RDD9File::RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR))
    log_warn("Audio reference level is set to %d; RDD9 requires audio reference level 0\n", level);
  mWaveDescriptorHelper->SetAudioRefLevel(level);
}

void RDD9PCMTrack::SetSequenceOffset(uint8_t offset) {
  mWaveDescriptorHelper->SetSequenceOffset(offset);
  // The manager needs the offset too, since it divides the samples among content packages.
  mCPManager->SetSoundSequenceOffset(offset);
}

void RDD9PCMTrack::SetChannelAssignment(mxfUL label) { mWaveDescriptorHelper->SetChannelAssignment(label); }

klvobj::HeaderMetadata *RDD9PCMTrack::GetMCALabelHeaderMetadata() const { return mRDD9File->GetHeaderMetadata(); }

uint32_t RDD9PCMTrack::GetQuantizationBits() const { return mWaveDescriptorHelper->GetQuantizationBits(); }

void RDD9PCMTrack::PrepareWrite(uint8_t track_count) {
  CompleteEssenceKeyAndTrackNum(track_count);
  // Sequence and sample size are handed over here, so a later change to the bit depth would not
  // reach the manager by this route.
  mCPManager->RegisterSoundTrackElement(mTrackIndex, mEssenceElementKey, mSampleSequence,
                                        mWaveDescriptorHelper->GetSampleSize());
  // The index registers sound as a fixed size element, so its element must take the same room in
  // every content package even where the sample count varies; UpdateIndex throws otherwise.
  mIndexTable->RegisterSoundTrackElement(mTrackIndex);
}

void RDD9PCMTrack::AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                                     klvobj::SourcePackage *file_source_package) {
  // The labels are checked before any metadata is added. The base class call then creates the file
  // descriptor, which the labels are attached to last.
  CheckMCALabels();

  RDD9Track::AddHeaderMetadata(header_metadata, material_package, file_source_package);

  klvobj::FileDescriptor *descriptor = mDescriptorHelper->GetFileDescriptor();
  mMCALabels.Attach(header_metadata, descriptor);
}

// The offset in use is known for certain only after writing, so the manager's value replaces the
// one set earlier.
void RDD9PCMTrack::CompleteWrite() { mWaveDescriptorHelper->SetSequenceOffset(mCPManager->GetSoundSequenceOffset()); }

}  // namespace kiv
