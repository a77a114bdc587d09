#ifndef MXF_AVID_METADICTIONARY_H_
#define MXF_AVID_METADICTIONARY_H_

#include <stdint.h>

#include "mxf/mxf_types.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_tree.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_avid_metadef_keys.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Identifier notation of the default meta-dictionary tables: AAF type identifiers
   06.0e.2b.34.01.04.01.01.b8.b9.b10.b11.00.00.00.00, and identifiers given whole. */
#define MXF_AVID_TYPE_ID(b8, b9, b10, b11) \
  { 0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x01, b8, b9, b10, b11, 0x00, 0x00, 0x00, 0x00 }
#define MXF_AVID_ID(...) \
  { __VA_ARGS__ }

/* A class or type definition: its identifier and the InstanceUID of its set. */
typedef struct {
  mxfUL identification;
  mxfUUID instanceUID;
} MetaDefData;

/* A reference to a definition, held by identifier until finalisation. */
typedef struct {
  MXFMetadataItem *item; /* not owned */
  int32_t arrayIndex;    /* -1: the item holds one reference; n >= 0: element n of an array */
  mxfUL targetIdentification;
} WeakRefData;

/* Builder state of one meta-dictionary. The lists own their records; the indexes find the
   first definition of an identifier without walking the lists. */
typedef struct {
  MXFHeaderMetadata *headerMetadata; /* not owned */
  MXFMetadataSet *metaDictSet;       /* in the header metadata's sets; handed over at finalisation */
  MXFList classMetaDefList;          /* MetaDefData, creation order */
  MXFList typeMetaDefList;           /* MetaDefData, creation order */
  MXFList classWeakRefList;          /* WeakRefData to class definitions */
  MXFList typeWeakRefList;           /* WeakRefData to type definitions */
  MXFTree classMetaDefIndex;         /* MetaDefData of classMetaDefList by identification */
  MXFTree typeMetaDefIndex;          /* MetaDefData of typeMetaDefList by identification */
} AvidMetaDictionary;

/* Names and descriptions are null-terminated; description may be NULL. Every set made here
   belongs to the header metadata from its creation; a failure leaves what was made so far. */

int mxf_avid_create_metadictionary(MXFHeaderMetadata *headerMetadata, AvidMetaDictionary **metaDict);
/* Resolves every reference, hands over the MetaDictionary set and frees the state. On failure
   the state is left to the caller, who frees it with mxf_avid_free_metadictionary. */
int mxf_avid_finalise_metadictionary(AvidMetaDictionary **metaDict, MXFMetadataSet **metaDictSet);
/* Removes and frees the MetaDictionary set while the state still holds it; definition sets
   stay in the header metadata. NULL is accepted. */
void mxf_avid_free_metadictionary(AvidMetaDictionary **metaDict);

int mxf_avid_set_metadef_items(MXFMetadataSet *set, const mxfUL *id, const mxfUTF16Char *name,
                               const mxfUTF16Char *description);

int mxf_avid_create_classdef(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                             const mxfUTF16Char *description, const mxfUL *parentId, mxfBoolean isConcrete,
                             MXFMetadataSet **classDefSet);
/* localId 0 asks the primer pack for a dynamic tag; an identifier already in the primer pack
   keeps its tag. */
int mxf_avid_create_propertydef(AvidMetaDictionary *metaDict, MXFPrimerPack *primerPack, MXFMetadataSet *classDefSet,
                                const mxfUL *id, const mxfUTF16Char *name, const mxfUTF16Char *description,
                                const mxfUL *typeId, mxfBoolean isOptional, uint16_t localId,
                                mxfBoolean isUniqueIdentifier, MXFMetadataSet **propertyDefSet);

int mxf_avid_create_typedef(AvidMetaDictionary *metaDict, const mxfKey *setId, const mxfUL *id,
                            const mxfUTF16Char *name, const mxfUTF16Char *description, MXFMetadataSet **newSet);
int mxf_avid_create_typedef_integer(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                    const mxfUTF16Char *description, uint8_t size, mxfBoolean isSigned,
                                    MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_char(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_stream(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_indirect(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                     const mxfUTF16Char *description, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_opaque(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_record(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_extenum(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                    const mxfUTF16Char *description, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_string(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                   MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_set(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_vararray(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                     const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                     MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_fixedarray(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                       const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                       uint32_t elementCount, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_enum(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description, const mxfUL *typeId, MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_rename(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, const mxfUL *renamedTypeId,
                                   MXFMetadataSet **typeDefSet);
/* referencedTypeId is the identifier of a class definition. */
int mxf_avid_create_typedef_strongref(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                      const mxfUTF16Char *description, const mxfUL *referencedTypeId,
                                      MXFMetadataSet **typeDefSet);
int mxf_avid_create_typedef_weakref(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                    const mxfUTF16Char *description, const mxfUL *referencedTypeId,
                                    MXFMetadataSet **typeDefSet);

int mxf_avid_add_typedef_enum_element(MXFMetadataSet *typeDefSet, const mxfUTF16Char *name, int64_t value);
int mxf_avid_add_typedef_extenum_element(MXFMetadataSet *typeDefSet, const mxfUTF16Char *name, const mxfUL *valueId);
int mxf_avid_add_typedef_record_member(AvidMetaDictionary *metaDict, MXFMetadataSet *typeDefSet,
                                       const mxfUTF16Char *name, const mxfUL *typeId);
int mxf_avid_add_typedef_weakref_target(MXFMetadataSet *typeDefSet, const mxfUL *targetId);

/* The default content: 54 classes with 256 properties, then 113 types. */
int mxf_avid_add_default_metadictionary(AvidMetaDictionary *metaDict);
/* The default meta-dictionary, finalised; the MetaDictionary set stays in the header
   metadata. */
int mxf_avid_create_default_metadictionary(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **metaDictSet);

/* A read filter that skips the meta-dictionary sets: the MetaDictionary set and every set
   whose key begins with the 13 bytes shared by the meta-definition set keys. */
int mxf_initialise_metadict_read_filter(MXFReadFilter *filter);
void mxf_clear_metadict_read_filter(MXFReadFilter *filter);

#ifdef __cplusplus
}
#endif

#endif
