/*
 * Checks how FrameworkHelper turns property text into typed metadata items. TestModel registers a
 * small framework set in its own data model, with matching property and framework tables, and
 * creates one instance of the set. set_and_show builds a fresh model for each case, sets one
 * property and reads the item back as text, along with what was logged. The other tests cover
 * tables that do not fit the model, string normalisation and entries of the real framework tables.
 */
#include "src/apps/FrameworkHelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "src/common/Utils.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;
using namespace klvobj;
using namespace std;

namespace {

// A small extension: one framework set with an item of each type the helper converts.
const mxfKey SET_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x01, 0x00};

// The last octet tells the items apart. TestModel registers 1 to 12, so 0x7e and 0x7f in the
// failure tests are keys its data model does not know.
mxfKey item_key(uint8_t n) {
  mxfKey key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x7f, 0x01, 0x01, 0x01, 0x01, 0x00};
  key.octet15 = n;
  return key;
}

struct TestItem {
  const char *name;
  uint32_t type_id;
  size_t max_chars;
};
// The position in this table decides the key: entry i gets item_key(i + 1), so Int64 is 1 and
// String is 4. A row inserted in the middle shifts the keys that the NormaliseStrings test spells
// out by number. A max_chars of 0 means no limit, as Unlimited shows.
const TestItem TEST_ITEMS[] = {
    {"Int64", MXF_INT64_TYPE, 0},          {"UInt8", MXF_UINT8_TYPE, 0},       {"UInt16", MXF_UINT16_TYPE, 0},
    {"String", MXF_UTF16STRING_TYPE, 127}, {"Rational", MXF_RATIONAL_TYPE, 0}, {"Timestamp", MXF_TIMESTAMP_TYPE, 0},
    {"Version", MXF_VERSIONTYPE_TYPE, 0},  {"Boolean", MXF_BOOLEAN_TYPE, 0},   {"Length", MXF_LENGTH_TYPE, 0},
    {"Position", MXF_POSITION_TYPE, 0},    {"UMID", MXF_UMID_TYPE, 0},         {"Unlimited", MXF_UTF16STRING_TYPE, 0},
};
const size_t NUM_ITEMS = sizeof(TEST_ITEMS) / sizeof(TEST_ITEMS[0]);

struct TestModel {
  TestModel() {
    data_model.registerSetDef("TestFramework", &MXF_SET_K(DMFramework), &SET_KEY);
    for (size_t i = 0; i < NUM_ITEMS; i++) {
      mxfKey key = item_key((uint8_t)(i + 1));
      data_model.registerItemDef(TEST_ITEMS[i].name, &SET_KEY, &key, 0, TEST_ITEMS[i].type_id, false);
      properties[i] = {TEST_ITEMS[i].name, key, TEST_ITEMS[i].max_chars};
    }
    // A null name ends the table, hence the extra element in the array; frameworks is closed the
    // same way.
    properties[NUM_ITEMS] = {nullptr, {}, 0};
    // This has to follow the last registration and come before the header metadata, which works
    // from the finished data model.
    data_model.finalise();
    frameworks[0] = {"TestFramework", SET_KEY, properties};
    frameworks[1] = {nullptr, {}, nullptr};
    header_metadata.reset(new HeaderMetadata(&data_model));
    framework = dynamic_cast<DMFramework *>(header_metadata->createAndWrap(&SET_KEY));
  }

  // Declared before header_metadata, which is given its address: members are destroyed in reverse
  // order, so the data model outlives its user.
  DataModel data_model;
  PropertyInfo properties[NUM_ITEMS + 1];
  FrameworkInfo frameworks[2];
  unique_ptr<HeaderMetadata> header_metadata;
  DMFramework *framework;
};

const mxfRational RATE25 = {25, 1};

// The item as text after setting it, "FAIL" when refused, with the warnings that were logged.
string set_and_show(const char *name, const string &value, string *warnings) {
  TestModel model;
  EXPECT_NE(model.framework, nullptr);
  // The start timecode 10:00:00:00 is the zero point for Position: 09:59:30:00 lies 30 seconds
  // earlier, and 30 * 25 frames gives -750.
  FrameworkHelper helper(model.framework, model.frameworks, Timecode(RATE25, false, 10, 0, 0, 0), RATE25);
  // Capturing starts after the helper is built, so warnings holds just what SetProperty logs, with
  // the stdout text ahead of the stderr text.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  bool ok = helper.SetProperty(name, value);
  *warnings = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  if (!ok) return "FAIL";

  // The search has no end check, so a name outside TEST_ITEMS must already have been refused
  // above, as "Missing" is.
  size_t index = 0;
  while (strcmp(TEST_ITEMS[index].name, name) != 0) index++;
  mxfKey key = item_key((uint8_t)(index + 1));
  DMFramework *fw = model.framework;
  // The helper accepted the value but stored nothing, which is the expected outcome for an empty
  // string property.
  if (!fw->haveItem(&key)) return "unset";
  char buf[128];
  switch (TEST_ITEMS[index].type_id) {
    case MXF_INT64_TYPE:
      return to_string(fw->getInt64Item(&key));
    case MXF_UINT8_TYPE:
      return to_string(fw->getUInt8Item(&key));
    case MXF_UINT16_TYPE:
      return to_string(fw->getUInt16Item(&key));
    case MXF_UTF16STRING_TYPE:
      return fw->getStringItem(&key);
    case MXF_RATIONAL_TYPE: {
      mxfRational r = fw->getRationalItem(&key);
      return to_string(r.numerator) + "/" + to_string(r.denominator);
    }
    case MXF_TIMESTAMP_TYPE: {
      mxfTimestamp t = fw->getTimestampItem(&key);
      snprintf(buf, sizeof(buf), "%d-%u-%u %u:%u:%u.%u", t.year, t.month, t.day, t.hour, t.min, t.sec, t.qmsec);
      return buf;
    }
    case MXF_VERSIONTYPE_TYPE:
      // The first number is the high byte: "1.2" reads back as 1 * 256 + 2 = 258, the same value
      // as the plain text "258".
      return to_string(fw->getVersionTypeItem(&key));
    case MXF_BOOLEAN_TYPE:
      return fw->getBooleanItem(&key) ? "true" : "false";
    case MXF_LENGTH_TYPE:
      return to_string(fw->getLengthItem(&key));
    case MXF_POSITION_TYPE:
      return to_string(fw->getPositionItem(&key));
    case MXF_UMID_TYPE: {
      mxfUMID umid = fw->getUMIDItem(&key);
      return to_string(umid.octet0) + "." + to_string(umid.octet31);
    }
  }
  // Reached just for a type without a branch above, so a new type in TEST_ITEMS needs its own case
  // here.
  return "?";
}

TEST(FrameworkHelperTest, Conversions) {
  const string s130(130, 'x');
  struct Case {
    const char *name;
    // One invalid UTF-8 text below is split into two literals, because the letters c and d right
    // after \xff would be read as more digits of the same hex escape.
    string value;
    // Length is a duration, so the start timecode plays no part: 00:30:00:00 is 30 * 60 * 25 =
    // 45000.
    string expected;
    string warning;  // a substring of the warnings; empty: none at all
  } cases[] = {
      {"Int64", "-42abc", "-42", ""},
      {"Int64", "x", "FAIL",
       "Invalid int64 value 'x'\nWarning: Invalid framework property value TestFramework::Int64 'x'\n"},
      {"UInt8", "255", "255", ""},
      {"UInt8", "256", "FAIL", "Invalid uint8 value '256'\n"},
      {"UInt16", "65535", "65535", ""},
      {"UInt16", "70000", "FAIL",
       "Invalid uint16 value '70000'\nWarning: Invalid framework property value TestFramework::UInt16 '70000'\n"},
      {"String", "caf\xc3\xa9", "caf\xc3\xa9", ""},
      {"String", s130, string(127, 'x'),
       "Truncating string property TestFramework::String because it's length exceeds 127 unicode chars\n"},
      {"Unlimited", s130, s130, ""},
      {"String",
       "ab\xff"
       "cd",
       "ab", "Truncating string property TestFramework::String to 2 chars because it contains invalid UTF-8 data\n"},
      {"String", "ab\xc3", "ab", "to 2 chars because it contains invalid UTF-8 data"},
      {"String", "", "unset", "Ignoring empty string property TestFramework::String\n"},
      {"String", "\x80", "unset", "Ignoring empty string property TestFramework::String\n"},
      {"Rational", "16/9", "16/9", ""},
      {"Rational", "16:9", "FAIL", "Invalid rational value '16:9'\n"},
      {"Timestamp", "2024-02-29T13:14:15", "2024-2-29 13:14:15.0", ""},
      {"Timestamp", "2024-02-29", "2024-2-29 0:0:0.0", ""},
      {"Timestamp", "yesterday", "FAIL", "Invalid timestamp value 'yesterday'\n"},
      {"Timestamp", "2024-300-01", "FAIL", "Invalid timestamp value"},
      {"Version", "1.2", "258", ""},
      {"Version", "258", "258", ""},
      {"Version", "1.300", "FAIL", "Invalid version type value '1.300'\n"},
      {"Version", "65536", "FAIL", "Invalid version type value"},
      {"Boolean", "true", "true", ""},
      {"Boolean", "0", "false", ""},
      {"Boolean", "yes", "FAIL", "Invalid boolean value 'yes'\n"},
      {"Length", "00:30:00:00", "45000", ""},
      {"Length", "45000", "45000", ""},
      {"Length", "1:2", "FAIL", "Invalid duration value '1:2'\n"},
      {"Position", "09:59:30:00", "-750", ""},
      {"Position", "10:00:01;05", "30", ""},
      {"Position", "-3", "-3", ""},
      {"Position", "10:00", "FAIL", "Invalid position value '10:00'\n"},
      {"Position", "10:00:00:25", "FAIL", "Invalid position value '10:00:00:25'\n"},
      {"Position", "24:00:00:00", "FAIL", "Invalid position value '24:00:00:00'\n"},
      {"UMID", "060a2b340101010501010d1313000000000000000000000000000000000000ff", "6.255", ""},
      {"UMID", "06", "FAIL", "Invalid framework property value TestFramework::UMID '06'\n"},
      {"Missing", "1", "FAIL", "Unknown framework property TestFramework::Missing\n"},
  };
  for (const Case &c : cases) {
    string warnings;
    EXPECT_EQ(set_and_show(c.name, c.value, &warnings), c.expected) << c.name << " " << c.value;
    // A search for an empty text succeeds in whatever was logged, so the case without warnings
    // needs an exact comparison.
    if (c.warning.empty())
      EXPECT_EQ(warnings, "") << c.name << " " << c.value;
    else
      EXPECT_NE(warnings.find(c.warning), string::npos) << c.name << " " << c.value << ": " << warnings;
  }
}

TEST(FrameworkHelperTest, SetUpFailures) {
  TestModel model;
  // A table without the framework's set key.
  FrameworkInfo other[] = {{"OtherFramework", item_key(0x7f), model.properties}, {nullptr, {}, nullptr}};
  // No entry has the set's key, so the search ends on the null name. The expected message quotes
  // the asserted expression, so renaming that variable in the helper changes this text.
  EXPECT_EQ(kiv_test::failure_of([&] { FrameworkHelper(model.framework, other, Timecode(), RATE25); }),
            "'framework_info->name' assertion failed");

  // A property whose item the data model does not know.
  PropertyInfo properties[] = {{"Stray", item_key(0x7e), 0}, {nullptr, {}, 0}};
  FrameworkInfo stray[] = {{"TestFramework", SET_KEY, properties}, {nullptr, {}, nullptr}};
  // The set key matches here, so construction succeeds and the missing item shows up only when the
  // property is set.
  FrameworkHelper helper(model.framework, stray, Timecode(), RATE25);
  EXPECT_EQ(kiv_test::failure_of([&] { helper.SetProperty("Stray", "1"); }),
            "'mSetDef->findItemDef(&property_info->item_key, &item_def)' assertion failed");
}

TEST(FrameworkHelperTest, NormaliseStrings) {
  TestModel model;
  FrameworkHelper helper(model.framework, model.frameworks, Timecode(), RATE25);
  // The accented character takes two bytes in UTF-8, so a wrong conversion would show; the integer
  // checks that an item of another type keeps its value.
  ASSERT_TRUE(helper.SetProperty("String", "caf\xc3\xa9"));
  ASSERT_TRUE(helper.SetProperty("Int64", "7"));
  helper.NormaliseStrings();
  mxfKey string_key = item_key(4);
  mxfKey int_key = item_key(1);
  EXPECT_EQ(model.framework->getStringItem(&string_key), "caf\xc3\xa9");
  EXPECT_EQ(model.framework->getInt64Item(&int_key), 7);
}

TEST(FrameworkHelperTest, Tables) {
  // The UK DPP table names its 3D items twice.
  auto find = [](const PropertyInfo *table, const char *name) {
    while (table->name && strcmp(table->name, name) != 0) table++;
    return table;
  };
  EXPECT_TRUE(
      mxf_equals_key(&find(UK_DPP_PROPERTY_INFO, "3D")->item_key, &find(UK_DPP_PROPERTY_INFO, "ThreeD")->item_key));
  EXPECT_EQ(find(UK_DPP_PROPERTY_INFO, "Synopsis")->max_unicode_chars, 250u);
  // The index is part of the check: the closing entry follows at 3, so adding a framework to the
  // table means changing these numbers.
  EXPECT_EQ(string(AS11_FRAMEWORK_INFO[2].name), "UKDPPFramework");
  EXPECT_EQ(AS11_FRAMEWORK_INFO[2].property_info, UK_DPP_PROPERTY_INFO);
  EXPECT_EQ(AS11_FRAMEWORK_INFO[3].name, nullptr);
  EXPECT_EQ(AS10_FRAMEWORK_INFO[1].name, nullptr);
}

}  // namespace
