/*
 * Holds the per-channel-group settings and the frame buffer of a track, and hands every positional
 * call to the shared reader. A read or seek through one track therefore moves all tracks of that
 * reader together.
 */
#include "src/wave/WaveTrackReader.h"

#include "src/wave/WaveReader.h"

using namespace kiv;

// The format values are copied here, so the reader must have parsed its format before it makes
// tracks.
WaveTrackReader::WaveTrackReader(WaveReader *reader, uint16_t channel_index, uint16_t channel_count)
    : mReader(reader),
      mChannelIndex(channel_index),
      mSamplingRate(reader->GetSamplingRate()),
      mChannelCount(channel_count),
      mQuantizationBits(reader->GetQuantizationBits()),
      mChannelBlockAlign(reader->GetChannelBlockAlign()),
      mBlockAlign((uint16_t)(channel_count * reader->GetChannelBlockAlign())),
      mEnabled(true),
      mFrameBuffer(new DefaultFrameBuffer()),
      mOwnFrameBuffer(true) {}

WaveTrackReader::~WaveTrackReader() {
  if (mOwnFrameBuffer) delete mFrameBuffer;
}

void WaveTrackReader::SetFrameBuffer(FrameBuffer *frame_buffer, bool take_ownership) {
  // Passing the buffer already in use keeps it alive and changes just the ownership flag.
  if (mOwnFrameBuffer && frame_buffer != mFrameBuffer) delete mFrameBuffer;
  mFrameBuffer = frame_buffer;
  mOwnFrameBuffer = take_ownership;
}

uint32_t WaveTrackReader::Read(uint32_t num_samples) { return mReader->Read(num_samples); }

void WaveTrackReader::Seek(int64_t position) { mReader->Seek(position); }

int64_t WaveTrackReader::GetPosition() const { return mReader->GetPosition(); }

int64_t WaveTrackReader::GetDuration() const { return mReader->GetDuration(); }
