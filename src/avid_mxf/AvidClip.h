#ifndef KIV_AVID_MXF_AVID_CLIP_H_
#define KIV_AVID_MXF_AVID_CLIP_H_

#include <cstdint>
#include <string>

#include "mxf/mxf_types.h"
#include "src/common/Timecode.h"

namespace klvobj {
class MaterialPackage;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

// The settings of an Avid clip that every track file copies. The clip itself (its material
// package, sources and life cycle) is built on top of these.
class AvidClip {
 public:
  int mFlavour = 0;  // bit 0x1: growing file
  std::string mProjectName;
  mxfRational mClipFrameRate = {25, 1};
  int64_t mGrowingDuration = -1;
  mxfTimestamp mCreationDate = {};
  mxfUUID mGenerationUID = {};
  mxfUMID mMaterialPackageUID = {};
  std::string mCompanyName;
  std::string mProductName;
  std::string mVersionString;
  mxfProductVersion mProductVersion = {};
  mxfUUID mProductUID = {};
  // copied into every track file when set; owned by the clip's own header metadata
  klvobj::MaterialPackage *mMaterialPackage = nullptr;
  // copied into the files of the tracks that refer to it; owned likewise
  klvobj::SourcePackage *mPhysicalSourcePackage = nullptr;
  Timecode mStartTimecode;
};

}  // namespace kiv

#endif
