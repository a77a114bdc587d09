/*
 * Builds the AS-11 and UK DPP descriptive metadata inside a clip's header metadata. The
 * constructor registers the extensions and reserves the track ids, which the insert methods then
 * look up by track name. Timecode segments are converted to positions and go through
 * InsertPosSegmentation, which creates the one segmentation sequence and keeps it in a member.
 * CompleteSegmentation later stretches that sequence to the package duration, and the totals are
 * counted from its components.
 */
#include "src/as11/AS11WriterHelper.h"

#include <cstdint>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/HeaderMetadata.h"
#include "src/as11/AS11Info.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/UniqueIdHelper.h"

using namespace kiv;

const char *const AS11WriterHelper::CORE_TRACK_NAME = "AS_11_Core";
const char *const AS11WriterHelper::SEGMENTATION_TRACK_NAME = "AS_11_Segmentation";
const char *const AS11WriterHelper::UKDPP_TRACK_NAME = "AS_11_UKDPP";

namespace {

struct SpecLabel {
  AS11SpecificationId spec_id;
  mxfUL label;
};

#define KIV_AS11_SPEC_LABEL(spec_id, label) {spec_id, KIV_DM_KEY label},
const SpecLabel SPEC_LABELS[] = {
#include "src/as11/as11_spec_ids.def"
};

const uint32_t CORE_TRACK_ID = 5001;
const uint32_t SEGMENTATION_TRACK_ID = 5002;
const uint32_t UKDPP_TRACK_ID = 5101;

// The cast gives null, and the assert fails, if the object made for the Filler key is not a
// structural component. The data definition matches that of the sequence it goes into.
klvobj::StructuralComponent *new_filler(klvobj::HeaderMetadata *header_metadata, int64_t duration) {
  klvobj::StructuralComponent *filler =
      dynamic_cast<klvobj::StructuralComponent *>(header_metadata->createAndWrap(&MXF_SET_K(Filler)));
  KIV_ASSERT(filler);
  filler->setDataDefinition(g_DescriptiveMetadata_datadef_label);
  filler->setDuration(duration);
  return filler;
}

// Compares set keys, because fillers are handled here as plain structural components, not through
// a class of their own.
bool is_filler(klvobj::StructuralComponent *component) {
  return mxf_equals_key(component->getKey(), &MXF_SET_K(Filler)) != 0;
}

}  // namespace

AS11WriterHelper::AS11WriterHelper(ClipWriter *clip) : mClip(clip), mSegmentationSequence(nullptr) {
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  KIV_ASSERT(header_metadata);
  // Comes before any insertion, as the data model has to know the sets and items that the other
  // methods add.
  AS11Info::RegisterExtensions(header_metadata);
  UniqueIdHelper *track_id_helper = mClip->GetTrackIdHelper();
  KIV_ASSERT(track_id_helper);
  track_id_helper->SetId(CORE_TRACK_NAME, CORE_TRACK_ID);
  track_id_helper->SetId(SEGMENTATION_TRACK_NAME, SEGMENTATION_TRACK_ID);
  track_id_helper->SetId(UKDPP_TRACK_NAME, UKDPP_TRACK_ID);
}

AS11WriterHelper::~AS11WriterHelper() {}

void AS11WriterHelper::SetSpecificationId(AS11SpecificationId spec_id) {
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  KIV_ASSERT(header_metadata);
  klvobj::Preface *preface = header_metadata->getPreface();
  // The loop goes on after a match, so a specification with several rows gets each of its labels;
  // a value without a row appends none.
  for (const SpecLabel &row : SPEC_LABELS)
    if (row.spec_id == spec_id) preface->appendULArrayItem(&g_Preface_SpecificationIdentifiers_item_key, row.label);
}

void AS11WriterHelper::InsertAS11CoreFramework(AS11CoreFramework *framework) {
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  // The scheme label goes to the Preface and the framework onto a static track of this header
  // metadata, so the framework has to be created with the same one.
  add_dm_scheme_label(header_metadata, AS11_CORE_DM_SCHEME_LABEL);
  insert_static_dm_track(header_metadata, CORE_TRACK_NAME, mClip->GetTrackIdHelper()->GetId(CORE_TRACK_NAME),
                         framework);
}

void AS11WriterHelper::InsertUKDPPFramework(UKDPPFramework *framework) {
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  add_dm_scheme_label(header_metadata, UKDPP_DM_SCHEME_LABEL);
  insert_static_dm_track(header_metadata, UKDPP_TRACK_NAME, mClip->GetTrackIdHelper()->GetId(UKDPP_TRACK_NAME),
                         framework);
}

void AS11WriterHelper::InsertPosSegmentation(const std::vector<AS11PosSegment> &segments) {
  KIV_ASSERT(!mSegmentationSequence);
  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  add_dm_scheme_label(header_metadata, AS11_SEGMENTATION_DM_SCHEME_LABEL);
  klvobj::MaterialPackage *material_package = header_metadata->getPreface()->findMaterialPackage();
  KIV_ASSERT(material_package);

  klvobj::Track *track = new klvobj::Track(header_metadata);
  material_package->appendTracks(track);
  track->setTrackName(SEGMENTATION_TRACK_NAME);
  track->setTrackID(mClip->GetTrackIdHelper()->GetId(SEGMENTATION_TRACK_NAME));
  track->setTrackNumber(0);
  track->setEditRate(mClip->GetFrameRate());
  track->setOrigin(0);

  // Kept for CompleteSegmentation and the totals; being non-null also marks the segmentation as
  // inserted.
  mSegmentationSequence = new klvobj::Sequence(header_metadata);
  track->setSequence(mSegmentationSequence);
  mSegmentationSequence->setDataDefinition(g_DescriptiveMetadata_datadef_label);
  // the components item is required, also for an empty segmentation
  mSegmentationSequence->setStructuralComponents(std::vector<klvobj::StructuralComponent *>());

  // First position after the last segment, so the next one may start exactly there. Segments 0 to
  // 100 and 150 to 200 give components of 100, 50 (filler) and 50, and end at 200.
  int64_t end = 0;
  for (const AS11PosSegment &segment : segments) {
    // Also rejects a negative start, since end begins at 0; the subtraction from INT64_MAX below
    // can therefore not overflow.
    if (segment.start < end)
      KIV_THROW("AS11 segment starts (%lld) before end of last segment (%lld)", (long long)segment.start,
                (long long)(end - 1));
    // a negative or overflowing duration would make the segments run backwards
    KIV_CHECK(segment.duration >= 0 && segment.duration <= INT64_MAX - segment.start);
    if (segment.start > end)
      mSegmentationSequence->appendStructuralComponents(new_filler(header_metadata, segment.start - end));

    klvobj::DMSegment *dm_segment = new klvobj::DMSegment(header_metadata);
    mSegmentationSequence->appendStructuralComponents(dm_segment);
    dm_segment->setDataDefinition(g_DescriptiveMetadata_datadef_label);
    dm_segment->setDuration(segment.duration);
    AS11SegmentationFramework *framework = new AS11SegmentationFramework(header_metadata);
    framework->SetPartNumber(segment.part_number);
    framework->SetPartTotal(segment.part_total);
    dm_segment->setDMFramework(framework);

    end = segment.start + segment.duration;
  }
  // Fillers are included, and an empty segmentation gives 0; CompleteSegmentation compares this
  // value with the package duration.
  mSegmentationSequence->setDuration(end);
}

void AS11WriterHelper::InsertTCSegmentation(const std::vector<AS11TCSegment> &segments) {
  Timecode start_timecode = mClip->GetStartTimecode();
  uint16_t clip_base = get_rounded_tc_base(mClip->GetFrameRate());
  // Offsets are converted from their own timecode base to the clip's before they are compared:
  // with a clip base of 50, offset 100 at base 25 becomes 200.
  int64_t clip_start =
      convert_position(start_timecode.GetOffset(), clip_base, start_timecode.GetRoundedTCBase(), ROUNDING_AUTO);

  std::vector<AS11PosSegment> pos_segments;
  for (const AS11TCSegment &segment : segments) {
    int64_t start =
        convert_position(segment.start.GetOffset(), clip_base, segment.start.GetRoundedTCBase(), ROUNDING_AUTO);
    // The day is added before conversion, as it counts in the segment's own base. At base 25, a
    // clip start of 10:00:00:00 is 900000 and a segment at 09:00:00:00 is 810000; with 2160000
    // added, its position is 2070000.
    if (start < clip_start)
      start = convert_position(segment.start.GetOffset() + segment.start.GetMaxOffset(), clip_base,
                               segment.start.GetRoundedTCBase(), ROUNDING_AUTO);
    pos_segments.push_back({start - clip_start, segment.duration, segment.part_number, segment.part_total});
  }
  InsertPosSegmentation(pos_segments);
}

void AS11WriterHelper::CompleteSegmentation(bool add_filler) {
  if (!mSegmentationSequence) return;

  int64_t package_duration = mClip->GetInputDuration();
  // A negative input duration is no usable length, so the clip's own duration takes its place.
  if (package_duration < 0) package_duration = mClip->GetDuration();
  int64_t duration = mSegmentationSequence->getDuration();
  if (duration > package_duration)
    KIV_THROW("AS-11 segmentation duration (%lld) exceeds package duration (%lld)", (long long)duration,
              (long long)package_duration);
  if (duration == package_duration) return;

  klvobj::HeaderMetadata *header_metadata = mClip->GetHeaderMetadata();
  KIV_ASSERT(header_metadata);
  std::vector<klvobj::StructuralComponent *> components = mSegmentationSequence->getStructuralComponents();
  // With 900 of 1000 covered, either a filler of 100 is appended or a last component of 300 grows
  // to 400. An empty sequence has nothing to lengthen and gets the filler whatever add_filler
  // says.
  if (add_filler || components.empty()) {
    mSegmentationSequence->appendStructuralComponents(new_filler(header_metadata, package_duration - duration));
  } else {
    klvobj::StructuralComponent *last = components.back();
    last->setDuration(last->getDuration() + package_duration - duration);
  }
  // Keeps the sequence's duration equal to the sum of its components, so a second call at the same
  // package duration returns early.
  mSegmentationSequence->setDuration(package_duration);
}

uint16_t AS11WriterHelper::GetTotalSegments() const {
  if (!mSegmentationSequence) return 0;
  uint16_t count = 0;
  for (klvobj::StructuralComponent *component : mSegmentationSequence->getStructuralComponents())
    if (!is_filler(component)) count++;
  return count;
}

// Counts the length that CompleteSegmentation adds to a last segment but not a filler it appends,
// so the total can change with that call.
int64_t AS11WriterHelper::GetTotalSegmentDuration() const {
  if (!mSegmentationSequence) return 0;
  int64_t total = 0;
  for (klvobj::StructuralComponent *component : mSegmentationSequence->getStructuralComponents())
    if (!is_filler(component) && component->haveDuration()) total += component->getDuration();
  return total;
}
