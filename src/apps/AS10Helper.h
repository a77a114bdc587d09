#ifndef KIV_APPS_AS10_HELPER_H_
#define KIV_APPS_AS10_HELPER_H_

#include <string>
#include <vector>

#include "src/apps/FrameworkHelper.h"
#include "src/as10/AS10Info.h"
#include "src/as10/AS10WriterHelper.h"

namespace kiv {

class ClipWriter;
class MXFFileReader;

// Collects the AS-10 core framework properties of one wrapping run from options and a text
// file, and adds the framework to an RDD 9 clip. Parse functions report by result, with their
// messages on standard error (the file) or as warnings; AddMetadata and Complete throw
// KIVException after logging.
class AS10Helper {
 public:
  AS10Helper();
  ~AS10Helper();

  AS10Helper(const AS10Helper &) = delete;
  AS10Helper &operator=(const AS10Helper &) = delete;

  // Reads the AS-10 core framework of a source file, to be copied by AddMetadata.
  void ReadSourceInfo(MXFFileReader *source_file);

  // "as10".
  bool SupportFrameworkType(const char *type_str) const;
  // False, with a warning, for another framework name or a property name that the framework
  // does not have (a prefix "AS10" removed first).
  bool SetFrameworkProperty(const char *type_str, const char *name, const char *value);
  void SetFrameworkProperty(FrameworkType type, const std::string &name, const std::string &value);
  // "name: value" lines without comments; the properties before a malformed line stay
  // collected.
  bool ParseFrameworkFile(const char *type_str, const char *filename);

  bool HaveMainTitle() const;
  std::string GetMainTitle() const;
  // The shim name that the framework will hold: the last non-empty "ShimName" property, since
  // each property replaces the one before and an empty one is ignored; null when there is none.
  // The helper owns the text until the next property is collected.
  const char *GetShimName();

  // After the clip's header metadata is prepared: the framework, checked for its required items.
  // RDD 9 clips only.
  void AddMetadata(ClipWriter *clip);
  void Complete();

 private:
  std::vector<FrameworkProperty> mFrameworkProperties;
  AS10Info *mSourceInfo;
  std::string mSourceMainTitle;
  AS10WriterHelper *mWriterHelper;
  FrameworkHelper *mFrameworkHelper;
  std::string mShimName;
};

}  // namespace kiv

#endif
