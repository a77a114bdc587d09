/*
 * Checks a metadata set against its definition in the data model: required items must be present,
 * and item lengths must fit their types. mxf_validate_set walks the set definition and its
 * parents, get_type_rule turns an item's type into a length rule, and validate_item_length applies
 * that rule. Failures are gathered into one result instead of ending the walk.
 */
#include "mxf/mxf_set_validation.h"

#include "mxf/mxf_check.h"
#include "mxf/mxf_logging.h"

namespace {

enum LengthRule {
  NO_RULE,
  FIXED_LENGTH,   /* exactly n bytes */
  ARRAY_ELEMENTS, /* an 8-byte header, then whole elements of n bytes */
  INDIRECT_VALUE, /* a byte order byte, a 16-byte type, a value */
};

struct TypeRule {
  LengthRule rule;
  // Size in bytes of the item or of one array element; 0 where the rule does not use it.
  uint32_t n;
};

/* The rules of the built-in types; extension types have none. */
TypeRule get_type_rule(uint32_t typeId) {
  switch (typeId) {
    case MXF_INT8_TYPE:
    case MXF_UINT8_TYPE:
    case MXF_UTF8_TYPE:
    case MXF_BOOLEAN_TYPE:
    case MXF_ISO7_TYPE:
    case MXF_RGBACODE_TYPE:
    case MXF_ORIENTATION_TYPE:
    case MXF_CODED_CONTENT_TYPE_TYPE:
      return {FIXED_LENGTH, 1};
    case MXF_INT16_TYPE:
    case MXF_UINT16_TYPE:
    case MXF_RGBALAYOUTCOMPONENT_TYPE:
    case MXF_VERSIONTYPE_TYPE:
    case MXF_UTF16_TYPE:
      return {FIXED_LENGTH, 2};
    case MXF_INT32_TYPE:
    case MXF_UINT32_TYPE:
    case MXF_RIFF_CHUNK_ID_TYPE:
    case MXF_COLOR_PRIMARY_TYPE:
      return {FIXED_LENGTH, 4};
    case MXF_INT64_TYPE:
    case MXF_UINT64_TYPE:
    case MXF_RATIONAL_TYPE:
    case MXF_TIMESTAMP_TYPE:
    case MXF_LENGTH_TYPE:
    case MXF_POSITION_TYPE:
      return {FIXED_LENGTH, 8};
    case MXF_PRODUCTVERSION_TYPE:
      return {FIXED_LENGTH, 10};
    case MXF_THREE_COLOR_PRIMARIES_TYPE:
      // Three times the 4 bytes of MXF_COLOR_PRIMARY_TYPE.
      return {FIXED_LENGTH, 12};
    case MXF_RGBALAYOUT_TYPE:
    case MXF_UID_TYPE:
    case MXF_UL_TYPE:
    case MXF_UUID_TYPE:
    case MXF_AUID_TYPE:
    case MXF_STRONGREF_TYPE:
    case MXF_WEAKREF_TYPE:
      return {FIXED_LENGTH, 16};
    case MXF_UMID_TYPE:
    case MXF_PACKAGEID_TYPE:
      return {FIXED_LENGTH, 32};
    // Arrays and batches have the same layout and so share their rules. The size must not be 0 in
    // these cases, as validate_item_length divides by it.
    case MXF_INT8ARRAY_TYPE:
    case MXF_UINT8ARRAY_TYPE:
    case MXF_INT8BATCH_TYPE:
    case MXF_UINT8BATCH_TYPE:
    case MXF_IDENTIFIER_TYPE:
      return {ARRAY_ELEMENTS, 1};
    case MXF_INT16ARRAY_TYPE:
    case MXF_UINT16ARRAY_TYPE:
    case MXF_INT16BATCH_TYPE:
    case MXF_UINT16BATCH_TYPE:
      return {ARRAY_ELEMENTS, 2};
    case MXF_INT32ARRAY_TYPE:
    case MXF_UINT32ARRAY_TYPE:
    case MXF_INT32BATCH_TYPE:
    case MXF_UINT32BATCH_TYPE:
      return {ARRAY_ELEMENTS, 4};
    case MXF_INT64ARRAY_TYPE:
    case MXF_UINT64ARRAY_TYPE:
    case MXF_INT64BATCH_TYPE:
    case MXF_UINT64BATCH_TYPE:
    case MXF_RATIONALARRAY_TYPE:
      return {ARRAY_ELEMENTS, 8};
    case MXF_AUIDARRAY_TYPE:
    case MXF_ULARRAY_TYPE:
    case MXF_ULBATCH_TYPE:
    case MXF_UUIDARRAY_TYPE:
    case MXF_UUIDBATCH_TYPE:
    case MXF_STRONGREFARRAY_TYPE:
    case MXF_STRONGREFBATCH_TYPE:
    case MXF_WEAKREFARRAY_TYPE:
    case MXF_WEAKREFBATCH_TYPE:
      return {ARRAY_ELEMENTS, 16};
    case MXF_INDIRECT_TYPE:
      return {INDIRECT_VALUE, 0};
    // A type not named above passes with any length, so a new type goes unchecked until it gets a
    // case here.
    default:
      return {NO_RULE, 0};
  }
}

// logErrors only switches the messages; the result is the same either way.
int validate_item_length(const MXFItemDef *itemDef, const MXFMetadataItem *item, int logErrors) {
  TypeRule rule = get_type_rule(itemDef->typeId);
  switch (rule.rule) {
    case FIXED_LENGTH:
      if (item->length != rule.n) {
        if (logErrors)
          mxf_log_error("Item '%s' has invalid length %u; expecting %u\n", itemDef->name, item->length, rule.n);
        return 0;
      }
      return 1;
    case ARRAY_ELEMENTS:
      // Comes before the subtraction below, which needs a full header. A length of 8 is an empty
      // array and passes.
      if (item->length < 8) {
        if (logErrors)
          mxf_log_error("Array item '%s' has invalid header with length %u\n", itemDef->name, item->length);
        return 0;
      }
      // Three strong references take 8 + 48 = 56 bytes, and 48 is a multiple of 16; a length of 60
      // leaves 52, with a remainder of 4, and fails. Only the length is judged: the count and
      // element length stored in the header are not read.
      if ((item->length - 8) % rule.n != 0) {
        if (logErrors)
          mxf_log_error("Array item '%s' has invalid length %u with element length %u\n", itemDef->name, item->length,
                        rule.n);
        return 0;
      }
      return 1;
    case INDIRECT_VALUE:
      // The shortest length that passes is 17, the byte order and type with an empty value. The
      // test also ensures that value[0] exists before it is read below.
      if (item->length <= 16) {
        if (logErrors) mxf_log_error("Indirect item '%s' has invalid length %u\n", itemDef->name, item->length);
        return 0;
      }
      /* the value's byte order: big or little endian */
      if (item->value[0] != 'B' && item->value[0] != 'L') {
        if (logErrors)
          mxf_log_error("Indirect item '%s' has invalid byte order 0x%02x\n", itemDef->name, item->value[0]);
        return 0;
      }
      return 1;
    case NO_RULE:
      break;
  }
  return 1;
}

}  // namespace

int mxf_validate_set(MXFMetadataSet *set, int logErrors) {
  MXFSetDef *setDef;
  MXF_CHECK_RETURN(set->headerMetadata && set->headerMetadata->dataModel);
  MXF_CHECK_RETURN(mxf_find_set_def(set->headerMetadata->dataModel, &set->key, &setDef));

  int result = 1;
  // Inherited items are defined by the parents, so the walk goes up until parentSetDef is null. An
  // item of the set that no level defines is not looked at.
  for (MXFSetDef *levelDef = setDef; levelDef; levelDef = levelDef->parentSetDef) {
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &levelDef->itemDefs);
    while (mxf_next_list_iter_element(&iter)) {
      const MXFItemDef *itemDef = (const MXFItemDef *)mxf_get_iter_element(&iter);
      MXFMetadataItem *item;
      if (!mxf_get_item(set, &itemDef->key, &item)) {
        if (itemDef->isRequired) {
          if (logErrors) mxf_log_error("Missing required item '%s'\n", itemDef->name);
          // The walk goes on after a failure, so that one call can log every missing or misshapen
          // item.
          result = 0;
        }
      } else if (!validate_item_length(itemDef, item, logErrors)) {
        result = 0;
      }
    }
  }
  return result;
}
