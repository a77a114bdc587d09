#ifndef MXF_SET_VALIDATION_H_
#define MXF_SET_VALIDATION_H_

#include "mxf/mxf_header_metadata.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Checks a set against its definition and its ancestors' (nearest first): every required item
   present, every item's length fitting its type. All problems are reported, each as one line
   when logErrors is set. The data model must be finalised. */
int mxf_validate_set(MXFMetadataSet *set, int logErrors);

#ifdef __cplusplus
}
#endif

#endif
