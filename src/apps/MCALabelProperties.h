#ifndef KIV_APPS_MCA_LABEL_PROPERTIES_H_
#define KIV_APPS_MCA_LABEL_PROPERTIES_H_

#include <cstddef>
#include <string>

namespace klvobj {
class MCALabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

// The optional properties of MCA label lines: one set and one check function per sub-descriptor
// text item. A set function stores the value; a check function is true exactly when the
// descriptor has the item and its text equals the value byte for byte. The ADM items belong to
// ADM soundfield group labels only: on any other descriptor both functions throw KIVException
// after logging.
namespace MCAPropertyFunctions {

#define KIV_MCA_PROPERTY_ITEM(item, descriptor_class)                                  \
  void Set##item(klvobj::MCALabelSubDescriptor *descriptor, const std::string &value); \
  bool Check##item(klvobj::MCALabelSubDescriptor *descriptor, const std::string &value);
#include "src/apps/mca_label_properties.def"

}  // namespace MCAPropertyFunctions

typedef void (*MCAPropertySetFunction)(klvobj::MCALabelSubDescriptor *descriptor, const std::string &value);
typedef bool (*MCAPropertyCheckFunction)(klvobj::MCALabelSubDescriptor *descriptor, const std::string &value);

struct MCAPropertyMapEntry {
  const char *name;  // the map entry name: lower case, no separators
  MCAPropertySetFunction set_function;
  MCAPropertyCheckFunction check_function;
};

// The property names of label lines, in table order.
extern const MCAPropertyMapEntry MCAPropertyMap[];
extern const size_t MCA_PROPERTY_MAP_SIZE;

}  // namespace kiv

#endif
