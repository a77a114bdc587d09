/*
 * Instantiates the shared data track where its helper types are complete.
 */
#include "src/rdd9_mxf/RDD9DataTrack.h"

#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"

namespace kiv {

template class SDTIDataTrack<RDD9Track>;

}  // namespace kiv
