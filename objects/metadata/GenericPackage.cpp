#include "objects/metadata/SetClasses.h"

using namespace klvobj;

GenericTrack *GenericPackage::findTrack(uint32_t trackId) const {
  for (GenericTrack *track : getTracks()) {
    if (track->haveTrackID() && track->getTrackID() == trackId) return track;
  }
  return 0;
}
