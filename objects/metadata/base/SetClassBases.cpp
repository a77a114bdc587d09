// The constructors, set keys and accessors of every XBase class, from the table
// objects/metadata/set_classes.def. The accessors outside the pattern (track number default,
// video line map setters, AES3 fixed data helpers) are in the hand-written base files.

#include <memory>

#include "mxf/mxf_data_model.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/ObjectIterator.h"
#include "objects/metadata/SetClasses.h"
#include "objects/metadata/SetKeyConstants.h"

using namespace klvobj;

// Every accessor finds its item by this key. It is named after the set that declares the item, so
// cls is the class of the table row and not a class derived from it.
#define KLVOBJ_ITEM_K(cls, item) (&MXF_ITEM_K(cls, item))

// V is the C++ type and op the middle part of the item function's name, given separately because
// several accessor types share one C++ type.
#define KLVOBJ_DEF_GET(cls, item, V, op) \
  V cls##Base::get##item() const { return get##op##Item(KLVOBJ_ITEM_K(cls, item)); }
// For example, (GenericTrack, TrackNumber, uint32_t, UInt32) defines
// GenericTrackBase::setTrackNumber(uint32_t value), which calls setUInt32Item with the TrackNumber
// key.
#define KLVOBJ_DEF_SET(cls, item, V, op) \
  void cls##Base::set##item(V value) { set##op##Item(KLVOBJ_ITEM_K(cls, item), value); }
// The usual pair. Items whose getter is hand-written, or whose setter takes another parameter
// type, use the two halves directly.
#define KLVOBJ_DEF_VALUE(cls, item, V, op) \
  KLVOBJ_DEF_GET(cls, item, V, op)         \
  KLVOBJ_DEF_SET(cls, item, V, op)

// Getter and append are macros apart from the setter, so that the video line map can use them
// without the generated setter.
#define KLVOBJ_DEF_ARRAY_GET(cls, item, E, op) \
  std::vector<E> cls##Base::get##item() const { return get##op##ArrayItem(KLVOBJ_ITEM_K(cls, item)); }
#define KLVOBJ_DEF_ARRAY_APPEND(cls, item, E, op) \
  void cls##Base::append##item(E value) { append##op##ArrayItem(KLVOBJ_ITEM_K(cls, item), value); }
// Here op comes without the word Array, which is pasted on: UL leads to getULArrayItem,
// setULArrayItem and appendULArrayItem.
#define KLVOBJ_DEF_ARRAY(cls, item, E, op)                                                                        \
  KLVOBJ_DEF_ARRAY_GET(cls, item, E, op)                                                                          \
  void cls##Base::set##item(const std::vector<E> &value) { set##op##ArrayItem(KLVOBJ_ITEM_K(cls, item), value); } \
  KLVOBJ_DEF_ARRAY_APPEND(cls, item, E, op)

// The checked expressions below are matched as written in failure messages: keep their spelling.
// clang-format off
// The single reference getter reports a fixed text that callers match: "obj.get()" in it
// stands for the reference looked up.
#define KLVOBJ_DEF_REF(cls, item, target, kind)                                                          \
  target *cls##Base::get##item() const {                                                                 \
    target *obj = dynamic_cast<target *>(get##kind##RefItem(KLVOBJ_ITEM_K(cls, item)));                  \
    if (obj == 0) throw_check_failure("dynamic_cast<" #target "*>(obj.get()) != 0", __FILE__, __LINE__); \
    return obj;                                                                                          \
  }                                                                                                      \
  void cls##Base::set##item(target *value) { set##kind##RefItem(KLVOBJ_ITEM_K(cls, item), value); }

// The getter owns its iterator through the unique_ptr, so it is freed even when a check throws.
// next() has to run before each get(), the first included. One element of another class ends the
// whole call, so the result has no null entries and is never partly filled. In the setter the
// iterator lives on the stack, which means setStrongRefArrayItem must be finished with it on
// return.
#define KLVOBJ_DEF_REF_ARRAY(cls, item, target)                                            \
  std::vector<target *> cls##Base::get##item() const {                                     \
    std::unique_ptr<ObjectIterator> iter(getStrongRefArrayItem(KLVOBJ_ITEM_K(cls, item))); \
    std::vector<target *> result;                                                          \
    result.reserve(iter->size());                                                          \
    while (iter->next()) {                                                                 \
      KLVOBJ_CHECK(dynamic_cast<target*>(iter->get()) != 0);                               \
      result.push_back(dynamic_cast<target *>(iter->get()));                               \
    }                                                                                      \
    return result;                                                                         \
  }                                                                                        \
  void cls##Base::set##item(const std::vector<target *> &value) {                          \
    WrapObjectVectorIterator<target> iter(value);                                          \
    setStrongRefArrayItem(KLVOBJ_ITEM_K(cls, item), &iter);                                \
  }                                                                                        \
  void cls##Base::append##item(target *value) { appendStrongRefArrayItem(KLVOBJ_ITEM_K(cls, item), value); }
// clang-format on

#define KLVOBJ_DEF_UInt8(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, uint8_t, UInt8)
// Each of these ties an accessor type to its C++ type and item functions. The C++ type has to
// agree with the KLVOBJ_DECL_ macro of the same suffix in SetClasses.h, or the definition matches
// no declaration and does not compile.
#define KLVOBJ_DEF_UInt16(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, uint16_t, UInt16)
#define KLVOBJ_DEF_UInt32(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, uint32_t, UInt32)
#define KLVOBJ_DEF_Int8(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, int8_t, Int8)
#define KLVOBJ_DEF_Int16(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, int16_t, Int16)
#define KLVOBJ_DEF_Int32(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, int32_t, Int32)
#define KLVOBJ_DEF_Boolean(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, bool, Boolean)
// Held as uint16_t like UInt16, but read and written through getVersionTypeItem and
// setVersionTypeItem.
#define KLVOBJ_DEF_VersionType(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, uint16_t, VersionType)
// Position and Length are both int64_t, yet each has its own pair of item functions.
#define KLVOBJ_DEF_Position(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, int64_t, Position)
#define KLVOBJ_DEF_Length(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, int64_t, Length)
// Structs go in and out by value: to change one field, get the struct, edit the copy and set it
// again.
#define KLVOBJ_DEF_Rational(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfRational, Rational)
#define KLVOBJ_DEF_Timestamp(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfTimestamp, Timestamp)
#define KLVOBJ_DEF_UL(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfUL, UL)
#define KLVOBJ_DEF_UUID(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfUUID, UUID)
#define KLVOBJ_DEF_UMID(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfUMID, UMID)
#define KLVOBJ_DEF_ProductVersion(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfProductVersion, ProductVersion)
#define KLVOBJ_DEF_RGBALayout(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfRGBALayout, RGBALayout)
#define KLVOBJ_DEF_ColorPrimary(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfColorPrimary, ColorPrimary)
#define KLVOBJ_DEF_ThreeColorPrimaries(cls, item, target) \
  KLVOBJ_DEF_VALUE(cls, item, mxfThreeColorPrimaries, ThreeColorPrimaries)
#define KLVOBJ_DEF_J2KExtendedCapabilities(cls, item, target) \
  KLVOBJ_DEF_VALUE(cls, item, mxfJ2KExtendedCapabilities, J2KExtendedCapabilities)
#define KLVOBJ_DEF_RIFFChunkIDType(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, mxfRIFFChunkIDType, RIFFChunkIDType)
#define KLVOBJ_DEF_String(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, std::string, String)
// Moving an item between String and ISO7String leaves its callers compiling as before, but sends
// the text through other item functions.
#define KLVOBJ_DEF_ISO7String(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, std::string, ISO7String)
// The value is handled as one block of bytes, so there is no append.
#define KLVOBJ_DEF_RawBytes(cls, item, target) KLVOBJ_DEF_VALUE(cls, item, ByteArray, RawBytes)
// From here the third argument is the element type, and the accessors work on a std::vector of it.
#define KLVOBJ_DEF_UInt8Array(cls, item, target) KLVOBJ_DEF_ARRAY(cls, item, uint8_t, UInt8)
#define KLVOBJ_DEF_UInt16Array(cls, item, target) KLVOBJ_DEF_ARRAY(cls, item, uint16_t, UInt16)
#define KLVOBJ_DEF_UInt32Array(cls, item, target) KLVOBJ_DEF_ARRAY(cls, item, uint32_t, UInt32)
#define KLVOBJ_DEF_Int32Array(cls, item, target) KLVOBJ_DEF_ARRAY(cls, item, int32_t, Int32)
#define KLVOBJ_DEF_ULArray(cls, item, target) KLVOBJ_DEF_ARRAY(cls, item, mxfUL, UL)
#define KLVOBJ_DEF_UUIDArray(cls, item, target) KLVOBJ_DEF_ARRAY(cls, item, mxfUUID, UUID)
#define KLVOBJ_DEF_J2KComponentSizingArray(cls, item, target) \
  KLVOBJ_DEF_ARRAY(cls, item, mxfJ2KComponentSizing, J2KComponentSizing)
// The helpers called here are members of AES3AudioDescriptorBase, so an item of this type compiles
// only in that class or one derived from it.
#define KLVOBJ_DEF_AES3FixedDataArray(cls, item, target)                  \
  std::vector<mxfAES3FixedData> cls##Base::get##item() const {            \
    return getAES3FixedDataArrayItem(KLVOBJ_ITEM_K(cls, item));           \
  }                                                                       \
  void cls##Base::set##item(const std::vector<mxfAES3FixedData> &value) { \
    setAES3FixedArrayItem(KLVOBJ_ITEM_K(cls, item), value);               \
  }                                                                       \
  void cls##Base::append##item(const mxfAES3FixedData &value) {           \
    appendAES3FixedArrayItem(KLVOBJ_ITEM_K(cls, item), value);            \
  }
// The last argument is pasted into the function names: Strong gives getStrongRefItem and
// setStrongRefItem, Weak gives getWeakRefItem and setWeakRefItem. The class check on the result is
// the same for both.
#define KLVOBJ_DEF_StrongRef(cls, item, target) KLVOBJ_DEF_REF(cls, item, target, Strong)
#define KLVOBJ_DEF_WeakRef(cls, item, target) KLVOBJ_DEF_REF(cls, item, target, Weak)
// Takes no kind, as the array accessors are written for strong references alone.
#define KLVOBJ_DEF_StrongRefArray(cls, item, target) KLVOBJ_DEF_REF_ARRAY(cls, item, target)

// Tells only whether the item is present. A present item can still make its getter throw, for
// instance when it is malformed or its reference dangles.
#define KLVOBJ_HAVE_DEF_Have(cls, item) \
  bool cls##Base::have##item() const { return haveItem(KLVOBJ_ITEM_K(cls, item)); }
// A required item gets no query, so its getter has to deal with absence: by throwing, or with a
// default as for the track number.
#define KLVOBJ_HAVE_DEF_NoHave(cls, item)

#define KLVOBJ_ACCESSOR_DEF_Plain(cls, item, accessorType, target) KLVOBJ_DEF_##accessorType(cls, item, target)
// Expands exactly as Plain does.
#define KLVOBJ_ACCESSOR_DEF_ArrayAsRawBytes(cls, item, accessorType, target) \
  KLVOBJ_DEF_##accessorType(cls, item, target)
// Always uses the String item functions, whatever accessor type the row gives. Getter and setter
// are defined apart because one returns a value and the other takes a const reference.
#define KLVOBJ_ACCESSOR_DEF_ConstRefString(cls, item, accessorType, target) \
  KLVOBJ_DEF_GET(cls, item, std::string, String)                            \
  KLVOBJ_DEF_SET(cls, item, const std::string &, String)
// the getter is hand-written
#define KLVOBJ_ACCESSOR_DEF_TrackNumberDefault(cls, item, accessorType, target) \
  KLVOBJ_DEF_SET(cls, item, uint32_t, UInt32)
// the struct getter and the setters are hand-written
#define KLVOBJ_ACCESSOR_DEF_VideoLineMap(cls, item, accessorType, target) \
  KLVOBJ_DEF_ARRAY_GET(cls, item, int32_t, Int32)                         \
  KLVOBJ_DEF_ARRAY_APPEND(cls, item, int32_t, Int32)
// Empty to match its declaration macro: a definition here would have no declaration in the class.
#define KLVOBJ_ACCESSOR_DEF_NoAccessor(cls, item, accessorType, target)

// Only the creating constructor of the class that is made creates the core set: the classes
// above it are built with their wrapping constructors.
#define KLVOBJ_SET_CLASS(name, parentClass, members)                                   \
  const mxfUL name##Base::setKey = set_key_constant::name;                             \
  name##Base::name##Base(HeaderMetadata *headerMetadata)                               \
      : parentClass(headerMetadata, headerMetadata->createCSet(&setKey)) {             \
    headerMetadata->add(this);                                                         \
  }                                                                                    \
  name##Base::name##Base(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet) \
      : parentClass(headerMetadata, cMetadataSet) {}                                   \
  name##Base::~name##Base() {}
// The definitions stand outside any class body, so each row has to bring its class name along to
// qualify them. Both choices must follow the same columns as in SetClasses.h, so that every
// declared accessor gets its definition.
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk) \
  KLVOBJ_HAVE_DEF_##have(className, itemName)                                        \
      KLVOBJ_ACCESSOR_DEF_##quirk(className, itemName, accessorType, targetClass)
// No class body is open in this pass, so there is nothing to close.
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"
