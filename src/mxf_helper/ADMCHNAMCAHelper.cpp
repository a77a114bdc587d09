/*
 * Converts between a wave file's CHNA chunk and the ADM CHNA sub-descriptor of MXF header
 * metadata, and checks that multichannel audio labels refer to groups that exist. The conversions
 * map each audio identifier to one channel mapping, translating between fixed-width character
 * fields and strings. The label check first collects, for each group id, whether it was declared
 * and whether it was linked to, and then judges the collected states, so the order of the labels
 * does not matter.
 */
#include "src/mxf_helper/ADMCHNAMCAHelper.h"

#include <cstring>
#include <map>
#include <string>

#include "src/common/Identifiers.h"
#include "src/common/Logging.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv {

namespace {

// A fixed-width chunk field as text: up to its first zero byte.
std::string field_text(const char *field, size_t size) { return std::string(field, strnlen(field, size)); }

// Text as long as the field or longer fills it with no terminating zero, which is why field_text
// bounds its search by the field width.
void set_field(char *field, size_t size, const std::string &text) {
  memset(field, 0, size);
  memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

// An entry is created by whichever comes first, the group's own label or a link to it, and the
// other flag stays false until its counterpart is met.
struct GroupState {
  bool present = false;
  bool linked = false;
};

// in ascending UUID order
typedef std::map<mxfUUID, GroupState> GroupMap;

}  // namespace

klvobj::ADM_CHNASubDescriptor *convert_chunk_to_adm_chna_descriptor(klvobj::HeaderMetadata *header_metadata,
                                                                    const WaveCHNA *chna) {
  klvobj::ADM_CHNASubDescriptor *descriptor = new klvobj::ADM_CHNASubDescriptor(header_metadata);
  descriptor->setNumLocalChannels(chna->GetNumTracks());
  descriptor->setNumADMAudioTrackUIDs(chna->GetNumUIDs());
  for (const WaveCHNA::AudioID &audio_id : chna->GetAudioIDs()) {
    // Unused identifiers get no mapping, yet the counts set above still come from the chunk, so
    // the number of mappings can be lower than the UID count.
    if (audio_id.track_index == 0) continue;
    klvobj::ADMChannelMapping *mapping = new klvobj::ADMChannelMapping(header_metadata);
    mapping->setLocalChannelID(audio_id.track_index);
    mapping->setADMAudioTrackUID(field_text(audio_id.uid, sizeof(audio_id.uid)));
    mapping->setADMAudioTrackChannelFormatID(field_text(audio_id.track_ref, sizeof(audio_id.track_ref)));
    mapping->setADMAudioPackFormatID(field_text(audio_id.pack_ref, sizeof(audio_id.pack_ref)));
    descriptor->appendADMChannelMappingsArray(mapping);
  }
  return descriptor;
}

WaveCHNA *convert_adm_chna_descriptor_to_chunk(const klvobj::ADM_CHNASubDescriptor *descriptor) {
  WaveCHNA *chna = new WaveCHNA();
  // The chunk has no owner until it is returned, so it must be deleted if reading a property or
  // appending throws.
  try {
    for (klvobj::ADMChannelMapping *mapping : descriptor->getADMChannelMappingsArray()) {
      WaveCHNA::AudioID audio_id;
      audio_id.track_index = (uint16_t)mapping->getLocalChannelID();
      set_field(audio_id.uid, sizeof(audio_id.uid), mapping->getADMAudioTrackUID());
      set_field(audio_id.track_ref, sizeof(audio_id.track_ref), mapping->getADMAudioTrackChannelFormatID());
      set_field(audio_id.pack_ref, sizeof(audio_id.pack_ref),
                mapping->haveADMAudioPackFormatID() ? mapping->getADMAudioPackFormatID() : std::string());
      chna->AppendAudioID(audio_id);
    }
  } catch (...) {
    delete chna;
    throw;
  }
  return chna;
}

bool check_mca_labels(const std::vector<klvobj::MCALabelSubDescriptor *> &mca_labels) {
  GroupMap soundfield_groups;
  GroupMap groups_of_groups;
  for (klvobj::MCALabelSubDescriptor *label : mca_labels) {
    if (!label) continue;
    klvobj::AudioChannelLabelSubDescriptor *channel = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(label);
    klvobj::SoundfieldGroupLabelSubDescriptor *group = dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(label);
    if (channel) {
      // A channel without a link adds nothing and is accepted. Indexing the map creates the entry
      // with both flags false when the id is new.
      if (channel->haveSoundfieldGroupLinkID()) soundfield_groups[channel->getSoundfieldGroupLinkID()].linked = true;
    } else if (group) {
      soundfield_groups[group->getMCALinkID()].present = true;
      if (group->haveGroupOfSoundfieldGroupsLinkID()) {
        // A soundfield group can belong to several groups, so each listed id is marked.
        for (const mxfUUID &id : group->getGroupOfSoundfieldGroupsLinkID()) groups_of_groups[id].linked = true;
      }
    } else if (dynamic_cast<klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *>(label)) {
      groups_of_groups[label->getMCALinkID()].present = true;
    }
  }

  for (const GroupMap::value_type &entry : soundfield_groups) {
    // Not present here means the entry came from a link alone. A group with no channels, by
    // contrast, is only warned about and does not change the result.
    if (!entry.second.present) {
      log_error("Soundfield group descriptor with id '%s' is missing\n", get_uuid_string(entry.first).c_str());
      return false;
    }
    if (!entry.second.linked) {
      log_warn("Soundfield group descriptor with id '%s' is not linked by an audio channel descriptor\n",
               get_uuid_string(entry.first).c_str());
    }
  }
  // Reached only when no soundfield group is missing, so an error at the lower level hides any at
  // this one.
  for (const GroupMap::value_type &entry : groups_of_groups) {
    if (!entry.second.present) {
      log_error("Group of soundfield group descriptor with id '%s' is missing", get_uuid_string(entry.first).c_str());
      return false;
    }
    if (!entry.second.linked) {
      log_warn("Group of soundfield group descriptor with id '%s' is not linked by a soundfield group descriptor\n",
               get_uuid_string(entry.first).c_str());
    }
  }
  return true;
}

}  // namespace kiv
