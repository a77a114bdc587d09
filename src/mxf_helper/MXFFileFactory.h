#ifndef KIV_MXF_FILE_FACTORY_H_
#define KIV_MXF_FILE_FACTORY_H_

#include <string>

namespace klvobj {
class File;
}

namespace kiv {

// How writers and readers open MXF files, so that a program can put its own layers (checksums)
// under every file. The caller owns the file returned; failures throw.
class MXFFileFactory {
 public:
  virtual ~MXFFileFactory() {}

  virtual klvobj::File *OpenNew(std::string filename) = 0;
  virtual klvobj::File *OpenRead(std::string filename) = 0;
  virtual klvobj::File *OpenModify(std::string filename) = 0;
};

// Disk files by name; the empty name reads standard input. HTTP URLs are refused.
class DefaultMXFFileFactory : public MXFFileFactory {
 public:
  ~DefaultMXFFileFactory() override {}

  klvobj::File *OpenNew(std::string filename) override;
  klvobj::File *OpenRead(std::string filename) override;
  klvobj::File *OpenModify(std::string filename) override;
};

}  // namespace kiv

#endif
