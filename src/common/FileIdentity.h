#ifndef KIV_COMMON_FILE_IDENTITY_H_
#define KIV_COMMON_FILE_IDENTITY_H_

#include <sys/types.h>

#include <string>

namespace kiv {

// Which file a name stands for, taken once, so that names reached through other directories,
// symbolic links or hard links are known to be one file. A name that does not exist (yet) stands
// for its normalised absolute path.
class FileIdentity {
 public:
  explicit FileIdentity(const std::string &name);

  // The same device and inode when both exist, else the same normalised absolute path.
  bool IsSameFile(const FileIdentity &other) const;

  const std::string &GetName() const { return mName; }
  bool Exists() const { return mExists; }

 private:
  std::string mName;
  std::string mNormalisedPath;
  bool mExists;
  dev_t mDevice;
  ino_t mInode;
};

// The absolute form of the name against the working directory, with "." and ".." segments and
// repeated separators resolved by the text alone (links are not followed).
std::string get_normalised_abs_path(const std::string &name);

}  // namespace kiv

#endif
