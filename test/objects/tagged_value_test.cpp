/*
 * Covers tagged values, which are named sets holding either text or a 32-bit integer, and their
 * use as attributes and user comments on packages. Values are written through overloaded
 * constructors, setValue and the append helpers, then read back with the getter for their type. A
 * getter of the wrong type throws, and so do list getters that meet an element of another class.
 * The last test shows how wrapping depends on the registered factory.
 */
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_data_model.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/MXFException.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;

namespace {

// The model comes first because the header metadata is constructed from its address and must be
// destroyed before it.
class TaggedValueTest : public ::testing::Test {
 protected:
  TaggedValueTest() : headerMetadata(&dataModel) {}

  DataModel dataModel;
  AvidHeaderMetadata headerMetadata;
};

TEST_F(TaggedValueTest, Values) {
  EXPECT_TRUE(TaggedValue::set_key == MXF_SET_K(TaggedValue));

  TaggedValue *text = new TaggedValue(&headerMetadata, "A", "x");
  EXPECT_EQ(text->getName(), "A");
  EXPECT_EQ(text->getValueType(), STRING_VALUE_TYPE);
  EXPECT_EQ(text->getStringValue(), "x");
  EXPECT_TRUE(*text->getKey() == TaggedValue::set_key);
  EXPECT_EQ(headerMetadata.wrap(text->getCMetadataSet()), text);

  // The type of the third argument picks the overload and so the stored value type.
  TaggedValue *number = new TaggedValue(&headerMetadata, "B", -5);
  EXPECT_EQ(number->getValueType(), INT32_VALUE_TYPE);
  EXPECT_EQ(number->getInt32Value(), -5);
  number->setValue(1);
  EXPECT_EQ(number->getInt32Value(), 1);

  // the value's type follows the last value set
  number->setValue("\xe2\x82\xac \xf0\x9f\x8e\xac");
  // The text contains a four-byte UTF-8 character, which needs a surrogate pair in UTF-16, so this
  // also tests the conversion in both directions.
  EXPECT_EQ(number->getValueType(), STRING_VALUE_TYPE);
  EXPECT_EQ(number->getStringValue(), "\xe2\x82\xac \xf0\x9f\x8e\xac");
  text->setValue("");
  EXPECT_EQ(text->getStringValue(), "");

  ObjectsLogCapture log;
  std::string message;
  // The number was replaced by text above; the integer getter throws rather than converting.
  KIV_EXPECT_MXF_EXCEPTION(number->getInt32Value(), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_avid_get_int32_tagged_value(_cMetadataSet, &int32_value)",
                             "objects/extensions/TaggedValue.cpp"))
      << message;
  // This constructor sets the name alone. Until a value is set the type is OTHER_VALUE_TYPE, and
  // asking for a string throws.
  TaggedValue *named = new TaggedValue(&headerMetadata, "C");
  EXPECT_EQ(named->getName(), "C");
  KIV_EXPECT_MXF_EXCEPTION(named->getStringValue(), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_avid_get_string_tagged_value(_cMetadataSet, &utf16_value)",
                             "objects/extensions/TaggedValue.cpp"))
      << message;
  log.clear();
  EXPECT_EQ(named->getValueType(), OTHER_VALUE_TYPE);
  // The byte 0xff cannot occur in UTF-8, so the conversion fails. This is checked before anything
  // is stored, which is why the type is unchanged afterwards.
  KIV_EXPECT_MXF_EXCEPTION(named->setValue("\xff"), message);
  EXPECT_TRUE(IsCheckMessage(message, "utf16ValSize != (size_t)(-1)", "objects/extensions/TaggedValue.cpp")) << message;
  EXPECT_EQ(named->getValueType(), OTHER_VALUE_TYPE);
}

TEST_F(TaggedValueTest, Attributes) {
  TaggedValue *value = new TaggedValue(&headerMetadata, "Parent", "p");
  ObjectsLogCapture log;
  std::string message;
  // With no attribute list present the getter throws instead of returning an empty vector; the
  // first append creates the list.
  KIV_EXPECT_MXF_EXCEPTION(value->getAvidAttributes(), message);

  TaggedValue *first = value->appendAvidAttribute("one", "1");
  TaggedValue *second = value->appendAvidAttribute("two", 2);
  TaggedValue *existing = new TaggedValue(&headerMetadata, "three", 3);
  // This overload links a value that already exists and returns the same pointer; the others
  // create the value and return the new one.
  EXPECT_EQ(value->appendAvidAttribute(existing), existing);
  EXPECT_EQ(value->getAvidAttributes(), (std::vector<TaggedValue *>{first, second, existing}));
  EXPECT_EQ(second->getInt32Value(), 2);

  // an element of another class
  value->appendStrongRefArrayItem(&MXF_ITEM_K(TaggedValue, TaggedValueAttributeList), new Sequence(&headerMetadata));
  // One wrong element fails the whole call, although the three before it are valid.
  KIV_EXPECT_MXF_EXCEPTION(value->getAvidAttributes(), message);
  EXPECT_TRUE(
      IsCheckMessage(message, "dynamic_cast<TaggedValue*>(iter->get()) != 0", "objects/extensions/TaggedValue.cpp"))
      << message;
}

TEST_F(TaggedValueTest, PackageAttributesAndUserComments) {
  SourcePackage *package = new SourcePackage(&headerMetadata);
  TaggedValue *attribute = package->appendAvidAttribute("count", 5);
  TaggedValue *text = package->appendAvidAttribute("project", "news");
  TaggedValue *comment = package->appendAvidUserComment("Comments", "first take");
  TaggedValue *other = new TaggedValue(&headerMetadata, "Descript", "d");
  EXPECT_EQ(package->appendAvidUserComment(other), other);

  std::vector<TaggedValue *> attributes = package->getAvidAttributes();
  // Attributes and user comments are kept in separate lists, so neither getter returns the other's
  // entries. The assertion also guards the indexing below.
  ASSERT_EQ(attributes, (std::vector<TaggedValue *>{attribute, text}));
  EXPECT_EQ(attributes[0]->getValueType(), INT32_VALUE_TYPE);
  EXPECT_EQ(attributes[0]->getInt32Value(), 5);
  EXPECT_EQ(package->getAvidUserComments(), (std::vector<TaggedValue *>{comment, other}));
  EXPECT_EQ(comment->getStringValue(), "first take");
}

// Without its factory a tagged value set is wrapped as InterchangeObject, and the attribute
// getters refuse it.
TEST_F(TaggedValueTest, Factory) {
  MaterialPackage *package = new MaterialPackage(&headerMetadata);
  // The tests above construct TaggedValue directly and so need no factory. Here the class is
  // chosen from the key, and the header metadata does not register the factory by itself.
  MetadataSet *plain = headerMetadata.createAndWrap(&TaggedValue::set_key);
  EXPECT_EQ(typeid(*plain), typeid(InterchangeObject));
  package->appendStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, MobAttributeList), plain);
  ObjectsLogCapture log;
  std::string message;
  // The set has the right key, but the check looks at the wrapper's C++ class.
  KIV_EXPECT_MXF_EXCEPTION(package->getAvidAttributes(), message);
  EXPECT_TRUE(
      IsCheckMessage(message, "dynamic_cast<TaggedValue*>(iter->get()) != 0", "objects/extensions/TaggedValue.cpp"))
      << message;

  // Must be called before tagged value sets are wrapped; the set created next gets the proper
  // class.
  TaggedValue::registerObjectFactory(&headerMetadata);
  MetadataSet *wrapped = headerMetadata.createAndWrap(&TaggedValue::set_key);
  EXPECT_EQ(typeid(*wrapped), typeid(TaggedValue));
}

}  // namespace
