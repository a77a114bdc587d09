#ifndef KIV_TEST_MXF_OP1A_OP1A_TEST_SUPPORT_H_
#define KIV_TEST_MXF_OP1A_OP1A_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test/support/mxf/mem_test_util.h"
#include "mxf/mxf_file.h"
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

// A klvobj::File that takes the first accepted bytes and then writes short, as a full disk does.
class ShortWriteMXFFile {
 public:
  explicit ShortWriteMXFFile(uint32_t accepted) {
    static const MXFFileOperations OPERATIONS = {
        [](MXFFileSysData *) {},
        [](MXFFileSysData *, uint8_t *, uint32_t) -> uint32_t { return 0; },
        [](MXFFileSysData *data, const uint8_t *, uint32_t count) -> uint32_t {
          uint32_t *left = reinterpret_cast<uint32_t *>(data);
          uint32_t taken = count < *left ? count : *left;
          *left -= taken;
          return taken;
        },
        [](MXFFileSysData *) -> int { return EOF; },
        [](MXFFileSysData *data, int c) -> int {
          uint32_t *left = reinterpret_cast<uint32_t *>(data);
          if (*left == 0) return EOF;
          (*left)--;
          return c;
        },
        [](MXFFileSysData *) -> int { return 1; },
        [](MXFFileSysData *, int64_t, int) -> int { return 0; },
        [](MXFFileSysData *) -> int64_t { return 0; },
        [](MXFFileSysData *) -> int { return 0; },
        [](MXFFileSysData *) -> int64_t { return 0; },
        nullptr,
        nullptr,
    };
    mLeft = accepted;
    MXFFile *file = static_cast<MXFFile *>(calloc(1, sizeof(MXFFile)));
    mxf_file_init(file, &OPERATIONS, reinterpret_cast<MXFFileSysData *>(&mLeft), nullptr);
    file_.reset(new klvobj::File(file));
  }
  klvobj::File *get() { return file_.get(); }

 private:
  uint32_t mLeft = 0;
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

// One partition of a written file as its pack gives it; kind: H, B or F with c/o (closed,
// open) and c/i (complete, incomplete), or G for a generic stream partition.
struct PartitionInfo {
  std::string kind;
  uint32_t index_sid;
  uint32_t body_sid;
  uint64_t this_partition;
  uint64_t footer_partition;
  uint64_t header_byte_count;
  uint64_t body_offset;
};

inline std::string kind_of(const klvobj::Partition *partition) {
  const mxfKey *key = partition->getKey();
  std::string kind = partition->isHeader()          ? "H"
                     : partition->isFooter()        ? "F"
                     : partition->isGenericStream() ? "G"
                                                    : "B";
  if (partition->isGenericStream()) return kind;
  kind += partition->isClosed() ? "c" : "o";
  kind += partition->isComplete() ? "c" : "i";
  (void)key;
  return kind;
}

// The partitions as the RIP lists them, each read at its offset.
inline std::vector<PartitionInfo> read_partitions(const std::string &path) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  EXPECT_TRUE(file->readPartitions());
  std::vector<PartitionInfo> result;
  for (const klvobj::Partition *partition : file->getPartitions()) {
    result.push_back({kind_of(partition), partition->getIndexSID(), partition->getBodySID(),
                      partition->getThisPartition(), partition->getFooterPartition(), partition->getHeaderByteCount(),
                      partition->getBodyOffset()});
  }
  return result;
}

inline std::string sequence_of(const std::vector<PartitionInfo> &partitions) {
  std::string text;
  for (const PartitionInfo &p : partitions) {
    if (!text.empty()) text += " ";
    text += p.kind + "(" + std::to_string(p.index_sid) + "," + std::to_string(p.body_sid) + ")";
  }
  return text;
}

}  // namespace kiv_test

#endif
