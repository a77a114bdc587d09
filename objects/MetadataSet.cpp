/*
 * Gives typed access to the items of one core metadata set: a method passes the item key to the
 * matching core function on _cMetadataSet, and a failed item read or write becomes an exception
 * through the check macros. Macros generate the accessors for single values and arrays, while
 * strings, references and the single product version getter are written out because they need a
 * conversion, a lookup or a choice between two forms. For a reference the core finds the target
 * set and _headerMetadata supplies its wrapper. A single reference that cannot be followed gives
 * null, not an exception.
 */
#include "objects/MetadataSet.h"

#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_set_cloning.h"
#include "mxf/mxf_set_validation.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/ObjectIterator.h"

using namespace klvobj;

MetadataSet::MetadataSet(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet)
    : _headerMetadata(headerMetadata), _cMetadataSet(cMetadataSet) {}

MetadataSet::~MetadataSet() {
  // The header metadata is told first, while _cMetadataSet is still intact and can be read through
  // the wrapper.
  if (_headerMetadata) _headerMetadata->remove(this);
  // A core set with a headerMetadata belongs to that and outlives the wrapper. Only a detached
  // set, whose headerMetadata is null, is freed here.
  if (_cMetadataSet && !_cMetadataSet->headerMetadata) mxf_free_set(&_cMetadataSet);
}

// Copies the pointers in list order, not the items, which stay with the set. The vector is a
// snapshot, so a caller can remove items while walking through it, but must not use the pointer of
// a removed item again.
std::vector<MXFMetadataItem *> MetadataSet::getItems() const {
  std::vector<MXFMetadataItem *> result;
  result.reserve(mxf_get_list_length(&_cMetadataSet->items));
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &_cMetadataSet->items);
  while (mxf_next_list_iter_element(&iter)) result.push_back((MXFMetadataItem *)mxf_get_iter_element(&iter));
  return result;
}

bool MetadataSet::haveItem(const mxfKey *itemKey) const { return mxf_have_item(_cMetadataSet, itemKey) != 0; }

void MetadataSet::removeItem(const mxfKey *itemKey) {
  MXFMetadataItem *item;
  // The core takes the item out of the set and hands it over through the pointer, so it has to be
  // freed here. If the removal fails, the check throws before the unset pointer could reach
  // mxf_free_item.
  KLVOBJ_CHECK(mxf_remove_item(_cMetadataSet, itemKey, &item));
  mxf_free_item(&item);
}

ByteArray MetadataSet::getRawBytesItem(const mxfKey *itemKey) const {
  MXFMetadataItem *item;
  // The key form of the check is used so that the message names the item that was asked for.
  KLVOBJ_CHECK_KEY(mxf_get_item(_cMetadataSet, itemKey, &item), itemKey);
  ByteArray result = {item->value, item->length};
  return result;
}

void MetadataSet::setRawBytesItem(const mxfKey *itemKey, ByteArray value) {
  KLVOBJ_CHECK(mxf_set_item(_cMetadataSet, itemKey, value.data, value.length));
}

// Single values: one core getter and setter each, which check and write the stored length.

#define KLVOBJ_VALUE_GETTER(Name, Type, core)                             \
  Type MetadataSet::get##Name##Item(const mxfKey *itemKey) const {        \
    Type result;                                                          \
    KLVOBJ_CHECK(mxf_get_##core##_item(_cMetadataSet, itemKey, &result)); \
    return result;                                                        \
  }

// For types that the core takes by value. The core name is pasted in before KLVOBJ_CHECK turns the
// condition into text, so a message quotes the real call, such as
// mxf_set_uint8_item(_cMetadataSet, itemKey, value).
#define KLVOBJ_VALUE_SETTER(Name, Type, core)                            \
  void MetadataSet::set##Name##Item(const mxfKey *itemKey, Type value) { \
    KLVOBJ_CHECK(mxf_set_##core##_item(_cMetadataSet, itemKey, value));  \
  }

// For types that the core takes by address: &value is the address of the by-value parameter, which
// lives until the method returns. The qualifier is empty or const and must match the declaration
// in the class, or the definition does not compile.
#define KLVOBJ_STRUCT_SETTER(Name, Type, core, qualifier)                          \
  void MetadataSet::set##Name##Item(const mxfKey *itemKey, Type value) qualifier { \
    KLVOBJ_CHECK(mxf_set_##core##_item(_cMetadataSet, itemKey, &value));           \
  }

// Getter and setter of a pair expand on the same source line and so report the same __LINE__; the
// quoted call in the message tells them apart.
#define KLVOBJ_VALUE_ITEM(Name, Type, core) \
  KLVOBJ_VALUE_GETTER(Name, Type, core)     \
  KLVOBJ_VALUE_SETTER(Name, Type, core)

#define KLVOBJ_STRUCT_ITEM(Name, Type, core) \
  KLVOBJ_VALUE_GETTER(Name, Type, core)      \
  KLVOBJ_STRUCT_SETTER(Name, Type, core, )

// VersionType, Length and Position use plain integer types and differ from UInt16 and Int64 only
// in the core function that is called. Types whose setter is const are given as a separate getter
// and setter, since the pair macro passes an empty qualifier. ProductVersion has only its setter
// in this list, because its getter must accept two stored forms.
KLVOBJ_VALUE_ITEM(UInt8, uint8_t, uint8)
KLVOBJ_VALUE_ITEM(UInt16, uint16_t, uint16)
KLVOBJ_VALUE_ITEM(UInt32, uint32_t, uint32)
KLVOBJ_VALUE_ITEM(UInt64, uint64_t, uint64)
KLVOBJ_VALUE_ITEM(Int8, int8_t, int8)
KLVOBJ_VALUE_ITEM(Int16, int16_t, int16)
KLVOBJ_VALUE_ITEM(Int32, int32_t, int32)
KLVOBJ_VALUE_ITEM(Int64, int64_t, int64)
KLVOBJ_VALUE_ITEM(VersionType, uint16_t, version_type)
KLVOBJ_VALUE_ITEM(Length, int64_t, length)
KLVOBJ_VALUE_ITEM(Position, int64_t, position)
KLVOBJ_STRUCT_ITEM(UUID, mxfUUID, uuid)
KLVOBJ_STRUCT_ITEM(UL, mxfUL, ul)
KLVOBJ_STRUCT_ITEM(AUID, mxfUL, auid)
KLVOBJ_STRUCT_ITEM(UMID, mxfUMID, umid)
KLVOBJ_STRUCT_ITEM(Timestamp, mxfTimestamp, timestamp)
KLVOBJ_STRUCT_ITEM(Rational, mxfRational, rational)
KLVOBJ_STRUCT_ITEM(RGBALayout, mxfRGBALayout, rgba_layout)
KLVOBJ_STRUCT_ITEM(J2KExtendedCapabilities, mxfJ2KExtendedCapabilities, j2k_ext_capabilities)
KLVOBJ_VALUE_GETTER(ThreeColorPrimaries, mxfThreeColorPrimaries, three_color_primaries)
KLVOBJ_STRUCT_SETTER(ThreeColorPrimaries, mxfThreeColorPrimaries, three_color_primaries, const)
KLVOBJ_VALUE_GETTER(ColorPrimary, mxfColorPrimary, color_primary)
KLVOBJ_STRUCT_SETTER(ColorPrimary, mxfColorPrimary, color_primary, const)
KLVOBJ_VALUE_GETTER(RIFFChunkIDType, mxfRIFFChunkIDType, riff_chunk_id_type)
KLVOBJ_STRUCT_SETTER(RIFFChunkIDType, mxfRIFFChunkIDType, riff_chunk_id_type, const)
KLVOBJ_STRUCT_SETTER(ProductVersion, mxfProductVersion, product_version, )

bool MetadataSet::getBooleanItem(const mxfKey *itemKey) const {
  mxfBoolean result;
  KLVOBJ_CHECK(mxf_get_boolean_item(_cMetadataSet, itemKey, &result));
  // Any nonzero result counts as true, not only 1.
  return result != 0;
}

void MetadataSet::setBooleanItem(const mxfKey *itemKey, bool value) {
  KLVOBJ_CHECK(mxf_set_boolean_item(_cMetadataSet, itemKey, value));
}

mxfProductVersion MetadataSet::getProductVersionItem(const mxfKey *itemKey) const {
  MXFMetadataItem *item;
  KLVOBJ_CHECK_KEY(mxf_get_item(_cMetadataSet, itemKey, &item), itemKey);

  mxfProductVersion result;
  // The stored length alone tells the two forms apart: four UInt16 and a one-byte release make 4 *
  // 2 + 1 = 9 bytes, five UInt16 make 10.
  if (item->length == 9) {
    // the Avid form: the release is one byte
    mxf_avid_get_product_version(item->value, &result);
    return result;
  }
  // Must come before the conversion, which is given no length and would read beyond the end of a
  // shorter item.
  KLVOBJ_CHECK(item->length == mxfProductVersion_extlen);
  mxf_get_product_version(item->value, &result);
  return result;
}

// Strings

std::string MetadataSet::getStringItem(const mxfKey *itemKey) const {
  uint16_t utf16Size;
  // The size is asked for first because the text is then written into a buffer whose length the
  // core is not told; the buffer must be made from the size reported for this same item.
  KLVOBJ_CHECK(mxf_get_utf16string_item_size(_cMetadataSet, itemKey, &utf16Size));
  std::vector<mxfUTF16Char> utf16Buffer(utf16Size);
  mxfUTF16Char *utf16Result = utf16Buffer.data();
  KLVOBJ_CHECK(mxf_get_utf16string_item(_cMetadataSet, itemKey, utf16Result));

  // With a null destination the converter only counts, without the terminator: the single unit
  // U+00E9 gives 2, its length in UTF-8.
  size_t utf8Size = mxf_utf16_to_utf8(0, utf16Result, 0);
  // An error has to be caught before the size is used: (size_t)(-1) + 1 is 0, which would make an
  // empty buffer.
  KLVOBJ_CHECK(utf8Size != (size_t)(-1));
  std::vector<char> utf8Buffer(utf8Size + 1);
  mxf_utf16_to_utf8(utf8Buffer.data(), utf16Result, utf8Size + 1);
  // The string ends at the first zero, so the zero units that pad a fixed-size item do not come
  // back.
  return std::string(utf8Buffer.data());
}

// The text as a zero-terminated UTF-16 buffer; throws for a byte pattern that is not UTF-8.
static std::vector<mxfUTF16Char> to_utf16(const std::string &value) {
  // The input ends at the first zero byte of value; text after an embedded zero is not converted.
  // The count is in code units: U+20AC has 3 bytes in UTF-8 but is 1 unit, so the buffer gets 2
  // with its terminator.
  size_t utf16ValSize = mxf_utf8_to_utf16(0, value.c_str(), 0);
  KLVOBJ_CHECK(utf16ValSize != (size_t)(-1));
  std::vector<mxfUTF16Char> utf16Buffer(utf16ValSize + 1);
  mxf_utf8_to_utf16(utf16Buffer.data(), value.c_str(), utf16ValSize + 1);
  return utf16Buffer;
}

void MetadataSet::setStringItem(const mxfKey *itemKey, std::string value) {
  // The conversion is finished before the core is called, so text that is not UTF-8 throws while
  // the stored item is still unchanged.
  std::vector<mxfUTF16Char> utf16Buffer = to_utf16(value);
  const mxfUTF16Char *utf16Val = utf16Buffer.data();
  KLVOBJ_CHECK(mxf_set_utf16string_item(_cMetadataSet, itemKey, utf16Val));
}

// The size counts UTF-16 units, not the bytes of value. For "AB" and size 4 the item holds A, B
// and two zero units, 8 bytes in all, and getStringItem returns "AB" again; with size 1 only A is
// kept.
void MetadataSet::setFixedSizeStringItem(const mxfKey *itemKey, std::string value, uint16_t size) {
  std::vector<mxfUTF16Char> utf16Buffer = to_utf16(value);
  const mxfUTF16Char *utf16Val = utf16Buffer.data();
  KLVOBJ_CHECK(mxf_set_fixed_size_utf16string_item(_cMetadataSet, itemKey, utf16Val, size));
}

// Takes the same two steps as getStringItem, size and then text, but with a 32-bit size and no
// conversion. The result ends at the first zero byte.
std::string MetadataSet::getUTF8StringItem(const mxfKey *itemKey) const {
  uint32_t utf8Size;
  KLVOBJ_CHECK(mxf_get_utf8string_item_size(_cMetadataSet, itemKey, &utf8Size));
  std::vector<char> buffer(utf8Size);
  char *utf8Result = buffer.data();
  KLVOBJ_CHECK(mxf_get_utf8string_item(_cMetadataSet, itemKey, utf8Result));
  return std::string(utf8Result);
}

// Works like getUTF8StringItem with the core's ISO 7-bit calls; the two differ in the type of the
// item, not in the handling of the bytes here.
std::string MetadataSet::getISO7StringItem(const mxfKey *itemKey) const {
  uint32_t iso7Size;
  KLVOBJ_CHECK(mxf_get_iso7string_item_size(_cMetadataSet, itemKey, &iso7Size));
  std::vector<char> buffer(iso7Size);
  char *iso7Result = buffer.data();
  KLVOBJ_CHECK(mxf_get_iso7string_item(_cMetadataSet, itemKey, iso7Result));
  return std::string(iso7Result);
}

// The bytes are passed on as they are, up to the first zero, so unlike setStringItem no conversion
// rejects a wrong byte pattern at this point.
void MetadataSet::setUTF8StringItem(const mxfKey *itemKey, std::string value) {
  KLVOBJ_CHECK(mxf_set_utf8string_item(_cMetadataSet, itemKey, value.c_str()));
}

void MetadataSet::setISO7StringItem(const mxfKey *itemKey, std::string value) {
  KLVOBJ_CHECK(mxf_set_iso7string_item(_cMetadataSet, itemKey, value.c_str()));
}

// Arrays: one family per element type. The element length is passed as written so that the
// check texts name it (mxfUMID_extlen, not 32); Stored is the type that the core converters
// use, ref the address operator where they take the value by pointer.

#define KLVOBJ_ARRAY_ITEM(Name, Type, Stored, elementLen, getFunc, setFunc, ref)                                      \
  std::vector<Type> MetadataSet::get##Name##ArrayItem(const mxfKey *itemKey) const {                                  \
    std::vector<Type> result;                                                                                         \
    MXFArrayItemIterator iter;                                                                                        \
    KLVOBJ_CHECK(mxf_initialise_array_item_iterator(_cMetadataSet, itemKey, &iter));                                  \
    uint8_t *element;                                                                                                 \
    uint32_t elementLength;                                                                                           \
    while (mxf_next_array_item_element(&iter, &element, &elementLength)) {                                            \
      if (!(elementLength == (elementLen))) throw_check_failure("elementLength == " #elementLen, __FILE__, __LINE__); \
      Stored stored;                                                                                                  \
      getFunc(element, &stored);                                                                                      \
      result.push_back((Type)stored);                                                                                 \
    }                                                                                                                 \
    return result;                                                                                                    \
  }                                                                                                                   \
  void MetadataSet::set##Name##ArrayItem(const mxfKey *itemKey, const std::vector<Type> &value) {                     \
    uint8_t *data = 0;                                                                                                \
    if (!mxf_alloc_array_item_elements(_cMetadataSet, itemKey, elementLen, (uint32_t)value.size(), &data))            \
      throw_check_failure("mxf_alloc_array_item_elements(_cMetadataSet, itemKey, " #elementLen                        \
                          ", (uint32_t)value.size(), &data)",                                                         \
                          __FILE__, __LINE__);                                                                        \
    for (size_t i = 0; i < value.size(); i++) {                                                                       \
      Stored stored = value[i];                                                                                       \
      setFunc(ref stored, data + i * (elementLen));                                                                   \
    }                                                                                                                 \
  }                                                                                                                   \
  void MetadataSet::append##Name##ArrayItem(const mxfKey *itemKey, Type value) {                                      \
    uint8_t *data = 0;                                                                                                \
    if (!mxf_grow_array_item(_cMetadataSet, itemKey, elementLen, 1, &data))                                           \
      throw_check_failure("mxf_grow_array_item(_cMetadataSet, itemKey, " #elementLen ", 1, &data)", __FILE__,         \
                          __LINE__);                                                                                  \
    Stored stored = value;                                                                                            \
    setFunc(ref stored, data);                                                                                        \
  }

// An expansion defines get, set and append for one element type. The getter checks the length of
// an element before converting it, since getFunc is not told the length. The setter allocates room
// for the whole array and then fills it: for UInt32, element i = 2 goes to data + 8. An empty
// vector gives an array without elements. The append form grows the item by one and writes only
// the new element. The local named stored gives the & operator an object to point to; for Boolean
// it also turns the vector<bool> proxy into an mxfBoolean.
KLVOBJ_ARRAY_ITEM(UInt8, uint8_t, uint8_t, 1, mxf_get_uint8, mxf_set_uint8, )
KLVOBJ_ARRAY_ITEM(UInt16, uint16_t, uint16_t, 2, mxf_get_uint16, mxf_set_uint16, )
KLVOBJ_ARRAY_ITEM(UInt32, uint32_t, uint32_t, 4, mxf_get_uint32, mxf_set_uint32, )
KLVOBJ_ARRAY_ITEM(UInt64, uint64_t, uint64_t, 8, mxf_get_uint64, mxf_set_uint64, )
KLVOBJ_ARRAY_ITEM(Int8, int8_t, int8_t, 1, mxf_get_int8, mxf_set_int8, )
KLVOBJ_ARRAY_ITEM(Int16, int16_t, int16_t, 2, mxf_get_int16, mxf_set_int16, )
KLVOBJ_ARRAY_ITEM(Int32, int32_t, int32_t, 4, mxf_get_int32, mxf_set_int32, )
KLVOBJ_ARRAY_ITEM(Int64, int64_t, int64_t, 8, mxf_get_int64, mxf_set_int64, )
KLVOBJ_ARRAY_ITEM(VersionType, uint16_t, mxfVersionType, mxfVersionType_extlen, mxf_get_version_type,
                  mxf_set_version_type, )
KLVOBJ_ARRAY_ITEM(UUID, mxfUUID, mxfUUID, mxfUUID_extlen, mxf_get_uuid, mxf_set_uuid, &)
KLVOBJ_ARRAY_ITEM(UL, mxfUL, mxfUL, mxfUL_extlen, mxf_get_ul, mxf_set_ul, &)
KLVOBJ_ARRAY_ITEM(AUID, mxfUL, mxfAUID, mxfAUID_extlen, mxf_get_auid, mxf_set_auid, &)
KLVOBJ_ARRAY_ITEM(UMID, mxfUMID, mxfUMID, mxfUMID_extlen, mxf_get_umid, mxf_set_umid, &)
KLVOBJ_ARRAY_ITEM(Timestamp, mxfTimestamp, mxfTimestamp, mxfTimestamp_extlen, mxf_get_timestamp, mxf_set_timestamp, &)
KLVOBJ_ARRAY_ITEM(Length, int64_t, int64_t, 8, mxf_get_int64, mxf_set_int64, )
KLVOBJ_ARRAY_ITEM(Rational, mxfRational, mxfRational, mxfRational_extlen, mxf_get_rational, mxf_set_rational, &)
KLVOBJ_ARRAY_ITEM(Position, int64_t, int64_t, 8, mxf_get_int64, mxf_set_int64, )
KLVOBJ_ARRAY_ITEM(Boolean, bool, mxfBoolean, mxfBoolean_extlen, mxf_get_boolean, mxf_set_boolean, )
KLVOBJ_ARRAY_ITEM(ProductVersion, mxfProductVersion, mxfProductVersion, mxfProductVersion_extlen,
                  mxf_get_product_version, mxf_set_product_version, &)
KLVOBJ_ARRAY_ITEM(J2KComponentSizing, mxfJ2KComponentSizing, mxfJ2KComponentSizing, mxfJ2KComponentSizing_extlen,
                  mxf_get_j2k_component_sizing, mxf_set_j2k_component_sizing, &)

void MetadataSet::setAvidRGBColor(const mxfKey *itemKey, uint16_t red, uint16_t green, uint16_t blue) {
  // The core takes the colour as one struct, filled in the order red, green, blue; stored, the
  // three 16-bit values take 6 bytes.
  RGBColor color = {red, green, blue};
  KLVOBJ_CHECK(mxf_avid_set_rgb_color_item(_cMetadataSet, itemKey, &color));
}

// Writes the 9-byte form, which getProductVersionItem recognises by its length. Calling
// setProductVersionItem for the same key writes the 10-byte form instead.
void MetadataSet::setAvidProductVersion(const mxfKey *itemKey, mxfProductVersion value) {
  KLVOBJ_CHECK(mxf_avid_set_product_version_item(_cMetadataSet, itemKey, &value));
}

// References

// The core resolves the instance UID through the header metadata's index, not by a walk.
MetadataSet *MetadataSet::getRefItem(const mxfKey *itemKey, bool weak, bool light) const {
  typedef int (*GetRefFunc)(MXFMetadataSet *, const mxfKey *, MXFMetadataSet **);
  // The four core functions share one signature, so the two flags can index a table: weak = false
  // and light = true give funcs[0][1], the light strong lookup.
  static const GetRefFunc funcs[2][2] = {{mxf_get_strongref_item, mxf_get_strongref_item_light},
                                         {mxf_get_weakref_item, mxf_get_weakref_item_light}};

  // a set of a class the data model does not know is in the file, only not read: asked first, as
  // the core logs a reference it cannot follow
  mxfUUID uid;
  // The tests run from left to right and guard each other: _headerMetadata must exist before it is
  // asked, and the item must be present before its UUID is read. Weak references do not take this
  // path. When passOverSkippedSet returns true, the result is null without a warning, in the
  // normal form as well as the light one.
  if (!weak && _headerMetadata && _headerMetadata->getCHeaderMetadata()->skippedSets &&
      mxf_have_item(_cMetadataSet, itemKey) && mxf_get_uuid_item(_cMetadataSet, itemKey, &uid) &&
      _headerMetadata->passOverSkippedSet(_cMetadataSet, itemKey, &uid))
    return 0;

  MXFMetadataSet *cTarget;
  // Without a header metadata there is nothing that could wrap the target, so the result is null
  // and the core is not called. This test also protects the use of _headerMetadata in the last
  // line.
  if (!_headerMetadata || !funcs[weak][light](_cMetadataSet, itemKey, &cTarget)) {
    if (!light) {
      char keyText[48];
      mxf_sprint_key(keyText, itemKey);
      mxf_log_warn("Failed to de-reference %s reference property (item key = %s)\n", weak ? "weak" : "strong", keyText);
      // Only a strong reference that fails in the normal form is noted; a light lookup leaves
      // neither a warning nor a note.
      if (!weak && _headerMetadata) _headerMetadata->noteUnresolvedReference(_cMetadataSet, itemKey);
    }
    return 0;
  }
  // The wrapper belongs to the header metadata, so callers must not delete it.
  return _headerMetadata->wrap(cTarget);
}

MetadataSet *MetadataSet::getStrongRefItem(const mxfKey *itemKey) const { return getRefItem(itemKey, false, false); }

MetadataSet *MetadataSet::getStrongRefItemLight(const mxfKey *itemKey) const {
  return getRefItem(itemKey, false, true);
}

MetadataSet *MetadataSet::getWeakRefItem(const mxfKey *itemKey) const { return getRefItem(itemKey, true, false); }

MetadataSet *MetadataSet::getWeakRefItemLight(const mxfKey *itemKey) const { return getRefItem(itemKey, true, true); }

ObjectIterator *MetadataSet::getStrongRefArrayItem(const mxfKey *itemKey) const {
  // The last argument tells the iterator which kind of reference it follows: true for strong,
  // false for weak.
  return new ReferencedObjectIterator(_headerMetadata, this, itemKey, true);
}

ObjectIterator *MetadataSet::getWeakRefArrayItem(const mxfKey *itemKey) const {
  return new ReferencedObjectIterator(_headerMetadata, this, itemKey, false);
}

void MetadataSet::setStrongRefItem(const mxfKey *itemKey, MetadataSet *value) {
  // The wrapper itself must not be null, as it is dereferenced here. A wrapper without a core set
  // gets its own check, so that the message shows this cause and not a failed core call.
  KLVOBJ_CHECK(value->getCMetadataSet() != 0);
  KLVOBJ_CHECK(mxf_set_strongref_item(_cMetadataSet, itemKey, value->getCMetadataSet()));
}

void MetadataSet::setWeakRefItem(const mxfKey *itemKey, MetadataSet *value) {
  // The same precondition as in setStrongRefItem: a wrapper that is not null and has a core set.
  KLVOBJ_CHECK(value->getCMetadataSet() != 0);
  KLVOBJ_CHECK(mxf_set_weakref_item(_cMetadataSet, itemKey, value->getCMetadataSet()));
}

// The sets are taken from the iterator before the item is replaced: an iterator over this very
// item would otherwise read the zeroed elements, and one that skips elements it cannot resolve
// would leave null references at the end of an array sized by its announced count.
void MetadataSet::setRefArrayItem(const mxfKey *itemKey, ObjectIterator *iter) {
  std::vector<const MXFMetadataSet *> targets;
  // The announced size only saves reallocations; the count that is stored comes from targets. An
  // iterator that announces 5 sets and delivers 3 gives an array of 3 elements, 3 * 16 = 48 bytes
  // of UUIDs.
  targets.reserve(iter->size());
  while (iter->next()) {
    // A throw at this point leaves the stored item as it was, because nothing has been written
    // yet.
    KLVOBJ_CHECK(iter->get()->getCMetadataSet() != 0);
    targets.push_back(iter->get()->getCMetadataSet());
  }

  uint8_t *data = 0;
  // From here on the old elements are gone. With no targets the array has no elements and the loop
  // below does nothing.
  KLVOBJ_CHECK(mxf_alloc_array_item_elements(_cMetadataSet, itemKey, mxfUUID_extlen, (uint32_t)targets.size(), &data));
  // Serves strong and weak arrays alike, since an element is a UUID in both. Elements lie one
  // after the other, so the third one starts at data + 32.
  for (size_t i = 0; i < targets.size(); i++) mxf_set_strongref(targets[i], data + i * mxfUUID_extlen);
}

// Both public forms end in the same helper and read the iterator until next returns false. It is
// not deleted there, so it remains the caller's.
void MetadataSet::setStrongRefArrayItem(const mxfKey *itemKey, ObjectIterator *iter) { setRefArrayItem(itemKey, iter); }

void MetadataSet::setWeakRefArrayItem(const mxfKey *itemKey, ObjectIterator *iter) { setRefArrayItem(itemKey, iter); }

// Adds to the elements already stored, where setStrongRefArrayItem replaces them.
void MetadataSet::appendStrongRefArrayItem(const mxfKey *itemKey, MetadataSet *value) {
  KLVOBJ_CHECK(mxf_add_array_item_strongref(_cMetadataSet, itemKey, value->getCMetadataSet()));
}

void MetadataSet::appendWeakRefArrayItem(const mxfKey *itemKey, MetadataSet *value) {
  KLVOBJ_CHECK(mxf_add_array_item_weakref(_cMetadataSet, itemKey, value->getCMetadataSet()));
}

MetadataSet *MetadataSet::clone(HeaderMetadata *toHeaderMetadata) {
  MXFMetadataSet *toMetadataSet;
  KLVOBJ_CHECK(mxf_clone_set(_cMetadataSet, toHeaderMetadata->getCHeaderMetadata(), &toMetadataSet));
  // The destination wraps the copy, not _headerMetadata, because the new core set was made in the
  // destination.
  return toHeaderMetadata->wrap(toMetadataSet);
}

// The core's answer is returned and not put through a check, so an invalid set gives false where
// the item methods would throw.
bool MetadataSet::validate(bool logErrors) { return mxf_validate_set(_cMetadataSet, logErrors) != 0; }
