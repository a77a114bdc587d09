#include "src/as10/AS10WriterHelper.h"

#include "objects/HeaderMetadata.h"
#include "src/as10/AS10Info.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/UniqueIdHelper.h"

using namespace kiv;

namespace {

struct ShimRow {
  AS10Shim shim;
  const char *name;
};

#define KIV_AS10_SHIM(value_name, value, name) {value_name, name},
const ShimRow SHIMS[] = {
#include "src/as10/as10_shims.def"
};

const uint32_t CORE_TRACK_ID = 6001;

}  // namespace

AS10Shim kiv::get_as10_shim(const std::string &name) {
  for (const ShimRow &row : SHIMS)
    if (name == row.name) return row.shim;
  return AS10_UNKNOWN_SHIM;
}

std::string kiv::get_as10_shim_name(AS10Shim shim) {
  for (const ShimRow &row : SHIMS)
    if (row.shim == shim) return row.name;
  return "";
}

std::string kiv::get_as10_shim_names() {
  std::string names;
  for (const ShimRow &row : SHIMS) {
    if (!names.empty()) names += ", ";
    names += row.name;
  }
  return names;
}

const char *const AS10WriterHelper::CORE_TRACK_NAME = "AS_10_Core";

AS10WriterHelper::AS10WriterHelper(ClipWriter *clip) : mClip(clip) {
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  KIV_ASSERT(header_metadata);
  AS10Info::RegisterExtensions(header_metadata);
  UniqueIdHelper *track_id_helper = mClip->GetTrackIdHelper();
  KIV_ASSERT(track_id_helper);
  track_id_helper->SetId(CORE_TRACK_NAME, CORE_TRACK_ID);
}

AS10WriterHelper::~AS10WriterHelper() {}

void AS10WriterHelper::InsertAS10CoreFramework(AS10CoreFramework *framework) {
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  add_dm_scheme_label(header_metadata, AS10_DM_SCHEME_LABEL);
  insert_static_dm_track(header_metadata, CORE_TRACK_NAME, mClip->GetTrackIdHelper()->GetId(CORE_TRACK_NAME),
                         framework);
}
