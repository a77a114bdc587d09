#include "src/wave/WaveReader.h"

#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/essence_parser/SoundConversion.h"
#include "src/frame/Frame.h"

using namespace kiv;

namespace {

// An extensible format's sub-format GUID is the format code in its first two bytes (little-endian)
// followed by these fixed bytes.
const uint8_t SUB_FORMAT_GUID_BASE[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

const uint32_t DEINTERLEAVE_PIECE_SIZE = 16384;
// The data is read this many bytes at a time, many edit units in one seek and one read.
const uint32_t READ_BLOCK_SIZE = 256 * 1024;

// Thrown after a header or chunk error has logged its own message.
struct WaveOpenError {
  std::string message;
};

[[noreturn]] void fail_open(const char *message) {
  log_error("%s", message);
  std::string text = message;
  text.pop_back();  // the line end
  throw WaveOpenError{text};
}

// A failed check of the format chunk's values, with what is wrong in words.
class WaveFormatFault : public KIVException {
 public:
  WaveFormatFault(const std::string &message, const std::string &words) : KIVException(message), mWords(words) {}
  const std::string &GetWords() const { return mWords; }

 private:
  std::string mWords;
};

std::string format_words(uint16_t channel_count, uint16_t block_align, uint16_t bits, mxfRational sampling_rate) {
  char words[128];
  if (channel_count == 0)
    kiv_snprintf(words, sizeof(words), "No channels in Wave file");
  else if (bits == 0)
    kiv_snprintf(words, sizeof(words), "Wave format has 0 bits per sample");
  else if ((bits + 7) / 8 * channel_count != block_align)
    kiv_snprintf(words, sizeof(words), "Wave block align %u does not match %u channels of %u bits", block_align,
                 channel_count, bits);
  else
    kiv_snprintf(words, sizeof(words), "Wave sampling rate %u Hz is not supported", (uint32_t)sampling_rate.numerator);
  return words;
}

}  // namespace

WaveReader *WaveReader::Open(WaveIO *input, bool take_ownership, std::string *fault) {
  try {
    mxfRIFFChunkIDType id;
    if (!input->ReadId(&id) || (id != WAVE_CHUNK_ID_RIFF && id != WAVE_CHUNK_ID_RF64 && id != WAVE_CHUNK_ID_BW64))
      fail_open("File is not a Wave file\n");
    bool is_rf64 = (id != WAVE_CHUNK_ID_RIFF);
    uint32_t riff_size = input->ReadUInt32();
    if (!input->ReadId(&id) || id != WAVE_CHUNK_ID_WAVE) fail_open("File is not a Wave file\n");

    return new WaveReader(input, take_ownership, is_rf64, riff_size);
  } catch (const WaveOpenError &error) {
    log_error("Unknown Wave file open exception\n");
    if (fault) *fault = error.message;
  } catch (const KIVException &ex) {
    log_error("Wave file open exception: %s\n", ex.what());
    const WaveFormatFault *format_fault = dynamic_cast<const WaveFormatFault *>(&ex);
    if (fault) *fault = format_fault ? format_fault->GetWords() : ex.what();
  } catch (...) {
    log_error("Unknown Wave file open exception\n");
    if (fault) *fault = "unknown failure";
  }
  if (take_ownership) delete input;
  return nullptr;
}

std::string WaveReader::GetBuiltinChunkListString() { return get_builtin_wave_chunk_list_string(); }

bool WaveReader::IsBuiltinChunk(mxfRIFFChunkIDType id) { return is_builtin_wave_chunk(id); }

WaveReader::WaveReader(WaveIO *input, bool take_ownership, bool is_rf64, uint32_t riff_size)
    : mInput(input),
      mOwnInput(take_ownership),
      mSamplingRate({0, 1}),
      mChannelCount(0),
      mQuantizationBits(0),
      mChannelBlockAlign(0),
      mBlockAlign(0),
      mSampleCount(0),
      mReadStartPosition(0),
      mReadDuration(0),
      mDataStart(0),
      mPosition(0),
      mBlockStart(0),
      mBlockSamples(0),
      mInterleavedRead(false),
      mInterleavedSamples(nullptr),
      mInterleavedSampleCount(0) {
  (void)riff_size;  // the chunk sizes are what counts

  ReadChunks(is_rf64);

  for (uint16_t i = 0; i < mChannelCount; i++) mTracks.emplace_back(new WaveTrackReader(this, i, 1));

  SetReadLimits();
}

WaveReader::~WaveReader() {
  // The chunks read from the stream and the tracks point back here; release them first.
  mChunks.clear();
  mTracks.clear();
  if (mOwnInput) delete mInput;
}

void WaveReader::ReadFormat(uint32_t size) {
  KIV_CHECK(size >= 16);
  uint16_t format_tag = mInput->ReadUInt16();
  if (format_tag != WAVE_FORMAT_PCM && format_tag != WAVE_FORMAT_EXTENSIBLE) {
    log_error("Unsupported non-PCM Wave format category 0x%04x\n", format_tag);
    throw WaveOpenError();
  }
  mChannelCount = mInput->ReadUInt16();
  mSamplingRate.numerator = (int32_t)mInput->ReadUInt32();
  mSamplingRate.denominator = 1;
  mInput->ReadUInt32();  // average bytes per second
  mBlockAlign = mInput->ReadUInt16();
  mQuantizationBits = mInput->ReadUInt16();
  mChannelBlockAlign = (mChannelCount == 0 ? 0 : mBlockAlign / mChannelCount);
  try {
    KIV_CHECK(mQuantizationBits > 0);
    KIV_CHECK((mQuantizationBits + 7) / 8 * mChannelCount == mBlockAlign);
    // A sampling rate beyond 31 bits does not fit the rational.
    KIV_CHECK(mSamplingRate.numerator > 0);
  } catch (const KIVException &ex) {
    // a header that contradicts itself: the check names the rule, the words the values
    throw WaveFormatFault(ex.what(), format_words(mChannelCount, mBlockAlign, mQuantizationBits, mSamplingRate));
  }

  // Only integer PCM in the extensible form is PCM: float and every other coding is refused.
  if (format_tag == WAVE_FORMAT_EXTENSIBLE) {
    KIV_CHECK(size >= 40);
    mInput->ReadUInt16();  // extension size
    mInput->ReadUInt16();  // valid bits per sample
    mInput->ReadUInt32();  // channel mask
    uint8_t guid[16];
    KIV_CHECK(mInput->Read(guid, sizeof(guid)) == sizeof(guid));
    uint16_t sub_format = (uint16_t)(guid[0] | (guid[1] << 8));
    if (sub_format != WAVE_FORMAT_PCM || memcmp(&guid[2], SUB_FORMAT_GUID_BASE, sizeof(SUB_FORMAT_GUID_BASE)) != 0) {
      log_error("Unsupported non-PCM Wave format category 0x%04x\n", sub_format);
      throw WaveOpenError();
    }
  }
}

namespace {

// The chunks that say how much sample data there is (ds64, fact and data), read during the
// chunk walk; the sample count is settled from them after the last chunk.
struct DataSizeChunks {
  explicit DataSizeChunks(bool rf64) : is_rf64(rf64) {}

  void ReadDS64(WaveIO *input, uint32_t size) {
    KIV_CHECK(size == 28);
    input->ReadUInt64();  // RIFF size
    ds64_data_size = input->ReadUInt64();
    ds64_sample_count = input->ReadInt64();
    KIV_CHECK(ds64_sample_count >= 0);
    have_ds64 = true;
  }

  void ReadFact(WaveIO *input, uint32_t size) {
    KIV_CHECK(size == 4);
    if (is_rf64)
      KIV_CHECK(have_ds64);
    else
      fact_sample_count = input->ReadUInt32();
    have_fact = true;
  }

  // The bytes of sample data, which are also the bytes to skip.
  uint64_t ReadData(uint32_t size, int64_t bytes_left) {
    if (is_rf64) {
      KIV_CHECK(have_ds64);
      data_size = ds64_data_size;
    } else {
      data_size = size;
    }
    if (is_rf64 && size == 0xFFFFFFFF && data_size == 0 && bytes_left > 0) {
      // Written to a pipe: the ds64 sizes were never filled in.
      log_warn("Wave data chunk size is not set; the data ends at the end of the file\n");
      data_size = (uint64_t)bytes_left;
    } else if (data_size > (uint64_t)bytes_left) {
      // Written to a pipe (the largest 32-bit size) or truncated.
      log_warn(
          "Wave data chunk size %llu is larger than the %lld bytes left in the file; "
          "the data ends at the end of the file\n",
          (unsigned long long)data_size, (long long)bytes_left);
      data_size = (uint64_t)bytes_left;
    }
    have_data = true;
    return data_size;
  }

  int64_t GetSampleCount(uint16_t block_align) const {
    int64_t data_sample_count = (block_align == 0 ? 0 : (int64_t)(data_size / block_align));
    if (!have_fact) return data_sample_count;

    int64_t fact_count = (is_rf64 ? ds64_sample_count : (int64_t)fact_sample_count);
    if (fact_count > data_sample_count) {
      log_warn("Missing %lld samples in Wave data chunk\n", (long long)(fact_count - data_sample_count));
      return data_sample_count;
    }
    if (fact_count < data_sample_count) {
      log_warn("Wave data chunk size %llu is larger than expected %llu\n", (unsigned long long)data_size,
               (unsigned long long)fact_count * block_align);
    }
    return fact_count;
  }

  bool is_rf64;
  bool have_ds64 = false;
  bool have_fact = false;
  bool have_data = false;
  uint64_t ds64_data_size = 0;
  int64_t ds64_sample_count = 0;
  uint32_t fact_sample_count = 0;
  uint64_t data_size = 0;
};

}  // namespace

void WaveReader::ReadChunks(bool is_rf64) {
  int64_t file_size = mInput->Size();
  KIV_CHECK(file_size >= 0);

  DataSizeChunks sizes(is_rf64);
  bool have_fmt = false;
  mxfRIFFChunkIDType id;
  if (!mInput->ReadId(&id)) fail_open("No data chunk found in Wave file\n");
  do {
    uint32_t size = mInput->ReadUInt32();
    int64_t start = mInput->Tell();
    int64_t bytes_left = file_size - start;
    uint64_t skip_size = size;

    if (id == WAVE_CHUNK_ID_ds64 && is_rf64) {
      sizes.ReadDS64(mInput, size);
    } else if (id == WAVE_CHUNK_ID_fmt) {
      ReadFormat(size);
      have_fmt = true;
    } else if (id == WAVE_CHUNK_ID_fact) {
      sizes.ReadFact(mInput, size);
    } else if (id == WAVE_CHUNK_ID_bext || id == WAVE_CHUNK_ID_chna) {
      ReadMetadataChunk(id, size, bytes_left);
    } else if (id == WAVE_CHUNK_ID_data) {
      mDataStart = start;
      skip_size = sizes.ReadData(size, bytes_left);
    } else if (id == WAVE_CHUNK_ID_JUNK) {
      // placeholder only
    } else {
      KeepOtherChunk(id, size, start, bytes_left);
    }

    KIV_CHECK(mInput->Seek(start + (int64_t)(skip_size + (skip_size & 1)), SEEK_SET));
  } while (mInput->ReadId(&id));

  if (!sizes.have_data) fail_open("No data chunk found in Wave file\n");
  if (!have_fmt) fail_open("No fmt chunk found in Wave file\n");
  if (mChannelCount == 0) fail_open("No channels in Wave file\n");

  mSampleCount = sizes.GetSampleCount(mBlockAlign);
  ReadDataEnd(sizes.data_size);
}

// A data chunk whose size is no multiple of the block align ends inside a sample.
void WaveReader::ReadDataEnd(uint64_t data_size) {
  uint64_t whole_size = (uint64_t)mSampleCount * mBlockAlign;
  if (data_size <= whole_size || data_size - whole_size >= mBlockAlign) return;
  uint32_t size = (uint32_t)(data_size - whole_size);
  uint8_t tail[UINT16_MAX];
  KIV_CHECK(mInput->Seek(mDataStart + (int64_t)whole_size, SEEK_SET));
  if (mInput->Read(tail, size) != size) return;
  if (is_zero_bytes(tail, size)) {
    mDataEnd.zero_padding = size;
  } else {
    mDataEnd.partial_size = size;
    mDataEnd.missing_size = mBlockAlign - size;
  }
}

void WaveReader::ReadMetadataChunk(mxfRIFFChunkIDType id, uint32_t size, int64_t bytes_left) {
  if ((int64_t)size > bytes_left)
    KIV_THROW("Wave <%s> chunk size %u is larger than the %lld bytes left in the file",
              get_wave_chunk_id_str(id).c_str(), size, (long long)bytes_left);
  if (id == WAVE_CHUNK_ID_bext) {
    mBEXT.reset(new WaveBEXT());
    mBEXT->Read(mInput, size);
  } else {
    mCHNA.reset(new WaveCHNA());
    mCHNA->Read(mInput, size);
  }
}

void WaveReader::KeepOtherChunk(mxfRIFFChunkIDType id, uint32_t size, int64_t start, int64_t bytes_left) {
  if ((int64_t)size > bytes_left) {
    log_warn("Ignoring Wave <%s> chunk whose size %u is larger than the %lld bytes left in the file\n",
             get_wave_chunk_id_str(id).c_str(), size, (long long)bytes_left);
    return;
  }
  mChunks.emplace_back(new WaveFileChunk(id, mInput, false, start, size));
}

void WaveReader::SetReadLimits() {
  mReadStartPosition = 0;
  mReadDuration = mSampleCount;
  if (mSampleCount > 0) SeekToSample(0);
  mPosition = 0;
}

void WaveReader::SetReadLimits(int64_t start_position, int64_t duration, bool seek) {
  // Positions before 0 are no samples of the file: a read from there would take the bytes in
  // front of the data chunk as samples.
  if (start_position < 0) KIV_THROW("Wave read start %lld is before the first sample", (long long)start_position);
  mReadStartPosition = start_position;
  mReadDuration = duration;
  if (seek) {
    mPosition = start_position;
    if (start_position >= 0 && duration > 0 && start_position < mSampleCount) SeekToSample(start_position);
  }
}

void WaveReader::Seek(int64_t position) {
  mPosition = position;
  if (position >= 0 && position < mSampleCount && position >= mReadStartPosition &&
      position < mReadStartPosition + mReadDuration) {
    SeekToSample(position);
  }
}

void WaveReader::SetInterleavedRead(bool enable) {
  mInterleavedRead = enable;
  mInterleavedSamples = nullptr;
  mInterleavedSampleCount = 0;
}

uint32_t WaveReader::Read(uint32_t num_samples) {
  mInterleavedSamples = nullptr;
  mInterleavedSampleCount = 0;
  int64_t end = mPosition + num_samples;
  int64_t limit_end = mReadStartPosition + mReadDuration;
  if (!(mSampleCount > 0 && mPosition < mSampleCount && mPosition < limit_end && end > 0 && end > mReadStartPosition)) {
    if (end >= mReadStartPosition && end < limit_end && end < mSampleCount) SeekToSample(end);
    mPosition = end;
    return 0;
  }

  uint32_t skip = 0;
  if (mReadStartPosition > mPosition) {
    skip = (uint32_t)(mReadStartPosition - mPosition);
    mPosition = mReadStartPosition;
  }
  // Read limits set beyond the data never reach past its last sample.
  int64_t read_end = end;
  if (read_end > limit_end) read_end = limit_end;
  if (read_end > mSampleCount) read_end = mSampleCount;
  uint32_t read_num_samples = (uint32_t)(read_end > mPosition ? read_end - mPosition : 0);
  KIV_ASSERT(read_num_samples > 0);

  if (IsEnabled()) {
    KIV_CHECK((uint64_t)read_num_samples * mBlockAlign <= UINT32_MAX);
    uint32_t num_read_samples;
    const uint8_t *input = BlockSamples(read_num_samples, &num_read_samples);
    if (num_read_samples < read_num_samples)
      log_error("Failed to read %u samples of %u\n", read_num_samples - num_read_samples, read_num_samples);
    if (mInterleavedRead) {
      mInterleavedSamples = input;
      mInterleavedSampleCount = num_read_samples;
    } else if (num_read_samples > 0) {
      PushTrackFrames(input, num_read_samples, num_samples, skip);
    }
    read_num_samples = num_read_samples;
  }

  mPosition = end;
  return read_num_samples;
}

// One frame per enabled track with its channel of the block's samples.
void WaveReader::PushTrackFrames(const uint8_t *input, uint32_t num_read_samples, uint32_t num_samples, uint32_t skip) {
  std::vector<std::unique_ptr<Frame>> frames(mTracks.size());
  for (size_t i = 0; i < mTracks.size(); i++) {
    WaveTrackReader *track = mTracks[i].get();
    if (track->IsEnabled()) {
      frames[i].reset(track->GetFrameBuffer()->CreateFrame());
      frames[i]->Grow(num_read_samples * track->GetBlockAlign());
    }
  }
  if (mTracks.size() == 1)
    memcpy(frames[0]->GetBytesAvailable(), input, (size_t)num_read_samples * mBlockAlign);
  else
    DeinterleaveFrames(frames, input, num_read_samples);

  for (size_t i = 0; i < mTracks.size(); i++) {
    Frame *frame = frames[i].get();
    if (!frame) continue;
    frame->SetSize(num_read_samples * mTracks[i]->GetBlockAlign());
    frame->edit_rate = mSamplingRate;
    frame->track_edit_rate = mSamplingRate;
    frame->position = mPosition;
    frame->track_position = mPosition;
    frame->requested_samples = num_samples;
    frame->skipped_samples = skip;
    frame->read_samples = num_read_samples;
    frame->file_position = mPosition * mBlockAlign + mDataStart;
    mTracks[i]->GetFrameBuffer()->PushFrame(frames[i].release());
  }
}

// Runs over the buffer in pieces that stay in the first-level cache while every track takes its
// channel, rather than one pass over the whole buffer per track.
void WaveReader::DeinterleaveFrames(const std::vector<std::unique_ptr<Frame>> &frames, const uint8_t *block,
                                    uint32_t num_samples) {
  uint32_t piece_samples = DEINTERLEAVE_PIECE_SIZE / mBlockAlign;
  if (piece_samples == 0) piece_samples = 1;
  for (uint32_t start = 0; start < num_samples; start += piece_samples) {
    uint32_t count = num_samples - start < piece_samples ? num_samples - start : piece_samples;
    const uint8_t *input = block + (size_t)start * mBlockAlign;
    for (size_t i = 0; i < mTracks.size(); i++) {
      Frame *frame = frames[i].get();
      if (!frame) continue;
      uint32_t output_offset = start * mTracks[i]->GetBlockAlign();
      deinterleave_audio(input, count * mBlockAlign, mQuantizationBits, mChannelCount, mTracks[i]->GetChannelIndex(),
                         frame->GetBytesAvailable() + output_offset, frame->GetSizeAvailable() - output_offset);
    }
  }
}

WaveTrackReader *WaveReader::GetTrack(uint32_t track_index) const {
  KIV_CHECK(track_index < mTracks.size());
  return mTracks[track_index].get();
}

bool WaveReader::IsEnabled() const {
  for (const std::unique_ptr<WaveTrackReader> &track : mTracks) {
    if (track->IsEnabled()) return true;
  }
  return false;
}

WaveChunk *WaveReader::GetAdditionalChunk(uint32_t index) const {
  KIV_CHECK(index < mChunks.size());
  return mChunks[index].get();
}

WaveChunk *WaveReader::GetAdditionalChunk(mxfRIFFChunkIDType id) const {
  for (const std::unique_ptr<WaveFileChunk> &chunk : mChunks) {
    if (chunk->Id() == id) return chunk.get();
  }
  return nullptr;
}

const uint8_t *WaveReader::BlockSamples(uint32_t num_samples, uint32_t *num_available) {
  if (mBlockSamples == 0 || mPosition < mBlockStart || mPosition + num_samples > mBlockStart + mBlockSamples) {
    // never past the data: the bytes after it are other chunks
    uint64_t block_samples = READ_BLOCK_SIZE / mBlockAlign;
    if (block_samples < num_samples) block_samples = num_samples;
    if ((int64_t)block_samples > mSampleCount - mPosition) block_samples = (uint64_t)(mSampleCount - mPosition);
    uint64_t block_size = block_samples * mBlockAlign;
    KIV_CHECK(block_size <= UINT32_MAX);
    if (mBlock.size() < block_size) mBlock.resize((size_t)block_size);
    // the samples of the old block that are asked for again move to the front, and reading goes
    // on where the last block ended
    uint64_t keep = 0;
    if (mPosition >= mBlockStart && mPosition < mBlockStart + mBlockSamples) {
      keep = (uint64_t)(mBlockStart + mBlockSamples - mPosition);
      memmove(mBlock.data(), mBlock.data() + (size_t)(mPosition - mBlockStart) * mBlockAlign,
              (size_t)keep * mBlockAlign);
    }
    int64_t read_start = mPosition + (int64_t)keep;
    // Chunk reads and seeks elsewhere may have moved the stream; a stream already in place is not
    // seeked, which would cost a system call and the stream's buffer.
    if (mInput->Tell() != mDataStart + read_start * mBlockAlign) SeekToSample(read_start);
    uint32_t num_read =
        mInput->Read(mBlock.data() + (size_t)keep * mBlockAlign, (uint32_t)(block_size - keep * mBlockAlign));
    mBlockStart = mPosition;
    mBlockSamples = (uint32_t)keep + num_read / mBlockAlign;
  }
  int64_t available = mBlockStart + mBlockSamples - mPosition;
  *num_available = available < (int64_t)num_samples ? (uint32_t)available : num_samples;
  return mBlock.data() + (size_t)(mPosition - mBlockStart) * mBlockAlign;
}

void WaveReader::SeekToSample(int64_t position) {
  KIV_CHECK(mInput->Seek(mDataStart + position * mBlockAlign, SEEK_SET));
}
