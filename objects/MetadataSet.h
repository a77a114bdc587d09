/*
 * Declares the wrapper through which a program reads and changes the items of a core metadata set
 * by key. It keeps no copy of any value: calls work on the core set directly, so several users of
 * one set see each other's changes. A key does not tell the wrapper the type of its item; the
 * caller picks the accessor that fits. For an optional item the usual order is haveItem first and
 * then the getter, as getters throw when the item is absent. References need the header metadata
 * as well, which finds the target and owns its wrapper.
 */
#ifndef KLVOBJ_METADATA_SET_H_
#define KLVOBJ_METADATA_SET_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_header_metadata.h"

namespace klvobj {

// Only pointers to these two classes appear below, so declarations are enough; code that uses the
// objects behind them has to include their own headers.
class HeaderMetadata;
class ObjectIterator;

// Raw item bytes, not owned: valid until the item is set again or removed, or its set is freed.
struct ByteArray {
  // Points into the item itself when it comes from getRawBytesItem, so a write through it changes
  // the stored value.
  uint8_t *data;
  // Being 16 bits wide, it limits a raw value to 65535 bytes.
  uint16_t length;
};

// The object view of one core metadata set. The header metadata object that made or adopted
// the wrapper owns it; item getters throw for an absent or malformed item, setters create an
// absent one.
class MetadataSet {
  // Opens the protected pointers and the private helpers to the class that owns the wrappers.
  friend class HeaderMetadata;

 public:
  // Stores both pointers and creates or registers nothing.
  MetadataSet(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet);
  // The only virtual member. It lets an owner delete objects of derived classes through a
  // MetadataSet pointer, and it makes dynamic_cast from this type possible.
  virtual ~MetadataSet();

  // A const wrapper still gives out a changeable set, since const covers the pointer and not what
  // it points to. The caller does not become the owner.
  MXFMetadataSet *getCMetadataSet() const { return _cMetadataSet; }
  // Can be null if the wrapper was constructed that way; single references then resolve to null.
  HeaderMetadata *getHeaderMetadata() const { return _headerMetadata; }
  // Points to the key inside the core set and is valid only as long as that set.
  const mxfKey *getKey() const { return &_cMetadataSet->key; }

  // The pointers refer to the set's own items and must not be freed by the caller.
  std::vector<MXFMetadataItem *> getItems() const;
  bool haveItem(const mxfKey *itemKey) const;
  // Frees the item too, so pointers to it from getItems and bytes from getRawBytesItem are no
  // longer valid afterwards.
  void removeItem(const mxfKey *itemKey);

  ByteArray getRawBytesItem(const mxfKey *itemKey) const;
  void setRawBytesItem(const mxfKey *itemKey, ByteArray value);

  // The core checks the stored length against the type asked for, so getUInt32Item throws for an
  // item of 8 bytes. It cannot notice a wrong type of the same length: four bytes FF read as
  // 4294967295 here and as -1 through getInt32Item.
  uint8_t getUInt8Item(const mxfKey *itemKey) const;
  uint16_t getUInt16Item(const mxfKey *itemKey) const;
  uint32_t getUInt32Item(const mxfKey *itemKey) const;
  uint64_t getUInt64Item(const mxfKey *itemKey) const;
  int8_t getInt8Item(const mxfKey *itemKey) const;
  int16_t getInt16Item(const mxfKey *itemKey) const;
  int32_t getInt32Item(const mxfKey *itemKey) const;
  int64_t getInt64Item(const mxfKey *itemKey) const;
  uint16_t getVersionTypeItem(const mxfKey *itemKey) const;
  mxfUUID getUUIDItem(const mxfKey *itemKey) const;
  mxfUL getULItem(const mxfKey *itemKey) const;
  // An AUID is handed out in the type mxfUL, so the compiler does not tell the two apart; the
  // method name has to match the item.
  mxfUL getAUIDItem(const mxfKey *itemKey) const;
  mxfUMID getUMIDItem(const mxfKey *itemKey) const;
  mxfTimestamp getTimestampItem(const mxfKey *itemKey) const;
  // Lengths and positions are signed, so callers must be prepared for negative values.
  int64_t getLengthItem(const mxfKey *itemKey) const;
  mxfRational getRationalItem(const mxfKey *itemKey) const;
  int64_t getPositionItem(const mxfKey *itemKey) const;
  bool getBooleanItem(const mxfKey *itemKey) const;
  // The 10-byte form; the 9-byte Avid form is read as well.
  mxfProductVersion getProductVersionItem(const mxfKey *itemKey) const;
  mxfRGBALayout getRGBALayoutItem(const mxfKey *itemKey) const;
  mxfJ2KExtendedCapabilities getJ2KExtendedCapabilitiesItem(const mxfKey *itemKey) const;
  mxfThreeColorPrimaries getThreeColorPrimariesItem(const mxfKey *itemKey) const;
  mxfColorPrimary getColorPrimaryItem(const mxfKey *itemKey) const;
  mxfRIFFChunkIDType getRIFFChunkIDTypeItem(const mxfKey *itemKey) const;

  // Use the setter and the getter of the same name for a key. A value written with setUInt16Item
  // takes 2 bytes and makes getUInt32Item throw.
  void setUInt8Item(const mxfKey *itemKey, uint8_t value);
  void setUInt16Item(const mxfKey *itemKey, uint16_t value);
  void setUInt32Item(const mxfKey *itemKey, uint32_t value);
  void setUInt64Item(const mxfKey *itemKey, uint64_t value);
  void setInt8Item(const mxfKey *itemKey, int8_t value);
  void setInt16Item(const mxfKey *itemKey, int16_t value);
  void setInt32Item(const mxfKey *itemKey, int32_t value);
  void setInt64Item(const mxfKey *itemKey, int64_t value);
  void setVersionTypeItem(const mxfKey *itemKey, uint16_t value);
  void setUUIDItem(const mxfKey *itemKey, mxfUUID value);
  void setULItem(const mxfKey *itemKey, mxfUL value);
  void setAUIDItem(const mxfKey *itemKey, mxfUL value);
  void setUMIDItem(const mxfKey *itemKey, mxfUMID value);
  void setTimestampItem(const mxfKey *itemKey, mxfTimestamp value);
  void setLengthItem(const mxfKey *itemKey, int64_t value);
  void setRationalItem(const mxfKey *itemKey, mxfRational value);
  void setPositionItem(const mxfKey *itemKey, int64_t value);
  void setBooleanItem(const mxfKey *itemKey, bool value);
  // Always the 10-byte form.
  void setProductVersionItem(const mxfKey *itemKey, mxfProductVersion value);
  void setRGBALayoutItem(const mxfKey *itemKey, mxfRGBALayout value);
  void setJ2KExtendedCapabilitiesItem(const mxfKey *itemKey, mxfJ2KExtendedCapabilities value);
  // These three can be called on a const wrapper although they change an item: the change is in
  // the core set, not in the wrapper's members.
  void setThreeColorPrimariesItem(const mxfKey *itemKey, mxfThreeColorPrimaries value) const;
  void setColorPrimaryItem(const mxfKey *itemKey, mxfColorPrimary value) const;
  void setRIFFChunkIDTypeItem(const mxfKey *itemKey, mxfRIFFChunkIDType value) const;

  // UTF-16 items as UTF-8 text
  std::string getStringItem(const mxfKey *itemKey) const;
  // The value must be UTF-8, otherwise the call throws and the old text stays. Text after an
  // embedded zero byte is not stored.
  void setStringItem(const mxfKey *itemKey, std::string value);
  // Exactly size code units: cut, or padded with zero units.
  void setFixedSizeStringItem(const mxfKey *itemKey, std::string value, uint16_t size);
  // 8-bit items, unconverted
  std::string getUTF8StringItem(const mxfKey *itemKey) const;
  std::string getISO7StringItem(const mxfKey *itemKey) const;
  void setUTF8StringItem(const mxfKey *itemKey, std::string value);
  void setISO7StringItem(const mxfKey *itemKey, std::string value);

  // Array getters return a copy in stored order, so changing the vector does not change the item.
  // An element length that does not fit the type throws, and an array without elements gives an
  // empty vector.
  std::vector<uint8_t> getUInt8ArrayItem(const mxfKey *itemKey) const;
  std::vector<uint16_t> getUInt16ArrayItem(const mxfKey *itemKey) const;
  std::vector<uint32_t> getUInt32ArrayItem(const mxfKey *itemKey) const;
  std::vector<uint64_t> getUInt64ArrayItem(const mxfKey *itemKey) const;
  std::vector<int8_t> getInt8ArrayItem(const mxfKey *itemKey) const;
  std::vector<int16_t> getInt16ArrayItem(const mxfKey *itemKey) const;
  std::vector<int32_t> getInt32ArrayItem(const mxfKey *itemKey) const;
  std::vector<int64_t> getInt64ArrayItem(const mxfKey *itemKey) const;
  std::vector<uint16_t> getVersionTypeArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfUUID> getUUIDArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfUL> getULArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfUL> getAUIDArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfUMID> getUMIDArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfTimestamp> getTimestampArrayItem(const mxfKey *itemKey) const;
  std::vector<int64_t> getLengthArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfRational> getRationalArrayItem(const mxfKey *itemKey) const;
  std::vector<int64_t> getPositionArrayItem(const mxfKey *itemKey) const;
  // std::vector<bool> packs its elements, so no bool pointer or reference to a single one can be
  // taken from the result.
  std::vector<bool> getBooleanArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfProductVersion> getProductVersionArrayItem(const mxfKey *itemKey) const;
  std::vector<mxfJ2KComponentSizing> getJ2KComponentSizingArrayItem(const mxfKey *itemKey) const;

  // The vector replaces the whole array. To change one element, get the vector, edit it and set it
  // again.
  void setUInt8ArrayItem(const mxfKey *itemKey, const std::vector<uint8_t> &value);
  void setUInt16ArrayItem(const mxfKey *itemKey, const std::vector<uint16_t> &value);
  void setUInt32ArrayItem(const mxfKey *itemKey, const std::vector<uint32_t> &value);
  void setUInt64ArrayItem(const mxfKey *itemKey, const std::vector<uint64_t> &value);
  void setInt8ArrayItem(const mxfKey *itemKey, const std::vector<int8_t> &value);
  void setInt16ArrayItem(const mxfKey *itemKey, const std::vector<int16_t> &value);
  void setInt32ArrayItem(const mxfKey *itemKey, const std::vector<int32_t> &value);
  void setInt64ArrayItem(const mxfKey *itemKey, const std::vector<int64_t> &value);
  void setVersionTypeArrayItem(const mxfKey *itemKey, const std::vector<uint16_t> &value);
  void setUUIDArrayItem(const mxfKey *itemKey, const std::vector<mxfUUID> &value);
  void setULArrayItem(const mxfKey *itemKey, const std::vector<mxfUL> &value);
  void setAUIDArrayItem(const mxfKey *itemKey, const std::vector<mxfUL> &value);
  void setUMIDArrayItem(const mxfKey *itemKey, const std::vector<mxfUMID> &value);
  void setTimestampArrayItem(const mxfKey *itemKey, const std::vector<mxfTimestamp> &value);
  void setLengthArrayItem(const mxfKey *itemKey, const std::vector<int64_t> &value);
  void setRationalArrayItem(const mxfKey *itemKey, const std::vector<mxfRational> &value);
  void setPositionArrayItem(const mxfKey *itemKey, const std::vector<int64_t> &value);
  void setBooleanArrayItem(const mxfKey *itemKey, const std::vector<bool> &value);
  void setProductVersionArrayItem(const mxfKey *itemKey, const std::vector<mxfProductVersion> &value);
  void setJ2KComponentSizingArrayItem(const mxfKey *itemKey, const std::vector<mxfJ2KComponentSizing> &value);

  // Keeps the stored elements and adds one at the end. For many values the set form is cheaper, as
  // it allocates once and does not grow the item for each value.
  void appendUInt8ArrayItem(const mxfKey *itemKey, uint8_t value);
  void appendUInt16ArrayItem(const mxfKey *itemKey, uint16_t value);
  void appendUInt32ArrayItem(const mxfKey *itemKey, uint32_t value);
  void appendUInt64ArrayItem(const mxfKey *itemKey, uint64_t value);
  void appendInt8ArrayItem(const mxfKey *itemKey, int8_t value);
  void appendInt16ArrayItem(const mxfKey *itemKey, int16_t value);
  void appendInt32ArrayItem(const mxfKey *itemKey, int32_t value);
  void appendInt64ArrayItem(const mxfKey *itemKey, int64_t value);
  void appendVersionTypeArrayItem(const mxfKey *itemKey, uint16_t value);
  void appendUUIDArrayItem(const mxfKey *itemKey, mxfUUID value);
  void appendULArrayItem(const mxfKey *itemKey, mxfUL value);
  void appendAUIDArrayItem(const mxfKey *itemKey, mxfUL value);
  void appendUMIDArrayItem(const mxfKey *itemKey, mxfUMID value);
  void appendTimestampArrayItem(const mxfKey *itemKey, mxfTimestamp value);
  void appendLengthArrayItem(const mxfKey *itemKey, int64_t value);
  void appendRationalArrayItem(const mxfKey *itemKey, mxfRational value);
  void appendPositionArrayItem(const mxfKey *itemKey, int64_t value);
  void appendBooleanArrayItem(const mxfKey *itemKey, bool value);
  void appendProductVersionArrayItem(const mxfKey *itemKey, mxfProductVersion value);
  void appendJ2KComponentSizingArrayItem(const mxfKey *itemKey, mxfJ2KComponentSizing value);

  // Avid items: an RGB colour of three big-endian UInt16, and the 9-byte product version
  // whose release is one byte.
  void setAvidRGBColor(const mxfKey *itemKey, uint16_t red, uint16_t green, uint16_t blue);
  // Reading needs no Avid counterpart, because getProductVersionItem accepts this form.
  void setAvidProductVersion(const mxfKey *itemKey, mxfProductVersion value);

  // Single references resolve to the referenced set's wrapper, or null (with a warning, except
  // in the light forms) when the item is absent, malformed or dangling.
  MetadataSet *getStrongRefItem(const mxfKey *itemKey) const;
  // Suits references that may well be missing: a failure is neither warned about nor noted in the
  // header metadata.
  MetadataSet *getStrongRefItemLight(const mxfKey *itemKey) const;
  MetadataSet *getWeakRefItem(const mxfKey *itemKey) const;
  MetadataSet *getWeakRefItemLight(const mxfKey *itemKey) const;
  // A new iterator that the caller deletes; it skips elements that do not resolve.
  ObjectIterator *getStrongRefArrayItem(const mxfKey *itemKey) const;
  // Weak counterpart of the iterator above, with the same duty to delete it.
  ObjectIterator *getWeakRefArrayItem(const mxfKey *itemKey) const;

  // Stores a reference and takes no ownership of value, which must not be null. The target has to
  // be in the same header metadata to be found again, since lookups go through the index of that
  // one.
  void setStrongRefItem(const mxfKey *itemKey, MetadataSet *value);
  void setWeakRefItem(const mxfKey *itemKey, MetadataSet *value);
  // The array holds the sets that the iterator delivers, in order.
  void setStrongRefArrayItem(const mxfKey *itemKey, ObjectIterator *iter);
  // The iterator is used up by the call but not deleted.
  void setWeakRefArrayItem(const mxfKey *itemKey, ObjectIterator *iter);
  // Adds a single reference at the end and keeps those already there.
  void appendStrongRefArrayItem(const mxfKey *itemKey, MetadataSet *value);
  void appendWeakRefArrayItem(const mxfKey *itemKey, MetadataSet *value);

  // A copy in the other header metadata (with the sets this one references strongly), wrapped
  // and owned there.
  MetadataSet *clone(HeaderMetadata *toHeaderMetadata);
  // Required items present and item lengths fitting their types, here and in the parents'
  // definitions; never throws.
  bool validate(bool logErrors);

 protected:
  // Not owned. It resolves and wraps reference targets, and the destructor reports to it if it is
  // not null.
  HeaderMetadata *_headerMetadata;
  // Freed by the destructor only while it belongs to no core header metadata.
  MXFMetadataSet *_cMetadataSet;

 private:
  // Common lookup of the four single reference getters; the flags choose the kind of reference and
  // whether a failure is reported.
  MetadataSet *getRefItem(const mxfKey *itemKey, bool weak, bool light) const;
  // Common body of the strong and weak array setters; it reads the iterator to the end before it
  // touches the item.
  void setRefArrayItem(const mxfKey *itemKey, ObjectIterator *iter);
};

}  // namespace klvobj

#endif
