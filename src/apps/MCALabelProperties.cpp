/*
 * Ties the property names of MCA label lines to the functions that set or check one sub-descriptor
 * item. A name is looked up in MCAPropertyMap, whose entry gives two functions generated from the
 * same .def list. Both go through property_target, which turns the general descriptor into the
 * class that has the item.
 */
#include "src/apps/MCALabelProperties.h"

#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

// The descriptor as the class that holds the item.
template <class T>
T *property_target(klvobj::MCALabelSubDescriptor *descriptor, bool setting);

// Items of the base class need no cast, so this form cannot fail and ignores the flag.
template <>
klvobj::MCALabelSubDescriptor *property_target(klvobj::MCALabelSubDescriptor *descriptor, bool) {
  return descriptor;
}

// Only a soundfield group line with a chunk id becomes an ADM label, so these items on any
// other line end up here.
template <>
klvobj::ADMSoundfieldGroupLabelSubDescriptor *property_target(klvobj::MCALabelSubDescriptor *descriptor, bool setting) {
  auto *adm_descriptor = dynamic_cast<klvobj::ADMSoundfieldGroupLabelSubDescriptor *>(descriptor);
  // The cast gives null for any other label class; the flag only selects which message is thrown.
  if (!adm_descriptor) {
    if (setting) KIV_THROW("Can't set ADM SG label property on non-ADM SG label descriptor. Missing 'chunk_id'?");
    KIV_THROW("Can't check ADM SG label property on non-ADM SG label descriptor. Missing 'chunk_id'?");
  }
  return adm_descriptor;
}

}  // namespace

namespace MCAPropertyFunctions {

// The item name is pasted into the accessor names, so it must match the klvobj methods exactly.
// The check tests have before get, so an absent item compares as false and is never read.
#define KIV_MCA_PROPERTY_ITEM(item, descriptor_class)                                                \
  void Set##item(klvobj::MCALabelSubDescriptor *descriptor, const std::string &value) {              \
    property_target<klvobj::descriptor_class>(descriptor, true)->set##item(value);                   \
  }                                                                                                  \
  bool Check##item(klvobj::MCALabelSubDescriptor *descriptor, const std::string &value) {            \
    klvobj::descriptor_class *target = property_target<klvobj::descriptor_class>(descriptor, false); \
    return target->have##item() && target->get##item() == value;                                     \
  }
#include "src/apps/mca_label_properties.def"

}  // namespace MCAPropertyFunctions

const MCAPropertyMapEntry MCAPropertyMap[] = {
#define KIV_MCA_PROPERTY(name, item) {name, MCAPropertyFunctions::Set##item, MCAPropertyFunctions::Check##item},
#include "src/apps/mca_label_properties.def"
};

const size_t MCA_PROPERTY_MAP_SIZE = sizeof(MCAPropertyMap) / sizeof(MCAPropertyMap[0]);

}  // namespace kiv
