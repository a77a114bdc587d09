/*
 * Hands out file ids and answers look-ups by them. Registration keeps a vector of entries and a
 * map from URI text to vector position in step. Nothing here removes or reorders entries, so an id
 * stays valid for the life of the index.
 */
#include "src/mxf_reader/MXFFileIndex.h"

#include "src/common/KIVException.h"

using namespace kiv;

size_t MXFFileIndex::RegisterFile(const IndexEntry &entry) {
  KIV_CHECK(!entry.abs_uri.IsEmpty());

  std::string key = entry.abs_uri.ToString();
  auto found = mIdsByURI.find(key);
  if (found != mIdsByURI.end()) return found->second;

  mEntries.push_back(entry);
  mIdsByURI[key] = mEntries.size() - 1;
  return mEntries.size() - 1;
}

size_t MXFFileIndex::RegisterFile(const URI &abs_uri, const URI &rel_uri, const std::string &filename) {
  IndexEntry entry;
  entry.abs_uri = abs_uri;
  entry.rel_uri = rel_uri;
  entry.filename = filename;
  return RegisterFile(entry);
}

void MXFFileIndex::RegisterFiles(const MXFFileIndex *other) {
  for (const IndexEntry &entry : other->mEntries) RegisterFile(entry);
}

// Unlike the three getters below, which answer an unknown id with an empty value, this one fails
// its check.
const MXFFileIndex::IndexEntry &MXFFileIndex::GetEntry(size_t id) const {
  KIV_CHECK(id < mEntries.size());
  return mEntries[id];
}

URI MXFFileIndex::GetAbsoluteURI(size_t id) const { return id < mEntries.size() ? mEntries[id].abs_uri : URI(); }

URI MXFFileIndex::GetRelativeURI(size_t id) const { return id < mEntries.size() ? mEntries[id].rel_uri : URI(); }

std::string MXFFileIndex::GetFilename(size_t id) const {
  return id < mEntries.size() ? mEntries[id].filename : std::string();
}
