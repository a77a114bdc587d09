/*
 * Maps PCM sound onto MXF sound descriptors through a small table of container labels, and reads
 * such descriptors back. Initialize goes from a label to the wrapping and essence type, while
 * ChooseEssenceContainerUL goes from the wrapping and the AES3 choice to a label.
 * CreateFileDescriptor picks the descriptor class and at once calls UpdateFileDescriptor, which
 * derives the remaining items from the current settings. Settings changed afterwards need another
 * update, except the sequence offset, which is also passed on directly.
 */
#include "src/mxf_helper/WaveMXFDescriptorHelper.h"

#include <cstring>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// Searched in order; the first row whose label either container label matches wins.
struct SupportedEssence {
  mxfUL ec_label;
  EssenceType essence_type;
  bool frame_wrapped;
  // Looked at only when a label is chosen for writing; Initialize takes the wrapping from a row
  // but not this value.
  bool aes3;
};

const SupportedEssence SUPPORTED_ESSENCE[] = {
    {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x06, 0x01, 0x00},
     WAVE_PCM,
     true,
     false},
    {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x06, 0x02, 0x00},
     WAVE_PCM,
     false,
     false},
    {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x06, 0x03, 0x00},
     WAVE_PCM,
     true,
     true},
    {{0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x06, 0x04, 0x00},
     WAVE_PCM,
     false,
     true},
};

// ChooseEssenceContainerUL relies on one row for each of the four pairings of frame_wrapped and
// aes3, so a changed row count stops the build.
static_assert(KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) == 4, "WAVE support table rows");

// Sound compression of the ARD ZDF delivery profiles
const mxfUL ARD_ZDF_XDF_COMPRESSION_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0a,
                                             0x04, 0x02, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00};
const mxfUL ARD_ZDF_HDF_COMPRESSION_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                             0x04, 0x02, 0x02, 0x01, 0x7f, 0x00, 0x00, 0x00};

// The channel status mode of the RDD 9 and ARD ZDF XDF deliveries, and of ARD ZDF HDF
const uint8_t RDD9_CHANNEL_STATUS_MODE = 1;
const uint8_t HDF_CHANNEL_STATUS_MODE = 2;

// The fixed 24-byte channel status block: 0x85 in byte 0 (professional use); the ARD ZDF HDF
// profile also sets byte 2 (the word length) and byte 23.
mxfAES3FixedData fixed_channel_status_data(bool hdf_profile) {
  mxfAES3FixedData data;
  memset(&data, 0, sizeof(data));
  data.bytes[0] = 0x85;
  if (hdf_profile) {
    data.bytes[2] = 0x04;
    data.bytes[23] = 0x60;
  }
  return data;
}

// Returns the row count when no label matches, so a caller has to compare the result with the
// table size before it indexes the table.
size_t find_row(mxfUL ec_label, mxfUL alternative_ec_label) {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE); i++) {
    if (MXFDescriptorHelper::CompareECULs(ec_label, alternative_ec_label, SUPPORTED_ESSENCE[i].ec_label)) break;
  }
  return i;
}

}  // namespace

EssenceType WaveMXFDescriptorHelper::IsSupported(klvobj::FileDescriptor *file_descriptor, mxfUL alternative_ec_label) {
  // The cast yields null both for a null pointer and for a descriptor of another kind, so neither
  // gets as far as having its label read.
  if (!dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(file_descriptor)) return Unknown;
  size_t i = find_row(get_essence_container_label(file_descriptor), alternative_ec_label);
  return i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE) ? SUPPORTED_ESSENCE[i].essence_type : Unknown;
}

bool WaveMXFDescriptorHelper::IsSupported(EssenceType essence_type) { return essence_type == WAVE_PCM; }

WaveMXFDescriptorHelper::WaveMXFDescriptorHelper()
    : mSequenceOffset(0), mUseAES3AudioDescriptor(false), mChannelAssignment(g_Null_UL) {
  mEssenceType = WAVE_PCM;
}

WaveMXFDescriptorHelper::~WaveMXFDescriptorHelper() {}

void WaveMXFDescriptorHelper::Initialize(klvobj::FileDescriptor *file_descriptor, uint16_t mxf_version,
                                         mxfUL alternative_ec_label) {
  KIV_ASSERT(IsSupported(file_descriptor, alternative_ec_label));
  SoundMXFDescriptorHelper::Initialize(file_descriptor, mxf_version, alternative_ec_label);

  size_t i = find_row(get_essence_container_label(file_descriptor), alternative_ec_label);
  KIV_ASSERT(i < KIV_ARRAY_SIZE(SUPPORTED_ESSENCE));
  // Assigned after the base class has run, so the values of the matching row are the ones that
  // remain.
  mEssenceType = SUPPORTED_ESSENCE[i].essence_type;
  mFrameWrapped = SUPPORTED_ESSENCE[i].frame_wrapped;
}

void WaveMXFDescriptorHelper::SetSequenceOffset(uint8_t offset) {
  mSequenceOffset = offset;
  if (!mFileDescriptor) return;
  klvobj::WaveAudioDescriptor *wav_descriptor = dynamic_cast<klvobj::WaveAudioDescriptor *>(mFileDescriptor);
  KIV_ASSERT(wav_descriptor);
  // An existing item is rewritten only if its value differs, and a missing one is added only for a
  // nonzero offset. With no item present, offset 0 changes nothing and offset 3 adds the item; a
  // later offset 0 then stores 0 in it and does not remove it.
  if (wav_descriptor->haveSequenceOffset() ? wav_descriptor->getSequenceOffset() != offset : offset != 0)
    wav_descriptor->setSequenceOffset(offset);
}

void WaveMXFDescriptorHelper::SetUseAES3AudioDescriptor(bool enable) {
  // The descriptor's class is settled when it is created. A later switch would let the container
  // label and the descriptor disagree about AES3.
  KIV_ASSERT(!mFileDescriptor);
  mUseAES3AudioDescriptor = enable;
}

// Reaches the descriptor at the next UpdateFileDescriptor; unlike SetSequenceOffset, it does not
// touch an existing descriptor.
void WaveMXFDescriptorHelper::SetChannelAssignment(mxfUL label) { mChannelAssignment = label; }

// Asked both for the descriptor class and for the container label, which keeps the two in
// agreement.
bool WaveMXFDescriptorHelper::UseAES3AudioDescriptor() const {
  return mUseAES3AudioDescriptor || HaveFlavour(MXFDESC_RDD9_FLAVOUR | MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR);
}

klvobj::FileDescriptor *WaveMXFDescriptorHelper::CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata) {
  if (UseAES3AudioDescriptor())
    mFileDescriptor = new klvobj::AES3AudioDescriptor(header_metadata);
  else
    mFileDescriptor = new klvobj::WaveAudioDescriptor(header_metadata);
  UpdateFileDescriptor();
  return mFileDescriptor;
}

void WaveMXFDescriptorHelper::UpdateFileDescriptor() {
  // The base class goes first, so that the items set below have the last word.
  SoundMXFDescriptorHelper::UpdateFileDescriptor();

  klvobj::WaveAudioDescriptor *wav_descriptor = dynamic_cast<klvobj::WaveAudioDescriptor *>(mFileDescriptor);
  // A WAVE descriptor is required here, which is narrower than the generic sound descriptor that
  // IsSupported accepts.
  KIV_ASSERT(wav_descriptor);

  // XDF is tested first and so wins if both profiles are set, the same precedence that hdf_profile
  // follows below.
  if (HaveFlavour(MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR))
    wav_descriptor->setSoundEssenceCompression(ARD_ZDF_XDF_COMPRESSION_LABEL);
  else if (HaveFlavour(MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR))
    wav_descriptor->setSoundEssenceCompression(ARD_ZDF_HDF_COMPRESSION_LABEL);
  if (mChannelAssignment != g_Null_UL) wav_descriptor->setChannelAssignment(mChannelAssignment);

  // a zero denominator would leave the byte rate undefined
  KIV_CHECK(mSamplingRate.numerator > 0 && mSamplingRate.denominator > 0);
  // For 24 bits, 2 channels and a rate of 48000/1, the block is 3 * 2 = 6 bytes and the byte rate
  // 6 * 48000 / 1 = 288000. Multiplying before dividing keeps the precision for rates with a
  // denominator above 1.
  uint16_t block_align = (uint16_t)GetSampleSize();
  wav_descriptor->setBlockAlign(block_align);
  wav_descriptor->setAvgBps((uint32_t)block_align * (uint32_t)mSamplingRate.numerator /
                            (uint32_t)mSamplingRate.denominator);
  // Offset 0 leaves the item as it is; going back to 0 on an existing descriptor is handled by
  // SetSequenceOffset.
  if (mSequenceOffset != 0) wav_descriptor->setSequenceOffset(mSequenceOffset);

  bool hdf_profile =
      HaveFlavour(MXFDESC_ARD_ZDF_HDF_PROFILE_FLAVOUR) && !HaveFlavour(MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR);
  if (hdf_profile || HaveFlavour(MXFDESC_RDD9_FLAVOUR | MXFDESC_ARD_ZDF_XDF_PROFILE_FLAVOUR)) {
    klvobj::AES3AudioDescriptor *aes3_descriptor = dynamic_cast<klvobj::AES3AudioDescriptor *>(mFileDescriptor);
    KIV_ASSERT(aes3_descriptor);
    aes3_descriptor->setChannelStatusMode(
        std::vector<uint8_t>{hdf_profile ? HDF_CHANNEL_STATUS_MODE : RDD9_CHANNEL_STATUS_MODE});
    aes3_descriptor->setFixedChannelStatusData(std::vector<mxfAES3FixedData>{fixed_channel_status_data(hdf_profile)});
  }
}

// Each channel's bits are rounded up to whole bytes: 20 bits give (20 + 7) / 8 = 3, so 2 channels
// take 6 bytes.
uint32_t WaveMXFDescriptorHelper::GetSampleSize() const { return ((mQuantizationBits + 7) / 8) * mChannelCount; }

mxfUL WaveMXFDescriptorHelper::ChooseEssenceContainerUL() const {
  bool aes3 = UseAES3AudioDescriptor();
  // Frame wrapping with AES3, for instance, passes over the first two rows and returns the label
  // of the third.
  for (const SupportedEssence &row : SUPPORTED_ESSENCE) {
    if (row.aes3 == aes3 && row.frame_wrapped == mFrameWrapped) return row.ec_label;
  }
  KIV_ASSERT(false);
}

}  // namespace kiv
