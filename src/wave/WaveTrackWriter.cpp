/*
 * Forwards a track's settings and samples to the shared writer, adding the track index or channel
 * offset that places them in the file. The rate and sample size live in the writer, so setting
 * them through one track sets them for all.
 */
#include "src/wave/WaveTrackWriter.h"

#include "src/common/KIVException.h"
#include "src/wave/WaveWriter.h"

using namespace kiv;

WaveTrackWriter::WaveTrackWriter(WaveWriter *writer, uint32_t track_index)
    : mWriter(writer), mTrackIndex(track_index), mChannelCount(1), mChannelOffset(0), mSampleCount(0) {}

void WaveTrackWriter::SetSamplingRate(mxfRational sampling_rate) { mWriter->SetSamplingRate(sampling_rate); }

void WaveTrackWriter::SetQuantizationBits(uint16_t bits) { mWriter->SetQuantizationBits(bits); }

// The writer picks the new count up in UpdateChannelCounts, which PrepareWrite also calls.
void WaveTrackWriter::SetChannelCount(uint16_t count) {
  KIV_CHECK(count > 0);
  mChannelCount = count;
}

void WaveTrackWriter::AddADMAudioID(const WaveCHNA::AudioID &audio_id) {
  WaveCHNA::AudioID file_audio_id = audio_id;
  // Index 0 marks an unused entry and stays so.
  if (audio_id.track_index != 0) {
    // With a channel offset of 2, track index 1 becomes 3 in the file.
    KIV_CHECK((uint32_t)audio_id.track_index + mChannelOffset <= UINT16_MAX);
    file_audio_id.track_index = (uint16_t)(audio_id.track_index + mChannelOffset);
  }
  mWriter->AddADMAudioID(file_audio_id);
}

void WaveTrackWriter::WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  mWriter->WriteSamples(mTrackIndex, data, size, num_samples);
}

uint32_t WaveTrackWriter::GetSampleSize() const { return (uint32_t)mChannelCount * mWriter->GetChannelBlockAlign(); }

mxfRational WaveTrackWriter::GetSamplingRate() const { return mWriter->GetSamplingRate(); }

int64_t WaveTrackWriter::GetDuration() const { return mWriter->GetDuration(); }
