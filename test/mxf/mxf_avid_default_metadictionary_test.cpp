/*
 * Checks the default Avid meta-dictionary that is built in a header, both against the tables that
 * describe it and against byte values written out by hand. The .def tables are expanded into rows
 * once, and the fixture pairs the created class and type sets with those rows by position, so the
 * order of creation is part of what is checked. Further tests provoke a local tag clash to see
 * what a failed creation leaves behind, and write the header to memory and read it back with and
 * without the filter that skips the meta-dictionary. Header metadata is created on a data model
 * and has to be freed before it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_metadictionary.h"
#include "test/support/mxf/avid_metadict_test_util.h"

using namespace md_test;
using hm_test::LogCapture;

namespace {

// The default content as the tables give it, to hold every created set against its row.
struct ClassRow {
  // The parent is kept as a name and looked up in classIds when a test needs it, because a class
  // can be its own parent.
  std::wstring name;
  mxfUL id;
  std::string parent;
  bool concrete;
};

// A tag of 0 asks for a dynamic tag. typeId is already an identifier here, resolved from the
// type's name while the row is built.
struct PropertyRow {
  std::string className;
  std::wstring name;
  mxfUL id;
  uint16_t tag;
  mxfUL typeId;
  bool optional;
  bool unique;
};

// One shape serves several kinds of type: an enumeration element uses value, an extendible one
// uses id, a record member uses typeName, and a weak reference target uses id alone with an empty
// name.
struct TypeElement {
  std::wstring name;
  int64_t value;
  mxfUL id;
  std::string typeName;
};

// ref names the element type, the renamed type or the referenced class, depending on kind. number
// is the size of an Integer or the element count of a FixedArray and 0 for other kinds.
struct TypeRow {
  std::string kind;
  std::wstring name;
  mxfUL id;
  std::string ref;
  int64_t number;
  bool isSigned;
  std::vector<TypeElement> elements;
};

// The vectors keep the order of the tables, which the tests need to pair rows with created sets.
// The maps turn a class or type name into its identifier.
struct Tables {
  std::vector<ClassRow> classes;
  std::vector<PropertyRow> properties;
  std::vector<TypeRow> types;
  std::map<std::string, mxfUL> classIds, typeIds;
};

// This first pass over the type table expands the target root rows only, into constants at
// namespace scope. They must exist before DefaultTables expands the same table again, where weak
// reference targets refer to them.
#define MXF_AVID_TARGET_ROOT(name, id) const mxfUL kTargetRoot_##name = id;
#include "mxf/mxf_avid_metadict_types.def"

// Fills the tables on the first call and returns the same object afterwards. Without the check on
// classes, a second call would append every row again and double the counts.
const Tables &DefaultTables() {
  static Tables t;
  if (!t.classes.empty()) return t;
  // The lambda can use t without capturing it because t is static.
  auto type = [](const char *kind, const wchar_t *name, const mxfUL &id, const char *ref, int64_t number,
                 bool isSigned) {
    t.types.push_back({kind, name, id, ref, number, isSigned, {}});
  };
  // An element is added to the type pushed last, so the table has to list elements directly after
  // their type. The typeName argument of the element macros is therefore not needed to find the
  // owner.
  auto element = [](const wchar_t *name, int64_t value, const mxfUL &id, const char *typeName) {
    t.types.back().elements.push_back({name, value, id, typeName});
  };
  const mxfUL none = {};
// The empty wide literal joined to #name turns the stringised name into a wide string: Boolean
// becomes L"Boolean".
#define MXF_AVID_TYPEDEF_INTEGER(name, id, size, isSigned) type("Integer", L"" #name, id, "", size, isSigned);
#define MXF_AVID_TYPEDEF_CHARACTER(name, id) type("Character", L"" #name, id, "", 0, 0);
#define MXF_AVID_TYPEDEF_STRING(name, id, elementType) type("String", L"" #name, id, #elementType, 0, 0);
#define MXF_AVID_TYPEDEF_ENUM(name, id, elementType) type("Enumeration", L"" #name, id, #elementType, 0, 0);
#define MXF_AVID_ENUM_ELEMENT(typeName, elementName, value) element(L"" elementName, value, none, "");
#define MXF_AVID_TYPEDEF_EXTENUM(name, id) type("ExtendibleEnumeration", L"" #name, id, "", 0, 0);
#define MXF_AVID_EXTENUM_ELEMENT(typeName, elementName, valueId) element(L"" elementName, 0, valueId, "");
#define MXF_AVID_TYPEDEF_RECORD(name, id) type("Record", L"" #name, id, "", 0, 0);
#define MXF_AVID_RECORD_MEMBER(typeName, memberName, memberType) element(L"" memberName, 0, none, #memberType);
#define MXF_AVID_TYPEDEF_FIXEDARRAY(name, id, elementType, count) \
  type("FixedArray", L"" #name, id, #elementType, count, 0);
#define MXF_AVID_TYPEDEF_VARARRAY(name, id, elementType) type("VariableArray", L"" #name, id, #elementType, 0, 0);
#define MXF_AVID_TYPEDEF_SET(name, id, elementType) type("Set", L"" #name, id, #elementType, 0, 0);
#define MXF_AVID_TYPEDEF_RENAME(name, id, renamedType) type("Rename", L"" #name, id, #renamedType, 0, 0);
#define MXF_AVID_TYPEDEF_STREAM(name, id) type("Stream", L"" #name, id, "", 0, 0);
#define MXF_AVID_TYPEDEF_INDIRECT(name, id) type("Indirect", L"" #name, id, "", 0, 0);
#define MXF_AVID_TYPEDEF_STRONGREF(name, id, cls) type("StrongObjectReference", L"" #name, id, #cls, 0, 0);
#define MXF_AVID_TYPEDEF_WEAKREF(name, id, cls) type("WeakObjectReference", L"" #name, id, #cls, 0, 0);
// Entries in the table name their target root through this macro, which leads to the constants
// made by the first pass.
#define MXF_AVID_TARGET_ROOT_ID(name) kTargetRoot_##name
#define MXF_AVID_WEAKREF_TARGET(typeName, targetId) element(L"", 0, targetId, "");
#include "mxf/mxf_avid_metadict_types.def"
#undef MXF_AVID_TARGET_ROOT_ID
  // typeIds has to be complete before the class table is expanded, because each property row looks
  // up its type there. Copying a name character by character from wide to narrow is enough for
  // plain ASCII names.
  for (const TypeRow &row : t.types) t.typeIds[std::string(row.name.begin(), row.name.end())] = row.id;

// at() throws for a type name that is not in the type table, so a misspelt type stops the tests
// instead of giving an empty identifier.
#define MXF_AVID_TYPE(name) t.typeIds.at(#name)
#define MXF_AVID_CLASS_DEF(name, id, parent, concrete) t.classes.push_back({L"" #name, id, #parent, concrete});
#define MXF_AVID_PROPERTY_DEF(cls, name, id, tag, typeId, optional, unique) \
  t.properties.push_back({#cls, L"" #name, id, tag, typeId, optional, unique});
#include "mxf/mxf_avid_metadict_classes.def"
#undef MXF_AVID_TYPE
  // Filled after the last class row, so a parent can be found whatever its place in the table.
  for (const ClassRow &row : t.classes) t.classIds[std::string(row.name.begin(), row.name.end())] = row.id;
  return t;
}

// Maps the kind strings used by DefaultTables to set keys. The strings must match those in the
// macros exactly, since the type test looks them up with at(). TypeDefinitionOpaque has no entry
// because no row is of that kind.
const std::map<std::string, const mxfKey *> &CategoryKeys() {
  static const std::map<std::string, const mxfKey *> keys = {
      {"Integer", &MXF_SET_K(TypeDefinitionInteger)},
      {"Character", &MXF_SET_K(TypeDefinitionCharacter)},
      {"String", &MXF_SET_K(TypeDefinitionString)},
      {"Enumeration", &MXF_SET_K(TypeDefinitionEnumeration)},
      {"ExtendibleEnumeration", &MXF_SET_K(TypeDefinitionExtendibleEnumeration)},
      {"Record", &MXF_SET_K(TypeDefinitionRecord)},
      {"FixedArray", &MXF_SET_K(TypeDefinitionFixedArray)},
      {"VariableArray", &MXF_SET_K(TypeDefinitionVariableArray)},
      {"Set", &MXF_SET_K(TypeDefinitionSet)},
      {"Rename", &MXF_SET_K(TypeDefinitionRename)},
      {"Stream", &MXF_SET_K(TypeDefinitionStream)},
      {"Indirect", &MXF_SET_K(TypeDefinitionIndirect)},
      {"StrongObjectReference", &MXF_SET_K(TypeDefinitionStrongObjectReference)},
      {"WeakObjectReference", &MXF_SET_K(TypeDefinitionWeakObjectReference)},
  };
  return keys;
}

// The single reference item of each category that has one.
const std::map<std::string, const mxfKey *> &ReferenceItems() {
  // A Record is absent although it refers to other types: it holds an array of member references,
  // which the type test checks separately.
  static const std::map<std::string, const mxfKey *> keys = {
      {"String", &MXF_ITEM_K(TypeDefinitionString, ElementType)},
      {"Enumeration", &MXF_ITEM_K(TypeDefinitionEnumeration, Type)},
      {"FixedArray", &MXF_ITEM_K(TypeDefinitionFixedArray, ElementType)},
      {"VariableArray", &MXF_ITEM_K(TypeDefinitionVariableArray, ElementType)},
      {"Set", &MXF_ITEM_K(TypeDefinitionSet, ElementType)},
      {"Rename", &MXF_ITEM_K(TypeDefinitionRename, RenamedType)},
      {"StrongObjectReference", &MXF_ITEM_K(TypeDefinitionStrongObjectReference, ReferencedType)},
      {"WeakObjectReference", &MXF_ITEM_K(TypeDefinitionWeakObjectReference, ReferencedType)},
  };
  return keys;
}

// Builds the expected bytes of an array of identifiers: a 4-byte count, a 4-byte element size of
// 16, then the identifiers. Two identifiers give 8 + 32 = 40 bytes, and an empty list still gives
// the 8-byte header.
Bytes ULArray(const std::vector<mxfUL> &ids) {
  Bytes bytes;
  hm_test::AppendBE(&bytes, ids.size(), 4);
  hm_test::AppendBE(&bytes, 16, 4);
  for (const mxfUL &id : ids) hm_test::AppendId(&bytes, id);
  return bytes;
}

// Builds the default meta-dictionary in the header of the base fixture and keeps its class and
// type sets in reference order, so that index i in either list belongs to row i of the matching
// table.
class DefaultMetaDict : public MetaDictTest {
 protected:
  void SetUp() override {
    MetaDictTest::SetUp();
    ASSERT_TRUE(mxf_avid_create_default_metadictionary(hm_, &metaDictSet_));
    classSets_ = StrongRefs(metaDictSet_, MXF_ITEM_K(MetaDictionary, ClassDefinitions));
    typeSets_ = StrongRefs(metaDictSet_, MXF_ITEM_K(MetaDictionary, TypeDefinitions));
  }

  // Finds the row by name and returns the set at the same index, so the name stored in the set
  // plays no part. The result is right only while creation follows table order. Null means an
  // unknown name or a list too short.
  MXFMetadataSet *ClassSet(const std::string &name) {
    const Tables &t = DefaultTables();
    for (size_t i = 0; i < t.classes.size() && i < classSets_.size(); i++)
      if (t.classes[i].name == std::wstring(name.begin(), name.end())) return classSets_[i];
    return nullptr;
  }
  MXFMetadataSet *TypeSet(const std::string &name) {
    const Tables &t = DefaultTables();
    for (size_t i = 0; i < t.types.size() && i < typeSets_.size(); i++)
      if (t.types[i].name == std::wstring(name.begin(), name.end())) return typeSets_[i];
    return nullptr;
  }
  // Searches by the name stored in each property set, unlike ClassSet and TypeSet, because
  // property rows are in one list for all classes and their index says nothing about the position
  // within a class.
  MXFMetadataSet *PropertySet(const std::string &className, const std::wstring &name) {
    MXFMetadataSet *cls = ClassSet(className);
    if (!cls) return nullptr;
    for (MXFMetadataSet *p : StrongRefs(cls, MXF_ITEM_K(ClassDefinition, Properties)))
      if (p && StringItem(p, MXF_ITEM_K(MetaDefinition, Name)) == name) return p;
    return nullptr;
  }

  MXFMetadataSet *metaDictSet_ = nullptr;
  std::vector<MXFMetadataSet *> classSets_, typeSets_;
};

TEST_F(DefaultMetaDict, CreatedWholeWithTheCountsOfEveryDefinition) {
  const Tables &t = DefaultTables();
  // The table sizes are pinned as numbers, because a row lost from a table would be missing from
  // the rows and from the created sets alike, and comparing the two would not show it.
  ASSERT_EQ(t.classes.size(), 54u);
  ASSERT_EQ(t.properties.size(), 256u);
  ASSERT_EQ(t.types.size(), 113u);

  EXPECT_EQ(CountSets(hm_, MXF_SET_K(MetaDictionary)), 1u);
  EXPECT_EQ(CountSets(hm_, MXF_SET_K(ClassDefinition)), 54u);
  EXPECT_EQ(CountSets(hm_, MXF_SET_K(PropertyDefinition)), 256u);
  EXPECT_EQ(classSets_.size(), 54u);
  EXPECT_EQ(typeSets_.size(), 113u);
  // Reading a kind that has no rows through operator[] gives 0, so its set count is then expected
  // to be 0 too.
  std::map<std::string, size_t> perCategory;
  for (const TypeRow &row : t.types) perCategory[row.kind]++;
  size_t typeSetCount = 0;
  for (const auto &category : CategoryKeys()) {
    EXPECT_EQ(CountSets(hm_, *category.second), perCategory[category.first]) << category.first;
    typeSetCount += CountSets(hm_, *category.second);
  }
  EXPECT_EQ(typeSetCount, 113u);
  // aafOpaque is an indirect type: nothing uses the opaque set definition.
  EXPECT_EQ(CountSets(hm_, MXF_SET_K(TypeDefinitionOpaque)), 0u);
  // The total of 424 shows that creation adds no sets beyond those counted above.
  EXPECT_EQ(mxf_get_list_length(&hm_->sets), 1u + 54u + 256u + 113u);
}

TEST_F(DefaultMetaDict, ClassesAndPropertiesMatchTheirRowsWithDynamicTagsInCreationOrder) {
  const Tables &t = DefaultTables();
  ASSERT_EQ(classSets_.size(), t.classes.size());
  // p runs on across the classes because the property table is one flat list, while dynamic counts
  // the rows without a static tag. Neither may be reset for a new class.
  size_t p = 0, dynamic = 0;
  for (size_t c = 0; c < t.classes.size(); c++) {
    const ClassRow &row = t.classes[c];
    MXFMetadataSet *set = classSets_[c];
    ASSERT_NE(set, nullptr);
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    EXPECT_EQ(IdText(set->key), IdText(MXF_SET_K(ClassDefinition)));
    EXPECT_TRUE(SameId(ULItem(set, MXF_ITEM_K(MetaDefinition, Identification)), row.id));
    EXPECT_EQ(StringItem(set, MXF_ITEM_K(MetaDefinition, Name)), row.name);
    EXPECT_FALSE(mxf_have_item(set, &MXF_ITEM_K(MetaDefinition, Description)));
    EXPECT_EQ(ItemBytes(set, MXF_ITEM_K(ClassDefinition, IsConcrete)), Bytes{(uint8_t)row.concrete});
    // The parent is expected on every class, including a root, which refers to itself.
    MXFMetadataSet *parent = RefItemTarget(set, MXF_ITEM_K(ClassDefinition, ParentClass));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(IdText(parent->key), IdText(MXF_SET_K(ClassDefinition)));
    EXPECT_TRUE(SameId(ULItem(parent, MXF_ITEM_K(MetaDefinition, Identification)), t.classIds.at(row.parent)));

    std::vector<MXFMetadataSet *> props = StrongRefs(set, MXF_ITEM_K(ClassDefinition, Properties));
    // A class without properties has no Properties item at all, rather than an empty array.
    EXPECT_EQ(mxf_have_item(set, &MXF_ITEM_K(ClassDefinition, Properties)) != 0, !props.empty());
    for (MXFMetadataSet *prop : props) {
      ASSERT_LT(p, t.properties.size());
      const PropertyRow &prow = t.properties[p++];
      ASSERT_NE(prop, nullptr);
      SCOPED_TRACE(std::string(prow.name.begin(), prow.name.end()));
      // Since p only follows the order, this check is what catches a property attached to the
      // wrong class.
      EXPECT_EQ(prow.className, std::string(row.name.begin(), row.name.end()));
      EXPECT_EQ(IdText(prop->key), IdText(MXF_SET_K(PropertyDefinition)));
      EXPECT_TRUE(SameId(ULItem(prop, MXF_ITEM_K(MetaDefinition, Identification)), prow.id));
      EXPECT_EQ(StringItem(prop, MXF_ITEM_K(MetaDefinition, Name)), prow.name);
      EXPECT_FALSE(mxf_have_item(prop, &MXF_ITEM_K(MetaDefinition, Description)));
      EXPECT_TRUE(SameId(ULItem(prop, MXF_ITEM_K(PropertyDefinition, Type)), prow.typeId));
      EXPECT_EQ(ItemBytes(prop, MXF_ITEM_K(PropertyDefinition, IsOptional)), Bytes{(uint8_t)prow.optional});
      // The item is present only for unique identifiers; for other properties it is left out and
      // not written as false.
      EXPECT_EQ(mxf_have_item(prop, &MXF_ITEM_K(PropertyDefinition, IsUniqueIdentifier)) != 0, prow.unique);
      // A dynamic tag counts down from 0xffff in creation order; the primer pack agrees.
      uint16_t expectedTag = prow.tag ? prow.tag : (uint16_t)(0xffff - dynamic++);
      // The tag is read from two places, the property definition and the primer pack, since a
      // reader needs both to give the same answer for the same key.
      uint16_t tag = 0, primerTag = 0;
      EXPECT_TRUE(mxf_get_uint16_item(prop, &MXF_ITEM_K(PropertyDefinition, LocalIdentification), &tag));
      EXPECT_EQ(tag, expectedTag);
      EXPECT_TRUE(mxf_get_item_tag(hm_->primerPack, &prow.id, &primerTag));
      EXPECT_EQ(primerTag, expectedTag);
    }
  }
  // The loop visits only properties that were created, so this catches rows left over at the end.
  EXPECT_EQ(p, t.properties.size());
  // With 44 dynamic tags, the last one is 0xffff - 43 = 0xffd4, the value KnownValues expects for
  // DataOffset.
  EXPECT_EQ(dynamic, 44u);
}

TEST_F(DefaultMetaDict, TypesMatchTheirRowsWithEveryReferenceResolved) {
  const Tables &t = DefaultTables();
  ASSERT_EQ(typeSets_.size(), t.types.size());
  for (size_t i = 0; i < t.types.size(); i++) {
    const TypeRow &row = t.types[i];
    MXFMetadataSet *set = typeSets_[i];
    ASSERT_NE(set, nullptr);
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    EXPECT_EQ(IdText(set->key), IdText(*CategoryKeys().at(row.kind)));
    EXPECT_TRUE(SameId(ULItem(set, MXF_ITEM_K(MetaDefinition, Identification)), row.id));
    EXPECT_EQ(StringItem(set, MXF_ITEM_K(MetaDefinition, Name)), row.name);
    EXPECT_FALSE(mxf_have_item(set, &MXF_ITEM_K(MetaDefinition, Description)));

    // Kinds without a single reference item skip this block and are covered by the branches below,
    // if they have content of their own.
    auto reference = ReferenceItems().find(row.kind);
    if (reference != ReferenceItems().end()) {
      MXFMetadataSet *target = RefItemTarget(set, *reference->second);
      ASSERT_NE(target, nullptr);
      bool toClass = row.kind == "StrongObjectReference" || row.kind == "WeakObjectReference";
      // The subclass test is needed because type sets carry different keys, such as those for
      // integers or records, below the common TypeDefinition. Object references have to lead to a
      // class set instead.
      EXPECT_EQ(mxf_set_is_subclass_of(target, toClass ? &MXF_SET_K(ClassDefinition) : &MXF_SET_K(TypeDefinition)), 1);
      EXPECT_TRUE(SameId(ULItem(target, MXF_ITEM_K(MetaDefinition, Identification)),
                         toClass ? t.classIds.at(row.ref) : t.typeIds.at(row.ref)));
    }
    // Collected for every kind, though only those with elements use them. For a record the ids are
    // all zero and are not compared.
    std::vector<std::wstring> names;
    std::vector<mxfUL> ids;
    for (const TypeElement &e : row.elements) {
      names.push_back(e.name);
      ids.push_back(e.id);
    }
    if (row.kind == "Integer") {
      EXPECT_EQ(ItemBytes(set, MXF_ITEM_K(TypeDefinitionInteger, Size)), Bytes{(uint8_t)row.number});
      EXPECT_EQ(ItemBytes(set, MXF_ITEM_K(TypeDefinitionInteger, IsSigned)), Bytes{(uint8_t)row.isSigned});
    } else if (row.kind == "FixedArray") {
      uint32_t count = 0;
      EXPECT_TRUE(mxf_get_uint32_item(set, &MXF_ITEM_K(TypeDefinitionFixedArray, ElementCount), &count));
      EXPECT_EQ(count, (uint32_t)row.number);
    } else if (row.kind == "Enumeration") {
      EXPECT_EQ(NamesItem(set, MXF_ITEM_K(TypeDefinitionEnumeration, Names)), names);
      // Values are stored as 8-byte integers whatever the size of the enumeration's base type. The
      // cast to unsigned keeps the two's complement bits, so a value of -1 would be expected as
      // eight 0xff bytes.
      Bytes values;
      hm_test::AppendBE(&values, row.elements.size(), 4);
      hm_test::AppendBE(&values, 8, 4);
      for (const TypeElement &e : row.elements) hm_test::AppendBE(&values, (uint64_t)e.value, 8);
      EXPECT_EQ(ItemBytes(set, MXF_ITEM_K(TypeDefinitionEnumeration, Values)), values);
    } else if (row.kind == "ExtendibleEnumeration") {
      EXPECT_EQ(NamesItem(set, MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Names)), names);
      EXPECT_EQ(ItemBytes(set, MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Values)), ULArray(ids));
    } else if (row.kind == "Record") {
      EXPECT_EQ(NamesItem(set, MXF_ITEM_K(TypeDefinitionRecord, MemberNames)), names);
      // Member types are references in the same order as the names, so index m pairs a name with
      // its type. The size is asserted first to keep that index in range.
      std::vector<MXFMetadataSet *> members = StrongRefs(set, MXF_ITEM_K(TypeDefinitionRecord, MemberTypes));
      ASSERT_EQ(members.size(), row.elements.size());
      for (size_t m = 0; m < members.size(); m++) {
        ASSERT_NE(members[m], nullptr);
        EXPECT_TRUE(SameId(ULItem(members[m], MXF_ITEM_K(MetaDefinition, Identification)),
                           t.typeIds.at(row.elements[m].typeName)));
      }
    } else if (row.kind == "WeakObjectReference") {
      // The targets are stored as plain identifiers in row order, so the whole array can be
      // compared as bytes.
      EXPECT_EQ(ItemBytes(set, MXF_ITEM_K(TypeDefinitionWeakObjectReference, ReferenceTargetSet)), ULArray(ids));
    }
  }
}

// Known answers that do not come from the tables.
TEST_F(DefaultMetaDict, KnownValues) {
  // The tables serve here only to find the position of a set; the values expected of it are
  // written out.
  MXFMetadataSet *interchange = ClassSet("InterchangeObject"), *event = ClassSet("Event");
  ASSERT_NE(interchange, nullptr);
  ASSERT_NE(event, nullptr);
  // The two hierarchies each end in a class that is its own parent: InterchangeObject here and
  // MetaDefinition below. Code that climbs the parents has to stop on that, not on null.
  EXPECT_EQ(RefItemTarget(interchange, MXF_ITEM_K(ClassDefinition, ParentClass)), interchange);
  EXPECT_EQ(RefItemTarget(event, MXF_ITEM_K(ClassDefinition, ParentClass)), ClassSet("Segment"));
  EXPECT_EQ(RefItemTarget(ClassSet("MetaDefinition"), MXF_ITEM_K(ClassDefinition, ParentClass)),
            ClassSet("MetaDefinition"));
  EXPECT_EQ(StringItem(ClassSet("ClassDefinition"), MXF_ITEM_K(MetaDefinition, Name)), L"ClassDefinition");

  // Generation's type is the AUID type's identifier, not an InstanceUID.
  MXFMetadataSet *generation = PropertySet("InterchangeObject", L"Generation");
  ASSERT_NE(generation, nullptr);
  EXPECT_EQ(ItemBytes(generation, MXF_ITEM_K(PropertyDefinition, Type)),
            (Bytes{0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x01, 0x01, 0x03, 0x01, 0x00, 0, 0, 0, 0}));
  EXPECT_EQ(ItemBytes(generation, MXF_ITEM_K(PropertyDefinition, LocalIdentification)), (Bytes{0x01, 0x02}));

  // With nothing in the primer pack before, the private properties take 0xffff downwards.
  const struct {
    const char *cls;
    const wchar_t *name;
    uint16_t tag;
  } tags[] = {{"CommentMarker", L"CommentMarkerAttributeList", 0xffff},
              {"CommentMarker", L"CommentMarkerColor", 0xfffe},
              {"CommentMarker", L"CommentMarkerUSer", 0xfffc},
              {"PCMDescriptor", L"DataOffset", 0xffd4}};
  // The step from 0xfffe to 0xfffc in the list shows that one more private property lies between
  // those two and takes 0xfffd.
  for (const auto &c : tags) {
    MXFMetadataSet *prop = PropertySet(c.cls, c.name);
    ASSERT_NE(prop, nullptr) << c.cls;
    // The tag is compared as stored, high byte first: 0xfffe is expected as ff fe.
    EXPECT_EQ(ItemBytes(prop, MXF_ITEM_K(PropertyDefinition, LocalIdentification)),
              (Bytes{(uint8_t)(c.tag >> 8), (uint8_t)c.tag}));
  }
  // Counted over all sets of the header rather than through the classes, so a flag on any set
  // would be included.
  int unique = 0;
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &hm_->sets);
  while (mxf_next_list_iter_element(&iter))
    unique += mxf_have_item((MXFMetadataSet *)mxf_get_iter_element(&iter),
                            &MXF_ITEM_K(PropertyDefinition, IsUniqueIdentifier));
  EXPECT_EQ(unique, 4);
  EXPECT_NE(PropertySet("Mob", L"MobID"), nullptr);
  EXPECT_EQ(ItemBytes(PropertySet("Mob", L"MobID"), MXF_ITEM_K(PropertyDefinition, IsUniqueIdentifier)), Bytes{1});

  // AUIDSet's element type is the AUID record; Rational's second member is aafInt32 (byte 8 + 16).
  EXPECT_EQ(RefItemTarget(TypeSet("AUIDSet"), MXF_ITEM_K(TypeDefinitionSet, ElementType)), TypeSet("AUID"));
  Bytes rationalMembers = ItemBytes(TypeSet("Rational"), MXF_ITEM_K(TypeDefinitionRecord, MemberTypes));
  // An 8-byte array header is followed by two 16-byte references, so the second begins at byte 24.
  ASSERT_EQ(rationalMembers.size(), 8u + 32u);
  EXPECT_EQ(Target(hm_, &rationalMembers[8 + 16]), TypeSet("aafInt32"));
  MXFMetadataSet *avidRef = TypeSet("AvidStrongReference");
  EXPECT_EQ(RefItemTarget(avidRef, MXF_ITEM_K(TypeDefinitionStrongObjectReference, ReferencedType)), interchange);
  EXPECT_EQ(ItemBytes(avidRef, MXF_ITEM_K(MetaDefinition, Identification)),
            (Bytes{0xa0, 0x44, 0x00, 0x60, 0x94, 0xeb, 0x75, 0xcb, 0xf9, 0xa7, 0x4d, 0x0a, 0x7b, 0x30, 0x11, 0xd3}));

  // Boolean: "False" and "True", values 0 and 1.
  MXFMetadataSet *boolean = TypeSet("Boolean");
  // Names are zero-terminated UTF-16 strings set one after another, without an array header:
  // "False" takes 12 bytes and "True" 10.
  EXPECT_EQ(ItemBytes(boolean, MXF_ITEM_K(TypeDefinitionEnumeration, Names)),
            (Bytes{0, 'F', 0, 'a', 0, 'l', 0, 's', 0, 'e', 0, 0, 0, 'T', 0, 'r', 0, 'u', 0, 'e', 0, 0}));
  // The bytes are a count of 2, an element size of 8, then the two values, 24 bytes in all.
  EXPECT_EQ(ItemBytes(boolean, MXF_ITEM_K(TypeDefinitionEnumeration, Values)),
            (Bytes{0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(RefItemTarget(boolean, MXF_ITEM_K(TypeDefinitionEnumeration, Type)), TypeSet("aafUInt8"));
  Bytes siting = ItemBytes(TypeSet("ColorSitingType"), MXF_ITEM_K(TypeDefinitionEnumeration, Values));
  // There are six elements, and the last has the value 0xff. Numbering them by position would have
  // given 5, so this shows that the value comes from the row.
  ASSERT_EQ(siting.size(), 8u + 6 * 8u);
  EXPECT_EQ(Bytes(siting.end() - 8, siting.end()), (Bytes{0, 0, 0, 0, 0, 0, 0, 0xff}));
  Bytes operationCategory =
      ItemBytes(TypeSet("OperationCategoryType"), MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Values));
  // One element of 16 bytes, so the array is its 8-byte header and a single label.
  EXPECT_EQ(operationCategory, (Bytes{0,    0,    0,    1,    0,    0,    0,    16,   0x06, 0x0e, 0x2b, 0x34,
                                      0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00}));
  EXPECT_EQ(IdText(TypeSet("aafOpaque")->key), IdText(MXF_SET_K(TypeDefinitionIndirect)));
  // Names are stored letter for letter as the table spells them, here as with CommentMarkerUSer
  // above.
  EXPECT_EQ(StringItem(TypeSet("AvidSpillSupress"), MXF_ITEM_K(MetaDefinition, Name)), L"AvidSpillSupress");
}

// Sets up its own model and header instead of using the fixture, because the primer pack has to be
// prepared before the meta-dictionary is created.
TEST(DefaultMetaDictFailure, StaticTagClashLeavesNoMetaDictionary) {
  MXFDataModel *model = nullptr;
  MXFHeaderMetadata *hm = nullptr;
  ASSERT_TRUE(LoadModelWithMetaDefs(&model));
  ASSERT_TRUE(mxf_create_header_metadata(&hm, model));
  // 0x1b01 belongs to DefinitionObject's Identification; hand it to another key first.
  mxfUL other = MXF_AVID_ID(0x7f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  uint16_t tag;
  ASSERT_TRUE(mxf_register_primer_entry(hm->primerPack, &other, 0x1b01, &tag));
  {
    // The scope ends the capture before the header is examined and freed.
    LogCapture log;
    MXFMetadataSet *metaDictSet = nullptr;
    EXPECT_FALSE(mxf_avid_create_default_metadictionary(hm, &metaDictSet));
    EXPECT_TRUE(log.Has("Local tag 1b01 already in use")) << log.All();
    EXPECT_TRUE(log.Has("'mxf_avid_add_default_metadictionary(metaDict)' failed")) << log.All();
  }
  // The failed call must not leave a half-filled meta-dictionary in the header, where a search by
  // key would find it.
  EXPECT_EQ(CountSets(hm, MXF_SET_K(MetaDictionary)), 0u);
  // The definitions made before the failure stay.
  EXPECT_GT(CountSets(hm, MXF_SET_K(ClassDefinition)), 0u);
  // The header goes first because it was created on the model.
  mxf_free_header_metadata(&hm);
  mxf_free_data_model(&model);
}

}  // namespace

namespace {

// A header with the default meta-dictionary written by the plain header metadata writer.
class DefaultMetaDictRoundTrip : public DefaultMetaDict {
 protected:
  // The meta-dictionary is created first, by the base fixture, then two ordinary sets that should
  // survive filtering. Neither is given a reference to the meta-dictionary, so after reading it is
  // looked up by its key.
  void SetUp() override {
    DefaultMetaDict::SetUp();
    ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(Preface), &preface_));
    ASSERT_TRUE(mxf_set_uint32_item(preface_, &MXF_ITEM_K(Preface, ObjectModelVersion), 1));
    ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(Identification), &identification_));
    ASSERT_TRUE(mxf_set_utf16string_item(identification_, &MXF_ITEM_K(Identification, ProductName), L"kiv"));
    hm_test::MemFile out;
    ASSERT_TRUE(mxf_write_header_metadata(out, hm_));
    // The written header is kept as bytes so that each Read starts from the same input.
    bytes_ = out.bytes();
  }
  void TearDown() override {
    // read_ was created on model_, so it is freed before the base TearDown.
    mxf_free_header_metadata(&read_);
    DefaultMetaDict::TearDown();
  }

  // Replaces read_ with a new header read from bytes_ and returns the reader's result. A null
  // filter reads every set. Set pointers obtained from an earlier Read are no longer valid
  // afterwards.
  int Read(MXFReadFilter *filter) {
    mxf_free_header_metadata(&read_);
    EXPECT_TRUE(mxf_create_header_metadata(&read_, model_));
    hm_test::MemFile in(bytes_);
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    // The reader takes the first key and length as arguments, so they are consumed from the file
    // beforehand, while the byte count passed along still covers the whole header.
    EXPECT_TRUE(mxf_read_kl(in, &key, &llen, &len));
    return mxf_read_filtered_header_metadata(in, filter, read_, bytes_.size(), &key, llen, len);
  }

  MXFMetadataSet *preface_ = nullptr, *identification_ = nullptr;
  Bytes bytes_;
  MXFHeaderMetadata *read_ = nullptr;
};

TEST_F(DefaultMetaDictRoundTrip, ReadBackWholeOrWithTheMetaDictionaryFilteredOut) {
  // Unfiltered, every set comes back and the references still resolve.
  ASSERT_TRUE(Read(nullptr));
  // That is 426 sets: the 424 of the meta-dictionary, the Preface and the Identification.
  EXPECT_EQ(mxf_get_list_length(&read_->sets), mxf_get_list_length(&hm_->sets));
  EXPECT_EQ(CountSets(read_, MXF_SET_K(ClassDefinition)), 54u);
  EXPECT_EQ(CountSets(read_, MXF_SET_K(PropertyDefinition)), 256u);
  MXFMetadataSet *metaDict = nullptr;
  ASSERT_TRUE(mxf_find_singular_set_by_key(read_, &MXF_SET_K(MetaDictionary), &metaDict));
  std::vector<MXFMetadataSet *> classes = StrongRefs(metaDict, MXF_ITEM_K(MetaDictionary, ClassDefinitions));
  ASSERT_EQ(classes.size(), 54u);
  // A reference from a set to itself also has to resolve after reading, and to the set in read_.
  EXPECT_EQ(RefItemTarget(classes[0], MXF_ITEM_K(ClassDefinition, ParentClass)), classes[0]);
  EXPECT_EQ(StrongRefs(metaDict, MXF_ITEM_K(MetaDictionary, TypeDefinitions)).size(), 113u);

  // Filtered, only the other sets are read, and the primer pack still holds the dynamic tags.
  MXFReadFilter filter;
  ASSERT_TRUE(mxf_initialise_metadict_read_filter(&filter));
  {
    // Skipping hundreds of sets must not log anything; a skipped set is expected, not an error.
    LogCapture log;
    ASSERT_TRUE(Read(&filter));
    EXPECT_TRUE(log.Empty()) << log.All();
  }
  mxf_clear_metadict_read_filter(&filter);
  // The Preface and the Identification are what remains of the 426 sets.
  ASSERT_EQ(mxf_get_list_length(&read_->sets), 2u);
  MXFMetadataSet *preface = nullptr, *identification = nullptr;
  ASSERT_TRUE(mxf_find_singular_set_by_key(read_, &MXF_SET_K(Preface), &preface));
  ASSERT_TRUE(mxf_find_singular_set_by_key(read_, &MXF_SET_K(Identification), &identification));
  // Instance identifiers are kept through writing and reading, so the set found is the one that
  // was written and not a newly made one.
  EXPECT_TRUE(SameId(preface_->instanceUID, preface->instanceUID));
  EXPECT_EQ(StringItem(identification, MXF_ITEM_K(Identification, ProductName)), L"kiv");
  for (const auto &category : CategoryKeys()) EXPECT_EQ(CountSets(read_, *category.second), 0u);
  uint16_t tag = 0;
  // DataOffset received the last of the 44 dynamic tags. Its property definition was filtered out,
  // but the primer pack entry must remain, or items carrying tag 0xffd4 could not be traced back
  // to their key.
  const mxfUL dataOffset =
      MXF_AVID_ID(0x97, 0x59, 0xc7, 0x27, 0x77, 0x1f, 0xcc, 0x4a, 0xbb, 0x3f, 0xab, 0xdd, 0xfc, 0xc0, 0x43, 0xa8);
  EXPECT_TRUE(mxf_get_item_tag(read_->primerPack, &dataOffset, &tag));
  EXPECT_EQ(tag, 0xffd4);
}

}  // namespace
