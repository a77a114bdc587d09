#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/MetadataSet.h"
#include "objects/ObjectIterator.h"
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

typedef std::vector<uint8_t> Bytes;

const mxfKey *const kTracks = &MXF_ITEM_K(GenericPackage, Tracks);
const mxfKey *const kSequence = &MXF_ITEM_K(GenericTrack, Sequence);
const mxfKey *const kPrimaryPackage = &MXF_ITEM_K(Preface, PrimaryPackage);
const char kTracksKeyText[] = "06 0e 2b 34 01 01 01 02 06 01 01 04 06 05 00 00";
const char kSequenceKeyText[] = "06 0e 2b 34 01 01 01 02 06 01 01 04 02 04 00 00";

std::vector<MetadataSet *> Drain(ObjectIterator *iter) {
  std::vector<MetadataSet *> result;
  while (iter->next()) result.push_back(iter->get());
  return result;
}

class ReferencesTest : public ::testing::Test {
 protected:
  ReferencesTest() : headerMetadata(&dataModel) {
    package = headerMetadata.createAndWrap(&MXF_SET_K(MaterialPackage));
    for (int i = 0; i < 3; i++) {
      tracks.push_back(headerMetadata.createAndWrap(&MXF_SET_K(Track)));
      package->appendStrongRefArrayItem(kTracks, tracks.back());
    }
  }

  // Takes a set out of the header metadata, so that references to it dangle.
  void drop(MetadataSet *set) {
    MXFMetadataSet *cSet = set->getCMetadataSet();
    delete set;
    ASSERT_TRUE(mxf_remove_set(headerMetadata.getCHeaderMetadata(), cSet));
    mxf_free_set(&cSet);
  }

  DataModel dataModel;
  HeaderMetadata headerMetadata;
  MetadataSet *package;
  std::vector<MetadataSet *> tracks;
};

TEST_F(ReferencesTest, SingleReferencesAreFollowedAndSet) {
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  tracks[0]->setStrongRefItem(kSequence, sequence);
  EXPECT_EQ(tracks[0]->getStrongRefItem(kSequence), sequence);
  EXPECT_EQ(tracks[0]->getStrongRefItemLight(kSequence), sequence);
  EXPECT_TRUE(tracks[0]->getUUIDItem(kSequence) == sequence->getCMetadataSet()->instanceUID);

  MetadataSet *preface = headerMetadata.createAndWrap(&MXF_SET_K(Preface));
  preface->setWeakRefItem(kPrimaryPackage, package);
  EXPECT_EQ(preface->getWeakRefItem(kPrimaryPackage), package);
  EXPECT_EQ(preface->getWeakRefItemLight(kPrimaryPackage), package);

  // a wrapper without a core set is refused before anything is written
  MetadataSet empty(&headerMetadata, 0);
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(tracks[1]->setStrongRefItem(kSequence, &empty), message);
  EXPECT_TRUE(IsCheckMessage(message, "value->getCMetadataSet() != 0", "objects/MetadataSet.cpp")) << message;
  EXPECT_FALSE(tracks[1]->haveItem(kSequence));
}

TEST_F(ReferencesTest, UnresolvedSingleReferencesGiveNull) {
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  tracks[0]->setStrongRefItem(kSequence, sequence);
  drop(sequence);

  ObjectsLogCapture log;
  EXPECT_EQ(tracks[0]->getStrongRefItem(kSequence), (MetadataSet *)0);
  EXPECT_NE(log.text().find("ERROR: 'mxf_dereference(set->headerMetadata, &uuidValue, value)' failed"),
            std::string::npos);
  EXPECT_NE(log.text().find(std::string("Warning: Failed to de-reference strong reference property (item key = ") +
                            kSequenceKeyText + ")\n"),
            std::string::npos);
  log.clear();
  EXPECT_EQ(tracks[0]->getStrongRefItemLight(kSequence), (MetadataSet *)0);
  EXPECT_EQ(log.text(), "");

  // an absent item: null from both forms, the core's line for the absent item in both
  EXPECT_EQ(tracks[1]->getWeakRefItem(kSequence), (MetadataSet *)0);
  EXPECT_NE(log.text().find("Warning: Failed to de-reference weak reference property"), std::string::npos);
  log.clear();
  EXPECT_EQ(tracks[1]->getStrongRefItemLight(kSequence), (MetadataSet *)0);
  EXPECT_NE(log.text().find("ERROR: 'mxf_get_item(set, itemKey, &item)' for item key"), std::string::npos);
  EXPECT_EQ(log.text().find("Warning"), std::string::npos);
}

TEST_F(ReferencesTest, ArraysSkipDanglingElements) {
  std::unique_ptr<ObjectIterator> iter(package->getStrongRefArrayItem(kTracks));
  EXPECT_EQ(Drain(iter.get()), tracks);

  drop(tracks[1]);
  ObjectsLogCapture log;
  iter.reset(package->getWeakRefArrayItem(kTracks));
  EXPECT_EQ(iter->size(), 3u);
  std::vector<MetadataSet *> delivered = Drain(iter.get());
  EXPECT_EQ(delivered, std::vector<MetadataSet *>({tracks[0], tracks[2]}));
  EXPECT_EQ(log.text(), std::string("Warning: Failed to de-reference strong reference array element (item key = ") +
                            kTracksKeyText + ")\n");

  // exhausted for good
  EXPECT_FALSE(iter->next());
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(iter->get(), message);
  EXPECT_EQ(message, "Object reference iterator has no more objects to return");

  // written from such an iterator, into another set or back into the item it walks: the array
  // holds what was delivered, without null references
  MetadataSet *other = headerMetadata.createAndWrap(&MXF_SET_K(SourcePackage));
  iter.reset(package->getStrongRefArrayItem(kTracks));
  other->setStrongRefArrayItem(kTracks, iter.get());
  iter.reset(other->getStrongRefArrayItem(kTracks));
  EXPECT_EQ(iter->size(), 2u);
  EXPECT_EQ(Drain(iter.get()), delivered);
  iter.reset(package->getStrongRefArrayItem(kTracks));
  package->setStrongRefArrayItem(kTracks, iter.get());
  ByteArray raw = package->getRawBytesItem(kTracks);
  ASSERT_EQ(raw.length, 8 + 2 * 16);
  EXPECT_EQ(Bytes(raw.data, raw.data + 8), Bytes({0, 0, 0, 2, 0, 0, 0, 16}));
  iter.reset(package->getStrongRefArrayItem(kTracks));
  EXPECT_EQ(iter->size(), 2u);
  EXPECT_EQ(Drain(iter.get()), delivered);
}

TEST_F(ReferencesTest, ArrayEdgeCases) {
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(tracks[0]->getStrongRefArrayItem(kTracks), message);
  EXPECT_TRUE(IsCheckMessage(message,
                             "mxf_initialise_array_item_iterator(metadataSet->getCMetadataSet(), itemKey, &_arrayIter)",
                             "objects/ObjectIterator.cpp"))
      << message;

  // an element that is not 16 bytes long
  uint8_t shortElements[] = {0, 0, 0, 1, 0, 0, 0, 4, 1, 2, 3, 4};
  ByteArray bad = {shortElements, sizeof(shortElements)};
  package->setRawBytesItem(kTracks, bad);
  std::unique_ptr<ObjectIterator> iter(package->getStrongRefArrayItem(kTracks));
  KIV_EXPECT_MXF_EXCEPTION(iter->next(), message);
  EXPECT_TRUE(IsCheckMessage(message, "_length == mxfUUID_extlen", "objects/ObjectIterator.cpp")) << message;

  // an empty iterator gives the header alone
  std::vector<MetadataSet *> none;
  WrapObjectVectorIterator<MetadataSet> emptyIter(none);
  package->setStrongRefArrayItem(kTracks, &emptyIter);
  ByteArray raw = package->getRawBytesItem(kTracks);
  EXPECT_EQ(Bytes(raw.data, raw.data + raw.length), Bytes({0, 0, 0, 0, 0, 0, 0, 16}));
  iter.reset(package->getStrongRefArrayItem(kTracks));
  EXPECT_EQ(iter->size(), 0u);
  EXPECT_FALSE(iter->next());
  KIV_EXPECT_MXF_EXCEPTION(iter->get(), message);
  EXPECT_EQ(message, "Object reference iterator has no more objects to return");

  // vector order is array order
  std::vector<MetadataSet *> reversed(tracks.rbegin(), tracks.rend());
  WrapObjectVectorIterator<MetadataSet> vectorIter(reversed);
  package->setStrongRefArrayItem(kTracks, &vectorIter);
  iter.reset(package->getStrongRefArrayItem(kTracks));
  EXPECT_EQ(Drain(iter.get()), reversed);
}

TEST(WrapObjectVectorIteratorTest, Positions) {
  std::vector<MetadataSet *> none;
  WrapObjectVectorIterator<MetadataSet> empty(none);
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(empty.get(), message);
  EXPECT_EQ(message, "Must call next() before calling get() in object iterator");
  EXPECT_FALSE(empty.next());
  KIV_EXPECT_MXF_EXCEPTION(empty.get(), message);
  EXPECT_EQ(message, "Object iterator has no more objects to return");
  EXPECT_EQ(empty.size(), 0u);

  MetadataSet a(0, 0), b(0, 0);
  std::vector<MetadataSet *> two = {&a, &b};
  WrapObjectVectorIterator<MetadataSet> iter(two);
  EXPECT_EQ(iter.size(), 2u);
  ASSERT_TRUE(iter.next());
  EXPECT_EQ(iter.get(), &a);
  ASSERT_TRUE(iter.next());
  EXPECT_EQ(iter.get(), &b);
  EXPECT_FALSE(iter.next());
  EXPECT_FALSE(iter.next());
  KIV_EXPECT_MXF_EXCEPTION(iter.get(), message);
  EXPECT_EQ(message, "Object iterator has no more objects to return");
}

// Many sets referenced in an order unlike the set list: every element resolves, and the cursor
// is left where the last one was found.
TEST(ReferencesOrderTest, LargeArraysInAnyOrder) {
  DataModel dataModel;
  HeaderMetadata headerMetadata(&dataModel);
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  std::vector<MetadataSet *> components;
  for (int i = 0; i < 3000; i++) components.push_back(headerMetadata.createAndWrap(&MXF_SET_K(SourceClip)));
  std::vector<MetadataSet *> order;
  for (size_t i = 0; i < components.size(); i += 2) order.push_back(components[components.size() - 1 - i]);
  for (size_t i = 1; i < components.size(); i += 2) order.push_back(components[i]);

  WrapObjectVectorIterator<MetadataSet> vectorIter(order);
  sequence->setStrongRefArrayItem(&MXF_ITEM_K(Sequence, StructuralComponents), &vectorIter);
  std::unique_ptr<ObjectIterator> iter(sequence->getStrongRefArrayItem(&MXF_ITEM_K(Sequence, StructuralComponents)));
  EXPECT_EQ(Drain(iter.get()), order);
}

}  // namespace
