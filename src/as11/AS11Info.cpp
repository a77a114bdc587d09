/*
 * Finds the AS-11 and UK DPP descriptive metadata in a header metadata and keeps pointers to it.
 * Read clears the members, takes the Preface's identifiers, then hands the material package's
 * tracks to the static framework search and to the segmentation search. GetSegments and
 * GetShimVersion derive their values from what Read left in the members. RegisterExtensions has to
 * run before the metadata is read, since the searches recognise frameworks by their C++ class.
 */
#include "src/as11/AS11Info.h"

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "src/common/RateAndPosition.h"

using namespace kiv;

// The kiv:: prefix ties each definition to its extern declaration in the header; the using
// directive alone would leave these as separate global constants.
const char *const kiv::AS11_REPORT_SECTION = "as11";
const char *const kiv::AS11_REPORT_CC_NAME = "AS11";
const char *const kiv::UKDPP_REPORT_CC_NAME = "UKDPP";
const char *const kiv::AS11_SPEC_IDENTIFIERS_SECTION = "spec_identifiers";
const char *const kiv::AS11_SPEC_IDENTIFIER_ITEM = "spec_identifier";
const char *const kiv::AS11_CORE_SECTION = "core";
const char *const kiv::UKDPP_REPORT_SECTION = "uk_dpp";
const char *const kiv::AS11_SEGMENTATION_ARRAY = "segmentation";
const char *const kiv::AS11_SEGMENT_ELEMENT = "segment";
const char *const kiv::AS11_SEGMENT_SOM_ITEM = "som";
const char *const kiv::AS11_SEGMENT_DURATION_ITEM = "duration";
const char *const kiv::AS11_NOT_FOUND_WARNING = "No AS-11 info present in file\n";
const char *const kiv::AS11_SEGMENTATION_RATE_WARNING =
    "AS-11 segmentation track edit rate %d/%d != frame rate %d/%d\n";

namespace {

// Stands for no accepted segmentation, until GetSegmentation puts a track's rate in its place.
const mxfRational NO_RATE = {0, 1};

}  // namespace

void AS11Info::RegisterExtensions(klvobj::HeaderMetadata *header_metadata) {
  AS11DMS::RegisterExtensions(header_metadata);
  UKDPPDMS::RegisterExtensions(header_metadata);
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  // UKDPPDMS has already finalised the data model before this item is added, so finalise runs once
  // more below.
  data_model->registerItemDef("SpecificationIdentifiers", &MXF_SET_K(Preface),
                              &g_Preface_SpecificationIdentifiers_item_key, 0, MXF_ULBATCH_TYPE, false);
  data_model->finalise();
}

AS11Info::AS11Info() { Reset(); }

AS11Info::~AS11Info() {}

void AS11Info::Reset() {
  core = nullptr;
  ukdpp = nullptr;
  segmentation.clear();
  segmentation_rate = NO_RATE;
  spec_identifiers.clear();
}

bool AS11Info::Read(klvobj::HeaderMetadata *header_metadata) {
  // Lets one instance be read into again without keeping pointers into an earlier header metadata.
  Reset();
  klvobj::Preface *preface = header_metadata->getPreface();
  if (preface->haveItem(&g_Preface_SpecificationIdentifiers_item_key)) {
    // a malformed list is not found, like a missing one
    try {
      spec_identifiers = preface->getULArrayItem(&g_Preface_SpecificationIdentifiers_item_key);
    } catch (const klvobj::MXFException &) {
      spec_identifiers.clear();
    }
  }

  // The identifiers come first, so they stay set even when a missing material package makes the
  // result false.
  klvobj::MaterialPackage *material_package = preface->findMaterialPackage();
  if (!material_package) {
    mxf_log_warn("No material package found\n");
    return false;
  }
  std::vector<klvobj::GenericTrack *> tracks = material_package->getTracks();
  GetStaticFrameworks(tracks);
  GetSegmentation(tracks);
  return core || ukdpp || !segmentation.empty() || !spec_identifiers.empty();
}

void AS11Info::GetStaticFrameworks(const std::vector<klvobj::GenericTrack *> &tracks) {
  for (klvobj::GenericTrack *track : tracks) {
    // dynamic_cast turns null into null, so a track without a framework, or with one of another
    // class, changes neither member.
    klvobj::DMFramework *framework = find_static_dm_framework(track);
    if (dynamic_cast<AS11CoreFramework *>(framework))
      core = dynamic_cast<AS11CoreFramework *>(framework);
    else if (dynamic_cast<UKDPPFramework *>(framework))
      ukdpp = dynamic_cast<UKDPPFramework *>(framework);
  }
}

void AS11Info::GetSegmentation(const std::vector<klvobj::GenericTrack *> &tracks) {
  for (klvobj::GenericTrack *generic_track : tracks) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track || !has_dm_sequence(track)) continue;
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
    if (!sequence || !sequence->haveItem(&MXF_ITEM_K(Sequence, StructuralComponents))) continue;

    // a malformed segmentation is not found, like a missing one
    try {
      // Filled before the checks: a component that fails them, or an exception, leads to the clear
      // below, and the search goes on with the next track.
      segmentation = sequence->getStructuralComponents();
      bool valid = !segmentation.empty();
      for (klvobj::StructuralComponent *component : segmentation) {
        klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(component);
        if (segment) {
          if (!dynamic_cast<AS11SegmentationFramework *>(get_dm_segment_framework(segment))) valid = false;
        } else if (!mxf_equals_key(component->getKey(), &MXF_SET_K(Filler))) {
          valid = false;
        }
        if (!valid) break;
      }
      if (valid) {
        segmentation_rate = normalize_rate(track->getEditRate());
        return;
      }
    } catch (const klvobj::MXFException &) {
    }
    segmentation.clear();
  }
}

// Fillers move the running start on without giving an entry: filler 50, segment 100, filler 25,
// segment 75 give starts 50 and 175. A component without a duration counts as 0.
std::vector<AS11SegmentInfo> AS11Info::GetSegments() const {
  std::vector<AS11SegmentInfo> segments;
  int64_t start = 0;
  for (klvobj::StructuralComponent *component : segmentation) {
    int64_t duration = component->haveDuration() ? component->getDuration() : 0;
    klvobj::DMSegment *segment = dynamic_cast<klvobj::DMSegment *>(component);
    if (segment) {
      // Used without a null check, because GetSegmentation keeps a segmentation only when each DM
      // segment in it has a framework of this class.
      AS11SegmentationFramework *framework =
          dynamic_cast<AS11SegmentationFramework *>(get_dm_segment_framework(segment));
      segments.push_back({framework->GetPartNumber(), framework->GetPartTotal(), start, duration});
    }
    start += duration;
  }
  return segments;
}

uint16_t AS11Info::GetShimVersion() const {
  // A core framework that lacks the item gets the default below too.
  if (core && core->haveItem(&g_AS11CoreFramework_AS11ShimVersion_item_key)) return core->GetShimVersion();
  return 0x0100;
}
