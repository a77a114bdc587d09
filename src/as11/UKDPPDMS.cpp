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

#define KIV_DM_ITEM(accessor, item, key, type, requirement, report_name, form, when, enum_info, order) \
  {#item,       KIV_DM_KEY key,   KIV_DM_TYPE_ID_##type, KIV_DM_REQUIRED_##requirement,                \
   report_name, DM_REPORT_##form, DM_REPORT_##when,      enum_info,                                    \
   order},
const DMItemInfo kiv::UKDPP_ITEMS[] = {
#include "src/as11/ukdpp_items.def"
    {}};

namespace {

#define KIV_DM_SET(name, key, parent_key) {#name, KIV_DM_KEY key, &g_##parent_key##_set_key},
const DMSetInfo UKDPP_SETS[] = {
#include "src/as11/ukdpp_items.def"
    {}};

}  // namespace

const mxfKey UKDPPFramework::set_key = g_UKDPPFramework_set_key;

void UKDPPFramework::RegisterObjectFactory(klvobj::HeaderMetadata *header_metadata) {
  header_metadata->registerObjectFactory(&set_key, new klvobj::MetadataSetFactory<UKDPPFramework>());
}

UKDPPFramework::UKDPPFramework(klvobj::HeaderMetadata *header_metadata)
    : DMFramework(header_metadata, header_metadata->createCSet(&set_key)) {
  header_metadata->add(this);
}

UKDPPFramework::UKDPPFramework(klvobj::HeaderMetadata *header_metadata, ::MXFMetadataSet *c_metadata_set)
    : DMFramework(header_metadata, c_metadata_set) {}

UKDPPFramework::~UKDPPFramework() {}

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) \
  KIV_DM_DEFINE_ACCESSORS(UKDPPFramework, accessor, type, requirement, g_UKDPPFramework_##item##_item_key)
#include "src/as11/ukdpp_items.def"

void UKDPPDMS::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  register_dm_sets(data_model, UKDPP_SETS);
  register_dm_items(data_model, &g_UKDPPFramework_set_key, UKDPP_ITEMS);
  data_model->finalise();
  UKDPPFramework::RegisterObjectFactory(header_metadata);
}
