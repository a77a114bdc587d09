#ifndef KIV_AS02_AS02_BUNDLE_H_
#define KIV_AS02_AS02_BUNDLE_H_

#include <cstdint>
#include <string>

#include "src/as02/AS02Manifest.h"
#include "src/as02/AS02Shim.h"

namespace kiv {

class MXFFileFactory;

// One bundle on disk: its directory and "media" sub-directory, the names and relative URIs of
// its files, the factory that opens its MXF files, and the shim and manifest that describe it.
// Failures throw KIVException.
class AS02Bundle {
 public:
  static constexpr char MEDIA_SUBDIR_NAME[] = "media";
  static constexpr char SHIM_NAME[] = "shim.xml";
  static constexpr char MANIFEST_NAME[] = "manifest.xml";

  // Makes the bundle and media directories (create_dir false: the bundle directory must exist);
  // existing directories are used as they are. The caller owns the result.
  static AS02Bundle *OpenNew(std::string root_directory, bool create_dir, MXFFileFactory *file_factory,
                             bool take_factory_ownership);

 public:
  // root_directory is absolute, without a trailing separator.
  AS02Bundle(const std::string &root_directory, MXFFileFactory *file_factory, bool take_factory_ownership);
  ~AS02Bundle();

  AS02Bundle(const AS02Bundle &) = delete;
  AS02Bundle &operator=(const AS02Bundle &) = delete;

  // Full paths; rel_uri_out (when not null) gets the percent-encoded URI relative to the bundle.
  std::string CreatePrimaryVersionFilepath(std::string *rel_uri_out) const;
  std::string CreateVersionFilepath(const std::string &version_name, std::string *rel_uri_out) const;
  // track_number counts from 1; the file is numbered from 0 per kind.
  std::string CreateEssenceComponentFilepath(const std::string &version_filename, bool is_video, uint32_t track_number,
                                             std::string *rel_uri_out) const;
  // The full path of a relative URI of the bundle.
  std::string CompleteFilepath(const std::string &rel_uri) const;

  // Writes "shim.xml", lists it, then writes "manifest.xml"; after every MXF file is complete.
  void FinalizeBundle();

  AS02Shim *GetShim() { return &mShim; }
  AS02Manifest *GetManifest() { return &mManifest; }
  MXFFileFactory *GetFileFactory() const { return mFileFactory; }
  const std::string &GetRootDirectory() const { return mRootDirectory; }
  const std::string &GetBundleName() const { return mBundleName; }

 private:
  std::string mRootDirectory;
  std::string mBundleName;
  MXFFileFactory *mFileFactory;
  bool mOwnFileFactory;
  AS02Shim mShim;
  AS02Manifest mManifest;
};

}  // namespace kiv

#endif
