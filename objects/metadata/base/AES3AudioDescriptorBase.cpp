/*
 * Converts between vectors of mxfAES3FixedData and the packed elements of an array item. The
 * caller passes the item key, so the same three functions serve every item of this type.
 */
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_item_values.h"
#include "objects/MXFException.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

std::vector<mxfAES3FixedData> AES3AudioDescriptorBase::getAES3FixedDataArrayItem(const mxfKey *itemKey) const {
  MXFArrayItemIterator iter;
  KLVOBJ_CHECK(mxf_initialise_array_item_iterator(_cMetadataSet, itemKey, &iter));

  std::vector<mxfAES3FixedData> result;
  uint8_t *element;
  uint32_t elementLength;
  while (mxf_next_array_item_element(&iter, &element, &elementLength)) {
    // The length comes from the stored array, so it is checked before the element is decoded as a
    // fixed-size record.
    KLVOBJ_CHECK(elementLength == mxfAES3FixedData_extlen);
    mxfAES3FixedData value;
    mxf_get_aes3_fixed_data(element, &value);
    result.push_back(value);
  }
  return result;
}

void AES3AudioDescriptorBase::setAES3FixedArrayItem(const mxfKey *itemKey, const std::vector<mxfAES3FixedData> &value) {
  uint32_t arraySize = (uint32_t)value.size();
  uint8_t *data;
  KLVOBJ_CHECK(mxf_alloc_array_item_elements(_cMetadataSet, itemKey, mxfAES3FixedData_extlen, arraySize, &data));
  // Elements lie back to back: at 24 bytes each, index 2 starts at byte 48.
  for (uint32_t i = 0; i < arraySize; i++) mxf_set_aes3_fixed_data(&value[i], data + i * mxfAES3FixedData_extlen);
}

void AES3AudioDescriptorBase::appendAES3FixedArrayItem(const mxfKey *itemKey, const mxfAES3FixedData &value) {
  uint8_t *data;
  // Adds room for one element; data then points at the new space, not at the start of the array.
  KLVOBJ_CHECK(mxf_grow_array_item(_cMetadataSet, itemKey, mxfAES3FixedData_extlen, 1, &data));
  mxf_set_aes3_fixed_data(&value, data);
}
