#ifndef KIV_MXF_FILE_INDEX_H_
#define KIV_MXF_FILE_INDEX_H_

#include <map>
#include <string>
#include <vector>

#include "src/common/URI.h"

namespace kiv {

// The files that a reader and the readers inside it have opened; a file's position is its id,
// and a file reached twice (by the same absolute URI) keeps its first id.
class MXFFileIndex {
 public:
  struct IndexEntry {
    URI abs_uri;
    URI rel_uri;
    std::string filename;
  };

 public:
  MXFFileIndex() {}
  ~MXFFileIndex() {}

  size_t RegisterFile(const IndexEntry &entry);
  size_t RegisterFile(const URI &abs_uri, const URI &rel_uri, const std::string &filename);
  // Every entry of the other index, in order.
  void RegisterFiles(const MXFFileIndex *other);

  const IndexEntry &GetEntry(size_t id) const;
  size_t GetNumEntries() const { return mEntries.size(); }
  // Empty for an unknown id.
  URI GetAbsoluteURI(size_t id) const;
  URI GetRelativeURI(size_t id) const;
  std::string GetFilename(size_t id) const;

 private:
  std::vector<IndexEntry> mEntries;
  // ids by absolute URI text, so that registering stays a look-up
  std::map<std::string, size_t> mIdsByURI;
};

}  // namespace kiv

#endif
