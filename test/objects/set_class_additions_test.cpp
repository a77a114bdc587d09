/*
 * Checks what the set classes offer beyond plain item accessors: looking up tracks and packages,
 * "light" getters, a tolerant DMSchemes getter and the filling in of an Identification. The
 * fixture links a Preface to a ContentStorage, and package tests add to that storage and then
 * search from the preface. Captured log text is part of the expected result, since several calls
 * differ just in whether they warn, throw or stay silent.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::ObjectsLogCapture;

namespace {

// UMIDs made here differ in the last octet alone, so a lookup finds the right package only if it
// compares all the octets.
mxfUMID MakeUMID(uint8_t last) {
  mxfUMID umid;
  std::memset(&umid, 0x11, sizeof(umid));
  umid.octet31 = last;
  return umid;
}

// dataModel must stay declared before headerMetadata: members are built in declaration order, and
// the header metadata is constructed from the model's address. The sets are raw pointers that the
// fixture does not delete.
class SetClassAdditionsTest : public ::testing::Test {
 protected:
  SetClassAdditionsTest() : headerMetadata(&dataModel) {
    preface = new Preface(&headerMetadata);
    contentStorage = new ContentStorage(&headerMetadata);
    preface->setContentStorage(contentStorage);
  }

  // A null descriptor leaves the Descriptor item absent. Packages are appended in call order,
  // which the expected search results rely on.
  SourcePackage *addSourcePackage(uint8_t uidByte, GenericDescriptor *descriptor) {
    SourcePackage *package = new SourcePackage(&headerMetadata);
    package->setPackageUID(MakeUMID(uidByte));
    if (descriptor) package->setDescriptor(descriptor);
    contentStorage->appendPackages(package);
    return package;
  }

  DataModel dataModel;
  HeaderMetadata headerMetadata;
  Preface *preface;
  ContentStorage *contentStorage;
};

TEST_F(SetClassAdditionsTest, FindTrack) {
  GenericPackage *package = new MaterialPackage(&headerMetadata);
  std::vector<Track *> tracks;
  // ID 2 is used twice so that findTrack(2) has to return the first match in track order.
  for (uint32_t id : {1u, 2u, 2u}) {
    tracks.push_back(new Track(&headerMetadata));
    tracks.back()->setTrackID(id);
    package->appendTracks(tracks.back());
  }
  // This track has no TrackID item. The searches for 0 and 3 must pass over it without throwing,
  // and 0 must not match the absent ID.
  Track *withoutID = new Track(&headerMetadata);
  package->appendTracks(withoutID);

  EXPECT_EQ(package->findTrack(1), tracks[0]);
  EXPECT_EQ(package->findTrack(2), tracks[1]);
  EXPECT_EQ(package->findTrack(0), (GenericTrack *)0);
  EXPECT_EQ(package->findTrack(3), (GenericTrack *)0);
}

TEST_F(SetClassAdditionsTest, PackagesAreFoundFromThePreface) {
  // an absent Packages item is an error, an empty one finds nothing
  std::string message;
  {
    ObjectsLogCapture log;
    KIV_EXPECT_MXF_EXCEPTION(preface->findMaterialPackage(), message);
  }
  // Storing an empty array makes the item present, so the search that threw above now gives null.
  contentStorage->setPackages(std::vector<GenericPackage *>());
  EXPECT_EQ(preface->findMaterialPackage(), (MaterialPackage *)0);
  EXPECT_TRUE(preface->findFileSourcePackages().empty());

  SourcePackage *picture = addSourcePackage(1, new CDCIEssenceDescriptor(&headerMetadata));
  // There is no class for TapeDescriptor, so the set is created by key and wrapped as a plain
  // GenericDescriptor. That is not a FileDescriptor, which keeps package 2 out of the file source
  // packages.
  GenericDescriptor *tapeDescriptor =
      dynamic_cast<GenericDescriptor *>(headerMetadata.createAndWrap(&MXF_SET_K(TapeDescriptor)));
  ASSERT_NE(tapeDescriptor, (GenericDescriptor *)0);
  addSourcePackage(2, tapeDescriptor);
  SourcePackage *sound = addSourcePackage(3, new WaveAudioDescriptor(&headerMetadata));
  addSourcePackage(4, 0);
  SourcePackage *dangling = addSourcePackage(5, 0);
  // No set has this instance UID, so the reference cannot be resolved. It is written as a bare
  // UUID because the typed setter takes an object.
  mxfUUID nowhere = {};
  nowhere.octet0 = 0x77;
  dangling->setUUIDItem(&MXF_ITEM_K(SourcePackage, Descriptor), nowhere);
  SourcePackage *multiple = addSourcePackage(6, new MultipleDescriptor(&headerMetadata));
  MaterialPackage *material = new MaterialPackage(&headerMetadata);
  material->setPackageUID(MakeUMID(7));
  contentStorage->appendPackages(material);

  EXPECT_EQ(preface->findMaterialPackage(), material);
  EXPECT_EQ(preface->findPackage(MakeUMID(3)), sound);
  EXPECT_EQ(preface->findPackage(MakeUMID(7)), material);
  EXPECT_EQ(preface->findPackage(MakeUMID(8)), (GenericPackage *)0);

  ObjectsLogCapture log;
  // Of the six source packages, 2 (tape), 4 (no descriptor) and 5 (dangling reference) are left
  // out, and the rest keep their order. The dangling one is skipped without a log message.
  EXPECT_EQ(preface->findFileSourcePackages(), (std::vector<SourcePackage *>{picture, sound, multiple}));
  EXPECT_EQ(log.text(), "");

  // the light getter is silent where the checked one warns and throws
  EXPECT_EQ(dangling->getDescriptorLight(), (GenericDescriptor *)0);
  EXPECT_EQ(log.text(), "");
  KIV_EXPECT_MXF_EXCEPTION(dangling->getDescriptor(), message);
  EXPECT_TRUE(log.contains("Warning: Failed to de-reference strong reference property")) << log.text();
}

TEST_F(SetClassAdditionsTest, FrameworkOfASegment) {
  DMSegment *segment = new DMSegment(&headerMetadata);
  TextBasedDMFramework *framework = new TextBasedDMFramework(&headerMetadata);
  segment->setDMFramework(framework);
  EXPECT_EQ(segment->getDMFrameworkLight(), framework);
  EXPECT_EQ(segment->getDMFramework(), framework);

  // a target of another class gives null
  segment->setStrongRefItem(&MXF_ITEM_K(DMSegment, DMFramework), new Sequence(&headerMetadata));
  // The Sequence resolves but is not a DMFramework. The untyped setStrongRefItem was needed to
  // store it.
  EXPECT_EQ(segment->getDMFrameworkLight(), (DMFramework *)0);
}

TEST_F(SetClassAdditionsTest, TolerantDMSchemes) {
  ObjectsLogCapture log;
  EXPECT_TRUE(preface->getDMSchemes(true).empty());
  EXPECT_EQ(log.text(), "Warning: Missing Preface::DMSchemes property\n");
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(preface->getDMSchemes(false), message);
  // Without an argument the getter is as strict as with false.
  KIV_EXPECT_MXF_EXCEPTION(preface->getDMSchemes(), message);

  log.clear();
  // A null label still counts as an element. With the item present, the flag no longer changes the
  // result.
  preface->appendDMSchemes(g_Null_UL);
  EXPECT_EQ(preface->getDMSchemes(true).size(), 1u);
  EXPECT_EQ(preface->getDMSchemes(false).size(), 1u);
  EXPECT_EQ(preface->getDMSchemes().size(), 1u);
  EXPECT_EQ(log.text(), "");
}

void FixedUUID(mxfUUID *uuid) { std::memset(uuid, 0xab, sizeof(*uuid)); }
void FixedTime(mxfTimestamp *now) {
  mxfTimestamp t = {2024, 2, 29, 23, 59, 58, 100};
  *now = t;
}

TEST_F(SetClassAdditionsTest, IdentificationInitialise) {
  // The hooks are global function pointers. They are put back straight after initialise, before
  // any expectation runs, or later code would keep getting the fixed UUID and time.
  void (*uuidHook)(mxfUUID *) = mxf_generate_uuid;
  void (*timeHook)(mxfTimestamp *) = mxf_get_timestamp_now;
  Identification *identification = new Identification(&headerMetadata);
  mxf_generate_uuid = FixedUUID;
  mxf_get_timestamp_now = FixedTime;
  mxfUUID productUID = {};
  productUID.octet3 = 3;
  identification->initialise("Company", "Product", "1.2", productUID);
  mxf_generate_uuid = uuidHook;
  mxf_get_timestamp_now = timeHook;

  mxfUUID expectedUID;
  FixedUUID(&expectedUID);
  EXPECT_TRUE(identification->getThisGenerationUID() == expectedUID);
  mxfTimestamp date = identification->getModificationDate();
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.qmsec, 100);
  EXPECT_EQ(identification->getCompanyName(), "Company");
  EXPECT_EQ(identification->getProductName(), "Product");
  EXPECT_EQ(identification->getVersionString(), "1.2");
  EXPECT_TRUE(identification->getProductUID() == productUID);
  mxfProductVersion toolkit = identification->getToolkitVersion();
  mxfProductVersion expected = HeaderMetadata::getToolkitVersion();
  EXPECT_EQ(std::memcmp(&toolkit, &expected, sizeof(toolkit)), 0);
  EXPECT_EQ(identification->getPlatform(), HeaderMetadata::getPlatform());
  // The text "1.2" goes to VersionString; the optional ProductVersion stays absent.
  EXPECT_FALSE(identification->haveProductVersion());
}

}  // namespace
