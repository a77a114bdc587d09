/*
 * Gathers samples for a clip writer track one edit unit at a time. Channels are registered first,
 * with AddInput or AddSilenceChannel; WriteSamples then takes one call per input channel,
 * interleaves into mSampleBuffer and, on the last call, passes the unit to WriteUnit, which
 * applies the filter if one is set. mNumSamples and mHaveSampleDataCount describe the unit in
 * progress and return to zero once it is written. WriteInterleavedSamples and WriteSilenceSamples
 * skip the gathering, for an input that already matches the track and for a track without inputs.
 */
#include "apps/writers/OutputTrack.h"

#include <cstring>

#include "src/clip_writer/ClipWriterTrack.h"
#include "src/common/EssenceType.h"
#include "src/common/KIVException.h"
#include "src/essence_parser/EssenceFilter.h"
#include "src/essence_parser/SoundConversion.h"

using namespace std;
using namespace kiv;

OutputTrack::OutputTrack(ClipWriterTrack *clip_track)
    : mClipTrack(clip_track),
      mChannelCount(0),
      mPhysSrcTrackIndex(0),
      mRemSkipPrecharge(0),
      mFilter(nullptr),
      mNumSamples(0),
      mHaveSampleDataCount(0) {}

OutputTrack::~OutputTrack() { delete mFilter; }

void OutputTrack::AddInput(InputTrack *input_track, uint32_t input_channel_index, uint32_t output_channel_index) {
  KIV_ASSERT(mInputMaps.count(output_channel_index) == 0);
  InputMap &input_map = mInputMaps[output_channel_index];
  input_map.input_track = input_track;
  input_map.input_channel_index = input_channel_index;
  // The count follows the highest index: inputs on channels 0 and 3 give 4 channels, with 1 and 2
  // silent.
  if (output_channel_index + 1 > mChannelCount) mChannelCount = output_channel_index + 1;
  // only sound inputs share an output track
  KIV_ASSERT(mChannelCount == 1 || input_track->GetDataDef() == MXF_SOUND_DDEF);
}

// A silence channel gets no entry in mInputMaps, so WriteSamples does not wait for it and its
// bytes keep the zeros of the prepared buffer.
void OutputTrack::AddSilenceChannel(uint32_t output_channel_index) {
  KIV_ASSERT(mInputMaps.count(output_channel_index) == 0);
  if (output_channel_index + 1 > mChannelCount) mChannelCount = output_channel_index + 1;
}

int64_t OutputTrack::SkipPrecharge(int64_t num_read) {
  KIV_ASSERT(mRemSkipPrecharge >= num_read);
  mRemSkipPrecharge -= num_read;
  return mRemSkipPrecharge;
}

void OutputTrack::SetFilter(EssenceFilter *filter) {
  delete mFilter;
  mFilter = filter;
}

bool OutputTrack::IsSound() const {
  return convert_essence_type_to_data_def(mClipTrack->GetEssenceType()) == MXF_SOUND_DDEF;
}

bool OutputTrack::IsSilenceTrack() const { return mInputMaps.empty() && IsSound(); }

OutputTrackSoundInfo *OutputTrack::GetSoundInfo() { return IsSound() ? &mSoundInfo : nullptr; }

vector<OutputTrack::ChannelInput> OutputTrack::GetChannelInputs() const {
  vector<ChannelInput> inputs;
  for (const auto &entry : mInputMaps)
    inputs.push_back({entry.first, entry.second.input_track, entry.second.input_channel_index});
  return inputs;
}

InputTrack *OutputTrack::GetFirstInputTrack() const {
  KIV_ASSERT(!mInputMaps.empty());
  return mInputMaps.begin()->second.input_track;
}

void OutputTrack::PrepareBuffer(uint64_t size, bool zero) {
  KIV_CHECK(size <= UINT32_MAX);
  if (mSampleBuffer.GetAllocatedSize() < size) {
    mSampleBuffer.SetSize(0);
    mSampleBuffer.Allocate((uint32_t)size);  // zero-filled
    zero = false;
  }
  mSampleBuffer.SetSize((uint32_t)size);
  // Only a reused buffer arrives here with zero still set; the last unit's samples would otherwise
  // remain in channels that get no data.
  if (zero) memset(mSampleBuffer.GetBytes(), 0, (size_t)size);
}

bool OutputTrack::TakesAllChannels(const InputTrack *input_track, uint32_t input_channel_count,
                                   uint32_t input_channel_sample_size) const {
  // a filter may change the bytes in place, and these are the reader's
  if (!IsSound() || mFilter || mChannelCount != input_channel_count || mInputMaps.size() != mChannelCount) return false;
  // A 2-channel track with 6-byte samples matches an input with 3 bytes per channel, not one with
  // 2.
  if (mClipTrack->GetSampleSize() != mChannelCount * input_channel_sample_size) return false;
  for (const auto &entry : mInputMaps) {
    if (entry.second.input_track != input_track || entry.second.input_channel_index != entry.first) return false;
  }
  return true;
}

void OutputTrack::WriteInterleavedSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(mHaveSampleDataCount == 0 && !mFilter);
  KIV_CHECK(num_samples > 0);
  KIV_CHECK((uint64_t)mClipTrack->GetSampleSize() * num_samples <= size);
  mClipTrack->WriteSamples(data, size, num_samples);
}

void OutputTrack::WriteSamples(uint32_t output_channel_index, const uint8_t *data, uint32_t size,
                               uint32_t num_samples) {
  // Without inputs there is no entry to look up and nothing to gather, so the data goes straight
  // to the clip track.
  if (mInputMaps.empty()) {
    mClipTrack->WriteSamples(data, size, num_samples);
    return;
  }

  KIV_CHECK(num_samples > 0);
  if (mNumSamples == 0)
    mNumSamples = num_samples;
  else
    KIV_CHECK(mNumSamples == num_samples);

  InputMap &input_map = mInputMaps.at(output_channel_index);
  // An input may not deliver a channel twice within one unit, so the inputs have to advance in
  // step.
  KIV_ASSERT(!input_map.have_sample_data);

  // The sample size covers all channels: 2 channels of 3 bytes and 1920 samples make 6 * 1920 =
  // 11520 bytes.
  uint64_t unit_size = (uint64_t)mClipTrack->GetSampleSize() * num_samples;
  if (mChannelCount < 2) {
    if (!data) PrepareBuffer(unit_size, false);
  } else {
    // Cleared for the first channel of the unit only; clearing later would erase channels already
    // interleaved.
    if (mHaveSampleDataCount == 0) PrepareBuffer(unit_size, true);
    if (data) {
      // the container width of one channel sample, so that 20-bit audio interleaves as 24 bits
      uint32_t bits_per_sample = (mClipTrack->GetSampleSize() / mChannelCount) * 8;
      interleave_audio(data, size, bits_per_sample, (uint16_t)mChannelCount, (uint16_t)output_channel_index,
                       mSampleBuffer.GetBytes(), mSampleBuffer.GetSize());
    }
  }

  input_map.have_sample_data = true;
  mHaveSampleDataCount++;
  if (mHaveSampleDataCount < mInputMaps.size()) return;

  // A single channel is written from the caller's memory without a copy, so an in-place filter
  // changes the caller's bytes.
  if (mChannelCount < 2 && data)
    WriteUnit((uint8_t *)data, size, mNumSamples);
  else
    WriteUnit(mSampleBuffer.GetBytes(), mSampleBuffer.GetSize(), mNumSamples);

  mNumSamples = 0;
  mHaveSampleDataCount = 0;
  for (auto &entry : mInputMaps) entry.second.have_sample_data = false;
}

void OutputTrack::WritePaddingSamples(uint32_t output_channel_index, uint32_t num_samples) {
  WriteSamples(output_channel_index, nullptr, 0, num_samples);
}

void OutputTrack::WriteSilenceSamples(uint32_t num_samples) {
  KIV_ASSERT(mInputMaps.empty());
  PrepareBuffer((uint64_t)mClipTrack->GetSampleSize() * num_samples, false);
  WriteUnit(mSampleBuffer.GetBytes(), mSampleBuffer.GetSize(), num_samples);
}

void OutputTrack::WriteUnit(uint8_t *data, uint32_t size, uint32_t num_samples) {
  if (!mFilter) {
    mClipTrack->WriteSamples(data, size, num_samples);
  } else if (mFilter->SupportsInPlaceFilter()) {
    mFilter->Filter(data, size);
    mClipTrack->WriteSamples(data, size, num_samples);
  } else {
    uint8_t *out_data = nullptr;
    uint32_t out_size = 0;
    mFilter->Filter(data, size, &out_data, &out_size);
    // The filter's output array belongs to this method and is freed whether or not the write
    // throws.
    try {
      mClipTrack->WriteSamples(out_data, out_size, num_samples);
    } catch (...) {
      delete[] out_data;
      throw;
    }
    delete[] out_data;
  }
}
