#ifndef KIV_D10_CONTENT_PACKAGE_H_
#define KIV_D10_CONTENT_PACKAGE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/ByteArray.h"
#include "src/common/CDataBuffer.h"
#include "src/common/Timecode.h"
#include "src/writer_helper/ContentPackageQueue.h"
#include "src/writer_helper/SystemItemWriter.h"

namespace klvobj {
class File;
}

namespace kiv {

struct D10SoundChannelInfo {
  uint8_t index;  // first AES-3 channel, 0-7
  uint8_t count;
};

// The settings shared by every content package of one file.
struct D10ContentPackageInfo {
  explicit D10ContentPackageInfo(mxfRational frame_rate);

  bool is_25hz;
  // the essence container label, the start timecode and the item size
  SystemItemWriter system_item;
  uint8_t mute_sound_flags;
  uint8_t invalid_sound_flags;
  bool have_input_user_timecode;
  uint32_t picture_track_index;
  uint32_t picture_sample_size;
  std::map<uint32_t, D10SoundChannelInfo> sound_channels;
  std::vector<uint32_t> sound_sample_sequence;
  bool sound_sequence_offset_set;
  uint8_t sound_sequence_offset;
  uint32_t max_sound_sample_count;
  uint32_t sound_ch_sample_size;
  uint32_t picture_item_size;
  uint32_t sound_item_size;
};

// One frame: system item, D-10 picture element and the eight-channel AES3 element.
class D10ContentPackage {
 public:
  explicit D10ContentPackage(D10ContentPackageInfo *info);

  void Reset(int64_t position);

  void SetUserTimecode(Timecode timecode);
  bool HaveUserTimecode() const { return mUserTimecodeSet; }

  bool IsComplete() const;
  bool IsComplete(uint32_t track_index) const;

  uint32_t WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size);

  void Write(klvobj::File *mxf_file);
  uint32_t WriteSystemItem(klvobj::File *mxf_file);

  uint32_t GetSoundSampleCount() const { return mSoundSampleCount; }
  void SetSoundSampleCount(uint32_t count) { mSoundSampleCount = count; }
  void SetSoundSequenceIndex(uint32_t index) { mSoundSequenceIndex = index; }

 private:
  void CopySoundSamples(const D10SoundChannelInfo &channels, uint32_t start, const uint8_t *data, uint32_t num_samples);

  D10ContentPackageInfo *mInfo;
  Timecode mUserTimecode;
  bool mUserTimecodeSet;
  ByteArray mPictureData;
  ByteArray mSoundData;
  std::map<uint32_t, uint32_t> mSoundChannelSampleCount;
  uint32_t mSoundSequenceIndex;
  uint32_t mSoundSampleCount;
  int64_t mPosition;
};

// Collects what the tracks write into content packages, which may fill out of order, and writes
// them in frame order as soon as they are complete.
class D10ContentPackageManager {
 public:
  static const size_t MAX_CONTENT_PACKAGES = 250;

  explicit D10ContentPackageManager(mxfRational frame_rate);

  void SetEssenceContainerUL(mxfUL label) { mInfo.system_item.SetEssenceContainerLabel(label); }
  void SetMuteSoundFlags(uint8_t flags) { mInfo.mute_sound_flags = flags; }
  void SetInvalidSoundFlags(uint8_t flags) { mInfo.invalid_sound_flags = flags; }
  void SetHaveInputUserTimecode(bool enable) { mInfo.have_input_user_timecode = enable; }
  void SetSoundSequenceOffset(uint8_t offset);
  void SetStartTimecode(Timecode start_timecode);

  void RegisterMPEGTrackElement(uint32_t track_index, uint32_t sample_size);
  void RegisterPCMTrackElement(uint32_t track_index, uint8_t output_channel_index,
                               std::vector<uint32_t> sample_sequence, uint32_t input_sample_size,
                               uint32_t channel_count);

  void PrepareWrite();

  void WriteUserTimecode(Timecode user_timecode);
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size);

  uint8_t GetSoundChannelCount() const;
  uint32_t GetContentPackageSize() const { return mContentPackageSize; }
  const std::vector<uint32_t> &GetElementOffsets() const { return mElementOffsets; }
  bool HaveSoundSequenceOffset() const { return mInfo.sound_sequence_offset_set; }
  uint8_t GetSoundSequenceOffset() const { return mInfo.sound_sequence_offset; }
  const D10ContentPackageInfo &GetInfo() const { return mInfo; }

  int64_t GetDuration() const;
  bool HaveContentPackage() const;
  void WriteNextContentPackage(klvobj::File *mxf_file);
  // Works out a sound sequence offset that is still open from what the packages hold now.
  void SettleSoundSequenceOffset();
  void FinalWrite(klvobj::File *mxf_file);

 private:
  void CreateContentPackage();
  // The first package in progress that this track has not filled.
  size_t GetCurrentContentPackage(uint32_t track_index) const;
  void CheckSoundSequenceOffset(bool final_write);

  D10ContentPackageInfo mInfo;
  std::vector<uint32_t> mElementOffsets;
  uint32_t mContentPackageSize;
  ContentPackageQueue<D10ContentPackage, MAX_CONTENT_PACKAGES> mContentPackages;
};

}  // namespace kiv

#endif
