// Avid values: indirect strings and Int32 in both byte orders, tagged values on packages, the
// 9-byte product version, RGB colours, data definitions and AUIDs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "test/support/mxf/avid_test_util.h"
#include "test/support/mxf/header_metadata_test_util.h"

namespace {

using hm_test::Failed;
using hm_test::LogCapture;

// The id's leading four-byte field, 01 10 02 00 here, follows the value's byte order, so
// STRING_ID_L holds it reversed as 00 02 10 01. The next four bytes are zero and look the same
// either way, and the last eight are not swapped.
const Bytes STRING_ID_B = {0x01, 0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x01};
const Bytes STRING_ID_L = {0x00, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00,
                           0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x01};
// Differs from the string id only in the leading field, so that field alone tells the two value
// types apart.
const Bytes INT32_ID_B = {0x01, 0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,
                          0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x01};
const Bytes INT32_ID_L = {0x00, 0x07, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
                          0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x01};

// Lays out one order byte, the 16-byte id and then the value, so the payload starts at offset 17.
// The order byte is not checked against the id, which lets a case pair 'L' with a big-endian id.
Bytes Indirect(uint8_t order, const Bytes &id, const Bytes &value) {
  Bytes bytes = {order};
  hm_test::Append(&bytes, id);
  hm_test::Append(&bytes, value);
  return bytes;
}

// Takes ownership: the text is copied and then released with free, so it must be a malloc-style
// allocation and must not be null.
std::wstring Take(mxfUTF16Char *text) {
  std::wstring result(text);
  free(text);
  return result;
}

// Copies each text, so the result stays valid after the list is freed. The iterator has to be
// advanced once before the first element can be fetched.
std::vector<std::wstring> Strings(MXFList *list) {
  std::vector<std::wstring> strings;
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, list);
  while (mxf_next_list_iter_element(&iter)) strings.push_back(static_cast<mxfUTF16Char *>(mxf_get_iter_element(&iter)));
  return strings;
}

// Gives each test a fresh TaggedValue set and a fresh MaterialPackage set. The two are not linked,
// so the package starts with no attributes and tv_ starts without a Value item.
class AvidValuesTest : public avid_test::AvidHeaderMetadataFixture {
 protected:
  void SetUp() override {
    // The base set-up has to run first because both sets are created in hm_.
    AvidHeaderMetadataFixture::SetUp();
    ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(TaggedValue), &tv_));
    ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(MaterialPackage), &package_));
  }

  // A missing item gives an empty result, the same as an item of length zero, so comparisons
  // against expected bytes fail on either.
  Bytes ValueBytes(MXFMetadataSet *set, const mxfKey &key) {
    MXFMetadataItem *item = nullptr;
    if (!mxf_get_item(set, &key, &item)) return {};
    return Bytes(item->value, item->value + item->length);
  }
  void SetValue(const Bytes &bytes) {
    // Stores raw bytes without going through the Avid setters, which is how malformed values get
    // in. The length parameter is 16 bits, so a value may have at most 65535 bytes.
    ASSERT_TRUE(mxf_set_item(tv_, &MXF_ITEM_K(TaggedValue, Value), bytes.data(), (uint16_t)bytes.size()));
  }
  // The count takes in tv_ as well as any attached values, so it is useful as a before and after
  // comparison, not as an absolute number. The list from the search belongs to this method and is
  // freed here.
  size_t TaggedValueSets() {
    MXFList *list = nullptr;
    if (!mxf_find_set_by_key(hm_, &MXF_SET_K(TaggedValue), &list)) return 0;
    size_t count = mxf_get_list_length(list);
    mxf_free_list(&list);
    return count;
  }

  MXFMetadataSet *tv_ = nullptr;
  MXFMetadataSet *package_ = nullptr;
};

TEST_F(AvidValuesTest, IndirectStringAndInt32Bytes) {
  ASSERT_TRUE(mxf_avid_set_indirect_string_item(tv_, &MXF_ITEM_K(TaggedValue, Value), L"abc"));
  // Writing uses big-endian order and stores the terminating null: 17 bytes of prefix and four
  // two-byte units make 25 bytes.
  EXPECT_EQ(ValueBytes(tv_, MXF_ITEM_K(TaggedValue, Value)),
            Indirect('B', STRING_ID_B, {0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00}));
  EXPECT_TRUE(mxf_avid_is_string_tagged_value(tv_));
  EXPECT_FALSE(mxf_avid_is_int32_tagged_value(tv_));

  // Replaces the string in the same item, so the type checks below must follow the new id and not
  // the earlier one. The value -2 is stored as ff ff ff fe.
  ASSERT_TRUE(mxf_avid_set_indirect_int32_item(tv_, &MXF_ITEM_K(TaggedValue, Value), -2));
  EXPECT_EQ(ValueBytes(tv_, MXF_ITEM_K(TaggedValue, Value)), Indirect('B', INT32_ID_B, {0xff, 0xff, 0xff, 0xfe}));
  int32_t value = 0;
  ASSERT_TRUE(mxf_avid_get_int32_tagged_value(tv_, &value));
  EXPECT_EQ(value, -2);
  EXPECT_FALSE(mxf_avid_is_string_tagged_value(tv_));
}

TEST_F(AvidValuesTest, ReadsEitherByteOrder) {
  // The two flags give the expected answer of the type check and also of the matching getter. Rows
  // with both flags false are values that neither getter may accept. For example, three payload
  // bytes make 20 in total, one short of the 21 an Int32 needs, while a string with an odd last
  // byte is still read without that byte.
  struct Case {
    const char *what;
    Bytes value;
    bool isString;
    bool isInt32;
    std::wstring text;
    int32_t number;
  } cases[] = {
      {"B string", Indirect('B', STRING_ID_B, {0x00, 'h', 0x00, 'i', 0x00, 0x00}), true, false, L"hi", 0},
      {"L string", Indirect('L', STRING_ID_L, {'h', 0x00, 'i', 0x00, 0x00, 0x00}), true, false, L"hi", 0},
      {"L byte, B id", Indirect('L', STRING_ID_B, {'h', 0x00, 0x00, 0x00}), false, false, L"", 0},
      {"no terminator", Indirect('B', STRING_ID_B, {0x00, 'h', 0x00, 'i', 0x00}), true, false, L"hi", 0},
      {"stops at null", Indirect('B', STRING_ID_B, {0x00, 'h', 0x00, 0x00, 0x00, 'i'}), true, false, L"h", 0},
      {"17 bytes", Indirect('B', STRING_ID_B, {}), false, false, L"", 0},
      {"L int32", Indirect('L', INT32_ID_L, {0x2a, 0x00, 0x00, 0x80}), false, true, L"", (int32_t)0x8000002a},
      {"B int32", Indirect('B', INT32_ID_B, {0x00, 0x00, 0x01, 0x00}), false, true, L"", 256},
      {"20 bytes int32", Indirect('B', INT32_ID_B, {0x00, 0x00, 0x01}), false, false, L"", 0},
      {"other order byte", Indirect('X', INT32_ID_B, {0x00, 0x00, 0x00, 0x01}), false, false, L"", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetValue(c.value);
    EXPECT_EQ(mxf_avid_is_string_tagged_value(tv_) != 0, c.isString);
    EXPECT_EQ(mxf_avid_is_int32_tagged_value(tv_) != 0, c.isInt32);
    mxfUTF16Char *text = nullptr;
    int32_t number = 0;
    EXPECT_EQ(mxf_avid_get_string_tagged_value(tv_, &text) != 0, c.isString);
    // The text stays null when the getter refuses the value, and Take must not be given null.
    if (text) {
      EXPECT_EQ(Take(text), c.text);
    }
    EXPECT_EQ(mxf_avid_get_int32_tagged_value(tv_, &number) != 0, c.isInt32);
    // Runs for refused values too: their rows expect 0, so a failing getter must not leave a
    // partly read number behind.
    EXPECT_EQ(number, c.number);
  }
}

TEST_F(AvidValuesTest, MissingValueItemIsLogged) {
  // The capture starts before the call so that it holds the message. Nothing has set Value on tv_
  // in this test, so the type check fails at fetching the item.
  LogCapture log;
  EXPECT_FALSE(mxf_avid_is_string_tagged_value(tv_));
  EXPECT_TRUE(
      log.Has("'mxf_get_item(set, itemKey, &item)' for item key '06 0e 2b 34 01 01 01 02 03 02 01 02 0a 01 00 00'"))
      << log.All();
}

// Texts past the 65535-byte item limit are cut to whole code points, and what is stored reads back.
TEST_F(AvidValuesTest, LongStringsAreCutOnCodePoints) {
  // The prefix takes 17 bytes and each unit two: 17 + 2 * 32759 = 65535, which fills the item
  // exactly.
  const size_t maxUnits = (65535 - 17) / 2;  // 32759
  // A text of 32758 units fits with its null. At 32759 units only the null is dropped, so the
  // whole text still reads back although a warning is logged. With the surrogate pair, a cut after
  // 32759 units would keep half of it, so the text ends one unit earlier and the item has 17 + 2 *
  // 32758 = 65533 bytes.
  struct Case {
    const char *what;
    std::wstring text;
    size_t itemLength;
    size_t readUnits;
    bool warned;
  } cases[] = {
      {"fits with its null", std::wstring(maxUnits - 1, L'x'), 65535, maxUnits - 1, false},
      {"one unit too long", std::wstring(maxUnits, L'x'), 65535, maxUnits, true},
      {"far too long", std::wstring(40000, L'x'), 65535, maxUnits, true},
      {"surrogate pair across the cut",
       std::wstring(maxUnits - 1, L'x') + std::wstring{(wchar_t)0xd83d, (wchar_t)0xde00}, 65533, maxUnits - 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    ASSERT_TRUE(mxf_avid_set_indirect_string_item(tv_, &MXF_ITEM_K(TaggedValue, Value), c.text.c_str()));
    EXPECT_EQ(log.Has("Indirect string value of", MXF_WLOG), c.warned) << log.All();
    Bytes stored = ValueBytes(tv_, MXF_ITEM_K(TaggedValue, Value));
    EXPECT_EQ(stored.size(), c.itemLength);

    mxfUTF16Char *read = nullptr;
    ASSERT_TRUE(mxf_avid_get_string_tagged_value(tv_, &read));
    std::wstring text = Take(read);
    EXPECT_EQ(text, c.text.substr(0, c.readUnits));
    // Half a surrogate pair at the end has no UTF-8 form, so this conversion shows that the cut
    // fell between code points.
    EXPECT_NE(mxf_utf16_to_utf8(nullptr, text.c_str(), 0), (size_t)-1);
  }
}

TEST_F(AvidValuesTest, ProductVersionAndColourBytes) {
  const mxfKey &key = MXF_ITEM_K(Identification, ProductVersion);
  MXFMetadataSet *ident = nullptr;
  ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(Identification), &ident));
  // The release number is stored in one byte, so only the low byte of 0x0105 survives and 5 is
  // read back. Four two-byte numbers and that byte make the nine bytes expected below.
  mxfProductVersion version = {1, 2, 3, 4, 0x0105};
  ASSERT_TRUE(mxf_avid_set_product_version_item(ident, &key, &version));
  EXPECT_EQ(ValueBytes(ident, key), (Bytes{0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x05}));
  mxfProductVersion read;
  ASSERT_TRUE(mxf_avid_get_product_version_item(ident, &key, &read));
  EXPECT_EQ(read.major, 1);
  EXPECT_EQ(read.minor, 2);
  EXPECT_EQ(read.patch, 3);
  EXPECT_EQ(read.build, 4);
  EXPECT_EQ(read.release, 5);

  MXFMetadataSet *segment = nullptr;
  ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(DMSegment), &segment));
  const mxfKey &colorKey = MXF_ITEM_K(DMSegment, CommentMarkerColor);
  RGBColor color = {0x1234, 0x0000, 0xfffe};
  ASSERT_TRUE(mxf_avid_set_rgb_color_item(segment, &colorKey, &color));
  EXPECT_EQ(ValueBytes(segment, colorKey), (Bytes{0x12, 0x34, 0x00, 0x00, 0xff, 0xfe}));
  RGBColor readColor = {};
  ASSERT_TRUE(mxf_avid_get_rgb_color_item(segment, &colorKey, &readColor));
  EXPECT_EQ(readColor.red, 0x1234);
  EXPECT_EQ(readColor.green, 0);
  EXPECT_EQ(readColor.blue, 0xfffe);

  // wrong lengths and missing items
  LogCapture log;
  // Ten bytes are one more than the nine-byte form, and the first four of them are two short of
  // the six a colour takes. Both getters must refuse the length instead of reading what is there.
  const uint8_t ten[10] = {};
  ASSERT_TRUE(mxf_set_item(ident, &key, ten, sizeof(ten)));
  EXPECT_FALSE(mxf_avid_get_product_version_item(ident, &key, &read));
  EXPECT_TRUE(log.Has(Failed("item->length == mxfProductVersion_extlen - 1", "mxf/mxf_avid_values.cpp")));
  ASSERT_TRUE(mxf_set_item(segment, &colorKey, ten, 4));
  EXPECT_FALSE(mxf_avid_get_rgb_color_item(segment, &colorKey, &readColor));
  EXPECT_TRUE(log.Has(Failed("item->length == 3 * 2", "mxf/mxf_avid_values.cpp")));
  // A tagged value has no colour item, so this fails at fetching the item, before there is any
  // length to check.
  EXPECT_FALSE(mxf_avid_get_rgb_color_item(tv_, &colorKey, &readColor));
  EXPECT_TRUE(log.Has("'mxf_get_item(set, itemKey, &item)' for item key"));
}

TEST_F(AvidValuesTest, MobAttributesReadAsStrings) {
  ASSERT_TRUE(mxf_avid_attach_mob_attribute(hm_, package_, L"_PJ", L"project"));
  ASSERT_TRUE(mxf_avid_attach_int32_mob_attribute(hm_, package_, L"_N", 42));
  ASSERT_TRUE(mxf_avid_attach_mob_attribute(hm_, package_, L"other", L"x"));
  ASSERT_TRUE(mxf_avid_attach_user_comment(hm_, package_, L"Comments", L"c"));

  // the third attribute's value is of a type that is neither string nor Int32
  uint8_t *element = nullptr;
  MXFMetadataSet *third = nullptr;
  // Index 2 is the attribute named other, since elements keep the order of attachment. The element
  // holds a reference, which must be resolved to reach the tagged value set.
  ASSERT_TRUE(mxf_get_array_item_element(package_, &MXF_ITEM_K(GenericPackage, MobAttributeList), 2, &element));
  ASSERT_TRUE(mxf_get_strongref(hm_, element, &third));
  Bytes other = Indirect('B', INT32_ID_B, {0, 0, 0, 0});
  // Index 0 is the order byte, so index 3 is the third byte of the id, 0x07 for Int32.
  other[3] = 0x08;  // the Int64 type
  ASSERT_TRUE(mxf_set_item(third, &MXF_ITEM_K(TaggedValue, Value), other.data(), (uint16_t)other.size()));

  MXFList *names = nullptr;
  MXFList *values = nullptr;
  ASSERT_TRUE(mxf_avid_read_string_mob_attributes(package_, &names, &values));
  // The unsupported attribute is missing from both lists, not just from the values, so that a name
  // and its value keep the same index. The Int32 comes back as decimal text.
  EXPECT_EQ(Strings(names), (std::vector<std::wstring>{L"_PJ", L"_N"}));
  EXPECT_EQ(Strings(values), (std::vector<std::wstring>{L"project", L"42"}));
  mxfUTF16Char *found = nullptr;
  ASSERT_TRUE(mxf_avid_get_mob_attribute(L"_N", names, values, &found));
  // The lookup hands out the list's own element and not a copy, so the caller must not free it.
  EXPECT_EQ(found, mxf_get_list_element(values, 1));
  EXPECT_FALSE(mxf_avid_get_mob_attribute(L"other", names, values, &found));
  mxf_free_list(&names);
  mxf_free_list(&values);

  ASSERT_TRUE(mxf_avid_read_string_user_comments(package_, &names, &values));
  EXPECT_EQ(Strings(names), (std::vector<std::wstring>{L"Comments"}));
  EXPECT_EQ(Strings(values), (std::vector<std::wstring>{L"c"}));
  mxf_free_list(&names);
  mxf_free_list(&values);

  // no item: 0 without a message
  LogCapture log;
  // The tagged value set has no UserComments item. Having no comments is an ordinary state, so the
  // caller gets 0 and the log stays empty.
  EXPECT_FALSE(mxf_avid_read_string_user_comments(tv_, &names, &values));
  EXPECT_TRUE(log.Empty()) << log.All();
}

TEST(AvidTaggedValueLookup, FirstMatchWithinTheShorterList) {
  MXFList *names = nullptr;
  MXFList *values = nullptr;
  // No free function is given because the elements are string literals, which must not be freed
  // with the list.
  ASSERT_TRUE(mxf_create_list(&names, nullptr));
  ASSERT_TRUE(mxf_create_list(&values, nullptr));
  const mxfUTF16Char *nameTexts[] = {L"a", L"b", L"a", L"c"};
  const mxfUTF16Char *valueTexts[] = {L"1", L"2", L"3"};
  for (const mxfUTF16Char *text : nameTexts) mxf_append_list_element(names, (void *)text);
  for (const mxfUTF16Char *text : valueTexts) mxf_append_list_element(values, (void *)text);

  mxfUTF16Char *value = nullptr;
  ASSERT_TRUE(mxf_avid_get_user_comment(L"a", names, values, &value));
  // The name a stands at indexes 0 and 2, and the first one decides. Comparing pointers also shows
  // that the value is not copied.
  EXPECT_EQ(value, valueTexts[0]);
  // The name c is at index 3 but the values end at index 2, so the lookup must fail and not read
  // past the shorter list.
  EXPECT_FALSE(mxf_avid_get_mob_attribute(L"c", names, values, &value));
  mxf_free_list(&names);
  mxf_free_list(&values);
}

// A failed attachment leaves neither the tagged value nor a reference to it.
TEST_F(AvidValuesTest, FailedAttachLeavesNoReference) {
  // an array of 8-byte elements that a reference cannot be appended to
  const Bytes badArray = {0, 0, 0, 1, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8};
  const mxfKey *keys[] = {&MXF_ITEM_K(GenericPackage, MobAttributeList), &MXF_ITEM_K(GenericPackage, UserComments)};
  for (const mxfKey *key : keys) {
    SCOPED_TRACE(hm_test::KeyText(*key));
    ASSERT_TRUE(mxf_set_item(package_, key, badArray.data(), (uint16_t)badArray.size()));
    // Taken for each key just before the attachments, so the check afterwards shows that the
    // tagged value created for a failed attachment was removed again.
    size_t before = TaggedValueSets();
    LogCapture log;
    if (key == keys[0]) {
      EXPECT_FALSE(mxf_avid_attach_mob_attribute(hm_, package_, L"n", L"v"));
      EXPECT_FALSE(mxf_avid_attach_int32_mob_attribute(hm_, package_, L"n", 1));
    } else {
      EXPECT_FALSE(mxf_avid_attach_user_comment(hm_, package_, L"n", L"v"));
    }
    EXPECT_TRUE(
        log.Has(Failed("mxf_add_array_item_strongref(packageSet, itemKey, taggedValueSet)", "mxf/mxf_avid_values.cpp")))
        << log.All();
    EXPECT_EQ(TaggedValueSets(), before);
    // The array must keep its exact bytes, including its count of 1, since a raised count would
    // announce an element that is not there.
    EXPECT_EQ(ValueBytes(package_, *key), badArray);
  }

  LogCapture log;
  // A null name is refused by the argument check, and the logged condition shows it. The Int32
  // variant takes its value as a number, so its condition covers the name alone.
  EXPECT_FALSE(mxf_avid_attach_mob_attribute(hm_, package_, nullptr, L"v"));
  EXPECT_TRUE(log.Has(Failed("name != NULL && value != NULL", "mxf/mxf_avid_values.cpp")));
  EXPECT_FALSE(mxf_avid_attach_int32_mob_attribute(hm_, package_, nullptr, 1));
  EXPECT_TRUE(log.Has(Failed("name != NULL", "mxf/mxf_avid_values.cpp")));
}

TEST_F(AvidValuesTest, DataDefAndAuid) {
  MXFMetadataSet *dataDef = nullptr;
  MXFMetadataSet *containerDef = nullptr;
  ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(DataDefinition), &dataDef));
  ASSERT_TRUE(mxf_create_set(hm_, &MXF_SET_K(ContainerDefinition), &containerDef));
  const mxfUL picture = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                         0x01, 0x03, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00};
  ASSERT_TRUE(mxf_set_ul_item(dataDef, &MXF_ITEM_K(DefinitionObject, Identification), &picture));
  // Both definitions carry the same label, so the lookups below can differ only by the kind of set
  // that the instance UID leads to.
  ASSERT_TRUE(mxf_set_ul_item(containerDef, &MXF_ITEM_K(DefinitionObject, Identification), &picture));

  mxfUL found;
  ASSERT_TRUE(mxf_avid_get_data_def(hm_, &dataDef->instanceUID, &found));
  EXPECT_TRUE(mxf_equals_ul(&found, &picture));
  // The UID belongs to an existing set, but one that is not a data definition, so it must be
  // refused just like the null UID that matches no set.
  EXPECT_FALSE(mxf_avid_get_data_def(hm_, &containerDef->instanceUID, &found));
  EXPECT_FALSE(mxf_avid_get_data_def(hm_, &g_Null_UUID, &found));

  mxfAUID auid;
  // The two halves change places: bytes 8 to 15 of the label come first, followed by bytes 0 to 7,
  // and the order within each half stays as it was.
  mxf_avid_set_auid(&picture, &auid);
  const uint8_t expected[16] = {0x01, 0x03, 0x02, 0x02, 0x01, 0x00, 0x00, 0x00,
                                0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01};
  EXPECT_EQ(memcmp(&auid, expected, 16), 0);
}

}  // namespace
