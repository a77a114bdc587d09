/*
 * Assembles D-10 content packages, each one picture frame with AES3 sound for up to 8 channels,
 * and writes them to an MXF file. The manager queues packages in progress and gives each track's
 * samples to the first package still incomplete for that track, so one track may run ahead of
 * another. Complete packages leave from the front. The packages share the manager's info object,
 * so tracks are registered first, then come PrepareWrite, the samples with the writing of finished
 * packages, and FinalWrite. Sound whose place in the sample sequence is unknown holds back output
 * until that offset is settled.
 */
#include "src/d10_mxf/D10ContentPackage.h"

#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "mxf/mxf_file.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/writer_helper/ContentPackageHelper.h"
#include "src/writer_helper/WriterConstants.h"
#include "objects/File.h"
#include "objects/ValueOperators.h"

using namespace kiv;

namespace {

// Bytes in the length field of a KLV element; with the 16-byte key, 20 bytes come before each
// element's value.
const uint8_t D10_LLEN = 4;
const uint32_t AES3_HEADER_SIZE = 4;
// A sample always takes 8 words of 4 bytes, however many channels are in use: 1920 samples with
// the header need 4 + 1920 * 32 = 61444 bytes.
const uint32_t AES3_SAMPLE_SIZE = 8 * 4;

const mxfKey PICTURE_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                    0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01, 0x00};
const mxfKey SOUND_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                  0x0d, 0x01, 0x03, 0x01, 0x06, 0x01, 0x10, 0x00};

// Bit 0 stands for channel 0. Muted channels count as valid although they carry silence, and
// invalid_sound_flags overrides everything else. A track with 2 channels from index 2 sets 0x0c;
// mute flags of 0x30 make it 0x3c, and invalid flags of 0x04 leave 0x38.
uint8_t channel_valid_flags(const D10ContentPackageInfo *info) {
  uint8_t flags = info->mute_sound_flags;
  for (const auto &entry : info->sound_channels) {
    for (uint8_t i = 0; i < entry.second.count; i++) flags |= (uint8_t)(1 << (entry.second.index + i));
  }
  return flags & ~info->invalid_sound_flags;
}

// Stores the lowest byte first whatever the byte order of the host.
inline void set_aes3_word(uint8_t *w, uint32_t word) {
  w[0] = (uint8_t)word;
  w[1] = (uint8_t)(word >> 8);
  w[2] = (uint8_t)(word >> 16);
  w[3] = (uint8_t)(word >> 24);
}

// Puts the channel number in the low 4 bits and the little-endian sample so that its top bit is
// bit 27. On channel 3 the 24-bit bytes 56 34 12 (hex) give 0x1234563, and the 16-bit bytes 34 12
// give 0x1234003, with the missing low bits zero.
template <bool IS_24_BIT>
inline uint32_t aes3_word(uint8_t channel, const uint8_t *sample) {
  if (IS_24_BIT)
    return channel | ((uint32_t)sample[0] << 4) | ((uint32_t)sample[1] << 12) | ((uint32_t)sample[2] << 20);
  return channel | ((uint32_t)sample[0] << 12) | ((uint32_t)sample[1] << 20);
}

#if defined(__x86_64__)
// The 8 AES3 words of each sample of 8 channels of 24 bits, two byte shuffles a sample: each
// 3-byte sample widened to a word, shifted into place and its channel number set. The two loads
// of a sample's 24 bytes (at 0 and at 8) stay inside it.
__attribute__((target("ssse3"))) void copy_aes3_samples_8_24_ssse3(const uint8_t *in, uint8_t *out,
                                                                   uint32_t num_samples) {
  // An index of -1 makes the shuffle write a zero byte, so each sample fills the low three bytes
  // of its word.
  const __m128i widen_low = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  // This load starts at byte 8 of the sample, so channel 4, at byte 12 of the input, is found at
  // index 4.
  const __m128i widen_high = _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  const __m128i channels_low = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i channels_high = _mm_setr_epi32(4, 5, 6, 7);
  for (uint32_t s = 0; s < num_samples; s++, in += 24, out += AES3_SAMPLE_SIZE) {
    __m128i low = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)in), widen_low);
    __m128i high = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i *)(in + 8)), widen_high);
    // The shift by 4 frees the low bits for the channel numbers, giving the same words as
    // aes3_word for 24 bits.
    _mm_storeu_si128((__m128i *)out, _mm_or_si128(_mm_slli_epi32(low, 4), channels_low));
    _mm_storeu_si128((__m128i *)(out + 16), _mm_or_si128(_mm_slli_epi32(high, 4), channels_high));
  }
}

// set before main, so the processor's features are read first
const bool HAVE_SSSE3 = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
#endif

// Sets the AES3 words of the written channels (indices into the track's channels) of num_samples
// samples; the width test stays out of the per-sample loop, and a track that writes all 8
// channels has a loop of fixed length.
template <bool IS_24_BIT>
void copy_aes3_samples(const uint8_t *in, uint32_t ch_sample_size, const D10SoundChannelInfo &channels,
                       const uint8_t *written, uint8_t written_count, uint8_t *out, uint32_t num_samples) {
  // Steps over all channels of the track, including those that are not written.
  uint32_t in_step = ch_sample_size * channels.count;
#if defined(__x86_64__)
  // A count of 8 means the track starts at channel 0 and writes all its channels in order, because
  // registration limits index plus count to 8. Both fast paths therefore ignore channels.index and
  // written.
  if (IS_24_BIT && written_count == 8 && HAVE_SSSE3) {
    copy_aes3_samples_8_24_ssse3(in, out, num_samples);
    return;
  }
#endif
  if (written_count == 8) {
    for (uint32_t s = 0; s < num_samples; s++, in += in_step, out += AES3_SAMPLE_SIZE) {
      for (uint8_t c = 0; c < 8; c++) set_aes3_word(out + c * 4, aes3_word<IS_24_BIT>(c, in + c * ch_sample_size));
    }
    return;
  }
  for (uint32_t s = 0; s < num_samples; s++, in += in_step, out += AES3_SAMPLE_SIZE) {
    for (uint8_t i = 0; i < written_count; i++) {
      // written[i] is the place in the track's input, channel the place in the output. For a
      // 24-bit track from index 4, its second channel is read at byte 3 and stored as word 5, at
      // byte 20.
      uint8_t channel = channels.index + written[i];
      set_aes3_word(out + channel * 4, aes3_word<IS_24_BIT>(channel, in + written[i] * ch_sample_size));
    }
  }
}

}  // namespace

// The picture track index starts at the largest 32-bit value, which PrepareWrite takes to mean
// that no picture track was registered. The sound sample size of 3 bytes holds until the first
// sound track sets it.
D10ContentPackageInfo::D10ContentPackageInfo(mxfRational frame_rate)
    : is_25hz(frame_rate == FRAME_RATE_25),
      system_item(frame_rate),
      mute_sound_flags(0),
      invalid_sound_flags(0),
      have_input_user_timecode(false),
      picture_track_index((uint32_t)(-1)),
      picture_sample_size(0),
      sound_sequence_offset_set(false),
      sound_sequence_offset(0),
      max_sound_sample_count(0),
      sound_ch_sample_size(3),
      picture_item_size(0),
      sound_item_size(0) {
  // every D-10 package holds a picture and a sound item, even when no sound track is written
  system_item.AddItemBits(SystemItemWriter::PICTURE_ITEM_BIT | SystemItemWriter::SOUND_ITEM_BIT);
  system_item.SetEssenceContainerLabel(g_Null_UL);
  system_item.SetKAG(KAG_SIZE, D10_LLEN);
}

// Keeps the pointer and reads through it in later calls, so the info must outlive the package and
// changes to it show up here.
D10ContentPackage::D10ContentPackage(D10ContentPackageInfo *info)
    : mInfo(info), mUserTimecodeSet(false), mSoundSequenceIndex(0), mSoundSampleCount(0), mPosition(0) {}

// Makes the package ready for the frame at position. With the offset known, the sample count is
// fixed now: position 4 and offset 2 in a five-step sequence select entry 6 % 5 = 1. Otherwise a
// count of 0 means unknown, and the first sound WriteSamples call sets it.
void D10ContentPackage::Reset(int64_t position) {
  mPosition = position;
  mPictureData.SetSize(0);
  mUserTimecodeSet = false;

  if (mInfo->sound_sequence_offset_set) {
    mSoundSequenceIndex =
        (uint32_t)((position + mInfo->sound_sequence_offset) % (int64_t)mInfo->sound_sample_sequence.size());
    mSoundSampleCount = mInfo->sound_sample_sequence[mSoundSequenceIndex];
  } else {
    mSoundSequenceIndex = 0;
    mSoundSampleCount = 0;
  }

  // The buffer is sized once, for the longest frame, so the sound tracks must be registered before
  // the first package is created.
  if (mSoundData.GetAllocatedSize() == 0) {
    // every word starts as its channel number with silent audio; written words replace it and
    // unwritten ones stay silent, so the buffer is not cleared on reuse
    uint32_t size = AES3_HEADER_SIZE + AES3_SAMPLE_SIZE * mInfo->max_sound_sample_count;
    mSoundData.Allocate(size);
    uint8_t *bytes = mSoundData.GetBytes();
    memset(bytes, 0, size);
    for (uint32_t s = 0; s < mInfo->max_sound_sample_count; s++) {
      for (uint8_t c = 0; c < 8; c++) bytes[AES3_HEADER_SIZE + s * AES3_SAMPLE_SIZE + c * 4] = c;
    }
    mSoundData.SetSize(size);
  }
  // Valid-channel byte of the AES3 header. The other three bytes wait for Write, when the sequence
  // index and sample count are final.
  mSoundData.GetBytes()[3] = channel_valid_flags(mInfo);

  mSoundChannelSampleCount.clear();
  // The keys of this map also tell which track indices are sound tracks, so each registered track
  // needs its entry before samples arrive.
  for (const auto &entry : mInfo->sound_channels) mSoundChannelSampleCount[entry.first] = 0;
}

void D10ContentPackage::SetUserTimecode(Timecode timecode) {
  // A package takes one user timecode; Reset makes room for the next.
  KIV_ASSERT(!mUserTimecodeSet);
  mUserTimecode = timecode;
  mUserTimecodeSet = true;
}

bool D10ContentPackage::IsComplete() const {
  if (mInfo->have_input_user_timecode && !mUserTimecodeSet) return false;
  if (mPictureData.GetSize() != mInfo->picture_sample_size) return false;
  if (!mInfo->sound_channels.empty()) {
    // Without this test, tracks that have received nothing would match the unknown count of 0.
    if (mSoundSampleCount == 0) return false;
    for (const auto &entry : mSoundChannelSampleCount) {
      if (entry.second != mSoundSampleCount) return false;
    }
  }
  return true;
}

// Judges one track alone, leaving out the user timecode and the other tracks, which lets each
// track move on to the next package by itself. An index that is neither the picture nor a
// registered sound track gives false.
bool D10ContentPackage::IsComplete(uint32_t track_index) const {
  if (track_index == mInfo->picture_track_index) return mPictureData.GetSize() == mInfo->picture_sample_size;
  auto it = mSoundChannelSampleCount.find(track_index);
  return it != mSoundChannelSampleCount.end() && mSoundSampleCount != 0 && it->second == mSoundSampleCount;
}

// Returns how many samples the package took, which may be fewer than offered; the caller places
// the rest in following packages.
uint32_t D10ContentPackage::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size,
                                         uint32_t num_samples) {
  // One picture sample is a whole frame, so a call takes one and leaves any further frames in data
  // for later packages.
  if (track_index == mInfo->picture_track_index) {
    KIV_CHECK(size >= mInfo->picture_sample_size);
    mPictureData.CopyBytes(data, mInfo->picture_sample_size);
    return 1;
  }

  KIV_ASSERT(mSoundChannelSampleCount.find(track_index) != mSoundChannelSampleCount.end());
  // While the offset is unknown, the first call for the package defines its sample count, and the
  // other tracks must bring the same number. Each call therefore has to hold exactly one frame's
  // worth of sound.
  if (!mInfo->sound_sequence_offset_set) {
    if (mSoundSampleCount == 0)
      mSoundSampleCount = num_samples;
    else
      KIV_CHECK(num_samples == mSoundSampleCount);
  } else {
    KIV_ASSERT(mSoundSampleCount > 0);
  }

  uint32_t &written = mSoundChannelSampleCount[track_index];
  // Takes no more than the package still lacks. With 1602 needed, 1000 written and 1000 offered,
  // 602 are taken and 398 remain for the next package.
  uint32_t write_num_samples = mSoundSampleCount - written;
  if (write_num_samples > num_samples) write_num_samples = num_samples;
  const D10SoundChannelInfo &channels = mInfo->sound_channels[track_index];
  // The size is checked against the samples taken here, not against all those offered.
  KIV_CHECK(size >= write_num_samples * mInfo->sound_ch_sample_size * mInfo->sound_channels[track_index].count);

  CopySoundSamples(channels, written, data, write_num_samples);
  written += write_num_samples;
  return write_num_samples;
}

void D10ContentPackage::CopySoundSamples(const D10SoundChannelInfo &channels, uint32_t start, const uint8_t *data,
                                         uint32_t num_samples) {
  // only channels flagged valid and not muted carry audio
  uint8_t write_flags = channel_valid_flags(mInfo) & ~mInfo->mute_sound_flags;
  uint8_t written[8];
  uint8_t written_count = 0;
  for (uint8_t l = 0; l < channels.count; l++) {
    // Collects the track's own channel positions, not output channels. For 2 channels from index 2
    // with channel 3 muted, written holds only 0.
    if (write_flags & (1 << (channels.index + l))) written[written_count++] = l;
  }
  // Continues behind the samples already placed: a start of 1000 gives byte 4 + 1000 * 32 = 32004.
  uint8_t *out = mSoundData.GetBytes() + AES3_HEADER_SIZE + start * AES3_SAMPLE_SIZE;
  // Registration admits only 2 or 3 bytes per channel sample, so the other branch means 16 bits.
  if (mInfo->sound_ch_sample_size == 3)
    copy_aes3_samples<true>(data, 3, channels, written, written_count, out, num_samples);
  else
    copy_aes3_samples<false>(data, mInfo->sound_ch_sample_size, channels, written, written_count, out, num_samples);
}

void D10ContentPackage::WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size) {
  KIV_ASSERT(track_index == mInfo->picture_track_index);
  uint32_t size = dba_get_total_size(data_array, array_size);
  // The gathered pieces must make up exactly one frame, whereas WriteSamples accepts a larger
  // buffer and takes the frame from its start.
  KIV_CHECK(size == mInfo->picture_sample_size);
  mPictureData.Allocate(size);
  dba_copy_data(mPictureData.GetBytes(), size, data_array, array_size);
  mPictureData.SetSize(size);
}

void D10ContentPackage::Write(klvobj::File *mxf_file) {
  KIV_ASSERT(IsComplete());
  KIV_ASSERT(mInfo->sound_sequence_offset_set);

  // Worked out again because Reset may have run before the offset was known.
  mSoundSequenceIndex =
      (uint32_t)((mPosition + mInfo->sound_sequence_offset) % (int64_t)mInfo->sound_sample_sequence.size());
  if (!mInfo->sound_channels.empty()) {
    // The count taken from the input must be the one that the sequence demands at this position.
    KIV_ASSERT(mSoundSampleCount == mInfo->sound_sample_sequence[mSoundSequenceIndex]);
  } else {
    // Without sound tracks no input has set the count, so the sequence decides how much silence is
    // written.
    mSoundSampleCount = mInfo->sound_sample_sequence[mSoundSequenceIndex];
  }

  uint32_t sound_size = AES3_HEADER_SIZE + AES3_SAMPLE_SIZE * mSoundSampleCount;
  // Cuts the buffer, sized for the longest frame, to this one: 1601 samples use 51236 bytes where
  // 1602 use 51268.
  mSoundData.SetSize(sound_size);
  uint8_t *header = mSoundData.GetBytes();
  header[0] = (uint8_t)(mSoundSequenceIndex & 0x07);
  // The sample count is stored low byte first: 1602 is 0x642 and becomes 0x42, 0x06.
  header[1] = (uint8_t)(mSoundSampleCount & 0xff);
  header[2] = (uint8_t)(mSoundSampleCount >> 8);

  uint32_t size = WriteSystemItem(mxf_file);
  // Fills the system item up to its fixed size, because the element offsets from PrepareWrite
  // count on the picture starting there.
  mxf_file->writeFill(mInfo->system_item.GetItemSize() - size);

  write_content_package_element(mxf_file, &PICTURE_ELEMENT_KEY, D10_LLEN, mPictureData.GetBytes(),
                                mPictureData.GetSize(), mInfo->picture_item_size, "picture", mPosition);
  write_content_package_element(mxf_file, &SOUND_ELEMENT_KEY, D10_LLEN, mSoundData.GetBytes(), mSoundData.GetSize(),
                                mInfo->sound_item_size, "sound", mPosition);
}

uint32_t D10ContentPackage::WriteSystemItem(klvobj::File *mxf_file) {
  return mInfo->system_item.WritePackAndSet(mxf_file, mPosition,
                                            mInfo->have_input_user_timecode ? &mUserTimecode : nullptr);
}

D10ContentPackageManager::D10ContentPackageManager(mxfRational frame_rate) : mInfo(frame_rate), mContentPackageSize(0) {
  KIV_CHECK(frame_rate == FRAME_RATE_25 || frame_rate == FRAME_RATE_2997);
  // This sequence stays in use when no sound track is registered; the first registered track
  // replaces it with its own.
  KIV_CHECK(get_sample_sequence(frame_rate, SAMPLING_RATE_48K, &mInfo.sound_sample_sequence));
  // At 48 kHz a 25 Hz frame lasts exactly 1920 samples. A 29.97 Hz frame averages 1601.6, so its
  // longest frame has 1602.
  mInfo.max_sound_sample_count = mInfo.is_25hz ? 1920 : 1602;
}

void D10ContentPackageManager::SetSoundSequenceOffset(uint8_t offset) {
  // Repeating the same offset is allowed, changing it is not.
  KIV_CHECK(!mInfo.sound_sequence_offset_set || offset == mInfo.sound_sequence_offset);
  mInfo.sound_sequence_offset = offset;
  mInfo.sound_sequence_offset_set = true;
}

void D10ContentPackageManager::SetStartTimecode(Timecode start_timecode) {
  mInfo.system_item.SetStartTimecode(
      SystemItemWriter::StartTimecodeAtRate(start_timecode, mInfo.system_item.GetFrameRate()));
}

void D10ContentPackageManager::RegisterMPEGTrackElement(uint32_t track_index, uint32_t sample_size) {
  mInfo.picture_track_index = track_index;
  mInfo.picture_sample_size = sample_size;
}

// All sound tracks fill one buffer under one sequence, so later tracks must match the first in
// sample size and sequence, and no two may claim the same output channel.
void D10ContentPackageManager::RegisterPCMTrackElement(uint32_t track_index, uint8_t output_channel_index,
                                                       std::vector<uint32_t> sample_sequence,
                                                       uint32_t input_sample_size, uint32_t channel_count) {
  KIV_CHECK(channel_count > 0);
  KIV_CHECK(output_channel_index + channel_count <= 8);
  // Five frames at 29.97 Hz last 8008 samples, which do not divide evenly, so the counts vary over
  // a cycle of five; at 25 Hz one count is enough.
  KIV_CHECK((mInfo.is_25hz && sample_sequence.size() == 1) || (!mInfo.is_25hz && sample_sequence.size() == 5));
  // The size covers one sample of all the track's channels: 4 channels need 8 bytes at 16 bits or
  // 12 at 24 bits.
  KIV_CHECK(input_sample_size == 2 * channel_count || input_sample_size == 3 * channel_count);
  for (const auto &entry : mInfo.sound_channels) {
    const D10SoundChannelInfo &other = entry.second;
    // Two ranges overlap when each starts before the other ends. Channels 2 and 3 clash with a new
    // pair from 3 (3 < 4 and 2 < 5) but not with one from 4.
    if (output_channel_index < other.index + other.count && other.index < output_channel_index + channel_count)
      KIV_THROW("Duplicate AES-3 channel indexes");
  }

  if (mInfo.sound_channels.empty()) {
    mInfo.sound_sample_sequence = sample_sequence;
    mInfo.sound_ch_sample_size = input_sample_size / channel_count;
    for (uint32_t count : sample_sequence) {
      // The maximum can only grow from its constructor value, so the check below refuses a
      // sequence with a longer frame.
      if (count > mInfo.max_sound_sample_count) mInfo.max_sound_sample_count = count;
    }
    // clang-format off
    KIV_CHECK((mInfo.is_25hz && mInfo.max_sound_sample_count == 1920) || (!mInfo.is_25hz && mInfo.max_sound_sample_count == 1602));
    // clang-format on
  } else {
    KIV_CHECK(input_sample_size / channel_count == mInfo.sound_ch_sample_size);
    KIV_CHECK(sample_sequence.size() == mInfo.sound_sample_sequence.size());
    for (size_t i = 0; i < sample_sequence.size(); i++) KIV_CHECK(mInfo.sound_sample_sequence[i] == sample_sequence[i]);
  }

  D10SoundChannelInfo info;
  info.index = output_channel_index;
  info.count = (uint8_t)channel_count;
  mInfo.sound_channels[track_index] = info;
}

// Fixes the sizes and offsets of the package, so it has to follow the registration of the tracks
// and come before the first write to the file.
void D10ContentPackageManager::PrepareWrite() {
  if (mInfo.picture_track_index == (uint32_t)(-1)) KIV_THROW("Require video track for D10 MXF");

  mInfo.picture_item_size =
      (uint32_t)get_kag_aligned_size(16 + D10_LLEN + mInfo.picture_sample_size, KAG_SIZE, D10_LLEN);
  // Sized for the longest frame, so packages of 1601 and 1602 samples take the same space and
  // their positions in the file can be calculated.
  mInfo.sound_item_size = (uint32_t)get_kag_aligned_size(
      16 + D10_LLEN + AES3_HEADER_SIZE + AES3_SAMPLE_SIZE * mInfo.max_sound_sample_count, KAG_SIZE, D10_LLEN);

  mElementOffsets.clear();
  // The offsets are those of the system, picture and sound items, in writing order.
  mElementOffsets.push_back(0);
  uint32_t system_item_size = mInfo.system_item.GetItemSize();
  mElementOffsets.push_back(system_item_size);
  mElementOffsets.push_back(system_item_size + mInfo.picture_item_size);
  mContentPackageSize = system_item_size + mInfo.picture_item_size + mInfo.sound_item_size;

  if (mInfo.sound_sequence_offset_set) {
    // Reduces a preset offset to one cycle: 7 in a five-step sequence becomes 2, and
    // SetSoundSequenceOffset then accepts only 2.
    mInfo.sound_sequence_offset = (uint8_t)(mInfo.sound_sequence_offset % mInfo.sound_sample_sequence.size());
  } else if (mInfo.sound_sample_sequence.size() == 1 || mInfo.sound_channels.empty()) {
    // A one-step sequence has no other offset, and without sound tracks there is no input to find
    // one from. In the remaining case the offset stays open until the sound samples settle it.
    mInfo.sound_sequence_offset = 0;
    mInfo.sound_sequence_offset_set = true;
  }
}

void D10ContentPackageManager::WriteUserTimecode(Timecode user_timecode) {
  KIV_ASSERT(mInfo.have_input_user_timecode);
  // Timecodes are handed out in order, to the first package without one; a new package is made
  // when all have theirs.
  size_t i = mContentPackages.FindFirstNot([](const D10ContentPackage &cp) { return cp.HaveUserTimecode(); });
  if (i == mContentPackages.size()) CreateContentPackage();
  mContentPackages[i]->SetUserTimecode(user_timecode);
}

void D10ContentPackageManager::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size,
                                            uint32_t num_samples) {
  KIV_ASSERT(data && size && num_samples);

  uint32_t input_sample_size;
  if (track_index == mInfo.picture_track_index) {
    input_sample_size = mInfo.picture_sample_size;
  } else {
    auto it = mInfo.sound_channels.find(track_index);
    KIV_ASSERT(it != mInfo.sound_channels.end());
    input_sample_size = mInfo.sound_ch_sample_size * it->second.count;
  }
  // in 64 bits, so that a large sample count cannot wrap past the check
  if ((uint64_t)input_sample_size * num_samples > size)
    KIV_THROW("'%s' check failed", "size >= input_sample_size * num_samples");

  // the sizes of the placed samples stay within size, as checked
  mContentPackages.SpreadSamples(
      GetCurrentContentPackage(track_index), num_samples, true, [this] { CreateContentPackage(); },
      [&](D10ContentPackage &cp, uint32_t num_done, uint32_t num_remaining) {
        // Skips the input that earlier packages have already taken; the value returned by the
        // package tells how far this one got.
        uint32_t done_size = num_done * input_sample_size;
        return cp.WriteSamples(track_index, data + done_size, size - done_size, num_remaining);
      });
}

void D10ContentPackageManager::WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size) {
  KIV_ASSERT(track_index == mInfo.picture_track_index);
  size_t i = GetCurrentContentPackage(track_index);
  if (i == mContentPackages.size()) CreateContentPackage();
  mContentPackages[i]->WriteSample(track_index, data_array, array_size);
}

// Gives 4 or 8, not the exact number of channels. A track of 3 channels from index 2 reaches
// channel 4, bit 0x10, which makes the result 8.
uint8_t D10ContentPackageManager::GetSoundChannelCount() const {
  uint8_t flags = mInfo.mute_sound_flags;
  for (const auto &entry : mInfo.sound_channels) flags |= (uint8_t)(1 << (entry.second.index + entry.second.count - 1));
  flags &= ~mInfo.invalid_sound_flags;
  return (flags & 0xf0) ? 8 : 4;
}

// Counts the packages already written and the complete ones at the front of the queue. A complete
// package behind an incomplete one does not count, as it cannot be written yet.
int64_t D10ContentPackageManager::GetDuration() const {
  int64_t duration = mContentPackages.GetPosition();
  for (const D10ContentPackage *cp : mContentPackages) {
    if (!cp->IsComplete()) break;
    duration++;
  }
  return duration;
}

// Sound packages also wait for the offset, since Write needs it to place the frame in the
// sequence. Without sound tracks PrepareWrite has already set it.
bool D10ContentPackageManager::HaveContentPackage() const {
  return !mContentPackages.empty() && mContentPackages.front()->IsComplete() &&
         (mInfo.sound_channels.empty() || mInfo.sound_sequence_offset_set);
}

void D10ContentPackageManager::WriteNextContentPackage(klvobj::File *mxf_file) {
  KIV_ASSERT(HaveContentPackage());
  D10ContentPackage *cp = mContentPackages.front();
  cp->Write(mxf_file);
  mContentPackages.PopWrittenFront();
}

void D10ContentPackageManager::SettleSoundSequenceOffset() {
  if (!mInfo.sound_sequence_offset_set) CheckSoundSequenceOffset(true);
}

void D10ContentPackageManager::FinalWrite(klvobj::File *mxf_file) {
  // Must come before the loop: with the offset still open, HaveContentPackage would hold back
  // every package with sound. The loop stops at the first incomplete package and leaves it
  // unwritten.
  SettleSoundSequenceOffset();
  while (HaveContentPackage()) WriteNextContentPackage(mxf_file);
}

void D10ContentPackageManager::CreateContentPackage() {
  // Tried before the new package is made, so that its Reset can already take the sample count from
  // the sequence if the offset is settled now.
  if (!mInfo.sound_sequence_offset_set) CheckSoundSequenceOffset(false);

  mContentPackages.Create([this](int64_t position) {
    D10ContentPackage *cp = new D10ContentPackage(&mInfo);
    cp->Reset(position);
    return cp;
  });
}

size_t D10ContentPackageManager::GetCurrentContentPackage(uint32_t track_index) const {
  return mContentPackages.FindFirstNot(
      [track_index](const D10ContentPackage &cp) { return cp.IsComplete(track_index); });
}

void D10ContentPackageManager::CheckSoundSequenceOffset(bool final_write) {
  const std::vector<uint32_t> &sequence = mInfo.sound_sample_sequence;
  auto count = [](const D10ContentPackage &cp) { return cp.GetSoundSampleCount(); };
  size_t offset = 0;
  // Compares the sample counts of the queued packages with the sequence. When this gives false the
  // offset stays open, and the next CreateContentPackage tries again.
  if (settle_sound_sequence_offset(mContentPackages, count, sequence, final_write, "Invalid D10 sound sample sequence",
                                   &offset)) {
    mInfo.sound_sequence_offset = (uint8_t)offset;
    mInfo.sound_sequence_offset_set = true;
    // the packages in progress take their place in the settled sequence
    for (size_t k = 0; k < mContentPackages.size(); k++) {
      // The front of the queue is at GetPosition, so package k stands k frames later: position 3,
      // k 1 and offset 2 in a five-step sequence give index 6 % 5 = 1.
      mContentPackages[k]->SetSoundSequenceIndex(
          (uint32_t)((mContentPackages.GetPosition() + k + offset) % sequence.size()));
    }
  }
}
