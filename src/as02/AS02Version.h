#ifndef KIV_AS02_AS02_VERSION_H_
#define KIV_AS02_AS02_VERSION_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "objects/ValueOperators.h"
#include "src/as02/AS02Clip.h"
#include "src/mxf_helper/UniqueIdHelper.h"

namespace klvobj {
class DataModel;
class File;
class HeaderMetadata;
class MaterialPackage;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class AS02Bundle;
class AS02ManifestFile;

// The version file of a bundle: an OP-1b file of external essence only, whose material package
// plays every essence component side by side, each reached through a copy of its file source
// package with a locator holding its URI relative to the bundle. Failures throw KIVException.
class AS02Version : public AS02Clip {
 public:
  // The bundle name + ".mxf" in the bundle directory; the caller owns the result.
  static AS02Version *OpenNewPrimary(AS02Bundle *bundle, mxfRational frame_rate);
  static AS02Version *OpenNew(AS02Bundle *bundle, const std::string &name, mxfRational frame_rate);

 public:
  // Takes ownership of the file.
  AS02Version(AS02Bundle *bundle, const std::string &filepath, const std::string &rel_uri, klvobj::File *file,
              mxfRational frame_rate);
  ~AS02Version() override;

  void PrepareHeaderMetadata() override;
  void PrepareWrite() override;
  // Completes every component file, then this file.
  void CompleteWrite() override;

  UniqueIdHelper *GetTrackIdHelper() override { return &mTrackIdHelper; }
  UniqueIdHelper *GetStreamIdHelper() override { return &mStreamIdHelper; }

  klvobj::HeaderMetadata *GetHeaderMetadata() const { return mHeaderMetadata; }

 private:
  void CreateHeaderMetadata();
  void CreateFile();
  void UpdatePackageMetadata();

  klvobj::File *mMXFFile;
  AS02ManifestFile *mManifestFile;
  mxfUMID mMaterialPackageUID;
  klvobj::DataModel *mDataModel;
  klvobj::HeaderMetadata *mHeaderMetadata;
  int64_t mHeaderMetadataEndPos;
  std::set<mxfUL> mEssenceContainerULs;
  std::vector<klvobj::SourcePackage *> mFilePackages;
  klvobj::MaterialPackage *mMaterialPackage;
  UniqueIdHelper mTrackIdHelper;
  UniqueIdHelper mStreamIdHelper;
};

}  // namespace kiv

#endif
