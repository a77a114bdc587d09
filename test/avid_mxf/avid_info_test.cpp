/*
 * Covers two conversions in AvidInfo: matching an RGB triple to the closest named colour, and
 * copying a tagged value with its nested attributes into an AvidTaggedValue tree. The attribute
 * tests build reference graphs that are not trees, with loops and repeated links, and check that
 * the copy still comes out finite with each value in it once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_avid_data_model.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/extensions/TaggedValue.h"
#include "src/avid_mxf/AvidInfo.h"

using namespace kiv;

// Inputs need not equal a reference colour: 0, 0, 1 still gives black. The last two rows sit
// either side of the green and cyan boundary. Blue 32767 is 19660 from the green row's 13107 and
// 19661 from the cyan row's 52428; one step up reverses that.
TEST(AvidInfo, NearestLocatorColour) {
  struct Case {
    uint16_t red, green, blue;
    Color color;
  } cases[] = {
      {65534, 65535, 65535, COLOR_WHITE},   {41471, 12134, 6564, COLOR_RED},
      {58981, 58981, 6553, COLOR_YELLOW},   {13107, 52428, 13107, COLOR_GREEN},
      {13107, 52428, 52428, COLOR_CYAN},    {13107, 13107, 52428, COLOR_BLUE},
      {52428, 13107, 52428, COLOR_MAGENTA}, {0, 0, 0, COLOR_BLACK},
      {65535, 65535, 65535, COLOR_WHITE},   {0, 0, 1, COLOR_BLACK},
      {13107, 52428, 32767, COLOR_GREEN},   {13107, 52428, 32768, COLOR_CYAN},
  };
  for (const Case &c : cases)
    EXPECT_EQ(get_nearest_avid_color(c.red, c.green, c.blue), c.color) << c.red << " " << c.green << " " << c.blue;
}

// A crafted attribute list that refers back to a value on the path ends cleanly.
TEST(AvidInfo, TaggedValueCycleEndsCleanly) {
  klvobj::DataModel data_model;
  klvobj::AvidHeaderMetadata header_metadata(&data_model);
  klvobj::TaggedValue::registerObjectFactory(&header_metadata);
  klvobj::TaggedValue *outer = new klvobj::TaggedValue(&header_metadata, "outer", "1");
  klvobj::TaggedValue *inner = new klvobj::TaggedValue(&header_metadata, "inner", "2");
  outer->appendStrongRefArrayItem(&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), inner);
  // Two loops are closed here, inner back to outer and inner to itself. Both references have to be
  // dropped, which leaves inner without attributes in the copy.
  inner->appendStrongRefArrayItem(&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), outer);
  inner->appendStrongRefArrayItem(&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), inner);

  std::unique_ptr<AvidTaggedValue> value(AvidInfo::GetAvidTaggedValue(outer));
  ASSERT_TRUE(value);
  EXPECT_EQ(value->name, "outer");
  ASSERT_EQ(value->attributes.size(), 1u);
  EXPECT_EQ(value->attributes[0]->name, "inner");
  EXPECT_EQ(value->attributes[0]->value, "2");
  EXPECT_TRUE(value->attributes[0]->attributes.empty());
}

// Values that each list the next one twice: every value is read once, not once per path to it,
// which would be two to the power of the depth.
TEST(AvidInfo, TaggedValueReferencedTwiceIsReadOnce) {
  klvobj::DataModel data_model;
  klvobj::AvidHeaderMetadata header_metadata(&data_model);
  klvobj::TaggedValue::registerObjectFactory(&header_metadata);
  std::vector<klvobj::TaggedValue *> chain;
  // The 30 values have 29 doubled links between them, so reading once per path would visit the
  // last value 2^29 = 536870912 times.
  for (int i = 0; i < 30; i++) chain.push_back(new klvobj::TaggedValue(&header_metadata, std::to_string(i), "v"));
  for (size_t i = 0; i + 1 < chain.size(); i++) {
    for (int twice = 0; twice < 2; twice++)
      chain[i]->appendStrongRefArrayItem(&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), chain[i + 1]);
  }

  std::unique_ptr<AvidTaggedValue> value(AvidInfo::GetAvidTaggedValue(chain[0]));
  ASSERT_TRUE(value);
  size_t depth = 0;
  for (const AvidTaggedValue *level = value.get(); level; depth++) {
    // Two attributes here would mean the repeated reference was copied as well. The last level has
    // none, which ends the walk with depth at 30.
    ASSERT_LE(level->attributes.size(), 1u);
    level = level->attributes.empty() ? nullptr : level->attributes[0];
  }
  EXPECT_EQ(depth, chain.size());
}
