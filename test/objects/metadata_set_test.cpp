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

const char kSource[] = "objects/MetadataSet.cpp";

// Item values are not checked against the item's declared type, so a few item keys serve for
// every value type.
const mxfKey *const kKey = &MXF_ITEM_K(GenericPictureEssenceDescriptor, StoredWidth);
const mxfKey *const kTextKey = &MXF_ITEM_K(GenericPackage, Name);
const mxfKey *const kArrayKey = &MXF_ITEM_K(Preface, EssenceContainers);

class MetadataSetTest : public ::testing::Test {
 protected:
  MetadataSetTest() : headerMetadata(&dataModel) {
    set = headerMetadata.createAndWrap(&MXF_SET_K(CDCIEssenceDescriptor));
  }

  Bytes raw(const mxfKey *itemKey) {
    ByteArray bytes = set->getRawBytesItem(itemKey);
    return Bytes(bytes.data, bytes.data + bytes.length);
  }
  void setRaw(const mxfKey *itemKey, const Bytes &bytes) {
    ByteArray value = {const_cast<uint8_t *>(bytes.data()), (uint16_t)bytes.size()};
    set->setRawBytesItem(itemKey, value);
  }

  DataModel dataModel;
  HeaderMetadata headerMetadata;
  MetadataSet *set;
};

TEST_F(MetadataSetTest, SingleValuesRoundTripInStoredForm) {
  set->setUInt8Item(kKey, 0xab);
  EXPECT_EQ(raw(kKey), Bytes({0xab}));
  EXPECT_EQ(set->getUInt8Item(kKey), 0xab);
  set->setUInt16Item(kKey, 0x1234);
  EXPECT_EQ(raw(kKey), Bytes({0x12, 0x34}));
  EXPECT_EQ(set->getUInt16Item(kKey), 0x1234);
  set->setUInt32Item(kKey, 0x01020304);
  EXPECT_EQ(raw(kKey), Bytes({1, 2, 3, 4}));
  EXPECT_EQ(set->getUInt32Item(kKey), 0x01020304u);
  set->setUInt64Item(kKey, 0x0102030405060708ULL);
  EXPECT_EQ(set->getUInt64Item(kKey), 0x0102030405060708ULL);
  set->setInt8Item(kKey, -2);
  EXPECT_EQ(set->getInt8Item(kKey), -2);
  set->setInt16Item(kKey, -3);
  EXPECT_EQ(raw(kKey), Bytes({0xff, 0xfd}));
  EXPECT_EQ(set->getInt16Item(kKey), -3);
  set->setInt32Item(kKey, -4);
  EXPECT_EQ(set->getInt32Item(kKey), -4);
  set->setInt64Item(kKey, -5);
  EXPECT_EQ(set->getInt64Item(kKey), -5);
  set->setLengthItem(kKey, 1000);
  EXPECT_EQ(set->getLengthItem(kKey), 1000);
  set->setPositionItem(kKey, -1000);
  EXPECT_EQ(set->getPositionItem(kKey), -1000);
  set->setVersionTypeItem(kKey, 0x0103);
  EXPECT_EQ(set->getVersionTypeItem(kKey), 0x0103);
  set->setBooleanItem(kKey, true);
  EXPECT_EQ(raw(kKey), Bytes({1}));
  setRaw(kKey, {0x02});
  EXPECT_TRUE(set->getBooleanItem(kKey));

  mxfUUID uuid = {};
  uuid.octet15 = 7;
  set->setUUIDItem(kKey, uuid);
  EXPECT_TRUE(set->getUUIDItem(kKey) == uuid);
  set->setULItem(kKey, MXF_SET_K(Preface));
  EXPECT_TRUE(set->getULItem(kKey) == MXF_SET_K(Preface));
  set->setAUIDItem(kKey, MXF_SET_K(Preface));
  EXPECT_TRUE(set->getAUIDItem(kKey) == MXF_SET_K(Preface));
  mxfUMID umid = {};
  umid.octet31 = 9;
  set->setUMIDItem(kKey, umid);
  EXPECT_TRUE(set->getUMIDItem(kKey) == umid);
  mxfRational rate = {30000, 1001};
  set->setRationalItem(kKey, rate);
  EXPECT_EQ(raw(kKey), Bytes({0, 0, 0x75, 0x30, 0, 0, 0x03, 0xe9}));
  EXPECT_TRUE(set->getRationalItem(kKey) == rate);
  mxfTimestamp timestamp = {2024, 2, 29, 23, 59, 58, 250};
  set->setTimestampItem(kKey, timestamp);
  EXPECT_EQ(raw(kKey), Bytes({0x07, 0xe8, 2, 29, 23, 59, 58, 250}));
  EXPECT_EQ(set->getTimestampItem(kKey).qmsec, 250);

  mxfColorPrimary primary = {0x1234, 0x5678};
  set->setColorPrimaryItem(kKey, primary);
  EXPECT_EQ(set->getColorPrimaryItem(kKey).y, 0x5678);
  mxfThreeColorPrimaries primaries = {{{1, 2}, {3, 4}, {5, 6}}};
  set->setThreeColorPrimariesItem(kKey, primaries);
  EXPECT_EQ(set->getThreeColorPrimariesItem(kKey).primaries[2].x, 5);
  mxfRIFFChunkIDType chunkId = {{'d', 'a', 't', 'a'}};
  set->setRIFFChunkIDTypeItem(kKey, chunkId);
  EXPECT_EQ(raw(kKey), Bytes({'d', 'a', 't', 'a'}));
  EXPECT_EQ(set->getRIFFChunkIDTypeItem(kKey).id[3], 'a');
  mxfRGBALayout layout = {};
  layout.components[0].code = 'R';
  layout.components[0].depth = 10;
  set->setRGBALayoutItem(kKey, layout);
  EXPECT_EQ(set->getRGBALayoutItem(kKey).components[0].depth, 10);
  mxfJ2KExtendedCapabilities capabilities = {};
  capabilities.Pcap = 0x00020001;
  capabilities.Ccap[0] = 0x1111;
  capabilities.Ccap[1] = 0x2222;
  set->setJ2KExtendedCapabilitiesItem(kKey, capabilities);
  EXPECT_EQ(raw(kKey).size(), 8u);
  EXPECT_EQ(set->getJ2KExtendedCapabilitiesItem(kKey).Ccap[1], 0x2222);
}

TEST_F(MetadataSetTest, ProductVersionReadsBothForms) {
  mxfProductVersion version = {1, 2, 3, 4, 5};
  set->setProductVersionItem(kKey, version);
  EXPECT_EQ(raw(kKey), Bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5}));
  EXPECT_EQ(set->getProductVersionItem(kKey).release, 5);

  setRaw(kKey, {0, 6, 0, 7, 0, 8, 0, 9, 2});
  mxfProductVersion avid = set->getProductVersionItem(kKey);
  EXPECT_EQ(avid.major, 6);
  EXPECT_EQ(avid.build, 9);
  EXPECT_EQ(avid.release, 2);

  setRaw(kKey, Bytes(8, 0));
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(set->getProductVersionItem(kKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "item->length == mxfProductVersion_extlen", kSource)) << message;
}

TEST_F(MetadataSetTest, AvidSettersWriteAvidForms) {
  set->setAvidRGBColor(kKey, 0x0102, 0x0304, 0xfffe);
  EXPECT_EQ(raw(kKey), Bytes({0x01, 0x02, 0x03, 0x04, 0xff, 0xfe}));

  // nine bytes: the release keeps its low byte only, and reads back through the Avid form
  mxfProductVersion version = {1, 2, 3, 4, 0x0105};
  set->setAvidProductVersion(kKey, version);
  EXPECT_EQ(raw(kKey), Bytes({0, 1, 0, 2, 0, 3, 0, 4, 5}));
  mxfProductVersion read = set->getProductVersionItem(kKey);
  EXPECT_EQ(read.major, 1);
  EXPECT_EQ(read.build, 4);
  EXPECT_EQ(read.release, 5);
}

TEST_F(MetadataSetTest, AbsentAndMalformedItemsThrow) {
  ObjectsLogCapture log;
  EXPECT_FALSE(set->haveItem(kKey));
  EXPECT_EQ(log.text(), "");

  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(set->getRawBytesItem(kKey), message);
  std::string keyed =
      "'mxf_get_item(_cMetadataSet, itemKey, &item)' for item key "
      "'06 0e 2b 34 01 01 01 01 04 01 05 02 02 00 00 00' failed, at objects/MetadataSet.cpp:";
  EXPECT_EQ(message.substr(0, keyed.size()), keyed);
  EXPECT_EQ(log.text(), "ERROR: " + message + "\n");

  // the core's line for the absent item comes first
  log.clear();
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt8Item(kKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_get_uint8_item(_cMetadataSet, itemKey, &result)", kSource)) << message;
  EXPECT_EQ(log.text().find("ERROR: 'mxf_get_item(set, itemKey, &item)' for item key"), 0u);
  EXPECT_NE(log.text().find("ERROR: " + message + "\n"), std::string::npos);

  set->setUInt16Item(kKey, 1);
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt32Item(kKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_get_uint32_item(_cMetadataSet, itemKey, &result)", kSource)) << message;
  EXPECT_EQ(set->getUInt16Item(kKey), 1);

  set->removeItem(kKey);
  EXPECT_FALSE(set->haveItem(kKey));
  KIV_EXPECT_MXF_EXCEPTION(set->removeItem(kKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_remove_item(_cMetadataSet, itemKey, &item)", kSource)) << message;

  // an item key that the data model does not know
  mxfKey unknown = *kKey;
  unknown.octet15 = 0x7f;
  KIV_EXPECT_MXF_EXCEPTION(set->setUInt8Item(&unknown, 1), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_set_uint8_item(_cMetadataSet, itemKey, value)", kSource)) << message;
  KIV_EXPECT_MXF_EXCEPTION(set->setUUIDItem(&unknown, g_Null_UUID), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_set_uuid_item(_cMetadataSet, itemKey, &value)", kSource)) << message;
  EXPECT_FALSE(set->haveItem(&unknown));
}

TEST_F(MetadataSetTest, Utf16Strings) {
  set->setStringItem(kTextKey, "abc");
  EXPECT_EQ(raw(kTextKey), Bytes({0, 'a', 0, 'b', 0, 'c', 0, 0}));
  EXPECT_EQ(set->getStringItem(kTextKey), "abc");

  set->setStringItem(kTextKey, "");
  EXPECT_EQ(raw(kTextKey), Bytes({0, 0}));
  EXPECT_EQ(set->getStringItem(kTextKey), "");

  // beyond the basic plane: one surrogate pair in the item, four bytes in UTF-8
  std::string text = "x\xf0\x9f\x98\x80\xc3\xa9";
  set->setStringItem(kTextKey, text);
  EXPECT_EQ(raw(kTextKey), Bytes({0, 'x', 0xd8, 0x3d, 0xde, 0x00, 0x00, 0xe9, 0, 0}));
  EXPECT_EQ(set->getStringItem(kTextKey), text);

  struct Case {
    Bytes item;
    std::string text;
  } cases[] = {
      {{}, ""}, {{0x00}, ""}, {{0, 'a', 0, 'b'}, "ab"}, {{0, 'a', 0, 0, 0, 'b', 0, 0}, "a"}, {{0, 'a', 0}, "a"},
  };
  for (const Case &c : cases) {
    setRaw(kTextKey, c.item);
    EXPECT_EQ(set->getStringItem(kTextKey), c.text);
  }

  set->setFixedSizeStringItem(kTextKey, "ab", 4);
  EXPECT_EQ(raw(kTextKey), Bytes({0, 'a', 0, 'b', 0, 0, 0, 0}));
  set->setFixedSizeStringItem(kTextKey, "abcdef", 4);
  EXPECT_EQ(raw(kTextKey), Bytes({0, 'a', 0, 'b', 0, 'c', 0, 'd'}));
}

TEST_F(MetadataSetTest, BrokenTextThrowsAndLeavesTheItem) {
  set->setStringItem(kTextKey, "kept");
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(set->setStringItem(kTextKey, "bad \xc3("), message);
  EXPECT_TRUE(IsCheckMessage(message, "utf16ValSize != (size_t)(-1)", kSource)) << message;
  EXPECT_EQ(set->getStringItem(kTextKey), "kept");

  setRaw(kTextKey, {0xd8, 0x00, 0, 'a', 0, 0});
  KIV_EXPECT_MXF_EXCEPTION(set->getStringItem(kTextKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "utf8Size != (size_t)(-1)", kSource)) << message;
}

TEST_F(MetadataSetTest, EightBitStrings) {
  set->setUTF8StringItem(kTextKey, "h\xc3\xa9");
  EXPECT_EQ(raw(kTextKey), Bytes({'h', 0xc3, 0xa9, 0}));
  EXPECT_EQ(set->getUTF8StringItem(kTextKey), "h\xc3\xa9");
  set->setISO7StringItem(kTextKey, "en-GB");
  EXPECT_EQ(set->getISO7StringItem(kTextKey), "en-GB");
  setRaw(kTextKey, {'a', 'b'});
  EXPECT_EQ(set->getISO7StringItem(kTextKey), "ab");
  EXPECT_EQ(set->getUTF8StringItem(kTextKey), "ab");
}

TEST_F(MetadataSetTest, Arrays) {
  set->setUInt32ArrayItem(kArrayKey, {});
  EXPECT_EQ(raw(kArrayKey), Bytes({0, 0, 0, 0, 0, 0, 0, 4}));
  set->removeItem(kArrayKey);
  set->appendUInt32ArrayItem(kArrayKey, 0x0a0b0c0d);
  EXPECT_EQ(raw(kArrayKey), Bytes({0, 0, 0, 1, 0, 0, 0, 4, 0x0a, 0x0b, 0x0c, 0x0d}));
  set->appendUInt32ArrayItem(kArrayKey, 5);
  EXPECT_EQ(set->getUInt32ArrayItem(kArrayKey), std::vector<uint32_t>({0x0a0b0c0d, 5}));

  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt16ArrayItem(kArrayKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "elementLength == 2", kSource)) << message;
  KIV_EXPECT_MXF_EXCEPTION(set->getUMIDArrayItem(kArrayKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "elementLength == mxfUMID_extlen", kSource)) << message;
  KIV_EXPECT_MXF_EXCEPTION(set->appendUInt16ArrayItem(kArrayKey, 1), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_grow_array_item(_cMetadataSet, itemKey, 2, 1, &data)", kSource)) << message;
  std::vector<mxfUMID> tooMany(2048);
  KIV_EXPECT_MXF_EXCEPTION(set->setUMIDArrayItem(kArrayKey, tooMany), message);
  EXPECT_TRUE(IsCheckMessage(
      message, "mxf_alloc_array_item_elements(_cMetadataSet, itemKey, mxfUMID_extlen, (uint32_t)value.size(), &data)",
      kSource))
      << message;
  KIV_EXPECT_MXF_EXCEPTION(set->getUInt8ArrayItem(kKey), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_initialise_array_item_iterator(_cMetadataSet, itemKey, &iter)", kSource))
      << message;

  // zero elements read as empty whatever element length the header gives
  setRaw(kArrayKey, {0, 0, 0, 0, 0, 0, 0, 4});
  EXPECT_TRUE(set->getUInt16ArrayItem(kArrayKey).empty());

  setRaw(kArrayKey, {0, 0, 0, 3, 0, 0, 0, 1, 0, 1, 2});
  EXPECT_EQ(set->getBooleanArrayItem(kArrayKey), std::vector<bool>({false, true, true}));
  set->setBooleanArrayItem(kArrayKey, {true, false});
  EXPECT_EQ(raw(kArrayKey), Bytes({0, 0, 0, 2, 0, 0, 0, 1, 1, 0}));

  // a header that claims more elements than the value holds yields the ones it holds
  setRaw(kArrayKey, {0, 0, 0, 9, 0, 0, 0, 2, 0, 1, 0, 2});
  EXPECT_EQ(set->getUInt16ArrayItem(kArrayKey), std::vector<uint16_t>({1, 2}));

  std::vector<mxfUL> labels = {MXF_SET_K(Preface), MXF_SET_K(Identification)};
  set->setULArrayItem(kArrayKey, labels);
  set->appendULArrayItem(kArrayKey, MXF_SET_K(ContentStorage));
  std::vector<mxfUL> read = set->getULArrayItem(kArrayKey);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_TRUE(read[2] == MXF_SET_K(ContentStorage));

  std::vector<mxfRational> rates = {{25, 1}, {30000, 1001}};
  set->setRationalArrayItem(kArrayKey, rates);
  EXPECT_TRUE(set->getRationalArrayItem(kArrayKey)[1] == rates[1]);
  set->setInt64ArrayItem(kArrayKey, {-1, 2});
  EXPECT_EQ(set->getPositionArrayItem(kArrayKey), std::vector<int64_t>({-1, 2}));
  mxfJ2KComponentSizing sizing = {7, 1, 1};
  set->setJ2KComponentSizingArrayItem(kArrayKey, {sizing});
  EXPECT_EQ(raw(kArrayKey), Bytes({0, 0, 0, 1, 0, 0, 0, 3, 7, 1, 1}));
}

TEST_F(MetadataSetTest, ItemsInSetOrder) {
  set->setUInt32Item(&MXF_ITEM_K(CDCIEssenceDescriptor, ComponentDepth), 10);
  set->setStringItem(kTextKey, "a");
  std::vector<MXFMetadataItem *> items = set->getItems();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0]->key == MXF_ITEM_K(InterchangeObject, InstanceUID));
  EXPECT_TRUE(items[1]->key == MXF_ITEM_K(CDCIEssenceDescriptor, ComponentDepth));
  EXPECT_TRUE(items[2]->key == *kTextKey);
}

TEST_F(MetadataSetTest, DeletingAWrapperLeavesTheCoreSetInItsHeaderMetadata) {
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
