/*
 * Passes once through a file's KLVs and hands the data of the registered generic streams to their
 * targets. Streams are added first; then Run, or an outside reader calling the Take methods, goes
 * through the KLVs in file order. A partition pack selects the current stream, and the KLVs up to
 * the next pack are judged against that stream's keys. Check comes last and turns a recorded
 * failure, or a stream that was never met, into an exception.
 */
#include "src/mxf_reader/GenericStreamWalk.h"

#include <cerrno>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_utils.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/KIVIO.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

// The largest single read in Take, and so also the size of the scratch buffer that file and byte
// stream targets reuse.
const uint32_t COPY_BLOCK_SIZE = 8192;
// A memory read is limited to what a 32-bit size can describe.
const uint64_t MAX_MEMORY_SIZE = 0xFFFFFFFFULL;

}  // namespace

// Leaves the file just behind the value for each kind of target. Recording a range seeks over the
// value, so it needs a seekable file, and an empty value adds no range. Otherwise a value of 20000
// bytes is copied as 8192, 8192 and 3616.
void GenericStreamWalk::Target::Take(klvobj::File *mxf_file, uint64_t len) {
  if (kind == RANGES) {
    if (len > 0) ranges.push_back(std::make_pair(mxf_file->tell(), (int64_t)len));
    mxf_file->seek(mxf_file->tell() + (int64_t)len, SEEK_SET);
    return;
  }

  uint8_t *dest;
  if (kind == MEMORY) {
    // The buffer grows over all the stream's values, so the limit applies to their sum. Testing
    // len alone first keeps a huge length from wrapping the addition round to a small number.
    if (len > MAX_MEMORY_SIZE || buffer.size() + len > MAX_MEMORY_SIZE)
      KIV_THROW("Stream data size exceeds maximum supported in-memory size");
    size_t start = buffer.size();
    buffer.resize(start + (size_t)len);
    // Taken after the resize, which may have moved the buffer.
    dest = buffer.data() + start;
  } else {
    if (buffer.empty()) buffer.resize(COPY_BLOCK_SIZE);
    dest = buffer.data();
  }

  uint64_t done = 0;
  while (done < len) {
    uint32_t block = len - done < COPY_BLOCK_SIZE ? (uint32_t)(len - done) : COPY_BLOCK_SIZE;
    if (mxf_file->read(dest, block) != block) KIV_THROW("Failed to read data from generic stream");
    if (kind == FILE_TARGET) {
      if (fwrite(dest, 1, block, file) != block)
        KIV_THROW_IO("Failed to write generic stream data to file: %s", kiv_strerror(errno).c_str());
    } else if (kind == KIVIO_TARGET) {
      if (kivio->Write(dest, block) != block) KIV_THROW("Failed to write generic stream data to KIV IO");
    } else {
      // Only a memory target moves on; the others overwrite their scratch buffer with each block.
      dest += block;
    }
    done += block;
  }
}

// An empty list accepts any generic stream data element. Listed keys are compared without regard
// to the registry version byte.
bool GenericStreamWalk::MatchesKey(const std::vector<mxfUL> &keys, const mxfKey *key) {
  if (keys.empty()) return mxf_is_gs_data_element(key);
  for (const mxfUL &expected : keys) {
    if (mxf_equals_key_mod_regver(key, &expected)) return true;
  }
  return false;
}

GenericStreamWalk::GenericStreamWalk(klvobj::File *file) : mFile(file) {}

GenericStreamWalk::~GenericStreamWalk() {}

// The target is kept by pointer, so it must outlive the walk. The first partition is expected at
// body offset 0.
void GenericStreamWalk::AddStream(uint32_t stream_id, const std::vector<mxfUL> &keys, Target *target) {
  mStreams.push_back({stream_id, keys, target, 0, false, false});
}

// The walk owns this target. It is held through a pointer, so adding more streams does not move it
// away from under the stream entry.
void GenericStreamWalk::AddStream(uint32_t stream_id, const std::vector<mxfUL> &keys, FILE *file) {
  mFileTargets.emplace_back(new Target());
  mFileTargets.back()->kind = Target::FILE_TARGET;
  mFileTargets.back()->file = file;
  AddStream(stream_id, keys, mFileTargets.back().get());
}

void GenericStreamWalk::AddStream(uint32_t stream_id, const std::vector<mxfUL> &keys, KIVIO *kivio) {
  mFileTargets.emplace_back(new Target());
  mFileTargets.back()->kind = Target::KIVIO_TARGET;
  mFileTargets.back()->kivio = kivio;
  AddStream(stream_id, keys, mFileTargets.back().get());
}

// A BodySID of 0 selects no stream, and of two entries with the same id the later one wins. If
// 1020 is expected, a pack stating 1020 is followed, while 0 or 2000 is logged and its KLVs are
// passed over. The stream counts as found either way.
void GenericStreamWalk::TakePartition(uint32_t body_sid, uint64_t body_offset) {
  mCurrent = NO_STREAM;
  for (size_t i = 0; i < mStreams.size(); i++) {
    if (body_sid != 0 && mStreams[i].stream_id == body_sid) mCurrent = i;
  }
  if (mCurrent == NO_STREAM) return;
  Stream &stream = mStreams[mCurrent];
  stream.found = true;
  stream.have_stream_data = false;
  if (body_offset != stream.expected_offset) {
    log_warn("Ignoring %s stream data; partition pack's BodyOffset 0x%llx %s expected offset 0x%llx\n",
             body_offset > stream.expected_offset ? "potential missing" : "overlapping or repeated",
             (unsigned long long)body_offset, body_offset > stream.expected_offset ? ">" : "<",
             (unsigned long long)stream.expected_offset);
    mCurrent = NO_STREAM;
  }
}

bool GenericStreamWalk::Wants(const mxfKey *key) const {
  return mCurrent != NO_STREAM && !mxf_is_filler(key) && MatchesKey(mStreams[mCurrent].keys, key);
}

// True means the value was consumed; false means it is still unread and the caller has to skip it.
bool GenericStreamWalk::TakeKLV(const mxfKey *key, uint8_t llen, uint64_t len) {
  if (mCurrent == NO_STREAM || mxf_is_filler(key)) return false;
  Stream &stream = mStreams[mCurrent];
  // the stream's other KLVs after its data count in the body offset of its next partition
  if (!Wants(key)) {
    if (stream.have_stream_data) stream.expected_offset += mxfKey_extlen + llen + len;
    return false;
  }
  try {
    stream.target->Take(mFile, len);
  } catch (const KIVException &ex) {
    // a reader that drives the walk may take a value cut short for the end of what the file holds
    mFailure = ex.what();
    throw;
  }
  stream.expected_offset += mxfKey_extlen + llen + len;
  stream.have_stream_data = true;
  return true;
}

// Only records the failure, for Check to throw later. It does nothing outside a followed
// partition.
void GenericStreamWalk::TakeCutKLV() {
  if (mCurrent == NO_STREAM) return;
  char message[96];
  snprintf(message, sizeof(message), "The input ends inside a KLV in a partition of generic stream %u",
           mStreams[mCurrent].stream_id);
  mFailure = message;
}

void GenericStreamWalk::Run() {
  mxfKey no_key = {};
  if (!mFile->isSeekable()) {
    // Starts at the current position, which must be the start of a KLV, and keeps the stream
    // selected so far.
    TakeRest(false, no_key, 0, 0);
    return;
  }
  int64_t original_position = mFile->tell();
  try {
    mFile->seek((int64_t)(mxf_get_runin_len(mFile->getCFile()) + mFile->getPartitions()[0]->getThisPartition()),
                SEEK_SET);
    mCurrent = NO_STREAM;
    TakeRest(false, no_key, 0, 0);
  } catch (...) {
    mFile->seek(original_position, SEEK_SET);
    throw;
  }
  mFile->seek(original_position, SEEK_SET);
}

// For a caller that has already read a key and length: the file must stand at that KLV's value.
void GenericStreamWalk::Run(const mxfKey *key, uint8_t llen, uint64_t len) { TakeRest(true, *key, llen, len); }

void GenericStreamWalk::TakeRest(bool have_kl, mxfKey key, uint8_t llen, uint64_t len) {
  MXFFile *c_file = mFile->getCFile();
  bool seekable = mFile->isSeekable();
  // Without a size the lengths cannot be tested beforehand, so a value cut short shows up as a
  // failed read.
  int64_t file_size = seekable ? mFile->size() : -1;
  for (;; have_kl = false) {
    if (!have_kl) {
      uint32_t key_bytes = mxf_file_read(c_file, reinterpret_cast<uint8_t *>(&key), mxfKey_extlen);
      // No bytes at a key boundary is the normal end of input. A partial key or a missing length
      // is an error.
      if (key_bytes == 0) break;
      if (key_bytes != mxfKey_extlen || !mxf_read_l(c_file, &llen, &len))
        KIV_THROW("Failed to read a KLV while looking for generic stream partitions");
    }
    // Lengths come from the file: a value reaching past its end ends the walk.
    if (seekable && len > (uint64_t)(file_size - mFile->tell())) {
      // A cut value is an error only if it is data of the current stream; any other just ends the
      // walk.
      if (Wants(&key)) KIV_THROW("Failed to read data from generic stream");
      break;
    }

    if (mxf_is_partition_pack(&key)) {
      MXFPartition *partition = nullptr;
      if (!mxf_read_partition(c_file, &key, len, &partition))
        KIV_THROW("Failed to read a partition pack while looking for generic stream partitions");
      // Both fields are copied out because the partition is freed before they are used.
      uint32_t body_sid = partition->bodySID;
      uint64_t body_offset = partition->bodyOffset;
      mxf_free_partition(&partition);
      TakePartition(body_sid, body_offset);
    } else if (!TakeKLV(&key, llen, len)) {
      mFile->skip(len);
    }
  }
}

// A recorded failure goes first, as it explains more than a stream not found. A stream whose
// partitions held no data, or were ignored for their offset, still passes.
void GenericStreamWalk::Check() const {
  if (!mFailure.empty()) throw KIVException(mFailure);
  for (const Stream &stream : mStreams) {
    if (stream.found) continue;
    if (mFile->isSeekable()) KIV_THROW("Found no partition of generic stream %u in the file", stream.stream_id);
    KIV_THROW("Found no partition of generic stream %u in the rest of the input, which cannot seek back",
              stream.stream_id);
  }
}
