/*
 * Writes PCM tracks into one interleaved WAVE file, as RIFF or, when the sizes need 64 bits, as
 * RF64 or BW64. PrepareWrite must follow the track and chunk setup: it fixes the channel layout,
 * writes the header and remembers the file positions that will need patching. WriteSamples then
 * writes a single track straight through, while several tracks meet in a queue of segments that
 * leave in order once all channels have filled them. CompleteWrite flushes what is left and
 * corrects the sizes, turning the file into the 64-bit form if it outgrew RIFF.
 */
#include "src/wave/WaveWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"

using namespace kiv;

namespace {

// Segments are no longer made once this much is held for tracks that lag behind.
const uint32_t MAX_BUFFER_SIZE = 50000000;

// Three 64-bit sizes and a 32-bit zero, as WriteDS64 writes them: 3 * 8 + 4 = 28.
const uint32_t DS64_SIZE = 28;
const uint32_t FMT_SIZE = 16;
const uint32_t FACT_SIZE = 4;
// The form id, the JUNK or ds64 chunk, the fmt chunk and the data chunk header.
const int64_t MIN_RIFF_SIZE = 4 + (8 + DS64_SIZE) + (8 + FMT_SIZE) + 8;
// The largest value that the 32-bit RIFF size field can hold.
const int64_t MAX_RIFF_SIZE = 0xFFFFFFFFLL;
// Written in a 32-bit size field to say that the real value is in the ds64 chunk.
const uint32_t SIZE_IN_DS64 = 0xFFFFFFFF;

// Bytes a chunk takes in the file: 8 for id and size, the data, and a pad byte after odd data. A
// size of 5 gives 14, a size of 4 gives 12.
int64_t get_chunk_file_size(int64_t data_size) { return 8 + data_size + (data_size & 1); }

// The width is a template argument so that memcpy gets a constant size, which compilers can turn
// into plain moves in this per-sample loop.
template <uint32_t W>
void copy_slots(const uint8_t *in, uint8_t *out, uint32_t out_step, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    memcpy(out, in, W);
    in += W;
    out += out_step;
  }
}

// Copies count samples of width bytes each into slots out_step bytes apart.
void copy_into_slots(const uint8_t *in, uint32_t width, uint8_t *out, uint32_t out_step, uint32_t count) {
  switch (width) {
    case 1:
      copy_slots<1>(in, out, out_step, count);
      break;
    case 2:
      copy_slots<2>(in, out, out_step, count);
      break;
    case 3:
      copy_slots<3>(in, out, out_step, count);
      break;
    case 4:
      copy_slots<4>(in, out, out_step, count);
      break;
    case 6:
      copy_slots<6>(in, out, out_step, count);
      break;
    // Wider tracks take the general path, for example 8 channels of 3 bytes, which is 24 bytes per
    // sample.
    default:
      for (uint32_t i = 0; i < count; i++) memcpy(out + (size_t)i * out_step, in + (size_t)i * width, width);
      break;
  }
}

}  // namespace

std::string WaveWriter::GetBuiltinChunkListString() { return get_builtin_wave_chunk_list_string(); }

bool WaveWriter::IsBuiltinChunk(mxfRIFFChunkIDType id) { return is_builtin_wave_chunk(id); }

// A value of -1 in the set sample count and sizes means that nothing was announced. The rate and
// sample size start with defaults that the first setter call may replace.
WaveWriter::WaveWriter(WaveIO *output, bool take_ownership)
    : mOutput(output),
      mOwnOutput(take_ownership),
      mStartTimecodeSet(false),
      mSetSampleCount(-1),
      mBEXT(new WaveBEXT()),
      mCHNA(nullptr),
      mOwnCHNA(false),
      mSamplingRate(SAMPLING_RATE_48K),
      mSamplingRateSet(false),
      mQuantizationBits(16),
      mQuantizationBitsSet(false),
      mChannelCount(0),
      mChannelBlockAlign(2),
      mBlockAlign(0),
      mBufferSize(0),
      mSampleCount(0),
      mDS64FilePos(0),
      mBEXTFilePos(0),
      mDataFilePos(0),
      mFactFilePos(0),
      mUseRF64(false),
      mUseADM(false),
      mSetRIFFSize(-1),
      mSetDataSize(-1),
      mCHNAChunk(nullptr) {}

// Does not finish the file: without CompleteWrite, queued segments are dropped and the header
// keeps the sizes that PrepareWrite wrote.
WaveWriter::~WaveWriter() {
  if (mOwnCHNA) delete mCHNA;
  if (mOwnOutput) delete mOutput;
  for (auto &entry : mOwnedChunks) delete entry.second;
}

void WaveWriter::SetStartTimecode(Timecode start_timecode) {
  mStartTimecode = start_timecode;
  mStartTimecodeSet = true;
}

// Announces the length so that PrepareWrite can write final sizes at once. It does not limit what
// is written; CompleteWrite corrects a count that turns out different.
void WaveWriter::SetSampleCount(int64_t count) { mSetSampleCount = count; }

// The fmt chunk stores the rate as a whole number, hence the denominator of 1. Setting the same
// rate again is allowed, so each track may do it.
void WaveWriter::SetSamplingRate(mxfRational sampling_rate) {
  KIV_CHECK(sampling_rate.denominator == 1);
  KIV_CHECK(sampling_rate.numerator > 0);
  if (mSamplingRateSet && sampling_rate.numerator != mSamplingRate.numerator)
    KIV_THROW("Variable sampling rate not supported in wave writer");
  mSamplingRate = sampling_rate;
  mSamplingRateSet = true;
}

void WaveWriter::SetQuantizationBits(uint16_t bits) {
  KIV_CHECK(bits > 0 && bits <= 32);
  if (mQuantizationBitsSet && bits != mQuantizationBits)
    KIV_THROW("Variable quantization bits not supported in wave writer");
  mQuantizationBits = bits;
  mQuantizationBitsSet = true;
  // Samples take whole bytes: 16 bits give 2, while 20 and 24 bits both give 3.
  mChannelBlockAlign = (uint16_t)((bits + 7) / 8);
}

// The writer owns the track. Its index is its place in mTracks, and the order of creation is the
// order of the channels in the file.
WaveTrackWriter *WaveWriter::CreateTrack() {
  mTracks.emplace_back(new WaveTrackWriter(this, (uint32_t)mTracks.size()));
  return mTracks.back().get();
}

WaveTrackWriter *WaveWriter::GetTrack(uint32_t track_index) const {
  KIV_CHECK(track_index < mTracks.size());
  return mTracks[track_index].get();
}

// Lays the tracks side by side: channel counts of 2, 1 and 2 give offsets 0, 2 and 3 and a total
// of 5. Run it again after a track's channel count changes, or the offsets are stale.
void WaveWriter::UpdateChannelCounts() {
  uint32_t channel_count = 0;
  for (std::unique_ptr<WaveTrackWriter> &track : mTracks) {
    track->mChannelOffset = (uint16_t)channel_count;
    channel_count += track->mChannelCount;
    KIV_CHECK(channel_count <= UINT16_MAX);
  }
  mChannelCount = (uint16_t)channel_count;
}

// Replaces a chunk with the same id. Without ownership the caller must keep the chunk alive until
// PrepareWrite has written it.
void WaveWriter::AddChunk(WaveChunk *chunk, bool take_ownership) {
  RemoveChunk(chunk->Id());
  mChunks[chunk->Id()] = chunk;
  if (take_ownership) mOwnedChunks[chunk->Id()] = chunk;
}

void WaveWriter::RemoveChunk(mxfRIFFChunkIDType id) {
  // A chna can be held as a WaveCHNA object or as a plain chunk, so this id has to be cleared in
  // both places.
  if (id == WAVE_CHUNK_ID_chna && mCHNA) {
    if (mOwnCHNA) delete mCHNA;
    mCHNA = nullptr;
    mOwnCHNA = false;
  }
  mChunks.erase(id);
  auto owned = mOwnedChunks.find(id);
  if (owned != mOwnedChunks.end()) {
    delete owned->second;
    mOwnedChunks.erase(owned);
  }
}

bool WaveWriter::HaveChunk(mxfRIFFChunkIDType id) const {
  if (id == WAVE_CHUNK_ID_chna && mCHNA) return true;
  return mChunks.count(id) > 0;
}

void WaveWriter::AddCHNA(WaveCHNA *chna, bool take_ownership) {
  RemoveChunk(WAVE_CHUNK_ID_chna);
  mCHNA = chna;
  mOwnCHNA = take_ownership;
}

void WaveWriter::AddADMAudioID(const WaveCHNA::AudioID &audio_id) {
  // The first identifier creates the chna, which is then owned here; later ones are appended to
  // it, or to one given through AddCHNA.
  if (!mCHNA) {
    mCHNA = new WaveCHNA();
    mOwnCHNA = true;
  }
  mCHNA->AppendAudioID(audio_id);
}

// Converts the start timecode from frames to samples: an offset of 250 at a base of 25 becomes
// 480000 at 48000 Hz. ADM files are skipped because they get no bext chunk.
void WaveWriter::UpdateTimeReference() {
  if (!mUseADM && mStartTimecodeSet && !mStartTimecode.IsInvalid()) {
    mBEXT->SetTimeReference((uint64_t)convert_position(mStartTimecode.GetOffset(), mSamplingRate.numerator,
                                                       mStartTimecode.GetRoundedTCBase(), ROUNDING_AUTO));
  }
}

// The order matters: the chunk selection settles mUseADM, which the time reference and the sizes
// depend on, and the sizes need mBlockAlign. The announced sizes in turn decide on RF64 before the
// first header byte goes out.
void WaveWriter::PrepareWrite() {
  UpdateChannelCounts();
  KIV_CHECK(mChannelCount > 0);

  SelectWriteChunks();

  // The fmt chunk's block align is 16-bit.
  KIV_CHECK((uint32_t)mChannelCount * mChannelBlockAlign <= UINT16_MAX);
  mBlockAlign = (uint16_t)(mChannelCount * mChannelBlockAlign);

  UpdateTimeReference();

  if (mSetSampleCount >= 0) SetAnnouncedSizes();

  WriteFormHeader();
  if (!mUseADM) {
    mBEXTFilePos = mOutput->Tell();
    mBEXT->Write(mOutput);
  }
  WriteFmtChunk();
  if (!mUseADM) WriteFactChunk();
  if (mCHNA)
    mCHNA->Write(mOutput);
  else if (mCHNAChunk)
    mOutput->WriteChunk(mCHNAChunk);
  for (WaveChunk *chunk : mWriteChunks) mOutput->WriteChunk(chunk);

  // The data chunk comes last, so that samples can simply be appended and CompleteWrite can work
  // out their size from the file size.
  mDataFilePos = mOutput->Tell();
  mOutput->WriteId(WAVE_CHUNK_ID_data);
  if (mUseRF64)
    mOutput->WriteUInt32(SIZE_IN_DS64);
  else
    mOutput->WriteUInt32(mSetDataSize >= 0 ? (uint32_t)mSetDataSize : 0);
}

// Sorts the added chunks for writing. A chna is kept apart because it has its own place before the
// others, other built-in ids are left out, and any ADM chunk switches the file to ADM mode.
void WaveWriter::SelectWriteChunks() {
  if (mCHNA) mUseADM = true;
  mWriteChunks.clear();
  mCHNAChunk = nullptr;
  for (auto &entry : mChunks) {
    if (entry.first == WAVE_CHUNK_ID_chna) {
      mCHNAChunk = entry.second;
      mUseADM = true;
    } else if (!IsBuiltinChunk(entry.first)) {
      if (is_adm_wave_chunk(entry.first)) mUseADM = true;
      mWriteChunks.push_back(entry.second);
    }
  }
}

// Adds up the form exactly as PrepareWrite will write it, so a chunk added there must be counted
// here too. For 1001 mono 8-bit samples the data is 1001 bytes, and the form is 72 + 1001 + 1 =
// 1074 before the optional chunks.
void WaveWriter::SetAnnouncedSizes() {
  mSetDataSize = mSetSampleCount * mBlockAlign;
  // The data chunk's pad byte is part of the form as much as any other chunk's.
  mSetRIFFSize = MIN_RIFF_SIZE + mSetDataSize + (mSetDataSize & 1);
  if (!mUseADM) mSetRIFFSize += get_chunk_file_size(mBEXT->GetSize()) + get_chunk_file_size(FACT_SIZE);
  if (mCHNA)
    mSetRIFFSize += get_chunk_file_size(mCHNA->GetSize());
  else if (mCHNAChunk)
    mSetRIFFSize += get_chunk_file_size(mCHNAChunk->Size());
  for (WaveChunk *chunk : mWriteChunks) mSetRIFFSize += get_chunk_file_size(chunk->Size());
  if (mSetRIFFSize > MAX_RIFF_SIZE) mUseRF64 = true;
}

void WaveWriter::WriteFormHeader() {
  if (mUseRF64) {
    mOutput->WriteId(mUseADM ? WAVE_CHUNK_ID_BW64 : WAVE_CHUNK_ID_RF64);
    mOutput->WriteUInt32(SIZE_IN_DS64);
  } else {
    mOutput->WriteId(WAVE_CHUNK_ID_RIFF);
    mOutput->WriteUInt32(mSetRIFFSize >= 0 ? (uint32_t)mSetRIFFSize : 0);
  }
  mOutput->WriteId(WAVE_CHUNK_ID_WAVE);

  // This place holds either ds64 or a JUNK chunk of equal size, so CompleteWrite can swap one for
  // the other without moving anything behind it.
  mDS64FilePos = mOutput->Tell();
  if (mUseRF64) {
    WriteDS64(mSetRIFFSize, mSetDataSize, mUseADM ? 0 : mSetSampleCount);
  } else {
    // Holds the place of a ds64 chunk in case the file grows past the RIFF limit.
    mOutput->WriteId(WAVE_CHUNK_ID_JUNK);
    mOutput->WriteUInt32(DS64_SIZE);
    mOutput->WriteZeros(DS64_SIZE);
  }
}

void WaveWriter::WriteFmtChunk() {
  mOutput->WriteId(WAVE_CHUNK_ID_fmt);
  mOutput->WriteUInt32(FMT_SIZE);
  mOutput->WriteUInt16(WAVE_FORMAT_PCM);
  mOutput->WriteUInt16(mChannelCount);
  mOutput->WriteUInt32((uint32_t)mSamplingRate.numerator);
  // Bytes per second: stereo 16-bit at 48000 Hz gives 4 * 48000 = 192000.
  mOutput->WriteUInt32((uint32_t)mBlockAlign * (uint32_t)mSamplingRate.numerator);
  mOutput->WriteUInt16(mBlockAlign);
  mOutput->WriteUInt16(mQuantizationBits);
}

void WaveWriter::WriteFactChunk() {
  mFactFilePos = mOutput->Tell();
  mOutput->WriteId(WAVE_CHUNK_ID_fact);
  mOutput->WriteUInt32(FACT_SIZE);
  if (mUseRF64)
    mOutput->WriteUInt32(SIZE_IN_DS64);
  else
    mOutput->WriteUInt32(mSetSampleCount >= 0 ? (uint32_t)mSetSampleCount : 0);
}

void WaveWriter::WriteDS64(int64_t riff_size, int64_t data_size, int64_t sample_count) {
  mOutput->WriteId(WAVE_CHUNK_ID_ds64);
  mOutput->WriteUInt32(DS64_SIZE);
  mOutput->WriteUInt64((uint64_t)riff_size);
  mOutput->WriteUInt64((uint64_t)data_size);
  mOutput->WriteUInt64((uint64_t)sample_count);
  // The length of the table of further chunk sizes; none follow.
  mOutput->WriteUInt32(0);
}

void WaveWriter::WriteData(const uint8_t *data, uint64_t size) {
  // A full disk must not end in a file that claims to be complete.
  if (mOutput->Write(data, (uint32_t)size) != size)
    KIV_THROW("Failed to write %llu bytes of wave sample data", (unsigned long long)size);
}

void WaveWriter::WriteSegment(const BufferSegment &segment) {
  WriteData(segment.data.GetBytes(), (uint64_t)segment.num_samples * mBlockAlign);
}

void WaveWriter::WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples) {
  // An empty write returns before the track index is checked.
  if (size == 0) return;
  WaveTrackWriter *track = GetTrack(track_index);
  uint64_t track_block_align = (uint64_t)track->mChannelCount * mChannelBlockAlign;
  // The buffer may be larger than needed; the excess is ignored. The product is 64-bit, so a large
  // sample count cannot wrap around and pass.
  KIV_CHECK(size >= num_samples * track_block_align);

  // A lone track already has the file's interleaving, so its samples need no queue.
  if (mTracks.size() == 1) {
    WriteData(data, num_samples * track_block_align);
    track->mSampleCount += num_samples;
    mSampleCount += num_samples;
  } else {
    WriteBufferedSamples(track, data, num_samples);
  }
}

// Spreads a track's samples over the queued segments. With two mono tracks, 100 samples from the
// first open a segment for 0 to 99. If the second then writes 150, its first 100 complete and
// release that segment, and the other 50 open a new one starting at 100.
void WaveWriter::WriteBufferedSamples(WaveTrackWriter *track, const uint8_t *data, uint32_t num_samples) {
  uint32_t track_block_align = (uint32_t)track->mChannelCount * mChannelBlockAlign;
  uint32_t slot_offset = (uint32_t)track->mChannelOffset * mChannelBlockAlign;
  const uint8_t *next_data = data;
  uint32_t remaining = num_samples;
  while (remaining > 0) {
    BufferSegment *segment;
    // With several tracks, mSampleCount is the end of the last segment made, so being level with
    // it means that no segment has room for this track.
    if (track->mSampleCount == mSampleCount) {
      // The track leads: a new segment for what is left of this call.
      KIV_CHECK(mBufferSize < MAX_BUFFER_SIZE);
      // The limit above looks at what is already held, so this segment may take the total past it;
      // the total must still fit in 32 bits.
      uint64_t segment_size = (uint64_t)remaining * mBlockAlign;
      KIV_CHECK(segment_size <= UINT32_MAX - mBufferSize);
      std::unique_ptr<BufferSegment> new_segment(new BufferSegment());
      new_segment->data.Allocate((uint32_t)segment_size);  // zero-filled: channels never written stay silent
      new_segment->data.SetSize((uint32_t)segment_size);
      new_segment->start = mSampleCount;
      new_segment->num_samples = remaining;
      new_segment->num_complete_channels = 0;
      segment = new_segment.get();
      mBufferSegments.push_back(std::move(new_segment));
      mBufferSize += (uint32_t)segment_size;
      mSampleCount += remaining;
    } else {
      KIV_ASSERT(!mBufferSegments.empty());
      // Segments cover consecutive sample ranges: take the last one starting at or before the
      // track's next sample.
      auto next = std::upper_bound(
          mBufferSegments.begin(), mBufferSegments.end(), track->mSampleCount,
          [](int64_t position, const std::unique_ptr<BufferSegment> &seg) { return position < seg->start; });
      // With segments starting at 0, 100 and 150, position 100 finds the one at 150 and steps back
      // to the one at 100.
      if (next != mBufferSegments.begin()) --next;
      segment = next->get();
    }
    // A segment a lagging track still needs cannot have left the queue, since that track's
    // channels are not yet counted as complete.
    KIV_ASSERT(track->mSampleCount >= segment->start && track->mSampleCount < segment->start + segment->num_samples);

    uint32_t offset = (uint32_t)(track->mSampleCount - segment->start);
    uint32_t count = segment->num_samples - offset;
    if (count > remaining) count = remaining;
    copy_into_slots(next_data, track_block_align, segment->data.GetBytes() + (size_t)offset * mBlockAlign + slot_offset,
                    mBlockAlign, count);

    if (offset + count == segment->num_samples) {
      // A track fills a segment from front to back, so reaching the end means that all its samples
      // are in. Channels are counted rather than tracks, to compare with the file's total.
      segment->num_complete_channels += track->mChannelCount;
      while (!mBufferSegments.empty() && mBufferSegments.front()->num_complete_channels >= mChannelCount) {
        WriteSegment(*mBufferSegments.front());
        mBufferSize -= mBufferSegments.front()->data.GetSize();
        mBufferSegments.pop_front();
      }
    }

    // The segment may have been written and freed just above, so from here on use only the local
    // counts.
    track->mSampleCount += count;
    next_data += (size_t)count * track_block_align;
    remaining -= count;
  }
}

void WaveWriter::CompleteWrite() {
  if (!mBufferSegments.empty()) {
    log_warn("Wave tracks with unequal duration\n");
    // Segments go out whole, so the channels of shorter tracks are filled up with the zeros from
    // allocation.
    for (const std::unique_ptr<BufferSegment> &segment : mBufferSegments) WriteSegment(*segment);
    mBufferSegments.clear();
    mBufferSize = 0;
  }

  // Repeated here so that a start timecode set after PrepareWrite still reaches the bext chunk.
  UpdateTimeReference();

  int64_t file_size = mOutput->Size();
  if (file_size < 0) KIV_THROW("Failed to complete the WAVE file: its samples could not all be written");
  // Everything after the 8-byte data chunk header is sample data. This is taken before padding,
  // because the chunk size does not count the pad byte.
  int64_t data_size = file_size - 8 - mDataFilePos;
  // The pad byte is part of the form: the RIFF size is the file size minus 8.
  if (data_size & 1) {
    mOutput->Seek(0, SEEK_END);
    mOutput->PutChar(0);
    file_size++;
  }
  int64_t riff_size = file_size - 8;

  // The file stays RIFF only if it fits and was not begun as RF64; an RF64 header is kept even
  // when the file ends up small.
  if (riff_size <= MAX_RIFF_SIZE && !mUseRF64) {
    if (riff_size != mSetRIFFSize) {
      // Skips the chunk id to reach the size field.
      mOutput->Seek(mDataFilePos + 4, SEEK_SET);
      mOutput->WriteUInt32((uint32_t)data_size);
    }
    if (!mUseADM) {
      if (mSampleCount != mSetSampleCount) {
        // Skips the fact chunk's id and size to reach the sample count.
        mOutput->Seek(mFactFilePos + 8, SEEK_SET);
        mOutput->WriteUInt32((uint32_t)mSampleCount);
      }
      if (mBEXT->IsChanged()) {
        // Rewritten in place, so the bext chunk must keep the size it had in PrepareWrite, or it
        // would run into the fmt chunk behind it.
        mOutput->Seek(mBEXTFilePos, SEEK_SET);
        mBEXT->Write(mOutput);
      }
    }
    if (riff_size != mSetRIFFSize) {
      mOutput->Seek(4, SEEK_SET);
      mOutput->WriteUInt32((uint32_t)riff_size);
    }
  } else {
    // The file began as RIFF and outgrew it: the 32-bit fields get the marker here, and the real
    // sizes go into the ds64 chunk below.
    if (!mUseRF64) {
      mOutput->Seek(mDataFilePos + 4, SEEK_SET);
      mOutput->WriteUInt32(SIZE_IN_DS64);
      if (!mUseADM) {
        mOutput->Seek(mFactFilePos + 8, SEEK_SET);
        mOutput->WriteUInt32(SIZE_IN_DS64);
      }
    }
    if (!mUseADM && mBEXT->IsChanged()) {
      mOutput->Seek(mBEXTFilePos, SEEK_SET);
      mBEXT->Write(mOutput);
    }
    // A ds64 chunk is written over the JUNK chunk, or over an earlier ds64 whose announced values
    // did not come true.
    if (!mUseRF64 || riff_size != mSetRIFFSize || mSampleCount != mSetSampleCount) {
      mOutput->Seek(mDS64FilePos, SEEK_SET);
      WriteDS64(riff_size, data_size, mSampleCount);
    }
    // The form id changes too, since the marker values only have meaning in an RF64 or BW64 file.
    if (!mUseRF64) {
      mOutput->Seek(0, SEEK_SET);
      mOutput->WriteId(mUseADM ? WAVE_CHUNK_ID_BW64 : WAVE_CHUNK_ID_RF64);
      mOutput->WriteUInt32(SIZE_IN_DS64);
    }
  }
  // the sizes rewritten above are still in the stream's buffer
  if (!mOutput->Flush()) KIV_THROW("Failed to complete the WAVE file: its header could not be updated");
}
