/*
 * Holds the one instantiation that the header's extern template declaration relies on.
 */
#include "src/mxf_op1a/OP1ADataTrack.h"

#include "src/mxf_op1a/OP1AContentPackage.h"
#include "src/mxf_op1a/OP1AIndexTable.h"

namespace kiv {

template class SDTIDataTrack<OP1ATrack>;

}  // namespace kiv
