#ifndef KIV_APPS_WRITERS_OUTPUT_TRACK_H_
#define KIV_APPS_WRITERS_OUTPUT_TRACK_H_

#include <cstdint>
#include <map>
#include <vector>

#include "apps/writers/InputTrack.h"
#include "mxf/mxf_types.h"
#include "src/common/ByteArray.h"

namespace kiv {

class ClipWriterTrack;
class EssenceFilter;

// The sound settings of an output track, taken from its first sound input; a value is applied
// only when its flag says it was given.
class OutputTrackSoundInfo {
 public:
  void Copy(const OutputTrackSoundInfo &from) { *this = from; }

  mxfRational sampling_rate = {0, 1};
  uint32_t bits_per_sample = 0;
  bool locked = false;
  bool locked_set = false;
  int8_t audio_ref_level = 0;
  bool audio_ref_level_set = false;
  int8_t dial_norm = 0;
  bool dial_norm_set = false;
  mxfRational ref_image_edit_rate = {0, 0};
  bool ref_image_edit_rate_set = false;
  int8_t ref_audio_align_level = 0;
  bool ref_audio_align_level_set = false;
};

// One track of the clip. It gathers the channels of one edit unit from its inputs into one
// interleaved buffer (channels without an input stay silent) and writes the edit unit to its
// clip writer track once every input channel has delivered.
class OutputTrack {
 public:
  explicit OutputTrack(ClipWriterTrack *clip_track);
  ~OutputTrack();
  OutputTrack(const OutputTrack &) = delete;
  OutputTrack &operator=(const OutputTrack &) = delete;

  void AddInput(InputTrack *input_track, uint32_t input_channel_index, uint32_t output_channel_index);
  void AddSilenceChannel(uint32_t output_channel_index);

  void SetPhysSrcTrackIndex(uint32_t index) { mPhysSrcTrackIndex = index; }
  uint32_t GetPhysSrcTrackIndex() const { return mPhysSrcTrackIndex; }

  void SetSkipPrecharge(int64_t count) { mRemSkipPrecharge = count; }
  int64_t SkipPrecharge(int64_t num_read);

  // Takes ownership; the filter held before is deleted.
  void SetFilter(EssenceFilter *filter);

  bool IsSilenceTrack() const;
  OutputTrackSoundInfo *GetSoundInfo();
  InputTrack *GetFirstInputTrack() const;
  // The input channel of each output channel that has one, in output channel order.
  struct ChannelInput {
    uint32_t output_channel_index;
    InputTrack *input_track;
    uint32_t input_channel_index;
  };
  std::vector<ChannelInput> GetChannelInputs() const;

  // True when every channel comes from the input track, channel n from its channel n, the input
  // has no other channels and its samples are as wide as the track's: its interleaved samples
  // are then the edit unit as they stand.
  bool TakesAllChannels(const InputTrack *input_track, uint32_t input_channel_count,
                        uint32_t input_channel_sample_size) const;
  // One input channel's samples of the current edit unit; data may be null for padding.
  void WriteSamples(uint32_t output_channel_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  // The whole edit unit from the input that TakesAllChannels.
  void WriteInterleavedSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WritePaddingSamples(uint32_t output_channel_index, uint32_t num_samples);
  // One edit unit of a track without inputs.
  void WriteSilenceSamples(uint32_t num_samples);

  ClipWriterTrack *GetClipTrack() const { return mClipTrack; }
  uint32_t GetChannelCount() const { return mChannelCount; }
  bool HaveInputs() const { return !mInputMaps.empty(); }

 private:
  class InputMap {
   public:
    InputTrack *input_track = nullptr;
    uint32_t input_channel_index = 0;
    bool have_sample_data = false;
  };

  bool IsSound() const;
  // The buffer holds size bytes; with zero, every one of them is 0.
  void PrepareBuffer(uint64_t size, bool zero);
  void WriteUnit(uint8_t *data, uint32_t size, uint32_t num_samples);

  ClipWriterTrack *mClipTrack;
  std::map<uint32_t, InputMap> mInputMaps;
  uint32_t mChannelCount;
  uint32_t mPhysSrcTrackIndex;
  int64_t mRemSkipPrecharge;
  EssenceFilter *mFilter;
  ByteArray mSampleBuffer;
  uint32_t mNumSamples;
  size_t mHaveSampleDataCount;
  OutputTrackSoundInfo mSoundInfo;
};

}  // namespace kiv

#endif
