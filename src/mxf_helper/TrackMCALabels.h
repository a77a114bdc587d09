#ifndef KIV_TRACK_MCA_LABELS_H_
#define KIV_TRACK_MCA_LABELS_H_

#include <vector>

namespace klvobj {
class ADMSoundfieldGroupLabelSubDescriptor;
class AudioChannelLabelSubDescriptor;
class FileDescriptor;
class GroupOfSoundfieldGroupsLabelSubDescriptor;
class HeaderMetadata;
class MCALabelSubDescriptor;
class SoundfieldGroupLabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

// The MCA label sub-descriptors of one sound track, made in the file's header metadata (which
// owns them), new or as copies. A channel label always gets a new link id; a group gets one only
// when new, so that a copied group keeps the id its copied channels refer to. Once attached to
// the track's file descriptor, later labels go into it at once.
class TrackMCALabels {
 public:
  TrackMCALabels() : mDescriptor(nullptr) {}

  klvobj::AudioChannelLabelSubDescriptor *AddAudioChannelLabel(klvobj::HeaderMetadata *header_metadata,
                                                               klvobj::AudioChannelLabelSubDescriptor *copy_from);
  klvobj::SoundfieldGroupLabelSubDescriptor *AddSoundfieldGroupLabel(
      klvobj::HeaderMetadata *header_metadata, klvobj::SoundfieldGroupLabelSubDescriptor *copy_from);
  klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *AddGroupOfSoundfieldGroupLabel(
      klvobj::HeaderMetadata *header_metadata, klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from);
  klvobj::ADMSoundfieldGroupLabelSubDescriptor *AddADMSoundfieldGroupLabel(
      klvobj::HeaderMetadata *header_metadata, klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from);

  // Moves the labels to the end of the header metadata's sets and appends them to the descriptor
  // in the order added.
  void Attach(klvobj::HeaderMetadata *header_metadata, klvobj::FileDescriptor *descriptor);

  const std::vector<klvobj::MCALabelSubDescriptor *> &GetLabels() const { return mLabels; }

 private:
  void Add(klvobj::MCALabelSubDescriptor *label);

  std::vector<klvobj::MCALabelSubDescriptor *> mLabels;
  klvobj::FileDescriptor *mDescriptor;
};

}  // namespace kiv

#endif
