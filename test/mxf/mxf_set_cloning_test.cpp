/*
 * Checks that mxf_clone_set copies a metadata set, together with the sets it strongly references,
 * from one header metadata into another. The tests build small trees in the source, clone the top
 * set and then inspect both the returned clone and the number of sets in the target. That number
 * also tells how much a failed clone leaves behind. Bad input, such as dangling references,
 * cycles, very deep chains, heavy sharing and malformed reference values, must be refused with a
 * particular log message.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_set_cloning.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/header_metadata_test_util.h"

using namespace hm_test;

namespace {

const char TEST_FILE[] = "mxf/mxf_set_cloning.cpp";

// Clones from hm_ (from_) into to_.
class SetCloning : public HeaderMetadataFixture {
 protected:
  // The base must run first, since it supplies hm_ and model_. Source and target share one model
  // here, so most tests need no definitions to be carried over.
  void SetUp() override {
    HeaderMetadataFixture::SetUp();
    from_ = hm_;
    ASSERT_TRUE(mxf_create_header_metadata(&to_, model_));
  }
  // The target goes before the base is torn down, because it was created with the model_ that the
  // base supplies. from_ is another name for hm_ and is not freed here; otherModel_ stays null
  // except in the test that loads a second model.
  void TearDown() override {
    mxf_free_header_metadata(&to_);
    mxf_free_data_model(&otherModel_);
    HeaderMetadataFixture::TearDown();
  }

  // A track with its sequence and one source clip.
  MXFMetadataSet *NewTrack(uint32_t trackID) {
    MXFMetadataSet *track = NewSet(MXF_SET_K(Track));
    MXFMetadataSet *sequence = NewSet(MXF_SET_K(Sequence));
    MXFMetadataSet *clip = NewSet(MXF_SET_K(SourceClip));
    // EXPECT is used because gtest's ASSERT macros return without a value, which does not compile
    // in a function that returns a pointer.
    EXPECT_TRUE(mxf_set_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackID), trackID));
    EXPECT_TRUE(mxf_set_strongref_item(track, &MXF_ITEM_K(GenericTrack, Sequence), sequence));
    EXPECT_TRUE(mxf_add_array_item_strongref(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), clip));
    // Duration is derived from the track ID, 101 for track 1 and 102 for track 2, so a copied clip
    // can be matched to its track.
    EXPECT_TRUE(mxf_set_length_item(clip, &MXF_ITEM_K(StructuralComponent, Duration), 100 + trackID));
    return track;
  }

  // Counts whatever the target holds, including copies left over from earlier or failed clones in
  // the same test.
  size_t TargetSets() { return mxf_get_list_length(&to_->sets); }

  MXFDataModel *otherModel_ = nullptr;
  MXFHeaderMetadata *from_ = nullptr;
  MXFHeaderMetadata *to_ = nullptr;
};

TEST_F(SetCloning, PackageWithTwoTracksIsCopiedWithNewInstanceUIDs) {
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  const mxfUUID generation = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  // Given a value so that its absence from the clone, checked below, shows that cloning drops this
  // item.
  ASSERT_TRUE(mxf_set_uuid_item(package, &MXF_ITEM_K(InterchangeObject, GenerationUID), &generation));
  ASSERT_TRUE(mxf_set_utf16string_item(package, &MXF_ITEM_K(GenericPackage, Name), L"source"));
  MXFMetadataSet *t1 = NewTrack(1);
  MXFMetadataSet *t2 = NewTrack(2);
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), t1));
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), t2));

  MXFMetadataSet *clone = nullptr;
  ASSERT_TRUE(mxf_clone_set(package, to_, &clone));
  EXPECT_EQ(to_, clone->headerMetadata);
  EXPECT_EQ(7u, TargetSets());  // the package, two tracks, two sequences, two clips
  std::set<std::vector<uint8_t>> uids;
  MXFListIterator iter;
  mxf_initialise_sets_iter(to_, &iter);
  while (mxf_next_list_iter_element(&iter)) {
    MXFMetadataSet *set = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&iter));
    MXFMetadataSet *source;
    // A copy's UID must be unknown in the source; finding it there would mean that the old UID was
    // kept.
    EXPECT_FALSE(mxf_dereference(from_, &set->instanceUID, &source));
    uids.insert(std::vector<uint8_t>(&set->instanceUID.octet0, &set->instanceUID.octet0 + 16));
    mxfUUID itemUID;
    ASSERT_TRUE(mxf_get_uuid_item(set, &MXF_ITEM_K(InterchangeObject, InstanceUID), &itemUID));
    // The UID is held twice, in the set's field and as its InstanceUID item, and the two must
    // agree after cloning.
    EXPECT_TRUE(mxf_equals_uuid(&itemUID, &set->instanceUID));
  }
  EXPECT_EQ(7u, uids.size());
  EXPECT_FALSE(mxf_have_item(clone, &MXF_ITEM_K(InterchangeObject, GenerationUID)));
  mxfUTF16Char name[16];
  ASSERT_TRUE(mxf_get_utf16string_item(clone, &MXF_ITEM_K(GenericPackage, Name), name));
  EXPECT_EQ(std::wstring(L"source"), name);

  // the Tracks array names the two new tracks in order, and they their own copies
  for (uint32_t i = 0; i < 2; i++) {
    uint8_t *element;
    ASSERT_TRUE(mxf_get_array_item_element(clone, &MXF_ITEM_K(GenericPackage, Tracks), i, &element));
    MXFMetadataSet *track;
    // Resolving in to_ shows that the stored reference was rewritten to the copy's new UID. The
    // old UID would not be found there.
    ASSERT_TRUE(mxf_get_strongref(to_, element, &track));
    uint32_t trackID = 0;
    ASSERT_TRUE(mxf_get_uint32_item(track, &MXF_ITEM_K(GenericTrack, TrackID), &trackID));
    EXPECT_EQ(i + 1, trackID);
    MXFMetadataSet *sequence;
    ASSERT_TRUE(mxf_get_strongref_item(track, &MXF_ITEM_K(GenericTrack, Sequence), &sequence));
    EXPECT_EQ(to_, sequence->headerMetadata);
    uint8_t *clipRef;
    ASSERT_TRUE(mxf_get_array_item_element(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), 0, &clipRef));
    MXFMetadataSet *clip;
    ASSERT_TRUE(mxf_get_strongref(to_, clipRef, &clip));
    int64_t duration = 0;
    ASSERT_TRUE(mxf_get_length_item(clip, &MXF_ITEM_K(StructuralComponent, Duration), &duration));
    // Duration 101 for the first track and 102 for the second show that the clips were not swapped
    // or shared.
    EXPECT_EQ(101 + i, duration);
  }
  // The source still holds its seven sets, so cloning neither moves nor adds any there.
  EXPECT_EQ(7u, mxf_get_list_length(&from_->sets));
}

TEST_F(SetCloning, WeakReferencesAreLeftOutWithAWarning) {
  MXFMetadataSet *preface = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  ASSERT_TRUE(mxf_set_weakref_item(preface, &MXF_ITEM_K(Preface, PrimaryPackage), package));
  // An ordinary item beside the weak reference shows that skipping one item does not end the
  // copying of the set.
  ASSERT_TRUE(mxf_set_uint32_item(preface, &MXF_ITEM_K(Preface, ObjectModelVersion), 1));
  LogCapture log;
  MXFMetadataSet *clone = nullptr;
  ASSERT_TRUE(mxf_clone_set(preface, to_, &clone));
  EXPECT_TRUE(log.Has(
      std::string("Not cloning item because weak reference clones are not yet supported, in ") + TEST_FILE, MXF_WLOG));
  EXPECT_FALSE(mxf_have_item(clone, &MXF_ITEM_K(Preface, PrimaryPackage)));
  EXPECT_TRUE(mxf_have_item(clone, &MXF_ITEM_K(Preface, ObjectModelVersion)));
  // Just the preface arrives: the package behind the weak reference is not followed.
  EXPECT_EQ(1u, TargetSets());
}

TEST_F(SetCloning, TargetModelGetsTheSetDefinition) {
  // an extension set known to the source model only
  const mxfKey extSet = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                         0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x01, 0x00};
  const mxfKey extItem = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                          0x0e, 0x7f, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00};
  ASSERT_TRUE(mxf_register_set_def(model_, "ExtSet", &MXF_SET_K(InterchangeObject), &extSet));
  ASSERT_TRUE(mxf_register_item_def(model_, "ExtValue", &extSet, &extItem, 0, MXF_UINT32_TYPE, 0));
  // The model is finalised again after the additions, before a set of the new type is created from
  // it.
  ASSERT_TRUE(mxf_finalise_data_model(model_));
  ASSERT_TRUE(mxf_load_data_model(&otherModel_));
  ASSERT_TRUE(mxf_finalise_data_model(otherModel_));
  MXFHeaderMetadata *other = nullptr;
  ASSERT_TRUE(mxf_create_header_metadata(&other, otherModel_));

  MXFMetadataSet *set = NewSet(extSet);
  ASSERT_TRUE(mxf_set_uint32_item(set, &extItem, 42));
  MXFSetDef *def;
  // Establishes that the definition is missing beforehand, so finding it after the clone proves
  // that cloning registered it.
  EXPECT_FALSE(mxf_find_set_def(otherModel_, &extSet, &def));
  MXFMetadataSet *clone = nullptr;
  ASSERT_TRUE(mxf_clone_set(set, other, &clone));
  EXPECT_TRUE(mxf_find_set_def(otherModel_, &extSet, &def));
  uint32_t value = 0;
  ASSERT_TRUE(mxf_get_uint32_item(clone, &extItem, &value));
  EXPECT_EQ(42u, value);
  // This header metadata was created with otherModel_, so it is freed here, before TearDown frees
  // that model.
  mxf_free_header_metadata(&other);
}

TEST_F(SetCloning, MissingReferenceFailsTheWholeClone) {
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  MXFMetadataSet *t1 = NewTrack(1);
  MXFMetadataSet *t2 = NewTrack(2);
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), t1));
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), t2));
  // The Tracks array still holds the UID of t2, which now leads nowhere. The removed set is not
  // freed by this call, so the test frees it at the end.
  ASSERT_TRUE(mxf_remove_set(from_, t2));

  LogCapture log;
  MXFMetadataSet *clone = nullptr;
  EXPECT_FALSE(mxf_clone_set(package, to_, &clone));
  EXPECT_EQ(nullptr, clone);
  EXPECT_TRUE(log.Has(
      Failed("mxf_get_strongref_s(fromSet->headerMetadata, &fromSetsIter, fromUUIDElement, &fromRefSet)", TEST_FILE)));
  // the first track's copies stay; the package's is gone
  EXPECT_EQ(3u, TargetSets());
  MXFList *packages;
  // The search hands the caller a list that must be freed, even when it is empty as here.
  ASSERT_TRUE(mxf_find_set_by_key(to_, &MXF_SET_K(SourcePackage), &packages));
  EXPECT_EQ(0u, mxf_get_list_length(packages));
  mxf_free_list(&packages);
  mxf_free_set(&t2);
}

TEST_F(SetCloning, ReferenceCyclesAndDeepChainsAreRefused) {
  // a track whose sequence lists the track itself
  MXFMetadataSet *track = NewSet(MXF_SET_K(Track));
  MXFMetadataSet *sequence = NewSet(MXF_SET_K(Sequence));
  ASSERT_TRUE(mxf_set_strongref_item(track, &MXF_ITEM_K(GenericTrack, Sequence), sequence));
  // Closes the loop: track to sequence and back to the same track.
  ASSERT_TRUE(mxf_add_array_item_strongref(sequence, &MXF_ITEM_K(Sequence, StructuralComponents), track));
  {
    // A capture per block keeps the messages of one case from satisfying the check of the next.
    LogCapture log;
    MXFMetadataSet *clone = nullptr;
    EXPECT_FALSE(mxf_clone_set(track, to_, &clone));
    EXPECT_TRUE(log.Has("Strong reference cycle: a set refers to a set that it is itself referenced from, in " +
                        std::string(TEST_FILE)));
    // Both copies were still waiting for their references to be resolved, so both are undone and
    // nothing stays.
    EXPECT_EQ(0u, TargetSets());
  }
  // a set that refers to itself
  MXFMetadataSet *self = NewSet(MXF_SET_K(Track));
  ASSERT_TRUE(mxf_set_strongref_item(self, &MXF_ITEM_K(GenericTrack, Sequence), self));
  {
    LogCapture log;
    MXFMetadataSet *clone = nullptr;
    EXPECT_FALSE(mxf_clone_set(self, to_, &clone));
    EXPECT_TRUE(log.Has("Strong reference cycle"));
  }

  // a chain of 5000 tracks, each the sequence of the one before
  MXFMetadataSet *first = NewSet(MXF_SET_K(Track));
  MXFMetadataSet *previous = first;
  // The chain has 5001 sets, and each is referenced once. It therefore meets the depth limit of
  // 1000 before the limit on the number of sets.
  for (int i = 0; i < 5000; i++) {
    MXFMetadataSet *next = NewSet(MXF_SET_K(Track));
    ASSERT_TRUE(mxf_set_strongref_item(previous, &MXF_ITEM_K(GenericTrack, Sequence), next));
    previous = next;
  }
  {
    LogCapture log;
    MXFMetadataSet *clone = nullptr;
    EXPECT_FALSE(mxf_clone_set(first, to_, &clone));
    EXPECT_TRUE(log.Has("Strong references nested deeper than 1000 sets, in " + std::string(TEST_FILE)));
    // The copies made on the way down are all removed as the failure passes back up, unlike
    // finished subtrees, which stay.
    EXPECT_EQ(0u, TargetSets());
  }
}

// Sets shared by several references are copied once per reference; a chain of such diamonds
// would double the copies at every level, so a clone that reaches more sets than the source
// holds fails at once. One shared set, referenced twice, is still copied twice.
TEST_F(SetCloning, SharedReferencesAreBoundedByTheSourceSets) {
  MXFMetadataSet *top = NewSet(MXF_SET_K(Sequence));
  MXFMetadataSet *shared = NewSet(MXF_SET_K(Sequence));
  for (int i = 0; i < 2; i++)
    ASSERT_TRUE(mxf_add_array_item_strongref(top, &MXF_ITEM_K(Sequence, StructuralComponents), shared));
  MXFMetadataSet *clone = nullptr;
  ASSERT_TRUE(mxf_clone_set(top, to_, &clone));
  // The top set plus one copy of shared for each of its two references; three copies pass although
  // the source holds two sets.
  EXPECT_EQ(3u, TargetSets());

  // 40 levels, each set listing the next one twice: 2^40 copies without the bound
  MXFMetadataSet *previous = shared;
  // Hangs the levels below shared, which top already lists twice. With 2 + 40 = 42 sets the depth
  // stays far below 1000, so the limit on the number of sets is the one that acts.
  for (int level = 0; level < 40; level++) {
    MXFMetadataSet *next = NewSet(MXF_SET_K(Sequence));
    for (int i = 0; i < 2; i++)
      ASSERT_TRUE(mxf_add_array_item_strongref(previous, &MXF_ITEM_K(Sequence, StructuralComponents), next));
    previous = next;
  }
  // The three sets of the first clone are still in the target, so the later check counts the
  // difference.
  size_t before = TargetSets();
  LogCapture log;
  // Reset because it still points to the first clone; otherwise the null check could not show that
  // the failed call left it unset.
  clone = nullptr;
  EXPECT_FALSE(mxf_clone_set(top, to_, &clone));
  EXPECT_EQ(nullptr, clone);
  EXPECT_TRUE(
      log.Has("Strong references reach more sets than the 42 of the header metadata: sets shared by "
              "several references, in " +
              std::string(TEST_FILE)));
  // the sets copied before the bound stay, as after any failure below the top
  EXPECT_LE(TargetSets() - before, 43u);
}

TEST_F(SetCloning, MalformedReferenceItemsAreRefused) {
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  MXFMetadataSet *track = NewTrack(1);
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), track));
  MXFMetadataItem *item;
  ASSERT_TRUE(mxf_get_item(package, &MXF_ITEM_K(GenericPackage, Tracks), &item));
  // Taken as a copy, because the loop below replaces the item's value. It holds a 4-byte count, a
  // 4-byte element length and one 16-byte UID, 24 bytes in all.
  Bytes valid(item->value, item->value + item->length);

  // Returns a changed copy and leaves valid as it is. Index 3 is the low byte of the count and
  // index 7 that of the element length, so modified(3, 2) claims 8 + 2 * 16 = 40 bytes in a value
  // of 24.
  auto modified = [&](size_t index, uint8_t byte) {
    Bytes value = valid;
    value[index] = byte;
    return value;
  };
  struct Case {
    Bytes value;
    const char *expression;
  } cases[] = {
      // claims two references in a value that holds one
      {modified(3, 2), "8 + (uint64_t)count * mxfUUID_extlen <= fromItem->length"},
      // 0xff000001 x 16 needs 64 bits
      {modified(0, 0xff), "8 + (uint64_t)count * mxfUUID_extlen <= fromItem->length"},
      {modified(7, 8), "elementLen == mxfUUID_extlen"},
      {Bytes(valid.begin(), valid.begin() + 6), "fromItem->length >= 8"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    // Overwrites the whole item, so no case builds on the damage done by the one before.
    ASSERT_TRUE(mxf_set_item(package, &MXF_ITEM_K(GenericPackage, Tracks), c.value.data(), (uint16_t)c.value.size()));
    LogCapture log;
    MXFMetadataSet *clone = nullptr;
    EXPECT_FALSE(mxf_clone_set(package, to_, &clone));
    EXPECT_TRUE(log.Has(Failed(c.expression, TEST_FILE)));
    // The package's own copy is removed again, and the track is not reached because the array is
    // rejected first.
    EXPECT_EQ(0u, TargetSets());
  }

  // a single reference that is not 16 bytes long
  Bytes shortRef(8, 0);
  // The track itself is cloned this time, so its Sequence item takes the path for single
  // references, which has no array header and must be exactly 16 bytes long.
  ASSERT_TRUE(mxf_set_item(track, &MXF_ITEM_K(GenericTrack, Sequence), shortRef.data(), (uint16_t)shortRef.size()));
  LogCapture log;
  MXFMetadataSet *clone = nullptr;
  EXPECT_FALSE(mxf_clone_set(track, to_, &clone));
  EXPECT_TRUE(log.Has(Failed("fromItem->length == mxfUUID_extlen", TEST_FILE)));
}

}  // namespace
