/*
 * Tests the metadata set classes against the table they are built from and against the loaded data
 * model. The table is included several times with different macro bodies, giving compile-time
 * checks of the class tree, then one row per class and one per item. Table-driven tests walk those
 * rows to check creation, wrapping and the presence and type of accessors. The remaining tests
 * take single classes and check how items behave when absent, malformed or pointing to a set of
 * the wrong class.
 */
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/ObjectIterator.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

// Accessor bodies are expanded from the table, so their failed checks report this path as the
// source file.
const char TABLE_SOURCE[] = "objects/metadata/set_classes.def";

// The class tree of the table, checked by the compiler: XBase derives from the parent's class
// and X from XBase.
#define KLVOBJ_SET_CLASS(name, parentClass, members)                                     \
  static_assert(std::is_base_of<parentClass, name##Base>::value, #name "Base's parent"); \
  static_assert(std::is_base_of<name##Base, name>::value, #name "'s base");              \
  static_assert(std::is_polymorphic<name>::value, #name);
// Items expand to nothing in this pass. The three macros get new bodies before the next include,
// so the table has to undefine them at its end; a macro cannot be given another body while it is
// still defined.
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk)
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"

// Which accessors each item's class really has, found from the compiled classes.
#define KLVOBJ_SET_CLASS(name, parentClass, members)
// For each item this makes three traits that are false by default. The specialisation is chosen
// when its expression compiles, so a missing accessor gives false instead of a compile error. The
// have and get probes call through a const reference, so a non-const accessor would not count. The
// append probe takes a member's address, which fails for an overloaded name, so an overloaded
// appender would also read as false.
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, haveFlag, quirk)                        \
  template <class T, class = void>                                                                              \
  struct HasHave_##className##_##itemName : std::false_type {};                                                 \
  template <class T>                                                                                            \
  struct HasHave_##className##_##itemName<T, std::void_t<decltype(std::declval<const T &>().have##itemName())>> \
      : std::true_type {};                                                                                      \
  template <class T, class = void>                                                                              \
  struct HasGet_##className##_##itemName : std::false_type {};                                                  \
  template <class T>                                                                                            \
  struct HasGet_##className##_##itemName<T, std::void_t<decltype(std::declval<const T &>().get##itemName())>>   \
      : std::true_type {};                                                                                      \
  template <class T, class = void>                                                                              \
  struct HasAppend_##className##_##itemName : std::false_type {};                                               \
  template <class T>                                                                                            \
  struct HasAppend_##className##_##itemName<T, std::void_t<decltype(&T::append##itemName)>> : std::true_type {};
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"

// Gives the key of a parent class as stored in the class itself, to be compared later with the
// parent in the data model.
template <class P>
const mxfUL *ParentKey() {
  return &P::setKey;
}
// MetadataSet is the root and stands for no set, so a class directly below it gets a null parent
// key. The specialisation must come before TEST_CLASSES, which uses it.
template <>
const mxfUL *ParentKey<MetadataSet>() {
  return 0;
}

// The set key is held twice, from the class and from the data model, so that a test can compare
// the two. isExactly compares the run-time type and so rejects subclasses as well as parents,
// unlike a dynamic_cast.
struct ClassRow {
  const char *name;
  const mxfUL *setKey;
  const mxfKey *dataModelKey;
  const mxfUL *parentKey;
  MetadataSet *(*create)(HeaderMetadata *headerMetadata);
  bool (*isExactly)(const MetadataSet *set);
};

// The lambdas capture nothing, which lets them convert to the plain function pointers in ClassRow.
const ClassRow TEST_CLASSES[] = {
#define KLVOBJ_SET_CLASS(name, parentClass, members)                                         \
  {#name,                                                                                    \
   &name##Base::setKey,                                                                      \
   &MXF_SET_K(name),                                                                         \
   ParentKey<parentClass>(),                                                                 \
   [](HeaderMetadata *headerMetadata) -> MetadataSet * { return new name(headerMetadata); }, \
   [](const MetadataSet *set) { return typeid(*set) == typeid(name); }},
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk)
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"
};

// Whether an item is required comes from the data model's own rows; the compiled model must agree.
#define MXF_ITEM_DEFINITION(setName, name, key, localTag, typeId, isRequired) \
  constexpr bool kRequired_##setName##_##name = isRequired;
#include "mxf/mxf_data_model.def"

// Combines what the table says about an item with what the compiler found in its class. The data
// model loaded at run time is the third source, compared in ClassesMatchTheDataModel.
struct ItemRow {
  const char *className;
  const char *itemName;
  const mxfKey *itemKey;
  const char *accessorType;
  bool required;
  bool haveAccessor;
  bool getAccessor;
  bool appendAccessor;
};

// Rows keep the table's order, and ClassesMatchTheDataModel depends on that. The probes look at
// the Base class, where the accessors are expanded. For GenericPackage's Name, an optional single
// value, the flags are required false, have true, get true and append false.
const ItemRow TEST_ITEMS[] = {
#define KLVOBJ_SET_CLASS(name, parentClass, members)
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk) \
  {#className,                                                                       \
   #itemName,                                                                        \
   &MXF_ITEM_K(className, itemName),                                                 \
   #accessorType,                                                                    \
   kRequired_##className##_##itemName,                                               \
   HasHave_##className##_##itemName<className##Base>::value,                         \
   HasGet_##className##_##itemName<className##Base>::value,                          \
   HasAppend_##className##_##itemName<className##Base>::value},
#define KLVOBJ_SET_CLASS_END(name, members)
#include "objects/metadata/set_classes.def"
};

// Returns null for a name that is not in the table. The caller below uses the result unchecked, so
// the class names in its cases must match table names.
const ClassRow *FindClass(const std::string &name) {
  for (const ClassRow &row : TEST_CLASSES) {
    if (name == row.name) return &row;
  }
  return 0;
}

// The size test must come first. For "UL" and "Array" the subtraction 2 - 5 would wrap to a huge
// position and compare would throw; for "ULArray" it gives 7 - 5 = 2, where "Array" starts.
bool EndsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class SetClassesTest : public ::testing::Test {
 protected:
  SetClassesTest() : headerMetadata(&dataModel) {}
  // Counts the sets in the core header metadata, not the C++ wrappers.
  size_t numSets() { return mxf_get_list_length(&headerMetadata.getCHeaderMetadata()->sets); }

  // Declared before headerMetadata, which is constructed from its address and must be destroyed
  // first.
  DataModel dataModel;
  HeaderMetadata headerMetadata;
};

TEST_F(SetClassesTest, EveryClassCreatesItsSetAndIsWrappedAsItself) {
  // The count is fixed here on purpose: adding a class to the table or dropping one means changing
  // this number too.
  ASSERT_EQ(sizeof(TEST_CLASSES) / sizeof(TEST_CLASSES[0]), 63u);
  for (const ClassRow &row : TEST_CLASSES) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(*row.setKey == *row.dataModelKey);

    // one core set only, however deep the class is
    size_t before = numSets();
    // Constructing a MaterialPackage also runs the constructors of GenericPackage and
    // InterchangeObject. If those created a set as well, the count would rise by more than one.
    MetadataSet *created = row.create(&headerMetadata);
    EXPECT_EQ(numSets(), before + 1);
    EXPECT_TRUE(*created->getKey() == *row.setKey);
    EXPECT_FALSE(mxf_equals_uuid(&created->getCMetadataSet()->instanceUID, &g_Null_UUID));
    EXPECT_EQ(created->getHeaderMetadata(), &headerMetadata);
    // Wrapping a set that already has a wrapper must return the same object, not a second one for
    // the same core set.
    EXPECT_EQ(headerMetadata.wrap(created->getCMetadataSet()), created);
    EXPECT_TRUE(row.isExactly(created));

    // a set made in the core gets the same class from the factories
    MetadataSet *wrapped = headerMetadata.createAndWrap(row.setKey);
    // Here the class is picked from the key alone, so a missing or wrong factory shows up as an
    // ancestor's type.
    EXPECT_TRUE(row.isExactly(wrapped)) << typeid(*wrapped).name();
  }
}

TEST_F(SetClassesTest, KindsWithoutAClassGetTheNearestAncestorsClass) {
  static const struct {
    const mxfKey *key;
    const char *className;
  } cases[] = {
      {&MXF_SET_K(EdgeCode), "StructuralComponent"},         {&MXF_SET_K(Filler), "StructuralComponent"},
      {&MXF_SET_K(EssenceGroup), "StructuralComponent"},     {&MXF_SET_K(TaggedValue), "InterchangeObject"},
      {&MXF_SET_K(PhysicalDescriptor), "GenericDescriptor"}, {&MXF_SET_K(TapeDescriptor), "GenericDescriptor"},
      {&MXF_SET_K(ImportDescriptor), "GenericDescriptor"},   {&MXF_SET_K(RecordingDescriptor), "GenericDescriptor"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.className);
    MetadataSet *set = headerMetadata.createAndWrap(c.key);
    // The exact test matters: an InterchangeObject for a TapeDescriptor would also be an ancestor,
    // but not the nearest one.
    EXPECT_TRUE(FindClass(c.className)->isExactly(set)) << typeid(*set).name();
  }

  // a subclass of a data model extension
  static const mxfKey subSourcePackageKey = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                             0x0d, 0x01, 0x7f, 0x02, 0x01, 0x01, 0x01, 0x00};
  // A separate model keeps the extra definition out of the fixture's. The set is registered and
  // the model finalised before any header metadata is built on it.
  DataModel extended;
  extended.registerSetDef("SubSourcePackage", &MXF_SET_K(SourcePackage), &subSourcePackageKey);
  extended.finalise();
  HeaderMetadata extendedHeaderMetadata(&extended);
  MetadataSet *set = extendedHeaderMetadata.createAndWrap(&subSourcePackageKey);
  EXPECT_EQ(typeid(*set), typeid(SourcePackage));
}

// The compiled accessors against the loaded data model: every item of every set definition is
// in its class in order, have accessors exactly for optional items (with the listed
// exceptions), append accessors for arrays, and accessor types that fit the data model types.
TEST_F(SetClassesTest, ClassesMatchTheDataModel) {
  // Maps the data model's type name to the accessor type expected in the table. Several types
  // share one accessor, for example UInt8Array and UInt8Batch. A type new to the model needs a row
  // here before its items can match.
  static const char *const accessorOfType[][2] = {
      {"UInt8", "UInt8"},
      {"Orientation", "UInt8"},
      {"CodedContentType", "UInt8"},
      {"PackageID", "UMID"},
      {"UInt16", "UInt16"},
      {"UInt32", "UInt32"},
      {"Int8", "Int8"},
      {"Int16", "Int16"},
      {"Int32", "Int32"},
      {"Boolean", "Boolean"},
      {"VersionType", "VersionType"},
      {"Position", "Position"},
      {"Length", "Length"},
      {"Rational", "Rational"},
      {"Timestamp", "Timestamp"},
      {"UL", "UL"},
      {"UUID", "UUID"},
      {"UMID", "UMID"},
      {"ProductVersion", "ProductVersion"},
      {"RGBALayout", "RGBALayout"},
      {"ColorPrimary", "ColorPrimary"},
      {"ThreeColorPrimaries", "ThreeColorPrimaries"},
      {"J2KExtendedCapabilities", "J2KExtendedCapabilities"},
      {"RIFFChunkIDType", "RIFFChunkIDType"},
      {"UTF16String", "String"},
      {"ISO7String", "ISO7String"},
      {"DataValue", "RawBytes"},
      {"Stream", "RawBytes"},
      {"Raw", "RawBytes"},
      {"UInt8Array", "UInt8Array"},
      {"UInt8Batch", "UInt8Array"},
      {"UInt16Array", "UInt16Array"},
      {"UInt32Array", "UInt32Array"},
      {"UInt32Batch", "UInt32Array"},
      {"Int32Array", "Int32Array"},
      {"ULArray", "ULArray"},
      {"ULBatch", "ULArray"},
      {"UUIDArray", "UUIDArray"},
      {"J2KComponentSizingArray", "J2KComponentSizingArray"},
      {"AES3FixedDataArray", "AES3FixedDataArray"},
      {"StrongRef", "StrongRef"},
      {"WeakRef", "WeakRef"},
      {"StrongRefArray", "StrongRefArray"},
      {"StrongRefBatch", "StrongRefArray"},
  };
  // The three JPEG XS items still have getters, while UserComments has no accessors at all and is
  // also handled by noAccessor below.
  const std::pair<std::string, std::string> optionalWithoutHave[] = {{"JPEGXSSubDescriptor", "JPEGXSCw"},
                                                                     {"JPEGXSSubDescriptor", "JPEGXSHsl"},
                                                                     {"JPEGXSSubDescriptor", "JPEGXSMaximumBitRate"},
                                                                     {"GenericPackage", "UserComments"}};

  MXFDataModel *model = dataModel.getCDataModel();
  // Runs on through all classes and is not reset, because TEST_ITEMS is one flat list. Classes and
  // items must therefore come in the same order in the table and in the model.
  size_t next = 0;
  for (const ClassRow &row : TEST_CLASSES) {
    SCOPED_TRACE(row.name);
    MXFSetDef *setDef = 0;
    // An assertion rather than an expectation, since setDef is dereferenced next.
    ASSERT_TRUE(mxf_find_set_def(model, row.setKey, &setDef));
    EXPECT_EQ(std::string(setDef->name), row.name);
    // For a class at the root, both a null parent pointer and a parent with the null key are
    // accepted.
    if (row.parentKey)
      EXPECT_TRUE(setDef->parentSetDef && setDef->parentSetDef->key == *row.parentKey);
    else
      EXPECT_TRUE(setDef->parentSetDef == 0 || mxf_equals_key(&setDef->parentSetDef->key, &g_Null_Key));

    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &setDef->itemDefs);
    while (mxf_next_list_iter_element(&iter)) {
      const MXFItemDef *itemDef = (const MXFItemDef *)mxf_get_iter_element(&iter);
      // Stops before reading past the table when the model defines more items than the table
      // lists.
      ASSERT_LT(next, sizeof(TEST_ITEMS) / sizeof(TEST_ITEMS[0]));
      const ItemRow &item = TEST_ITEMS[next++];
      SCOPED_TRACE(itemDef->name);
      // Once the class names differ, the two lists are out of step and the rows that follow would
      // fail too, so the test ends here.
      ASSERT_EQ(std::string(item.className), row.name);
      EXPECT_EQ(std::string(item.itemName), itemDef->name);
      EXPECT_TRUE(*item.itemKey == itemDef->key);
      EXPECT_EQ(item.required, itemDef->isRequired != 0);

      bool noAccessor = std::string(row.name) == "GenericPackage" && std::string(item.itemName) == "UserComments";
      bool excepted = false;
      for (const auto &e : optionalWithoutHave) excepted |= e.first == row.name && e.second == item.itemName;
      // A required item must not have the accessor. GenericPackage's Name is optional and not
      // listed, so it must; JPEGXSCw is optional but listed, so it must not.
      EXPECT_EQ(item.haveAccessor, !itemDef->isRequired && !excepted);
      EXPECT_EQ(item.getAccessor, !noAccessor);
      // The accessor type decides this, not the model type: "StrongRefArray" calls for an
      // appender, "RawBytes" does not.
      EXPECT_EQ(item.appendAccessor, !noAccessor && EndsWith(item.accessorType, "Array"));

      std::string typeName = mxf_get_item_def_type(model, itemDef->typeId)->name;
      std::string expected;
      for (const auto &pair : accessorOfType) {
        if (typeName == pair[0]) expected = pair[1];
      }
      // The model calls this item an array, but its accessors pass the bytes through unchanged.
      // With "RawBytes" as its accessor type, no appender is expected either.
      if (std::string(item.itemName) == "JPEGXSComponentTable") expected = "RawBytes";
      EXPECT_EQ(expected, item.accessorType) << typeName;
    }
  }
  // Catches table rows left over after the last item of the last class.
  EXPECT_EQ(next, sizeof(TEST_ITEMS) / sizeof(TEST_ITEMS[0]));
}

TEST_F(SetClassesTest, RunTimeClassTests) {
  MaterialPackage *material = new MaterialPackage(&headerMetadata);
  MetadataSet *set = material;
  EXPECT_NE(dynamic_cast<GenericPackage *>(set), (GenericPackage *)0);
  EXPECT_NE(dynamic_cast<InterchangeObject *>(set), (InterchangeObject *)0);
  // MaterialPackage and SourcePackage are siblings below GenericPackage, so this cast must fail.
  EXPECT_EQ(dynamic_cast<SourcePackage *>(set), (SourcePackage *)0);

  SourcePackage *source = new SourcePackage(&headerMetadata);
  source->setDescriptor(new CDCIEssenceDescriptor(&headerMetadata));
  // The getter returns the base type, but the object behind it keeps its real class, so callers
  // can cast down to the kind they need.
  GenericDescriptor *descriptor = source->getDescriptor();
  EXPECT_NE(dynamic_cast<CDCIEssenceDescriptor *>(descriptor), (CDCIEssenceDescriptor *)0);
  EXPECT_NE(dynamic_cast<GenericPictureEssenceDescriptor *>(descriptor), (GenericPictureEssenceDescriptor *)0);
  EXPECT_NE(dynamic_cast<FileDescriptor *>(descriptor), (FileDescriptor *)0);
}

// Optional items are tested with have; getters throw for absent items.
TEST_F(SetClassesTest, OptionalAndAbsentItems) {
  GenericPackage *package = new GenericPackage(&headerMetadata);
  EXPECT_FALSE(package->haveName());
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(package->getName(), message);
  package->setName("clip");
  EXPECT_TRUE(package->haveName());
  EXPECT_EQ(package->getName(), "clip");

  JPEGXSSubDescriptor *jpegXS = new JPEGXSSubDescriptor(&headerMetadata);
  // There is no have accessor for this item, so absence shows as an exception.
  KIV_EXPECT_MXF_EXCEPTION(jpegXS->getJPEGXSCw(), message);
  jpegXS->setJPEGXSCw(3);
  EXPECT_EQ(jpegXS->getJPEGXSCw(), 3);

  // the component table is raw bytes although its data model type is an array
  uint8_t table[] = {0xff, 0x14, 0x00, 0x01};
  jpegXS->setJPEGXSComponentTable(ByteArray{table, sizeof(table)});
  ByteArray bytes = jpegXS->getJPEGXSComponentTable();
  // The length is asserted first so that memcmp cannot read past the returned bytes.
  ASSERT_EQ(bytes.length, sizeof(table));
  EXPECT_EQ(std::memcmp(bytes.data, table, sizeof(table)), 0);
}

TEST_F(SetClassesTest, TrackNumberDefaultsToZeroWithAWarning) {
  Track *track = new Track(&headerMetadata);
  ObjectsLogCapture log;
  // Unlike the getters that throw for an absent item, this one falls back to 0 and logs a single
  // warning.
  EXPECT_EQ(track->getTrackNumber(), 0u);
  EXPECT_EQ(log.text(), "Warning: Missing GenericTrack::TrackNumber property. Defaulting to 0\n");
  // Cleared so that the last expectation covers the set and get below alone.
  log.clear();
  track->setTrackNumber(0x15010500);
  EXPECT_EQ(track->getTrackNumber(), 0x15010500u);
  EXPECT_EQ(log.text(), "");
}

TEST_F(SetClassesTest, VideoLineMap) {
  CDCIEssenceDescriptor *descriptor = new CDCIEssenceDescriptor(&headerMetadata);
  static const struct {
    std::vector<int32_t> in;
    int32_t first, second;
  } cases[] = {{{}, 0, 0}, {{21}, 21, 0}, {{21, 584, 7}, 21, 584}};
  // The vector setter makes two lines out of any input: a missing line becomes 0 and extra ones
  // are dropped. So {21} is stored as {21, 0} and {21, 584, 7} as {21, 584}.
  for (const auto &c : cases) {
    descriptor->setVideoLineMap(c.in);
    EXPECT_EQ(descriptor->getVideoLineMap(), (std::vector<int32_t>{c.first, c.second}));
    mxfVideoLineMap lineMap = descriptor->getVideoLineMapStruct();
    EXPECT_EQ(lineMap.first, c.first);
    EXPECT_EQ(lineMap.second, c.second);
  }

  descriptor->setVideoLineMap(42, 105);
  EXPECT_EQ(descriptor->getVideoLineMap(), (std::vector<int32_t>{42, 105}));
  mxfVideoLineMap lineMap = {7, 320};
  descriptor->setVideoLineMap(lineMap);
  EXPECT_EQ(descriptor->getVideoLineMap(), (std::vector<int32_t>{7, 320}));
  // The appender does not force two values as the setter does, and the getter returns all three.
  descriptor->appendVideoLineMap(9);
  EXPECT_EQ(descriptor->getVideoLineMap(), (std::vector<int32_t>{7, 320, 9}));

  // the stored item: an array header {2, 4} and two big-endian values
  descriptor->setVideoLineMap(21, 584);
  ByteArray bytes = descriptor->getRawBytesItem(&MXF_ITEM_K(GenericPictureEssenceDescriptor, VideoLineMap));
  // The header holds the element count and the element length, four bytes each. 584 is 2 * 256 +
  // 72, hence 0x02, 0x48, and the whole item is 8 + 2 * 4 = 16 bytes.
  const uint8_t expected[] = {0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 21, 0, 0, 0x02, 0x48};
  ASSERT_EQ(bytes.length, sizeof(expected));
  EXPECT_EQ(std::memcmp(bytes.data, expected, sizeof(expected)), 0);
}

TEST_F(SetClassesTest, AES3FixedData) {
  AES3AudioDescriptor *descriptor = new AES3AudioDescriptor(&headerMetadata);
  mxfAES3FixedData values[3];
  for (int i = 0; i < 3; i++) {
    // The bytes run from 0 to 2 * 24 + 23 = 71 without repeating, so swapped or shifted elements
    // cannot compare equal.
    for (int b = 0; b < 24; b++) values[i].bytes[b] = (uint8_t)(i * 24 + b);
  }
  descriptor->setFixedChannelStatusData(std::vector<mxfAES3FixedData>{values[0], values[1]});
  descriptor->appendFixedChannelStatusData(values[2]);
  std::vector<mxfAES3FixedData> read = descriptor->getFixedChannelStatusData();
  ASSERT_EQ(read.size(), 3u);
  for (int i = 0; i < 3; i++) EXPECT_EQ(std::memcmp(read[i].bytes, values[i].bytes, 24), 0);
  // An 8-byte array header and three elements of 24 bytes make 80.
  EXPECT_EQ(descriptor->getRawBytesItem(&MXF_ITEM_K(AES3AudioDescriptor, FixedChannelStatusData)).length, 8 + 3 * 24);
  EXPECT_FALSE(descriptor->haveFixedUserData());

  // An empty vector still writes the item: the header alone, 8 bytes, which reads back as an empty
  // list rather than as absent.
  descriptor->setFixedUserData(std::vector<mxfAES3FixedData>());
  EXPECT_TRUE(descriptor->getFixedUserData().empty());
  EXPECT_EQ(descriptor->getRawBytesItem(&MXF_ITEM_K(AES3AudioDescriptor, FixedUserData)).length, 8);

  // an element of another length
  uint8_t wrong[8 + 23] = {0, 0, 0, 1, 0, 0, 0, 23};
  // The header announces one element of 23 bytes and 23 bytes follow, so the item is consistent in
  // itself and fails just on the element length.
  descriptor->setRawBytesItem(&MXF_ITEM_K(AES3AudioDescriptor, FixedUserData), ByteArray{wrong, sizeof(wrong)});
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(descriptor->getFixedUserData(), message);
  EXPECT_TRUE(IsCheckMessage(message, "elementLength == mxfAES3FixedData_extlen",
                             "objects/metadata/base/AES3AudioDescriptorBase.cpp"))
      << message;
  // The value being appended is well formed; it is refused because of the array already stored.
  KIV_EXPECT_MXF_EXCEPTION(descriptor->appendFixedUserData(values[0]), message);
}

// A wrong-class target fails the getter's check; its wrapper stays with the header metadata.
TEST_F(SetClassesTest, ReferenceGettersCheckTheTargetClass) {
  Track *track = new Track(&headerMetadata);
  NetworkLocator *locator = new NetworkLocator(&headerMetadata);
  // setSequence would not accept a locator, so the untyped setter is used to plant the wrong
  // target.
  track->setStrongRefItem(&MXF_ITEM_K(GenericTrack, Sequence), locator);

  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(track->getSequence(), message);
  EXPECT_TRUE(IsCheckMessage(message, "dynamic_cast<StructuralComponent*>(obj.get()) != 0", TABLE_SOURCE)) << message;
  // A failed check is both logged as an error and thrown, with the same text.
  EXPECT_NE(log.text().find("ERROR: " + message + "\n"), std::string::npos) << log.text();
  EXPECT_EQ(headerMetadata.wrap(locator->getCMetadataSet()), locator);
  locator->setURLString("file:///still/here");
  EXPECT_EQ(locator->getURLString(), "file:///still/here");

  // absent and dangling references fail the same check, the dangling one after a warning
  Track *other = new Track(&headerMetadata);
  KIV_EXPECT_MXF_EXCEPTION(other->getSequence(), message);
  EXPECT_TRUE(IsCheckMessage(message, "dynamic_cast<StructuralComponent*>(obj.get()) != 0", TABLE_SOURCE));
  mxfUUID dangling = {};
  dangling.octet15 = 0x99;
  other->setUUIDItem(&MXF_ITEM_K(GenericTrack, Sequence), dangling);
  // Removes earlier messages, so the warning found below must come from the dangling reference.
  log.clear();
  KIV_EXPECT_MXF_EXCEPTION(other->getSequence(), message);
  EXPECT_TRUE(log.contains("Warning: Failed to de-reference strong reference property")) << log.text();

  Sequence *sequence = new Sequence(&headerMetadata);
  // Setting a proper sequence replaces the bad reference, and the same getter works again.
  track->setSequence(sequence);
  EXPECT_EQ(track->getSequence(), sequence);

  // arrays check every element
  GenericPackage *package = new GenericPackage(&headerMetadata);
  package->appendTracks(track);
  package->appendStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, Tracks), locator);
  // The first element is a valid track, so this fails only if the check goes on to the second.
  KIV_EXPECT_MXF_EXCEPTION(package->getTracks(), message);
  EXPECT_TRUE(IsCheckMessage(message, "dynamic_cast<GenericTrack*>(iter->get()) != 0", TABLE_SOURCE)) << message;
  EXPECT_EQ(headerMetadata.wrap(locator->getCMetadataSet()), locator);

  // descriptors and sub-descriptors are told apart
  MultipleDescriptor *multiple = new MultipleDescriptor(&headerMetadata);
  JPEG2000SubDescriptor *subDescriptor = new JPEG2000SubDescriptor(&headerMetadata);
  // Both kinds describe essence, but a JPEG2000SubDescriptor is not a GenericDescriptor. Below,
  // the reverse case puts a MultipleDescriptor, here the set itself, among the sub-descriptors.
  multiple->appendStrongRefArrayItem(&MXF_ITEM_K(MultipleDescriptor, SubDescriptorUIDs), subDescriptor);
  KIV_EXPECT_MXF_EXCEPTION(multiple->getSubDescriptorUIDs(), message);
  EXPECT_TRUE(IsCheckMessage(message, "dynamic_cast<GenericDescriptor*>(iter->get()) != 0", TABLE_SOURCE));
  multiple->appendStrongRefArrayItem(&MXF_ITEM_K(GenericDescriptor, SubDescriptors), multiple);
  KIV_EXPECT_MXF_EXCEPTION(multiple->getSubDescriptors(), message);
  EXPECT_TRUE(IsCheckMessage(message, "dynamic_cast<SubDescriptor*>(iter->get()) != 0", TABLE_SOURCE));
}

TEST_F(SetClassesTest, ReferenceArraySettersAndAppenders) {
  GenericPackage *package = new GenericPackage(&headerMetadata);
  package->setTracks(std::vector<GenericTrack *>());
  EXPECT_TRUE(package->getTracks().empty());
  // Just the array header: the item is present with no elements.
  EXPECT_EQ(package->getRawBytesItem(&MXF_ITEM_K(GenericPackage, Tracks)).length, 8);

  std::vector<GenericTrack *> tracks = {new Track(&headerMetadata), new StaticTrack(&headerMetadata)};
  package->setTracks(tracks);
  // The array holds three different track classes through their common base, and the appended one
  // must come last.
  EventTrack *eventTrack = new EventTrack(&headerMetadata);
  package->appendTracks(eventTrack);
  tracks.push_back(eventTrack);
  EXPECT_EQ(package->getTracks(), tracks);
}

TEST_F(SetClassesTest, GetPreface) {
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.getPreface(), message);
  EXPECT_EQ(message, "Header metadata is missing a Preface object");

  Preface *preface = new Preface(&headerMetadata);
  EXPECT_EQ(headerMetadata.getPreface(), preface);

  ObjectsLogCapture log;
  // Two prefaces are refused like none, with the same message, so getPreface needs exactly one.
  new Preface(&headerMetadata);
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.getPreface(), message);
  EXPECT_EQ(message, "Header metadata is missing a Preface object");
}

}  // namespace
