/*
 * Decides whether two names mean the same file, using the file system where it can and the path
 * text otherwise.
 */
#include "src/common/FileIdentity.h"

#include <sys/stat.h>

#include <vector>

#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

// Splits at each slash and uses the segments as a stack: "/a/./b//../c" pushes a and b, pops b,
// pushes c and gives "/a/c".
string kiv::get_normalised_abs_path(const string &name) {
  string path = check_is_abs_path(name) ? name : get_cwd() + "/" + name;
  vector<string> segments;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == string::npos) end = path.size();
    string segment = path.substr(start, end - start);
    if (segment == "..") {
      // At the root there is nothing to pop, so "/../a" becomes "/a".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  string normalised;
  for (const string &segment : segments) normalised += "/" + segment;
  return normalised.empty() ? "/" : normalised;
}

FileIdentity::FileIdentity(const string &name)
    : mName(name), mNormalisedPath(get_normalised_abs_path(name)), mExists(false), mDevice(0), mInode(0) {
  struct stat info;
  // Any failure of stat, not just a missing file, leaves mExists false.
  if (stat(name.c_str(), &info) == 0) {
    mExists = true;
    mDevice = info.st_dev;
    mInode = info.st_ino;
  }
}

bool FileIdentity::IsSameFile(const FileIdentity &other) const {
  if (mExists && other.mExists) return mDevice == other.mDevice && mInode == other.mInode;
  return mNormalisedPath == other.mNormalisedPath;
}
