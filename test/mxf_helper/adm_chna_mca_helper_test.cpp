/*
 * Checks the conversion of a WAVE CHNA chunk to an MXF ADM sub-descriptor and back, and the check
 * of links between multichannel audio labels. Small builders make the input: zero-padded audio IDs
 * for the chunk side, and channel mappings or labels attached to one header metadata object for
 * the MXF side. The conversion tests then compare the result entry by entry, including which
 * entries are dropped. The label tests pass lists of linked and unlinked labels and compare both
 * the returned verdict and the messages that a log capture collected during the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/common/Identifiers.h"
#include "src/mxf_helper/ADMCHNAMCAHelper.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"

using namespace kiv;
using essence_test::LogCapture;

namespace {

// The fields have a fixed size and need no terminator. Zeroing first pads a short text with zero
// bytes, and the min() cuts a long one to the field, so a 12-character UID can fill its field
// completely.
WaveCHNA::AudioID audio_id(uint16_t track_index, const char *uid, const char *track_ref, const char *pack_ref) {
  WaveCHNA::AudioID id;
  memset(&id, 0, sizeof(id));
  id.track_index = track_index;
  memcpy(id.uid, uid, std::min(strlen(uid), sizeof(id.uid)));
  memcpy(id.track_ref, track_ref, std::min(strlen(track_ref), sizeof(id.track_ref)));
  memcpy(id.pack_ref, pack_ref, std::min(strlen(pack_ref), sizeof(id.pack_ref)));
  return id;
}

// Takes the size explicitly because a full field has no terminator, and keeps the zero padding so
// that it can be compared too.
std::string field(const char *data, size_t size) { return std::string(data, size); }

// The data model must be declared before the header metadata: members are initialised in
// declaration order, and the second is built from the address of the first.
struct Metadata {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata{&data_model};

  // A null pack_ref leaves the optional pack item unset, which is a different case from setting it
  // to an empty text.
  klvobj::ADMChannelMapping *Mapping(uint32_t channel, const std::string &uid, const std::string &track_ref,
                                     const char *pack_ref) {
    klvobj::ADMChannelMapping *mapping = new klvobj::ADMChannelMapping(&header_metadata);
    mapping->setLocalChannelID(channel);
    mapping->setADMAudioTrackUID(uid);
    mapping->setADMAudioTrackChannelFormatID(track_ref);
    if (pack_ref) mapping->setADMAudioPackFormatID(pack_ref);
    return mapping;
  }
};

// Only the first octet differs between these ids, so their order is the order of the arguments.
mxfUUID uuid(uint8_t first) {
  mxfUUID id;
  memset(&id, 0, sizeof(id));
  id.octet0 = first;
  return id;
}

}  // namespace

TEST(ADMCHNAConversionTest, ChunkToDescriptor) {
  WaveCHNA chna;
  // Track index 0 marks the unused entry. It sits between two used ones, so the second mapping
  // must come from the third entry.
  chna.AppendAudioID(audio_id(1, "ATU_00000001", "AT_00031001_01", "AP_00031001"));
  chna.AppendAudioID(audio_id(0, "ATU_00000009", "AT_00031009_01", "AP_00031009"));
  chna.AppendAudioID(audio_id(2, "ATU_00000002", "AT_00031002_01", ""));

  Metadata metadata;
  klvobj::ADM_CHNASubDescriptor *descriptor = convert_chunk_to_adm_chna_descriptor(&metadata.header_metadata, &chna);
  // the counts as the chunk holds them; the unused entry gives no mapping
  EXPECT_EQ(chna.GetNumTracks(), descriptor->getNumLocalChannels());
  EXPECT_EQ(chna.GetNumUIDs(), descriptor->getNumADMAudioTrackUIDs());
  std::vector<klvobj::ADMChannelMapping *> mappings = descriptor->getADMChannelMappingsArray();
  // Fatal on a mismatch, because the lines below index the vector.
  ASSERT_EQ(2u, mappings.size());
  EXPECT_EQ(1u, mappings[0]->getLocalChannelID());
  EXPECT_EQ("ATU_00000001", mappings[0]->getADMAudioTrackUID());
  EXPECT_EQ("AT_00031001_01", mappings[0]->getADMAudioTrackChannelFormatID());
  EXPECT_EQ("AP_00031001", mappings[0]->getADMAudioPackFormatID());
  EXPECT_EQ(2u, mappings[1]->getLocalChannelID());
  // the pack reference is always set, here to the empty text
  ASSERT_TRUE(mappings[1]->haveADMAudioPackFormatID());
  EXPECT_EQ("", mappings[1]->getADMAudioPackFormatID());
}

TEST(ADMCHNAConversionTest, DescriptorToChunk) {
  Metadata metadata;
  klvobj::ADM_CHNASubDescriptor *descriptor = new klvobj::ADM_CHNASubDescriptor(&metadata.header_metadata);
  // Neither count agrees with the three mappings. The chunk is expected to report 2 for both, the
  // number of IDs it accepted, and not the 9 stored here.
  descriptor->setNumLocalChannels(9);
  descriptor->setNumADMAudioTrackUIDs(9);
  // This UID has 17 characters and is cut to its first 12, "ATU_00000001".
  descriptor->appendADMChannelMappingsArray(metadata.Mapping(1, "ATU_00000001_long", "AT_00031001_01", "AP_00031001"));
  descriptor->appendADMChannelMappingsArray(metadata.Mapping(2, "ATU_2", "AT_00031002_01", nullptr));
  descriptor->appendADMChannelMappingsArray(metadata.Mapping(3, "ATU_00000001", "AT_00031003_01", "AP_00031003"));

  LogCapture capture;
  std::unique_ptr<WaveCHNA> chna(convert_adm_chna_descriptor_to_chunk(descriptor));
  // the third mapping repeats the first one's UID once it is cut to 12 characters
  EXPECT_TRUE(capture.Has(WARN_LOG_LEVEL, "Ignoring audio ID that has a duplicate UID\n"));
  const std::vector<WaveCHNA::AudioID> &ids = chna->GetAudioIDs();
  ASSERT_EQ(2u, ids.size());
  EXPECT_EQ(2u, chna->GetNumTracks());
  EXPECT_EQ(2u, chna->GetNumUIDs());
  EXPECT_EQ(1u, ids[0].track_index);
  EXPECT_EQ("ATU_00000001", field(ids[0].uid, 12));
  EXPECT_EQ("AT_00031001_01", field(ids[0].track_ref, 14));
  EXPECT_EQ("AP_00031001", field(ids[0].pack_ref, 11));
  // The length is given because a string made from the bare literal would end at the first zero
  // byte: 5 characters and 7 zeros make 12.
  EXPECT_EQ(std::string("ATU_2\0\0\0\0\0\0\0", 12), field(ids[1].uid, 12));
  // A mapping without a pack reference gives a field of zero bytes.
  EXPECT_EQ(std::string(11, '\0'), field(ids[1].pack_ref, 11));
}

TEST(MCALabelCheckTest, MissingAndUnlinkedGroups) {
  Metadata metadata;
  klvobj::HeaderMetadata *hm = &metadata.header_metadata;
  // Each channel label gets a fresh link ID of its own; a null group leaves it without a
  // soundfield group link.
  auto channel = [&](const mxfUUID *group) {
    klvobj::AudioChannelLabelSubDescriptor *label = new klvobj::AudioChannelLabelSubDescriptor(hm);
    label->setMCALinkID(generate_uuid());
    if (group) label->setSoundfieldGroupLinkID(*group);
    return label;
  };
  // An empty list leaves the link item unset instead of storing an empty array.
  auto soundfield_group = [&](mxfUUID id, const std::vector<mxfUUID> &groups) {
    klvobj::SoundfieldGroupLabelSubDescriptor *label = new klvobj::SoundfieldGroupLabelSubDescriptor(hm);
    label->setMCALinkID(id);
    if (!groups.empty()) label->setGroupOfSoundfieldGroupsLinkID(groups);
    return label;
  };
  auto group_of_groups = [&](mxfUUID id) {
    klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *label =
        new klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor(hm);
    label->setMCALinkID(id);
    return label;
  };
  const mxfUUID a = uuid(0x0a), b = uuid(0x0b), c = uuid(0x0c), g = uuid(0x10), h = uuid(0x11);

  {
    LogCapture capture;
    EXPECT_TRUE(check_mca_labels({}));
    EXPECT_TRUE(capture.mMessages.empty());
  }
  {
    // groups b and a are missing: only the lowest id is reported
    LogCapture capture;
    // The null entry must be tolerated. Group c is linked by no channel, yet the single message
    // shows that no warning about it accompanies the error.
    EXPECT_FALSE(check_mca_labels({channel(&b), nullptr, channel(&a), soundfield_group(c, {})}));
    ASSERT_EQ(1u, capture.mMessages.size());
    EXPECT_TRUE(
        capture.Has(ERROR_LOG_LEVEL, "Soundfield group descriptor with id '" + get_uuid_string(a) + "' is missing\n"));
  }
  {
    // an unlinked soundfield group and an unlinked group of groups only warn
    LogCapture capture;
    // The channel links a and a links g, so c and h are left over and give one warning each.
    EXPECT_TRUE(check_mca_labels(
        {channel(&a), soundfield_group(a, {g}), soundfield_group(c, {}), group_of_groups(g), group_of_groups(h)}));
    EXPECT_EQ(2u, capture.Count(WARN_LOG_LEVEL));
    EXPECT_TRUE(capture.Has(WARN_LOG_LEVEL, "Soundfield group descriptor with id '" + get_uuid_string(c) +
                                                "' is not linked by an audio channel descriptor\n"));
    EXPECT_TRUE(capture.Has(WARN_LOG_LEVEL, "Group of soundfield group descriptor with id '" + get_uuid_string(h) +
                                                "' is not linked by a soundfield group descriptor\n"));
  }
  {
    // this message has no line end of its own
    LogCapture capture;
    // Neither group exists. h is listed first, but g is reported because 0x10 is below 0x11.
    EXPECT_FALSE(check_mca_labels({channel(&a), soundfield_group(a, {h, g})}));
    EXPECT_TRUE(capture.Has(ERROR_LOG_LEVEL,
                            "Group of soundfield group descriptor with id '" + get_uuid_string(g) + "' is missing"));
  }
}
