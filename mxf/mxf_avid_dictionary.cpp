/*
 * Builds Dictionary sets with their definition objects, and recognises such sets by key so that a
 * reader can skip them. The three create functions for definitions differ just in the set key and
 * the Dictionary array they hand to create_def. The default dictionary is a static table run
 * through those functions. The read filter applies the same key tests, with its one setting in
 * heap memory that the filter owns.
 */
#include "mxf/mxf_avid_dictionary.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

/* Dictionary and definition object keys share this prefix and differ in byte 14. */
#define DEF_OBJECT_PREFIX_LEN 14
#define METADEF_PREFIX_LEN 13

// Selects the create function for a row of the default table.
typedef enum { TAGGED_VALUE_DEF, DATA_DEF, CONTAINER_DEF } DefKind;

typedef struct {
  DefKind kind;
  mxfUL id;
  const mxfUTF16Char *name;
  const mxfUTF16Char *description;
} DefaultDef;

// Creates the set, links it into the dictionary's array, then fills in its items. The caller's
// pointer is assigned last, so a failure at any step leaves it as it was.
static int create_def(MXFMetadataSet *dictSet, const mxfKey *setKey, const mxfKey *arrayItemKey, const mxfUL *id,
                      const mxfUTF16Char *name, const mxfUTF16Char *description, MXFMetadataSet **defSet) {
  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(mxf_create_set(dictSet->headerMetadata, setKey, &newSet));
  MXF_CHECK_RETURN(mxf_add_array_item_strongref(dictSet, arrayItemKey, newSet));
  MXF_CHECK_RETURN(mxf_avid_set_defobject_items(newSet, id, name, description));
  *defSet = newSet;
  return 1;
}

int mxf_avid_create_dictionary(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **dictSet) {
  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(mxf_create_set(headerMetadata, &MXF_SET_K(Dictionary), &newSet));
  *dictSet = newSet;
  return 1;
}

int mxf_avid_create_datadef(MXFMetadataSet *dictSet, const mxfUL *id, const mxfUTF16Char *name,
                            const mxfUTF16Char *description, MXFMetadataSet **defSet) {
  return create_def(dictSet, &MXF_SET_K(DataDefinition), &MXF_ITEM_K(Dictionary, DataDefinitions), id, name,
                    description, defSet);
}

int mxf_avid_create_containerdef(MXFMetadataSet *dictSet, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description, MXFMetadataSet **defSet) {
  return create_def(dictSet, &MXF_SET_K(ContainerDefinition), &MXF_ITEM_K(Dictionary, ContainerDefinitions), id, name,
                    description, defSet);
}

int mxf_avid_create_taggedvaluedef(MXFMetadataSet *dictSet, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **defSet) {
  return create_def(dictSet, &MXF_SET_K(TaggedValueDefinition), &MXF_ITEM_K(Dictionary, TaggedValueDefinitions), id,
                    name, description, defSet);
}

int mxf_avid_set_defobject_items(MXFMetadataSet *defSet, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description) {
  MXF_CHECK_RETURN(mxf_set_ul_item(defSet, &MXF_ITEM_K(DefinitionObject, Identification), id));
  // The check comes after Identification is stored, so a call refused for a null name leaves that
  // item in the set.
  MXF_CHECK_RETURN(name != NULL);
  MXF_CHECK_RETURN(mxf_set_utf16string_item(defSet, &MXF_ITEM_K(DefinitionObject, Name), name));
  if (description)
    MXF_CHECK_RETURN(mxf_set_utf16string_item(defSet, &MXF_ITEM_K(DefinitionObject, Description), description));
  return 1;
}

int mxf_avid_create_default_dictionary(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **dictSet) {
  // The rows come from the .def list, and the definitions are created in that order.
  static const DefaultDef defaultDefs[] = {
#define MXF_AVID_TAGGED_VALUE_DEF(id, name, description) {TAGGED_VALUE_DEF, id, name, description},
#define MXF_AVID_DATA_DEF(id, name, description) {DATA_DEF, id, name, description},
#define MXF_AVID_CONTAINER_DEF(id, name, description) {CONTAINER_DEF, id, name, description},
#include "mxf/mxf_avid_dictionary.def"
  };
  MXFMetadataSet *newSet = nullptr;
  // Receives each new definition because the create functions return one; the loop has no further
  // use for it.
  MXFMetadataSet *defSet;

  MXF_CHECK_RETURN(mxf_avid_create_dictionary(headerMetadata, &newSet));
  for (size_t i = 0; i < sizeof(defaultDefs) / sizeof(defaultDefs[0]); i++) {
    const DefaultDef *def = &defaultDefs[i];
    int result;
    // Names the call that was made, since the three branches share one error message below.
    const char *callText;
    switch (def->kind) {
      case TAGGED_VALUE_DEF:
        result = mxf_avid_create_taggedvaluedef(newSet, &def->id, def->name, def->description, &defSet);
        callText = "mxf_avid_create_taggedvaluedef(newSet, &def->id, def->name, def->description, &defSet)";
        break;
      case DATA_DEF:
        result = mxf_avid_create_datadef(newSet, &def->id, def->name, def->description, &defSet);
        callText = "mxf_avid_create_datadef(newSet, &def->id, def->name, def->description, &defSet)";
        break;
      // CONTAINER_DEF comes here. Using default means result and callText are assigned on every
      // path through the switch.
      default:
        result = mxf_avid_create_containerdef(newSet, &def->id, def->name, def->description, &defSet);
        callText = "mxf_avid_create_containerdef(newSet, &def->id, def->name, def->description, &defSet)";
        break;
    }
    if (!result) {
      // Rows are reported counting from 1, so a failure at i = 0 is logged as definition 1.
      mxf_log_error("'%s' failed for default definition %zu, in %s:%d\n", callText, i + 1, __FILE__, __LINE__);
      goto fail;
    }
  }

  *dictSet = newSet;
  return 1;

fail:
  // The one jump to this label is in the loop, so newSet has been created by now. It leaves the
  // header's list before it is freed; otherwise the list would keep a pointer to released memory.
  mxf_remove_set(headerMetadata, newSet);
  mxf_free_set(&newSet);
  return 0;
}

/* Key tests and the read filter ---------------------------------------------------------------------- */

static int is_def_object_key(const mxfKey *setKey) {
  // The prefix test covers octet0 to octet13, which leaves octet14 to tell the kinds apart.
  if (!mxf_equals_key_prefix(setKey, &MXF_SET_K(DefinitionObject), DEF_OBJECT_PREFIX_LEN)) return 0;
  /* EssenceContainerData (0x23), GenericDescriptor (0x24) and other ordinary sets share the
     prefix: only these values are definition objects */
  uint8_t kind = setKey->octet14;
  // Once the prefix matches, 0x21 and 0x4c give 1, while 0x22, 0x23 and 0x4e give 0.
  return (kind >= 0x1a && kind <= 0x21) || kind == 0x4c || kind == 0x4d;
}

int mxf_avid_is_dictionary(MXFDataModel *dataModel, const mxfKey *setKey) {
  (void)dataModel;
  return mxf_equals_key(setKey, &MXF_SET_K(Dictionary));
}

int mxf_avid_is_def_object(MXFDataModel *dataModel, const mxfKey *setKey) {
  (void)dataModel;
  return is_def_object_key(setKey);
}

int mxf_avid_is_metadictionary(MXFDataModel *dataModel, const mxfKey *setKey) {
  (void)dataModel;
  return mxf_equals_key(setKey, &MXF_SET_K(MetaDictionary));
}

int mxf_avid_is_metadef(MXFDataModel *dataModel, const mxfKey *setKey) {
  (void)dataModel;
  return mxf_equals_key_prefix(setKey, &MXF_SET_K(MetaDefinition), METADEF_PREFIX_LEN);
}

// Decides from the key alone, before the set is read. For a DataDefinition key with skipDataDefs 0
// the bracket is 1 && 1, so *skip becomes 0 and the set is kept. With skipDataDefs 1 it is 1 && 0,
// so *skip becomes 1. Another definition object key makes the bracket 0 and is skipped under
// either setting. Every path writes *skip, so the caller can rely on it after a return of 1.
static int dict_before_set_read(void *privateData, MXFHeaderMetadata *headerMetadata, const mxfKey *key, uint8_t llen,
                                uint64_t len, int *skip) {
  (void)headerMetadata;
  (void)llen;
  (void)len;
  const MXFDictReadFilterData *data = static_cast<const MXFDictReadFilterData *>(privateData);

  if (mxf_equals_key(key, &MXF_SET_K(Dictionary)))
    *skip = 1;
  else if (is_def_object_key(key))
    *skip = !(mxf_equals_key(key, &MXF_SET_K(DataDefinition)) && !data->skipDataDefs);
  else
    *skip = 0;
  return 1;
}

int mxf_initialise_dict_read_filter(MXFReadFilter *filter, int skipDataDefs) {
  MXFDictReadFilterData *data;
  // The allocation comes first, so the filter's fields are untouched if it fails.
  MXF_MALLOC_OR_RETURN(data, MXFDictReadFilterData);
  data->skipDataDefs = skipDataDefs;
  filter->before_set_read = dict_before_set_read;
  // The key settles the decision, so there is nothing to ask once a set is read.
  // avid_after_set_read tests for this null before calling.
  filter->after_set_read = nullptr;
  filter->privateData = data;
  return 1;
}

// Releases what mxf_initialise_dict_read_filter allocated; the filter structure itself stays with
// the caller.
void mxf_clear_dict_read_filter(MXFReadFilter *filter) {
  if (!filter) return;
  MXF_FREE(filter->privateData);
}
