/*
 * Finds the AS-10 core framework in header metadata that was read and keeps a pointer to it.
 * RegisterExtensions comes before the metadata is read, Read afterwards; Read walks the material
 * package's tracks and leaves the result in core, valid as long as the header metadata lives.
 */
#include "src/as10/AS10Info.h"

#include "mxf/mxf_logging.h"
#include "objects/HeaderMetadata.h"
#include "src/mxf_helper/DMFrameworkTable.h"

using namespace kiv;

const char *const kiv::AS10_REPORT_SECTION = "as10";
const char *const kiv::AS10_REPORT_CC_NAME = "AS10";
const char *const kiv::AS10_CORE_SECTION = "core";
const char *const kiv::AS10_NOT_FOUND_WARNING = "No AS-10 info present in file\n";

void AS10Info::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  AS10DMS::RegisterExtensions(header_metadata);
}

AS10Info::AS10Info() { Reset(); }

AS10Info::~AS10Info() {}

void AS10Info::Reset() { core = nullptr; }

bool AS10Info::Read(klvobj::HeaderMetadata *header_metadata) {
  // Clearing first keeps a pointer from an earlier header metadata from surviving the early return
  // below.
  Reset();
  klvobj::MaterialPackage *material_package = header_metadata->getPreface()->findMaterialPackage();
  if (!material_package) {
    mxf_log_warn("No material package found\n");
    return false;
  }
  std::vector<klvobj::GenericTrack *> tracks = material_package->getTracks();
  // sets wrapped from now on become framework objects, even when registered before another
  // factory took the key
  AS10CoreFramework::RegisterObjectFactory(header_metadata);
  GetStaticFrameworks(tracks);
  return core != nullptr;
}

void AS10Info::GetStaticFrameworks(const std::vector<klvobj::GenericTrack *> &tracks) {
  for (klvobj::GenericTrack *track : tracks) {
    // The cast gives null for no framework or one of another kind, so such tracks leave core as it
    // was.
    AS10CoreFramework *framework = dynamic_cast<AS10CoreFramework *>(find_static_dm_framework(track));
    if (framework) core = framework;
  }
}
