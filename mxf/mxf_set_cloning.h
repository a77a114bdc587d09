#ifndef MXF_SET_CLONING_H_
#define MXF_SET_CLONING_H_

#include "mxf/mxf_header_metadata.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies a set into another header metadata (whose data model gets the set's definition when it
   lacks it), with new instance UIDs, following strong references: every strongly referenced set
   is cloned too and the copy refers to the clones. Weak references are left out with a warning;
   InstanceUID and GenerationUID are not copied. A strong reference cycle fails the clone. */
int mxf_clone_set(MXFMetadataSet *fromSet, MXFHeaderMetadata *toHeaderMetadata, MXFMetadataSet **clonedSet);

#ifdef __cplusplus
}
#endif

#endif
