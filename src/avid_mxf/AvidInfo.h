#ifndef KIV_AVID_MXF_AVID_INFO_H_
#define KIV_AVID_MXF_AVID_INFO_H_

#include <cstdint>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/avid_mxf/AvidClip.h"

namespace klvobj {
class HeaderMetadata;
class MaterialPackage;
class MetadataSet;
}  // namespace klvobj

namespace kiv {

// A name and value read from an Avid tagged value (an Int32 value as decimal text), with the
// nested values it owns.
struct AvidTaggedValue {
  ~AvidTaggedValue();

  std::string name;
  std::string value;
  std::vector<AvidTaggedValue *> attributes;
};

// The Avid-specific metadata of a header metadata that was read.
class AvidInfo {
 public:
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);

  // Values that can be read, in array order; nested values deeper than the bound, or a set
  // that is already on the path, are left out with a warning.
  static void GetAvidTaggedValues(klvobj::MetadataSet *set, const mxfUL *item_key,
                                  std::vector<AvidTaggedValue *> *values);
  // Null when the name or value cannot be read.
  static AvidTaggedValue *GetAvidTaggedValue(klvobj::MetadataSet *set);
  static void ClearAvidTaggedValues(std::vector<AvidTaggedValue *> *values);

  // How deep tagged values nest at most.
  static const int MAX_TAGGED_VALUE_DEPTH = 32;

 public:
  AvidInfo();
  ~AvidInfo();

  void Reset();

  // An unreadable locator colour throws KIVException.
  void ReadInfo(klvobj::HeaderMetadata *header_metadata);

  void GetMaterialPackageAttrs(klvobj::MaterialPackage *material_package);
  void GetUserComments(klvobj::MaterialPackage *material_package);
  void GetLocators(klvobj::MaterialPackage *material_package);
  void GetPhysicalPackageInfo(klvobj::HeaderMetadata *header_metadata);

  std::string project_name;
  std::vector<AvidTaggedValue *> material_package_attrs;
  std::vector<AvidTaggedValue *> user_comments;
  std::vector<AvidLocator> locators;
  mxfRational locators_edit_rate;
  bool have_phys_package;
  int phys_package_type;  // 1 tape, 2 import, 3 recording, 0 another physical descriptor
  std::string phys_package_name;
  std::string phys_package_locator;
  mxfUMID phys_package_uid;
  int32_t resolution_id;
};

// The colour of the locator table nearest to the value, the lower colour on a tie.
Color get_nearest_avid_color(uint16_t red, uint16_t green, uint16_t blue);

}  // namespace kiv

#endif
