/*
 * Turns the table into declarations by including it twice: the first pass names every class, the
 * second defines them with their accessors. In the second pass each item row selects its macros by
 * token pasting: the have column picks a KLVOBJ_HAVE_DECL_ macro and the quirk column a
 * KLVOBJ_ACCESSOR_DECL_ macro, which for plain items leads on to the KLVOBJ_DECL_ macro of the
 * accessor type. Names and signatures have to agree with the definitions that SetClassBases.cpp
 * makes from the same table.
 */
#ifndef KLVOBJ_METADATA_SET_CLASSES_H_
#define KLVOBJ_METADATA_SET_CLASSES_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_data_model.h"
#include "objects/MetadataSet.h"
#include "objects/metadata/SetClassMembers.h"

// The set classes, declared from the table objects/metadata/set_classes.def. For every set X of
// the table: XBase, which derives from the class of X's parent set and holds one accessor group
// per item of X, and X, which derives from XBase and is the class that applications create.
//
// Accessors per item I of accessor type V (element type E):
//   bool haveI() const           optional items only
//   V getI() const               throws for an absent or malformed item
//   void setI(V value)           creates the item when absent
//   void appendI(E value)        array items only
// Single reference getters return the target's object, of the target class or below; they
// throw for an absent item, a dangling reference and a target of another class.

namespace klvobj {

// Used only through pointers in this header, so the names are enough.
class HeaderMetadata;
class TaggedValue;

// First pass: with all names known beforehand, a reference item may have a target class that comes
// later in the table.
#define KLVOBJ_SET_CLASS(name, parentClass, members) \
  class name##Base;                                  \
  class name;
// Accessors are only valid inside a class body, so item rows give nothing in this pass.
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk)
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"

// For example, KLVOBJ_DECL_VALUE(uint32_t, TrackNumber) gives uint32_t getTrackNumber() const and
// void setTrackNumber(uint32_t value).
#define KLVOBJ_DECL_VALUE(V, item) \
  V get##item() const;             \
  void set##item(V value);
// E is the element type, not the vector: the setter takes the complete array and append a single
// element.
#define KLVOBJ_DECL_ARRAY(E, item)             \
  std::vector<E> get##item() const;            \
  void set##item(const std::vector<E> &value); \
  void append##item(E value);
// T is the target class itself, so callers need no cast of their own.
#define KLVOBJ_DECL_REF(T, item) \
  T *get##item() const;          \
  void set##item(T *value);

// One macro per accessor type, found by pasting the table's accessorType after KLVOBJ_DECL_. All
// take a target so that they can be called alike, but only the reference types use it.
#define KLVOBJ_DECL_UInt8(item, target) KLVOBJ_DECL_VALUE(uint8_t, item)
#define KLVOBJ_DECL_UInt16(item, target) KLVOBJ_DECL_VALUE(uint16_t, item)
#define KLVOBJ_DECL_UInt32(item, target) KLVOBJ_DECL_VALUE(uint32_t, item)
#define KLVOBJ_DECL_Int8(item, target) KLVOBJ_DECL_VALUE(int8_t, item)
#define KLVOBJ_DECL_Int16(item, target) KLVOBJ_DECL_VALUE(int16_t, item)
#define KLVOBJ_DECL_Int32(item, target) KLVOBJ_DECL_VALUE(int32_t, item)
#define KLVOBJ_DECL_Boolean(item, target) KLVOBJ_DECL_VALUE(bool, item)
// The same C++ type as UInt16; it is a separate accessor type because its definitions call other
// item functions.
#define KLVOBJ_DECL_VersionType(item, target) KLVOBJ_DECL_VALUE(uint16_t, item)
#define KLVOBJ_DECL_Position(item, target) KLVOBJ_DECL_VALUE(int64_t, item)
#define KLVOBJ_DECL_Length(item, target) KLVOBJ_DECL_VALUE(int64_t, item)
#define KLVOBJ_DECL_Rational(item, target) KLVOBJ_DECL_VALUE(mxfRational, item)
#define KLVOBJ_DECL_Timestamp(item, target) KLVOBJ_DECL_VALUE(mxfTimestamp, item)
#define KLVOBJ_DECL_UL(item, target) KLVOBJ_DECL_VALUE(mxfUL, item)
#define KLVOBJ_DECL_UUID(item, target) KLVOBJ_DECL_VALUE(mxfUUID, item)
#define KLVOBJ_DECL_UMID(item, target) KLVOBJ_DECL_VALUE(mxfUMID, item)
#define KLVOBJ_DECL_ProductVersion(item, target) KLVOBJ_DECL_VALUE(mxfProductVersion, item)
#define KLVOBJ_DECL_RGBALayout(item, target) KLVOBJ_DECL_VALUE(mxfRGBALayout, item)
#define KLVOBJ_DECL_ColorPrimary(item, target) KLVOBJ_DECL_VALUE(mxfColorPrimary, item)
#define KLVOBJ_DECL_ThreeColorPrimaries(item, target) KLVOBJ_DECL_VALUE(mxfThreeColorPrimaries, item)
#define KLVOBJ_DECL_J2KExtendedCapabilities(item, target) KLVOBJ_DECL_VALUE(mxfJ2KExtendedCapabilities, item)
#define KLVOBJ_DECL_RIFFChunkIDType(item, target) KLVOBJ_DECL_VALUE(mxfRIFFChunkIDType, item)
// String and ISO7String look the same to callers and differ only in the item functions behind
// them.
#define KLVOBJ_DECL_String(item, target) KLVOBJ_DECL_VALUE(std::string, item)
#define KLVOBJ_DECL_ISO7String(item, target) KLVOBJ_DECL_VALUE(std::string, item)
#define KLVOBJ_DECL_RawBytes(item, target) KLVOBJ_DECL_VALUE(ByteArray, item)
#define KLVOBJ_DECL_UInt8Array(item, target) KLVOBJ_DECL_ARRAY(uint8_t, item)
#define KLVOBJ_DECL_UInt16Array(item, target) KLVOBJ_DECL_ARRAY(uint16_t, item)
#define KLVOBJ_DECL_UInt32Array(item, target) KLVOBJ_DECL_ARRAY(uint32_t, item)
#define KLVOBJ_DECL_Int32Array(item, target) KLVOBJ_DECL_ARRAY(int32_t, item)
#define KLVOBJ_DECL_ULArray(item, target) KLVOBJ_DECL_ARRAY(mxfUL, item)
#define KLVOBJ_DECL_UUIDArray(item, target) KLVOBJ_DECL_ARRAY(mxfUUID, item)
#define KLVOBJ_DECL_J2KComponentSizingArray(item, target) KLVOBJ_DECL_ARRAY(mxfJ2KComponentSizing, item)
// Differs from KLVOBJ_DECL_ARRAY in append, which takes its element by const reference.
#define KLVOBJ_DECL_AES3FixedDataArray(item, target)          \
  std::vector<mxfAES3FixedData> get##item() const;            \
  void set##item(const std::vector<mxfAES3FixedData> &value); \
  void append##item(const mxfAES3FixedData &value);
// Strong and weak references are declared alike; the definitions choose which kind of lookup runs.
#define KLVOBJ_DECL_StrongRef(item, target) KLVOBJ_DECL_REF(target, item)
#define KLVOBJ_DECL_WeakRef(item, target) KLVOBJ_DECL_REF(target, item)
// The getter returns a vector of its own, so editing that vector does not alter the item until it
// is given to the setter.
#define KLVOBJ_DECL_StrongRefArray(item, target)      \
  std::vector<target *> get##item() const;            \
  void set##item(const std::vector<target *> &value); \
  void append##item(target *value);

// Chosen by the have column. Callers use the query before a getter that would throw for an absent
// item.
#define KLVOBJ_HAVE_DECL_Have(item) bool have##item() const;
#define KLVOBJ_HAVE_DECL_NoHave(item)

// Chosen by the quirk column. These three declare the same accessors; TrackNumberDefault differs
// only in having a hand-written getter.
#define KLVOBJ_ACCESSOR_DECL_Plain(accessorType, item, target) KLVOBJ_DECL_##accessorType(item, target)
#define KLVOBJ_ACCESSOR_DECL_ArrayAsRawBytes(accessorType, item, target) KLVOBJ_DECL_##accessorType(item, target)
#define KLVOBJ_ACCESSOR_DECL_TrackNumberDefault(accessorType, item, target) KLVOBJ_DECL_##accessorType(item, target)
// Only the setter's parameter differs from a plain string item: a const reference in place of a
// value.
#define KLVOBJ_ACCESSOR_DECL_ConstRefString(accessorType, item, target) \
  std::string get##item() const;                                        \
  void set##item(const std::string &value);
// The item can be handled as a vector, as a struct or as two numbers. The struct getter needs a
// name of its own because functions cannot be overloaded on the return type alone.
#define KLVOBJ_ACCESSOR_DECL_VideoLineMap(accessorType, item, target) \
  std::vector<int32_t> get##item() const;                             \
  mxfVideoLineMap get##item##Struct() const;                          \
  void set##item(const std::vector<int32_t> &value);                  \
  void set##item(mxfVideoLineMap value);                              \
  void set##item(int32_t first, int32_t second);                      \
  void append##item(int32_t value);
// Gives the item no get, set or append; the have column still applies to it.
#define KLVOBJ_ACCESSOR_DECL_NoAccessor(accessorType, item, target)

// Chosen by the members column. A HandWritten class needs both its BASE and its DERIVED macro in
// SetClassMembers.h, even if one is empty, because an undefined one would stay in the class body
// as a stray name.
#define KLVOBJ_BASE_MEMBERS_Generated(name)
#define KLVOBJ_BASE_MEMBERS_HandWritten(name) KLVOBJ_BASE_MEMBERS_##name
#define KLVOBJ_DERIVED_MEMBERS_Generated(name)
#define KLVOBJ_DERIVED_MEMBERS_HandWritten(name) KLVOBJ_DERIVED_MEMBERS_##name

// Second pass: this opens XBase and leaves the body unclosed for the item rows to fill. The parent
// class has to be defined by then, so a parent set must come before its children in the table.
#define KLVOBJ_SET_CLASS(name, parentClass, members)                          \
  class name##Base : public parentClass {                                     \
   public:                                                                    \
    static const mxfUL setKey;                                                \
                                                                              \
    explicit name##Base(HeaderMetadata *headerMetadata);                      \
    name##Base(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet); \
    virtual ~name##Base();
// Expands inside the open XBase body, so the rows of a set must stand between its class row and
// its end row.
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk) \
  KLVOBJ_HAVE_DECL_##have(itemName) KLVOBJ_ACCESSOR_DECL_##quirk(accessorType, itemName, targetClass)
// Adds the hand-written base members, closes XBase and then defines X in full. X declares no
// setKey and finds the one of its own XBase, which hides those of the classes above.
#define KLVOBJ_SET_CLASS_END(name, members)                             \
  KLVOBJ_BASE_MEMBERS_##members(name)                                   \
  }                                                                     \
  ;                                                                     \
  class name : public name##Base {                                      \
   public:                                                              \
    explicit name(HeaderMetadata *headerMetadata);                      \
    name(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet); \
    virtual ~name();                                                    \
    KLVOBJ_DERIVED_MEMBERS_##members(name)                              \
  };
#include "objects/metadata/set_classes.def"

}  // namespace klvobj

#endif
