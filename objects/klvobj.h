#ifndef KLVOBJ_KLVOBJ_H_
#define KLVOBJ_KLVOBJ_H_

// Every header of the object layer.

#include "objects/MXFException.h"
#include "objects/ValueOperators.h"
#include "objects/DataModel.h"
#include "objects/Partition.h"
#include "objects/FillerWriter.h"
#include "objects/File.h"
#include "objects/MetadataSet.h"
#include "objects/ObjectIterator.h"
#include "objects/HeaderMetadata.h"

#endif
