/*
 * Lays out an AS-02 bundle on disk: a root directory with the version files, a media sub-directory
 * for the essence files, and the shim and manifest. OpenNew prepares the directories before the
 * object exists. The path methods only build names and create nothing; they can also hand back the
 * URI relative to the root. FinalizeBundle comes last, once the other files are registered with
 * the manifest.
 */
#include "src/as02/AS02Bundle.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/URI.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"
#include "src/mxf_helper/MXFFileFactory.h"

namespace kiv {

namespace {

// An existing directory of that name is used as it is; the umask applies to the mode.
void create_directory(const std::string &path, const char *create_failure, const char *clash_failure) {
  // Creating first and looking only on EEXIST needs no separate existence test. Only the last path
  // component is made, so the parent must exist. The first message takes the path and the error
  // text, the second just the path.
  if (mkdir(path.c_str(), 0777) != 0) {
    if (errno != EEXIST) KIV_THROW(create_failure, path.c_str(), kiv_strerror_words(errno).c_str());
    if (!check_is_dir(path)) KIV_THROW(clash_failure, path.c_str());
  }
}

std::string get_rel_uri(const std::string &rel_filename) {
  URI uri;
  KIV_CHECK(uri.ParseFilename(rel_filename));
  return uri.ToString();
}

}  // namespace

AS02Bundle *AS02Bundle::OpenNew(std::string root_directory, bool create_dir, MXFFileFactory *file_factory,
                                bool take_factory_ownership) {
  // "/" itself stays: it has no name to give the bundle, rather than naming the working directory
  if (root_directory.size() > 1 && check_ends_with_dir_separator(root_directory)) root_directory.pop_back();
  std::string abs_root_directory = get_abs_filename(get_cwd(), root_directory);

  try {
    if (create_dir) {
      create_directory(abs_root_directory, "Failed to create bundle directory '%s': %s",
                       "Bundle directory name '%s' clashes with non-directory file");
    } else if (!check_is_dir(abs_root_directory)) {
      KIV_THROW("Bundle root directory '%s' does not exist", abs_root_directory.c_str());
    }
    // Created even when create_dir is false; that flag covers the root directory alone.
    create_directory(abs_root_directory + "/" + MEDIA_SUBDIR_NAME,
                     "Failed to create bundle media sub-directory '%s': %s",
                     "Media sub-directory '%s' clashes with non-directory file");
  } catch (...) {
    // the factory was handed over: a refused bundle still releases it
    if (take_factory_ownership) delete file_factory;
    throw;
  }

  return new AS02Bundle(abs_root_directory, file_factory, take_factory_ownership);
}

AS02Bundle::AS02Bundle(const std::string &root_directory, MXFFileFactory *file_factory, bool take_factory_ownership)
    : mRootDirectory(root_directory),
      mBundleName(strip_path(root_directory)),
      mFileFactory(file_factory),
      mOwnFileFactory(take_factory_ownership) {
  if (mBundleName.empty()) {
    // The destructor does not run when the constructor throws, so an owned factory is released
    // here. OpenNew calls the constructor outside its try block, so it is not deleted twice.
    if (mOwnFileFactory) delete mFileFactory;
    KIV_THROW("Empty bundle name");
  }
  mManifest.SetBundleName(mBundleName);
  mManifest.SetBundleId(generate_uuid());
  mManifest.SetCreator(get_kiv_library_name());
}

AS02Bundle::~AS02Bundle() {
  if (mOwnFileFactory) delete mFileFactory;
}

std::string AS02Bundle::CreatePrimaryVersionFilepath(std::string *rel_uri_out) const {
  KIV_ASSERT(!mBundleName.empty());
  return CreateVersionFilepath(mBundleName, rel_uri_out);
}

std::string AS02Bundle::CreateVersionFilepath(const std::string &version_name, std::string *rel_uri_out) const {
  std::string filename = version_name + ".mxf";
  if (rel_uri_out) *rel_uri_out = get_rel_uri(filename);
  return mRootDirectory + "/" + filename;
}

std::string AS02Bundle::CreateEssenceComponentFilepath(const std::string &version_filename, bool is_video,
                                                       uint32_t track_number, std::string *rel_uri_out) const {
  KIV_CHECK(track_number > 0);

  char suffix[32];
  // Track numbers count from 1 but file names from 0: video track 1 ends in "_v0.mxf", audio track
  // 2 in "_a1.mxf". A track number of 0 would wrap around, hence the check above.
  kiv_snprintf(suffix, sizeof(suffix), "%s%u.mxf", is_video ? "_v" : "_a", track_number - 1);
  std::string rel_filename = std::string(MEDIA_SUBDIR_NAME) + "/" + strip_suffix(version_filename) + suffix;
  if (rel_uri_out) *rel_uri_out = get_rel_uri(rel_filename);
  return mRootDirectory + "/" + rel_filename;
}

std::string AS02Bundle::CompleteFilepath(const std::string &rel_uri_str) const {
  URI rel_uri(rel_uri_str);
  // An absolute URI cannot be placed under the root directory.
  KIV_CHECK(rel_uri.IsRelative());
  return mRootDirectory + "/" + rel_uri.ToFilename();
}

void AS02Bundle::FinalizeBundle() {
  mShim.Write(mRootDirectory + "/" + SHIM_NAME);
  // The shim has to be registered before the manifest is written, or the manifest would not list
  // it.
  mManifest.RegisterFile(get_rel_uri(SHIM_NAME), SHIM_ROLE);
  mManifest.Write(this, mRootDirectory + "/" + MANIFEST_NAME);
}

}  // namespace kiv
