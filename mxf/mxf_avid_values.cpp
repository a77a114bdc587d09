#include "mxf/mxf_avid_values.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "mxf/mxf_avid_metadictionary.h"
#include "mxf/mxf_check.h"
#include "mxf/mxf_header_metadata_internal.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

/* The AAF identifiers of the integer and string types, from the meta-dictionary's type table;
   an indirect value names its type by the AUID form of one of them. */
#define MXF_AVID_TYPEDEF_INTEGER(name, id, size, isSigned) static constexpr mxfUL name##_type_id = id;
#define MXF_AVID_TYPEDEF_STRING(name, id, elementTypeName) static constexpr mxfUL name##_type_id = id;
#include "mxf/mxf_avid_metadict_types.def"

#define INDIRECT_HEADER_LEN 17
#define INDIRECT_INT32_LEN (INDIRECT_HEADER_LEN + 4)
#define BIG_ENDIAN_ORDER 0x42    /* 'B' */
#define LITTLE_ENDIAN_ORDER 0x4c /* 'L' */
#define RGB_COLOR_LEN (3 * 2)
#define AVID_PRODUCT_VERSION_LEN (mxfProductVersion_extlen - 1)

/* The value type identifier as stored after the byte-order byte: the AUID of the type, whose
   first four bytes (a 32-bit field) follow the value's byte order. */
static void get_indirect_type_id(const mxfUL *typeId, uint8_t byteOrder, uint8_t *result) {
  mxfAUID auid;
  mxf_avid_set_auid(typeId, &auid);
  memcpy(result, &auid, mxfAUID_extlen);
  if (byteOrder == LITTLE_ENDIAN_ORDER) {
    for (int i = 0; i < 4; i++) result[i] = ((const uint8_t *)&auid)[3 - i];
  }
}

/* 'B' or 'L' when the value has that type in either byte order, 0 otherwise. */
static uint8_t get_indirect_byte_order(const MXFMetadataItem *item, const mxfUL *typeId) {
  if (item->length < INDIRECT_HEADER_LEN) return 0;
  uint8_t byteOrder = item->value[0];
  if (byteOrder != BIG_ENDIAN_ORDER && byteOrder != LITTLE_ENDIAN_ORDER) return 0;
  uint8_t storedTypeId[mxfAUID_extlen];
  get_indirect_type_id(typeId, byteOrder, storedTypeId);
  if (memcmp(&item->value[1], storedTypeId, mxfAUID_extlen) != 0) return 0;
  return byteOrder;
}

static int get_value_item(MXFMetadataSet *set, MXFMetadataItem **valueItem) {
  const mxfKey *itemKey = &MXF_ITEM_K(TaggedValue, Value);
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  *valueItem = item;
  return 1;
}

static int is_indirect_string(const MXFMetadataItem *item) {
  return item->length > INDIRECT_HEADER_LEN && get_indirect_byte_order(item, &aafString_type_id) != 0;
}

static int is_indirect_int32(const MXFMetadataItem *item) {
  return item->length >= INDIRECT_INT32_LEN && get_indirect_byte_order(item, &aafInt32_type_id) != 0;
}

/* The text up to and including the first null unit, or every whole unit and a null. */
static int get_indirect_string(const MXFMetadataItem *item, mxfUTF16Char **value) {
  int littleEndian = item->value[0] == LITTLE_ENDIAN_ORDER;
  uint16_t strSize = (uint16_t)((item->length - INDIRECT_HEADER_LEN) / 2);
  mxfUTF16Char *newValue;

  MXF_CHECK_RETURN((newValue = (mxfUTF16Char *)malloc(sizeof(mxfUTF16Char) * (strSize + 1))) != NULL);
  memset(newValue, 0, sizeof(mxfUTF16Char) * (strSize + 1));
  const uint8_t *units = &item->value[INDIRECT_HEADER_LEN];
  for (uint16_t i = 0; i < strSize; i++) {
    const uint8_t *unit = &units[2 * i];
    newValue[i] = littleEndian ? (mxfUTF16Char)(unit[0] | (unit[1] << 8)) : (mxfUTF16Char)((unit[0] << 8) | unit[1]);
    if (newValue[i] == 0) break;
  }

  *value = newValue;
  return 1;
}

static int32_t get_indirect_int32(const MXFMetadataItem *item) {
  const uint8_t *v = &item->value[INDIRECT_HEADER_LEN];
  uint32_t value;
  if (item->value[0] == LITTLE_ENDIAN_ORDER)
    value = (uint32_t)v[0] | ((uint32_t)v[1] << 8) | ((uint32_t)v[2] << 16) | ((uint32_t)v[3] << 24);
  else
    mxf_get_uint32(v, &value);
  return (int32_t)value;
}

static void set_indirect_header(const mxfUL *typeId, uint8_t *result) {
  result[0] = BIG_ENDIAN_ORDER;
  get_indirect_type_id(typeId, BIG_ENDIAN_ORDER, &result[1]);
}

int mxf_avid_set_indirect_string_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *value) {
  /* the text with its null unit, unless that exceeds the 16-bit item length: then as many units
     as fit, never ending between the two halves of a surrogate pair */
  MXF_CHECK_RETURN(value != NULL);
  uint64_t maxUnits = (UINT16_MAX - INDIRECT_HEADER_LEN) / 2;
  uint64_t textLen = wcslen(value);
  uint64_t units = textLen + 1;
  if (units > maxUnits) {
    units = maxUnits;
    if (value[units - 1] >= 0xd800 && value[units - 1] <= 0xdbff) units--;
    mxf_log_warn(
        "Indirect string value of %llu UTF-16 code units cut to %llu to fit the item length limit, "
        "in %s:%d\n",
        (unsigned long long)textLen, (unsigned long long)units, __FILE__, __LINE__);
  }

  uint16_t size = (uint16_t)(INDIRECT_HEADER_LEN + 2 * units);
  uint8_t *buffer;
  MXF_CHECK_RETURN((buffer = (uint8_t *)malloc(sizeof(uint8_t) * (size))) != NULL);
  set_indirect_header(&aafString_type_id, buffer);
  /* units counts the null unit when it fits, and mxf_set_utf16string writes exactly units */
  mxf_set_utf16string(value, &buffer[INDIRECT_HEADER_LEN], (uint16_t)(2 * units));

  int result = mxf_set_item(set, itemKey, buffer, size);
  if (!result) MXF_LOG_CHECK_FAILED("mxf_set_item(set, itemKey, buffer, size)");
  free(buffer);
  return result;
}

int mxf_avid_set_indirect_int32_item(MXFMetadataSet *set, const mxfKey *itemKey, int32_t value) {
  uint8_t itemValue[INDIRECT_INT32_LEN];
  set_indirect_header(&aafInt32_type_id, itemValue);
  mxf_set_int32(value, &itemValue[INDIRECT_HEADER_LEN]);
  MXF_CHECK_RETURN(mxf_set_item(set, itemKey, itemValue, sizeof(itemValue)));
  return 1;
}

int mxf_avid_is_string_tagged_value(MXFMetadataSet *taggedValueSet) {
  MXFMetadataItem *item;
  return get_value_item(taggedValueSet, &item) && is_indirect_string(item);
}

int mxf_avid_is_int32_tagged_value(MXFMetadataSet *taggedValueSet) {
  MXFMetadataItem *item;
  return get_value_item(taggedValueSet, &item) && is_indirect_int32(item);
}

int mxf_avid_get_string_tagged_value(MXFMetadataSet *taggedValueSet, mxfUTF16Char **value) {
  MXFMetadataItem *item;
  if (!get_value_item(taggedValueSet, &item) || !is_indirect_string(item)) return 0;
  return get_indirect_string(item, value);
}

int mxf_avid_get_int32_tagged_value(MXFMetadataSet *taggedValueSet, int32_t *value) {
  MXFMetadataItem *item;
  if (!get_value_item(taggedValueSet, &item) || !is_indirect_int32(item)) return 0;
  *value = get_indirect_int32(item);
  return 1;
}

/* Tagged values on packages ----------------------------------------------------------------------- */

/* The reference is appended last, once the tagged value is complete, so that a failure never
   leaves a reference to a removed set. */
static int attach_tagged_value(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet, const mxfKey *itemKey,
                               const mxfUTF16Char *name, const mxfUTF16Char *stringValue, int32_t int32Value) {
  MXFMetadataSet *taggedValueSet = nullptr;

  MXF_CHECK_RETURN(mxf_create_set(headerMetadata, &MXF_SET_K(TaggedValue), &taggedValueSet));
  MXF_CHECK_FAIL(mxf_set_utf16string_item(taggedValueSet, &MXF_ITEM_K(TaggedValue, Name), name));
  if (stringValue)
    MXF_CHECK_FAIL(mxf_avid_set_indirect_string_item(taggedValueSet, &MXF_ITEM_K(TaggedValue, Value), stringValue));
  else
    MXF_CHECK_FAIL(mxf_avid_set_indirect_int32_item(taggedValueSet, &MXF_ITEM_K(TaggedValue, Value), int32Value));
  MXF_CHECK_FAIL(mxf_add_array_item_strongref(packageSet, itemKey, taggedValueSet));
  return 1;

fail:
  mxf_remove_set(headerMetadata, taggedValueSet);
  mxf_free_set(&taggedValueSet);
  return 0;
}

int mxf_avid_attach_mob_attribute(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                  const mxfUTF16Char *name, const mxfUTF16Char *value) {
  MXF_CHECK_RETURN(name != NULL && value != NULL);
  MXF_CHECK_RETURN(
      attach_tagged_value(headerMetadata, packageSet, &MXF_ITEM_K(GenericPackage, MobAttributeList), name, value, 0));
  return 1;
}

int mxf_avid_attach_int32_mob_attribute(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                        const mxfUTF16Char *name, int32_t value) {
  MXF_CHECK_RETURN(name != NULL);
  MXF_CHECK_RETURN(attach_tagged_value(headerMetadata, packageSet, &MXF_ITEM_K(GenericPackage, MobAttributeList), name,
                                       NULL, value));
  return 1;
}

int mxf_avid_attach_user_comment(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                 const mxfUTF16Char *name, const mxfUTF16Char *value) {
  MXF_CHECK_RETURN(name != NULL && value != NULL);
  MXF_CHECK_RETURN(
      attach_tagged_value(headerMetadata, packageSet, &MXF_ITEM_K(GenericPackage, UserComments), name, value, 0));
  return 1;
}

static int read_tagged_value_name(MXFMetadataSet *taggedValueSet, mxfUTF16Char **name) {
  uint16_t taggedValueNameSize;
  mxfUTF16Char *taggedValueName;

  MXF_CHECK_RETURN(mxf_get_utf16string_item_size(taggedValueSet, &MXF_ITEM_K(TaggedValue, Name), &taggedValueNameSize));
  MXF_MALLOC_ARRAY_OR_RETURN(taggedValueName, mxfUTF16Char, taggedValueNameSize);
  if (!mxf_get_utf16string_item(taggedValueSet, &MXF_ITEM_K(TaggedValue, Name), taggedValueName)) {
    MXF_LOG_CHECK_FAILED("mxf_get_utf16string_item(taggedValueSet, &MXF_ITEM_K(TaggedValue, Name), taggedValueName)");
    free(taggedValueName);
    return 0;
  }
  *name = taggedValueName;
  return 1;
}

/* An Int32 as "%d" text, widened character by character. */
static int int32_to_string(int32_t value, mxfUTF16Char **result) {
  char text[16];
  mxfUTF16Char *wideText;
  int len = snprintf(text, sizeof(text), "%d", value);
  MXF_CHECK_RETURN(len > 0 && len < (int)sizeof(text));
  MXF_MALLOC_ARRAY_OR_RETURN(wideText, mxfUTF16Char, len + 1);
  for (int i = 0; i <= len; i++) wideText[i] = (mxfUTF16Char)(unsigned char)text[i];
  *result = wideText;
  return 1;
}

int mxf_avid_read_string_tagged_value(MXFMetadataSet *taggedValueSet, mxfUTF16Char **name, mxfUTF16Char **value) {
  MXFMetadataItem *item;
  mxfUTF16Char *taggedValue = nullptr;
  mxfUTF16Char *taggedValueName = nullptr;

  if (!get_value_item(taggedValueSet, &item)) return 0;
  if (is_indirect_string(item)) {
    MXF_CHECK_RETURN(get_indirect_string(item, &taggedValue));
  } else if (is_indirect_int32(item)) {
    MXF_CHECK_RETURN(int32_to_string(get_indirect_int32(item), &taggedValue));
  } else {
    return 0;
  }
  if (!read_tagged_value_name(taggedValueSet, &taggedValueName)) {
    free(taggedValue);
    return 0;
  }

  *name = taggedValueName;
  *value = taggedValue;
  return 1;
}

int mxf_avid_read_string_tagged_values(MXFMetadataSet *set, const mxfKey *itemKey, MXFList **names, MXFList **values) {
  MXFList *newNames = nullptr;
  MXFList *newValues = nullptr;
  mxfUTF16Char *taggedValueName = nullptr;
  mxfUTF16Char *taggedValue = nullptr;
  uint32_t count;

  if (!mxf_have_item(set, itemKey)) return 0;

  MXF_CHECK_FAIL(mxf_create_list(&newNames, free));
  MXF_CHECK_FAIL(mxf_create_list(&newValues, free));
  MXF_CHECK_FAIL(mxf_get_array_item_count(set, itemKey, &count));
  for (uint32_t i = 0; i < count; i++) {
    uint8_t *element;
    MXFMetadataSet *taggedValueSet;
    MXF_CHECK_FAIL(mxf_get_array_item_element(set, itemKey, i, &element));
    MXF_CHECK_FAIL(mxf_get_strongref(set->headerMetadata, element, &taggedValueSet));
    if (!mxf_avid_read_string_tagged_value(taggedValueSet, &taggedValueName, &taggedValue)) continue;

    MXF_CHECK_FAIL(mxf_append_list_element(newNames, taggedValueName));
    taggedValueName = nullptr;
    MXF_CHECK_FAIL(mxf_append_list_element(newValues, taggedValue));
    taggedValue = nullptr;
  }

  *names = newNames;
  *values = newValues;
  return 1;

fail:
  free(taggedValueName);
  free(taggedValue);
  mxf_free_list(&newNames);
  mxf_free_list(&newValues);
  return 0;
}

int mxf_avid_read_string_mob_attributes(MXFMetadataSet *packageSet, MXFList **names, MXFList **values) {
  return mxf_avid_read_string_tagged_values(packageSet, &MXF_ITEM_K(GenericPackage, MobAttributeList), names, values);
}

int mxf_avid_read_string_user_comments(MXFMetadataSet *packageSet, MXFList **names, MXFList **values) {
  return mxf_avid_read_string_tagged_values(packageSet, &MXF_ITEM_K(GenericPackage, UserComments), names, values);
}

int mxf_avid_get_mob_attribute(const mxfUTF16Char *name, const MXFList *names, const MXFList *values,
                               mxfUTF16Char **value) {
  MXFListIterator namesIter;
  MXFListIterator valuesIter;
  mxf_initialise_list_iter(&namesIter, names);
  mxf_initialise_list_iter(&valuesIter, values);
  while (mxf_next_list_iter_element(&namesIter) && mxf_next_list_iter_element(&valuesIter)) {
    if (wcscmp(static_cast<const mxfUTF16Char *>(mxf_get_iter_element(&namesIter)), name) == 0) {
      *value = static_cast<mxfUTF16Char *>(mxf_get_iter_element(&valuesIter));
      return 1;
    }
  }
  return 0;
}

int mxf_avid_get_user_comment(const mxfUTF16Char *name, const MXFList *names, const MXFList *values,
                              mxfUTF16Char **value) {
  return mxf_avid_get_mob_attribute(name, names, values, value);
}

/* Product versions, colours, data definitions and AUIDs ------------------------------------------ */

int mxf_avid_set_product_version_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfProductVersion *value) {
  uint8_t buffer[AVID_PRODUCT_VERSION_LEN];
  mxf_set_uint16(value->major, &buffer[0]);
  mxf_set_uint16(value->minor, &buffer[2]);
  mxf_set_uint16(value->patch, &buffer[4]);
  mxf_set_uint16(value->build, &buffer[6]);
  buffer[8] = (uint8_t)(value->release & 0xff);
  MXF_CHECK_RETURN(mxf_set_item(set, itemKey, buffer, mxfProductVersion_extlen - 1));
  return 1;
}

int mxf_avid_get_product_version_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfProductVersion *value) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  MXF_CHECK_RETURN(item->length == mxfProductVersion_extlen - 1);
  mxf_avid_get_product_version(item->value, value);
  return 1;
}

void mxf_avid_get_product_version(const uint8_t *value, mxfProductVersion *result) {
  mxf_get_uint16(&value[0], &result->major);
  mxf_get_uint16(&value[2], &result->minor);
  mxf_get_uint16(&value[4], &result->patch);
  mxf_get_uint16(&value[6], &result->build);
  result->release = value[8];
}

int mxf_avid_set_rgb_color_item(MXFMetadataSet *set, const mxfKey *itemKey, const RGBColor *value) {
  uint8_t buffer[RGB_COLOR_LEN];
  mxf_set_uint16(value->red, &buffer[0]);
  mxf_set_uint16(value->green, &buffer[2]);
  mxf_set_uint16(value->blue, &buffer[4]);
  MXF_CHECK_RETURN(mxf_set_item(set, itemKey, buffer, 3 * 2));
  return 1;
}

int mxf_avid_get_rgb_color_item(MXFMetadataSet *set, const mxfKey *itemKey, RGBColor *value) {
  MXFMetadataItem *item;
  MXF_CHECK_ITEM_KEY_RETURN(mxf_get_item(set, itemKey, &item), itemKey);
  MXF_CHECK_RETURN(item->length == 3 * 2);
  mxf_get_uint16(&item->value[0], &value->red);
  mxf_get_uint16(&item->value[2], &value->green);
  mxf_get_uint16(&item->value[4], &value->blue);
  return 1;
}

int mxf_avid_get_data_def(MXFHeaderMetadata *headerMetadata, const mxfUUID *dataDefInstanceUID, mxfUL *dataDef) {
  MXFMetadataSet *dataDefSet;
  /* another set with that InstanceUID is not a data definition, whatever its Identification */
  if (!mxf_dereference(headerMetadata, dataDefInstanceUID, &dataDefSet) ||
      !mxf_equals_key(&dataDefSet->key, &MXF_SET_K(DataDefinition)))
    return 0;
  return mxf_get_ul_item(dataDefSet, &MXF_ITEM_K(DefinitionObject, Identification), dataDef);
}

void mxf_avid_set_auid(const mxfUL *ul, mxfAUID *auid) { mxf_swap_uid(auid, ul); }
