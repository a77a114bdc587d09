#ifndef KIV_TEST_MXF_OP1A_OP1A_TEST_SUPPORT_H_
#define KIV_TEST_MXF_OP1A_OP1A_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "test/support/mxf/mem_test_util.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_memory_file.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"

namespace kiv_test {

// A klvobj::File over a memory file whose bytes the test reads back.
class MemoryMXFFile {
 public:
  MemoryMXFFile() {
    mxf_mem_file_open_new(1 << 20, 0, &mem_file_);
    file_.reset(new klvobj::File(mxf_mem_file_get_file(mem_file_)));
    // fill items with 4-byte lengths, as the OP-1A writer sets
    file_->setMinLLen(4);
  }
  klvobj::File *get() { return file_.get(); }
  Bytes bytes() { return MemFileContent(mem_file_); }

  // A partition pack of the kind (header, body or footer key) at the current position.
  klvobj::Partition *WritePartition(const mxfKey *key, uint32_t kag_size) {
    klvobj::Partition *partition = file_->createPartition();
    partition->setKey(key);
    partition->setKagSize(kag_size);
    partition->write(file_.get());
    return partition;
  }

 private:
  MXFMemoryFile *mem_file_ = nullptr;
  std::unique_ptr<klvobj::File> file_;
};

// Calls f(file, key, len) for every KLV in the bytes, in file order, with the file at the value;
// f reads or skips the value.
template <class F>
void ForEachKL(const Bytes &bytes, F f) {
  MXFMemoryFile *mem_file = nullptr;
  EXPECT_TRUE(mxf_mem_file_open_read(bytes.data(), (int64_t)bytes.size(), 0, &mem_file));
  klvobj::File file(mxf_mem_file_get_file(mem_file));
  while (file.tell() < (int64_t)bytes.size()) {
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    file.readKL(&key, &llen, &len);
    f(&file, key, len);
  }
}

// Every index table segment in the bytes, in file order; other KLVs are skipped.
inline std::vector<std::unique_ptr<klvobj::IndexTableSegment>> ReadSegments(const Bytes &bytes) {
  std::vector<std::unique_ptr<klvobj::IndexTableSegment>> segments;
  ForEachKL(bytes, [&](klvobj::File *file, const mxfKey &key, uint64_t len) {
    if (klvobj::IndexTableSegment::isIndexTableSegment(&key))
      segments.emplace_back(klvobj::IndexTableSegment::read(file, len));
    else
      file->skip(len);
  });
  return segments;
}

inline Bytes KeyBytes(const mxfKey &key) { return Bytes((const uint8_t *)&key, (const uint8_t *)&key + 16); }

// Every KLV in the bytes, in file order: its key bytes and value length.
inline std::vector<std::pair<Bytes, uint64_t>> ReadKLs(const Bytes &bytes) {
  std::vector<std::pair<Bytes, uint64_t>> kls;
  ForEachKL(bytes, [&](klvobj::File *file, const mxfKey &key, uint64_t len) {
    kls.emplace_back(KeyBytes(key), len);
    file->skip(len);
  });
  return kls;
}

inline Bytes Slice(const Bytes &bytes, size_t start, size_t size) {
  return Bytes(bytes.begin() + start, bytes.begin() + start + size);
}

}  // namespace kiv_test

#endif
