#ifndef MXF_AVID_DICTIONARY_H_
#define MXF_AVID_DICTIONARY_H_

#include "mxf/mxf_types.h"
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_avid_data_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The private data of the dictionary read filter. */
typedef struct {
  int skipDataDefs; /* non-zero: DataDefinition sets are skipped too */
} MXFDictReadFilterData;

/* A Dictionary set with the 111 default definitions (mxf_avid_dictionary.def), in the header
   metadata; the caller references it from the Preface. On failure the Dictionary set is removed;
   definitions made before the failure stay, unreferenced. */
int mxf_avid_create_default_dictionary(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **dictSet);
int mxf_avid_create_dictionary(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **dictSet);

/* A definition set in the dictionary's header metadata, referenced from the dictionary's array
   for its kind (created when absent); description may be NULL. A failure to set the items
   leaves the set referenced. */
int mxf_avid_create_datadef(MXFMetadataSet *dictSet, const mxfUL *id, const mxfUTF16Char *name,
                            const mxfUTF16Char *description, MXFMetadataSet **defSet);
int mxf_avid_create_containerdef(MXFMetadataSet *dictSet, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description, MXFMetadataSet **defSet);
int mxf_avid_create_taggedvaluedef(MXFMetadataSet *dictSet, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **defSet);
int mxf_avid_set_defobject_items(MXFMetadataSet *defSet, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description);

/* Key tests; the data model is not consulted. */
int mxf_avid_is_dictionary(MXFDataModel *dataModel, const mxfKey *setKey);
/* The definition object prefix and byte 14 in 0x1a to 0x21, 0x4c or 0x4d; byte 15 is free. */
int mxf_avid_is_def_object(MXFDataModel *dataModel, const mxfKey *setKey);
int mxf_avid_is_metadictionary(MXFDataModel *dataModel, const mxfKey *setKey);
/* The 13-byte meta-definition prefix, which the MetaDictionary key shares. */
int mxf_avid_is_metadef(MXFDataModel *dataModel, const mxfKey *setKey);

/* A read filter that skips the Dictionary and the definition object sets, keeping DataDefinition
   sets unless skipDataDefs is set. Clearing frees the private data; a NULL filter is ignored. */
int mxf_initialise_dict_read_filter(MXFReadFilter *filter, int skipDataDefs);
void mxf_clear_dict_read_filter(MXFReadFilter *filter);

#ifdef __cplusplus
}
#endif

#endif
