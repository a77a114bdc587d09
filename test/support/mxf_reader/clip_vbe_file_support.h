/*
 * Writes a small clip-wrapped sound file by hand, partition by partition, so that its layout is
 * fixed by this code. The metadata comes first, then the clip's bytes and their index are built
 * together in memory, and last the file is written as header, body and footer. The same IDs must
 * agree throughout: track 2 in the source package and descriptor, body SID 1 and index SID 2 in
 * the container data, index segment and partition packs. The index can follow the clip because the
 * offsets are gathered before anything is written.
 */
#ifndef KIV_TEST_MXF_READER_CLIP_VBE_FILE_SUPPORT_H_
#define KIV_TEST_MXF_READER_CLIP_VBE_FILE_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"

namespace kiv_test {

const mxfUL MGA_CLIP_WRAPPED_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                      0x0d, 0x01, 0x03, 0x01, 0x02, 0x25, 0x02, 0x00};
const mxfUL SADM_PAYLOAD_LABEL = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                  0x04, 0x04, 0x02, 0x12, 0x00, 0x00, 0x00, 0x00};
// the clip's element key (track number 0x16010f01)
const mxfKey MGA_CLIP_ELEMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                     0x0d, 0x01, 0x03, 0x01, 0x16, 0x01, 0x0f, 0x01};

// An IMF S-ADM sound file as other IMF tools write one: OP-1A, one MGA sound track at 25 Hz (its
// MGA descriptor with an audio metadata sub-descriptor naming S-ADM), one clip-wrapped element
// in its own body partition holding edit units of the sizes given, and a VBE index of them in
// the footer, after the clip. Returns the element's value.
inline std::vector<uint8_t> WriteMGAClipFile(const std::string &path, const std::vector<uint32_t> &sizes) {
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  // One edit unit per entry in sizes, so this count serves the tracks, the descriptor and the
  // index alike.
  int64_t duration = (int64_t)sizes.size();
  auto *preface = new klvobj::Preface(&header_metadata);
  preface->setVersion(0x0103);
  preface->setOperationalPattern(g_UniTrack_Stream_Internal_op_1a_label);
  preface->setEssenceContainers({MGA_CLIP_WRAPPED_LABEL});
  // An empty array keeps the item present while naming no scheme.
  preface->setDMSchemes(std::vector<mxfUL>());
  auto *storage = new klvobj::ContentStorage(&header_metadata);
  preface->setContentStorage(storage);

  // Adds a track with one sequence holding one source clip over the full duration. The last two
  // arguments say which package and track the clip refers to.
  auto add_track = [&](klvobj::GenericPackage *package, uint32_t track_id, uint32_t track_number, mxfUMID clip_package,
                       uint32_t clip_track) {
    auto *track = new klvobj::Track(&header_metadata);
    track->setTrackID(track_id);
    track->setTrackNumber(track_number);
    track->setEditRate({25, 1});
    track->setOrigin(0);
    auto *sequence = new klvobj::Sequence(&header_metadata);
    sequence->setDataDefinition(HeaderBuilder::DataDefLabel(MXF_SOUND_DDEF));
    sequence->setDuration(duration);
    auto *clip = new klvobj::SourceClip(&header_metadata);
    clip->setDataDefinition(HeaderBuilder::DataDefLabel(MXF_SOUND_DDEF));
    clip->setDuration(duration);
    clip->setStartPosition(0);
    clip->setSourcePackageID(clip_package);
    clip->setSourceTrackID(clip_track);
    sequence->setStructuralComponents({clip});
    track->setSequence(sequence);
    package->appendTracks(track);
  };
  auto *material = new klvobj::MaterialPackage(&header_metadata);
  material->setPackageUID(TestUMID(1));
  material->setTracks(std::vector<klvobj::GenericTrack *>());
  auto *source = new klvobj::SourcePackage(&header_metadata);
  source->setPackageUID(TestUMID(2));
  source->setTracks(std::vector<klvobj::GenericTrack *>());
  // The material track's clip points at track 2 of the source package, which the next call
  // creates.
  add_track(material, 1, 0, source->getPackageUID(), 2);
  // The track number is the last four bytes of the element key, which is how a reader pairs the
  // element with this track. The null package and track 0 end the reference chain.
  add_track(source, 2, mxf_get_track_number(&MGA_CLIP_ELEMENT_KEY), g_Null_UMID, 0);
  storage->setPackages(std::vector<klvobj::GenericPackage *>{material, source});

  auto *descriptor = new klvobj::MGASoundEssenceDescriptor(&header_metadata);
  descriptor->setSampleRate({25, 1});
  descriptor->setEssenceContainer(MGA_CLIP_WRAPPED_LABEL);
  // Must equal the ID of the source package's track.
  descriptor->setLinkedTrackID(2);
  descriptor->setContainerDuration(duration);
  descriptor->setAudioSamplingRate({48000, 1});
  descriptor->setLocked(false);
  descriptor->setChannelCount(2);
  descriptor->setQuantizationBits(24);
  descriptor->setSoundEssenceCompression(g_MGA_UNC_SOUND_compdef_label);
  // Two channels of 24 bits take 2 * 3 = 6 bytes per sample, and 48000 * 6 = 288000 bytes per
  // second. These are nominal figures; the edit units have whatever sizes the caller gives.
  descriptor->setMGASoundEssenceBlockAlign(6);
  descriptor->setMGASoundEssenceAverageBytesPerSecond(288000);
  auto *metadata = new klvobj::MGAAudioMetadataSubDescriptor(&header_metadata);
  metadata->setMGALinkID({0x4d, 0x47, 0x41, 0x4c, 0x49, 0x4e, 0x4b, 0x31, 0x80, 0, 0, 0, 0, 0, 0, 1});
  metadata->setMGAAudioMetadataIndex(1);
  metadata->setMGAAudioMetadataIdentifier(1);
  metadata->setMGAAudioMetadataPayloadULArray({SADM_PAYLOAD_LABEL});
  descriptor->setSubDescriptors({metadata});
  source->setDescriptor(descriptor);
  // Ties the source package to the stream IDs that the index segment and partition packs repeat.
  auto *ecd = new klvobj::EssenceContainerData(&header_metadata);
  ecd->setLinkedPackageUID(source->getPackageUID());
  ecd->setBodySID(1);
  ecd->setIndexSID(2);
  storage->appendEssenceContainerData(ecd);

  std::vector<uint8_t> value;
  klvobj::IndexTableSegment vbe;
  vbe.setIndexEditRate({25, 1});
  vbe.setIndexDuration(duration);
  vbe.setIndexSID(2);
  vbe.setBodySID(1);
  for (uint32_t f = 0; f < sizes.size(); f++) {
    // The entry is added before the unit's bytes, so value.size() is the offset where the unit
    // starts, counted from the start of the value and not from its key. Sizes 10, 20 and 5 give
    // offsets 0, 10 and 30.
    vbe.appendIndexEntry(0, 0, 0x80, value.size(), {}, {});
    // The pattern depends on unit and offset, so a unit read from the wrong place shows up. Byte
    // 20 of unit 2 is 14 + 260 = 274, which wraps to 18.
    for (uint32_t i = 0; i < sizes[f]; i++) value.push_back((uint8_t)(f * 7 + i * 13));
  }

  std::unique_ptr<klvobj::File> file(klvobj::File::openNew(path));
  // Writes a pack at the current file position, so the order of the calls is the order of the
  // partitions. A SID of 0 says that the partition holds no essence or no index.
  auto partition = [&](const mxfKey *key, uint32_t body_sid, uint32_t index_sid) {
    klvobj::Partition *pack = file->createPartition();
    pack->setKey(key);
    pack->setVersion(1, 3);
    pack->setKagSize(1);
    pack->setOperationalPattern(&g_UniTrack_Stream_Internal_op_1a_label);
    pack->addEssenceContainer(&MGA_CLIP_WRAPPED_LABEL);
    pack->setBodySID(body_sid);
    pack->setIndexSID(index_sid);
    pack->write(file.get());
    return pack;
  };
  // The header partition carries metadata only, with neither stream ID set.
  header_metadata.write(file.get(), partition(&g_ClosedComplete_Header_pp_key, 0, 0), nullptr);
  partition(&g_ClosedComplete_Body_pp_key, 1, 0);
  // The length is already final because the whole value was built in memory, so nothing has to be
  // patched here afterwards.
  file->writeFixedKL(&MGA_CLIP_ELEMENT_KEY, 8, value.size());
  file->write(value.data(), (uint32_t)value.size());
  // Only the footer names the index SID, as the index segment is written straight after its pack.
  klvobj::Partition *footer = partition(&g_ClosedComplete_Footer_pp_key, 0, 2);
  vbe.write(file.get(), footer, nullptr);
  FinishPartitionFile(file.get());
  // Lets a test cut out the expected bytes of each edit unit using the same sizes.
  return value;
}

}  // namespace kiv_test

#endif
