/*
 * Builds the MCA label sub-descriptors of a sound track and hands them to its file descriptor.
 * Each public Add method makes or clones a label, gives it a link id where needed and passes it to
 * the private Add, which records it in mLabels. Labels added before Attach wait in that list;
 * Attach appends them, and from then on Add appends directly.
 */
#include "src/mxf_helper/TrackMCALabels.h"

#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

template <class T>
T *add_label(klvobj::HeaderMetadata *header_metadata, T *copy_from) {
  if (!copy_from) return new T(header_metadata);
  // The cast gives null when the clone is not a T, which the callers check.
  return dynamic_cast<T *>(copy_from->clone(header_metadata));
}

}  // namespace

klvobj::AudioChannelLabelSubDescriptor *TrackMCALabels::AddAudioChannelLabel(
    klvobj::HeaderMetadata *header_metadata, klvobj::AudioChannelLabelSubDescriptor *copy_from) {
  klvobj::AudioChannelLabelSubDescriptor *label = add_label(header_metadata, copy_from);
  KIV_ASSERT(label);
  // A clone would otherwise share the link id of the channel label it was copied from.
  label->setMCALinkID(generate_uuid());
  Add(label);
  return label;
}

klvobj::SoundfieldGroupLabelSubDescriptor *TrackMCALabels::AddSoundfieldGroupLabel(
    klvobj::HeaderMetadata *header_metadata, klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
  klvobj::SoundfieldGroupLabelSubDescriptor *label = add_label(header_metadata, copy_from);
  KIV_ASSERT(label);
  if (!copy_from) label->setMCALinkID(generate_uuid());
  Add(label);
  return label;
}

klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *TrackMCALabels::AddGroupOfSoundfieldGroupLabel(
    klvobj::HeaderMetadata *header_metadata, klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
  klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *label = add_label(header_metadata, copy_from);
  KIV_ASSERT(label);
  if (!copy_from) label->setMCALinkID(generate_uuid());
  Add(label);
  return label;
}

klvobj::ADMSoundfieldGroupLabelSubDescriptor *TrackMCALabels::AddADMSoundfieldGroupLabel(
    klvobj::HeaderMetadata *header_metadata, klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
  klvobj::ADMSoundfieldGroupLabelSubDescriptor *label = add_label(header_metadata, copy_from);
  if (!label) KIV_THROW("Copying non-ADM SG label descriptor");
  if (!copy_from) label->setMCALinkID(generate_uuid());
  Add(label);
  return label;
}

void TrackMCALabels::Add(klvobj::MCALabelSubDescriptor *label) {
  mLabels.push_back(label);
  if (mDescriptor) mDescriptor->appendSubDescriptors(label);
}

void TrackMCALabels::Attach(klvobj::HeaderMetadata *header_metadata, klvobj::FileDescriptor *descriptor) {
  for (klvobj::MCALabelSubDescriptor *label : mLabels) {
    header_metadata->moveToEnd(label);
    descriptor->appendSubDescriptors(label);
  }
  // From here Add appends by itself, so a second Attach would append the earlier labels again.
  mDescriptor = descriptor;
}

}  // namespace kiv
