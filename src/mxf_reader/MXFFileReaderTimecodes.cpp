// The start timecodes of a file reader: the material package's, and those of the file source
// and physical source packages that the material track leads to.
#include <set>
#include <utility>

#include "mxf/mxf_data_model_keys.h"
#include "mxf/mxf_label_helper.h"
#include "objects/DataModel.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Timecode.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace kiv;

namespace {

// Slots 0 to 4 hold the timecodes of tracks numbered 3 to 7, so the range test and the index
// arithmetic in GetPhysicalSourceStartTimecodes must change together with this value.
const size_t NUM_AVID_AUX_TIMECODES = 5;

// The test reads the data definition and not the class of the component, so it accepts a track
// holding a single timecode component as well as one that wraps its components in a sequence.
bool is_timecode_track(klvobj::Track *track) {
  klvobj::StructuralComponent *sequence = track->getSequence();
  mxfUL data_def = sequence->getDataDefinition();
  return mxf_is_timecode(&data_def);
}

// Returns the track's own clip, or else the first source clip in its sequence; later clips are not
// looked at. Null means there is no clip to follow, which ends the walk in GetReferencedPackage.
klvobj::SourceClip *get_source_clip(klvobj::Track *track) {
  klvobj::StructuralComponent *component = track->getSequence();
  klvobj::SourceClip *clip = dynamic_cast<klvobj::SourceClip *>(component);
  if (clip) return clip;
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(component);
  if (!sequence) return nullptr;
  for (klvobj::StructuralComponent *child : sequence->getStructuralComponents()) {
    clip = dynamic_cast<klvobj::SourceClip *>(child);
    if (clip) return clip;
  }
  return nullptr;
}

}  // namespace

// Works down the reference chain from material to file source to physical source package. Each
// stage needs the result of the one before, so a failed lookup ends the method but keeps the
// timecodes already set.
void MXFFileReader::GetStartTimecodes(klvobj::Preface *preface, klvobj::Track *mp_track) {
  Timecode timecode;
  // The material timecode is taken at the very start of the package, so there is no offset to
  // convert and no reference track is needed.
  if (GetStartTimecode(mMaterialPackage, nullptr, 0, &timecode)) SetMaterialStartTimecode(timecode);
  if (!mp_track) return;

  klvobj::GenericPackage *file_package;
  klvobj::Track *file_track;
  int64_t file_offset;
  if (!GetReferencedPackage(preface, mp_track, 0, FILE_SOURCE_PACKAGE_TYPE, &file_package, &file_track, &file_offset))
    return;
  if (GetStartTimecode(file_package, file_track, file_offset, &timecode)) SetFileSourceStartTimecode(timecode);

  klvobj::GenericPackage *physical_package;
  klvobj::Track *physical_track;
  int64_t physical_offset;
  // The walk resumes from the file track with the offset reached there, so physical_offset
  // includes every start position and origin passed since the material track.
  if (!GetReferencedPackage(preface, file_track, file_offset, PHYSICAL_SOURCE_PACKAGE_TYPE, &physical_package,
                            &physical_track, &physical_offset))
    return;
  // The result is not checked: the package name below is stored even if the package has no usable
  // timecode.
  GetPhysicalSourceStartTimecodes(physical_package, physical_track, physical_offset);
  if (physical_package->haveName()) mPhysicalSourcePackageName = physical_package->getName();
}

// The first timecode track with a usable component wins. The offset counts edit units of
// ref_track, and *timecode is written only when the result is true.
bool MXFFileReader::GetStartTimecode(klvobj::GenericPackage *package, klvobj::Track *ref_track, int64_t offset,
                                     Timecode *timecode) {
  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track || !is_timecode_track(track)) continue;

    klvobj::StructuralComponent *component = track->getSequence();
    klvobj::TimecodeComponent *tc_component = dynamic_cast<klvobj::TimecodeComponent *>(component);
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(component);
    if (!tc_component && sequence) {
      std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
      if (components.size() != 1) {
        log_warn("Ignoring timecode track with multiple components\n");
        continue;
      }
      tc_component = dynamic_cast<klvobj::TimecodeComponent *>(components[0]);
    }
    if (!tc_component) continue;

    // Without a reference track there is no edit rate to convert from, so only a zero offset makes
    // sense.
    KIV_ASSERT(offset == 0 || ref_track);
    int64_t tc_offset = offset;
    if (ref_track)
      tc_offset = convert_tc_offset(ref_track->getEditRate(), offset, tc_component->getRoundedTimecodeBase());
    timecode->Init(tc_component->getRoundedTimecodeBase(), tc_component->getDropFrame(),
                   tc_component->getStartTimecode() + tc_offset);
    return true;
  }
  return false;
}

// Follows source clips from package to package until one is of the wanted type. The package that
// holds the starting track is never tested itself, and the three outputs are written only on
// success.
bool MXFFileReader::GetReferencedPackage(klvobj::Preface *preface, klvobj::Track *track, int64_t offset,
                                         PackageType package_type, klvobj::GenericPackage **ref_package_out,
                                         klvobj::Track **ref_track_out, int64_t *ref_offset_out) {
  // The walk ends at a track seen before: a track referencing itself or a longer cycle. The offset
  // is no part of the step, since a start position in the cycle moves it on at every turn.
  std::set<std::pair<klvobj::GenericPackage *, klvobj::Track *>> steps;
  for (;;) {
    klvobj::SourceClip *clip = get_source_clip(track);
    if (!clip) return false;
    klvobj::GenericPackage *ref_package = preface->findPackage(clip->getSourcePackageID());
    if (!ref_package) return false;
    klvobj::Track *ref_track = dynamic_cast<klvobj::Track *>(ref_package->findTrack(clip->getSourceTrackID()));
    if (!ref_track) return false;

    // The clip's start position and the offset both count in the referring track's edit rate, so
    // they are summed before the conversion; the origin is in the referenced track's units and is
    // added after it. With start 10 and offset 5 at 25/1, a referenced track at 50/1 with origin 2
    // gives 30 + 2 = 32.
    int64_t ref_offset = convert_position(track->getEditRate(), clip->getStartPosition() + offset,
                                          ref_track->getEditRate(), ROUNDING_AUTO) +
                         ref_track->getOrigin();

    bool accepted = false;
    klvobj::SourcePackage *source_package = dynamic_cast<klvobj::SourcePackage *>(ref_package);
    if (package_type == MATERIAL_PACKAGE_TYPE) {
      accepted = dynamic_cast<klvobj::MaterialPackage *>(ref_package) != nullptr;
    } else if (source_package && source_package->haveDescriptor()) {
      // Source packages are told apart by their descriptor: file ones by its C++ class, physical
      // ones through the data model's class hierarchy. One without a descriptor is not accepted,
      // but the walk still goes on through it.
      klvobj::GenericDescriptor *descriptor = source_package->getDescriptorLight();
      if (package_type == FILE_SOURCE_PACKAGE_TYPE)
        accepted = dynamic_cast<klvobj::FileDescriptor *>(descriptor) != nullptr;
      else
        accepted = descriptor && mDataModel->isSubclassOf(descriptor, &MXF_SET_K(PhysicalDescriptor));
    }
    if (accepted) {
      *ref_package_out = ref_package;
      *ref_track_out = ref_track;
      *ref_offset_out = ref_offset;
      return true;
    }

    // Only packages that were not accepted get here. The starting track is not in the set, so a
    // track that references itself is entered on the first turn and caught on the second.
    if (!steps.insert(std::make_pair(ref_package, ref_track)).second) {
      log_warn("Track %d references itself\n", ref_track->haveTrackID() ? (int)ref_track->getTrackID() : 0);
      return false;
    }
    track = ref_track;
    offset = ref_offset;
  }
}

// A true result means that a timecode component was found, not that a timecode was set: the offset
// checks at the end can still leave each one unset.
bool MXFFileReader::GetPhysicalSourceStartTimecodes(klvobj::GenericPackage *package, klvobj::Track *ref_track,
                                                    int64_t offset) {
  klvobj::TimecodeComponent *primary = nullptr;
  klvobj::TimecodeComponent *aux[NUM_AVID_AUX_TIMECODES] = {nullptr};
  int64_t aux_filler[NUM_AVID_AUX_TIMECODES] = {0};
  // Track numbers select the primary and auxiliary timecodes only for OP-Atom files, so mOPLabel
  // must be set before this call.
  bool op_atom = mxf_is_op_atom(&mOPLabel);

  for (klvobj::GenericTrack *generic_track : package->getTracks()) {
    klvobj::Track *track = dynamic_cast<klvobj::Track *>(generic_track);
    if (!track || !is_timecode_track(track)) continue;

    klvobj::StructuralComponent *component = track->getSequence();
    klvobj::TimecodeComponent *tc_component = dynamic_cast<klvobj::TimecodeComponent *>(component);
    int64_t filler_offset = 0;
    klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(component);
    if (!tc_component && sequence) {
      std::vector<klvobj::StructuralComponent *> components = sequence->getStructuralComponents();
      size_t i = 0;
      // Sums the leading filler. A filler of 100 followed by one timecode component gives
      // filler_offset 100 and i = 1, which passes the check below for exactly one remaining
      // component. A sequence that is empty or all filler yields no component and is skipped
      // without a warning.
      while (i < components.size() && *components[i]->getKey() == MXF_SET_K(Filler) && components[i]->haveDuration()) {
        filler_offset += components[i]->getDuration();
        i++;
      }
      if (i + 1 == components.size()) {
        tc_component = dynamic_cast<klvobj::TimecodeComponent *>(components[i]);
      } else if (i < components.size()) {
        log_warn("Ignoring physical source timecode track with multiple components\n");
        continue;
      }
    }
    if (!tc_component) continue;

    uint32_t track_number = track->getTrackNumber();
    if (!op_atom || track_number == 0) {
      if (filler_offset != 0)
        log_warn("Ignoring physical source timecode track with filler\n");
      else
        primary = tc_component;
      // An unnumbered track, or any usable one outside OP-Atom, ends the search even when its
      // filler kept it from becoming the primary. Auxiliary components collected earlier are kept.
      break;
    }
    // Number 1 is the primary and 3 to 7 map to slots 0 to 4; other numbers are passed over. If a
    // number occurs twice, the later track replaces the earlier one.
    if (track_number == 1) {
      if (filler_offset != 0)
        log_warn("Ignoring primary physical source timecode track with filler\n");
      else
        primary = tc_component;
    } else if (track_number >= 3 && track_number <= 7) {
      aux[track_number - 3] = tc_component;
      aux_filler[track_number - 3] = filler_offset;
    }
  }

  bool found = primary != nullptr;
  for (size_t i = 0; i < NUM_AVID_AUX_TIMECODES; i++) found = found || aux[i] != nullptr;
  if (!found) return false;
  KIV_ASSERT(offset == 0 || ref_track);

  if (primary) {
    int64_t tc_offset =
        ref_track ? convert_tc_offset(ref_track->getEditRate(), offset, primary->getRoundedTimecodeBase()) : offset;
    // The primary never has filler in front, so its component starts at zero and a negative offset
    // lies before it.
    if (tc_offset >= 0) {
      SetPhysicalSourceStartTimecode(Timecode(primary->getRoundedTimecodeBase(), primary->getDropFrame(),
                                              primary->getStartTimecode() + tc_offset));
    }
  }
  for (size_t i = 0; i < NUM_AVID_AUX_TIMECODES; i++) {
    if (!aux[i]) continue;
    int64_t tc_offset =
        ref_track ? convert_tc_offset(ref_track->getEditRate(), offset, aux[i]->getRoundedTimecodeBase()) : offset;
    // The component begins only where its filler ends. With filler 100 and start 5000, an offset
    // of 150 gives 5000 + 150 - 100 = 5050, while an offset of 80 falls inside the filler and
    // leaves the slot unset.
    if (tc_offset >= aux_filler[i]) {
      SetAvidAuxTimecode(i, Timecode(aux[i]->getRoundedTimecodeBase(), aux[i]->getDropFrame(),
                                     aux[i]->getStartTimecode() + tc_offset - aux_filler[i]));
    }
  }
  return true;
}
