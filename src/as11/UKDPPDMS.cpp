/*
 * Turns the UK DPP item table into code: each include of the .def file, under newly defined
 * macros, yields the keys, the item rows, the set rows or the accessors. RegisterExtensions passes
 * the rows to the header metadata's data model and then registers the factory for the framework
 * class. A change in the .def file thus reaches all of these together.
 */
#include "src/as11/UKDPPDMS.h"

#include "mxf/mxf_data_model.h"
#include "objects/HeaderMetadata.h"
#include "src/as11/AS11DMS.h"

using namespace kiv;

#define KIV_DM_SET(name, key, parent_key) const mxfKey g_##name##_set_key = KIV_DM_KEY key;
#define KIV_DM_ITEM(accessor, item, key, ...) const mxfKey g_UKDPPFramework_##item##_item_key = KIV_DM_KEY key;
#include "src/as11/ukdpp_items.def"

const mxfUL kiv::UKDPP_DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                          0x0d, 0x0c, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00};

#define KIV_DM_ITEM KIV_DM_ITEM_INFO
const DMItemInfo kiv::UKDPP_ITEMS[] = {
#include "src/as11/ukdpp_items.def"
    {}};

namespace {

#define KIV_DM_SET KIV_DM_SET_INFO
const DMSetInfo UKDPP_SETS[] = {
#include "src/as11/ukdpp_items.def"
    {}};

}  // namespace

// Copied from the key defined above; objects in one source file are initialised in order, so this
// has to stay below it.
const mxfKey UKDPPFramework::set_key = g_UKDPPFramework_set_key;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) \
  KIV_DM_DEFINE_ACCESSORS(UKDPPFramework, accessor, type, requirement, g_UKDPPFramework_##item##_item_key)
#include "src/as11/ukdpp_items.def"

void UKDPPDMS::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  // The items refer to the set by its key, so the set goes in first, and the model is finalised
  // once both are there.
  register_dm_sets(data_model, UKDPP_SETS);
  register_dm_items(data_model, &g_UKDPPFramework_set_key, UKDPP_ITEMS);
  data_model->finalise();
  UKDPPFramework::RegisterObjectFactory(header_metadata);
}
