/*
 * Runs the header metadata API on small in-memory sets and compares what is stored, byte for byte,
 * with literal big-endian values, so these tests pin the storage format as well as the return
 * codes. Most tests go through a fixture that supplies a header metadata object, hm_, and a data
 * model, model_; NewSet adds a set to hm_, items are written with typed or raw setters and then
 * read back through ItemBytes or a getter. Refused calls are checked twice: by their return value
 * and by the text they log, caught in a LogCapture. A set or item that has been removed belongs to
 * the test, which must free it or add it back, while sets inside a header metadata object go with
 * that object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/header_metadata_test_util.h"

using namespace hm_test;

namespace {

// Failed() pairs one of these names with the source text of a checked condition. Rewording a
// condition in either file, even without changing its effect, breaks the expectations that quote
// it.
const char TEST_FILE[] = "mxf/mxf_header_metadata.cpp";
const char VALUES_FILE[] = "mxf/mxf_item_values.cpp";

// Returns a copy, so a result stays usable after the item is changed or freed. An absent item
// gives the two bytes de ad instead of an empty value: an empty item is legal, and the two cases
// must differ in a comparison.
Bytes ItemBytes(MXFMetadataSet *set, const mxfKey &key) {
  MXFMetadataItem *item = nullptr;
  if (!mxf_get_item(set, &key, &item)) return Bytes{0xde, 0xad};
  return Bytes(item->value, item->value + item->length);
}

using HeaderMetadata = HeaderMetadataFixture;

/* Sets ------------------------------------------------------------------------------------------ */

TEST_F(HeaderMetadata, NewSetHoldsOnlyItsInstanceUID) {
  MXFMetadataSet *a = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *b = NewSet(MXF_SET_K(Identification));
  EXPECT_FALSE(mxf_equals_uuid(&a->instanceUID, &b->instanceUID));
  ASSERT_EQ(1u, mxf_get_list_length(&a->items));
  // The one item repeats the set's instanceUID field as a stored 16-byte value, so the UID exists
  // in two places: in the struct, which look-ups compare, and among the items.
  MXFMetadataItem *item = static_cast<MXFMetadataItem *>(mxf_get_first_list_element(&a->items));
  EXPECT_TRUE(mxf_equals_key(&item->key, &MXF_ITEM_K(InterchangeObject, InstanceUID)));
  EXPECT_EQ(0x3c0a, item->tag);
  ASSERT_EQ(16, item->length);
  EXPECT_EQ(0, memcmp(item->value, &a->instanceUID, 16));
  EXPECT_EQ(0, item->isPersistent);
  EXPECT_EQ(hm_, a->headerMetadata);
  EXPECT_EQ(item->set, a);
  EXPECT_EQ((std::vector<MXFMetadataSet *>{a, b}), Sets());
}

TEST_F(HeaderMetadata, AddSetRefusesTheNullInstanceUIDAndMovesSets) {
  MXFMetadataSet *a = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *b = NewSet(MXF_SET_K(Identification));

  MXFMetadataSet *unfinished = nullptr;
  // Creating a set also puts it into hm_. It has to be taken out again before its UID is spoiled,
  // which leaves the test as its owner; a second removal is refused because the set no longer
  // belongs to hm_.
  ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(ContentStorage), &unfinished));
  ASSERT_TRUE(mxf_remove_set(hm_, unfinished));
  EXPECT_EQ(nullptr, unfinished->headerMetadata);
  EXPECT_FALSE(mxf_remove_set(hm_, unfinished));
  // Written straight into the struct while the set is in no header metadata, so that mxf_add_set
  // is the call that meets the null UID.
  unfinished->instanceUID = g_Null_UUID;
  {
    LogCapture log;
    EXPECT_FALSE(mxf_add_set(hm_, unfinished));
    EXPECT_TRUE(log.Has(Failed("!mxf_equals_uuid(&set->instanceUID, &g_Null_UUID)", TEST_FILE)));
  }
  // The refused addition did not take the set over, so the test still has to free it. Freeing also
  // clears the caller's pointer.
  mxf_free_set(&unfinished);
  EXPECT_EQ(nullptr, unfinished);
  EXPECT_EQ((std::vector<MXFMetadataSet *>{a, b}), Sets());

  // adding a set that is there moves it to the end; adding it elsewhere takes it out
  ASSERT_TRUE(mxf_add_set(hm_, a));
  EXPECT_EQ((std::vector<MXFMetadataSet *>{b, a}), Sets());
  MXFHeaderMetadata *other = nullptr;
  ASSERT_TRUE(mxf_create_header_metadata(&other, model_));
  // No removal from hm_ comes first: adding to the second object does that itself. Look-up by
  // instance UID must follow the move, failing in hm_ and succeeding in other.
  ASSERT_TRUE(mxf_add_set(other, b));
  EXPECT_EQ(other, b->headerMetadata);
  EXPECT_EQ((std::vector<MXFMetadataSet *>{a}), Sets());
  EXPECT_EQ((std::vector<MXFMetadataSet *>{b}), Sets(other));
  MXFMetadataSet *found = nullptr;
  EXPECT_FALSE(mxf_dereference(hm_, &b->instanceUID, &found));
  ASSERT_TRUE(mxf_dereference(other, &b->instanceUID, &found));
  EXPECT_EQ(b, found);
  // b now belongs to other and goes with it, so b is not used after this point.
  mxf_free_header_metadata(&other);
}

TEST_F(HeaderMetadata, FindSetsByKey) {
  MXFMetadataSet *a = NewSet(MXF_SET_K(Identification));
  NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *c = NewSet(MXF_SET_K(Identification));

  MXFList *list = nullptr;
  // The caller gets a list of its own and frees it, but the sets in it still belong to hm_: a is
  // used again below, after its list is gone. Matches come in the order the sets were added.
  ASSERT_TRUE(mxf_find_set_by_key(hm_, &MXF_SET_K(Identification), &list));
  ASSERT_EQ(2u, mxf_get_list_length(list));
  EXPECT_EQ(a, mxf_get_list_element(list, 0));
  EXPECT_EQ(c, mxf_get_list_element(list, 1));
  mxf_free_list(&list);
  // subclasses are not included
  ASSERT_TRUE(mxf_find_set_by_key(hm_, &MXF_SET_K(InterchangeObject), &list));
  EXPECT_EQ(0u, mxf_get_list_length(list));
  mxf_free_list(&list);

  // Finding no set is an ordinary answer and logs nothing, whereas finding two is logged as a
  // failed check. Both return false, so only the log tells them apart, and the order here matters:
  // the log must be shown empty before the failing call fills it.
  LogCapture log;
  MXFMetadataSet *set = nullptr;
  EXPECT_TRUE(mxf_find_singular_set_by_key(hm_, &MXF_SET_K(Preface), &set));
  EXPECT_FALSE(mxf_find_singular_set_by_key(hm_, &MXF_SET_K(ContentStorage), &set));
  EXPECT_TRUE(log.Empty());
  EXPECT_FALSE(mxf_find_singular_set_by_key(hm_, &MXF_SET_K(Identification), &set));
  EXPECT_TRUE(log.Has(Failed("mxf_get_list_length(setList) == 1", TEST_FILE)));

  // Class descent comes from the data model, not from the sets present: no InterchangeObject set
  // exists in hm_, yet Identification counts as its subclass.
  EXPECT_TRUE(mxf_set_is_subclass_of(a, &MXF_SET_K(InterchangeObject)));
  EXPECT_FALSE(mxf_set_is_subclass_of(a, &MXF_SET_K(Preface)));
}

// A failed look-up returns one null pointer instead of an empty vector, so that it cannot pass for
// "no sets of this key". The pointers are copied out before the list is freed.
std::vector<MXFMetadataSet *> SetsOfKey(MXFHeaderMetadata *hm, const mxfKey &key) {
  MXFList *list = nullptr;
  std::vector<MXFMetadataSet *> sets;
  if (!mxf_find_set_by_key(hm, &key, &list)) return {nullptr};
  for (size_t i = 0; i < mxf_get_list_length(list); i++)
    sets.push_back(static_cast<MXFMetadataSet *>(mxf_get_list_element(list, i)));
  mxf_free_list(&list);
  return sets;
}

// Null covers both no match and several matches. The capture is there because several matches are
// logged as an error, which is an expected outcome for the callers.
MXFMetadataSet *SingularSet(MXFHeaderMetadata *hm, const mxfKey &key) {
  MXFMetadataSet *set = nullptr;
  LogCapture log;
  return mxf_find_singular_set_by_key(hm, &key, &set) ? set : nullptr;
}

// Look-ups by key answer from an index that appends, moves and removals must keep in step.
TEST_F(HeaderMetadata, FindSetsByKeyFollowsAdditionsMovesAndRemovals) {
  MXFMetadataSet *preface = NewSet(MXF_SET_K(Preface));
  // Looking up between the changes is the point of this test: an index filled at this first query
  // and not updated later would give wrong answers in the steps below.
  EXPECT_EQ(preface, SingularSet(hm_, MXF_SET_K(Preface)));
  MXFMetadataSet *a = NewSet(MXF_SET_K(Identification));
  MXFMetadataSet *b = NewSet(MXF_SET_K(Identification));
  EXPECT_EQ((std::vector<MXFMetadataSet *>{a, b}), SetsOfKey(hm_, MXF_SET_K(Identification)));
  EXPECT_EQ(nullptr, SingularSet(hm_, MXF_SET_K(Identification)));

  // a set added again moves to the end
  ASSERT_TRUE(mxf_add_set(hm_, a));
  EXPECT_EQ((std::vector<MXFMetadataSet *>{b, a}), SetsOfKey(hm_, MXF_SET_K(Identification)));
  // From here b is in no header metadata and is kept alive only by this pointer, until it is added
  // back near the end. With b gone, a is singular again.
  ASSERT_TRUE(mxf_remove_set(hm_, b));
  EXPECT_EQ(a, SingularSet(hm_, MXF_SET_K(Identification)));
  MXFMetadataSet *second = NewSet(MXF_SET_K(Preface));
  EXPECT_EQ(nullptr, SingularSet(hm_, MXF_SET_K(Preface)));
  EXPECT_EQ((std::vector<MXFMetadataSet *>{preface, second}), SetsOfKey(hm_, MXF_SET_K(Preface)));

  // a set taken into another header metadata leaves this one's look-ups
  MXFHeaderMetadata *other = nullptr;
  ASSERT_TRUE(mxf_create_header_metadata(&other, model_));
  ASSERT_TRUE(mxf_add_set(other, preface));
  // Moving the first Preface away makes the second one singular, which needs the entry dropped
  // from the old index as well as added to the new one.
  EXPECT_EQ(second, SingularSet(hm_, MXF_SET_K(Preface)));
  EXPECT_EQ(preface, SingularSet(other, MXF_SET_K(Preface)));
  EXPECT_EQ(std::vector<MXFMetadataSet *>{}, SetsOfKey(other, MXF_SET_K(Identification)));
  ASSERT_TRUE(mxf_add_set(hm_, b));
  EXPECT_EQ((std::vector<MXFMetadataSet *>{a, b}), SetsOfKey(hm_, MXF_SET_K(Identification)));
  // preface went into other and is freed with it; a, b and second stay with hm_.
  mxf_free_header_metadata(&other);
}

/* Items ----------------------------------------------------------------------------------------- */

TEST_F(HeaderMetadata, SettingAnItemAgainReusesItsBuffer) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Preface));
  const mxfKey &key = MXF_ITEM_K(Preface, Version);
  ASSERT_TRUE(mxf_set_version_type_item(set, &key, 0x0102));
  MXFMetadataItem *item = nullptr;
  ASSERT_TRUE(mxf_get_item(set, &key, &item));
  // Raised by hand so that the second setter call has something to clear: a value set again loses
  // its persistent mark.
  item->isPersistent = 1;
  uint8_t *buffer = item->value;
  ASSERT_TRUE(mxf_set_version_type_item(set, &key, 0x0103));
  // The two items are the InstanceUID that came with the set and Version. A count of three would
  // mean that the second call had appended a duplicate instead of reusing the item.
  EXPECT_EQ(2u, mxf_get_list_length(&set->items));
  EXPECT_EQ(buffer, item->value);
  EXPECT_EQ(0, item->isPersistent);
  EXPECT_EQ((Bytes{0x01, 0x03}), ItemBytes(set, key));
  EXPECT_EQ(0x3b05, item->tag);
}

// Short values are held in the item itself, longer ones in a buffer of their own: a value that
// moves between the two keeps its bytes.
TEST_F(HeaderMetadata, ValuesAcrossTheInItemLimit) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Identification));
  const mxfKey &key = MXF_ITEM_K(Identification, ProductName);
  // The limit is 32 bytes, and the order of the lengths crosses it both ways: 32 to 33 moves a
  // value out, 33 to 0 brings it back, 31 to 300 and 33 to 32 repeat this with other sizes. Zero
  // checks that an empty value is stored as an item with no bytes.
  for (size_t len : {32, 33, 0, 31, 300, 33, 32, 1}) {
    SCOPED_TRACE(len);
    Bytes value(len);
    // The pattern starts at the length itself, so bytes left from the previous round would show.
    // At offset 0, length 33 has 0x21 and length 32 has 0x20; length 300 wraps to 0x2c.
    for (size_t i = 0; i < len; i++) value[i] = (uint8_t)(len + i);
    ASSERT_TRUE(mxf_set_item(set, &key, value.data(), (uint16_t)len));
    EXPECT_EQ(value, ItemBytes(set, key));
  }

  // an array grows out of the item at its fourth element (8 + 32 bytes) and keeps its elements
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  const mxfKey &tracks = MXF_ITEM_K(GenericPackage, Tracks);
  // An array value starts with two 32-bit big-endian numbers, the element count and the element
  // length: here 5 and 8. The elements follow without gaps.
  Bytes expected = {0, 0, 0, 5, 0, 0, 0, 8};
  uint8_t *element = nullptr;
  for (uint8_t i = 0; i < 5; i++) {
    // The returned pointer addresses the new element only, and holds just until the next growth,
    // which may move the value. Each element is therefore filled before the next call: 0x11 in the
    // first, up to 0x55 in the fifth.
    ASSERT_TRUE(mxf_grow_array_item(package, &tracks, 8, 1, &element));
    memset(element, 0x11 * (i + 1), 8);
    expected.insert(expected.end(), 8, (uint8_t)(0x11 * (i + 1)));
  }
  EXPECT_EQ(expected, ItemBytes(package, tracks));
  // Takes the value from 48 bytes back to the bare 8-byte header, then to 16 with one element. The
  // count must restart at 1, with none of the five earlier elements coming back.
  ASSERT_TRUE(mxf_set_empty_array_item(package, &tracks, 8));
  ASSERT_TRUE(mxf_grow_array_item(package, &tracks, 8, 1, &element));
  memset(element, 0x77, 8);
  EXPECT_EQ((Bytes{0, 0, 0, 1, 0, 0, 0, 8, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}),
            ItemBytes(package, tracks));

  MXFMetadataItem *item = nullptr;
  ASSERT_TRUE(mxf_remove_item(package, &tracks, &item));
  mxf_free_item(&item);
  EXPECT_EQ(nullptr, item);
}

TEST_F(HeaderMetadata, GetterFailuresLeaveTheOutputAlone) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Preface));
  const mxfKey &key = MXF_ITEM_K(Preface, Version);
  // Stores two bytes, so that the 32-bit getter below meets a value of the wrong length.
  ASSERT_TRUE(mxf_set_uint16_item(set, &key, 7));

  LogCapture log;
  // 99 is neither the stored value nor zero, so a getter that wrote anything before failing would
  // be noticed.
  uint32_t value = 99;
  EXPECT_FALSE(mxf_get_uint32_item(set, &key, &value));
  EXPECT_EQ(99u, value);
  EXPECT_TRUE(log.Has(Failed("item->length == 4", TEST_FILE)));

  log.Clear();
  const mxfKey &absent = MXF_ITEM_K(Preface, ObjectModelVersion);
  EXPECT_FALSE(mxf_get_uint32_item(set, &absent, &value));
  EXPECT_EQ(99u, value);
  // A typed getter treats an absent item as an error and logs its key. The expected text stops at
  // the colon after the file name, so it does not depend on what follows there.
  EXPECT_TRUE(log.Has("'mxf_get_item(set, itemKey, &item)' for item key '" + KeyText(absent) + "' failed, in " +
                      TEST_FILE + ":"));
  log.Clear();
  // These two calls are how a caller asks whether an item exists: they return false without
  // logging, unlike the typed getter above.
  EXPECT_FALSE(mxf_have_item(set, &absent));
  MXFMetadataItem *item;
  EXPECT_FALSE(mxf_get_item(set, &absent, &item));
  EXPECT_TRUE(log.Empty());
}

TEST_F(HeaderMetadata, UnknownItemKeyCreatesNoItem) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Preface));
  mxfKey unknown = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f};
  LogCapture log;
  // An item needs a tag, sought first in the primer pack and then in the data model. Neither knows
  // this key, so the setter fails before anything is added and the set keeps just its InstanceUID
  // item. Two lines are logged, one by the inner look-up and one by the setter that called it.
  EXPECT_FALSE(mxf_set_uint8_item(set, &unknown, 1));
  EXPECT_EQ(1u, mxf_get_list_length(&set->items));
  EXPECT_TRUE(log.Has(Failed("mxf_find_item_def(headerMetadata->dataModel, itemKey, &itemDef)", TEST_FILE)));
  EXPECT_TRUE(log.Has(Failed("get_or_create_set_item(set->headerMetadata, set, itemKey, &newItem)", TEST_FILE)));

  // once the primer pack knows the key, the data model is not asked
  uint16_t tag;
  // Asks for tag 0x7f00 for the key. The same setter call then succeeds, and the item takes its
  // tag from the primer pack entry.
  ASSERT_TRUE(mxf_register_primer_entry(hm_->primerPack, &unknown, 0x7f00, &tag));
  EXPECT_TRUE(mxf_set_uint8_item(set, &unknown, 1));
  MXFMetadataItem *item = nullptr;
  ASSERT_TRUE(mxf_get_item(set, &unknown, &item));
  EXPECT_EQ(0x7f00, item->tag);
}

TEST_F(HeaderMetadata, DynamicTagsForItemsWithoutStaticTag) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Preface));
  // 5 shows that a boolean is normalised: any one-byte copy of the argument would store 5, but the
  // item holds 1.
  ASSERT_TRUE(mxf_set_boolean_item(set, &MXF_ITEM_K(Preface, IsRIPPresent), 5));
  MXFMetadataItem *item = nullptr;
  ASSERT_TRUE(mxf_get_item(set, &MXF_ITEM_K(Preface, IsRIPPresent), &item));
  // This item has no tag of its own in the data model, so the primer pack hands one out, and the
  // first one it gives is 0xffff.
  EXPECT_EQ(0xffff, item->tag);
  EXPECT_EQ((Bytes{1}), ItemBytes(set, MXF_ITEM_K(Preface, IsRIPPresent)));
}

TEST_F(HeaderMetadata, TypedItemStorageForms) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(CDCIEssenceDescriptor));
  // One row for each value type: set writes the value under the given key, getBack reads it again
  // and compares, stored is the exact item content expected between the two. The lambdas refer to
  // locals of this test, so the rows cannot outlive it.
  struct Case {
    const char *name;
    std::function<int(const mxfKey &)> set;
    std::function<bool(const mxfKey &)> getBack;
    Bytes stored;
  };
  const mxfRational rate = {30000, 1001};
  const mxfTimestamp stamp = {2024, 2, 29, 23, 59, 58, 249};
  const mxfProductVersion version = {1, 2, 3, 4, 5};
  const mxfVideoLineMap lines = {21, 584};
  const mxfRIFFChunkIDType chunk = {{'b', 'e', 'x', 't'}};
  const mxfThreeColorPrimaries primaries = {{{0x8000, 0x4000}, {1, 2}, {0xffff, 0}}};
  mxfRGBALayout layout = {};
  layout.components[0] = {'R', 8};
  // Two components are filled and the others stay zero, but the stored form still has the full
  // eight pairs, 16 bytes.
  layout.components[1] = {'G', 10};
  mxfJ2KExtendedCapabilities caps = {};
  caps.Pcap = 0x00020001;  // bits 0 and 17
  // Pcap has two bits set, so two Ccap values are stored, packed from index 0 and not placed at
  // the bit positions. The value is then 4 + 2 x 2 = 8 bytes long.
  caps.Ccap[0] = 0x1234;
  caps.Ccap[1] = 0xabcd;
  mxfUMID umid;
  // Fills the 32 bytes as one run starting at octet0, which relies on the UMID being nothing but
  // consecutive octets. The stored form below is the same run.
  for (int i = 0; i < 32; i++) (&umid.octet0)[i] = (uint8_t)i;

  std::vector<Case> cases = {
      {"rational",
       [&](const mxfKey &k) { return mxf_set_rational_item(set, &k, &rate); },
       [&](const mxfKey &k) {
         // 30000 is 0x7530 and 1001 is 0x03e9, each written as four bytes with the high byte
         // first.
         mxfRational r;
         return mxf_get_rational_item(set, &k, &r) && r.numerator == 30000 && r.denominator == 1001;
       },
       {0x00, 0x00, 0x75, 0x30, 0x00, 0x00, 0x03, 0xe9}},
      {"timestamp",
       [&](const mxfKey &k) { return mxf_set_timestamp_item(set, &k, &stamp); },
       [&](const mxfKey &k) {
         // Year 2024 is stored as two bytes, 07 e8, and the other six fields as one byte each.
         // That makes eight bytes in the struct too, so memcmp can compare it whole.
         mxfTimestamp t;
         return mxf_get_timestamp_item(set, &k, &t) && memcmp(&t, &stamp, sizeof(t)) == 0;
       },
       {0x07, 0xe8, 2, 29, 23, 59, 58, 249}},
      {"product version",
       [&](const mxfKey &k) { return mxf_set_product_version_item(set, &k, &version); },
       [&](const mxfKey &k) {
         mxfProductVersion v;
         return mxf_get_product_version_item(set, &k, &v) && memcmp(&v, &version, sizeof(v)) == 0;
       },
       {0, 1, 0, 2, 0, 3, 0, 4, 0, 5}},
      {"video line map",
       [&](const mxfKey &k) { return mxf_set_video_line_map_item(set, &k, &lines); },
       [&](const mxfKey &k) {
         // Stored as an array and not as two bare numbers: count 2, element length 4, then 21 and
         // 584 (0x248), 16 bytes in all.
         mxfVideoLineMap v;
         return mxf_get_video_line_map_item(set, &k, &v) && v.first == 21 && v.second == 584;
       },
       {0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 21, 0, 0, 0x02, 0x48}},
      {"J2K extended capabilities",
       [&](const mxfKey &k) { return mxf_set_j2k_ext_capabilities_item(set, &k, &caps); },
       [&](const mxfKey &k) {
         // c starts with undefined content, so Ccap[2] reading as zero shows that the reader
         // clears entries that have no bit in Pcap.
         mxfJ2KExtendedCapabilities c;
         return mxf_get_j2k_ext_capabilities_item(set, &k, &c) && c.Pcap == caps.Pcap && c.Ccap[0] == 0x1234 &&
                c.Ccap[1] == 0xabcd && c.Ccap[2] == 0;
       },
       {0x00, 0x02, 0x00, 0x01, 0x12, 0x34, 0xab, 0xcd}},
      {"RIFF chunk id",
       [&](const mxfKey &k) { return mxf_set_riff_chunk_id_type_item(set, &k, &chunk); },
       [&](const mxfKey &k) {
         // The id is four characters without a null, hence memcmp and not a string comparison.
         mxfRIFFChunkIDType c;
         return mxf_get_riff_chunk_id_type_item(set, &k, &c) && memcmp(c.id, "bext", 4) == 0;
       },
       {'b', 'e', 'x', 't'}},
      {"three colour primaries",
       [&](const mxfKey &k) { return mxf_set_three_color_primaries_item(set, &k, &primaries); },
       [&](const mxfKey &k) {
         mxfThreeColorPrimaries p;
         return mxf_get_three_color_primaries_item(set, &k, &p) && p.primaries[0].x == 0x8000 &&
                p.primaries[2].x == 0xffff && p.primaries[1].y == 2;
       },
       {0x80, 0x00, 0x40, 0x00, 0, 1, 0, 2, 0xff, 0xff, 0, 0}},
      {"RGBA layout",
       [&](const mxfKey &k) { return mxf_set_rgba_layout_item(set, &k, &layout); },
       [&](const mxfKey &k) {
         mxfRGBALayout l;
         return mxf_get_rgba_layout_item(set, &k, &l) && mxf_equals_rgba_layout(&l, &layout);
       },
       {'R', 8, 'G', 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"int64",
       [&](const mxfKey &k) { return mxf_set_int64_item(set, &k, -2); },
       [&](const mxfKey &k) {
         // Written through the int64 setter and read through the position getter: both use the
         // same eight-byte two's complement form, in which -2 ends in fe.
         int64_t v;
         return mxf_get_position_item(set, &k, &v) && v == -2;
       },
       {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe}},
      {"umid", [&](const mxfKey &k) { return mxf_set_umid_item(set, &k, &umid); },
       [&](const mxfKey &k) {
         mxfUMID u;
         return mxf_get_umid_item(set, &k, &u) && mxf_equals_umid(&u, &umid);
       },
       Bytes(&umid.octet0, &umid.octet0 + 32)},
  };
  // All rows share one key, whatever its declared type, because the setters and getters do not
  // compare the value type with the data model. Each row overwrites the value, and so also the
  // length, left by the row before.
  const mxfKey &key = MXF_ITEM_K(GenericPictureEssenceDescriptor, AspectRatio);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.set(key));
    EXPECT_EQ(c.stored, ItemBytes(set, key));
    EXPECT_TRUE(c.getBack(key));
  }
}

TEST_F(HeaderMetadata, J2KExtendedCapabilitiesOfTheWrongLengthAreRefused) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(JPEG2000SubDescriptor));
  const mxfKey &key = MXF_ITEM_K(JPEG2000SubDescriptor, J2KExtendedCapabilities);
  // Each row breaks a different check. Pcap 3 has two bits and needs four bytes of Ccap, but two
  // follow, so the second read finds too few. Pcap 1 needs two bytes and four follow, leaving two
  // over. Three bytes cannot even hold Pcap.
  struct Case {
    Bytes stored;
    const char *expression;
  } cases[] = {
      {{0, 0, 0, 3, 0x12, 0x34}, "rem_len >= 2"},
      {{0, 0, 0, 1, 0x12, 0x34, 0x56, 0x78}, "rem_len == 0"},
      {{0, 0, 1}, "length >= 4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    // The raw setter takes the bytes as they are, which is how a malformed value gets into the
    // item at all.
    ASSERT_TRUE(mxf_set_item(set, &key, c.stored.data(), (uint16_t)c.stored.size()));
    LogCapture log;
    mxfJ2KExtendedCapabilities caps;
    // Must survive the failed call: Pcap is written to the output only when the value has been
    // accepted. The content of Ccap after a failure is not checked.
    caps.Pcap = 77;
    EXPECT_FALSE(mxf_get_j2k_ext_capabilities_item(set, &key, &caps));
    EXPECT_EQ(77, caps.Pcap);
    // One refusal gives two messages: the first from the function that decodes the value, the
    // second from the item getter that called it, each naming its own file.
    EXPECT_TRUE(log.Has(Failed(c.expression, VALUES_FILE)));
    EXPECT_TRUE(log.Has(Failed("mxf_get_j2k_ext_capabilities(item->value, item->length, value)", TEST_FILE)));
  }
}

TEST_F(HeaderMetadata, RemoveAndCloneItems) {
  MXFMetadataSet *a = NewSet(MXF_SET_K(Identification));
  MXFMetadataSet *b = NewSet(MXF_SET_K(Identification));
  const mxfKey &key = MXF_ITEM_K(Identification, ProductUID);
  mxfUUID uid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_TRUE(mxf_set_uuid_item(a, &key, &uid));
  ASSERT_TRUE(mxf_clone_item(a, &key, b));
  EXPECT_EQ(ItemBytes(a, key), ItemBytes(b, key));

  MXFMetadataItem *item = nullptr;
  // Removal hands the item to the caller and clears its link to the set, so it has to be freed
  // here. A second removal finds nothing and returns false.
  ASSERT_TRUE(mxf_remove_item(a, &key, &item));
  EXPECT_EQ(nullptr, item->set);
  EXPECT_FALSE(mxf_have_item(a, &key));
  mxf_free_item(&item);
  EXPECT_EQ(nullptr, item);
  EXPECT_FALSE(mxf_remove_item(a, &key, &item));

  LogCapture log;
  // Cloning from a set that lacks the item is logged as an error, even though b holds its own copy
  // of that item by now.
  EXPECT_FALSE(mxf_clone_item(a, &key, b));
  EXPECT_TRUE(log.Has("'mxf_get_item(sourceSet, itemKey, &sourceItem)' for item key", MXF_ELOG));
}

// Lists the tags in list order, so that one comparison covers both which items are present and how
// they are ordered.
std::vector<uint16_t> ItemTags(MXFMetadataSet *set) {
  std::vector<uint16_t> tags;
  for (size_t i = 0; i < mxf_get_list_length(&set->items); i++)
    tags.push_back(static_cast<MXFMetadataItem *>(mxf_get_list_element(&set->items, i))->tag);
  return tags;
}

// Items live in one block with their list element: removals from any place keep the list whole,
// and items appended afterwards go last.
TEST_F(HeaderMetadata, RemovingItemsKeepsTheOthersInOrder) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Identification));
  const mxfKey &uid = MXF_ITEM_K(InterchangeObject, InstanceUID);
  const mxfKey &product = MXF_ITEM_K(Identification, ProductUID);
  const mxfKey &name = MXF_ITEM_K(Identification, ProductName);
  const mxfKey &company = MXF_ITEM_K(Identification, CompanyName);
  // 43 characters and a null take 88 bytes as 16-bit units, well over the 32 that fit in the item.
  // Removing and freeing this one therefore covers a value with a separate buffer as well.
  const mxfUTF16Char longName[] = L"a name that does not fit in the item itself";
  ASSERT_TRUE(mxf_set_uuid_item(set, &product, &set->instanceUID));
  ASSERT_TRUE(mxf_set_utf16string_item(set, &name, longName));
  ASSERT_TRUE(mxf_set_utf16string_item(set, &company, L"c"));
  EXPECT_EQ((std::vector<uint16_t>{0x3c0a, 0x3c05, 0x3c02, 0x3c01}), ItemTags(set));

  struct Case {
    const mxfKey *key;
    std::vector<uint16_t> left;
  };
  // The rows build on each other and are placed so that the removals hit the middle of the list
  // (ProductName), then its end (CompanyName), then its front (InstanceUID). Reordering them would
  // lose one of these cases.
  const Case cases[] = {{&name, {0x3c0a, 0x3c05, 0x3c01}}, {&company, {0x3c0a, 0x3c05}}, {&uid, {0x3c05}}};
  for (const Case &c : cases) {
    MXFMetadataItem *item = nullptr;
    ASSERT_TRUE(mxf_remove_item(set, c.key, &item));
    EXPECT_TRUE(mxf_equals_key(&item->key, c.key));
    mxf_free_item(&item);
    EXPECT_EQ(c.left, ItemTags(set));
    // Reads the last element by the list's own end pointer, which a walk from the front would not
    // show to be stale.
    EXPECT_EQ(c.left.back(), static_cast<MXFMetadataItem *>(mxf_get_last_list_element(&set->items))->tag);
  }
  // ProductName was second to last before it was removed. Set again, it becomes a new item at the
  // end and does not return to its old place.
  ASSERT_TRUE(mxf_set_utf16string_item(set, &name, longName));
  EXPECT_EQ((std::vector<uint16_t>{0x3c05, 0x3c02}), ItemTags(set));
  MXFMetadataItem *item = nullptr;
  for (const mxfKey *key : {&product, &name}) {
    ASSERT_TRUE(mxf_remove_item(set, key, &item));
    mxf_free_item(&item);
  }
  // An emptied list must have no first and no last element left; the append that follows then has
  // to set both again.
  EXPECT_EQ(0u, mxf_get_list_length(&set->items));
  EXPECT_EQ(nullptr, mxf_get_first_list_element(&set->items));
  EXPECT_EQ(nullptr, mxf_get_last_list_element(&set->items));
  ASSERT_TRUE(mxf_set_utf16string_item(set, &company, L"c"));
  EXPECT_EQ((std::vector<uint16_t>{0x3c01}), ItemTags(set));
}

TEST_F(HeaderMetadata, RegisterSetItemsNearestFirst) {
  ASSERT_TRUE(mxf_register_set_items(hm_, &MXF_SET_K(Preface)));
  MXFPrimerPackEntry *first = static_cast<MXFPrimerPackEntry *>(mxf_get_first_list_element(&hm_->primerPack->entries));
  // Registration goes from the class itself up through its parents, so Preface's own items come
  // first and those of InterchangeObject last.
  EXPECT_EQ(0x3b02, first->localTag);  // Preface's own LastModifiedDate
  MXFPrimerPackEntry *last = static_cast<MXFPrimerPackEntry *>(mxf_get_last_list_element(&hm_->primerPack->entries));
  EXPECT_EQ(0x0102, last->localTag);  // InterchangeObject's GenerationUID
  uint16_t tag;
  ASSERT_TRUE(mxf_get_item_tag(hm_->primerPack, &MXF_ITEM_K(Preface, IsRIPPresent), &tag));
  // An item without a tag of its own is registered along with the rest and gets the first dynamic
  // tag.
  EXPECT_EQ(0xffff, tag);

  LogCapture log;
  mxfKey unknown = {};
  EXPECT_FALSE(mxf_register_item(hm_, &unknown));
  EXPECT_TRUE(log.Has(Failed("mxf_find_item_def(headerMetadata->dataModel, key, &itemDef)", TEST_FILE)));
}

/* Strings --------------------------------------------------------------------------------------- */

TEST_F(HeaderMetadata, UTF16Strings) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Identification));
  const mxfKey &key = MXF_ITEM_K(Identification, CompanyName);

  ASSERT_TRUE(mxf_set_utf16string_item(set, &key, L"abc"));
  EXPECT_EQ((Bytes{0, 'a', 0, 'b', 0, 'c', 0, 0}), ItemBytes(set, key));
  uint16_t size = 0;
  ASSERT_TRUE(mxf_get_utf16string_item_size(set, &key, &size));
  // The size counts characters and not bytes, and includes the null: it is the number of elements
  // that the reader's output buffer needs.
  EXPECT_EQ(4, size);
  mxfUTF16Char text[8];
  ASSERT_TRUE(mxf_get_utf16string_item(set, &key, text));
  EXPECT_EQ(std::wstring(L"abc"), std::wstring(text));

  // without a null unit, and with an odd last byte
  Bytes raw = {0, 'x', 0, 'y', 0, 'z', 0x41};
  // Seven bytes are three whole units and one byte over. The odd byte is dropped and a null is
  // added on reading, so the size is 3 + 1 = 4.
  ASSERT_TRUE(mxf_set_item(set, &key, raw.data(), (uint16_t)raw.size()));
  ASSERT_TRUE(mxf_get_utf16string_item_size(set, &key, &size));
  EXPECT_EQ(4, size);
  ASSERT_TRUE(mxf_get_utf16string_item(set, &key, text));
  EXPECT_EQ(std::wstring(L"xyz"), std::wstring(text));
  // A single byte holds no whole unit, which leaves only the null that the reader adds.
  ASSERT_TRUE(mxf_set_item(set, &key, raw.data(), 1));
  ASSERT_TRUE(mxf_get_utf16string_item_size(set, &key, &size));
  EXPECT_EQ(1, size);

  // The item is 2 x 4 bytes long whatever the string: a shorter one is filled up with zero units,
  // and a longer one is cut with no null stored, as the next call shows.
  ASSERT_TRUE(mxf_set_fixed_size_utf16string_item(set, &key, L"ab", 4));
  EXPECT_EQ((Bytes{0, 'a', 0, 'b', 0, 0, 0, 0}), ItemBytes(set, key));
  ASSERT_TRUE(mxf_set_fixed_size_utf16string_item(set, &key, L"abcdef", 4));
  EXPECT_EQ((Bytes{0, 'a', 0, 'b', 0, 'c', 0, 'd'}), ItemBytes(set, key));

  // elements are stored as their low 16 bits, one unit each
  const mxfUTF16Char wide[] = {0x1f600, 0xd83d, 0};
  // 0x1f600 is stored as f6 00 and not turned into a surrogate pair; a caller that needs such a
  // pair has to pass both halves, as the second element does for one half.
  ASSERT_TRUE(mxf_set_utf16string_item(set, &key, wide));
  EXPECT_EQ((Bytes{0xf6, 0x00, 0xd8, 0x3d, 0, 0}), ItemBytes(set, key));

  // 0x7fff characters or more are cut to 0x7fff without a null
  std::wstring longText(0x8000, L'q');
  ASSERT_TRUE(mxf_set_utf16string_item(set, &key, longText.c_str()));
  Bytes stored = ItemBytes(set, key);
  // 0x7fff units of two bytes are 0xfffe bytes, the largest even length that a 16-bit item length
  // can express.
  ASSERT_EQ(0xfffeu, stored.size());
  EXPECT_EQ('q', stored.back());
  // 0x7ffe characters and the null make exactly 0x7fff units, so this is the longest string that
  // keeps its null. The stored size equals that of the cut string above, and only the last byte
  // differs.
  std::wstring justFits(0x7ffe, L'q');
  ASSERT_TRUE(mxf_set_utf16string_item(set, &key, justFits.c_str()));
  stored = ItemBytes(set, key);
  ASSERT_EQ(0xfffeu, stored.size());
  EXPECT_EQ(0, stored.back());

  LogCapture log;
  // 0x8000 units would take 65536 bytes. Here the caller fixed the size, so the call is refused
  // instead of cutting the value.
  EXPECT_FALSE(mxf_set_fixed_size_utf16string_item(set, &key, L"a", 0x8000));
  EXPECT_TRUE(log.Has(Failed("size <= MAX_ITEM_VALUE_LEN / 2", TEST_FILE)));
}

// The value-level form writes exactly 2 x size bytes: the string with its null and zero units
// when it fits, else its first size characters; the bytes after them are left alone.
TEST(ItemValues, FixedSizeUTF16StringValue) {
  // Covers a string shorter than the size, one that fills it exactly and so loses its null, a
  // longer one, an empty one, and size 0, where nothing at all may be written.
  struct Case {
    const mxfUTF16Char *value;
    uint16_t size;
    Bytes expected;
  } cases[] = {
      {L"ab", 4, {0, 'a', 0, 'b', 0, 0, 0, 0, 0xee, 0xee}},
      {L"abcd", 4, {0, 'a', 0, 'b', 0, 'c', 0, 'd', 0xee, 0xee}},
      {L"abcdef", 4, {0, 'a', 0, 'b', 0, 'c', 0, 'd', 0xee, 0xee}},
      {L"", 1, {0, 0, 0xee, 0xee}},
      {L"ab", 0, {0xee, 0xee}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    // Two guard bytes follow the 2 x size bytes of the value. They must still be ee afterwards,
    // which catches a null written past the end, as for "abcd" with size 4.
    Bytes value(2 * (size_t)c.size + 2, 0xee);
    mxf_set_fixed_size_utf16string(c.value, c.size, value.data());
    EXPECT_EQ(c.expected, value);
  }
}

TEST_F(HeaderMetadata, ByteStrings) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(MCALabelSubDescriptor));
  const mxfKey &key = MXF_ITEM_K(MCALabelSubDescriptor, RFC5646SpokenLanguage);

  ASSERT_TRUE(mxf_set_iso7string_item(set, &key, "en"));
  EXPECT_EQ((Bytes{'e', 'n', 0}), ItemBytes(set, key));
  uint32_t size = 0;
  ASSERT_TRUE(mxf_get_iso7string_item_size(set, &key, &size));
  // Two characters and the stored null.
  EXPECT_EQ(3u, size);

  // The null comes before the end of the value: reading stops there, so the size is 3 and the
  // trailing x is ignored. Storing only the first two bytes further down gives a value without a
  // null, which the reader has to add.
  Bytes raw = {'d', 'e', 0, 'x'};
  ASSERT_TRUE(mxf_set_item(set, &key, raw.data(), (uint16_t)raw.size()));
  ASSERT_TRUE(mxf_get_utf8string_item_size(set, &key, &size));
  EXPECT_EQ(3u, size);
  char text[8];
  ASSERT_TRUE(mxf_get_utf8string_item(set, &key, text));
  EXPECT_STREQ("de", text);
  ASSERT_TRUE(mxf_set_item(set, &key, raw.data(), 2));
  ASSERT_TRUE(mxf_get_iso7string_item(set, &key, text));
  EXPECT_STREQ("de", text);

  // 65535 bytes or more are cut to 65535 without a null; such a value reads back with an
  // appended null, so its size needs more than 16 bits
  std::string longText(70000, 'z');
  ASSERT_TRUE(mxf_set_utf8string_item(set, &key, longText.c_str()));
  EXPECT_EQ(0xffffu, ItemBytes(set, key).size());
  ASSERT_TRUE(mxf_get_utf8string_item_size(set, &key, &size));
  EXPECT_EQ(0x10000u, size);
  // The buffer is sized from the getter, 65535 bytes and the added null. Sizing it from the item
  // length would leave it one byte short.
  std::vector<char> all(size);
  ASSERT_TRUE(mxf_get_utf8string_item(set, &key, all.data()));
  EXPECT_EQ(std::string(0xffff, 'z'), std::string(all.data()));
}

/* Arrays ---------------------------------------------------------------------------------------- */

TEST_F(HeaderMetadata, StrongReferenceArraysGrowInOrder) {
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  MXFMetadataSet *t1 = NewSet(MXF_SET_K(Track));
  MXFMetadataSet *t2 = NewSet(MXF_SET_K(Track));
  const mxfKey &key = MXF_ITEM_K(GenericPackage, Tracks);
  // The first call creates the array item, the second grows it. A reference is stored as the
  // instance UID of its target, hence an element length of 16.
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &key, t1));
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &key, t2));
  Bytes expected = {0, 0, 0, 2, 0, 0, 0, 16};
  AppendId(&expected, t1->instanceUID);
  AppendId(&expected, t2->instanceUID);
  EXPECT_EQ(expected, ItemBytes(package, key));

  uint32_t count = 0, elementLen = 0;
  ASSERT_TRUE(mxf_get_array_item_count(package, &key, &count));
  ASSERT_TRUE(mxf_get_array_item_element_len(package, &key, &elementLen));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(16u, elementLen);
  uint8_t *element = nullptr;
  ASSERT_TRUE(mxf_get_array_item_element(package, &key, 1, &element));
  MXFMetadataSet *target = nullptr;
  // Turns the 16 raw bytes back into a set by looking the UID up in hm_; the array itself holds no
  // pointers.
  ASSERT_TRUE(mxf_get_strongref(hm_, element, &target));
  EXPECT_EQ(t2, target);

  MXFArrayItemIterator iter;
  ASSERT_TRUE(mxf_initialise_array_item_iterator(package, &key, &iter));
  std::vector<MXFMetadataSet *> targets;
  uint8_t *value;
  uint32_t length;
  while (mxf_next_array_item_element(&iter, &value, &length)) {
    EXPECT_EQ(16u, length);
    ASSERT_TRUE(mxf_get_strongref(hm_, value, &target));
    targets.push_back(target);
  }
  EXPECT_EQ((std::vector<MXFMetadataSet *>{t1, t2}), targets);

  LogCapture log;
  // With two elements, index 2 is the first one out of range.
  EXPECT_FALSE(mxf_get_array_item_element(package, &key, 2, &element));
  EXPECT_TRUE(log.Has(Failed("index < count", TEST_FILE)));
  log.Clear();
  uint8_t *elements;
  // The element length is a property of the whole array, so growing by elements of 4 bytes is
  // refused while the header says 16.
  EXPECT_FALSE(mxf_grow_array_item(package, &key, 4, 1, &elements));
  EXPECT_TRUE(log.Has(Failed("elementLen == existElementLen", TEST_FILE)));

  // count 0 leaves the empty header
  ASSERT_TRUE(mxf_grow_array_item(package, &key, 16, 0, &elements));
  EXPECT_EQ(nullptr, elements);
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 16}), ItemBytes(package, key));
  // Unlike growing, setting an empty array may change the element length, here from 16 to 4.
  ASSERT_TRUE(mxf_set_empty_array_item(package, &key, 4));
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 4}), ItemBytes(package, key));
  ASSERT_TRUE(mxf_initialise_array_item_iterator(package, &key, &iter));
  EXPECT_FALSE(mxf_next_array_item_element(&iter, &value, &length));
}

TEST_F(HeaderMetadata, ArrayLimitsAt4095And4096SixteenByteElements) {
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  const mxfKey &key = MXF_ITEM_K(GenericPackage, Tracks);
  uint8_t *elements = nullptr;
  // 8 + 4095 x 16 = 65528 bytes still fits under 65536. One more element would make 65544, which
  // is why the growth below fails.
  ASSERT_TRUE(mxf_alloc_array_item_elements(package, &key, 16, 4095, &elements));
  EXPECT_EQ(65528u, ItemBytes(package, key).size());
  MXFMetadataItem *item = nullptr;
  ASSERT_TRUE(mxf_get_item(package, &key, &item));
  // The caller gets the address of the first element, just after the 8-byte header.
  EXPECT_EQ(item->value + 8, elements);

  // growing past the limit
  LogCapture log;
  EXPECT_FALSE(mxf_grow_array_item(package, &key, 16, 1, &elements));
  EXPECT_TRUE(log.Has(Failed("8 + arrayLen * elementLen < 65536", TEST_FILE)));

  // The last two rows would pass a product taken in 32 bits: 0x10000 squared gives 0 there and
  // 0xffffffff squared gives 1. They are refused only because the size is worked out in 64 bits.
  struct Case {
    uint32_t elementLen;
    uint32_t count;
  } refused[] = {
      {16, 4096},
      // 2^16 x 2^16 is 0 in 32 bits
      {0x10000, 0x10000},
      {0xffffffff, 0xffffffff},
  };
  for (const Case &c : refused) {
    log.Clear();
    EXPECT_FALSE(mxf_alloc_array_item_elements(package, &key, c.elementLen, c.count, &elements));
    EXPECT_TRUE(log.Has(Failed("8 + count * elementLen < 65536", TEST_FILE)));
    // A refused allocation must leave the earlier value of 65528 bytes as it was.
    EXPECT_EQ(65528u, ItemBytes(package, key).size());
  }

  ASSERT_TRUE(mxf_alloc_array_item_elements(package, &key, 16, 0, &elements));
  EXPECT_EQ(nullptr, elements);
  EXPECT_EQ((Bytes{0, 0, 0, 0, 0, 0, 0, 16}), ItemBytes(package, key));

  // an existing value whose length disagrees with its header is not grown
  Bytes bad = {0, 0, 0, 3, 0, 0, 0, 16};
  // The header claims three elements of 16 bytes, 56 bytes with the header itself, but the value
  // is only 8 long.
  ASSERT_TRUE(mxf_set_item(package, &key, bad.data(), (uint16_t)bad.size()));
  log.Clear();
  EXPECT_FALSE(mxf_grow_array_item(package, &key, 16, 1, &elements));
  EXPECT_TRUE(log.Has(Failed("newItem->length == 8 + arrayLen * existElementLen", TEST_FILE)));
  // With six bytes not even the header is whole, so growing and counting must both fail before
  // they read it.
  ASSERT_TRUE(mxf_set_item(package, &key, bad.data(), 6));
  log.Clear();
  EXPECT_FALSE(mxf_grow_array_item(package, &key, 16, 1, &elements));
  EXPECT_TRUE(log.Has(Failed("newItem->length >= 8", TEST_FILE)));
  uint32_t count;
  EXPECT_FALSE(mxf_get_array_item_count(package, &key, &count));
  EXPECT_TRUE(log.Has(Failed("item->length >= 8", TEST_FILE)));
}

TEST_F(HeaderMetadata, ArrayHeaderClaimingMoreThanTheValueHolds) {
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  const mxfKey &key = MXF_ITEM_K(GenericPackage, Tracks);
  // All values here are 40 bytes long, header included, so 32 bytes remain for elements: two of
  // 16, none of 0x10000, or four of 8. wholeElements is that number, whatever count claims.
  struct Case {
    uint32_t count;
    uint32_t elementLen;
    size_t wholeElements;
  } cases[] = {
      {5, 16, 2}, {0xffffffff, 0x10000, 0}, {0x20000000, 8, 4},  // 8 x 2^29 is 0 in 32 bits
  };
  for (const Case &c : cases) {
    Bytes value;
    AppendBE(&value, c.count, 4);
    AppendBE(&value, c.elementLen, 4);
    value.resize(8 + 32, 0x11);
    ASSERT_TRUE(mxf_set_item(package, &key, value.data(), (uint16_t)value.size()));

    uint32_t count = 0;
    // The count getter passes on the number in the header without comparing it with the length, so
    // a caller cannot use it to bound direct access to the bytes.
    ASSERT_TRUE(mxf_get_array_item_count(package, &key, &count));
    EXPECT_EQ(c.count, count);
    LogCapture log;
    uint8_t *element = nullptr;
    for (uint32_t i = 0; i < c.wholeElements; i++) EXPECT_TRUE(mxf_get_array_item_element(package, &key, i, &element));
    // This index is still below the claimed count, so it gets past the index check and is stopped
    // by the length. In the first row index 2 would end at 8 + 3 x 16 = 56, beyond 40.
    EXPECT_FALSE(mxf_get_array_item_element(package, &key, (uint32_t)c.wholeElements, &element));
    EXPECT_TRUE(log.Has(Failed("ARRAY_HEADER_LEN + ((uint64_t)index + 1) * elementLen <= item->length", TEST_FILE)));

    MXFMetadataItem *item = nullptr;
    ASSERT_TRUE(mxf_get_item(package, &key, &item));
    MXFArrayItemIterator iter;
    ASSERT_TRUE(mxf_initialise_array_item_iterator(package, &key, &iter));
    size_t delivered = 0;
    uint32_t length;
    while (mxf_next_array_item_element(&iter, &element, &length)) {
      // Compares ends, not starts, so an element that begins inside the value but runs past it is
      // caught too.
      EXPECT_LE(element + length, item->value + item->length);
      delivered++;
    }
    EXPECT_EQ(c.wholeElements, delivered);
  }

  // zero-length elements are never delivered, however many the header claims
  Bytes zeroLength = {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0};
  // Elements of length zero would fit without limit, so the length check alone would let the
  // iterator go round 0xffffffff times. It has to stop on the zero length itself.
  ASSERT_TRUE(mxf_set_item(package, &key, zeroLength.data(), 8));
  MXFArrayItemIterator iter;
  ASSERT_TRUE(mxf_initialise_array_item_iterator(package, &key, &iter));
  uint8_t *element;
  uint32_t length;
  EXPECT_FALSE(mxf_next_array_item_element(&iter, &element, &length));
}

/* References ------------------------------------------------------------------------------------ */

TEST_F(HeaderMetadata, ReferencesFoundAndMissing) {
  MXFMetadataSet *preface = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *storage = NewSet(MXF_SET_K(ContentStorage));
  const mxfKey &key = MXF_ITEM_K(Preface, ContentStorage);
  ASSERT_TRUE(mxf_set_strongref_item(preface, &key, storage));
  // The weak reference points at a ContentStorage set, although the item is meant for a package:
  // only the UID is stored, and the class of the target is not examined.
  ASSERT_TRUE(mxf_set_weakref_item(preface, &MXF_ITEM_K(Preface, PrimaryPackage), storage));
  MXFMetadataSet *target = nullptr;
  ASSERT_TRUE(mxf_get_strongref_item(preface, &key, &target));
  EXPECT_EQ(storage, target);
  ASSERT_TRUE(mxf_get_weakref_item_light(preface, &MXF_ITEM_K(Preface, PrimaryPackage), &target));
  EXPECT_EQ(storage, target);

  // The references in preface stay behind and still hold the UID, which now leads nowhere.
  ASSERT_TRUE(mxf_remove_set(hm_, storage));
  {
    LogCapture log;
    target = nullptr;
    // The light form is for references that may be unresolved: it fails just like the plain form,
    // but without logging.
    EXPECT_FALSE(mxf_get_strongref_item_light(preface, &key, &target));
    EXPECT_TRUE(log.Empty());
    EXPECT_FALSE(mxf_get_strongref_item(preface, &key, &target));
    EXPECT_TRUE(log.Has(Failed("mxf_dereference(set->headerMetadata, &uuidValue, value)", TEST_FILE)));
    log.Clear();
    MXFListIterator iter;
    mxf_initialise_sets_iter(hm_, &iter);
    // The form that takes an iterator searches from the iterator's position, and reports a missing
    // target under its own message.
    EXPECT_FALSE(mxf_get_weakref_item_s(&iter, preface, &MXF_ITEM_K(Preface, PrimaryPackage), &target));
    EXPECT_TRUE(log.Has(Failed("mxf_dereference_s(set->headerMetadata, setsIter, &uuidValue, value)", TEST_FILE)));
    EXPECT_EQ(nullptr, target);
    // a set outside any header metadata resolves nothing
    log.Clear();
    // The InstanceUID item went along with the removed set and can still be read. What is absent
    // is a header metadata object to look the UID up in.
    EXPECT_FALSE(mxf_get_strongref_item(storage, &MXF_ITEM_K(InterchangeObject, InstanceUID), &target));
    EXPECT_TRUE(log.Has(Failed("set->headerMetadata != NULL", TEST_FILE)));
    // nor can its items be set
    log.Clear();
    // Setting needs one as well, since the primer pack and the data model that give an item its
    // tag are reached through it.
    EXPECT_FALSE(mxf_set_uint32_item(storage, &MXF_ITEM_K(Preface, ObjectModelVersion), 1));
    EXPECT_TRUE(log.Has(Failed("headerMetadata != NULL", TEST_FILE)));
  }
  // Removed above and not added back, so it is the test's to free.
  mxf_free_set(&storage);
}

// The iterator search as a plain walk over the list, to compare the indexed search with.
bool ReferenceSearch(MXFHeaderMetadata *hm, MXFListIterator *iter, const mxfUUID &uuid, MXFMetadataSet **set) {
  // A search that finds nothing must give the iterator back as it was; one that succeeds leaves it
  // on the set found.
  MXFListIterator saved = *iter;
  size_t noted = iter->index;
  // An iterator that stands on no set has null data, hence the check before the comparison.
  auto test = [&](void *data) {
    MXFMetadataSet *candidate = static_cast<MXFMetadataSet *>(data);
    if (candidate && mxf_equals_uuid(&candidate->instanceUID, &uuid)) {
      *set = candidate;
      return true;
    }
    return false;
  };
  // The set the iterator stands on is tried first, then those after it, and last those from the
  // front up to the starting index. With six sets and a start at index 3 the order is 3, 4, 5, 0,
  // 1, 2, so with a repeated UID the start decides which set is found.
  if (test(iter->data)) return true;
  while (mxf_next_list_iter_element(iter))
    if (test(iter->data)) return true;
  mxf_initialise_list_iter(iter, &hm->sets);
  // MXF_LIST_NPOS as the noted index means there was no position to stop at, so the second walk
  // covers the whole list.
  while (mxf_next_list_iter_element(iter) && (noted == MXF_LIST_NPOS || iter->index < noted))
    if (test(iter->data)) return true;
  *iter = saved;
  return false;
}

TEST_F(HeaderMetadata, IteratorSearchMatchesTheListWalkWithRepeatedUIDs) {
  // sets read from a file may repeat an instance UID: a, b, a', c, b', with a removal and a
  // re-addition in between so that positions shift
  std::vector<MXFMetadataSet *> sets;
  for (int i = 0; i < 6; i++) sets.push_back(NewSet(MXF_SET_K(Track)));
  // The UIDs are changed in the structs only, after the sets were added; hm_ is not told, and the
  // InstanceUID items keep their old values.
  sets[2]->instanceUID = sets[0]->instanceUID;
  sets[5]->instanceUID = sets[1]->instanceUID;
  ASSERT_TRUE(mxf_remove_set(hm_, sets[3]));
  ASSERT_TRUE(mxf_add_set(hm_, sets[3]));  // now a, b, a', c2, b', c
  // In order: the UID shared by a and a', the one shared by b and b', those of c and c2, which
  // occur once, and one meant to match no set.
  std::vector<mxfUUID> uuids = {sets[0]->instanceUID, sets[1]->instanceUID, sets[3]->instanceUID, sets[4]->instanceUID,
                                mxfUUID{0x99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
  size_t n = mxf_get_list_length(&hm_->sets);

  MXFMetadataSet *found = nullptr;
  // Without an iterator there is no starting point, so a repeated UID resolves to the first set in
  // list order.
  ASSERT_TRUE(mxf_dereference(hm_, &uuids[0], &found));
  EXPECT_EQ(sets[0], found);

  // every iterator state: fresh, standing on each set, placed before each set, past the end
  std::vector<std::function<void(MXFListIterator *)>> starts;
  // Kept as functions because each comparison needs two iterators brought into the same state
  // separately, one for each search.
  starts.push_back([&](MXFListIterator *it) { mxf_initialise_sets_iter(hm_, it); });
  for (size_t i = 0; i < n; i++) {
    // i is captured by value, since these functions run after the loop that made them has ended.
    // Stepping i + 1 times from a fresh iterator leaves it standing on set i.
    starts.push_back([&, i](MXFListIterator *it) {
      mxf_initialise_sets_iter(hm_, it);
      for (size_t k = 0; k <= i; k++) mxf_next_list_iter_element(it);
    });
    starts.push_back([&, i](MXFListIterator *it) { mxf_initialise_list_iter_at(it, &hm_->sets, i); });
  }
  starts.push_back([&](MXFListIterator *it) {
    mxf_initialise_sets_iter(hm_, it);
    while (mxf_next_list_iter_element(it)) {
    }
  });

  for (size_t s = 0; s < starts.size(); s++) {
    for (size_t u = 0; u < uuids.size(); u++) {
      SCOPED_TRACE(testing::Message() << "start " << s << " uuid " << u);
      // With six sets there are 14 starting states, and with five UIDs 70 pairs. a goes through
      // the library's search, b through the plain walk.
      MXFListIterator a, b;
      starts[s](&a);
      starts[s](&b);
      MXFMetadataSet *fa = nullptr, *fb = nullptr;
      int ra = mxf_dereference_s(hm_, &a, &uuids[u], &fa);
      bool rb = ReferenceSearch(hm_, &b, uuids[u], &fb);
      ASSERT_EQ(rb, ra != 0);
      EXPECT_EQ(fb, fa);
      // The iterators must agree in full and not just on the set found, because the next search
      // starts from where this one ended. For a UID that is not there, this checks that the
      // original state was restored.
      EXPECT_EQ(b.index, a.index);
      EXPECT_EQ(b.data, a.data);
      EXPECT_EQ(b.nextElement, a.nextElement);
    }
  }
}

}  // namespace
