/*
 * Defines the AS-10 core framework's keys, tables and accessors by including one item table
 * several times, with macros that turn its rows into something else each time. RegisterExtensions
 * then adds the sets and items to a header metadata's data model and installs the object factory.
 */
#include "src/as10/AS10DMS.h"

#include "mxf/mxf_data_model.h"
#include "objects/HeaderMetadata.h"

using namespace kiv;

#define KIV_DM_SET(name, key, parent_key) const mxfKey g_##name##_set_key = KIV_DM_KEY key;
#define KIV_DM_ITEM(accessor, item, key, ...) const mxfKey g_AS10CoreFramework_##item##_item_key = KIV_DM_KEY key;
#include "src/as10/as10_core_items.def"

const mxfUL kiv::AS10_DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                         0x0d, 0x01, 0x07, 0x01, 0x0a, 0x01, 0x00, 0x00};

#define KIV_DM_ITEM KIV_DM_ITEM_INFO
const DMItemInfo kiv::AS10_CORE_ITEMS[] = {
#include "src/as10/as10_core_items.def"
    {}};

namespace {

#define KIV_DM_SET KIV_DM_SET_INFO
const DMSetInfo AS10_CORE_SETS[] = {
#include "src/as10/as10_core_items.def"
    {}};

}  // namespace

const mxfKey AS10CoreFramework::set_key = g_AS10CoreFramework_set_key;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) \
  KIV_DM_DEFINE_ACCESSORS(AS10CoreFramework, accessor, type, requirement, g_AS10CoreFramework_##item##_item_key)
#include "src/as10/as10_core_items.def"

void AS10DMS::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  // The set goes in before the items that are added under its key, and finalise follows both so
  // that the data model works on the complete definitions.
  register_dm_sets(data_model, AS10_CORE_SETS);
  register_dm_items(data_model, &g_AS10CoreFramework_set_key, AS10_CORE_ITEMS);
  data_model->finalise();
  AS10CoreFramework::RegisterObjectFactory(header_metadata);
}
