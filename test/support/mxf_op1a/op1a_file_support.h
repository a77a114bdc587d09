#ifndef KIV_TEST_MXF_OP1A_OP1A_FILE_SUPPORT_H_
#define KIV_TEST_MXF_OP1A_OP1A_FILE_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "src/mxf_op1a/OP1ATrack.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

namespace kiv_test {

// An OP-1A file writer over a memory file whose bytes the test reads back.
class OP1AFileFixture {
 public:
  OP1AFileFixture(int flavour, mxfRational frame_rate) {
    mxf_mem_file_open_new(1 << 20, 0, &mem_file_);
    klvobj::File *file = new klvobj::File(mxf_mem_file_get_file(mem_file_));
    file->setMinLLen(4);
    file_.reset(new kiv::OP1AFile(flavour, file, frame_rate));
  }
  kiv::OP1AFile *operator->() { return file_.get(); }
  kiv::OP1AFile *get() { return file_.get(); }
  Bytes bytes() { return MemFileContent(mem_file_); }

  // Each track prepared with the count of its data definition, then the index table and the
  // content package manager, as the file does before its first content package.
  void PrepareTracks() {
    std::map<MXFDataDefEnum, uint8_t> counts;
    for (size_t i = 0; i < file_->GetNumTracks(); i++) counts[file_->GetTrack((uint32_t)i)->GetDataDef()]++;
    for (size_t i = 0; i < file_->GetNumTracks(); i++) {
      kiv::OP1ATrack *track = file_->GetTrack((uint32_t)i);
      track->PrepareWrite(counts[track->GetDataDef()]);
    }
    file_->GetIndexTable()->PrepareWrite();
    file_->GetContentPackageManager()->PrepareWrite();
  }
  void WriteContentPackages() {
    kiv::OP1AContentPackageManager *manager = file_->GetContentPackageManager();
    while (manager->HaveContentPackage()) manager->WriteNextContentPackage();
  }

 private:
  MXFMemoryFile *mem_file_ = nullptr;
  std::unique_ptr<kiv::OP1AFile> file_;
};

// The key 06.0e.2b.34.01.02.01.01.0d.01.03.01 followed by the four bytes given in hex.
inline Bytes ElementKey(const char *last4) { return Hex(std::string("06 0e 2b 34 01 02 01 01 0d 01 03 01 ") + last4); }

// The value lengths of the KLVs with the key, in file order.
inline std::vector<uint64_t> ElementSizes(const Bytes &bytes, const Bytes &key) {
  std::vector<uint64_t> sizes;
  for (const auto &kl : ReadKLs(bytes))
    if (kl.first == key) sizes.push_back(kl.second);
  return sizes;
}

}  // namespace kiv_test

#endif
