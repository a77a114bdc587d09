/*
 * Drives descriptive metadata frameworks from tables of sets and items: it registers them with a
 * data model, collects a framework's values for a report and ties a framework to a static track of
 * the material package. The report path sorts the table rows, decides for each whether it is shown
 * and reads the value with the getter for its type. For writing, the framework must exist before
 * its track is inserted; for reading, a track is followed through its sequence and segment to the
 * framework. The table loops stop at a row with a null name, so a table without one would be
 * overrun.
 */
#include "src/mxf_helper/DMFrameworkTable.h"

#include <algorithm>

#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"

using namespace kiv;

void kiv::register_dm_sets(klvobj::DataModel *data_model, const DMSetInfo *sets) {
  for (; sets->name; sets++) data_model->registerSetDef(sets->name, sets->parent_key, &sets->key);
}

void kiv::register_dm_items(klvobj::DataModel *data_model, const mxfKey *set_key, const DMItemInfo *items) {
  // The 0 passed below is the local tag: the item gets no fixed tag, which is what makes it
  // dynamic.
  for (; items->name; items++)
    data_model->registerItemDef(items->name, set_key, &items->key, 0, items->type_id, items->required);
}

namespace {

// Fills only the field for the item's type; the others stay zero or empty from the initialisation.
// The result keeps the info pointer, so the item table must outlive it.
DMReportValue read_report_value(const klvobj::MetadataSet *framework, const DMItemInfo *info) {
  DMReportValue value = {};
  value.info = info;
  switch (info->type_id) {
    case MXF_UTF16STRING_TYPE:
      value.string_value = framework->getStringItem(&info->key);
      break;
    case MXF_UINT8_TYPE:
      value.int_value = framework->getUInt8Item(&info->key);
      break;
    case MXF_UINT16_TYPE:
      value.int_value = framework->getUInt16Item(&info->key);
      break;
    // The version stays packed in one integer, major in the high byte and minor in the low: 0x0102
    // stands for 1.2.
    case MXF_VERSIONTYPE_TYPE:
      value.int_value = framework->getVersionTypeItem(&info->key);
      break;
    case MXF_BOOLEAN_TYPE:
      value.bool_value = framework->getBooleanItem(&info->key);
      break;
    case MXF_RATIONAL_TYPE:
      value.rational_value = framework->getRationalItem(&info->key);
      break;
    // Both are signed 64-bit numbers, so one getter serves them and a negative value is kept as it
    // is.
    case MXF_POSITION_TYPE:
    case MXF_LENGTH_TYPE:
      value.int_value = framework->getInt64Item(&info->key);
      break;
    case MXF_TIMESTAMP_TYPE:
      value.timestamp_value = framework->getTimestampItem(&info->key);
      break;
    case MXF_UMID_TYPE:
      value.umid_value = framework->getUMIDItem(&info->key);
      break;
    // A type newly used in an item table needs its own case above, or its first report ends here.
    default:
      KIV_ASSERT(false);
  }
  return value;
}

}  // namespace

std::vector<DMReportValue> kiv::get_dm_report_values(const klvobj::MetadataSet *framework, const DMItemInfo *items,
                                                     bool later_shim) {
  std::vector<const DMItemInfo *> ordered;
  for (const DMItemInfo *info = items; info->name; info++) ordered.push_back(info);
  // Sorting pointers leaves the table untouched, and the stable sort keeps table order among equal
  // places: rows with orders 2, 0, 2 come out as second, first, third.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const DMItemInfo *a, const DMItemInfo *b) { return a->report_order < b->report_order; });

  std::vector<DMReportValue> values;
  for (const DMItemInfo *info : ordered) {
    // the presence of the item itself decides, also for items the table marks as required
    bool shown = info->report_when == DM_REPORT_ALWAYS || framework->haveItem(&info->key) ||
                 (info->report_when == DM_REPORT_WHEN_PRESENT_OR_LATER_SHIM && later_shim);
    if (shown) values.push_back(read_report_value(framework, info));
  }
  return values;
}

void kiv::add_dm_scheme_label(klvobj::HeaderMetadata *header_metadata, const mxfUL &scheme_label) {
  KIV_ASSERT(header_metadata);
  klvobj::Preface *preface = header_metadata->getPreface();
  // The argument true lets a Preface without DMSchemes through as an empty list, so that the first
  // label can be appended.
  for (const mxfUL &label : preface->getDMSchemes(true))
    if (mxf_equals_ul_mod_regver(&label, &scheme_label)) return;
  preface->appendDMSchemes(scheme_label);
}

klvobj::StaticTrack *kiv::insert_static_dm_track(klvobj::HeaderMetadata *header_metadata, const std::string &track_name,
                                                 uint32_t track_id, klvobj::DMFramework *framework) {
  KIV_ASSERT(header_metadata);
  klvobj::MaterialPackage *material_package = header_metadata->getPreface()->findMaterialPackage();
  KIV_ASSERT(material_package);

  klvobj::StaticTrack *track = new klvobj::StaticTrack(header_metadata);
  material_package->appendTracks(track);
  track->setTrackName(track_name);
  track->setTrackID(track_id);
  track->setTrackNumber(0);

  klvobj::Sequence *sequence = new klvobj::Sequence(header_metadata);
  track->setSequence(sequence);
  // has_dm_sequence later recognises the track by this data definition on the sequence; the one on
  // the segment is not looked at there.
  sequence->setDataDefinition(g_DescriptiveMetadata_datadef_label);

  klvobj::DMSegment *segment = new klvobj::DMSegment(header_metadata);
  sequence->appendStructuralComponents(segment);
  segment->setDataDefinition(g_DescriptiveMetadata_datadef_label);

  // the framework was made before the track: written after the segment that refers to it
  mxf_remove_set(header_metadata->getCHeaderMetadata(), framework->getCMetadataSet());
  // The set was already listed in the header metadata when the framework was made. Adding it
  // without the removal above would list it twice.
  KIV_CHECK(mxf_add_set(header_metadata->getCHeaderMetadata(), framework->getCMetadataSet()));
  segment->setDMFramework(framework);
  return track;
}

bool kiv::has_dm_sequence(klvobj::GenericTrack *track) {
  if (!track->haveItem(&MXF_ITEM_K(GenericTrack, Sequence))) return false;
  // The cast is to StructuralComponent because a track may refer to a lone segment instead of a
  // sequence, and both carry a data definition. An unresolved reference gives null and ends in
  // false below.
  klvobj::StructuralComponent *sequence =
      dynamic_cast<klvobj::StructuralComponent *>(track->getStrongRefItemLight(&MXF_ITEM_K(GenericTrack, Sequence)));
  if (!sequence || !sequence->haveItem(&MXF_ITEM_K(StructuralComponent, DataDefinition))) return false;
  mxfUL data_def = sequence->getDataDefinition();
  return mxf_equals_ul(&data_def, &g_DescriptiveMetadata_datadef_label) != 0;
}

klvobj::DMFramework *kiv::find_static_dm_framework(klvobj::GenericTrack *track) {
  // A null track also ends here: the cast gives null, and has_dm_sequence, which dereferences its
  // argument, is not reached.
  if (!dynamic_cast<klvobj::StaticTrack *>(track) || !has_dm_sequence(track)) return nullptr;
  klvobj::StructuralComponent *component = track->getSequence();
  klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(component);
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(component);
  if (!segment && sequence && sequence->haveItem(&MXF_ITEM_K(Sequence, StructuralComponents))) {
    // a malformed track holds no framework, like a track without one
    try {
      std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
      // With no component or with several there is no single framework to return, so segment stays
      // null.
      if (components.size() == 1) segment = dynamic_cast<klvobj::DMSegment *>(components[0]);
    } catch (const klvobj::MXFException &) {
      return nullptr;
    }
  }
  if (!segment) return nullptr;
  return get_dm_segment_framework(segment);
}

klvobj::DMFramework *kiv::get_dm_segment_framework(klvobj::DMSegment *segment) {
  // The item may be present and still refer to no set, so callers must expect null from either
  // return.
  if (!segment->haveDMFramework()) return nullptr;
  return segment->getDMFrameworkLight();
}
