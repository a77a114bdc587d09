/*
 * Keeps a map from MCA link id to label pointer, filled one label at a time or from another index,
 * and searches it by id.
 */
#include "src/mxf_reader/MXFMCALabelIndex.h"

#include "objects/metadata/SetClasses.h"

using namespace kiv;

void MXFMCALabelIndex::RegisterLabel(klvobj::MCALabelSubDescriptor *label) {
  // A cast of null gives null, so a null label leaves here before its link id is asked for.
  if (!dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(label) &&
      !dynamic_cast<klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *>(label))
    return;
  mLabels[label->getMCALinkID()] = label;
}

void MXFMCALabelIndex::RegisterLabels(const MXFMCALabelIndex *other) {
  // The entry of the other index wins where both hold a link id; the other index itself stays
  // unchanged.
  for (const auto &entry : other->mLabels) mLabels[entry.first] = entry.second;
}

klvobj::MCALabelSubDescriptor *MXFMCALabelIndex::FindLabel(mxfUUID link_id) const {
  auto found = mLabels.find(link_id);
  return found == mLabels.end() ? nullptr : found->second;
}

bool MXFMCALabelIndex::IsReferenced(klvobj::SoundfieldGroupLabelSubDescriptor *label) const {
  mxfUUID link_id = label->getMCALinkID();
  for (const auto &entry : mLabels) {
    auto *channel = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(entry.second);
    if (channel && channel->haveSoundfieldGroupLinkID() && channel->getSoundfieldGroupLinkID() == link_id) return true;
  }
  return false;
}
