/*
 * Builds the keys, registration tables and accessors of the two AS-11 frameworks by including the
 * same two .def lists several times, each time with other macro definitions. RegisterExtensions
 * then hands the tables to the data model of the header metadata. As every expansion reads the
 * same list, the key, table row and accessors of an item stay in step.
 */
#include "src/as11/AS11DMS.h"

#include "mxf/mxf_data_model.h"
#include "objects/HeaderMetadata.h"

using namespace kiv;

#define KIV_DM_SET(name, key, parent_key) const mxfKey g_##name##_set_key = KIV_DM_KEY key;
#define KIV_DM_ITEM(accessor, item, key, ...) const mxfKey g_AS11CoreFramework_##item##_item_key = KIV_DM_KEY key;
#include "src/as11/as11_core_items.def"
// The macros are defined anew here without an #undef, so the .def files have to undefine them at
// their end.
#define KIV_DM_SET(name, key, parent_key) const mxfKey g_##name##_set_key = KIV_DM_KEY key;
#define KIV_DM_ITEM(accessor, item, key, ...) \
  const mxfKey g_AS11SegmentationFramework_##item##_item_key = KIV_DM_KEY key;
#include "src/as11/as11_segmentation_items.def"
const mxfKey g_Preface_SpecificationIdentifiers_item_key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01,
                                                            0x0d, 0x01, 0x08, 0x01, 0x01, 0x01, 0x00, 0x00};

// The kiv:: qualifier is needed: with only the using directive, a plain name would define a
// separate constant local to this file and leave the declared one undefined.
const mxfUL kiv::AS11_CORE_DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                              0x0d, 0x01, 0x07, 0x01, 0x0b, 0x01, 0x00, 0x00};
const mxfUL kiv::AS11_SEGMENTATION_DM_SCHEME_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x01,
                                                      0x0d, 0x01, 0x07, 0x01, 0x0b, 0x02, 0x00, 0x00};

// The closing row is marked by its null label, as a value of 0 could also belong to a real row.
#define KIV_DM_ENUM_TABLE(table) const EnumInfo kiv::table[] = {
#define KIV_DM_ENUM(value, label) {value, label},
#define KIV_DM_ENUM_TABLE_END(table) \
  { 0, nullptr }                     \
  }                                  \
  ;
#include "src/as11/as11_report_enums.def"

#define KIV_DM_ITEM KIV_DM_ITEM_INFO
// The empty braces add a zeroed row that marks the end; the registration calls below pass no
// length.
const DMItemInfo kiv::AS11_CORE_ITEMS[] = {
#include "src/as11/as11_core_items.def"
    {}};
#define KIV_DM_ITEM KIV_DM_ITEM_INFO
const DMItemInfo kiv::AS11_SEGMENTATION_ITEMS[] = {
#include "src/as11/as11_segmentation_items.def"
    {}};

namespace {

#define KIV_DM_SET KIV_DM_SET_INFO
const DMSetInfo AS11_CORE_SETS[] = {
#include "src/as11/as11_core_items.def"
    {}};
#define KIV_DM_SET KIV_DM_SET_INFO
const DMSetInfo AS11_SEGMENTATION_SETS[] = {
#include "src/as11/as11_segmentation_items.def"
    {}};

}  // namespace

const mxfKey AS11CoreFramework::set_key = g_AS11CoreFramework_set_key;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...) \
  KIV_DM_DEFINE_ACCESSORS(AS11CoreFramework, accessor, type, requirement, g_AS11CoreFramework_##item##_item_key)
#include "src/as11/as11_core_items.def"

const mxfKey AS11SegmentationFramework::set_key = g_AS11SegmentationFramework_set_key;

#define KIV_DM_ITEM(accessor, item, key, type, requirement, ...)                  \
  KIV_DM_DEFINE_ACCESSORS(AS11SegmentationFramework, accessor, type, requirement, \
                          g_AS11SegmentationFramework_##item##_item_key)
#include "src/as11/as11_segmentation_items.def"

// Must run for each header metadata object that is to hold these frameworks, since the factories
// are registered on the object passed in.
void AS11DMS::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  // Sets go in before their items, which are attached by the key of the framework set.
  register_dm_sets(data_model, AS11_CORE_SETS);
  register_dm_items(data_model, &g_AS11CoreFramework_set_key, AS11_CORE_ITEMS);
  register_dm_sets(data_model, AS11_SEGMENTATION_SETS);
  register_dm_items(data_model, &g_AS11SegmentationFramework_set_key, AS11_SEGMENTATION_ITEMS);
  // Called once, after both frameworks are in, so that it covers all their sets and items.
  data_model->finalise();

  AS11CoreFramework::RegisterObjectFactory(header_metadata);
  AS11SegmentationFramework::RegisterObjectFactory(header_metadata);
}
