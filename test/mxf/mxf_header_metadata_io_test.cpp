/*
 * Tests the writing and reading of MXF header metadata by comparing bytes, sets and logged
 * messages. Builders at the top make primer packs, sets and fill as raw bytes, some with lengths
 * that are wrong on purpose. The fixture reads such a region into read_, which is separate from
 * hm_, the header metadata that the write cases fill. The key and length of the first KLV are read
 * before the reader is called, because it takes them as arguments. The last cases damage a written
 * header at random and round-trip a file made by an outside tool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_set_cloning.h"
#include "mxf/mxf_set_validation.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/header_metadata_test_util.h"
#include "test/support/test_util.h"

using namespace hm_test;

namespace {

// Logged messages name the source file they come from. Failed() is given the text of the check as
// it stands in that source, so rewording a check there changes what these cases must expect.
const char TEST_FILE[] = "mxf/mxf_header_metadata_io.cpp";
const char SETS_FILE[] = "mxf/mxf_header_metadata.cpp";

// One local set item. SetKLV takes the 2-byte item length from the size of value, so a wrong item
// length has to be patched into the bytes afterwards.
struct TestItem {
  uint16_t tag;
  Bytes value;
};

// A local set KLV with a 4-byte length.
Bytes SetKLV(const mxfKey &key, const std::vector<TestItem> &items, int64_t lengthDelta = 0) {
  Bytes value;
  for (const TestItem &item : items) {
    AppendBE(&value, item.tag, 2);
    AppendBE(&value, item.value.size(), 2);
    Append(&value, item.value);
  }
  Bytes klv;
  AppendId(&klv, key);
  // 0x83 announces three length bytes, which makes key and length 20 bytes together; several
  // offsets below count on that.
  klv.push_back(0x83);
  // lengthDelta alters only the length that the set claims, not the bytes that follow. A value of
  // 20 bytes with a delta of -1 claims 19 and still carries 20.
  AppendBE(&klv, (uint64_t)((int64_t)value.size() + lengthDelta), 3);
  Append(&klv, value);
  return klv;
}

// A 16-byte instance UID that differs from the others only in its last byte, so a case can tell
// its sets apart by one small number.
Bytes Uid(uint8_t n) {
  Bytes uid(16, 0);
  uid[0] = 0xc0;
  uid[15] = n;
  return uid;
}

// The value is an entry count, the entry size of 18 (a 2-byte tag and a 16-byte key) and the
// entries. One entry gives a length of 26 and a KLV of 46 bytes, three give 62 and 82.
Bytes Primer(const std::vector<std::pair<uint16_t, mxfKey>> &entries) {
  Bytes klv;
  AppendId(&klv, g_PrimerPack_key);
  klv.push_back(0x83);
  AppendBE(&klv, 8 + 18 * entries.size(), 3);
  AppendBE(&klv, entries.size(), 4);
  AppendBE(&klv, 18, 4);
  for (const auto &entry : entries) {
    AppendBE(&klv, entry.first, 2);
    AppendId(&klv, entry.second);
  }
  return klv;
}

// size is that of the whole KLV: 16 bytes of key, 1 of length and zeros. It has to lie between 17
// and 144, because a single length byte holds no more than 127. Fill(40) carries a length of 23.
Bytes Fill(size_t size) {
  Bytes klv;
  AppendId(&klv, g_KLVFill_key);
  klv.push_back((uint8_t)(size - 17));
  klv.resize(size, 0);
  return klv;
}

// Adds a second header metadata, read_, as the target of reads. A failed read leaves it in place,
// so a case can look at which sets had been added before the failure.
class HeaderMetadataIO : public HeaderMetadataFixture {
 protected:
  // read_ was created on model_, so it goes before the base fixture is torn down. In cases that
  // read nothing it is still null here.
  void TearDown() override {
    mxf_free_header_metadata(&read_);
    HeaderMetadataFixture::TearDown();
  }

  // Reads a header metadata region whose first KLV is the primer pack.
  int Read(const Bytes &region, uint64_t headerByteCount, MXFReadFilter *filter = nullptr) {
    // Starting from fresh header metadata keeps the sets of an earlier read in the same case out
    // of the next count. The checks here are EXPECT and not ASSERT, because ASSERT returns without
    // a value and this method returns int.
    mxf_free_header_metadata(&read_);
    EXPECT_TRUE(mxf_create_header_metadata(&read_, model_));
    return ReadAgain(region, headerByteCount, filter);
  }
  // The same into the header metadata read_ as it is.
  int ReadAgain(const Bytes &region, uint64_t headerByteCount, MXFReadFilter *filter = nullptr) {
    MemFile file(region);
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    EXPECT_TRUE(mxf_read_kl(file, &key, &llen, &len));
    return mxf_read_filtered_header_metadata(file, filter, read_, headerByteCount, &key, llen, len);
  }

  std::vector<MXFMetadataSet *> ReadSets() { return Sets(read_); }

  // The standard region: primer, Preface, one fill KLV, Identification, ContentStorage.
  Bytes Region() {
    // The KLVs start at 0, 82, 130, 170 and 218 and the region ends at 258. The cases on the
    // header byte count depend on the ContentStorage set being last and on no bytes following it.
    Bytes region = Primer({{0x3c0a, MXF_ITEM_K(InterchangeObject, InstanceUID)},
                           {0x3b07, MXF_ITEM_K(Preface, ObjectModelVersion)},
                           {0x3c02, MXF_ITEM_K(Identification, ProductName)}});
    Append(&region, SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(1)}, {0x3b07, {0, 0, 0, 1}}}));
    Append(&region, Fill(40));
    Append(&region, SetKLV(MXF_SET_K(Identification), {{0x3c0a, Uid(2)}, {0x3c02, {0, 'k', 0, 0}}}));
    Append(&region, SetKLV(MXF_SET_K(ContentStorage), {{0x3c0a, Uid(3)}}));
    return region;
  }

  // Owned by the fixture, replaced by Read and kept by ReadAgain.
  MXFHeaderMetadata *read_ = nullptr;
};

/* Writing --------------------------------------------------------------------------------------- */

TEST_F(HeaderMetadataIO, SetsCarryAtLeastAFourByteLength) {
  // The set has two items: the InstanceUID with 4 + 16 bytes and the name with 4 + 76, together
  // 100 or 0x64. That would fit in a single length byte, yet the expected bytes have the four-byte
  // form 83 00 00 64.
  MXFMetadataSet *set = NewSet(MXF_SET_K(Identification));
  Bytes name(76, 0x41);
  ASSERT_TRUE(mxf_set_item(set, &MXF_ITEM_K(Identification, ProductName), name.data(), (uint16_t)name.size()));

  MemFile file;
  ASSERT_TRUE(mxf_write_set(file, set));
  Bytes expected;
  AppendId(&expected, MXF_SET_K(Identification));
  Append(&expected, {0x83, 0x00, 0x00, 0x64, 0x3c, 0x0a, 0x00, 0x10});
  AppendId(&expected, set->instanceUID);
  Append(&expected, {0x3c, 0x02, 0x00, 0x4c});
  Append(&expected, name);
  EXPECT_EQ(expected, file.bytes());
  EXPECT_EQ(16u + 4 + 100, mxf_get_set_size(file, set));
  // Writing marks the items as persistent, the InstanceUID that came with the set included.
  for (MXFListElement *e = set->items.elements; e; e = e->next)
    EXPECT_EQ(1, static_cast<MXFMetadataItem *>(e->data)->isPersistent);

  // a minimum length size of 4 changes nothing; a larger one wins
  MemFile four;
  mxf_file_set_min_llen(four, 4);
  ASSERT_TRUE(mxf_write_set(four, set));
  EXPECT_EQ(expected, four.bytes());
  MemFile wide;
  // Eight length bytes are 0x87 and seven bytes of value. The size function is given the same
  // file, since the size of a set depends on that file's minimum length size.
  mxf_file_set_min_llen(wide, 8);
  ASSERT_TRUE(mxf_write_set(wide, set));
  Bytes written = wide.bytes();
  EXPECT_EQ((Bytes{0x87, 0, 0, 0, 0, 0, 0, 0x64}), Bytes(written.begin() + 16, written.begin() + 24));
  EXPECT_EQ(written.size(), mxf_get_set_size(wide, set));
}

// One item goes out as local tag, 2-byte length and value, and is persistent from then on.
TEST_F(HeaderMetadataIO, WriteItemWritesTagLengthAndValue) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Identification));
  const uint8_t name[] = {0, 'k', 0, 'i', 0, 'v', 0, 0};
  ASSERT_TRUE(mxf_set_item(set, &MXF_ITEM_K(Identification, ProductName), name, sizeof(name)));
  // An item with an empty value still goes out, as its tag and a length of 0: the four bytes 3c 04
  // 00 00 at the end of the expected output.
  ASSERT_TRUE(mxf_set_item(set, &MXF_ITEM_K(Identification, VersionString), name, 0));
  MXFMetadataItem *item;
  MXFMetadataItem *empty;
  ASSERT_TRUE(mxf_get_item(set, &MXF_ITEM_K(Identification, ProductName), &item));
  ASSERT_TRUE(mxf_get_item(set, &MXF_ITEM_K(Identification, VersionString), &empty));
  EXPECT_EQ(0, item->isPersistent);

  MemFile file;
  ASSERT_TRUE(mxf_write_item(file, item));
  ASSERT_TRUE(mxf_write_item(file, empty));
  EXPECT_EQ((Bytes{0x3c, 0x02, 0x00, 0x08, 0, 'k', 0, 'i', 0, 'v', 0, 0, 0x3c, 0x04, 0x00, 0x00}), file.bytes());
  EXPECT_EQ(1, item->isPersistent);
  EXPECT_EQ(1, empty->isPersistent);
}

TEST_F(HeaderMetadataIO, FixedSpaceAllocationIsFilledOrRefused) {
  MXFMetadataSet *set = NewSet(MXF_SET_K(Identification));
  // 16 + 4 + (4 + 16) + (4 + 106) = 150 bytes
  Bytes name(106, 0x41);
  ASSERT_TRUE(mxf_set_item(set, &MXF_ITEM_K(Identification, ProductName), name.data(), (uint16_t)name.size()));
  // No file is passed here, and the size still counts a 4-byte set length.
  ASSERT_EQ(150u, mxf_get_set_size(nullptr, set));

  // The allocation covers the whole KLV and not just its value. The 50 bytes left after 150 become
  // one fill KLV: 16 of key, 1 of length and 33 zeros.
  mxf_set_fixed_set_space_allocation(set, 200);
  EXPECT_EQ(200u, mxf_get_set_size(nullptr, set));
  MemFile file;
  ASSERT_TRUE(mxf_write_set(file, set));
  Bytes written = file.bytes();
  ASSERT_EQ(200u, written.size());
  Bytes fill(written.begin() + 150, written.end());
  Bytes expectedFill;
  AppendId(&expectedFill, g_KLVFill_key);
  expectedFill.push_back(33);
  expectedFill.resize(50, 0);
  EXPECT_EQ(expectedFill, fill);

  // When the set takes up the allocation exactly, there is no fill after it.
  mxf_set_fixed_set_space_allocation(set, 150);
  MemFile exact;
  ASSERT_TRUE(mxf_write_set(exact, set));
  EXPECT_EQ(150u, exact.bytes().size());

  // 190 + 1 + 16 > 200: no room for a fill KLV
  Bytes longer(106 + 40, 0x41);
  ASSERT_TRUE(mxf_set_item(set, &MXF_ITEM_K(Identification, ProductName), longer.data(), (uint16_t)longer.size()));
  mxf_set_fixed_set_space_allocation(set, 200);
  MemFile tooBig;
  LogCapture log;
  EXPECT_FALSE(mxf_write_set(tooBig, set));
  EXPECT_TRUE(
      log.Has(Failed("setSize == set->fixedSpaceAllocation || (setSize < set->fixedSpaceAllocation && "
                     "setSize + mxf_get_min_llen(mxfFile) + mxfKey_extlen <= set->fixedSpaceAllocation)",
                     TEST_FILE)));
}

// The Identification is created before the Preface, so the order in the output can't come from the
// order of creation alone. With no Preface or with two, the write fails before a byte goes out, as
// the empty files show.
TEST_F(HeaderMetadataIO, PrefaceIsWrittenFirstAndMustBeSingle) {
  MXFMetadataSet *ident = NewSet(MXF_SET_K(Identification));
  {
    MemFile file;
    LogCapture log;
    EXPECT_FALSE(mxf_write_header_sets(file, hm_));
    EXPECT_TRUE(
        log.Has(Failed("mxf_find_singular_set_by_key(headerMetadata, &MXF_SET_K(Preface), &prefaceSet)", TEST_FILE)));
    EXPECT_TRUE(file.bytes().empty());
  }
  MXFMetadataSet *preface = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *storage = NewSet(MXF_SET_K(ContentStorage));
  MemFile file;
  ASSERT_TRUE(mxf_write_header_sets(file, hm_));
  Bytes written = file.bytes();
  MemFile input(written);
  std::vector<MXFMetadataSet *> order;
  // Walks the output KLV by KLV; the skip has to land on the next key each time. The position at
  // the end equals the size written, so nothing follows the third set.
  for (MXFMetadataSet *expected : {preface, ident, storage}) {
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    ASSERT_TRUE(mxf_read_kl(input, &key, &llen, &len));
    EXPECT_TRUE(mxf_equals_key(&key, &expected->key));
    ASSERT_TRUE(mxf_skip(input, len));
  }
  EXPECT_EQ(written.size(), input.pos());

  NewSet(MXF_SET_K(Preface));
  MemFile twice;
  LogCapture log;
  EXPECT_FALSE(mxf_write_header_sets(twice, hm_));
  EXPECT_TRUE(log.Has(Failed("mxf_get_list_length(setList) == 1", SETS_FILE)));
  EXPECT_TRUE(twice.bytes().empty());
}

// Covers static and dynamic tags, single references, arrays of references, a string, a version and
// a rational, so that the comparison after the read meets values of different shapes.
TEST_F(HeaderMetadataIO, WrittenHeaderReadsBack) {
  MXFMetadataSet *preface = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *ident = NewSet(MXF_SET_K(Identification));
  MXFMetadataSet *storage = NewSet(MXF_SET_K(ContentStorage));
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  MXFMetadataSet *track = NewSet(MXF_SET_K(Track));
  ASSERT_TRUE(mxf_set_strongref_item(preface, &MXF_ITEM_K(Preface, ContentStorage), storage));
  ASSERT_TRUE(mxf_add_array_item_strongref(preface, &MXF_ITEM_K(Preface, Identifications), ident));
  ASSERT_TRUE(mxf_set_boolean_item(preface, &MXF_ITEM_K(Preface, IsRIPPresent), 1));  // dynamic tag
  ASSERT_TRUE(mxf_set_utf16string_item(ident, &MXF_ITEM_K(Identification, ProductName), L"kiv"));
  const mxfProductVersion version = {1, 6, 0, 0, 2};
  ASSERT_TRUE(mxf_set_product_version_item(ident, &MXF_ITEM_K(Identification, ProductVersion), &version));
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), track));
  const mxfRational rate = {25, 1};
  ASSERT_TRUE(mxf_set_rational_item(track, &MXF_ITEM_K(Track, EditRate), &rate));

  MemFile file;
  // The minimum is set before anything is written, and the size is later asked of the same file,
  // so the length fields that are counted are those that were written.
  mxf_file_set_min_llen(file, 4);
  ASSERT_TRUE(mxf_write_header_primer_pack(file, hm_));
  ASSERT_TRUE(mxf_write_fill(file, 100));
  ASSERT_TRUE(mxf_write_header_sets(file, hm_));
  Bytes written = file.bytes();
  uint64_t size = 0;
  // The size covers the primer pack and the sets but not the 100 bytes of fill between them. The
  // header byte count given to the reader is the full extent, fill included.
  mxf_get_header_metadata_size(file, hm_, &size);
  EXPECT_EQ(written.size() - 100, size);

  ASSERT_TRUE(Read(written, written.size()));
  std::vector<MXFMetadataSet *> sets = ReadSets();
  ASSERT_EQ(5u, sets.size());
  // written and read with the Preface first, the others in their order
  std::vector<MXFMetadataSet *> originals = {preface, ident, storage, package, track};
  for (size_t i = 0; i < sets.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(mxf_equals_key(&sets[i]->key, &originals[i]->key));
    EXPECT_TRUE(mxf_equals_uuid(&sets[i]->instanceUID, &originals[i]->instanceUID));
    ASSERT_EQ(mxf_get_list_length(&originals[i]->items), mxf_get_list_length(&sets[i]->items));
    // Items are compared by position, so a read has to keep their order within a set as well as
    // their keys, tags and values.
    for (size_t k = 0; k < mxf_get_list_length(&sets[i]->items); k++) {
      auto *a = static_cast<MXFMetadataItem *>(mxf_get_list_element(&originals[i]->items, k));
      auto *b = static_cast<MXFMetadataItem *>(mxf_get_list_element(&sets[i]->items, k));
      EXPECT_TRUE(mxf_equals_key(&a->key, &b->key));
      EXPECT_EQ(a->tag, b->tag);
      EXPECT_EQ(Bytes(a->value, a->value + a->length), Bytes(b->value, b->value + b->length));
      EXPECT_EQ(1, b->isPersistent);
    }
  }
  MXFMetadataSet *target = nullptr;
  // The reference must resolve to the set that was read, not to the original in hm_. sets[2] is
  // the ContentStorage, third after the Preface and the Identification.
  ASSERT_TRUE(mxf_get_strongref_item(sets[0], &MXF_ITEM_K(Preface, ContentStorage), &target));
  EXPECT_EQ(sets[2], target);
  mxfUTF16Char name[8];
  ASSERT_TRUE(mxf_get_utf16string_item(sets[1], &MXF_ITEM_K(Identification, ProductName), name));
  EXPECT_EQ(std::wstring(L"kiv"), name);

  // new items after a read extend the primer pack that was read
  ASSERT_TRUE(mxf_set_uint32_item(sets[0], &MXF_ITEM_K(Preface, ObjectModelVersion), 1));
  uint16_t tag;
  // IsRIPPresent was written under a dynamic tag, 0xffff. The tag must still be the one from the
  // file after another item has been added, or the bytes read and the primer pack would disagree.
  ASSERT_TRUE(mxf_get_item_tag(read_->primerPack, &MXF_ITEM_K(Preface, IsRIPPresent), &tag));
  EXPECT_EQ(0xffff, tag);
}

/* Reading --------------------------------------------------------------------------------------- */

TEST_F(HeaderMetadataIO, HeaderByteCountMustMatchExactly) {
  Bytes region = Region();
  {
    LogCapture log;
    ASSERT_TRUE(Read(region, region.size()));
    EXPECT_EQ(3u, ReadSets().size());
    EXPECT_TRUE(log.Empty());
    uint32_t version = 0;
    ASSERT_TRUE(mxf_get_uint32_item(ReadSets()[0], &MXF_ITEM_K(Preface, ObjectModelVersion), &version));
    EXPECT_EQ(1u, version);
  }
  {
    // the last set would run past the count: refused before it is read
    LogCapture log;
    // The region is 258 bytes and the last set fills 218 to 258, so a count of 257 cuts into it.
    // The Preface and the Identification have been added by then and stay in read_ although the
    // read fails.
    EXPECT_FALSE(Read(region, region.size() - 1));
    EXPECT_TRUE(log.Has("runs past the header byte count " + std::to_string(region.size() - 1)));
    EXPECT_EQ(2u, ReadSets().size());
  }
  {
    // one byte more: the next KLV is not there
    LogCapture log;
    EXPECT_FALSE(Read(region, region.size() + 1));
    EXPECT_TRUE(log.Has(Failed("mxf_read_kl(mxfFile, &key, &llen, &len)", TEST_FILE)));
  }
  {
    LogCapture log;
    EXPECT_FALSE(Read(region, 0));
    EXPECT_TRUE(log.Has(Failed("headerByteCount != 0", TEST_FILE)));
    log.Clear();
    // The primer pack counts towards the header byte count too: its 16 + 4 + 62 = 82 bytes are
    // more than 20.
    EXPECT_FALSE(Read(region, 20));  // the primer pack itself does not fit
    EXPECT_TRUE(log.Has("KLV at header metadata offset 0 with length 62"));
  }
  {
    LogCapture log;
    Bytes notPrimer = SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(1)}});
    EXPECT_FALSE(Read(notPrimer, notPrimer.size()));
    EXPECT_TRUE(log.Has(Failed("mxf_is_primer_pack(pkey)", TEST_FILE)));
  }
}

// The only bytes after the primer pack are a fill key and its length. A refusal therefore has to
// come from comparing the length with the count, and the message must name that offset, 46, and
// the length as it was read.
TEST_F(HeaderMetadataIO, HugeLengthsFromTheFileAreRefusedBeforeSkipping) {
  struct Case {
    uint64_t len;
    uint64_t headerByteCount;
  } cases[] = {
      {(uint64_t)INT64_MAX, 100000},
      {(uint64_t)1 << 40, 100000},
      // 16 + 9 + len wraps in 64 bits; a count near the top of the range must not wrap either
      {UINT64_MAX, UINT64_MAX - 10},
      {UINT64_MAX - 20, UINT64_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.len);
    Bytes region = Primer({{0x3c0a, MXF_ITEM_K(InterchangeObject, InstanceUID)}});
    size_t primerSize = region.size();
    AppendId(&region, g_KLVFill_key);
    // 0x88 announces eight length bytes, enough for any 64-bit value.
    region.push_back(0x88);
    AppendBE(&region, c.len, 8);
    LogCapture log;
    EXPECT_FALSE(Read(region, c.headerByteCount));
    EXPECT_TRUE(log.Has("KLV at header metadata offset " + std::to_string(primerSize) + " with length " +
                        std::to_string(c.len)));
  }
}

TEST_F(HeaderMetadataIO, UnknownSetsAndTagsAreTolerated) {
  // Changing one byte of a known key gives a set key that the data model doesn't have.
  mxfKey unknownSet = MXF_SET_K(Preface);
  unknownSet.octet13 = 0x7e;
  Bytes region =
      Primer({{0x3c0a, MXF_ITEM_K(InterchangeObject, InstanceUID)}, {0x3c01, MXF_ITEM_K(Identification, CompanyName)}});
  Append(&region, SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(1)}}));
  Append(&region, SetKLV(unknownSet, {{0x3c0a, Uid(2)}, {0x1234, {1, 2, 3}}}));
  // tag 0x3c02 is not in the primer; CompanyName is not an item of a Preface
  Append(&region, SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(3)}, {0x3c02, {0, 'x'}}, {0x3c01, {0, 'y'}}}));
  LogCapture log;
  ASSERT_TRUE(Read(region, region.size()));
  std::vector<MXFMetadataSet *> sets = ReadSets();
  ASSERT_EQ(2u, sets.size());
  // Both extra items of the second Preface are dropped and its InstanceUID remains. Only the
  // unregistered tag is logged, 0x3c02 or 15362 in decimal; neither the unknown set nor the item
  // that belongs to another class adds a message.
  EXPECT_EQ(1u, mxf_get_list_length(&sets[1]->items));
  ASSERT_EQ(1u, log.Size());
  EXPECT_EQ(0u, log.All().find(std::string("Encountered item with tag 15362 not registered in the primer, in ") +
                               TEST_FILE + ":"));
  EXPECT_TRUE(log.Has("tag 15362", MXF_WLOG));
}

// Each case breaks one set behind a good primer pack. Two messages are expected, one for the fault
// itself and one from the header reader naming the key of the set, and the broken set must not end
// up in read_.
TEST_F(HeaderMetadataIO, MalformedSetsFailTheRead) {
  const std::string setFailed = "'mxf_read_set(mxfFile, &key, len, headerMetadata, 1) > 0' for set key '" +
                                KeyText(MXF_SET_K(Preface)) + "' failed";
  struct Case {
    const char *name;
    Bytes set;
    std::string message;
  } cases[] = {
      {"no InstanceUID", SetKLV(MXF_SET_K(Preface), {{0x3b07, {0, 0, 0, 1}}}),
       "Metadata set does not have InstanceUID item, in "},
      {"short InstanceUID", SetKLV(MXF_SET_K(Preface), {{0x3c0a, Bytes(15, 1)}}),
       "Metadata set InstanceUID item has length 15 instead of 16, in "},
      {"set length one short of its items", SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(1)}}, -1),
       "Incorrect metadata set length encountered, in "},
      {"bytes left that are no item", SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(1)}}, 3),
       "Incorrect metadata set length encountered, in "},
      {"item longer than the set", SetKLV(MXF_SET_K(Preface), {{0x3c0a, Uid(1)}, {0x3b07, Bytes(0x2000, 0)}}, -0x1000),
       "Incorrect metadata set length encountered, in "},
      {"length 0", SetKLV(MXF_SET_K(Preface), {}), "Incorrect metadata set length encountered, in "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes region = Primer(
        {{0x3c0a, MXF_ITEM_K(InterchangeObject, InstanceUID)}, {0x3b07, MXF_ITEM_K(Preface, ObjectModelVersion)}});
    Append(&region, c.set);
    // the byte count covers what the set claims, so the set reader meets the fault
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    // The first 20 bytes are key and length, which gives the length the set claims and not the one
    // it has.
    MemFile probe(Bytes(c.set.begin(), c.set.begin() + 20));
    ASSERT_TRUE(mxf_read_kl(probe, &key, &llen, &len));
    size_t primerSize = region.size() - c.set.size();
    // Where the claim is larger than the bytes present, zeros make up the difference; with a delta
    // of 3 the region grows from 104 to 107 bytes. Without them the read could fail at the end of
    // the file instead of in the set. Where the claim is smaller, the surplus bytes stay beyond
    // the count.
    region.resize(std::max(region.size(), primerSize + 20 + (size_t)len), 0);
    LogCapture log;
    EXPECT_FALSE(Read(region, primerSize + 20 + len));
    EXPECT_TRUE(log.Has(c.message + TEST_FILE)) << log.All();
    EXPECT_TRUE(log.Has(setFailed)) << log.All();
    EXPECT_TRUE(ReadSets().empty());
  }
}

TEST_F(HeaderMetadataIO, FailedPrimerReadKeepsThePrimerPack) {
  Bytes region = Primer({{0x3c0a, MXF_ITEM_K(InterchangeObject, InstanceUID)}});
  // The entry count follows the 16-byte key and the 4-byte length, and index 23 is its lowest
  // byte. The pack's own length still covers one entry.
  region[16 + 4 + 3] = 9;  // 9 entries claimed in a pack of one
  // the primer in use, with an entry that the pack read would not have
  ASSERT_TRUE(mxf_create_header_metadata(&read_, model_));
  uint16_t tag;
  ASSERT_TRUE(mxf_register_primer_entry(read_->primerPack, &MXF_ITEM_K(Preface, ObjectModelVersion), 0x3b07, &tag));
  auto entries = [](MXFPrimerPack *pack) {
    std::vector<std::pair<uint16_t, Bytes>> result;
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &pack->entries);
    while (mxf_next_list_iter_element(&iter)) {
      const MXFPrimerPackEntry *entry = static_cast<const MXFPrimerPackEntry *>(mxf_get_iter_element(&iter));
      const uint8_t *uid = (const uint8_t *)&entry->uid;
      result.emplace_back(entry->localTag, Bytes(uid, uid + 16));
    }
    return result;
  };
  // The pointer and the entries are both compared: the pack in use may be neither replaced nor
  // altered by a read that fails halfway. ReadAgain is needed, since Read would throw this pack
  // away first.
  MXFPrimerPack *before = read_->primerPack;
  std::vector<std::pair<uint16_t, Bytes>> entriesBefore = entries(before);
  ASSERT_FALSE(entriesBefore.empty());

  LogCapture log;
  EXPECT_FALSE(ReadAgain(region, region.size()));
  EXPECT_EQ(before, read_->primerPack);
  EXPECT_EQ(entriesBefore, entries(read_->primerPack));
  EXPECT_TRUE(log.Has(Failed("mxf_read_primer_pack(mxfFile, &newPrimerPack, plen)", TEST_FILE)));
}

// What the two callbacks saw, and how they are to answer. before and after are filled in the order
// of the calls. The pointers in after are only counted, because a set that was skipped is not kept
// in the header metadata.
struct FilterLog {
  std::vector<mxfKey> before;
  std::vector<MXFMetadataSet *> after;
  mxfKey skipBefore = {};
  mxfKey skipAfter = {};
  bool failBefore = false;
  bool failAfter = false;
};

// Called with the key and length of a set before its value is read. A result of 0 fails the whole
// read, while *skip only passes over this set. The length is four bytes because SetKLV writes it
// so.
int BeforeSetRead(void *data, MXFHeaderMetadata *, const mxfKey *key, uint8_t llen, uint64_t len, int *skip) {
  FilterLog *log = static_cast<FilterLog *>(data);
  EXPECT_EQ(4, llen);
  EXPECT_GT(len, 0u);
  log->before.push_back(*key);
  *skip = mxf_equals_key(key, &log->skipBefore);
  return !log->failBefore;
}

// Called when the set has been read but not yet added, which is why its headerMetadata is still
// null. Skipping or failing at this point keeps it out of the header metadata.
int AfterSetRead(void *data, MXFHeaderMetadata *, MXFMetadataSet *set, int *skip) {
  FilterLog *log = static_cast<FilterLog *>(data);
  EXPECT_EQ(nullptr, set->headerMetadata);
  log->after.push_back(set);
  *skip = mxf_equals_key(&set->key, &log->skipAfter);
  return !log->failAfter;
}

// Of three sets the first callback sees all, the second sees two because the Identification was
// skipped unread, and one is kept because the ContentStorage is skipped after its read.
TEST_F(HeaderMetadataIO, ReadFiltersSeeEverySetAndMaySkipIt) {
  Bytes region = Region();
  FilterLog log;
  log.skipBefore = MXF_SET_K(Identification);
  log.skipAfter = MXF_SET_K(ContentStorage);
  MXFReadFilter filter = {BeforeSetRead, AfterSetRead, &log};
  ASSERT_TRUE(Read(region, region.size(), &filter));
  // fill is not shown; the skipped set is never read
  ASSERT_EQ(3u, log.before.size());
  EXPECT_TRUE(mxf_equals_key(&log.before[1], &MXF_SET_K(Identification)));
  ASSERT_EQ(2u, log.after.size());
  std::vector<MXFMetadataSet *> sets = ReadSets();
  ASSERT_EQ(1u, sets.size());
  EXPECT_TRUE(mxf_equals_key(&sets[0]->key, &MXF_SET_K(Preface)));

  // either callback may be absent
  MXFReadFilter none = {nullptr, nullptr, nullptr};
  ASSERT_TRUE(Read(region, region.size(), &none));
  EXPECT_EQ(3u, ReadSets().size());

  {
    FilterLog failing;
    failing.failBefore = true;
    MXFReadFilter f = {BeforeSetRead, AfterSetRead, &failing};
    LogCapture capture;
    EXPECT_FALSE(Read(region, region.size(), &f));
    EXPECT_TRUE(capture.Has(
        Failed("filter->before_set_read(filter->privateData, headerMetadata, &key, llen, len, &skip)", TEST_FILE)));
  }
  {
    FilterLog failing;
    failing.failAfter = true;
    MXFReadFilter f = {BeforeSetRead, AfterSetRead, &failing};
    LogCapture capture;
    EXPECT_FALSE(Read(region, region.size(), &f));
    EXPECT_TRUE(
        capture.Has(Failed("filter->after_set_read(filter->privateData, headerMetadata, newSet, &skip)", TEST_FILE)));
    // The failure comes at the first set, the Preface, before it is added, so nothing is left to
    // find.
    EXPECT_TRUE(ReadSets().empty());
  }
}

TEST_F(HeaderMetadataIO, ReadSetSkipsUnknownKeys) {
  mxfKey unknownSet = MXF_SET_K(Preface);
  unknownSet.octet13 = 0x7e;
  Bytes bytes = {1, 2, 3, 4, 5};
  MemFile file(bytes);
  // The pointer starts with a value that is not null, so that the check for null proves the call
  // has set it.
  MXFMetadataSet *set = reinterpret_cast<MXFMetadataSet *>(0x1);
  // A result of 2 means skipped, 1 would mean read and 0 failed. The header reader accepts
  // anything above 0, so an unknown set doesn't stop it.
  EXPECT_EQ(2, mxf_read_and_return_set(file, &unknownSet, 4, hm_, 1, &set));
  EXPECT_EQ(nullptr, set);
  EXPECT_EQ(4u, file.pos());

  // a skip that cannot be made fails the read and names the skip
  LogCapture log;
  set = reinterpret_cast<MXFMetadataSet *>(0x1);
  // UINT64_MAX becomes -1 when it is cast to the signed distance of the skip.
  EXPECT_EQ(0, mxf_read_and_return_set(file, &unknownSet, UINT64_MAX, hm_, 1, &set));
  EXPECT_TRUE(log.Has(Failed("mxf_skip(mxfFile, (int64_t)len)", TEST_FILE))) << log.All();
}

// Sets of a class the data model does not know (other vendors' sets) are skipped quietly, but
// their instance UIDs are noted with their keys, wherever the InstanceUID item lies; a value that
// is no local set is passed over whole, and the sets after it are read.
TEST_F(HeaderMetadataIO, SetsOfUnknownClassesAreSkippedWithTheirInstanceUIDsNoted) {
  const mxfKey privateSet = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x05,
                             0x0e, 0x09, 0x06, 0x07, 0x01, 0x01, 0x01, 0x03};
  const mxfKey acesSet = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                          0x0d, 0x01, 0x01, 0x01, 0x01, 0x01, 0x79, 0x00};
  Bytes region = Region();
  Append(&region, SetKLV(privateSet, {{0x3c0a, Uid(7)}}));
  // Here the InstanceUID comes second, behind an item of 5 bytes, so finding it takes a walk over
  // the items by their lengths.
  Append(&region, SetKLV(privateSet, {{0x3b07, {1, 2, 3, 4, 5}}, {0x3c0a, Uid(8)}}));
  Append(&region, SetKLV(acesSet, {{0x7f00, {1}}, {0x3c0a, Uid(9)}}));
  // an item length past the value: nothing is noted
  Bytes broken = SetKLV(acesSet, {{0x3c0a, Uid(10)}});
  // Index size - 17 is the low byte of the item length, just in front of the 16-byte value. The
  // item now claims 32 bytes where 16 are left.
  broken[broken.size() - 17] = 0x20;
  Append(&region, broken);
  Append(&region, SetKLV(MXF_SET_K(ContentStorage), {{0x3c0a, Uid(11)}}));
  // Indexed by UID number less 7. The null entries are 10, whose set is broken, and 11, which
  // belongs to a known class and is read as a normal set, so neither is noted as skipped.
  const mxfKey *keys[] = {&privateSet, &privateSet, &acesSet, nullptr, nullptr};
  // The first pass has no filter and the second has one without callbacks; unknown sets must be
  // treated alike in both.
  for (int filtered = 0; filtered < 2; filtered++) {
    SCOPED_TRACE(filtered);
    MXFReadFilter filter = {nullptr, nullptr, nullptr};
    LogCapture log;
    ASSERT_TRUE(Read(region, region.size(), filtered ? &filter : nullptr)) << log.All();
    EXPECT_TRUE(log.Empty()) << log.All();
    // Three sets from Region() and the ContentStorage at the end. That last one shows that the
    // broken set was passed over by its full length.
    EXPECT_EQ(4u, ReadSets().size());
    for (uint8_t n = 7; n <= 11; n++) {
      Bytes uid = Uid(n);
      mxfUUID instanceUID;
      memcpy(&instanceUID, uid.data(), 16);
      mxfKey key;
      ASSERT_EQ(keys[n - 7] ? 1 : 0, mxf_find_skipped_set(read_, &instanceUID, &key)) << (int)n;
      if (keys[n - 7]) {
        EXPECT_TRUE(mxf_equals_key(keys[n - 7], &key)) << (int)n;
      }
    }
  }
}

}  // namespace

namespace {

// Every set of a header that was read can be used whatever the file held: arrays, strings and
// references stay inside their values, and cloning ends.
void UseEverySet(MXFHeaderMetadata *header, MXFHeaderMetadata *target) {
  MXFListIterator iter;
  mxf_initialise_sets_iter(header, &iter);
  while (mxf_next_list_iter_element(&iter)) {
    MXFMetadataSet *set = static_cast<MXFMetadataSet *>(mxf_get_iter_element(&iter));
    // The results of the calls in this loop are ignored on purpose: a damaged set may well be
    // refused. What counts is that each call returns and stays within the value.
    mxf_validate_set(set, 0);
    for (MXFListElement *e = set->items.elements; e; e = e->next) {
      MXFMetadataItem *item = static_cast<MXFMetadataItem *>(e->data);
      MXFArrayItemIterator arrayIter;
      uint8_t *element;
      uint32_t length;
      // Items of all types are tried as arrays, strings and references, not just those of the
      // fitting type, so the accessors meet values that don't suit them.
      if (mxf_initialise_array_item_iterator(set, &item->key, &arrayIter)) {
        while (mxf_next_array_item_element(&arrayIter, &element, &length)) {
          // This target is the set a reference leads to and hides the parameter of the same name,
          // which is used again for the clone below.
          MXFMetadataSet *target;
          if (length == 16) mxf_get_strongref(header, element, &target);
        }
        uint32_t count = 0;
        mxf_get_array_item_count(set, &item->key, &count);
        // The count may come from damaged bytes, so the loop stops at 100 elements to keep a round
        // short.
        for (uint32_t i = 0; i < count && i < 100; i++) mxf_get_array_item_element(set, &item->key, i, &element);
      }
      // size stays 0 if the call fails, and text is then empty.
      uint16_t size = 0;
      mxf_get_utf16string_item_size(set, &item->key, &size);
      std::vector<mxfUTF16Char> text(size);
      mxf_get_utf16string_item(set, &item->key, text.data());
      MXFMetadataSet *target;
      mxf_get_strongref_item_light(set, &item->key, &target);
    }
    MXFMetadataSet *clone;
    mxf_clone_set(set, target, &clone);
  }
}

TEST_F(HeaderMetadataIO, CorruptedHeadersFailOrReadCleanly) {
  MXFMetadataSet *preface = NewSet(MXF_SET_K(Preface));
  MXFMetadataSet *storage = NewSet(MXF_SET_K(ContentStorage));
  MXFMetadataSet *package = NewSet(MXF_SET_K(SourcePackage));
  MXFMetadataSet *track = NewSet(MXF_SET_K(Track));
  ASSERT_TRUE(mxf_set_strongref_item(preface, &MXF_ITEM_K(Preface, ContentStorage), storage));
  ASSERT_TRUE(mxf_add_array_item_strongref(storage, &MXF_ITEM_K(ContentStorage, Packages), package));
  ASSERT_TRUE(mxf_add_array_item_strongref(package, &MXF_ITEM_K(GenericPackage, Tracks), track));
  ASSERT_TRUE(mxf_set_utf16string_item(package, &MXF_ITEM_K(GenericPackage, Name), L"name"));
  MemFile file;
  // One good header serves as the pattern; each round damages its own copy, so damage does not add
  // up from round to round.
  ASSERT_TRUE(mxf_write_header_metadata(file, hm_));
  const Bytes written = file.bytes();

  LogCapture quiet;
  // A fixed seed makes each run damage the same bytes, so a failing round can be repeated. The sum
  // wraps in 32 bits, and the shift drops the low bits, which repeat soonest in a generator of
  // this kind.
  uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245 + 12345;
    return seed >> 8;
  };
  int readable = 0;
  for (int round = 0; round < 3000; round++) {
    Bytes corrupt = written;
    // One to four bytes are overwritten. A byte may happen to get the value it already had, so a
    // round can be left with less damage than that.
    int flips = 1 + next() % 4;
    for (int i = 0; i < flips; i++) corrupt[next() % corrupt.size()] = (uint8_t)next();
    // In about one round of three the header byte count is also up to 39 bytes short.
    uint64_t count = corrupt.size() - (next() % 3 == 0 ? next() % 40 : 0);
    // The clones go into header metadata of their own, new for each round. Cloning into read_
    // would add sets to the list that UseEverySet is walking.
    MXFHeaderMetadata *target = nullptr;
    ASSERT_TRUE(mxf_create_header_metadata(&target, model_));
    mxf_free_header_metadata(&read_);
    ASSERT_TRUE(mxf_create_header_metadata(&read_, model_));
    MemFile input(corrupt);
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    if (mxf_read_kl(input, &key, &llen, &len) && mxf_read_header_metadata(input, read_, count, &key, llen, len)) {
      UseEverySet(read_, target);
      readable++;
    }
    mxf_free_header_metadata(&target);
  }
  // a fair share of the damage lands in values and leaves the header readable
  EXPECT_GT(readable, 300);
  // If each round could be read, the damage would never have reached the structure and the failing
  // paths would be untested.
  EXPECT_LT(readable, 3000);
}

}  // namespace

namespace {

// The header metadata of a file from another maker: read whole, navigated by reference,
// written again and read back unchanged.
TEST_F(HeaderMetadataIO, FfmpegHeaderReadsAndRoundTrips) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("ffmpeg.mxf");
  hm_test::MakeFfmpegFile(path);
  hm_test::ReadHeaderMetadataFile(path, model_, &read_);
  // A fatal failure inside the helper returns only from the helper, so it has to be asked for here
  // before read_ is used.
  ASSERT_FALSE(HasFatalFailure());

  MXFMetadataSet *preface = nullptr;
  ASSERT_TRUE(mxf_find_singular_set_by_key(read_, &MXF_SET_K(Preface), &preface));
  MXFMetadataSet *storage = nullptr;
  ASSERT_TRUE(mxf_get_strongref_item(preface, &MXF_ITEM_K(Preface, ContentStorage), &storage));
  uint32_t packages = 0;
  ASSERT_TRUE(mxf_get_array_item_count(storage, &MXF_ITEM_K(ContentStorage, Packages), &packages));
  EXPECT_GE(packages, 2u);
  // One iterator is handed to all the lookups below. They jump between packages, tracks and
  // sequences, so a lookup must succeed wherever the one before has left it.
  MXFListIterator setsIter;
  mxf_initialise_sets_iter(read_, &setsIter);
  size_t tracks = 0;
  for (uint32_t i = 0; i < packages; i++) {
    uint8_t *element;
    ASSERT_TRUE(mxf_get_array_item_element(storage, &MXF_ITEM_K(ContentStorage, Packages), i, &element));
    MXFMetadataSet *package;
    ASSERT_TRUE(mxf_get_strongref_s(read_, &setsIter, element, &package));
    EXPECT_TRUE(mxf_set_is_subclass_of(package, &MXF_SET_K(GenericPackage)));
    MXFArrayItemIterator trackIter;
    ASSERT_TRUE(mxf_initialise_array_item_iterator(package, &MXF_ITEM_K(GenericPackage, Tracks), &trackIter));
    uint32_t length;
    while (mxf_next_array_item_element(&trackIter, &element, &length)) {
      MXFMetadataSet *track;
      ASSERT_TRUE(mxf_get_strongref_s(read_, &setsIter, element, &track));
      MXFMetadataSet *sequence;
      EXPECT_TRUE(mxf_get_strongref_item_s(&setsIter, track, &MXF_ITEM_K(GenericTrack, Sequence), &sequence));
      tracks++;
    }
  }
  EXPECT_GE(tracks, 4u);  // picture and sound in both packages

  // The header is written from what was read, so sets or items that the reader dropped because the
  // data model lacks them are not part of the comparison.
  MemFile rewritten;
  ASSERT_TRUE(mxf_write_header_metadata(rewritten, read_));
  Bytes bytes = rewritten.bytes();
  MXFHeaderMetadata *again = nullptr;
  ASSERT_TRUE(mxf_create_header_metadata(&again, model_));
  MemFile input(bytes);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ASSERT_TRUE(mxf_read_kl(input, &key, &llen, &len));
  ASSERT_TRUE(mxf_read_header_metadata(input, again, bytes.size(), &key, llen, len));
  std::vector<MXFMetadataSet *> first = Sets(read_);
  std::vector<MXFMetadataSet *> second = Sets(again);
  ASSERT_EQ(first.size(), second.size());
  // Guards against a comparison of two nearly empty headers, which would pass without proving
  // much.
  EXPECT_GT(first.size(), 10u);
  for (size_t i = 0; i < first.size(); i++) {
    // Sets are matched by position and compared by instance UID and number of items; the item
    // values themselves are not compared here.
    EXPECT_TRUE(mxf_equals_uuid(&first[i]->instanceUID, &second[i]->instanceUID));
    ASSERT_EQ(mxf_get_list_length(&first[i]->items), mxf_get_list_length(&second[i]->items));
  }
  mxf_free_header_metadata(&again);
}

}  // namespace
