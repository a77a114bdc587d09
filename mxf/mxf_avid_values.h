#ifndef MXF_AVID_VALUES_H_
#define MXF_AVID_VALUES_H_

#include <stdint.h>

#include "mxf/mxf_types.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_avid_data_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The value of an RGBColor item: three big-endian UInt16 in this order. */
typedef struct {
  uint16_t red;
  uint16_t green;
  uint16_t blue;
} RGBColor;

/* Indirect values: a byte-order byte ('B' or 'L'), the 16-byte identifier of the value's type in
   that order, then the value in that order. They are written big-endian and read in either
   order. A string that does not fit the 65535-byte item is cut, with a warning, to the code
   points that fit, without a terminator. */
int mxf_avid_set_indirect_string_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfUTF16Char *value);
int mxf_avid_set_indirect_int32_item(MXFMetadataSet *set, const mxfKey *itemKey, int32_t value);

/* Tests and getters of a TaggedValue set's Value item; a missing item is logged. */
int mxf_avid_is_string_tagged_value(MXFMetadataSet *taggedValueSet);
int mxf_avid_is_int32_tagged_value(MXFMetadataSet *taggedValueSet);
/* A new null-terminated string that the caller frees. */
int mxf_avid_get_string_tagged_value(MXFMetadataSet *taggedValueSet, mxfUTF16Char **value);
int mxf_avid_get_int32_tagged_value(MXFMetadataSet *taggedValueSet, int32_t *value);

/* Adds a new TaggedValue set to the package's MobAttributeList or UserComments. A failure
   leaves neither the set nor a reference to it behind. */
int mxf_avid_attach_mob_attribute(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                  const mxfUTF16Char *name, const mxfUTF16Char *value);
int mxf_avid_attach_int32_mob_attribute(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                        const mxfUTF16Char *name, int32_t value);
int mxf_avid_attach_user_comment(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *packageSet,
                                 const mxfUTF16Char *name, const mxfUTF16Char *value);

/* Two new lists of equal length that own their new strings: the names and values of the
   string and Int32 (as decimal text) tagged values of the item, in array order; tagged values
   of other types are left out. 0 without a message when the set has no such item. */
int mxf_avid_read_string_tagged_values(MXFMetadataSet *set, const mxfKey *itemKey, MXFList **names, MXFList **values);
int mxf_avid_read_string_mob_attributes(MXFMetadataSet *packageSet, MXFList **names, MXFList **values);
int mxf_avid_read_string_user_comments(MXFMetadataSet *packageSet, MXFList **names, MXFList **values);
/* The name and value of one tagged value as new strings; 0 for a value of another type. */
int mxf_avid_read_string_tagged_value(MXFMetadataSet *taggedValueSet, mxfUTF16Char **name, mxfUTF16Char **value);

/* The value of the first entry of that name, not a copy; the lists are searched in step as far
   as the shorter one reaches. */
int mxf_avid_get_mob_attribute(const mxfUTF16Char *name, const MXFList *names, const MXFList *values,
                               mxfUTF16Char **value);
int mxf_avid_get_user_comment(const mxfUTF16Char *name, const MXFList *names, const MXFList *values,
                              mxfUTF16Char **value);

/* The 9-byte Avid product version: major, minor, patch and build as big-endian UInt16, then the
   low 8 bits of release. */
int mxf_avid_set_product_version_item(MXFMetadataSet *set, const mxfKey *itemKey, const mxfProductVersion *value);
int mxf_avid_get_product_version_item(MXFMetadataSet *set, const mxfKey *itemKey, mxfProductVersion *value);
void mxf_avid_get_product_version(const uint8_t *value, mxfProductVersion *result);

int mxf_avid_set_rgb_color_item(MXFMetadataSet *set, const mxfKey *itemKey, const RGBColor *value);
int mxf_avid_get_rgb_color_item(MXFMetadataSet *set, const mxfKey *itemKey, RGBColor *value);

/* The Identification of the DataDefinition set with that InstanceUID. */
int mxf_avid_get_data_def(MXFHeaderMetadata *headerMetadata, const mxfUUID *dataDefInstanceUID, mxfUL *dataDef);

/* The AUID form of a label: its two 8-byte halves swapped. */
void mxf_avid_set_auid(const mxfUL *ul, mxfAUID *auid);

#ifdef __cplusplus
}
#endif

#endif
