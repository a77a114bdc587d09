/*
 * Builds an Avid meta-dictionary inside MXF header metadata: a MetaDictionary set that refers to
 * class and type definition sets, with property definitions under the classes. While it is being
 * built, a reference between definitions holds the target's identifier and is noted in a weak
 * reference list. Finalisation looks each noted identifier up in the class or type index, writes
 * the target's InstanceUID in its place, hands the MetaDictionary set to the caller and frees the
 * building state. The order is therefore create, add definitions in whatever order suits,
 * finalise; a state that is given up goes to the free function instead. The default content comes
 * from .def tables expanded into arrays and fed through the same public functions, and a read
 * filter skips such sets when a file is read.
 */
#include "mxf/mxf_avid_metadictionary.h"

#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_check.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

// Orders records by the raw bytes of their identifier and reads no other field, so a look-up key
// needs only identification filled in.
static int compare_metadef_identification(void *nodeData, void *otherData) {
  return memcmp(&static_cast<const MetaDefData *>(nodeData)->identification,
                &static_cast<const MetaDefData *>(otherData)->identification, sizeof(mxfUL));
}

// Must run before anything that can fail, because the free function clears these lists and trees
// whatever stage was reached.
static void initialise_state(AvidMetaDictionary *metaDict, MXFHeaderMetadata *headerMetadata) {
  metaDict->headerMetadata = headerMetadata;
  mxf_initialise_list(&metaDict->classMetaDefList, free);
  mxf_initialise_list(&metaDict->typeMetaDefList, free);
  mxf_initialise_list(&metaDict->classWeakRefList, free);
  mxf_initialise_list(&metaDict->typeWeakRefList, free);
  /* the indexes hold records that the lists own */
  mxf_tree_init(&metaDict->classMetaDefIndex, 0, compare_metadef_identification, nullptr);
  mxf_tree_init(&metaDict->typeMetaDefIndex, 0, compare_metadef_identification, nullptr);
}

// Drops a state at whatever stage it has reached; an empty pointer is accepted. The MetaDictionary
// set is removed only while the state still holds it: finalisation clears metaDictSet first, so a
// set already handed to the caller survives.
void mxf_avid_free_metadictionary(AvidMetaDictionary **metaDict) {
  if (!*metaDict) return;
  AvidMetaDictionary *state = *metaDict;
  if (state->metaDictSet) {
    mxf_remove_set(state->headerMetadata, state->metaDictSet);
    mxf_free_set(&state->metaDictSet);
  }
  // The trees go before the lists, since their nodes point at records that clearing the lists
  // frees.
  mxf_tree_clear(&state->classMetaDefIndex);
  mxf_tree_clear(&state->typeMetaDefIndex);
  mxf_clear_list(&state->classMetaDefList);
  mxf_clear_list(&state->typeMetaDefList);
  mxf_clear_list(&state->classWeakRefList);
  mxf_clear_list(&state->typeWeakRefList);
  MXF_FREE(*metaDict);
}

/* The first definition of an identifier is the one references resolve to, so a later one
   with the same identifier is listed but not indexed. */
static int add_metadef_data(MXFList *list, MXFTree *index, const mxfUL *id, const mxfUUID *instanceUID) {
  // The record copies both identifiers, so it does not depend on the caller's id or on the
  // definition set staying where it is.
  MetaDefData *data;
  MXF_MALLOC_OR_RETURN(data, MetaDefData);
  data->identification = *id;
  data->instanceUID = *instanceUID;
  // The list owns the record only once the append has succeeded; until then it has to be freed
  // here.
  if (!mxf_append_list_element(list, data)) {
    MXF_LOG_CHECK_FAILED("mxf_append_list_element(list, data)");
    free(data);
    return 0;
  }
  // If the insert fails the record is not freed here, because the list already owns it and
  // releases it with the state.
  if (!mxf_tree_find(index, data)) MXF_CHECK_RETURN(mxf_tree_insert(index, data));
  return 1;
}

// Notes a reference to be resolved at finalisation. An arrayIndex of -1 means the whole item value
// is the reference; 0 or more selects an element of an array item. The item is kept rather than an
// address inside its value, because an array value can be reallocated as later elements are added.
static int add_weakref_data(MXFList *list, MXFMetadataItem *item, int32_t arrayIndex, const mxfUL *targetId) {
  WeakRefData *data;
  MXF_MALLOC_OR_RETURN(data, WeakRefData);
  data->item = item;
  data->arrayIndex = arrayIndex;
  data->targetIdentification = *targetId;
  if (!mxf_append_list_element(list, data)) {
    MXF_LOG_CHECK_FAILED("mxf_append_list_element(list, data)");
    free(data);
    return 0;
  }
  return 1;
}

/* A single reference item: the target's identifier now, its InstanceUID after finalisation. */
static int set_weakref_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUL *targetId, MXFList *weakRefList) {
  MXFMetadataItem *item;
  // The value is set first so that the item exists when it is fetched for the record. An
  // identifier and an InstanceUID are both 16 bytes, which lets finalisation overwrite one with
  // the other without resizing the item.
  MXF_CHECK_RETURN(mxf_set_ul_item(set, itemKey, targetId));
  MXF_CHECK_RETURN(mxf_get_item(set, itemKey, &item));
  MXF_CHECK_RETURN(add_weakref_data(weakRefList, item, -1, targetId));
  return 1;
}

static int append_ul_element(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUL *value) {
  uint8_t *element;
  // Growing by one element returns a pointer to the new, last element, which is then filled in
  // place.
  MXF_CHECK_RETURN(mxf_grow_array_item(set, itemKey, mxfUL_extlen, 1, &element));
  memcpy(element, value, mxfUL_extlen);
  return 1;
}

/* A string array is the names one after the other, each as big-endian UTF-16 with its null
   unit, without an array header. */
static int append_name_to_string_array(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *name) {
  MXFMetadataItem *item = nullptr;
  uint16_t existingNameArraySize = 0;
  // For the first name the item does not exist yet, which is no error: the existing size stays 0
  // and the array starts with this name.
  if (mxf_get_item(set, itemKey, &item)) existingNameArraySize = item->length;
  // The size is in bytes and counts the null unit: "Abc" takes 4 units, so 8 bytes. Adding it to
  // an array that already holds 8 bytes gives a value of 16 bytes.
  uint16_t nameArraySize = mxf_get_external_utf16string_size(name);
  // An item length has 16 bits, so the sum must fit. The subtraction is done in int and cannot
  // wrap: with 65000 bytes present the limit is 535, and a 534 byte name gives 65534, which still
  // fits.
  MXF_CHECK_RETURN(nameArraySize < UINT16_MAX - existingNameArraySize);

  uint16_t size = (uint16_t)(existingNameArraySize + nameArraySize);
  uint8_t *buffer;
  // The joined value is built in a separate buffer because the old names are read from the item
  // that mxf_set_item is about to replace.
  MXF_MALLOC_ARRAY_OR_RETURN(buffer, uint8_t, size);
  if (existingNameArraySize > 0) memcpy(buffer, item->value, existingNameArraySize);
  mxf_set_utf16string(name, &buffer[existingNameArraySize], nameArraySize);
  /* a name cut to the longest storable length still ends with a null unit */
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  // The result is kept instead of being checked at once, so that the buffer is freed on failure as
  // well as on success.
  int result = mxf_set_item(set, itemKey, buffer, size);
  free(buffer);
  MXF_CHECK_RETURN(result);
  return 1;
}

int mxf_avid_create_metadictionary(MXFHeaderMetadata *headerMetadata, AvidMetaDictionary **metaDict) {
  AvidMetaDictionary *newMetaDict;
  // The zeroed memory matters: metaDictSet starts as null, so if the set cannot be made the
  // failure path skips removing it and frees only the rest.
  MXF_CHECK_RETURN((newMetaDict = (AvidMetaDictionary *)calloc(1, sizeof(AvidMetaDictionary))) != NULL);
  initialise_state(newMetaDict, headerMetadata);
  /* a set that failed to be made is not left in the header metadata */
  MXF_CHECK_FAIL(mxf_create_set(headerMetadata, &MXF_SET_K(MetaDictionary), &newMetaDict->metaDictSet));
  *metaDict = newMetaDict;
  return 1;

fail:
  mxf_avid_free_metadictionary(&newMetaDict);
  return 0;
}

// Writes the items common to class, property and type definitions. A name is required, and a null
// one fails after Identification has already been stored; a null description simply leaves that
// item out.
int mxf_avid_set_metadef_items(MXFMetadataSet *set, const mxfUL *id, const mxfUTF16Char *name,
                               const mxfUTF16Char *description) {
  MXF_CHECK_RETURN(mxf_set_ul_item(set, &MXF_ITEM_K(MetaDefinition, Identification), id));
  MXF_CHECK_RETURN(name != NULL);
  MXF_CHECK_RETURN(mxf_set_utf16string_item(set, &MXF_ITEM_K(MetaDefinition, Name), name));
  if (description)
    MXF_CHECK_RETURN(mxf_set_utf16string_item(set, &MXF_ITEM_K(MetaDefinition, Description), description));
  return 1;
}

// Adds a class definition and links it to the MetaDictionary set. The parent is looked up only at
// finalisation, so it may be added later, and a class that names itself as parent resolves to its
// own InstanceUID. A parent that is never added makes finalisation fail, not this call.
int mxf_avid_create_classdef(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                             const mxfUTF16Char *description, const mxfUL *parentId, mxfBoolean isConcrete,
                             MXFMetadataSet **classDefSet) {
  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(mxf_create_set(metaDict->headerMetadata, &MXF_SET_K(ClassDefinition), &newSet));
  MXF_CHECK_RETURN(
      mxf_add_array_item_strongref(metaDict->metaDictSet, &MXF_ITEM_K(MetaDictionary, ClassDefinitions), newSet));
  MXF_CHECK_RETURN(mxf_avid_set_metadef_items(newSet, id, name, description));
  MXF_CHECK_RETURN(mxf_set_ul_item(newSet, &MXF_ITEM_K(ClassDefinition, ParentClass), parentId));
  MXF_CHECK_RETURN(mxf_set_boolean_item(newSet, &MXF_ITEM_K(ClassDefinition, IsConcrete), isConcrete));

  MXFMetadataItem *item;
  // The item is fetched after ParentClass has been set, and its record goes on the class list so
  // that the parent is searched for among classes, not types.
  MXF_CHECK_RETURN(mxf_get_item(newSet, &MXF_ITEM_K(ClassDefinition, ParentClass), &item));
  MXF_CHECK_RETURN(add_weakref_data(&metaDict->classWeakRefList, item, -1, parentId));
  // From here on the class can be found as a parent or as the target of an object reference type.
  // The InstanceUID recorded is the one the new set received when it was created.
  MXF_CHECK_RETURN(
      add_metadef_data(&metaDict->classMetaDefList, &metaDict->classMetaDefIndex, id, &newSet->instanceUID));

  *classDefSet = newSet;
  return 1;
}

// Adds a property definition under a class definition. Unlike classes and types it is not recorded
// in an index, so no reference can resolve to a property.
int mxf_avid_create_propertydef(AvidMetaDictionary *metaDict, MXFPrimerPack *primerPack, MXFMetadataSet *classDefSet,
                                const mxfUL *id, const mxfUTF16Char *name, const mxfUTF16Char *description,
                                const mxfUL *typeId, mxfBoolean isOptional, uint16_t localId,
                                mxfBoolean isUniqueIdentifier, MXFMetadataSet **propertyDefSet) {
  uint16_t localTag;
  // localId is only the tag asked for. The primer pack returns the tag it registered, and that one
  // is written to LocalIdentification below, so the dictionary and the primer pack agree on the
  // property's tag.
  MXF_CHECK_RETURN(mxf_register_primer_entry(primerPack, (const mxfUID *)id, localId, &localTag));

  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(mxf_create_set(metaDict->headerMetadata, &MXF_SET_K(PropertyDefinition), &newSet));
  MXF_CHECK_RETURN(mxf_add_array_item_strongref(classDefSet, &MXF_ITEM_K(ClassDefinition, Properties), newSet));
  MXF_CHECK_RETURN(mxf_avid_set_metadef_items(newSet, id, name, description));
  /* the property's type stays an identifier: it is never resolved */
  MXF_CHECK_RETURN(mxf_set_ul_item(newSet, &MXF_ITEM_K(PropertyDefinition, Type), typeId));
  MXF_CHECK_RETURN(mxf_set_boolean_item(newSet, &MXF_ITEM_K(PropertyDefinition, IsOptional), isOptional));
  MXF_CHECK_RETURN(mxf_set_uint16_item(newSet, &MXF_ITEM_K(PropertyDefinition, LocalIdentification), localTag));
  // The item is written only when true; for other properties it is absent rather than stored as
  // false.
  if (isUniqueIdentifier)
    MXF_CHECK_RETURN(
        mxf_set_boolean_item(newSet, &MXF_ITEM_K(PropertyDefinition, IsUniqueIdentifier), isUniqueIdentifier));

  *propertyDefSet = newSet;
  return 1;
}

// Common part of every type definition: setId chooses the kind of set, which is linked to the
// MetaDictionary set and indexed by id. Items specific to a kind are added by the callers, and
// newSet is assigned only on success.
int mxf_avid_create_typedef(AvidMetaDictionary *metaDict, const mxfKey *setId, const mxfUL *id,
                            const mxfUTF16Char *name, const mxfUTF16Char *description, MXFMetadataSet **newSet) {
  MXFMetadataSet *typeDefSet;
  MXF_CHECK_RETURN(mxf_create_set(metaDict->headerMetadata, setId, &typeDefSet));
  MXF_CHECK_RETURN(
      mxf_add_array_item_strongref(metaDict->metaDictSet, &MXF_ITEM_K(MetaDictionary, TypeDefinitions), typeDefSet));
  MXF_CHECK_RETURN(mxf_avid_set_metadef_items(typeDefSet, id, name, description));
  MXF_CHECK_RETURN(
      add_metadef_data(&metaDict->typeMetaDefList, &metaDict->typeMetaDefIndex, id, &typeDefSet->instanceUID));
  *newSet = typeDefSet;
  return 1;
}

// The size is stored in a single byte, so it can be at most 255.
int mxf_avid_create_typedef_integer(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                    const mxfUTF16Char *description, uint8_t size, mxfBoolean isSigned,
                                    MXFMetadataSet **typeDefSet) {
  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(
      mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionInteger), id, name, description, &newSet));
  MXF_CHECK_RETURN(mxf_set_uint8_item(newSet, &MXF_ITEM_K(TypeDefinitionInteger, Size), size));
  MXF_CHECK_RETURN(mxf_set_boolean_item(newSet, &MXF_ITEM_K(TypeDefinitionInteger, IsSigned), isSigned));
  *typeDefSet = newSet;
  return 1;
}

// This kind has no items beyond the common ones, so the general function does all the work; the
// stream, indirect and opaque kinds below are alike.
int mxf_avid_create_typedef_char(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description, MXFMetadataSet **typeDefSet) {
  return mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionCharacter), id, name, description, typeDefSet);
}

int mxf_avid_create_typedef_stream(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **typeDefSet) {
  return mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionStream), id, name, description, typeDefSet);
}

int mxf_avid_create_typedef_indirect(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                     const mxfUTF16Char *description, MXFMetadataSet **typeDefSet) {
  return mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionIndirect), id, name, description, typeDefSet);
}

int mxf_avid_create_typedef_opaque(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **typeDefSet) {
  return mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionOpaque), id, name, description, typeDefSet);
}

/* Members and elements are added one by one after creation. */
int mxf_avid_create_typedef_record(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, MXFMetadataSet **typeDefSet) {
  return mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionRecord), id, name, description, typeDefSet);
}

// Has no element type reference, unlike a plain enumeration: its values are 16-byte labels, added
// one at a time with mxf_avid_add_typedef_extenum_element.
int mxf_avid_create_typedef_extenum(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                    const mxfUTF16Char *description, MXFMetadataSet **typeDefSet) {
  return mxf_avid_create_typedef(metaDict, &MXF_SET_K(TypeDefinitionExtendibleEnumeration), id, name, description,
                                 typeDefSet);
}

/* The common part followed by one reference item to another definition. */
static int create_typedef_with_ref(AvidMetaDictionary *metaDict, const mxfKey *setId, const mxfUL *id,
                                   const mxfUTF16Char *name, const mxfUTF16Char *description, const mxfKey *refItemKey,
                                   const mxfUL *targetId, MXFList *weakRefList, MXFMetadataSet **typeDefSet) {
  // weakRefList decides where the target is searched for: the class list is resolved against class
  // definitions and the type list against type definitions. With the wrong list the identifier is
  // not found and finalisation fails, although this call succeeds.
  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(mxf_avid_create_typedef(metaDict, setId, id, name, description, &newSet));
  MXF_CHECK_RETURN(set_weakref_item(newSet, refItemKey, targetId, weakRefList));
  *typeDefSet = newSet;
  return 1;
}

// The element type goes on the type list, so it may be defined after the string type as long as it
// exists at finalisation. The set, array, enumeration and rename kinds below follow the same rule.
int mxf_avid_create_typedef_string(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                   MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionString), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionString, ElementType), elementTypeId,
                                 &metaDict->typeWeakRefList, typeDefSet);
}

int mxf_avid_create_typedef_set(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionSet), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionSet, ElementType), elementTypeId, &metaDict->typeWeakRefList,
                                 typeDefSet);
}

int mxf_avid_create_typedef_vararray(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                     const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                     MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionVariableArray), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionVariableArray, ElementType), elementTypeId,
                                 &metaDict->typeWeakRefList, typeDefSet);
}

// The reference part is shared with the other array kinds; only the fixed number of elements is
// added afterwards.
int mxf_avid_create_typedef_fixedarray(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                       const mxfUTF16Char *description, const mxfUL *elementTypeId,
                                       uint32_t elementCount, MXFMetadataSet **typeDefSet) {
  MXFMetadataSet *newSet;
  MXF_CHECK_RETURN(create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionFixedArray), id, name, description,
                                           &MXF_ITEM_K(TypeDefinitionFixedArray, ElementType), elementTypeId,
                                           &metaDict->typeWeakRefList, &newSet));
  MXF_CHECK_RETURN(mxf_set_uint32_item(newSet, &MXF_ITEM_K(TypeDefinitionFixedArray, ElementCount), elementCount));
  *typeDefSet = newSet;
  return 1;
}

// Creates the enumeration without elements. typeId identifies the type of the values, but each
// value is stored in 8 bytes whatever that type's size is.
int mxf_avid_create_typedef_enum(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                 const mxfUTF16Char *description, const mxfUL *typeId, MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionEnumeration), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionEnumeration, Type), typeId, &metaDict->typeWeakRefList,
                                 typeDefSet);
}

int mxf_avid_create_typedef_rename(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                   const mxfUTF16Char *description, const mxfUL *renamedTypeId,
                                   MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionRename), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionRename, RenamedType), renamedTypeId,
                                 &metaDict->typeWeakRefList, typeDefSet);
}

// Despite its name, referencedTypeId must identify a class definition, because the reference goes
// on the class list.
int mxf_avid_create_typedef_strongref(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                      const mxfUTF16Char *description, const mxfUL *referencedTypeId,
                                      MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionStrongObjectReference), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionStrongObjectReference, ReferencedType), referencedTypeId,
                                 &metaDict->classWeakRefList, typeDefSet);
}

// The referenced class is resolved as for a strong reference. The path to the sets that hold the
// targets is added separately, one identifier at a time, with mxf_avid_add_typedef_weakref_target.
int mxf_avid_create_typedef_weakref(AvidMetaDictionary *metaDict, const mxfUL *id, const mxfUTF16Char *name,
                                    const mxfUTF16Char *description, const mxfUL *referencedTypeId,
                                    MXFMetadataSet **typeDefSet) {
  return create_typedef_with_ref(metaDict, &MXF_SET_K(TypeDefinitionWeakObjectReference), id, name, description,
                                 &MXF_ITEM_K(TypeDefinitionWeakObjectReference, ReferencedType), referencedTypeId,
                                 &metaDict->classWeakRefList, typeDefSet);
}

// Names and values are paired by position only: the third name belongs to the third value. Both
// appends therefore have to happen for every element and in the same order.
int mxf_avid_add_typedef_enum_element(MXFMetadataSet *typeDefSet, const mxfUTF16Char *name, int64_t value) {
  uint8_t *element;
  MXF_CHECK_RETURN(append_name_to_string_array(typeDefSet, &MXF_ITEM_K(TypeDefinitionEnumeration, Names), name));
  // Unlike the names, the values form an array item with a header, whose elements are 8-byte
  // big-endian integers.
  MXF_CHECK_RETURN(mxf_grow_array_item(typeDefSet, &MXF_ITEM_K(TypeDefinitionEnumeration, Values), 8, 1, &element));
  mxf_set_int64(value, element);
  return 1;
}

// Pairs names with labels by position, as for a plain enumeration. The labels are values and not
// references, so no weak reference is recorded and finalisation leaves them as they are.
int mxf_avid_add_typedef_extenum_element(MXFMetadataSet *typeDefSet, const mxfUTF16Char *name, const mxfUL *valueId) {
  MXF_CHECK_RETURN(
      append_name_to_string_array(typeDefSet, &MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Names), name));
  MXF_CHECK_RETURN(append_ul_element(typeDefSet, &MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Values), valueId));
  return 1;
}

// Adds one member, pairing its name and type by position. It needs the dictionary state as well as
// the type set because each member type is a reference that finalisation has to resolve.
int mxf_avid_add_typedef_record_member(AvidMetaDictionary *metaDict, MXFMetadataSet *typeDefSet,
                                       const mxfUTF16Char *name, const mxfUL *typeId) {
  const mxfKey *memberTypesKey = &MXF_ITEM_K(TypeDefinitionRecord, MemberTypes);
  MXF_CHECK_RETURN(append_name_to_string_array(typeDefSet, &MXF_ITEM_K(TypeDefinitionRecord, MemberNames), name));
  MXF_CHECK_RETURN(append_ul_element(typeDefSet, memberTypesKey, typeId));

  // The count is read after the array has grown, so the new element is at count - 1: adding the
  // third member gives a count of 3 and records index 2.
  uint32_t count;
  MXFMetadataItem *item;
  MXF_CHECK_RETURN(mxf_get_array_item_count(typeDefSet, memberTypesKey, &count));
  MXF_CHECK_RETURN(mxf_get_item(typeDefSet, memberTypesKey, &item));
  MXF_CHECK_RETURN(add_weakref_data(&metaDict->typeWeakRefList, item, (int32_t)count - 1, typeId));
  return 1;
}

int mxf_avid_add_typedef_weakref_target(MXFMetadataSet *typeDefSet, const mxfUL *targetId) {
  /* target set elements are paths of property identifiers: never resolved */
  MXF_CHECK_RETURN(
      append_ul_element(typeDefSet, &MXF_ITEM_K(TypeDefinitionWeakObjectReference, ReferenceTargetSet), targetId));
  return 1;
}

/* Writes the target's InstanceUID over the identifier that the reference held. */
static int write_resolved_reference(const WeakRefData *data, const mxfUUID *targetInstanceUID) {
  MXFMetadataItem *item = data->item;
  // A single reference fills its item from the start, so the offset stays 0 when arrayIndex is -1.
  uint32_t offset = 0;
  if (data->arrayIndex >= 0) {
    uint32_t count, elementLength;
    // An array value begins with an 8-byte header, the element count and the element length in 4
    // bytes each, and must be at least that long before the header is read.
    MXF_CHECK_RETURN(item->length >= 8);
    mxf_get_array_header(item->value, &count, &elementLength);
    MXF_CHECK_RETURN(elementLength >= mxfUUID_extlen && (uint32_t)data->arrayIndex < count);
    // For index 2 and 16-byte elements the offset is 8 + 2 * 16 = 40, so the item must hold at
    // least 56 bytes to pass the next check.
    offset = 8 + (uint32_t)data->arrayIndex * elementLength;
  }
  // Adding in 64 bits keeps the sum from wrapping; the check covers single references too, where
  // the item must hold at least 16 bytes.
  MXF_CHECK_RETURN((uint64_t)offset + mxfUUID_extlen <= item->length);
  memcpy(&item->value[offset], targetInstanceUID, mxfUUID_extlen);
  // The bytes were changed directly in the value and not through an item setter, so the flag has
  // to be cleared by hand here.
  item->isPersistent = 0;
  return 1;
}

/* lookupText names the failed look-up in the message. */
static int resolve_references(MXFList *weakRefList, MXFTree *metaDefIndex, const char *lookupText) {
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, weakRefList);
  while (mxf_next_list_iter_element(&iter)) {
    const WeakRefData *data = (const WeakRefData *)mxf_get_iter_element(&iter);
    // Only identification is set, as the tree's comparison reads nothing else.
    MetaDefData key;
    key.identification = data->targetIdentification;
    const MetaDefData *target = (const MetaDefData *)mxf_tree_find(metaDefIndex, &key);
    if (!target) {
      MXF_LOG_CHECK_FAILED(lookupText);
      return 0;
    }
    MXF_CHECK_RETURN(write_resolved_reference(data, &target->instanceUID));
  }
  return 1;
}

// Resolves the references, passes the MetaDictionary set to the caller and frees the building
// state. If a reference cannot be resolved, the state is left in place for the caller to free and
// metaDictSet is not written.
int mxf_avid_finalise_metadictionary(AvidMetaDictionary **metaDict, MXFMetadataSet **metaDictSet) {
  /* a state is finalised once: finalisation frees it */
  MXF_CHECK_RETURN(*metaDict != NULL);
  /* fixed texts that callers match: they name a list search where the index is looked up */
  MXF_CHECK_RETURN(resolve_references(&(*metaDict)->classWeakRefList, &(*metaDict)->classMetaDefIndex,
                                      "find_weakref_target_instance_uid(&(*metaDict)->classMetaDefList, "
                                      "&data->targetIdentification, &targetInstanceUID)"));
  // Independent of the class pass: the records of both lists were made while definitions were
  // added, so neither pass needs the results of the other.
  MXF_CHECK_RETURN(resolve_references(&(*metaDict)->typeWeakRefList, &(*metaDict)->typeMetaDefIndex,
                                      "find_weakref_target_instance_uid(&(*metaDict)->typeMetaDefList, "
                                      "&data->targetIdentification, &targetInstanceUID)"));

  *metaDictSet = (*metaDict)->metaDictSet;
  (*metaDict)->metaDictSet = nullptr;
  // With metaDictSet cleared just before, this releases only the lists and indexes and leaves the
  // set in the header metadata.
  mxf_avid_free_metadictionary(metaDict);
  return 1;
}

// Asks the reader to skip the MetaDictionary set and every set whose key shares the first 13 of
// its 16 bytes with the MetaDefinition key. Keys that differ from it only in the last three bytes
// are thus skipped as well. It always returns success, since skipping is not an error.
static int metadict_before_set_read(void *privateData, MXFHeaderMetadata *headerMetadata, const mxfKey *key,
                                    uint8_t llen, uint64_t len, int *skip) {
  (void)privateData;
  (void)headerMetadata;
  (void)llen;
  (void)len;
  *skip = mxf_equals_key(key, &MXF_SET_K(MetaDictionary)) || mxf_equals_key_prefix(key, &MXF_SET_K(MetaDefinition), 13);
  return 1;
}

// The filter keeps no data of its own: the decision depends on the set key alone, so one callback
// is enough.
int mxf_initialise_metadict_read_filter(MXFReadFilter *filter) {
  filter->before_set_read = metadict_before_set_read;
  filter->after_set_read = nullptr;
  filter->privateData = nullptr;
  return 1;
}

// Nothing to release, because the initialiser allocates nothing.
void mxf_clear_metadict_read_filter(MXFReadFilter *filter) { (void)filter; }

/* The default content, read from the tables. Ids of classes and types are indexed by row so
   that rows can name other rows, earlier or later. */

namespace {

// Numbers the classes in table order. g_classIds is expanded from the same rows, so CLASS_ values
// are valid indexes into it and into g_classes.
enum DefaultClassIndex {
#define MXF_AVID_CLASS_DEF(name, id, parentName, isConcrete) CLASS_##name,
#include "mxf/mxf_avid_metadict_classes.def"
  // Follows the last class and so equals their number; add_default_classes uses it as its loop
  // limit.
  DEFAULT_CLASS_COUNT
};

// Numbers only the rows that define a type. Rows for elements, members and targets get no value
// here, so these are indexes into g_typeIds but not into g_typeRows.
enum DefaultTypeIndex {
#define MXF_AVID_TYPEDEF_INTEGER(name, id, size, isSigned) TYPE_##name,
#define MXF_AVID_TYPEDEF_CHARACTER(name, id) TYPE_##name,
#define MXF_AVID_TYPEDEF_STRING(name, id, elementTypeName) TYPE_##name,
#define MXF_AVID_TYPEDEF_ENUM(name, id, elementTypeName) TYPE_##name,
#define MXF_AVID_TYPEDEF_EXTENUM(name, id) TYPE_##name,
#define MXF_AVID_TYPEDEF_RECORD(name, id) TYPE_##name,
#define MXF_AVID_TYPEDEF_FIXEDARRAY(name, id, elementTypeName, elementCount) TYPE_##name,
#define MXF_AVID_TYPEDEF_VARARRAY(name, id, elementTypeName) TYPE_##name,
#define MXF_AVID_TYPEDEF_SET(name, id, elementTypeName) TYPE_##name,
#define MXF_AVID_TYPEDEF_RENAME(name, id, renamedTypeName) TYPE_##name,
#define MXF_AVID_TYPEDEF_STREAM(name, id) TYPE_##name,
#define MXF_AVID_TYPEDEF_INDIRECT(name, id) TYPE_##name,
#define MXF_AVID_TYPEDEF_STRONGREF(name, id, referencedClassName) TYPE_##name,
#define MXF_AVID_TYPEDEF_WEAKREF(name, id, referencedClassName) TYPE_##name,
#include "mxf/mxf_avid_metadict_types.def"
  DEFAULT_TYPE_COUNT
};

// A separate pass over the type table that picks out the named target roots as constants, so that
// weak reference target rows can use them through MXF_AVID_TARGET_ROOT_ID.
#define MXF_AVID_TARGET_ROOT(name, id) constexpr mxfUL TARGET_ROOT_##name = id;
#include "mxf/mxf_avid_metadict_types.def"

// The order carries meaning: add_default_types treats ROW_ENUM_ELEMENT and everything after it as
// an addition to an earlier type. A new kind that creates a type has to go before
// ROW_ENUM_ELEMENT.
enum DefaultTypeRowKind {
  ROW_INTEGER,
  ROW_CHARACTER,
  ROW_STRING,
  ROW_ENUM,
  ROW_EXTENUM,
  ROW_RECORD,
  ROW_FIXEDARRAY,
  ROW_VARARRAY,
  ROW_SET,
  ROW_RENAME,
  ROW_STREAM,
  ROW_INDIRECT,
  ROW_STRONGREF,
  ROW_WEAKREF,
  /* rows that add to the type before them */
  ROW_ENUM_ELEMENT,
  ROW_EXTENUM_ELEMENT,
  ROW_RECORD_MEMBER,
  ROW_WEAKREF_TARGET
};

// The parent is held as an identifier rather than an index, ready to be passed to
// mxf_avid_create_classdef.
struct DefaultClass {
  const mxfUTF16Char *name;
  mxfUL id;
  mxfUL parentId;
  mxfBoolean isConcrete;
};

struct DefaultProperty {
  // Ties the property to its class, and is what add_default_classes compares to find where one
  // class's properties end.
  DefaultClassIndex classIndex;
  const mxfUTF16Char *name;
  mxfUL id;
  // The tag asked for when the property is registered in the primer pack; the tag stored in the
  // dictionary is the one the pack returns.
  uint16_t localTag;
  mxfUL typeId;
  mxfBoolean isOptional;
  mxfBoolean isUniqueIdentifier;
};

/* One type, or one element, member or target of the type before it. id is the type's or the
   target's identifier or the element's value label; ref the identifier of the element, renamed,
   member or referenced type or class; number the size, count or enumeration value. */
struct DefaultTypeRow {
  DefaultTypeRowKind kind;
  const mxfUTF16Char *name;
  mxfUL id;
  mxfUL ref;
  // Wide enough for enumeration values; add_default_types narrows it to 8 bits for an integer size
  // and to 32 bits for an element count.
  int64_t number;
  // Read only for ROW_INTEGER; the other kinds leave it 0.
  mxfBoolean isSigned;
};

}  // namespace

/* The tables copy key constants of other files, so they are made when the program starts,
   after every constant. */
static const mxfUL g_classIds[] = {
#define MXF_AVID_CLASS_DEF(name, id, parentName, isConcrete) id,
#include "mxf/mxf_avid_metadict_classes.def"
};
// Lists the same kinds of row as DefaultTypeIndex, so that g_typeIds[TYPE_x] is the identifier of
// type x. It has to stay above the tables that copy from it, because objects in one source file
// are initialised in the order of their definitions.
static const mxfUL g_typeIds[] = {
#define MXF_AVID_TYPEDEF_INTEGER(name, id, size, isSigned) id,
#define MXF_AVID_TYPEDEF_CHARACTER(name, id) id,
#define MXF_AVID_TYPEDEF_STRING(name, id, elementTypeName) id,
#define MXF_AVID_TYPEDEF_ENUM(name, id, elementTypeName) id,
#define MXF_AVID_TYPEDEF_EXTENUM(name, id) id,
#define MXF_AVID_TYPEDEF_RECORD(name, id) id,
#define MXF_AVID_TYPEDEF_FIXEDARRAY(name, id, elementTypeName, elementCount) id,
#define MXF_AVID_TYPEDEF_VARARRAY(name, id, elementTypeName) id,
#define MXF_AVID_TYPEDEF_SET(name, id, elementTypeName) id,
#define MXF_AVID_TYPEDEF_RENAME(name, id, renamedTypeName) id,
#define MXF_AVID_TYPEDEF_STREAM(name, id) id,
#define MXF_AVID_TYPEDEF_INDIRECT(name, id) id,
#define MXF_AVID_TYPEDEF_STRONGREF(name, id, referencedClassName) id,
#define MXF_AVID_TYPEDEF_WEAKREF(name, id, referencedClassName) id,
#include "mxf/mxf_avid_metadict_types.def"
};
// These checks catch a kind of row that was added to an enumeration but not to its identifier
// list, which would shift every later index. They compare numbers of rows, not their order.
static_assert(sizeof(g_classIds) / sizeof(g_classIds[0]) == DEFAULT_CLASS_COUNT, "one id per class");
static_assert(sizeof(g_typeIds) / sizeof(g_typeIds[0]) == DEFAULT_TYPE_COUNT, "one id per type");

// Lets a property row give its type by name: MXF_AVID_TYPE(X) becomes g_typeIds[TYPE_X]. It is
// needed only while g_properties is expanded.
#define MXF_AVID_TYPE(name) g_typeIds[TYPE_##name]
// Joining L"" with #name makes a wide string from the bare table name, so a row named Foo gets
// L"Foo". The parent may be a later row, as g_classIds is complete by then.
static const DefaultClass g_classes[] = {
#define MXF_AVID_CLASS_DEF(name, id, parentName, isConcrete) \
  {L"" #name, id, g_classIds[CLASS_##parentName], isConcrete},
#include "mxf/mxf_avid_metadict_classes.def"
};
// Keeps the order of the class table. The properties must be grouped by class, and the groups must
// be in class order, for add_default_classes to reach them all.
static const DefaultProperty g_properties[] = {
#define MXF_AVID_PROPERTY_DEF(className, name, id, localTag, typeId, isOptional, isUniqueIdentifier) \
  {CLASS_##className, L"" #name, id, localTag, typeId, isOptional, isUniqueIdentifier},
#include "mxf/mxf_avid_metadict_classes.def"
};
#undef MXF_AVID_TYPE

// One array for all kinds of row, because the order between a type and its additions must be kept.
// Type names are made from the macro argument with #, while element and member names come as
// string literals and so need not be valid C++ identifiers. Fields that a kind does not use are
// zero.
static const DefaultTypeRow g_typeRows[] = {
#define MXF_AVID_TYPEDEF_INTEGER(name, id, size, isSigned) {ROW_INTEGER, L"" #name, id, {}, size, isSigned},
#define MXF_AVID_TYPEDEF_CHARACTER(name, id) {ROW_CHARACTER, L"" #name, id, {}, 0, 0},
#define MXF_AVID_TYPEDEF_STRING(name, id, elementTypeName) \
  {ROW_STRING, L"" #name, id, g_typeIds[TYPE_##elementTypeName], 0, 0},
#define MXF_AVID_TYPEDEF_ENUM(name, id, elementTypeName) \
  {ROW_ENUM, L"" #name, id, g_typeIds[TYPE_##elementTypeName], 0, 0},
#define MXF_AVID_ENUM_ELEMENT(typeName, elementName, value) {ROW_ENUM_ELEMENT, L"" elementName, {}, {}, value, 0},
#define MXF_AVID_TYPEDEF_EXTENUM(name, id) {ROW_EXTENUM, L"" #name, id, {}, 0, 0},
#define MXF_AVID_EXTENUM_ELEMENT(typeName, elementName, valueId) \
  {ROW_EXTENUM_ELEMENT, L"" elementName, valueId, {}, 0, 0},
#define MXF_AVID_TYPEDEF_RECORD(name, id) {ROW_RECORD, L"" #name, id, {}, 0, 0},
#define MXF_AVID_RECORD_MEMBER(typeName, memberName, memberTypeName) \
  {ROW_RECORD_MEMBER, L"" memberName, {}, g_typeIds[TYPE_##memberTypeName], 0, 0},
#define MXF_AVID_TYPEDEF_FIXEDARRAY(name, id, elementTypeName, elementCount) \
  {ROW_FIXEDARRAY, L"" #name, id, g_typeIds[TYPE_##elementTypeName], elementCount, 0},
#define MXF_AVID_TYPEDEF_VARARRAY(name, id, elementTypeName) \
  {ROW_VARARRAY, L"" #name, id, g_typeIds[TYPE_##elementTypeName], 0, 0},
#define MXF_AVID_TYPEDEF_SET(name, id, elementTypeName) \
  {ROW_SET, L"" #name, id, g_typeIds[TYPE_##elementTypeName], 0, 0},
#define MXF_AVID_TYPEDEF_RENAME(name, id, renamedTypeName) \
  {ROW_RENAME, L"" #name, id, g_typeIds[TYPE_##renamedTypeName], 0, 0},
#define MXF_AVID_TYPEDEF_STREAM(name, id) {ROW_STREAM, L"" #name, id, {}, 0, 0},
#define MXF_AVID_TYPEDEF_INDIRECT(name, id) {ROW_INDIRECT, L"" #name, id, {}, 0, 0},
#define MXF_AVID_TYPEDEF_STRONGREF(name, id, referencedClassName) \
  {ROW_STRONGREF, L"" #name, id, g_classIds[CLASS_##referencedClassName], 0, 0},
#define MXF_AVID_TYPEDEF_WEAKREF(name, id, referencedClassName) \
  {ROW_WEAKREF, L"" #name, id, g_classIds[CLASS_##referencedClassName], 0, 0},
#define MXF_AVID_TARGET_ROOT_ID(name) TARGET_ROOT_##name
#define MXF_AVID_WEAKREF_TARGET(typeName, targetId) {ROW_WEAKREF_TARGET, nullptr, targetId, {}, 0, 0},
#include "mxf/mxf_avid_metadict_types.def"
#undef MXF_AVID_TARGET_ROOT_ID
};

// Walks the classes and properties in parallel. p is never reset: with properties of classes 0, 0
// and 2, class 0 takes the first two, class 1 takes none and class 2 takes the third.
static int add_default_classes(AvidMetaDictionary *metaDict) {
  MXFPrimerPack *primerPack = metaDict->headerMetadata->primerPack;
  size_t p = 0;
  for (size_t c = 0; c < DEFAULT_CLASS_COUNT; c++) {
    const DefaultClass *cls = &g_classes[c];
    MXFMetadataSet *classDefSet, *propertyDefSet;
    MXF_CHECK_RETURN(
        mxf_avid_create_classdef(metaDict, &cls->id, cls->name, NULL, &cls->parentId, cls->isConcrete, &classDefSet));
    /* a class's properties follow it in the table */
    for (; p < sizeof(g_properties) / sizeof(g_properties[0]) && g_properties[p].classIndex == c; p++) {
      const DefaultProperty *prop = &g_properties[p];
      MXF_CHECK_RETURN(mxf_avid_create_propertydef(metaDict, primerPack, classDefSet, &prop->id, prop->name, NULL,
                                                   &prop->typeId, prop->isOptional, prop->localTag,
                                                   prop->isUniqueIdentifier, &propertyDefSet));
    }
  }
  // Fails if a property was passed over because it is out of class order. With rows for class 1
  // and then class 0, class 1 takes the first row, nothing takes the second, and p ends at 1
  // instead of 2.
  MXF_CHECK_RETURN(p == sizeof(g_properties) / sizeof(g_properties[0]));
  return 1;
}

static int add_default_types(AvidMetaDictionary *metaDict) {
  // Holds the type created last, to which the element, member and target rows that follow are
  // added. Each creating row replaces it.
  MXFMetadataSet *typeDefSet = nullptr;
  for (size_t i = 0; i < sizeof(g_typeRows) / sizeof(g_typeRows[0]); i++) {
    const DefaultTypeRow *row = &g_typeRows[i];
    // Rejects a table that starts with an addition, where there is no type yet to add to.
    if (row->kind >= ROW_ENUM_ELEMENT) MXF_CHECK_RETURN(typeDefSet != NULL);
    switch (row->kind) {
      case ROW_INTEGER:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_integer(metaDict, &row->id, row->name, NULL, (uint8_t)row->number,
                                                         row->isSigned, &typeDefSet));
        break;
      case ROW_CHARACTER:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_char(metaDict, &row->id, row->name, NULL, &typeDefSet));
        break;
      case ROW_STRING:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_string(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      case ROW_ENUM:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_enum(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      case ROW_EXTENUM:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_extenum(metaDict, &row->id, row->name, NULL, &typeDefSet));
        break;
      case ROW_RECORD:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_record(metaDict, &row->id, row->name, NULL, &typeDefSet));
        break;
      case ROW_FIXEDARRAY:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_fixedarray(metaDict, &row->id, row->name, NULL, &row->ref,
                                                            (uint32_t)row->number, &typeDefSet));
        break;
      case ROW_VARARRAY:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_vararray(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      case ROW_SET:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_set(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      case ROW_RENAME:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_rename(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      case ROW_STREAM:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_stream(metaDict, &row->id, row->name, NULL, &typeDefSet));
        break;
      case ROW_INDIRECT:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_indirect(metaDict, &row->id, row->name, NULL, &typeDefSet));
        break;
      case ROW_STRONGREF:
        MXF_CHECK_RETURN(
            mxf_avid_create_typedef_strongref(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      case ROW_WEAKREF:
        MXF_CHECK_RETURN(mxf_avid_create_typedef_weakref(metaDict, &row->id, row->name, NULL, &row->ref, &typeDefSet));
        break;
      // From here on the cases leave typeDefSet unchanged, so any number of such rows can follow
      // one type.
      case ROW_ENUM_ELEMENT:
        MXF_CHECK_RETURN(mxf_avid_add_typedef_enum_element(typeDefSet, row->name, row->number));
        break;
      case ROW_EXTENUM_ELEMENT:
        // For this kind the row's id is the label of the value, not the identifier of a type.
        MXF_CHECK_RETURN(mxf_avid_add_typedef_extenum_element(typeDefSet, row->name, &row->id));
        break;
      case ROW_RECORD_MEMBER:
        MXF_CHECK_RETURN(mxf_avid_add_typedef_record_member(metaDict, typeDefSet, row->name, &row->ref));
        break;
      case ROW_WEAKREF_TARGET:
        MXF_CHECK_RETURN(mxf_avid_add_typedef_weakref_target(typeDefSet, &row->id));
        break;
    }
  }
  return 1;
}

// Classes and types may refer to each other freely, since nothing is resolved until finalisation.
// The order against a caller's own definitions does matter for a repeated identifier: the one
// added first is what references resolve to. On failure the rows added so far remain and the
// caller still owns the state.
int mxf_avid_add_default_metadictionary(AvidMetaDictionary *metaDict) {
  MXF_CHECK_RETURN(add_default_classes(metaDict));
  MXF_CHECK_RETURN(add_default_types(metaDict));
  return 1;
}

// Runs the whole sequence for the default content alone. metaDictSet is written only on success.
int mxf_avid_create_default_metadictionary(MXFHeaderMetadata *headerMetadata, MXFMetadataSet **metaDictSet) {
  AvidMetaDictionary *metaDict = nullptr;
  // A plain return is enough here, because a failed creation has already cleaned up after itself.
  MXF_CHECK_RETURN(mxf_avid_create_metadictionary(headerMetadata, &metaDict));
  MXF_CHECK_FAIL(mxf_avid_add_default_metadictionary(metaDict));
  MXF_CHECK_FAIL(mxf_avid_finalise_metadictionary(&metaDict, metaDictSet));
  return 1;

fail:
  // Also reached when finalisation fails, which leaves the state and its MetaDictionary set in
  // place; freeing the state takes that set out of the header metadata again.
  mxf_avid_free_metadictionary(&metaDict);
  return 0;
}
