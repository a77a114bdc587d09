#include "src/as11/AS11DMS.h"

#include "mxf/mxf_data_model.h"
#include "objects/HeaderMetadata.h"

using namespace kiv;

#define KIV_DM_SET(name, key, parent_key) const mxfKey g_##name##_set_key = KIV_DM_KEY key;
#define KIV_DM_ITEM(accessor, item, key, ...) const mxfKey g_AS11CoreFramework_##item##_item_key = KIV_DM_KEY key;
#include "src/as11/as11_core_items.def"
#define KIV_DM_SET(name, key, parent_key) const mxfKey g_##name##_set_key = KIV_DM_KEY key;
#define KIV_DM_ITEM(accessor, item, key, ...) \
  const mxfKey g_AS11SegmentationFramework_##item##_item_key = KIV_DM_KEY key;
#include "src/as11/as11_segmentation_items.def"
const mxfKey g_Preface_SpecificationIdentifiers_item_key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                                            0x0d, 0x01, 0x08, 0x01, 0x01, 0x01, 0x00, 0x00};

const mxfUL kiv::AS11_CORE_DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                              0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x00, 0x00};
const mxfUL kiv::AS11_SEGMENTATION_DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                                      0x0d, 0x01, 0x07, 0x01, 0x0b, 0x02, 0x00, 0x00};

#define KIV_DM_ENUM_TABLE(table) const EnumInfo kiv::table[] = {
#define KIV_DM_ENUM(value, label) {value, label},
#define KIV_DM_ENUM_TABLE_END(table) \
  { 0, nullptr }                     \
  }                                  \
  ;
#include "src/as11/as11_report_enums.def"

#define KIV_DM_ITEM_ROW(item, key, type, requirement, report_name, form, when, enum_info, order) \
  {#item,       KIV_DM_KEY key,   KIV_DM_TYPE_ID_##type, KIV_DM_REQUIRED_##requirement,          \
   report_name, DM_REPORT_##form, DM_REPORT_##when,      enum_info,                              \
   order},
#define KIV_DM_ITEM(accessor, item, ...) KIV_DM_ITEM_ROW(item, __VA_ARGS__)
const DMItemInfo kiv::AS11_CORE_ITEMS[] = {
#include "src/as11/as11_core_items.def"
    {}};
#define KIV_DM_ITEM(accessor, item, ...) KIV_DM_ITEM_ROW(item, __VA_ARGS__)
const DMItemInfo kiv::AS11_SEGMENTATION_ITEMS[] = {
#include "src/as11/as11_segmentation_items.def"
    {}};

namespace {

#define KIV_DM_SET(name, key, parent_key) {#name, KIV_DM_KEY key, &g_##parent_key##_set_key},
const DMSetInfo AS11_CORE_SETS[] = {
#include "src/as11/as11_core_items.def"
    {}};
#define KIV_DM_SET(name, key, parent_key) {#name, KIV_DM_KEY key, &g_##parent_key##_set_key},
const DMSetInfo AS11_SEGMENTATION_SETS[] = {
#include "src/as11/as11_segmentation_items.def"
    {}};

}  // namespace

const mxfKey AS11CoreFramework::set_key = g_AS11CoreFramework_set_key;

void AS11CoreFramework::RegisterObjectFactory(klvobj::HeaderMetadata *header_metadata) {
  header_metadata->registerObjectFactory(&set_key, new klvobj::MetadataSetFactory<AS11CoreFramework>());
}

AS11CoreFramework::AS11CoreFramework(klvobj::HeaderMetadata *header_metadata)
    : DMFramework(header_metadata, header_metadata->createCSet(&set_key)) {
  header_metadata->add(this);
}

AS11CoreFramework::AS11CoreFramework(klvobj::HeaderMetadata *header_metadata, ::MXFMetadataSet *c_metadata_set)
    : DMFramework(header_metadata, c_metadata_set) {}

AS11CoreFramework::~AS11CoreFramework() {}

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) \
  KIV_DM_DEFINE_ACCESSORS(AS11CoreFramework, accessor, type, requirement, g_AS11CoreFramework_##item##_item_key)
#include "src/as11/as11_core_items.def"

const mxfKey AS11SegmentationFramework::set_key = g_AS11SegmentationFramework_set_key;

void AS11SegmentationFramework::RegisterObjectFactory(klvobj::HeaderMetadata *header_metadata) {
  header_metadata->registerObjectFactory(&set_key, new klvobj::MetadataSetFactory<AS11SegmentationFramework>());
}

AS11SegmentationFramework::AS11SegmentationFramework(klvobj::HeaderMetadata *header_metadata)
    : DMFramework(header_metadata, header_metadata->createCSet(&set_key)) {
  header_metadata->add(this);
}

AS11SegmentationFramework::AS11SegmentationFramework(klvobj::HeaderMetadata *header_metadata,
                                                     ::MXFMetadataSet *c_metadata_set)
    : DMFramework(header_metadata, c_metadata_set) {}

AS11SegmentationFramework::~AS11SegmentationFramework() {}

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...)                  \
  KIV_DM_DEFINE_ACCESSORS(AS11SegmentationFramework, accessor, type, requirement, \
                          g_AS11SegmentationFramework_##item##_item_key)
#include "src/as11/as11_segmentation_items.def"

void AS11DMS::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  register_dm_sets(data_model, AS11_CORE_SETS);
  register_dm_items(data_model, &g_AS11CoreFramework_set_key, AS11_CORE_ITEMS);
  register_dm_sets(data_model, AS11_SEGMENTATION_SETS);
  register_dm_items(data_model, &g_AS11SegmentationFramework_set_key, AS11_SEGMENTATION_ITEMS);
  data_model->finalise();

  AS11CoreFramework::RegisterObjectFactory(header_metadata);
  AS11SegmentationFramework::RegisterObjectFactory(header_metadata);
}
