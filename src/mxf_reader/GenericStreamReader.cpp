/*
 * Delivers the data of one generic stream, either piecemeal over a list of file byte ranges or in
 * a single pass into a target. The first call that needs the ranges runs a pass that records them,
 * and chunked reads then move a cursor made of range index, offset in the range and overall
 * position. Reads into a file, byte stream or memory share the same partition scan. On a seekable
 * file each pass puts the file position back, so it can come between other reads.
 */
#include "src/mxf_reader/GenericStreamReader.h"

#include <cstring>

#include "mxf/mxf_index_table.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

// Nothing is read here. The range list and mSize mean nothing until mHaveFileOffsetRanges is set.
GenericStreamReader::GenericStreamReader(klvobj::File *file, uint32_t stream_id,
                                         const std::vector<mxfUL> &expected_stream_keys)
    : mFile(file),
      mStreamId(stream_id),
      mExpectedStreamKeys(expected_stream_keys),
      mHaveFileOffsetRanges(false),
      mSize(0),
      mPosition(0),
      mRangeIndex(0),
      mRangeOffset(0) {}

GenericStreamReader::~GenericStreamReader() {}

// With ranges (100, 10) and (200, 5), a first call for 12 bytes reads 10 at 100 and 2 at 200. The
// cursor is then at index 1, offset 2, and the next call returns at most 3 bytes without seeking,
// so the file must not be moved in between.
uint32_t GenericStreamReader::Read(uint8_t *data, uint32_t size) {
  if (!mHaveFileOffsetRanges) BuildRanges();

  int64_t left = mSize - mPosition;
  // Compared in 64 bits, so a remainder above 4 GiB is not cut down before the test.
  uint32_t count = (int64_t)size < left ? size : (uint32_t)(left > 0 ? left : 0);
  uint32_t total = 0;
  while (total < count && mRangeIndex < mFileOffsetRanges.size()) {
    const std::pair<int64_t, int64_t> &range = mFileOffsetRanges[mRangeIndex];
    if (mRangeOffset < range.second) {
      int64_t in_range = range.second - mRangeOffset;
      uint32_t block = (int64_t)(count - total) < in_range ? count - total : (uint32_t)in_range;
      // Within a range the read carries on from where the file was left.
      if (mRangeOffset == 0) mFile->seek(range.first, SEEK_SET);
      uint32_t num_read = mFile->read(data + total, block);
      total += num_read;
      mPosition += num_read;
      mRangeOffset += num_read;
      // A short read ends the call. The cursor has counted just the bytes delivered, so it still
      // matches the file position.
      if (num_read < block) break;
    }
    // Moving on as soon as a range is used up leaves the offset at 0, which is what triggers the
    // seek to the next range.
    if (mRangeOffset >= range.second) {
      mRangeIndex++;
      mRangeOffset = 0;
    }
  }
  return total;
}

void GenericStreamReader::Read(FILE *file) {
  // Without ranges one pass copies straight to the target and leaves the cursor alone. With ranges
  // the base class copies from the rewound cursor.
  if (!mHaveFileOffsetRanges) {
    Target target;
    target.kind = Target::FILE_TARGET;
    target.file = file;
    ReadOnePass(&target);
  } else {
    Rewind();
    KIVIO::Read(file);
  }
}

void GenericStreamReader::Read(KIVIO *target_io) {
  if (!mHaveFileOffsetRanges) {
    Target target;
    target.kind = Target::KIVIO_TARGET;
    target.kivio = target_io;
    ReadOnePass(&target);
  } else {
    Rewind();
    KIVIO::Read(target_io);
  }
}

int64_t GenericStreamReader::Size() {
  if (!mHaveFileOffsetRanges) BuildRanges();
  return mSize;
}

// Runs a full pass even when the ranges are known, and holds the data twice while copying it out.
void GenericStreamReader::Read(uint8_t **data, size_t *size) {
  Target target;
  target.kind = Target::MEMORY;
  ReadOnePass(&target);
  if (target.buffer.empty()) {
    *data = nullptr;
    *size = 0;
    return;
  }
  *data = new uint8_t[target.buffer.size()];
  memcpy(*data, target.buffer.data(), target.buffer.size());
  *size = target.buffer.size();
}

const std::vector<std::pair<int64_t, int64_t>> &GenericStreamReader::GetFileOffsetRanges() {
  if (!mHaveFileOffsetRanges) BuildRanges();
  return mFileOffsetRanges;
}

bool GenericStreamReader::MatchesExpectedStreamKey(const mxfUL *key) const {
  return GenericStreamWalk::MatchesKey(mExpectedStreamKeys, key);
}

// The members change after the pass has succeeded, so a pass that throws leaves the next call to
// try again.
void GenericStreamReader::BuildRanges() {
  Target target;
  ReadOnePass(&target);
  mFileOffsetRanges.swap(target.ranges);
  mSize = 0;
  for (const std::pair<int64_t, int64_t> &range : mFileOffsetRanges) mSize += range.second;
  mHaveFileOffsetRanges = true;
  Rewind();
}

// Moves no file position: the zero offset makes the next chunked read seek.
void GenericStreamReader::Rewind() {
  mPosition = 0;
  mRangeIndex = 0;
  mRangeOffset = 0;
}

// The position is restored on failure too. Input that cannot seek stays where the pass ended.
void GenericStreamReader::ReadOnePass(Target *target) {
  if (!mFile->isSeekable()) {
    ReadPartitions(target);
    return;
  }
  int64_t original_position = mFile->tell();
  try {
    ReadPartitions(target);
  } catch (...) {
    mFile->seek(original_position, SEEK_SET);
    throw;
  }
  mFile->seek(original_position, SEEK_SET);
}

// Partitions must join up by BodyOffset. If the first, at offset 0, holds one element with a
// 16-byte key, 4-byte length and 1000-byte value, the next must state 1020. A skipped partition
// leaves the expected offset unchanged, so a later one that fits is still taken.
void GenericStreamReader::ReadPartitions(Target *target) {
  if (mWalk) {
    GenericStreamWalk walk(mFile);
    walk.AddStream(mStreamId, mExpectedStreamKeys, target);
    walk.Run();
    walk.Check();
    return;
  }
  int64_t file_size = mFile->size();
  uint64_t expected_offset = 0;
  for (klvobj::Partition *partition : mFile->getPartitions()) {
    if (partition->getBodySID() != mStreamId) continue;
    if (partition->getBodyOffset() > expected_offset) {
      log_warn("Ignoring potential missing stream data; partition pack's BodyOffset 0x%llx > expected offset 0x%llx\n",
               (unsigned long long)partition->getBodyOffset(), (unsigned long long)expected_offset);
      continue;
    }
    if (partition->getBodyOffset() < expected_offset) {
      log_warn(
          "Ignoring overlapping or repeated stream data; partition pack's BodyOffset 0x%llx < expected offset "
          "0x%llx\n",
          (unsigned long long)partition->getBodyOffset(), (unsigned long long)expected_offset);
      continue;
    }

    mxfKey key;
    uint8_t llen;
    uint64_t len;
    mFile->seek((int64_t)partition->getThisPartition(), SEEK_SET);
    mFile->readKL(&key, &llen, &len);
    mFile->skip(len);
    bool have_stream_data = false;
    // A negative size means the size is unknown, so the end of file flag decides instead.
    while (file_size < 0 ? !mFile->eof() : mFile->tell() < file_size) {
      mFile->readNextNonFillerKL(&key, &llen, &len);
      if (mxf_is_partition_pack(&key)) break;

      int64_t value_position = mFile->tell();
      // Lengths come from the file: a value reaching past its end ends the stream's data.
      if (file_size >= 0 && len > (uint64_t)(file_size - value_position)) {
        // A range list keeps what is there: with 500 bytes left, a length of 800 becomes 500.
        // Targets that copy get an exception instead.
        if (target->kind != Target::RANGES) KIV_THROW("Failed to read data from generic stream");
        len = (uint64_t)(file_size - value_position);
      }
      uint64_t triplet_size = mxfKey_extlen + llen + len;
      if (mxf_is_primer_pack(&key) || mxf_is_index_table_segment(&key)) {
        uint64_t byte_count =
            mxf_is_primer_pack(&key) ? partition->getHeaderByteCount() : partition->getIndexByteCount();
        // The byte count runs from this key over the whole header metadata or index area, so key
        // and length come off it: 4096 with a 4-byte length skips 4076 from the value. A count no
        // larger than the KLV skips just the value.
        uint64_t skip_len = triplet_size < byte_count ? byte_count - mxfKey_extlen - llen : len;
        if (file_size >= 0 && skip_len > (uint64_t)(file_size - value_position)) break;
        mFile->seek(value_position + (int64_t)skip_len, SEEK_SET);
      } else if (MatchesExpectedStreamKey(&key)) {
        target->Take(mFile, len);
        expected_offset += triplet_size;
        have_stream_data = true;
      } else {
        mFile->seek(value_position + (int64_t)len, SEEK_SET);
        // KLVs ahead of the partition's first stream data do not count towards the expected
        // offset; those after it do.
        if (have_stream_data) expected_offset += triplet_size;
      }
    }
  }
}
