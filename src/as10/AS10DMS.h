#ifndef KIV_AS10_AS10_DMS_H_
#define KIV_AS10_AS10_DMS_H_

#include <string>

#include "mxf/mxf_types.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_helper/DMFrameworkTable.h"

// The keys of the AS-10 core framework and its items, from its table.
#define KIV_DM_SET(name, key, parent_key) extern const mxfKey g_##name##_set_key;
#define KIV_DM_ITEM(accessor, item, ...) extern const mxfKey g_AS10CoreFramework_##item##_item_key;
#include "src/as10/as10_core_items.def"

namespace kiv {

// The Preface's DMSchemes label of the framework.
extern const mxfUL AS10_DM_SCHEME_LABEL;

// The item table, ended by a row with a null name.
extern const DMItemInfo AS10_CORE_ITEMS[];

// The AS-10 core framework; the header metadata owns it.
class AS10CoreFramework : public TableDMFramework<AS10CoreFramework> {
 public:
  static const mxfKey set_key;

  using TableDMFramework::TableDMFramework;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) KIV_DM_DECLARE_ACCESSORS(accessor, type, requirement)
#include "src/as10/as10_core_items.def"
};

class AS10DMS {
 public:
  // The framework's set and items in the header metadata's data model, then its object factory.
  // Throws MXFException.
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);
};

}  // namespace kiv

#endif
