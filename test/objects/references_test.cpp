/*
 * Tests how references between metadata sets are stored, followed and refused. A reference is kept
 * as the instance UID of its target, so following one means finding the set with that UID in the
 * header metadata. The tests break references by removing targets, by writing UIDs that no set
 * has, or by replacing the raw bytes of an array. They compare log text, exception text and the
 * header metadata's list of unresolved references, because the getters differ in which of these
 * they use. Arrays are read through iterators, on which next() has to succeed before get() is
 * called.
 */
#include <cstring>
#include <functional>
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
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::Hex;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

typedef std::vector<uint8_t> Bytes;

const mxfKey *const TEST_TRACKS = &MXF_ITEM_K(GenericPackage, Tracks);
const mxfKey *const TEST_SEQUENCE = &MXF_ITEM_K(GenericTrack, Sequence);
const mxfKey *const PRIMARY_PACKAGE = &MXF_ITEM_K(Preface, PrimaryPackage);
// The two item keys as the log prints them, in lower-case hex parted by spaces. They have to stay
// in step with TEST_TRACKS and TEST_SEQUENCE.
const char TRACKS_KEY_TEXT[] = "06 0e 2b 34 01 01 01 02 06 01 01 04 06 05 00 00";
const char SEQUENCE_KEY_TEXT[] = "06 0e 2b 34 01 01 01 02 06 01 01 04 02 04 00 00";

// Leaves the iterator used up but does not delete it; that stays with the caller. Elements that
// next() passes over are missing from the result, so its size can be smaller than iter->size().
std::vector<MetadataSet *> Drain(ObjectIterator *iter) {
  std::vector<MetadataSet *> result;
  while (iter->next()) result.push_back(iter->get());
  return result;
}

// Each test starts with a material package whose Tracks item refers to three Track sets, in the
// order of the tracks vector. The tracks have no Sequence item until a test sets one, and the
// checks for an absent item rely on that.
class ReferencesTest : public ::testing::Test {
 protected:
  ReferencesTest() : headerMetadata(&dataModel) {
    package = headerMetadata.createAndWrap(&MXF_SET_K(MaterialPackage));
    for (int i = 0; i < 3; i++) {
      tracks.push_back(headerMetadata.createAndWrap(&MXF_SET_K(Track)));
      package->appendStrongRefArrayItem(TEST_TRACKS, tracks.back());
    }
  }

  // Takes a set out of the header metadata, so that references to it dangle.
  void drop(MetadataSet *set) {
    // The core set's pointer is fetched first because the wrapper is gone after the delete. The
    // core set then leaves the header metadata before it is freed, so that no freed set stays
    // listed there. UIDs held by other sets are not touched, which is what leaves them dangling.
    MXFMetadataSet *cSet = set->getCMetadataSet();
    delete set;
    ASSERT_TRUE(mxf_remove_set(headerMetadata.getCHeaderMetadata(), cSet));
    mxf_free_set(&cSet);
  }

  // Has to stay declared before headerMetadata, which is given its address: members are built in
  // declaration order and destroyed in reverse.
  DataModel dataModel;
  HeaderMetadata headerMetadata;
  MetadataSet *package;
  // After drop() the entry for that set still holds the old address and must not be used again.
  std::vector<MetadataSet *> tracks;
};

TEST_F(ReferencesTest, SingleReferencesAreFollowedAndSet) {
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  tracks[0]->setStrongRefItem(TEST_SEQUENCE, sequence);
  EXPECT_EQ(tracks[0]->getStrongRefItem(TEST_SEQUENCE), sequence);
  EXPECT_EQ(tracks[0]->getStrongRefItemLight(TEST_SEQUENCE), sequence);
  // The item holds the target's UID, not a pointer; the getters find the set by it and give back
  // the same wrapper that was passed in.
  EXPECT_TRUE(tracks[0]->getUUIDItem(TEST_SEQUENCE) == sequence->getCMetadataSet()->instanceUID);

  MetadataSet *preface = headerMetadata.createAndWrap(&MXF_SET_K(Preface));
  preface->setWeakRefItem(PRIMARY_PACKAGE, package);
  EXPECT_EQ(preface->getWeakRefItem(PRIMARY_PACKAGE), package);
  EXPECT_EQ(preface->getWeakRefItemLight(PRIMARY_PACKAGE), package);

  // a wrapper without a core set is refused before anything is written
  MetadataSet empty(&headerMetadata, 0);
  ObjectsLogCapture log;
  std::string message;
  // Without a core set there is no instance UID that could be stored as the reference.
  KIV_EXPECT_MXF_EXCEPTION(tracks[1]->setStrongRefItem(TEST_SEQUENCE, &empty), message);
  EXPECT_TRUE(IsCheckMessage(message, "value->getCMetadataSet() != 0", "objects/MetadataSet.cpp")) << message;
  EXPECT_FALSE(tracks[1]->haveItem(TEST_SEQUENCE));
}

TEST_F(ReferencesTest, UnresolvedSingleReferencesGiveNull) {
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  tracks[0]->setStrongRefItem(TEST_SEQUENCE, sequence);
  drop(sequence);

  ObjectsLogCapture log;
  // Two lines are logged, the core's ERROR for the failed look-up and a Warning naming the item
  // key. The call returns null instead of throwing, so callers have to test the result.
  EXPECT_EQ(tracks[0]->getStrongRefItem(TEST_SEQUENCE), (MetadataSet *)0);
  EXPECT_NE(log.text().find("ERROR: 'mxf_dereference(set->headerMetadata, &uuidValue, value)' failed"),
            std::string::npos);
  EXPECT_NE(log.text().find(std::string("Warning: Failed to de-reference strong reference property (item key = ") +
                            SEQUENCE_KEY_TEXT + ")\n"),
            std::string::npos);
  log.clear();
  // The light form logs nothing when the UID is there but matches no set. Only an absent item,
  // tested further down, still brings the core's ERROR line.
  EXPECT_EQ(tracks[0]->getStrongRefItemLight(TEST_SEQUENCE), (MetadataSet *)0);
  EXPECT_EQ(log.text(), "");

  // an absent item: null from both forms, the core's line for the absent item in both
  EXPECT_EQ(tracks[1]->getWeakRefItem(TEST_SEQUENCE), (MetadataSet *)0);
  EXPECT_NE(log.text().find("Warning: Failed to de-reference weak reference property"), std::string::npos);
  log.clear();
  EXPECT_EQ(tracks[1]->getStrongRefItemLight(TEST_SEQUENCE), (MetadataSet *)0);
  EXPECT_NE(log.text().find("ERROR: 'mxf_get_item(set, itemKey, &item)' for item key"), std::string::npos);
  EXPECT_EQ(log.text().find("Warning"), std::string::npos);
}

// A strong reference followed to no set is damage that the header metadata keeps, once per set
// kind and item; weak references and the light look-up are left out.
TEST_F(ReferencesTest, DanglingStrongReferencesAreNoted) {
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  tracks[0]->setStrongRefItem(TEST_SEQUENCE, sequence);
  tracks[2]->setStrongRefItem(TEST_SEQUENCE, sequence);
  MetadataSet *preface = headerMetadata.createAndWrap(&MXF_SET_K(Preface));
  preface->setWeakRefItem(PRIMARY_PACKAGE, package);
  drop(sequence);
  drop(package);

  ObjectsLogCapture log;
  // These look-ups fail as well, but the weak getter, the light getter and the weak walk of an
  // array add nothing to the list, so it is still empty after them.
  EXPECT_EQ(preface->getWeakRefItem(PRIMARY_PACKAGE), (MetadataSet *)0);
  EXPECT_EQ(tracks[0]->getStrongRefItemLight(TEST_SEQUENCE), (MetadataSet *)0);
  MetadataSet *other = headerMetadata.createAndWrap(&MXF_SET_K(MaterialPackage));
  for (MetadataSet *track : {tracks[0], tracks[2]}) other->appendStrongRefArrayItem(TEST_TRACKS, track);
  std::vector<uint8_t> dangling(16, 0xab);
  mxfUUID uuid;
  memcpy(&uuid, dangling.data(), 16);
  // Added as a bare UUID, because there is no set object to pass. The array now holds three
  // elements, of which two resolve.
  other->appendUUIDArrayItem(TEST_TRACKS, uuid);
  std::unique_ptr<ObjectIterator> iter(other->getWeakRefArrayItem(TEST_TRACKS));
  Drain(iter.get());
  EXPECT_TRUE(headerMetadata.getUnresolvedReferences().empty());

  // From here on the list fills. Both tracks fail through the same set kind and item and share one
  // entry; the array's dangling element is met twice by the loop and gives one entry too. The
  // Track entry comes first because it was followed first.
  EXPECT_EQ(tracks[0]->getStrongRefItem(TEST_SEQUENCE), (MetadataSet *)0);
  EXPECT_EQ(tracks[2]->getStrongRefItem(TEST_SEQUENCE), (MetadataSet *)0);
  for (int i = 0; i < 2; i++) {
    iter.reset(other->getStrongRefArrayItem(TEST_TRACKS));
    EXPECT_EQ(Drain(iter.get()).size(), 2u);
  }
  EXPECT_EQ(
      headerMetadata.getUnresolvedReferences(),
      std::vector<std::string>({"a reference of the Track set's Sequence item names no set in the file",
                                "a reference of the MaterialPackage set's Tracks item names no set in the file"}));
}

// A strong reference to a set that the read skipped for its class (another vendor's) is passed
// over, not noted as damage, with one warning per class; a dangling one beside it stays damage.
TEST_F(ReferencesTest, ReferencesToSkippedSetsAreNoDamage) {
  const mxfKey privateSet = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x05,
                             0x0e, 0x09, 0x06, 0x07, 0x01, 0x01, 0x01, 0x03};
  mxfUUID skipped[2];
  // Notes two UIDs, one of 0xc0 bytes and one of 0xc1 bytes, under the same class key, as if a
  // read had passed over two such sets.
  for (int i = 0; i < 2; i++) {
    memset(&skipped[i], 0xc0 + i, sizeof(skipped[i]));
    ASSERT_TRUE(mxf_note_skipped_set(headerMetadata.getCHeaderMetadata(), &privateSet, &skipped[i]));
  }
  MetadataSet *other = headerMetadata.createAndWrap(&MXF_SET_K(MaterialPackage));
  other->appendStrongRefArrayItem(TEST_TRACKS, tracks[0]);
  for (const mxfUUID &uid : skipped) other->appendUUIDArrayItem(TEST_TRACKS, uid);
  tracks[1]->setUUIDItem(TEST_SEQUENCE, skipped[1]);

  ObjectsLogCapture log;
  std::unique_ptr<ObjectIterator> iter(other->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(Drain(iter.get()), std::vector<MetadataSet *>({tracks[0]}));
  EXPECT_EQ(tracks[1]->getStrongRefItem(TEST_SEQUENCE), (MetadataSet *)0);
  EXPECT_TRUE(headerMetadata.getUnresolvedReferences().empty());
  // Three references lead to skipped sets, two in the array and one in tracks[1], yet this single
  // line is the whole log. It names the set and item of the reference that was met first.
  EXPECT_EQ(log.text(),
            "Warning: A reference of the MaterialPackage set's Tracks item names a set of a class the data model does "
            "not know (key 06 0e 2b 34 02 53 01 05 0e 09 06 07 01 01 01 03), which is skipped\n");

  // The array now has four elements: a real track, the two skipped sets and this UID. One is
  // delivered, and only this last one reaches the unresolved list.
  mxfUUID dangling;
  memset(&dangling, 0xab, sizeof(dangling));
  other->appendUUIDArrayItem(TEST_TRACKS, dangling);
  iter.reset(other->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(Drain(iter.get()).size(), 1u);
  EXPECT_EQ(
      headerMetadata.getUnresolvedReferences(),
      std::vector<std::string>({"a reference of the MaterialPackage set's Tracks item names no set in the file"}));
}

TEST_F(ReferencesTest, ArraysSkipDanglingElements) {
  std::unique_ptr<ObjectIterator> iter(package->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(Drain(iter.get()), tracks);

  drop(tracks[1]);
  ObjectsLogCapture log;
  iter.reset(package->getWeakRefArrayItem(TEST_TRACKS));
  // size() gives the number of elements stored, not of those that will resolve: 3 here, while
  // next() delivers 2.
  EXPECT_EQ(iter->size(), 3u);
  std::vector<MetadataSet *> delivered = Drain(iter.get());
  EXPECT_EQ(delivered, std::vector<MetadataSet *>({tracks[0], tracks[2]}));
  EXPECT_EQ(log.text(), std::string("Warning: Failed to de-reference strong reference array element (item key = ") +
                            TRACKS_KEY_TEXT + ")\n");

  // exhausted for good
  EXPECT_FALSE(iter->next());
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(iter->get(), message);
  EXPECT_EQ(message, "Object reference iterator has no more objects to return");

  // written from such an iterator, into another set or back into the item it walks: the array
  // holds what was delivered, without null references
  MetadataSet *other = headerMetadata.createAndWrap(&MXF_SET_K(SourcePackage));
  iter.reset(package->getStrongRefArrayItem(TEST_TRACKS));
  other->setStrongRefArrayItem(TEST_TRACKS, iter.get());
  iter.reset(other->getStrongRefArrayItem(TEST_TRACKS));
  // The new array's count has to come from the sets delivered. Taking the source iterator's size()
  // of 3 would leave a third element with no set behind it.
  EXPECT_EQ(iter->size(), 2u);
  EXPECT_EQ(Drain(iter.get()), delivered);
  // This iterator reads the very item that the setter replaces, so its sets have to be collected
  // before the old value is overwritten.
  iter.reset(package->getStrongRefArrayItem(TEST_TRACKS));
  package->setStrongRefArrayItem(TEST_TRACKS, iter.get());
  ByteArray raw = package->getRawBytesItem(TEST_TRACKS);
  // The value starts with a 4-byte count and a 4-byte element length, both big-endian, and the
  // UIDs follow: 8 + 2 * 16 = 40 bytes.
  ASSERT_EQ(raw.length, 8 + 2 * 16);
  EXPECT_EQ(Bytes(raw.data, raw.data + 8), Bytes({0, 0, 0, 2, 0, 0, 0, 16}));
  iter.reset(package->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(iter->size(), 2u);
  EXPECT_EQ(Drain(iter.get()), delivered);
}

TEST_F(ReferencesTest, ArrayEdgeCases) {
  ObjectsLogCapture log;
  std::string message;
  // tracks[0] has no Tracks item. The single getters return null for an absent item, but the array
  // getter throws.
  KIV_EXPECT_MXF_EXCEPTION(tracks[0]->getStrongRefArrayItem(TEST_TRACKS), message);
  EXPECT_TRUE(IsCheckMessage(message,
                             "mxf_initialise_array_item_iterator(metadataSet->getCMetadataSet(), itemKey, &_arrayIter)",
                             "objects/ObjectIterator.cpp"))
      << message;

  // an element that is not 16 bytes long
  uint8_t shortElements[] = {0, 0, 0, 1, 0, 0, 0, 4, 1, 2, 3, 4};
  // The header agrees with the value, 8 + 1 * 4 = 12 bytes, so the getter accepts it. That an
  // element must have the 16 bytes of a UID is checked only when next() reaches it.
  ByteArray bad = {shortElements, sizeof(shortElements)};
  package->setRawBytesItem(TEST_TRACKS, bad);
  std::unique_ptr<ObjectIterator> iter(package->getStrongRefArrayItem(TEST_TRACKS));
  KIV_EXPECT_MXF_EXCEPTION(iter->next(), message);
  EXPECT_TRUE(IsCheckMessage(message, "_length == mxfUUID_extlen", "objects/ObjectIterator.cpp")) << message;

  // an empty iterator gives the header alone
  std::vector<MetadataSet *> none;
  WrapObjectVectorIterator<MetadataSet> emptyIter(none);
  package->setStrongRefArrayItem(TEST_TRACKS, &emptyIter);
  ByteArray raw = package->getRawBytesItem(TEST_TRACKS);
  // The element length is written as 16 even with a count of 0. The item stays present, so reading
  // it back gives an empty iterator and not the exception for an absent item.
  EXPECT_EQ(Bytes(raw.data, raw.data + raw.length), Bytes({0, 0, 0, 0, 0, 0, 0, 16}));
  iter.reset(package->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(iter->size(), 0u);
  EXPECT_FALSE(iter->next());
  KIV_EXPECT_MXF_EXCEPTION(iter->get(), message);
  EXPECT_EQ(message, "Object reference iterator has no more objects to return");

  // vector order is array order
  std::vector<MetadataSet *> reversed(tracks.rbegin(), tracks.rend());
  WrapObjectVectorIterator<MetadataSet> vectorIter(reversed);
  package->setStrongRefArrayItem(TEST_TRACKS, &vectorIter);
  iter.reset(package->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(Drain(iter.get()), reversed);
}

TEST(WrapObjectVectorIteratorTest, Positions) {
  std::vector<MetadataSet *> none;
  WrapObjectVectorIterator<MetadataSet> empty(none);
  std::string message;
  // A new iterator stands before its first element, and get() has a message of its own for that
  // state. Once next() has returned false the other message applies, even if there was never an
  // element.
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
  // Calling next() again after the end keeps returning false and does not start over.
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
  // The array takes 8 + 3000 * 16 = 48008 bytes, which still fits a 16-bit item length; 4095
  // elements would be the most.
  for (int i = 0; i < 3000; i++) components.push_back(headerMetadata.createAndWrap(&MXF_SET_K(SourceClip)));
  std::vector<MetadataSet *> order;
  // Gives the indexes 2999, 2997 and so on down to 1; the next loop then adds 1, 3 and so on up to
  // 2999. The order thus runs against the set list first and along it afterwards, and a set
  // referenced twice has to be delivered twice.
  for (size_t i = 0; i < components.size(); i += 2) order.push_back(components[components.size() - 1 - i]);
  for (size_t i = 1; i < components.size(); i += 2) order.push_back(components[i]);

  WrapObjectVectorIterator<MetadataSet> vectorIter(order);
  sequence->setStrongRefArrayItem(&MXF_ITEM_K(Sequence, StructuralComponents), &vectorIter);
  std::unique_ptr<ObjectIterator> iter(sequence->getStrongRefArrayItem(&MXF_ITEM_K(Sequence, StructuralComponents)));
  EXPECT_EQ(Drain(iter.get()), order);
}

// A reference array whose header claims more (or fewer) elements than its value holds is
// malformed: the count would otherwise size the getters' vectors.
const char COUNT_CHECK[] =
    "_arrayIter.numElements == 0 || (_arrayIter.elementLength > 0 && 8 + (uint64_t)_arrayIter.numElements * "
    "_arrayIter.elementLength == _arrayIter.item->length)";
// This path and the check text above are compared with the thrown message, so they have to change
// along with the check itself. The 64-bit product in the check matters: 0x10000000 elements of 16
// bytes would come to 0 in 32 bits, and a bare 8-byte header would then pass.
const char ITERATOR_SOURCE[] = "objects/ObjectIterator.cpp";

// A header partition, a primer and a Sequence whose StructuralComponents value is only the
// array header ffffffff 00000010, 215 bytes found by fuzzing (std::bad_alloc before).
TEST(MalformedReferenceArrays, FileWithCountBeyondValue) {
  Bytes input =
      Hex("060e2b34020501010d01020101020400580001000300000001000000000000000000000000000000000000000000000000000000"
          "000000006e000000000000000000000000000000000000000000000000060e2b34040101010d010201010109000000000000000010"
          "060e2b34020501010d010201010501002c00000002000000123c0a060e2b340101010101011502000000001001060e2b3401010102"
          "0601010406090000060e2b34025301010d01010101010f00203c0a0010000102030405060708090a0b0c0d0e0f10010008ffffffff"
          "00000010");
  ASSERT_EQ(input.size(), 215u);
  MXFMemoryFile *memFile;
  ASSERT_TRUE(mxf_mem_file_open_read(input.data(), (int64_t)input.size(), 0, &memFile));
  File file(mxf_mem_file_get_file(memFile));
  DataModel dataModel;
  HeaderMetadata headerMetadata(&dataModel);
  // A fatal assertion inside a helper only leaves the helper; this macro ends the test as well.
  // The read has to succeed, because the array header is judged when a getter asks for the array.
  ASSERT_NO_FATAL_FAILURE(kiv_test::ReadHeaderMetadata(&file, &headerMetadata));

  MXFMetadataSet *cSequence;
  ASSERT_TRUE(mxf_find_singular_set_by_key(headerMetadata.getCHeaderMetadata(), &MXF_SET_K(Sequence), &cSequence));
  // The cast gives null if wrap() returns any class other than Sequence, and the next line then
  // ends the test before the pointer is used.
  Sequence *sequence = dynamic_cast<Sequence *>(headerMetadata.wrap(cSequence));
  ASSERT_NE(sequence, nullptr);
  ObjectsLogCapture log;
  std::string message;
  // The exception has to come before room is made for the result, since the claimed count is
  // 4294967295.
  KIV_EXPECT_MXF_EXCEPTION(sequence->getStructuralComponents(), message);
  EXPECT_TRUE(IsCheckMessage(message, COUNT_CHECK, ITERATOR_SOURCE)) << message;
}

// The same array header reached through the other getters that drain a reference array.
TEST(MalformedReferenceArrays, EveryPathThrows) {
  DataModel dataModel;
  HeaderMetadata hm(&dataModel);
  Preface *preface = new Preface(&hm);
  ContentStorage *storage = new ContentStorage(&hm);
  // findMaterialPackage() is called on the preface but reads the Packages item of this storage, so
  // the two have to be linked first.
  preface->setContentStorage(storage);
  MaterialPackage *package = new MaterialPackage(&hm);
  CDCIEssenceDescriptor *descriptor = new CDCIEssenceDescriptor(&hm);
  // By this header the value would be 8 + 4294967295 * 16 = 68719476728 bytes long, against the 8
  // it has.
  uint8_t overclaim[] = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 16};

  // set and item tell where the bad array is put, and get runs the getter that should meet it; the
  // getter may belong to another object, as with the material package. The lambdas capture the
  // test's locals by reference and are valid only inside it.
  struct Path {
    const char *name;
    MetadataSet *set;
    const mxfKey *item;
    std::function<void()> get;
  };
  const Path paths[] = {
      {"packages", storage, &MXF_ITEM_K(ContentStorage, Packages), [&] { storage->getPackages(); }},
      {"material package", storage, &MXF_ITEM_K(ContentStorage, Packages), [&] { preface->findMaterialPackage(); }},
      {"essence container data", storage, &MXF_ITEM_K(ContentStorage, EssenceContainerData),
       [&] { storage->getEssenceContainerData(); }},
      {"tracks", package, &MXF_ITEM_K(GenericPackage, Tracks), [&] { package->getTracks(); }},
      {"user comments", package, &MXF_ITEM_K(GenericPackage, UserComments), [&] { package->getAvidUserComments(); }},
      {"identifications", preface, &MXF_ITEM_K(Preface, Identifications), [&] { preface->getIdentifications(); }},
      {"sub-descriptors", descriptor, &MXF_ITEM_K(GenericDescriptor, SubDescriptors),
       [&] { descriptor->getSubDescriptors(); }},
  };
  ObjectsLogCapture log;
  for (const Path &path : paths) {
    SCOPED_TRACE(path.name);
    // Replaces the whole value of the item, so the sets need no real elements beforehand.
    path.set->setRawBytesItem(path.item, ByteArray{overclaim, sizeof(overclaim)});
    std::string message;
    KIV_EXPECT_MXF_EXCEPTION(path.get(), message);
    EXPECT_TRUE(IsCheckMessage(message, COUNT_CHECK, ITERATOR_SOURCE)) << message;
  }
}

TEST(MalformedReferenceArrays, CountMustMatchTheValue) {
  DataModel dataModel;
  HeaderMetadata hm(&dataModel);
  MetadataSet *package = hm.createAndWrap(&MXF_SET_K(MaterialPackage));
  MetadataSet *track = hm.createAndWrap(&MXF_SET_K(Track));
  package->appendStrongRefArrayItem(TEST_TRACKS, track);
  ByteArray raw = package->getRawBytesItem(TEST_TRACKS);
  // Copied now because a ByteArray is only a pointer and a length, and the item's value is
  // replaced below.
  Bytes whole(raw.data, raw.data + raw.length);
  ASSERT_EQ(whole.size(), 24u);

  Bytes fewer = whole;
  // The count still says 1, which calls for 24 bytes, but the value is now 40 bytes long.
  fewer.insert(fewer.end(), 16, 0);  // one element more than the count says
  // Here the sum alone would match, 8 + 5 * 0 = 8, so it is the demand for an element length above
  // 0 that refuses this value.
  Bytes zeroLength = {0, 0, 0, 5, 0, 0, 0, 0};
  ObjectsLogCapture log;
  for (const Bytes &bad : {fewer, zeroLength}) {
    package->setRawBytesItem(TEST_TRACKS, ByteArray{const_cast<uint8_t *>(bad.data()), (uint16_t)bad.size()});
    std::string message;
    // The getter itself throws, before any iterator is handed out.
    KIV_EXPECT_MXF_EXCEPTION(package->getStrongRefArrayItem(TEST_TRACKS), message);
    EXPECT_TRUE(IsCheckMessage(message, COUNT_CHECK, ITERATOR_SOURCE)) << message;
  }

  // an empty array with any element length, and a whole one, still read
  Bytes empty = {0, 0, 0, 0, 0, 0, 0, 0};
  package->setRawBytesItem(TEST_TRACKS, ByteArray{empty.data(), (uint16_t)empty.size()});
  // A count of 0 passes whatever the element length is. The temporary unique_ptr lives to the end
  // of the full expression, so size() still runs on a live iterator.
  EXPECT_EQ(std::unique_ptr<ObjectIterator>(package->getStrongRefArrayItem(TEST_TRACKS))->size(), 0u);
  package->setRawBytesItem(TEST_TRACKS, ByteArray{whole.data(), (uint16_t)whole.size()});
  // With the saved bytes put back, 8 + 1 * 16 = 24 matches again, and the set reads normally after
  // the refusals.
  std::unique_ptr<ObjectIterator> iter(package->getStrongRefArrayItem(TEST_TRACKS));
  EXPECT_EQ(Drain(iter.get()), std::vector<MetadataSet *>({track}));
}

}  // namespace
