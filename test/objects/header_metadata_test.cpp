#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_version.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/MetadataSet.h"
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

const char TEST_SOURCE[] = "objects/HeaderMetadata.cpp";

// Wrapper classes that count their deletions, and factories that count theirs.
int g_deletedWrappers = 0;
int g_deletedFactories = 0;

class PackageSet : public MetadataSet {
 public:
  PackageSet(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet)
      : MetadataSet(headerMetadata, cMetadataSet) {}
  ~PackageSet() override { g_deletedWrappers++; }
};

class SourcePackageSet : public PackageSet {
 public:
  using PackageSet::PackageSet;
};

template <class T>
class CountedFactory : public MetadataSetFactory<T> {
 public:
  ~CountedFactory() override { g_deletedFactories++; }
};

const mxfKey SUB_SOURCE_PACKAGE_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                       0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x09, 0x00};
const mxfKey OTHER_PACKAGE_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                  0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x0b, 0x00};
const mxfKey ROOT_ONLY_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                              0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x0a, 0x00};

void NullUUID(mxfUUID *uuid) { *uuid = g_Null_UUID; }

class HeaderMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deletedWrappers = 0;
    g_deletedFactories = 0;
  }
  DataModel dataModel;
};

TEST_F(HeaderMetadataTest, WrappingIsIdempotentAndOwned) {
  std::unique_ptr<HeaderMetadata> headerMetadata(new HeaderMetadata(&dataModel));
  headerMetadata->registerObjectFactory(&MXF_SET_K(GenericDescriptor), new CountedFactory<PackageSet>());

  MXFMetadataSet *cSet = headerMetadata->createCSet(&MXF_SET_K(TapeDescriptor));
  MetadataSet *first = headerMetadata->wrap(cSet);
  EXPECT_EQ(headerMetadata->wrap(cSet), first);
  EXPECT_NE(dynamic_cast<PackageSet *>(first), (PackageSet *)0);
  EXPECT_EQ(first->getHeaderMetadata(), headerMetadata.get());
  EXPECT_TRUE(*first->getKey() == MXF_SET_K(TapeDescriptor));

  // sets without a factory of their own, up to InterchangeObject, get the nearest one
  MetadataSet *track = headerMetadata->createAndWrap(&MXF_SET_K(Track));
  EXPECT_EQ(dynamic_cast<PackageSet *>(track), (PackageSet *)0);
  EXPECT_TRUE(*track->getKey() == MXF_SET_K(Track));

  headerMetadata->createAndWrap(&MXF_SET_K(ImportDescriptor));
  headerMetadata.reset();
  EXPECT_EQ(g_deletedWrappers, 2);
  EXPECT_EQ(g_deletedFactories, 1);
}

TEST_F(HeaderMetadataTest, NearestRegisteredSetKeyDecides) {
  dataModel.registerSetDef("SubSourcePackage", &MXF_SET_K(SourcePackage), &SUB_SOURCE_PACKAGE_KEY);
  dataModel.registerSetDef("OtherPackage", &MXF_SET_K(GenericPackage), &OTHER_PACKAGE_KEY);
  dataModel.finalise();
  HeaderMetadata headerMetadata(&dataModel);
  headerMetadata.registerObjectFactory(&MXF_SET_K(GenericPackage), new MetadataSetFactory<PackageSet>());
  headerMetadata.registerObjectFactory(&MXF_SET_K(SourcePackage), new MetadataSetFactory<SourcePackageSet>());

  EXPECT_NE(dynamic_cast<SourcePackageSet *>(headerMetadata.createAndWrap(&SUB_SOURCE_PACKAGE_KEY)),
            (SourcePackageSet *)0);
  MetadataSet *material = headerMetadata.createAndWrap(&OTHER_PACKAGE_KEY);
  EXPECT_NE(dynamic_cast<PackageSet *>(material), (PackageSet *)0);
  EXPECT_EQ(dynamic_cast<SourcePackageSet *>(material), (SourcePackageSet *)0);
  EXPECT_TRUE(headerMetadata.getDataModel()->isSubclassOf(material, &MXF_SET_K(GenericPackage)));
  EXPECT_FALSE(headerMetadata.getDataModel()->isSubclassOf(material, &MXF_SET_K(SourcePackage)));
}

TEST_F(HeaderMetadataTest, FactoryRegistration) {
  HeaderMetadata headerMetadata(&dataModel);
  CountedFactory<PackageSet> *first = new CountedFactory<PackageSet>();
  headerMetadata.registerObjectFactory(&MXF_SET_K(Preface), first);

  // the same object again, for its key or another, changes nothing and deletes nothing
  headerMetadata.registerObjectFactory(&MXF_SET_K(Preface), first);
  headerMetadata.registerObjectFactory(&MXF_SET_K(Identification), first);
  EXPECT_EQ(g_deletedFactories, 0);
  EXPECT_NE(dynamic_cast<PackageSet *>(headerMetadata.createAndWrap(&MXF_SET_K(Preface))), (PackageSet *)0);
  EXPECT_EQ(dynamic_cast<PackageSet *>(headerMetadata.createAndWrap(&MXF_SET_K(Identification))), (PackageSet *)0);

  // a second factory for the key replaces and deletes the first
  headerMetadata.registerObjectFactory(&MXF_SET_K(Preface), new CountedFactory<SourcePackageSet>());
  EXPECT_EQ(g_deletedFactories, 1);
  EXPECT_NE(dynamic_cast<SourcePackageSet *>(headerMetadata.createAndWrap(&MXF_SET_K(Preface))), (SourcePackageSet *)0);
}

TEST_F(HeaderMetadataTest, WrapFailures) {
  dataModel.registerSetDef("RootOnly", &g_Null_Key, &ROOT_ONLY_KEY);
  dataModel.finalise();
  HeaderMetadata headerMetadata(&dataModel);
  HeaderMetadata other(&dataModel);
  ObjectsLogCapture log;
  std::string message;

  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.wrap(other.createCSet(&MXF_SET_K(Preface))), message);
  EXPECT_TRUE(IsCheckMessage(message, "cMetadataSet->headerMetadata == _cHeaderMetadata", TEST_SOURCE)) << message;

  mxfKey unknownKey = ROOT_ONLY_KEY;
  unknownKey.octet15 = 0x7e;
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.createAndWrap(&unknownKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_find_set_def(_cHeaderMetadata->dataModel, &cMetadataSet->key, &setDef)",
                             TEST_SOURCE))
      << message;

  log.clear();
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.createAndWrap(&ROOT_ONLY_KEY), message);
  EXPECT_EQ(message, "Could not create C++ object for metadata set");
  EXPECT_EQ(log.text(), "");

  // a set that cannot get an instance UID is not created
  size_t numSets = mxf_get_list_length(&headerMetadata.getCHeaderMetadata()->sets);
  void (*uuidHook)(mxfUUID *) = mxf_generate_uuid;
  mxf_generate_uuid = NullUUID;
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.createCSet(&MXF_SET_K(Preface)), message);
  mxf_generate_uuid = uuidHook;
  EXPECT_TRUE(IsCheckMessage(message, "mxf_create_set(_cHeaderMetadata, key, &cMetadataSet)", TEST_SOURCE)) << message;
  EXPECT_EQ(mxf_get_list_length(&headerMetadata.getCHeaderMetadata()->sets), numSets);
}

TEST_F(HeaderMetadataTest, SameInstanceUIDOnAnotherSetIsRewrapped) {
  HeaderMetadata headerMetadata(&dataModel);
  MXFMetadataSet *oldSet = headerMetadata.createCSet(&MXF_SET_K(Sequence));
  MetadataSet *wrapper = headerMetadata.wrap(oldSet);

  // the set read again: same instance UID, another core set
  MXFHeaderMetadata *cOther = 0;
  ASSERT_TRUE(mxf_create_header_metadata(&cOther, dataModel.getCDataModel()));
  MXFMetadataSet *newSet = 0;
  ASSERT_TRUE(mxf_create_set(cOther, &MXF_SET_K(Sequence), &newSet));
  ASSERT_TRUE(mxf_remove_set(cOther, newSet));
  newSet->instanceUID = oldSet->instanceUID;
  ASSERT_TRUE(mxf_remove_set(headerMetadata.getCHeaderMetadata(), oldSet));
  mxf_free_set(&oldSet);
  ASSERT_TRUE(mxf_add_set(headerMetadata.getCHeaderMetadata(), newSet));

  ObjectsLogCapture log;
  EXPECT_EQ(headerMetadata.wrap(newSet), wrapper);
  EXPECT_EQ(wrapper->getCMetadataSet(), newSet);
  EXPECT_EQ(log.text(),
            "Warning: Metadata set with same instance UUID found when creating C++ object. Changing wrapped C "
            "metadata set.\n");
  mxf_free_header_metadata(&cOther);
}

TEST_F(HeaderMetadataTest, WrappersLeaveTheDirectoryWhenDeleted) {
  HeaderMetadata headerMetadata(&dataModel);
  headerMetadata.registerObjectFactory(&MXF_SET_K(Sequence), new MetadataSetFactory<PackageSet>());
  MetadataSet *wrapper = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  MXFMetadataSet *cSet = wrapper->getCMetadataSet();

  // a copy wraps the same set; deleting it must not take the registered wrapper out
  { MetadataSet copy(*wrapper); }
  EXPECT_EQ(headerMetadata.wrap(cSet), wrapper);

  delete wrapper;
  EXPECT_EQ(g_deletedWrappers, 1);
  MetadataSet *again = headerMetadata.wrap(cSet);
  EXPECT_EQ(again->getCMetadataSet(), cSet);
  EXPECT_EQ(headerMetadata.wrap(cSet), again);
}

TEST_F(HeaderMetadataTest, AddAndGenerationUID) {
  HeaderMetadata headerMetadata(&dataModel);
  mxfUUID generation = {};
  generation.octet0 = 0x42;

  MetadataSet *before = headerMetadata.createAndWrap(&MXF_SET_K(Track));
  headerMetadata.enableGenerationUIDInit(generation);
  MetadataSet *track = headerMetadata.createAndWrap(&MXF_SET_K(Track));
  MetadataSet *identification = headerMetadata.createAndWrap(&MXF_SET_K(Identification));
  // a wrapper made by its own constructor and added
  MetadataSet *added = new MetadataSet(&headerMetadata, headerMetadata.createCSet(&MXF_SET_K(Sequence)));
  headerMetadata.add(added);
  EXPECT_EQ(headerMetadata.wrap(added->getCMetadataSet()), added);
  headerMetadata.disableGenerationUIDInit();
  MetadataSet *after = headerMetadata.createAndWrap(&MXF_SET_K(Track));

  const mxfKey *generationKey = &MXF_ITEM_K(InterchangeObject, GenerationUID);
  EXPECT_TRUE(track->getUUIDItem(generationKey) == generation);
  EXPECT_TRUE(added->getUUIDItem(generationKey) == generation);
  EXPECT_FALSE(identification->haveItem(generationKey));
  EXPECT_FALSE(before->haveItem(generationKey));
  EXPECT_FALSE(after->haveItem(generationKey));

  // a second wrapper added for the same set leaves the first registered
  MetadataSet *second = new MetadataSet(&headerMetadata, added->getCMetadataSet());
  headerMetadata.add(second);
  EXPECT_EQ(headerMetadata.wrap(added->getCMetadataSet()), added);
  delete second;
  EXPECT_EQ(headerMetadata.wrap(added->getCMetadataSet()), added);
}

TEST_F(HeaderMetadataTest, MoveToEnd) {
  HeaderMetadata headerMetadata(&dataModel);
  MetadataSet *first = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  MetadataSet *second = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  headerMetadata.moveToEnd(first);
  MXFList *sets = &headerMetadata.getCHeaderMetadata()->sets;
  ASSERT_EQ(mxf_get_list_length(sets), 2u);
  EXPECT_EQ(mxf_get_list_element(sets, 0), second->getCMetadataSet());
  EXPECT_EQ(mxf_get_list_element(sets, 1), first->getCMetadataSet());

  HeaderMetadata other(&dataModel);
  MetadataSet *foreign = other.createAndWrap(&MXF_SET_K(Sequence));
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.moveToEnd(foreign), message);
  EXPECT_TRUE(IsCheckMessage(message, "_cHeaderMetadata == set->getHeaderMetadata()->_cHeaderMetadata", TEST_SOURCE))
      << message;
  EXPECT_EQ(mxf_get_list_length(sets), 2u);
}

TEST_F(HeaderMetadataTest, BorrowedCoreHeaderMetadataAndStatics) {
  MXFHeaderMetadata *cHeaderMetadata = 0;
  ASSERT_TRUE(mxf_create_header_metadata(&cHeaderMetadata, dataModel.getCDataModel()));
  {
    HeaderMetadata headerMetadata(cHeaderMetadata, false);
    EXPECT_EQ(headerMetadata.getDataModel()->getCDataModel(), dataModel.getCDataModel());
    headerMetadata.createAndWrap(&MXF_SET_K(Preface));

    uint16_t tag = 0;
    headerMetadata.registerPrimerEntry(&MXF_ITEM_K(Preface, Version), 0x3b02, &tag);
    EXPECT_EQ(tag, 0x3b02);
    headerMetadata.registerPrimerEntry(&MXF_ITEM_K(GenericPackage, Name), 0, &tag);
    EXPECT_GE(tag, 0x8000);
  }
  // the core header metadata and its sets stay
  EXPECT_EQ(mxf_get_list_length(&cHeaderMetadata->sets), 1u);
  mxf_free_header_metadata(&cHeaderMetadata);

  EXPECT_TRUE(HeaderMetadata::isHeaderMetadata(&g_PrimerPack_key));
  EXPECT_FALSE(HeaderMetadata::isHeaderMetadata(&g_OpenIncomplete_Header_pp_key));
  EXPECT_EQ(HeaderMetadata::getToolkitVersion().major, mxf_get_version()->major);
  EXPECT_EQ(HeaderMetadata::getPlatform(), std::string(mxf_get_platform_string()));
}

}  // namespace
