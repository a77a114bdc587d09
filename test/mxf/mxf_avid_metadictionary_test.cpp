#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_avid_metadictionary.h"
#include "test/support/mxf/avid_metadict_test_util.h"

using namespace md_test;
using hm_test::Failed;
using hm_test::LogCapture;

namespace {

const char TEST_FILE[] = "mxf/mxf_avid_metadictionary.cpp";

mxfUL Id(uint8_t last) {
  mxfUL id =
      MXF_AVID_ID(0x0f, 0x0e, 0x0d, 0x0c, 0x0b, 0x0a, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x00);
  id.octet15 = last;
  return id;
}

Bytes IdBytes(const mxfUL &id) { return Bytes((const uint8_t *)&id, (const uint8_t *)&id + 16); }
Bytes UUIDBytes(const mxfUUID &id) { return Bytes((const uint8_t *)&id, (const uint8_t *)&id + 16); }

std::vector<std::string> ItemKeys(MXFMetadataSet *set) {
  std::vector<std::string> keys;
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &set->items);
  while (mxf_next_list_iter_element(&iter))
    keys.push_back(IdText(((MXFMetadataItem *)mxf_get_iter_element(&iter))->key));
  return keys;
}

std::vector<std::string> KeyTexts(std::initializer_list<const mxfKey *> keys) {
  std::vector<std::string> texts;
  for (const mxfKey *key : keys) texts.push_back(IdText(*key));
  return texts;
}

uint16_t Tag(MXFMetadataSet *propertyDef) {
  uint16_t tag = 0;
  EXPECT_TRUE(mxf_get_uint16_item(propertyDef, &MXF_ITEM_K(PropertyDefinition, LocalIdentification), &tag));
  return tag;
}

class MetaDictBuilder : public MetaDictTest {
 protected:
  void SetUp() override {
    MetaDictTest::SetUp();
    ASSERT_TRUE(mxf_avid_create_metadictionary(hm_, &metaDict_));
  }

  MXFMetadataSet *Class(uint8_t id, const mxfUTF16Char *name, uint8_t parent, mxfBoolean concrete = 1,
                        const mxfUTF16Char *description = nullptr) {
    MXFMetadataSet *set = nullptr;
    mxfUL classId = Id(id), parentId = Id(parent);
    EXPECT_TRUE(mxf_avid_create_classdef(metaDict_, &classId, name, description, &parentId, concrete, &set));
    return set;
  }
  MXFMetadataSet *Property(MXFMetadataSet *classDef, const mxfUL &id, uint16_t localId, mxfBoolean unique = 0) {
    MXFMetadataSet *set = nullptr;
    mxfUL typeId = Id(0xf0);
    EXPECT_TRUE(mxf_avid_create_propertydef(metaDict_, hm_->primerPack, classDef, &id, L"p", nullptr, &typeId, 1,
                                            localId, unique, &set));
    return set;
  }
  MXFMetadataSet *Finalise() {
    MXFMetadataSet *set = nullptr;
    EXPECT_TRUE(mxf_avid_finalise_metadictionary(&metaDict_, &set));
    EXPECT_EQ(metaDict_, nullptr);
    return set;
  }
};

TEST_F(MetaDictBuilder, ClassesAndPropertiesWithTheirItemsAndTags) {
  MXFMetadataSet *metaDictSet = metaDict_->metaDictSet;
  MXFMetadataSet *base = Class(1, L"Base", 1, 0, L"the root");
  MXFMetadataSet *derived = Class(2, L"Derived", 1);

  mxfUL staticId = Id(0x10), dynamicId = Id(0x11), knownId = Id(0x12), uniqueId = Id(0x13);
  uint16_t knownTag = 0;
  ASSERT_TRUE(mxf_register_primer_entry(hm_->primerPack, &knownId, 0x7100, &knownTag));
  MXFMetadataSet *staticProp = Property(base, staticId, 0x7001);
  MXFMetadataSet *dynamicProp = Property(base, dynamicId, 0);
  MXFMetadataSet *knownProp = Property(base, knownId, 0x7200);
  MXFMetadataSet *uniqueProp = Property(base, uniqueId, 0, 1);
  ASSERT_NE(uniqueProp, nullptr);

  // Tags: static as given, dynamic from the top, an identifier already known keeps its tag.
  EXPECT_EQ(Tag(staticProp), 0x7001);
  EXPECT_EQ(Tag(dynamicProp), 0xffff);
  EXPECT_EQ(Tag(knownProp), 0x7100);
  EXPECT_EQ(Tag(uniqueProp), 0xfffe);
  uint16_t tag = 0;
  ASSERT_TRUE(mxf_get_item_tag(hm_->primerPack, &dynamicId, &tag));
  EXPECT_EQ(tag, 0xffff);

  // Items in creation order; Description and IsUniqueIdentifier only when given.
  EXPECT_EQ(ItemKeys(base),
            KeyTexts({&MXF_ITEM_K(InterchangeObject, InstanceUID), &MXF_ITEM_K(MetaDefinition, Identification),
                      &MXF_ITEM_K(MetaDefinition, Name), &MXF_ITEM_K(MetaDefinition, Description),
                      &MXF_ITEM_K(ClassDefinition, ParentClass), &MXF_ITEM_K(ClassDefinition, IsConcrete),
                      &MXF_ITEM_K(ClassDefinition, Properties)}));
  EXPECT_EQ(ItemKeys(derived),
            KeyTexts({&MXF_ITEM_K(InterchangeObject, InstanceUID), &MXF_ITEM_K(MetaDefinition, Identification),
                      &MXF_ITEM_K(MetaDefinition, Name), &MXF_ITEM_K(ClassDefinition, ParentClass),
                      &MXF_ITEM_K(ClassDefinition, IsConcrete)}));
  EXPECT_EQ(
      ItemKeys(staticProp),
      KeyTexts({&MXF_ITEM_K(InterchangeObject, InstanceUID), &MXF_ITEM_K(MetaDefinition, Identification),
                &MXF_ITEM_K(MetaDefinition, Name), &MXF_ITEM_K(PropertyDefinition, Type),
                &MXF_ITEM_K(PropertyDefinition, IsOptional), &MXF_ITEM_K(PropertyDefinition, LocalIdentification)}));
  EXPECT_EQ(ItemBytes(uniqueProp, MXF_ITEM_K(PropertyDefinition, IsUniqueIdentifier)), Bytes{1});
  EXPECT_EQ(ItemBytes(base, MXF_ITEM_K(ClassDefinition, IsConcrete)), Bytes{0});
  EXPECT_EQ(StringItem(base, MXF_ITEM_K(MetaDefinition, Description)), L"the root");
  EXPECT_EQ(ItemBytes(base, MXF_ITEM_K(MetaDefinition, Name)), (Bytes{0, 'B', 0, 'a', 0, 's', 0, 'e', 0, 0}));

  // Before finalisation references hold identifiers.
  EXPECT_EQ(ItemBytes(derived, MXF_ITEM_K(ClassDefinition, ParentClass)), IdBytes(Id(1)));

  EXPECT_EQ(Finalise(), metaDictSet);
  EXPECT_EQ(StrongRefs(metaDictSet, MXF_ITEM_K(MetaDictionary, ClassDefinitions)),
            (std::vector<MXFMetadataSet *>{base, derived}));
  EXPECT_EQ(StrongRefs(base, MXF_ITEM_K(ClassDefinition, Properties)),
            (std::vector<MXFMetadataSet *>{staticProp, dynamicProp, knownProp, uniqueProp}));
  // A class that names itself as parent refers to its own set.
  EXPECT_EQ(RefItemTarget(base, MXF_ITEM_K(ClassDefinition, ParentClass)), base);
  EXPECT_EQ(RefItemTarget(derived, MXF_ITEM_K(ClassDefinition, ParentClass)), base);
  // The property's type stays an identifier.
  EXPECT_EQ(ItemBytes(staticProp, MXF_ITEM_K(PropertyDefinition, Type)), IdBytes(Id(0xf0)));
  // The meta-dictionary set stays in the header metadata.
  EXPECT_EQ(CountSets(hm_, MXF_SET_K(MetaDictionary)), 1u);
}

TEST_F(MetaDictBuilder, TypeDefinitionsOfEveryCategory) {
  MXFMetadataSet *cls = Class(1, L"C", 1);
  mxfUL intId = Id(0x20), strId = Id(0x21), enumId = Id(0x22), extId = Id(0x23), recId = Id(0x24),
        emptyRecId = Id(0x25), fixedId = Id(0x26), varId = Id(0x27), setId = Id(0x28), renameId = Id(0x29),
        strongId = Id(0x2a), weakId = Id(0x2b), charId = Id(0x2c), streamId = Id(0x2d), indId = Id(0x2e),
        opaqueId = Id(0x2f), classId = Id(1);
  MXFMetadataSet *intType, *strType, *enumType, *extType, *recType, *emptyRec, *fixedType, *varType, *setType,
      *renameType, *strongType, *weakType, *charType, *streamType, *indType, *opaqueType;
  ASSERT_TRUE(mxf_avid_create_typedef_integer(metaDict_, &intId, L"i", nullptr, 4, 1, &intType));
  ASSERT_TRUE(mxf_avid_create_typedef_char(metaDict_, &charId, L"c", nullptr, &charType));
  ASSERT_TRUE(mxf_avid_create_typedef_string(metaDict_, &strId, L"s", nullptr, &charId, &strType));
  ASSERT_TRUE(mxf_avid_create_typedef_enum(metaDict_, &enumId, L"e", nullptr, &intId, &enumType));
  ASSERT_TRUE(mxf_avid_add_typedef_enum_element(enumType, L"No", 0));
  ASSERT_TRUE(mxf_avid_add_typedef_enum_element(enumType, L"Minus", -2));
  ASSERT_TRUE(mxf_avid_create_typedef_extenum(metaDict_, &extId, L"x", nullptr, &extType));
  ASSERT_TRUE(mxf_avid_add_typedef_extenum_element(extType, L"A", &opaqueId));
  // Member types may name types made later: references are resolved at the end.
  ASSERT_TRUE(mxf_avid_create_typedef_record(metaDict_, &recId, L"r", nullptr, &recType));
  ASSERT_TRUE(mxf_avid_add_typedef_record_member(metaDict_, recType, L"m0", &intId));
  ASSERT_TRUE(mxf_avid_add_typedef_record_member(metaDict_, recType, L"m1", &varId));
  ASSERT_TRUE(mxf_avid_create_typedef_record(metaDict_, &emptyRecId, L"r0", nullptr, &emptyRec));
  ASSERT_TRUE(mxf_avid_create_typedef_fixedarray(metaDict_, &fixedId, L"f", nullptr, &intId, 12, &fixedType));
  ASSERT_TRUE(mxf_avid_create_typedef_vararray(metaDict_, &varId, L"v", nullptr, &recId, &varType));
  ASSERT_TRUE(mxf_avid_create_typedef_set(metaDict_, &setId, L"set", nullptr, &intId, &setType));
  ASSERT_TRUE(mxf_avid_create_typedef_rename(metaDict_, &renameId, L"n", nullptr, &intId, &renameType));
  ASSERT_TRUE(mxf_avid_create_typedef_strongref(metaDict_, &strongId, L"sr", nullptr, &classId, &strongType));
  ASSERT_TRUE(mxf_avid_create_typedef_weakref(metaDict_, &weakId, L"wr", nullptr, &classId, &weakType));
  ASSERT_TRUE(mxf_avid_add_typedef_weakref_target(weakType, &enumId));
  ASSERT_TRUE(mxf_avid_add_typedef_weakref_target(weakType, &extId));
  ASSERT_TRUE(mxf_avid_create_typedef_stream(metaDict_, &streamId, L"st", nullptr, &streamType));
  ASSERT_TRUE(mxf_avid_create_typedef_indirect(metaDict_, &indId, L"in", nullptr, &indType));
  ASSERT_TRUE(mxf_avid_create_typedef_opaque(metaDict_, &opaqueId, L"op", nullptr, &opaqueType));
  MXFMetadataSet *metaDictSet = Finalise();

  const struct {
    MXFMetadataSet *set;
    const mxfKey *key;
  } kinds[] = {{intType, &MXF_SET_K(TypeDefinitionInteger)},
               {charType, &MXF_SET_K(TypeDefinitionCharacter)},
               {strType, &MXF_SET_K(TypeDefinitionString)},
               {enumType, &MXF_SET_K(TypeDefinitionEnumeration)},
               {extType, &MXF_SET_K(TypeDefinitionExtendibleEnumeration)},
               {recType, &MXF_SET_K(TypeDefinitionRecord)},
               {emptyRec, &MXF_SET_K(TypeDefinitionRecord)},
               {fixedType, &MXF_SET_K(TypeDefinitionFixedArray)},
               {varType, &MXF_SET_K(TypeDefinitionVariableArray)},
               {setType, &MXF_SET_K(TypeDefinitionSet)},
               {renameType, &MXF_SET_K(TypeDefinitionRename)},
               {strongType, &MXF_SET_K(TypeDefinitionStrongObjectReference)},
               {weakType, &MXF_SET_K(TypeDefinitionWeakObjectReference)},
               {streamType, &MXF_SET_K(TypeDefinitionStream)},
               {indType, &MXF_SET_K(TypeDefinitionIndirect)},
               {opaqueType, &MXF_SET_K(TypeDefinitionOpaque)}};
  std::vector<MXFMetadataSet *> inOrder;
  for (const auto &kind : kinds) {
    EXPECT_EQ(IdText(kind.set->key), IdText(*kind.key));
    inOrder.push_back(kind.set);
  }
  EXPECT_EQ(StrongRefs(metaDictSet, MXF_ITEM_K(MetaDictionary, TypeDefinitions)), inOrder);

  EXPECT_EQ(ItemBytes(intType, MXF_ITEM_K(TypeDefinitionInteger, Size)), Bytes{4});
  EXPECT_EQ(ItemBytes(intType, MXF_ITEM_K(TypeDefinitionInteger, IsSigned)), Bytes{1});
  EXPECT_EQ(RefItemTarget(strType, MXF_ITEM_K(TypeDefinitionString, ElementType)), charType);
  EXPECT_EQ(RefItemTarget(enumType, MXF_ITEM_K(TypeDefinitionEnumeration, Type)), intType);
  EXPECT_EQ(ItemBytes(enumType, MXF_ITEM_K(TypeDefinitionEnumeration, Names)),
            (Bytes{0, 'N', 0, 'o', 0, 0, 0, 'M', 0, 'i', 0, 'n', 0, 'u', 0, 's', 0, 0}));
  EXPECT_EQ(ItemBytes(enumType, MXF_ITEM_K(TypeDefinitionEnumeration, Values)),
            (Bytes{0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe}));
  Bytes extValues{0, 0, 0, 1, 0, 0, 0, 16};
  hm_test::Append(&extValues, IdBytes(opaqueId));
  EXPECT_EQ(ItemBytes(extType, MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Values)), extValues);
  EXPECT_EQ(NamesItem(extType, MXF_ITEM_K(TypeDefinitionExtendibleEnumeration, Names)),
            std::vector<std::wstring>{L"A"});

  // Member n's reference is element n of MemberTypes, at byte 8 + 16 n.
  Bytes memberTypes{0, 0, 0, 2, 0, 0, 0, 16};
  hm_test::Append(&memberTypes, UUIDBytes(intType->instanceUID));
  hm_test::Append(&memberTypes, UUIDBytes(varType->instanceUID));
  EXPECT_EQ(ItemBytes(recType, MXF_ITEM_K(TypeDefinitionRecord, MemberTypes)), memberTypes);
  EXPECT_EQ(NamesItem(recType, MXF_ITEM_K(TypeDefinitionRecord, MemberNames)),
            (std::vector<std::wstring>{L"m0", L"m1"}));
  EXPECT_FALSE(mxf_have_item(emptyRec, &MXF_ITEM_K(TypeDefinitionRecord, MemberNames)));
  EXPECT_FALSE(mxf_have_item(emptyRec, &MXF_ITEM_K(TypeDefinitionRecord, MemberTypes)));

  EXPECT_EQ(RefItemTarget(fixedType, MXF_ITEM_K(TypeDefinitionFixedArray, ElementType)), intType);
  EXPECT_EQ(ItemBytes(fixedType, MXF_ITEM_K(TypeDefinitionFixedArray, ElementCount)), (Bytes{0, 0, 0, 12}));
  EXPECT_EQ(RefItemTarget(varType, MXF_ITEM_K(TypeDefinitionVariableArray, ElementType)), recType);
  EXPECT_EQ(RefItemTarget(setType, MXF_ITEM_K(TypeDefinitionSet, ElementType)), intType);
  EXPECT_EQ(RefItemTarget(renameType, MXF_ITEM_K(TypeDefinitionRename, RenamedType)), intType);
  // Object references resolve against the classes, although a type shares nothing with them.
  EXPECT_EQ(RefItemTarget(strongType, MXF_ITEM_K(TypeDefinitionStrongObjectReference, ReferencedType)), cls);
  EXPECT_EQ(RefItemTarget(weakType, MXF_ITEM_K(TypeDefinitionWeakObjectReference, ReferencedType)), cls);
  // Target set elements stay identifiers.
  Bytes targets{0, 0, 0, 2, 0, 0, 0, 16};
  hm_test::Append(&targets, IdBytes(enumId));
  hm_test::Append(&targets, IdBytes(extId));
  EXPECT_EQ(ItemBytes(weakType, MXF_ITEM_K(TypeDefinitionWeakObjectReference, ReferenceTargetSet)), targets);
  // The character, stream, indirect and opaque sets carry the common items alone.
  for (MXFMetadataSet *plain : {charType, streamType, indType, opaqueType}) EXPECT_EQ(ItemKeys(plain).size(), 3u);
}

TEST_F(MetaDictBuilder, ReferencesResolveToTheFirstDefinitionOfAnIdentifier) {
  mxfUL typeId = Id(0x30), userId = Id(0x31);
  MXFMetadataSet *first, *second, *user;
  ASSERT_TRUE(mxf_avid_create_typedef_integer(metaDict_, &typeId, L"first", nullptr, 1, 0, &first));
  ASSERT_TRUE(mxf_avid_create_typedef_integer(metaDict_, &typeId, L"second", nullptr, 2, 0, &second));
  ASSERT_TRUE(mxf_avid_create_typedef_rename(metaDict_, &userId, L"user", nullptr, &typeId, &user));
  MXFMetadataSet *a = Class(1, L"A", 1), *b = Class(1, L"B", 1);
  Finalise();
  EXPECT_EQ(RefItemTarget(user, MXF_ITEM_K(TypeDefinitionRename, RenamedType)), first);
  EXPECT_EQ(RefItemTarget(b, MXF_ITEM_K(ClassDefinition, ParentClass)), a);
}

TEST_F(MetaDictBuilder, UnresolvableReferencesFailFinalisation) {
  const struct {
    bool classRef;
    std::string text;
  } cases[] = {
      {true,
       "find_weakref_target_instance_uid(&(*metaDict)->classMetaDefList, &data->targetIdentification, "
       "&targetInstanceUID)"},
      {false,
       "find_weakref_target_instance_uid(&(*metaDict)->typeMetaDefList, &data->targetIdentification, "
       "&targetInstanceUID)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    mxf_avid_free_metadictionary(&metaDict_);
    mxf_free_header_metadata(&hm_);
    ASSERT_TRUE(mxf_create_header_metadata(&hm_, model_));
    ASSERT_TRUE(mxf_avid_create_metadictionary(hm_, &metaDict_));
    mxfUL missing = Id(0x41), typeId = Id(0x42), renameId = Id(0x43);
    MXFMetadataSet *cls = Class(0x40, L"A", c.classRef ? 0x41 : 0x40);
    MXFMetadataSet *type;
    ASSERT_TRUE(mxf_avid_create_typedef_integer(metaDict_, &typeId, L"i", nullptr, 1, 0, &type));
    MXFMetadataSet *rename;
    ASSERT_TRUE(
        mxf_avid_create_typedef_rename(metaDict_, &renameId, L"n", nullptr, c.classRef ? &typeId : &missing, &rename));

    LogCapture log;
    MXFMetadataSet *out = nullptr;
    EXPECT_FALSE(mxf_avid_finalise_metadictionary(&metaDict_, &out));
    EXPECT_TRUE(log.Has(Failed(c.text, TEST_FILE))) << log.All();
    EXPECT_EQ(out, nullptr);
    ASSERT_NE(metaDict_, nullptr);
    // A failed class look-up comes first: the type references keep their identifiers.
    EXPECT_EQ(ItemBytes(rename, MXF_ITEM_K(TypeDefinitionRename, RenamedType)), IdBytes(c.classRef ? typeId : missing));
    if (!c.classRef) {
      EXPECT_EQ(RefItemTarget(cls, MXF_ITEM_K(ClassDefinition, ParentClass)), cls);
    }

    // Freeing the state removes the meta-dictionary set; the definitions stay.
    size_t sets = mxf_get_list_length(&hm_->sets);
    mxf_avid_free_metadictionary(&metaDict_);
    EXPECT_EQ(mxf_get_list_length(&hm_->sets), sets - 1);
    EXPECT_EQ(CountSets(hm_, MXF_SET_K(MetaDictionary)), 0u);
    EXPECT_EQ(CountSets(hm_, MXF_SET_K(ClassDefinition)), 1u);
  }
}

TEST_F(MetaDictBuilder, FailuresLeaveWhatWasMade) {
  LogCapture log;
  mxfUL id = Id(0x50), parent = Id(0x50);
  MXFMetadataSet *set = nullptr;

  // A missing name fails after the set and its Identification were made.
  EXPECT_FALSE(mxf_avid_create_classdef(metaDict_, &id, nullptr, nullptr, &parent, 1, &set));
  EXPECT_TRUE(log.Has(Failed("name != NULL", TEST_FILE)));
  EXPECT_EQ(CountSets(hm_, MXF_SET_K(ClassDefinition)), 1u);

  // A static tag that another identifier holds fails before the property set is made.
  MXFMetadataSet *cls = Class(0x51, L"C", 0x51);
  mxfUL other = Id(0x52), clashing = Id(0x53);
  uint16_t tag;
  ASSERT_TRUE(mxf_register_primer_entry(hm_->primerPack, &other, 0x7001, &tag));
  log.Clear();
  EXPECT_FALSE(mxf_avid_create_propertydef(metaDict_, hm_->primerPack, cls, &clashing, L"p", nullptr, &other, 0, 0x7001,
                                           0, &set));
  EXPECT_TRUE(log.Has("Local tag 7001 already in use")) << log.All();
  EXPECT_EQ(CountSets(hm_, MXF_SET_K(PropertyDefinition)), 0u);
  EXPECT_FALSE(mxf_have_item(cls, &MXF_ITEM_K(ClassDefinition, Properties)));

  // A name array that would reach 65535 bytes fails and keeps the earlier names.
  mxfUL enumId = Id(0x54);
  MXFMetadataSet *enumType;
  ASSERT_TRUE(mxf_avid_create_typedef_enum(metaDict_, &enumId, L"e", nullptr, &enumId, &enumType));
  std::wstring longName(32000, L'a'), tooLong(766, L'b');
  ASSERT_TRUE(mxf_avid_add_typedef_enum_element(enumType, longName.c_str(), 1));
  log.Clear();
  // 64002 + 2 x 767 = 65536 bytes
  EXPECT_FALSE(mxf_avid_add_typedef_enum_element(enumType, tooLong.c_str(), 2));
  EXPECT_TRUE(log.Has(Failed("nameArraySize < UINT16_MAX - existingNameArraySize", TEST_FILE))) << log.All();
  EXPECT_EQ(NamesItem(enumType, MXF_ITEM_K(TypeDefinitionEnumeration, Names)), std::vector<std::wstring>{longName});
  uint32_t count = 0;
  EXPECT_TRUE(mxf_get_array_item_count(enumType, &MXF_ITEM_K(TypeDefinitionEnumeration, Values), &count));
  EXPECT_EQ(count, 1u);
  // One character less fits: 65534 bytes.
  tooLong.pop_back();
  EXPECT_TRUE(mxf_avid_add_typedef_enum_element(enumType, tooLong.c_str(), 2));
  EXPECT_EQ(ItemBytes(enumType, MXF_ITEM_K(TypeDefinitionEnumeration, Names)).size(), 65534u);
}

}  // namespace

namespace {

TEST(MetaDictReadFilter, SkipsExactlyTheMetaDictionarySets) {
  MXFReadFilter filter;
  memset(&filter, 0x5a, sizeof(filter));
  ASSERT_TRUE(mxf_initialise_metadict_read_filter(&filter));
  EXPECT_EQ(filter.after_set_read, nullptr);
  EXPECT_EQ(filter.privateData, nullptr);
  ASSERT_NE(filter.before_set_read, nullptr);

  const mxfKey otherMetaDef = MXF_SET_KEY(0x01, 0x01, 0x02, 0x7f, 0x00, 0x00);
  const mxfKey dictionary = MXF_SET_KEY(0x01, 0x01, 0x01, 0x01, 0x22, 0x00);
  const mxfKey nextPrefix = MXF_SET_KEY(0x01, 0x01, 0x03, 0x01, 0x00, 0x00);
  mxfKey otherDesignator = MXF_SET_K(ClassDefinition);
  otherDesignator.octet5 = 0x13;
  const struct {
    const char *what;
    const mxfKey *key;
    int skip;
  } cases[] = {
      {"MetaDictionary", &MXF_SET_K(MetaDictionary), 1},
      {"MetaDefinition", &MXF_SET_K(MetaDefinition), 1},
      {"ClassDefinition", &MXF_SET_K(ClassDefinition), 1},
      {"PropertyDefinition", &MXF_SET_K(PropertyDefinition), 1},
      {"TypeDefinitionOpaque", &MXF_SET_K(TypeDefinitionOpaque), 1},
      {"unregistered key with the meta-definition prefix", &otherMetaDef, 1},
      {"Preface", &MXF_SET_K(Preface), 0},
      {"Identification", &MXF_SET_K(Identification), 0},
      {"Dictionary", &dictionary, 0},
      {"13th byte differs", &nextPrefix, 0},
      {"registry designator differs", &otherDesignator, 0},
  };
  for (const auto &c : cases) {
    int skip = -1;
    EXPECT_EQ(filter.before_set_read(filter.privateData, nullptr, c.key, 4, 100, &skip), 1) << c.what;
    EXPECT_EQ(skip, c.skip) << c.what;
  }
  mxf_clear_metadict_read_filter(&filter);
}

}  // namespace
