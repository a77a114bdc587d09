#ifndef KLVOBJ_EXTENSIONS_TAGGED_VALUE_H_
#define KLVOBJ_EXTENSIONS_TAGGED_VALUE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "objects/metadata/SetClasses.h"

namespace klvobj {

enum TaggedValueType {
  OTHER_VALUE_TYPE = 0,
  STRING_VALUE_TYPE = 1,
  INT32_VALUE_TYPE = 2,
};

// An Avid tagged value: a name, a value that carries its own type (a string or an Int32 here)
// and optionally further tagged values as attributes. Reading code registers the factory before
// resolving references to tagged values; without it they are wrapped as InterchangeObject.
class TaggedValue : public InterchangeObject {
 public:
  static const mxfUL set_key;

  static void registerObjectFactory(HeaderMetadata *headerMetadata);

  explicit TaggedValue(HeaderMetadata *headerMetadata);
  TaggedValue(HeaderMetadata *headerMetadata, std::string name);
  TaggedValue(HeaderMetadata *headerMetadata, std::string name, std::string value);
  TaggedValue(HeaderMetadata *headerMetadata, std::string name, int32_t value);
  TaggedValue(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet);
  ~TaggedValue() override;

  std::string getName() const;
  void setName(std::string name);

  TaggedValueType getValueType() const;
  std::string getStringValue() const;
  int32_t getInt32Value() const;
  void setValue(std::string value);
  void setValue(int32_t value);

  // The TaggedValueAttributeList item, which must be present.
  std::vector<TaggedValue *> getAvidAttributes() const;
  TaggedValue *appendAvidAttribute(std::string name, std::string value);
  TaggedValue *appendAvidAttribute(std::string name, int32_t value);
  TaggedValue *appendAvidAttribute(TaggedValue *value);
};

// The tagged values of a strong reference array item, in array order; each element must be a
// TaggedValue object.
std::vector<TaggedValue *> getTaggedValueArrayItem(const MetadataSet *set, const mxfKey *itemKey);

}  // namespace klvobj

#endif
