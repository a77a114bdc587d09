#ifndef KIV_APPS_FRAMEWORK_HELPER_H_
#define KIV_APPS_FRAMEWORK_HELPER_H_

#include <cstddef>
#include <string>

#include "mxf/mxf_types.h"
#include "objects/DataModel.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Timecode.h"

namespace kiv {

enum FrameworkType {
  AS11_CORE_FRAMEWORK_TYPE = 0,
  DPP_FRAMEWORK_TYPE = 1,
  AS10_CORE_FRAMEWORK_TYPE = 2,
};

// One name/value pair given for a framework; the name may still carry a prefix.
struct FrameworkProperty {
  FrameworkType type;
  std::string name;
  std::string value;
};

// A settable property; a table ends with a row whose name is null.
struct PropertyInfo {
  const char *name;
  mxfUL item_key;
  size_t max_unicode_chars;  // 0: no limit
};

// A framework set class and its properties; a table ends with a row whose name is null.
struct FrameworkInfo {
  const char *name;
  mxfUL set_key;
  const PropertyInfo *property_info;
};

extern const PropertyInfo AS10_CORE_PROPERTY_INFO[];
extern const PropertyInfo AS11_CORE_PROPERTY_INFO[];
extern const PropertyInfo AS11_SEGMENTATION_PROPERTY_INFO[];
extern const PropertyInfo UK_DPP_PROPERTY_INFO[];
extern const FrameworkInfo AS10_FRAMEWORK_INFO[];
extern const FrameworkInfo AS11_FRAMEWORK_INFO[];

// Sets the properties of one descriptive metadata framework set from text, converting the text
// by the type of the item that the data model gives the property.
class FrameworkHelper {
 public:
  // The framework's set definition must be in its header metadata's data model and its set key
  // in the table.
  FrameworkHelper(klvobj::DMFramework *framework, const FrameworkInfo *framework_info, Timecode start_timecode,
                  mxfRational frame_rate);
  ~FrameworkHelper();

  // The first row of a property table with the name; null when there is none.
  static const PropertyInfo *FindProperty(const PropertyInfo *property_info, const std::string &name);

  // True when set, or ignored as an empty string; false, with warnings, on an unknown name or
  // an invalid value.
  bool SetProperty(const std::string &name, const std::string &value);

  // Stores every UTF-16 string item again through the object layer's string accessors.
  void NormaliseStrings();

  klvobj::DMFramework *GetFramework() const { return mFramework; }

 private:
  bool SetStringProperty(const PropertyInfo *property_info, const std::string &value);

  klvobj::DMFramework *mFramework;
  Timecode mStartTimecode;
  mxfRational mFrameRate;
  klvobj::SetDef *mSetDef;
  const FrameworkInfo *mFrameworkInfo;
};

}  // namespace kiv

#endif
