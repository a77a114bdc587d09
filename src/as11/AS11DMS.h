#ifndef KIV_AS11_AS11_DMS_H_
#define KIV_AS11_AS11_DMS_H_

#include <string>

#include "mxf/mxf_types.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/EnumInfo.h"
#include "src/mxf_helper/DMFrameworkTable.h"

// The keys of the AS-11 core and segmentation frameworks and their items, from their tables.
#define KIV_DM_SET(name, key, parent_key) extern const mxfKey g_##name##_set_key;
#define KIV_DM_ITEM(accessor, item, ...) extern const mxfKey g_AS11CoreFramework_##item##_item_key;
#include "src/as11/as11_core_items.def"
#define KIV_DM_SET(name, key, parent_key) extern const mxfKey g_##name##_set_key;
#define KIV_DM_ITEM(accessor, item, ...) extern const mxfKey g_AS11SegmentationFramework_##item##_item_key;
#include "src/as11/as11_segmentation_items.def"
extern const mxfKey g_Preface_SpecificationIdentifiers_item_key;

namespace kiv {

// The Preface's DMSchemes labels of the two frameworks.
extern const mxfUL AS11_CORE_DM_SCHEME_LABEL;
extern const mxfUL AS11_SEGMENTATION_DM_SCHEME_LABEL;

// The enumeration tables of the AS-11 and UK DPP report.
#define KIV_DM_ENUM_TABLE(table) extern const EnumInfo table[];
#include "src/as11/as11_report_enums.def"

// The item tables, each ended by a row with a null name.
extern const DMItemInfo AS11_CORE_ITEMS[];
extern const DMItemInfo AS11_SEGMENTATION_ITEMS[];

// The AS-11 core framework; the header metadata owns it.
class AS11CoreFramework : public TableDMFramework<AS11CoreFramework> {
 public:
  static const mxfKey set_key;

  using TableDMFramework::TableDMFramework;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) KIV_DM_DECLARE_ACCESSORS(accessor, type, requirement)
#include "src/as11/as11_core_items.def"
};

// One programme part of the segmentation; the header metadata owns it.
class AS11SegmentationFramework : public TableDMFramework<AS11SegmentationFramework> {
 public:
  static const mxfKey set_key;

  using TableDMFramework::TableDMFramework;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) KIV_DM_DECLARE_ACCESSORS(accessor, type, requirement)
#include "src/as11/as11_segmentation_items.def"
};

class AS11DMS {
 public:
  // The two frameworks' sets and items in the header metadata's data model, then their object
  // factories. Throws MXFException.
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);
};

}  // namespace kiv

#endif
