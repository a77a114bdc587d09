/*
 * Tests the typed item accessors of MetadataSet against the exact bytes they store, and the
 * exceptions they throw for absent, wrongly sized or unconvertible items. Every test starts with a
 * new set from the fixture, whose raw and setRaw go round the typed accessors to read stored forms
 * and to plant unusual ones. Failures are recognised by the text of the failed check in
 * MetadataSet.cpp, so rewording a check there means changing the string here. The last two tests
 * cover the order of items and what outlives a deleted wrapper.
 */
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
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

typedef std::vector<uint8_t> Bytes;

// The path expected in exception messages, passed to IsCheckMessage along with the text of the
// check.
const char TEST_SOURCE[] = "objects/MetadataSet.cpp";

// Item values are not checked against the item's declared type, so a few item keys serve for
// every value type.
const mxfKey *const TEST_KEY = &MXF_ITEM_K(GenericPictureEssenceDescriptor, StoredWidth);
// This key and the next belong to other classes than the CDCIEssenceDescriptor set under test. The
// set takes them all the same: a key must be known to the data model, but need not belong to the
// set's class.
const mxfKey *const TEXT_KEY = &MXF_ITEM_K(GenericPackage, Name);
const mxfKey *const ARRAY_KEY = &MXF_ITEM_K(Preface, EssenceContainers);

class MetadataSetTest : public ::testing::Test {
 protected:
  MetadataSetTest() : headerMetadata(&dataModel) {
    set = headerMetadata.createAndWrap(&MXF_SET_K(CDCIEssenceDescriptor));
  }

  // Returns a copy, so a result stays valid whatever is done to the item afterwards. It throws
  // when the item is absent, as getRawBytesItem does.
  Bytes raw(const mxfKey *itemKey) {
    ByteArray bytes = set->getRawBytesItem(itemKey);
    return Bytes(bytes.data, bytes.data + bytes.length);
  }
  // The length is narrowed to 16 bits, so a value must not exceed 65535 bytes. The const_cast is
  // there because ByteArray holds a pointer to non-const data.
  void setRaw(const mxfKey *itemKey, const Bytes &bytes) {
    ByteArray value = {const_cast<uint8_t *>(bytes.data()), (uint16_t)bytes.size()};
    set->setRawBytesItem(itemKey, value);
  }

  // Must stay declared before headerMetadata, which is constructed with its address: members are
  // built in order of declaration and destroyed in reverse, so the data model outlives its user.
  DataModel dataModel;
  HeaderMetadata headerMetadata;
  // The fixture does not delete this wrapper. A test that deletes it has to put a new one in its
  // place.
  MetadataSet *set;
};

// All values go under one key, so each setter also has to replace an item of another type and
// often another length. The raw comparisons fix the stored form as big-endian.
TEST_F(MetadataSetTest, SingleValuesRoundTripInStoredForm) {
  set->setUInt8Item(TEST_KEY, 0xab);
  EXPECT_EQ(raw(TEST_KEY), Bytes({0xab}));
  EXPECT_EQ(set->getUInt8Item(TEST_KEY), 0xab);
  set->setUInt16Item(TEST_KEY, 0x1234);
  EXPECT_EQ(raw(TEST_KEY), Bytes({0x12, 0x34}));
  EXPECT_EQ(set->getUInt16Item(TEST_KEY), 0x1234);
  set->setUInt32Item(TEST_KEY, 0x01020304);
  EXPECT_EQ(raw(TEST_KEY), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(set->getUInt32Item(TEST_KEY), 0x01020304u);
  set->setUInt64Item(TEST_KEY, 0x0102030405060708ULL);
  EXPECT_EQ(set->getUInt64Item(TEST_KEY), 0x0102030405060708ULL);
  set->setInt8Item(TEST_KEY, -2);
  EXPECT_EQ(set->getInt8Item(TEST_KEY), -2);
  set->setInt16Item(TEST_KEY, -3);
  // In 16-bit two's complement -3 is 0xfffd, high byte first.
  EXPECT_EQ(raw(TEST_KEY), Bytes({0xff, 0xfd}));
  EXPECT_EQ(set->getInt16Item(TEST_KEY), -3);
  set->setInt32Item(TEST_KEY, -4);
  EXPECT_EQ(set->getInt32Item(TEST_KEY), -4);
  set->setInt64Item(TEST_KEY, -5);
  EXPECT_EQ(set->getInt64Item(TEST_KEY), -5);
  set->setLengthItem(TEST_KEY, 1000);
  EXPECT_EQ(set->getLengthItem(TEST_KEY), 1000);
  set->setPositionItem(TEST_KEY, -1000);
  EXPECT_EQ(set->getPositionItem(TEST_KEY), -1000);
  set->setVersionTypeItem(TEST_KEY, 0x0103);
  EXPECT_EQ(set->getVersionTypeItem(TEST_KEY), 0x0103);
  set->setBooleanItem(TEST_KEY, true);
  EXPECT_EQ(raw(TEST_KEY), Bytes({1}));
  // The setter writes 1 for true, but the getter has to accept any byte other than zero.
  setRaw(TEST_KEY, {0x02});
  EXPECT_TRUE(set->getBooleanItem(TEST_KEY));

  mxfUUID uuid = {};
  // Setting just the last octet shows that the value is carried over its full length; the UMID
  // below does the same with its octet 31.
  uuid.octet15 = 7;
  set->setUUIDItem(TEST_KEY, uuid);
  EXPECT_TRUE(set->getUUIDItem(TEST_KEY) == uuid);
  set->setULItem(TEST_KEY, MXF_SET_K(Preface));
  EXPECT_TRUE(set->getULItem(TEST_KEY) == MXF_SET_K(Preface));
  set->setAUIDItem(TEST_KEY, MXF_SET_K(Preface));
  EXPECT_TRUE(set->getAUIDItem(TEST_KEY) == MXF_SET_K(Preface));
  mxfUMID umid = {};
  umid.octet31 = 9;
  set->setUMIDItem(TEST_KEY, umid);
  EXPECT_TRUE(set->getUMIDItem(TEST_KEY) == umid);
  mxfRational rate = {30000, 1001};
  set->setRationalItem(TEST_KEY, rate);
  // Numerator and denominator take four bytes each: 30000 is 0x7530 and 1001 is 0x03e9.
  EXPECT_EQ(raw(TEST_KEY), Bytes({0, 0, 0x75, 0x30, 0, 0, 0x03, 0xe9}));
  EXPECT_TRUE(set->getRationalItem(TEST_KEY) == rate);
  mxfTimestamp timestamp = {2024, 2, 29, 23, 59, 58, 250};
  set->setTimestampItem(TEST_KEY, timestamp);
  // The year takes two bytes, 2024 being 0x07e8, and the other six fields one byte each, for 8
  // bytes in all.
  EXPECT_EQ(raw(TEST_KEY), Bytes({0x07, 0xe8, 2, 29, 23, 59, 58, 250}));
  EXPECT_EQ(set->getTimestampItem(TEST_KEY).qmsec, 250);

  mxfColorPrimary primary = {0x1234, 0x5678};
  set->setColorPrimaryItem(TEST_KEY, primary);
  EXPECT_EQ(set->getColorPrimaryItem(TEST_KEY).y, 0x5678);
  mxfThreeColorPrimaries primaries = {{{1, 2}, {3, 4}, {5, 6}}};
  set->setThreeColorPrimariesItem(TEST_KEY, primaries);
  EXPECT_EQ(set->getThreeColorPrimariesItem(TEST_KEY).primaries[2].x, 5);
  mxfRIFFChunkIDType chunkId = {{'d', 'a', 't', 'a'}};
  set->setRIFFChunkIDTypeItem(TEST_KEY, chunkId);
  EXPECT_EQ(raw(TEST_KEY), Bytes({'d', 'a', 't', 'a'}));
  EXPECT_EQ(set->getRIFFChunkIDTypeItem(TEST_KEY).id[3], 'a');
  mxfRGBALayout layout = {};
  layout.components[0].code = 'R';
  layout.components[0].depth = 10;
  set->setRGBALayoutItem(TEST_KEY, layout);
  EXPECT_EQ(set->getRGBALayoutItem(TEST_KEY).components[0].depth, 10);
  mxfJ2KExtendedCapabilities capabilities = {};
  capabilities.Pcap = 0x00020001;
  capabilities.Ccap[0] = 0x1111;
  capabilities.Ccap[1] = 0x2222;
  set->setJ2KExtendedCapabilitiesItem(TEST_KEY, capabilities);
  // Four bytes of Pcap and two for each of the two Ccap values. Pcap has two bits set, and that is
  // what limits the stored entries.
  EXPECT_EQ(raw(TEST_KEY).size(), 8u);
  EXPECT_EQ(set->getJ2KExtendedCapabilitiesItem(TEST_KEY).Ccap[1], 0x2222);
}

TEST_F(MetadataSetTest, ProductVersionReadsBothForms) {
  mxfProductVersion version = {1, 2, 3, 4, 5};
  set->setProductVersionItem(TEST_KEY, version);
  EXPECT_EQ(raw(TEST_KEY), Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5}));
  EXPECT_EQ(set->getProductVersionItem(TEST_KEY).release, 5);

  // The shorter form has nine bytes: four 16-bit numbers, then the release in a single byte. The
  // getter tells the forms apart by item length.
  setRaw(TEST_KEY, {0, 6, 0, 7, 0, 8, 0, 9, 2});
  mxfProductVersion avid = set->getProductVersionItem(TEST_KEY);
  EXPECT_EQ(avid.major, 6);
  EXPECT_EQ(avid.build, 9);
  EXPECT_EQ(avid.release, 2);

  // Eight bytes fit neither the ten-byte nor the nine-byte form, so the getter has to throw rather
  // than read a partial version.
  setRaw(TEST_KEY, Bytes(8, 0));
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(set->getProductVersionItem(TEST_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "item->length == mxfProductVersion_extlen", TEST_SOURCE)) << message;
}

TEST_F(MetadataSetTest, AvidSettersWriteAvidForms) {
  set->setAvidRGBColor(TEST_KEY, 0x0102, 0x0304, 0xfffe);
  // Three 16-bit components, high byte first, make six bytes with no header.
  EXPECT_EQ(raw(TEST_KEY), Bytes({0x01, 0x02, 0x03, 0x04, 0xff, 0xfe}));

  // nine bytes: the release keeps its low byte only, and reads back through the Avid form
  mxfProductVersion version = {1, 2, 3, 4, 0x0105};
  set->setAvidProductVersion(TEST_KEY, version);
  EXPECT_EQ(raw(TEST_KEY), Bytes({0, 1, 0, 2, 0, 3, 0, 4, 5}));
  mxfProductVersion read = set->getProductVersionItem(TEST_KEY);
  EXPECT_EQ(read.major, 1);
  EXPECT_EQ(read.build, 4);
  EXPECT_EQ(read.release, 5);
}

TEST_F(MetadataSetTest, AbsentAndMalformedItemsThrow) {
  ObjectsLogCapture log;
  EXPECT_FALSE(set->haveItem(TEST_KEY));
  // Asking for an absent item is an ordinary question and must log nothing, unlike reading it.
  EXPECT_EQ(log.text(), "");

  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(set->getRawBytesItem(TEST_KEY), message);
  std::string keyed =
      "'mxf_get_item(_cMetadataSet, itemKey, &item)' for item key "
      "'06 0e 2b 34 01 01 01 01 04 01 05 02 02 00 00 00' failed, at objects/MetadataSet.cpp:";
  // Compares up to the colon after the file name, so the rest of the message is left open and
  // edits that move the check do not break the test.
  EXPECT_EQ(message.substr(0, keyed.size()), keyed);
  // The whole log is this one line, so the failure is reported once, with the same text as the
  // exception.
  EXPECT_EQ(log.text(), "ERROR: " + message + "\n");

  // the core's line for the absent item comes first
  log.clear();
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt8Item(TEST_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_get_uint8_item(_cMetadataSet, itemKey, &result)", TEST_SOURCE)) << message;
  EXPECT_EQ(log.text().find("ERROR: 'mxf_get_item(set, itemKey, &item)' for item key"), 0u);
  EXPECT_NE(log.text().find("ERROR: " + message + "\n"), std::string::npos);

  // The item now has two bytes, so a four-byte read must fail on the length. The failed read
  // leaves the item as it was, which the last line of this group confirms.
  set->setUInt16Item(TEST_KEY, 1);
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt32Item(TEST_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_get_uint32_item(_cMetadataSet, itemKey, &result)", TEST_SOURCE)) << message;
  EXPECT_EQ(set->getUInt16Item(TEST_KEY), 1);

  set->removeItem(TEST_KEY);
  EXPECT_FALSE(set->haveItem(TEST_KEY));
  // Removing an item a second time is an error, not a silent success.
  KIV_EXPECT_MXF_EXCEPTION(set->removeItem(TEST_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_remove_item(_cMetadataSet, itemKey, &item)", TEST_SOURCE)) << message;

  // an item key that the data model does not know
  mxfKey unknown = *TEST_KEY;
  // Changing the last octet gives a key with no definition, and without one no item can be
  // created. Setters that take plain numbers and setters that take structs are both tried, and
  // neither may leave an item behind.
  unknown.octet15 = 0x7f;
  KIV_EXPECT_MXF_EXCEPTION(set->setUInt8Item(&unknown, 1), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_set_uint8_item(_cMetadataSet, itemKey, value)", TEST_SOURCE)) << message;
  KIV_EXPECT_MXF_EXCEPTION(set->setUUIDItem(&unknown, g_Null_UUID), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_set_uuid_item(_cMetadataSet, itemKey, &value)", TEST_SOURCE)) << message;
  EXPECT_FALSE(set->haveItem(&unknown));
}

TEST_F(MetadataSetTest, Utf16Strings) {
  set->setStringItem(TEXT_KEY, "abc");
  EXPECT_EQ(raw(TEXT_KEY), Bytes({0, 'a', 0, 'b', 0, 'c', 0, 0}));
  EXPECT_EQ(set->getStringItem(TEXT_KEY), "abc");

  set->setStringItem(TEXT_KEY, "");
  // An empty string is stored as its two-byte terminator, not as an item of zero length.
  EXPECT_EQ(raw(TEXT_KEY), Bytes({0, 0}));
  EXPECT_EQ(set->getStringItem(TEXT_KEY), "");

  // beyond the basic plane: one surrogate pair in the item, four bytes in UTF-8
  std::string text = "x\xf0\x9f\x98\x80\xc3\xa9";
  set->setStringItem(TEXT_KEY, text);
  // The second character is U+1F600. Less 0x10000 that leaves 0xf600, whose upper ten bits, 0x3d,
  // give 0xd83d and lower ten, 0x200, give 0xde00.
  EXPECT_EQ(raw(TEXT_KEY), Bytes({0, 'x', 0xd8, 0x3d, 0xde, 0x00, 0x00, 0xe9, 0, 0}));
  EXPECT_EQ(set->getStringItem(TEXT_KEY), text);

  // Items as other writers may store them: empty, half a code unit, no terminator, text after the
  // terminator, and an odd byte at the end. Reading stops at the first zero unit or at the last
  // whole unit, whichever comes first, and does not throw.
  struct Case {
    Bytes item;
    std::string text;
  } cases[] = {
      {{}, ""}, {{0x00}, ""}, {{0, 'a', 0, 'b'}, "ab"}, {{0, 'a', 0, 0, 0, 'b', 0, 0}, "a"}, {{0, 'a', 0}, "a"},
  };
  for (const Case &c : cases) {
    setRaw(TEXT_KEY, c.item);
    EXPECT_EQ(set->getStringItem(TEXT_KEY), c.text);
  }

  // The size counts UTF-16 units, so 4 means 8 bytes. Shorter text is padded with zero units;
  // longer text is cut to 4 units and then has no terminator.
  set->setFixedSizeStringItem(TEXT_KEY, "ab", 4);
  EXPECT_EQ(raw(TEXT_KEY), Bytes({0, 'a', 0, 'b', 0, 0, 0, 0}));
  set->setFixedSizeStringItem(TEXT_KEY, "abcdef", 4);
  EXPECT_EQ(raw(TEXT_KEY), Bytes({0, 'a', 0, 'b', 0, 'c', 0, 'd'}));
}

TEST_F(MetadataSetTest, BrokenTextThrowsAndLeavesTheItem) {
  set->setStringItem(TEXT_KEY, "kept");
  ObjectsLogCapture log;
  std::string message;
  // The byte 0xc3 opens a two-byte sequence, but the bracket after it is no continuation byte.
  // Conversion has to fail before the item is touched, so the earlier text survives.
  KIV_EXPECT_MXF_EXCEPTION(set->setStringItem(TEXT_KEY, "bad \xc3("), message);
  EXPECT_TRUE(IsCheckMessage(message, "utf16ValSize != (size_t)(-1)", TEST_SOURCE)) << message;
  EXPECT_EQ(set->getStringItem(TEXT_KEY), "kept");

  // A high surrogate followed by an ordinary letter is not a valid pair, so the getter throws.
  setRaw(TEXT_KEY, {0xd8, 0x00, 0, 'a', 0, 0});
  KIV_EXPECT_MXF_EXCEPTION(set->getStringItem(TEXT_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "utf8Size != (size_t)(-1)", TEST_SOURCE)) << message;
}

TEST_F(MetadataSetTest, EightBitStrings) {
  set->setUTF8StringItem(TEXT_KEY, "h\xc3\xa9");
  EXPECT_EQ(raw(TEXT_KEY), Bytes({'h', 0xc3, 0xa9, 0}));
  EXPECT_EQ(set->getUTF8StringItem(TEXT_KEY), "h\xc3\xa9");
  set->setISO7StringItem(TEXT_KEY, "en-GB");
  EXPECT_EQ(set->getISO7StringItem(TEXT_KEY), "en-GB");
  // Without a terminator the item length ends the text, for both kinds of 8-bit string.
  setRaw(TEXT_KEY, {'a', 'b'});
  EXPECT_EQ(set->getISO7StringItem(TEXT_KEY), "ab");
  EXPECT_EQ(set->getUTF8StringItem(TEXT_KEY), "ab");
}

TEST_F(MetadataSetTest, Arrays) {
  set->setUInt32ArrayItem(ARRAY_KEY, {});
  // An array starts with a four-byte element count and a four-byte element length. The length is
  // written even when there are no elements.
  EXPECT_EQ(raw(ARRAY_KEY), Bytes({0, 0, 0, 0, 0, 0, 0, 4}));
  set->removeItem(ARRAY_KEY);
  // Appending to an absent item creates the array, with a count of 1.
  set->appendUInt32ArrayItem(ARRAY_KEY, 0x0a0b0c0d);
  EXPECT_EQ(raw(ARRAY_KEY), Bytes({0, 0, 0, 1, 0, 0, 0, 4, 0x0a, 0x0b, 0x0c, 0x0d}));
  set->appendUInt32ArrayItem(ARRAY_KEY, 5);
  EXPECT_EQ(set->getUInt32ArrayItem(ARRAY_KEY), std::vector<uint32_t>({0x0a0b0c0d, 5}));

  ObjectsLogCapture log;
  std::string message;
  // The stored elements are four bytes long. Getters and appends for another element length must
  // throw instead of splitting or mixing elements.
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt16ArrayItem(ARRAY_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "elementLength == 2", TEST_SOURCE)) << message;
  KIV_EXPECT_MXF_EXCEPTION(set->getUMIDArrayItem(ARRAY_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "elementLength == mxfUMID_extlen", TEST_SOURCE)) << message;
  KIV_EXPECT_MXF_EXCEPTION(set->appendUInt16ArrayItem(ARRAY_KEY, 1), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_grow_array_item(_cMetadataSet, itemKey, 2, 1, &data)", TEST_SOURCE))
      << message;
  // A UMID takes 32 bytes, so 2048 of them plus the 8-byte header make 65544 bytes, over the 65535
  // that a 16-bit item length can express. With 2047 the value would still fit, at 65512.
  std::vector<mxfUMID> tooMany(2048);
  KIV_EXPECT_MXF_EXCEPTION(set->setUMIDArrayItem(ARRAY_KEY, tooMany), message);
  EXPECT_TRUE(IsCheckMessage(
      message, "mxf_alloc_array_item_elements(_cMetadataSet, itemKey, mxfUMID_extlen, (uint32_t)value.size(), &data)",
      TEST_SOURCE))
      << message;
  // This key has not been set in this test, so the array getter fails on an absent item.
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt8ArrayItem(TEST_KEY), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_initialise_array_item_iterator(_cMetadataSet, itemKey, &iter)", TEST_SOURCE))
      << message;

  // zero elements read as empty whatever element length the header gives
  setRaw(ARRAY_KEY, {0, 0, 0, 0, 0, 0, 0, 4});
  EXPECT_TRUE(set->getUInt16ArrayItem(ARRAY_KEY).empty());

  setRaw(ARRAY_KEY, {0, 0, 0, 3, 0, 0, 0, 1, 0, 1, 2});
  // As with single booleans, the byte 2 reads as true.
  EXPECT_EQ(set->getBooleanArrayItem(ARRAY_KEY), std::vector<bool>({false, true, true}));
  set->setBooleanArrayItem(ARRAY_KEY, {true, false});
  EXPECT_EQ(raw(ARRAY_KEY), Bytes({0, 0, 0, 2, 0, 0, 0, 1, 1, 0}));

  // a header that claims more elements than the value holds yields the ones it holds
  setRaw(ARRAY_KEY, {0, 0, 0, 9, 0, 0, 0, 2, 0, 1, 0, 2});
  // After the 8-byte header four bytes remain, which at two bytes each make two elements, not the
  // nine claimed.
  EXPECT_EQ(set->getUInt16ArrayItem(ARRAY_KEY), std::vector<uint16_t>({1, 2}));

  std::vector<mxfUL> labels = {MXF_SET_K(Preface), MXF_SET_K(Identification)};
  set->setULArrayItem(ARRAY_KEY, labels);
  set->appendULArrayItem(ARRAY_KEY, MXF_SET_K(ContentStorage));
  std::vector<mxfUL> read = set->getULArrayItem(ARRAY_KEY);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_TRUE(read[2] == MXF_SET_K(ContentStorage));

  std::vector<mxfRational> rates = {{25, 1}, {30000, 1001}};
  set->setRationalArrayItem(ARRAY_KEY, rates);
  EXPECT_TRUE(set->getRationalArrayItem(ARRAY_KEY)[1] == rates[1]);
  set->setInt64ArrayItem(ARRAY_KEY, {-1, 2});
  // Written as Int64 and read as Position: the two share one eight-byte stored form.
  EXPECT_EQ(set->getPositionArrayItem(ARRAY_KEY), std::vector<int64_t>({-1, 2}));
  mxfJ2KComponentSizing sizing = {7, 1, 1};
  set->setJ2KComponentSizingArrayItem(ARRAY_KEY, {sizing});
  EXPECT_EQ(raw(ARRAY_KEY), Bytes({0, 0, 0, 1, 0, 0, 0, 3, 7, 1, 1}));
}

TEST_F(MetadataSetTest, ItemsInSetOrder) {
  set->setUInt32Item(&MXF_ITEM_K(CDCIEssenceDescriptor, ComponentDepth), 10);
  set->setStringItem(TEXT_KEY, "a");
  std::vector<MXFMetadataItem *> items = set->getItems();
  // One more than the two set above, because InstanceUID is there from the creation of the set.
  // The items keep the order in which they were added.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0]->key == MXF_ITEM_K(InterchangeObject, InstanceUID));
  EXPECT_TRUE(items[1]->key == MXF_ITEM_K(CDCIEssenceDescriptor, ComponentDepth));
  EXPECT_TRUE(items[2]->key == *TEXT_KEY);
}

TEST_F(MetadataSetTest, DeletingAWrapperLeavesTheCoreSetInItsHeaderMetadata) {
  // Taken before the delete, since set dangles afterwards. The core set belongs to the header
  // metadata, so this pointer remains usable, and looking up its instance UID must find the same
  // set.
  MXFMetadataSet *cSet = set->getCMetadataSet();
  delete set;
  MXFMetadataSet *found = 0;
  ASSERT_TRUE(mxf_dereference(headerMetadata.getCHeaderMetadata(), &cSet->instanceUID, &found));
  EXPECT_EQ(found, cSet);
  // a new wrapper is made for it
  set = headerMetadata.wrap(cSet);
  EXPECT_EQ(set->getCMetadataSet(), cSet);
}

}  // namespace
