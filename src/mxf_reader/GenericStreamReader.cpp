#include "src/mxf_reader/GenericStreamReader.h"

#include <cerrno>
#include <cstring>

#include "mxf/mxf_index_table.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

const uint32_t COPY_BLOCK_SIZE = 8192;
// A memory read is limited to what a 32-bit size can describe.
const uint64_t MAX_MEMORY_SIZE = 0xFFFFFFFFULL;

}  // namespace

struct GenericStreamReader::Target {
  TargetKind kind;
  FILE *file;
  KIVIO *kivio;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  std::vector<uint8_t> buffer;
};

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

uint32_t GenericStreamReader::Read(uint8_t *data, uint32_t size) {
  if (!mHaveFileOffsetRanges) BuildRanges();

  int64_t left = mSize - mPosition;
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
      if (num_read < block) break;
    }
    if (mRangeOffset >= range.second) {
      mRangeIndex++;
      mRangeOffset = 0;
    }
  }
  return total;
}

void GenericStreamReader::Read(FILE *file) {
  if (!mHaveFileOffsetRanges) {
    Target target = {FILE_TARGET, file, nullptr, {}, {}};
    ReadOnePass(&target);
  } else {
    Rewind();
    KIVIO::Read(file);
  }
}

void GenericStreamReader::Read(KIVIO *target_io) {
  if (!mHaveFileOffsetRanges) {
    Target target = {KIVIO_TARGET, nullptr, target_io, {}, {}};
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

void GenericStreamReader::Read(uint8_t **data, size_t *size) {
  Target target = {MEMORY_TARGET, nullptr, nullptr, {}, {}};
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
  if (mExpectedStreamKeys.empty()) return mxf_is_gs_data_element(key);
  for (const mxfUL &expected : mExpectedStreamKeys) {
    if (mxf_equals_key_mod_regver(key, &expected)) return true;
  }
  return false;
}

void GenericStreamReader::BuildRanges() {
  Target target = {NO_TARGET, nullptr, nullptr, {}, {}};
  ReadOnePass(&target);
  mFileOffsetRanges.swap(target.ranges);
  mSize = 0;
  for (const std::pair<int64_t, int64_t> &range : mFileOffsetRanges) mSize += range.second;
  mHaveFileOffsetRanges = true;
  Rewind();
}

void GenericStreamReader::Rewind() {
  mPosition = 0;
  mRangeIndex = 0;
  mRangeOffset = 0;
}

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

struct GenericStreamReader::Walked {
  GenericStreamReader *reader;
  Target *target;
  uint64_t expected_offset;
  bool found;
  bool have_stream_data;
};

void GenericStreamReader::Read(const std::vector<GenericStreamReader *> &readers, const std::vector<FILE *> &files) {
  KIV_ASSERT(!readers.empty() && readers.size() == files.size());
  klvobj::File *file = readers[0]->mFile;
  std::vector<Target> targets;
  std::vector<Walked> streams;
  targets.reserve(readers.size());
  for (size_t i = 0; i < readers.size(); i++) {
    KIV_ASSERT(readers[i]->mFile == file);
    targets.push_back({FILE_TARGET, files[i], nullptr, {}, {}});
  }
  for (size_t i = 0; i < readers.size(); i++) streams.push_back({readers[i], &targets[i], 0, false, false});
  if (!file->isSeekable()) {
    WalkPartitions(file, &streams);
    return;
  }
  int64_t original_position = file->tell();
  try {
    WalkPartitions(file, &streams);
  } catch (...) {
    file->seek(original_position, SEEK_SET);
    throw;
  }
  file->seek(original_position, SEEK_SET);
}

// The walk reads every KLV once, in file order, so that a stream that cannot seek serves too.
void GenericStreamReader::WalkPartitions(klvobj::File *file, std::vector<Walked> *streams) {
  MXFFile *c_file = file->getCFile();
  bool seekable = file->isSeekable();
  int64_t file_size = seekable ? file->size() : -1;
  if (seekable)
    file->seek((int64_t)(mxf_get_runin_len(c_file) + file->getPartitions()[0]->getThisPartition()), SEEK_SET);

  Walked *current = nullptr;
  for (;;) {
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    uint32_t key_bytes = mxf_file_read(c_file, reinterpret_cast<uint8_t *>(&key), mxfKey_extlen);
    if (key_bytes == 0) break;
    if (key_bytes != mxfKey_extlen || !mxf_read_l(c_file, &llen, &len))
      KIV_THROW("Failed to read a KLV while looking for generic stream partitions");
    bool wanted = current && !mxf_is_filler(&key) && current->reader->MatchesExpectedStreamKey(&key);
    // Lengths come from the file: a value reaching past its end ends the walk.
    if (seekable && len > (uint64_t)(file_size - file->tell())) {
      if (wanted) KIV_THROW("Failed to read data from generic stream");
      break;
    }

    if (mxf_is_partition_pack(&key)) {
      MXFPartition *partition = nullptr;
      if (!mxf_read_partition(c_file, &key, len, &partition))
        KIV_THROW("Failed to read a partition pack while looking for generic stream partitions");
      uint32_t body_sid = partition->bodySID;
      uint64_t body_offset = partition->bodyOffset;
      mxf_free_partition(&partition);
      current = nullptr;
      for (Walked &stream : *streams) {
        if (body_sid != 0 && stream.reader->mStreamId == body_sid) current = &stream;
      }
      if (!current) continue;
      current->found = true;
      current->have_stream_data = false;
      if (body_offset != current->expected_offset) {
        log_warn("Ignoring %s stream data; partition pack's BodyOffset 0x%llx %s expected offset 0x%llx\n",
                 body_offset > current->expected_offset ? "potential missing" : "overlapping or repeated",
                 (unsigned long long)body_offset, body_offset > current->expected_offset ? ">" : "<",
                 (unsigned long long)current->expected_offset);
        current = nullptr;
      }
    } else if (wanted) {
      current->reader->CopyValue(current->target, len);
      current->expected_offset += mxfKey_extlen + llen + len;
      current->have_stream_data = true;
    } else {
      file->skip(len);
      if (current && current->have_stream_data && !mxf_is_filler(&key))
        current->expected_offset += mxfKey_extlen + llen + len;
    }
  }

  for (const Walked &stream : *streams) {
    if (stream.found) continue;
    if (seekable) KIV_THROW("Found no partition of generic stream %u in the file", stream.reader->mStreamId);
    KIV_THROW("Found no partition of generic stream %u in the rest of the input, which cannot seek back",
              stream.reader->mStreamId);
  }
}

void GenericStreamReader::ReadPartitions(Target *target) {
  if (mWalk) {
    std::vector<Walked> streams(1, Walked{this, target, 0, false, false});
    WalkPartitions(mFile, &streams);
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
    while (file_size < 0 ? !mFile->eof() : mFile->tell() < file_size) {
      mFile->readNextNonFillerKL(&key, &llen, &len);
      if (mxf_is_partition_pack(&key)) break;

      int64_t value_position = mFile->tell();
      // Lengths come from the file: a value reaching past its end ends the stream's data.
      if (file_size >= 0 && len > (uint64_t)(file_size - value_position)) {
        if (target->kind != NO_TARGET) KIV_THROW("Failed to read data from generic stream");
        len = (uint64_t)(file_size - value_position);
      }
      uint64_t triplet_size = mxfKey_extlen + llen + len;
      if (mxf_is_primer_pack(&key) || mxf_is_index_table_segment(&key)) {
        uint64_t byte_count =
            mxf_is_primer_pack(&key) ? partition->getHeaderByteCount() : partition->getIndexByteCount();
        uint64_t skip_len = triplet_size < byte_count ? byte_count - mxfKey_extlen - llen : len;
        if (file_size >= 0 && skip_len > (uint64_t)(file_size - value_position)) break;
        mFile->seek(value_position + (int64_t)skip_len, SEEK_SET);
      } else if (MatchesExpectedStreamKey(&key)) {
        CopyValue(target, len);
        expected_offset += triplet_size;
        have_stream_data = true;
      } else {
        mFile->seek(value_position + (int64_t)len, SEEK_SET);
        if (have_stream_data) expected_offset += triplet_size;
      }
    }
  }
}

void GenericStreamReader::CopyValue(Target *target, uint64_t len) {
  if (target->kind == NO_TARGET) {
    if (len > 0) target->ranges.push_back(std::make_pair(mFile->tell(), (int64_t)len));
    mFile->seek(mFile->tell() + (int64_t)len, SEEK_SET);
    return;
  }

  uint8_t *dest;
  if (target->kind == MEMORY_TARGET) {
    if (len > MAX_MEMORY_SIZE || target->buffer.size() + len > MAX_MEMORY_SIZE)
      KIV_THROW("Stream data size exceeds maximum supported in-memory size");
    size_t start = target->buffer.size();
    target->buffer.resize(start + (size_t)len);
    dest = target->buffer.data() + start;
  } else {
    if (target->buffer.empty()) target->buffer.resize(COPY_BLOCK_SIZE);
    dest = target->buffer.data();
  }

  uint64_t done = 0;
  while (done < len) {
    uint32_t block = len - done < COPY_BLOCK_SIZE ? (uint32_t)(len - done) : COPY_BLOCK_SIZE;
    if (mFile->read(dest, block) != block) KIV_THROW("Failed to read data from generic stream");
    if (target->kind == FILE_TARGET) {
      if (fwrite(dest, 1, block, target->file) != block)
        KIV_THROW_IO("Failed to write generic stream data to file: %s", kiv_strerror(errno).c_str());
    } else if (target->kind == KIVIO_TARGET) {
      if (target->kivio->Write(dest, block) != block) KIV_THROW("Failed to write generic stream data to KIV IO");
    } else {
      dest += block;
    }
    done += block;
  }
}
