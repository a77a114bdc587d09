/*
 * Swaps the core library's global log hook and UUID generator for test versions, so that messages
 * can be examined and instance UIDs stay distinct, and moves metadata bytes through memory files.
 * LogCapture sends messages through CaptureVlog into the single list behind Log(), which all
 * captures share. HeaderMetadataFixture installs the UUID generator before it builds the model and
 * then the header metadata over it, and tears them down in the opposite order. The Append
 * functions assemble bytes by hand, while the last two functions produce a real file with ffmpeg
 * and parse its header metadata.
 */
#ifndef KIV_TEST_HEADER_METADATA_TEST_UTIL_H_
#define KIV_TEST_HEADER_METADATA_TEST_UTIL_H_

// Helpers of the primer and header metadata tests: a captured core log and memory files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf_file.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_partition.h"
#include "test/support/test_util.h"

using Bytes = std::vector<uint8_t>;

namespace hm_test {

struct LogLine {
  MXFLogLevel level;
  std::string text;
};

// The list outlives each LogCapture: its messages stay until the next capture starts or Clear is
// called.
inline std::vector<LogLine> &Log() {
  static std::vector<LogLine> log;
  return log;
}

inline void CaptureVlog(MXFLogLevel level, const char *format, va_list args) {
  char buffer[2048];
  // Longer messages are cut to 2047 characters plus the terminator, so a search for text beyond
  // that finds nothing.
  vsnprintf(buffer, sizeof(buffer), format, args);
  Log().push_back({level, buffer});
}

// Collects every core message while it lives.
class LogCapture {
 public:
  LogCapture() {
    Log().clear();
    // The previous hook is kept so that nested captures unwind correctly, but starting an inner
    // one also empties what the outer one had collected.
    saved_ = mxf_vlog;
    mxf_vlog = CaptureVlog;
  }
  ~LogCapture() { mxf_vlog = saved_; }
  void Clear() { Log().clear(); }
  bool Empty() const { return Log().empty(); }
  size_t Size() const { return Log().size(); }
  // The level must match exactly: with the default, a warning that contains the text does not
  // count.
  bool Has(const std::string &text, MXFLogLevel level = MXF_ELOG) const {
    for (const LogLine &line : Log())
      if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const LogLine &line : Log()) texts.push_back(line.text);
    return texts;
  }
  std::string All() const {
    std::string all;
    for (const LogLine &line : Log()) all += line.text;
    return all;
  }

 private:
  mxf_vlog_func saved_;
};

// Failed("a", "b.c") gives "'a' failed, in b.c:", which stops at the colon so that a search with
// Has does not depend on what follows.
inline std::string Failed(const std::string &expression, const std::string &file) {
  return "'" + expression + "' failed, in " + file + ":";
}

// Owns a memory file: empty for writing, or reading the given bytes.
class MemFile {
 public:
  MemFile() { EXPECT_TRUE(mxf_mem_file_open_new(0, 0, &mem_)); }
  // The bytes are copied into input_ because the file is opened on a pointer; a temporary argument
  // may therefore end before the file is closed.
  explicit MemFile(const Bytes &bytes) : input_(bytes) {
    EXPECT_TRUE(mxf_mem_file_open_read(input_.data(), (int64_t)input_.size(), 0, &mem_));
  }
  ~MemFile() {
    MXFFile *file = get();
    mxf_file_close(&file);
  }
  // A copy would hold the same mem_, and both destructors would close it.
  MemFile(const MemFile &) = delete;
  MemFile &operator=(const MemFile &) = delete;

  MXFFile *get() { return mxf_mem_file_get_file(mem_); }
  operator MXFFile *() { return get(); }
  Bytes bytes() {
    Bytes all;
    for (size_t i = 0; i < mxf_mem_file_get_num_chunks(mem_); i++) {
      const unsigned char *data = mxf_mem_file_get_chunk_data(mem_, i);
      all.insert(all.end(), data, data + mxf_mem_file_get_chunk_size(mem_, i));
    }
    return all;
  }
  size_t pos() { return (size_t)mxf_file_tell(get()); }

 private:
  Bytes input_;
  MXFMemoryFile *mem_ = nullptr;
};

// Instance UIDs counted from 1, so that they are distinct and known.
inline void CountingUUID(mxfUUID *uuid) {
  // This is not reset between fixtures, so numbering runs on from one test to the next within a
  // process; tests should not expect fixed values.
  static uint32_t counter = 0;
  memset(uuid, 0, sizeof(*uuid));
  counter++;
  uuid->octet0 = 0xa0;
  // The low 24 bits go in big-endian order: counter 258 (0x000102) ends the UUID in 00 01 02.
  uuid->octet13 = (uint8_t)(counter >> 16);
  uuid->octet14 = (uint8_t)(counter >> 8);
  uuid->octet15 = (uint8_t)counter;
}

inline std::string KeyText(const mxfKey &key) {
  char text[48];
  mxf_sprint_key(text, &key);
  return text;
}

// The built-in data model, finalised, and one header metadata over it.
class HeaderMetadataFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    mxf_generate_uuid = CountingUUID;
    ASSERT_TRUE(mxf_load_data_model(&model_));
    ASSERT_TRUE(mxf_finalise_data_model(model_));
    ASSERT_TRUE(mxf_create_header_metadata(&hm_, model_));
  }
  // The header metadata goes first because it was created over the model. The generator returns to
  // the library default, not to whatever was set before SetUp.
  void TearDown() override {
    mxf_free_header_metadata(&hm_);
    mxf_free_data_model(&model_);
    mxf_generate_uuid = mxf_default_generate_uuid;
  }

  MXFMetadataSet *NewSet(const mxfKey &key) {
    MXFMetadataSet *set = nullptr;
    EXPECT_TRUE(mxf_create_set(hm_, &key, &set));
    return set;
  }

  // Null selects the fixture's own header metadata. The pointers refer to sets inside the header
  // metadata, so they must not be used after it is freed.
  std::vector<MXFMetadataSet *> Sets(MXFHeaderMetadata *hm = nullptr) {
    std::vector<MXFMetadataSet *> sets;
    MXFListIterator iter;
    mxf_initialise_sets_iter(hm ? hm : hm_, &iter);
    while (mxf_next_list_iter_element(&iter))
      sets.push_back(static_cast<MXFMetadataSet *>(mxf_get_iter_element(&iter)));
    return sets;
  }

  MXFDataModel *model_ = nullptr;
  MXFHeaderMetadata *hm_ = nullptr;
};

inline void Append(Bytes *bytes, std::initializer_list<uint8_t> more) { bytes->insert(bytes->end(), more); }
// resize + memcpy rather than a range insert, which g++ 12 flags with a false -Warray-bounds.
inline void Append(Bytes *bytes, const Bytes &more) {
  size_t old_size = bytes->size();
  bytes->resize(old_size + more.size());
  // The data pointer of an empty vector may be null, which memcpy does not allow even for zero
  // bytes.
  if (!more.empty()) std::memcpy(bytes->data() + old_size, more.data(), more.size());
}
// Copies the object's memory as it lies, so T must be a plain byte structure such as a key, UL or
// UUID; integers need AppendBE for a fixed byte order.
template <typename T>
inline void AppendId(Bytes *bytes, const T &id) {
  const uint8_t *b = reinterpret_cast<const uint8_t *>(&id);
  bytes->insert(bytes->end(), b, b + sizeof(T));
}
// Writes the low `size` bytes, at most 8, highest first: 0x0102 with size 4 gives 00 00 01 02, and
// with size 1 just 02.
inline void AppendBE(Bytes *bytes, uint64_t value, int size) {
  for (int i = size - 1; i >= 0; i--) bytes->push_back((uint8_t)(value >> (8 * i)));
}

// An ffmpeg file of one second of 64x48 MPEG-2 video at 25 Hz and 48 kHz 16-bit PCM, and the
// header metadata of its header partition read over the model into a new header metadata.
inline void MakeFfmpegFile(const std::string &path) {
  ASSERT_EQ(0, kiv_test::RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -f lavfi "
                                    "-i sine=sample_rate=48000 -t 1 -c:v mpeg2video -c:a pcm_s16le -f mxf -y '" +
                                    path + "'"));
}
inline void ReadHeaderMetadataFile(const std::string &path, MXFDataModel *model, MXFHeaderMetadata **hm) {
  MXFFile *file = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_read(path.c_str(), &file));
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  MXFPartition *partition = nullptr;
  // Each step starts where the one before left the file: the partition pack, then the first key
  // and length after any filler, which the metadata reader receives as already consumed. The
  // result is kept in ok because an assertion here would return before the partition and file are
  // released.
  bool ok = mxf_read_header_pp_kl_with_runin(file, &key, &llen, &len) &&
            mxf_read_partition(file, &key, len, &partition) && mxf_read_next_nonfiller_kl(file, &key, &llen, &len) &&
            mxf_create_header_metadata(hm, model) &&
            mxf_read_header_metadata(file, *hm, partition->headerByteCount, &key, llen, len);
  mxf_free_partition(&partition);
  mxf_file_close(&file);
  ASSERT_TRUE(ok);
}

}  // namespace hm_test

#endif
