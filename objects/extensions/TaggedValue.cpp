/*
 * Creates, reads and changes Avid tagged values. The value item stores its type along with its
 * data, so setValue() decides by overload what getValueType() later reports and which getter
 * applies. Strings are UTF-8 for callers and UTF-16 in the set, converted in both directions here.
 * Attributes are tagged values themselves, held through a strong reference array that
 * getTaggedValueArrayItem() resolves.
 */
#include "objects/extensions/TaggedValue.h"

#include <cstdlib>
#include <memory>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/ObjectIterator.h"
#include "objects/metadata/SetKeyConstants.h"

using namespace klvobj;

// Creation and factory registration share this key, so sets made here are wrapped as TaggedValue
// again on reading.
const mxfUL TaggedValue::set_key = set_key_constant::TaggedValue;

void TaggedValue::registerObjectFactory(HeaderMetadata *headerMetadata) {
  headerMetadata->registerObjectFactory(&set_key, new MetadataSetFactory<TaggedValue>());
}

// The creating constructors make the set, then register the object: from then on the header
// metadata owns it.
TaggedValue::TaggedValue(HeaderMetadata *headerMetadata)
    : InterchangeObject(headerMetadata, headerMetadata->createCSet(&set_key)) {
  headerMetadata->add(this);
}

TaggedValue::TaggedValue(HeaderMetadata *headerMetadata, std::string name)
    : InterchangeObject(headerMetadata, headerMetadata->createCSet(&set_key)) {
  headerMetadata->add(this);
  setName(name);
}

TaggedValue::TaggedValue(HeaderMetadata *headerMetadata, std::string name, std::string value)
    : InterchangeObject(headerMetadata, headerMetadata->createCSet(&set_key)) {
  headerMetadata->add(this);
  setName(name);
  setValue(value);
}

TaggedValue::TaggedValue(HeaderMetadata *headerMetadata, std::string name, int32_t value)
    : InterchangeObject(headerMetadata, headerMetadata->createCSet(&set_key)) {
  headerMetadata->add(this);
  setName(name);
  setValue(value);
}

// Wraps a set that already exists, hence neither createCSet() nor add() as in the other
// constructors.
TaggedValue::TaggedValue(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet)
    : InterchangeObject(headerMetadata, cMetadataSet) {}

TaggedValue::~TaggedValue() {}

std::string TaggedValue::getName() const { return getStringItem(&MXF_ITEM_K(TaggedValue, Name)); }

void TaggedValue::setName(std::string name) { setStringItem(&MXF_ITEM_K(TaggedValue, Name), name); }

TaggedValueType TaggedValue::getValueType() const {
  if (mxf_avid_is_string_tagged_value(_cMetadataSet)) return STRING_VALUE_TYPE;
  if (mxf_avid_is_int32_tagged_value(_cMetadataSet)) return INT32_VALUE_TYPE;
  return OTHER_VALUE_TYPE;
}

std::string TaggedValue::getStringValue() const {
  mxfUTF16Char *utf16_value = 0;
  KLVOBJ_CHECK(mxf_avid_get_string_tagged_value(_cMetadataSet, &utf16_value));
  // Takes over the core's allocation at once, so that it is freed also when the size check below
  // fails.
  std::unique_ptr<mxfUTF16Char, void (*)(void *)> utf16Owner(utf16_value, free);

  // With a null target the call only measures, without the terminator: "é" is one UTF-16 unit but
  // gives 2 bytes, so the buffer gets 3.
  size_t utf8_size = mxf_utf16_to_utf8(0, utf16_value, 0);
  KLVOBJ_CHECK(utf8_size != (size_t)(-1));
  std::vector<char> utf8(utf8_size + 1);
  mxf_utf16_to_utf8(utf8.data(), utf16_value, utf8_size + 1);
  return std::string(utf8.data());
}

int32_t TaggedValue::getInt32Value() const {
  int32_t int32_value;
  KLVOBJ_CHECK(mxf_avid_get_int32_tagged_value(_cMetadataSet, &int32_value));
  return int32_value;
}

// Measures first, then converts, as getStringValue() does in the other direction: the 2 bytes of
// "é" give 1 unit and a buffer of 2. Text that cannot be converted fails before the set is
// touched.
void TaggedValue::setValue(std::string value) {
  size_t utf16ValSize = mxf_utf8_to_utf16(0, value.c_str(), 0);
  KLVOBJ_CHECK(utf16ValSize != (size_t)(-1));
  std::vector<mxfUTF16Char> utf16Buffer(utf16ValSize + 1);
  mxfUTF16Char *utf16Val = utf16Buffer.data();
  mxf_utf8_to_utf16(utf16Val, value.c_str(), utf16ValSize + 1);
  KLVOBJ_CHECK(mxf_avid_set_indirect_string_item(_cMetadataSet, &MXF_ITEM_K(TaggedValue, Value), utf16Val));
}

void TaggedValue::setValue(int32_t value) {
  KLVOBJ_CHECK(mxf_avid_set_indirect_int32_item(_cMetadataSet, &MXF_ITEM_K(TaggedValue, Value), value));
}

std::vector<TaggedValue *> TaggedValue::getAvidAttributes() const {
  return getTaggedValueArrayItem(this, &MXF_ITEM_K(TaggedValue, TaggedValueAttributeList));
}

// The constructor registers the new object with the header metadata, which owns it; the caller
// must not delete the result.
TaggedValue *TaggedValue::appendAvidAttribute(std::string name, std::string value) {
  return appendAvidAttribute(new TaggedValue(_headerMetadata, name, value));
}

TaggedValue *TaggedValue::appendAvidAttribute(std::string name, int32_t value) {
  return appendAvidAttribute(new TaggedValue(_headerMetadata, name, value));
}

// The value must belong to the same header metadata, since references are resolved among its sets.
TaggedValue *TaggedValue::appendAvidAttribute(TaggedValue *value) {
  appendStrongRefArrayItem(&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), value);
  return value;
}

// Requires the TaggedValue factory to be registered before the elements are wrapped, as an
// InterchangeObject wrapper fails the cast check. Unresolved elements are skipped: an array of 3
// with one of them returns 2.
std::vector<TaggedValue *> klvobj::getTaggedValueArrayItem(const MetadataSet *set, const mxfKey *itemKey) {
  std::unique_ptr<ObjectIterator> iter(set->getStrongRefArrayItem(itemKey));
  std::vector<TaggedValue *> result;
  result.reserve(iter->size());
  while (iter->next()) {
    // The checked expression is matched as written in its failure message: keep its spelling.
    // clang-format off
    KLVOBJ_CHECK(dynamic_cast<TaggedValue*>(iter->get()) != 0);
    // clang-format on
    result.push_back(dynamic_cast<TaggedValue *>(iter->get()));
  }
  return result;
}
