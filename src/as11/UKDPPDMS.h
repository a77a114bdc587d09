#ifndef KIV_AS11_UKDPP_DMS_H_
#define KIV_AS11_UKDPP_DMS_H_

#include <string>

#include "mxf/mxf_types.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_helper/DMFrameworkTable.h"

// The keys of the UK DPP framework and its items, from its table.
#define KIV_DM_SET(name, key, parent_key) extern const mxfKey g_##name##_set_key;
#define KIV_DM_ITEM(accessor, item, ...) extern const mxfKey g_UKDPPFramework_##item##_item_key;
#include "src/as11/ukdpp_items.def"

namespace kiv {

// The Preface's DMSchemes label of the framework.
extern const mxfUL UKDPP_DM_SCHEME_LABEL;

// The item table, ended by a row with a null name.
extern const DMItemInfo UKDPP_ITEMS[];

// The UK DPP framework that AS-11 files carry beside the core framework; the header metadata
// owns it. The Position and Length items pass as 64-bit integers.
class UKDPPFramework : public TableDMFramework<UKDPPFramework> {
 public:
  static const mxfKey set_key;

  using TableDMFramework::TableDMFramework;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) KIV_DM_DECLARE_ACCESSORS(accessor, type, requirement)
#include "src/as11/ukdpp_items.def"
};

class UKDPPDMS {
 public:
  // The framework's set and items in the header metadata's data model, then its object factory.
  // Throws MXFException.
  static void RegisterExtensions(klvobj::HeaderMetadata *header_metadata);
};

}  // namespace kiv

#endif
