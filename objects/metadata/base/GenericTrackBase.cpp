#include "mxf/mxf_logging.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

// TrackNumber is required, but files without it are common enough to read on with 0.
uint32_t GenericTrackBase::getTrackNumber() const {
  if (!haveItem(&MXF_ITEM_K(GenericTrack, TrackNumber))) {
    mxf_log_warn("Missing GenericTrack::TrackNumber property. Defaulting to 0\n");
    return 0;
  }
  return getUInt32Item(&MXF_ITEM_K(GenericTrack, TrackNumber));
}
