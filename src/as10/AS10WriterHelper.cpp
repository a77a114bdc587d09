/*
 * Works in two steps: the constructor registers the AS-10 extension and reserves a track id under
 * the track name, and the insert call finds that id again by the same name.
 */
#include "src/as10/AS10WriterHelper.h"

#include "objects/HeaderMetadata.h"
#include "src/as10/AS10Info.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/UniqueIdHelper.h"

using namespace kiv;

namespace {

const uint32_t CORE_TRACK_ID = 6001;

}  // namespace

const char *const AS10WriterHelper::CORE_TRACK_NAME = "AS_10_Core";

// The clip is borrowed: the destructor releases nothing, and the clip must still exist at
// insertion, which asks it again for the header metadata.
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
