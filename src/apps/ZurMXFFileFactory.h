#ifndef KIV_APPS_ZUR_MXF_FILE_FACTORY_H_
#define KIV_APPS_ZUR_MXF_FILE_FACTORY_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_rw_intl_file.h"
#include "src/common/Checksum.h"
#include "src/common/MXFChecksumFile.h"
#include "src/common/URI.h"
#include "src/mxf_helper/MXFFileFactory.h"

namespace kiv {

// Opens every file that the extraction program reads, including the external essence files a
// reader opens itself: standard input for the empty name, a disk file otherwise, under one
// checksum layer per requested type, so that every file's digests are computed while it is
// read. Each file opened with layers is remembered for the digest queries. URLs are refused.
class ZurMXFFileFactory : public MXFFileFactory {
 public:
  struct InputChecksumFile {
    std::string filename;
    URI abs_uri;
    // In type order, innermost layer first; the layers belong to the file chain.
    std::vector<std::pair<ChecksumType, MXFChecksumFile *>> checksum_files;
  };

 public:
  ZurMXFFileFactory();
  ~ZurMXFFileFactory() override;

  void SetInputChecksumTypes(const std::set<ChecksumType> &types) { mInputChecksumTypes = types; }
  void AddInputChecksumType(ChecksumType type) { mInputChecksumTypes.insert(type); }
  void SetInputFlags(int flags) { mInputFlags = flags; }
  void SetHTTPMinReadSize(uint32_t size) { mHTTPMinReadSize = size; }
  void SetHTTPEnableSeek(bool enable) { mHTTPEnableSeek = enable; }
  void SetRWInterleave(uint32_t rw_interleave_size);
  // The cache size that SetRWInterleave gives an interleave size.
  static uint32_t GetRWInterleaveCacheSize(uint32_t rw_interleave_size);

  klvobj::File *OpenNew(std::string filename) override;
  klvobj::File *OpenRead(std::string filename) override;
  klvobj::File *OpenModify(std::string filename) override;

  // Readers seek over essence and index data; from now on the outermost layer of every file
  // reads what would be skipped, so that the digests stay complete.
  void ForceInputChecksumUpdate();
  void FinalizeInputChecksum();

  size_t GetNumInputChecksumFiles() const { return mInputChecksumFiles.size(); }
  std::string GetInputChecksumFilename(size_t file_index) const;
  URI GetInputChecksumAbsURI(size_t file_index) const;
  std::vector<ChecksumType> GetInputChecksumTypes(size_t file_index) const;
  size_t GetInputChecksumDigestSize(size_t file_index, ChecksumType type) const;
  void GetInputChecksumDigest(size_t file_index, ChecksumType type, uint8_t *digest, size_t size) const;
  std::string GetInputChecksumDigestString(size_t file_index, ChecksumType type) const;

 private:
  klvobj::File *OpenWriter(MXFFile *mxf_file);
  MXFChecksumFile *GetChecksumFile(size_t file_index, ChecksumType type) const;

  std::set<ChecksumType> mInputChecksumTypes;
  int mInputFlags;
  std::vector<InputChecksumFile> mInputChecksumFiles;
  MXFRWInterleaver *mRWInterleaver;
  uint32_t mHTTPMinReadSize;
  bool mHTTPEnableSeek;
};

}  // namespace kiv

#endif
