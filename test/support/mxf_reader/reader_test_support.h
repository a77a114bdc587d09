/*
 * Builds MXF test files in memory and on disk for the reader tests and records what the reader
 * logs about them. A HeaderBuilder makes a minimal package structure in its constructor, and its
 * Add methods then attach tracks, clips and descriptors to it. The finished metadata goes through
 * get() into a PartitionSpec, and WritePartitions or WriteHeaderOnly writes it, so all tracks must
 * be added before that call. The builder must stay alive until the write is done, because the
 * specs hold plain pointers. Encoded essence comes from ffmpeg instead, through MakeFfmpegFile.
 */
#ifndef KIV_TEST_MXF_READER_READER_TEST_SUPPORT_H_
#define KIV_TEST_MXF_READER_READER_TEST_SUPPORT_H_

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model_keys.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/ObjectIterator.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Logging.h"
#include "test/support/test_util.h"

namespace kiv_test {

// Collects the toolkit's log messages as "W: text" and "E: text" lines (debug and info too, as
// "D: " and "I: "), in order, for as long as it lives.
class ReaderLogCapture {
 public:
  // Keeps the hook that was installed before, so that the destructor can put it back. Captures
  // must not overlap, because they share the one current_ pointer.
  ReaderLogCapture() : saved_(kiv::vlog2) {
    current_ = this;
    kiv::vlog2 = Capture;
  }
  ~ReaderLogCapture() {
    // The hook is restored before current_ is cleared, so a message logged in between does not
    // reach Capture with a null pointer.
    kiv::vlog2 = saved_;
    current_ = nullptr;
  }
  const std::string &text() const { return text_; }
  bool contains(const std::string &part) const { return text_.find(part) != std::string::npos; }
  // Counts overlapping matches, since the search resumes one character after each hit: "aa" occurs
  // twice in "aaa".
  size_t count(const std::string &part) const {
    size_t n = 0;
    for (size_t pos = text_.find(part); pos != std::string::npos; pos = text_.find(part, pos + 1)) n++;
    return n;
  }

 private:
  // Static because the hook is a plain function pointer without a context argument; it finds the
  // live object through current_.
  static void Capture(kiv::LogLevel level, const char *, const char *format, va_list args) {
    char buffer[2048];
    // Formats at most 2047 characters and a terminator; the rest of a longer message is dropped.
    vsnprintf(buffer, sizeof(buffer), format, args);
    static const char *const prefixes[] = {"D: ", "I: ", "W: ", "E: "};
    // Levels index the prefixes directly, so level 2 gives "W: "; a level outside 0 to 3 is
    // recorded as "E: ".
    current_->text_ += prefixes[level < 0 || level > 3 ? 3 : level];
    current_->text_ += buffer;
  }

  static inline ReaderLogCapture *current_ = nullptr;
  kiv::vlog2_func saved_;
  std::string text_;
};

// Two UMIDs made here differ only in their last byte, so distinct arguments give distinct package
// IDs.
inline mxfUMID TestUMID(uint8_t last) {
  mxfUMID umid = g_Null_UMID;
  ((uint8_t *)&umid)[0] = 0x06;
  ((uint8_t *)&umid)[31] = last;
  return umid;
}

// Hand-made header metadata: a material package whose tracks reference the tracks of one file
// source package with a multiple descriptor (one sub-descriptor per track) and one essence
// container data set.
class HeaderBuilder {
 public:
  // Each set is created against header_metadata_, so the constructor yields a connected structure
  // that has packages but no tracks yet.
  explicit HeaderBuilder(const std::string &material_name = "material") : header_metadata_(&data_model_) {
    preface_ = new klvobj::Preface(&header_metadata_);
    preface_->setVersion(0x0103);
    preface_->setOperationalPattern(g_MultiTrack_Stream_Internal_op_1a_label);
    preface_->setEssenceContainers(std::vector<mxfUL>());
    preface_->setDMSchemes(std::vector<mxfUL>());
    storage_ = new klvobj::ContentStorage(&header_metadata_);
    preface_->setContentStorage(storage_);
    material_ = new klvobj::MaterialPackage(&header_metadata_);
    material_->setPackageUID(TestUMID(1));
    material_->setName(material_name);
    source_ = new klvobj::SourcePackage(&header_metadata_);
    source_->setPackageUID(TestUMID(2));
    // Sets empty track arrays, so both packages carry the item even when a test adds no track.
    material_->setTracks(std::vector<klvobj::GenericTrack *>());
    source_->setTracks(std::vector<klvobj::GenericTrack *>());
    storage_->setPackages(std::vector<klvobj::GenericPackage *>{material_, source_});
    multiple_ = new klvobj::MultipleDescriptor(&header_metadata_);
    multiple_->setSampleRate({25, 1});
    multiple_->setEssenceContainer(g_MultipleWrappings_esscont_label);
    source_->setDescriptor(multiple_);
    ecd_ = new klvobj::EssenceContainerData(&header_metadata_);
    // Ties body SID 1 and index SID 2 to the file package by its UID; essence and index partitions
    // written for this header need the same SIDs.
    ecd_->setLinkedPackageUID(source_->getPackageUID());
    ecd_->setBodySID(1);
    ecd_->setIndexSID(2);
    storage_->appendEssenceContainerData(ecd_);
  }

  klvobj::HeaderMetadata *get() { return &header_metadata_; }
  klvobj::Preface *preface() { return preface_; }
  klvobj::MaterialPackage *material() { return material_; }
  klvobj::SourcePackage *source() { return source_; }
  klvobj::ContentStorage *storage() { return storage_; }
  klvobj::EssenceContainerData *ecd() { return ecd_; }

  // A further essence container data set.
  void AddEssenceContainerData(mxfUMID linked_package_uid, uint32_t body_sid) {
    // Sets no index SID, unlike the set made in the constructor, and ecd() goes on returning that
    // first one.
    auto *ecd = new klvobj::EssenceContainerData(&header_metadata_);
    ecd->setLinkedPackageUID(linked_package_uid);
    ecd->setBodySID(body_sid);
    storage_->appendEssenceContainerData(ecd);
  }

  static mxfUL DataDefLabel(MXFDataDefEnum data_def) {
    // Starts from g_Null_UL, so the label is defined even for a data definition for which the
    // lookup writes nothing.
    mxfUL label = g_Null_UL;
    mxf_get_ddef_label(data_def, &label);
    return label;
  }

  // A file package track with its descriptor; returns the track.
  klvobj::Track *AddFileTrack(MXFDataDefEnum data_def, uint32_t track_id, uint32_t track_number, int64_t duration,
                              mxfRational edit_rate = {25, 1}) {
    klvobj::Track *track = NewTrack(data_def, track_id, track_number, edit_rate);
    source_->appendTracks(track);
    // The null package UID and track ID 0 end the reference chain here: the file package has no
    // source of its own.
    klvobj::SourceClip *clip = NewClip(data_def, duration, g_Null_UMID, 0);
    // The cast holds because NewTrack gives each track a Sequence.
    static_cast<klvobj::Sequence *>(track->getSequence())->appendStructuralComponents(clip);

    klvobj::FileDescriptor *descriptor;
    // Picture gets a 320x240 CDCI descriptor and sound a mono 16-bit one; any other data
    // definition gets an ANC descriptor.
    if (data_def == MXF_PICTURE_DDEF) {
      auto *cdci = new klvobj::CDCIEssenceDescriptor(&header_metadata_);
      cdci->setStoredWidth(320);
      cdci->setStoredHeight(240);
      descriptor = cdci;
    } else if (data_def == MXF_SOUND_DDEF) {
      auto *wave = new klvobj::WaveAudioDescriptor(&header_metadata_);
      wave->setAudioSamplingRate({48000, 1});
      wave->setChannelCount(1);
      wave->setQuantizationBits(16);
      // One channel of 16 bits makes 2 bytes per sample, and 48000 samples of 2 bytes make the
      // 96000 bytes per second below.
      wave->setBlockAlign(2);
      wave->setAvgBps(96000);
      descriptor = wave;
    } else {
      descriptor = new klvobj::ANCDataDescriptor(&header_metadata_);
    }
    // This is the track's edit rate for sound too: by default 25/1, next to an audio sampling rate
    // of 48000/1.
    descriptor->setSampleRate(edit_rate);
    descriptor->setEssenceContainer(g_Null_UL);
    // The linked track ID is what matches a sub-descriptor to its track, so it repeats the ID
    // given to the track.
    descriptor->setLinkedTrackID(track_id);
    multiple_->appendSubDescriptorUIDs(descriptor);
    return track;
  }

  // A material track whose sequence holds the components; returns the track.
  klvobj::Track *AddMaterialTrack(MXFDataDefEnum data_def, uint32_t track_id, uint32_t track_number,
                                  const std::vector<klvobj::StructuralComponent *> &components,
                                  mxfRational edit_rate = {25, 1}) {
    klvobj::Track *track = NewTrack(data_def, track_id, track_number, edit_rate);
    material_->appendTracks(track);
    // Components play in vector order. The sequence keeps the duration of 0 from NewTrack; nothing
    // here adds up the component durations.
    for (klvobj::StructuralComponent *component : components)
      static_cast<klvobj::Sequence *>(track->getSequence())->appendStructuralComponents(component);
    return track;
  }

  // A material track playing the file track, with or without a lead filler.
  klvobj::Track *AddPlayedTrack(MXFDataDefEnum data_def, uint32_t mp_track_id, uint32_t mp_track_number,
                                uint32_t file_track_id, int64_t duration, int64_t lead_filler = 0) {
    std::vector<klvobj::StructuralComponent *> components;
    // The filler must come first to delay the clip: with a lead_filler of 5 and a duration of 25,
    // the clip covers positions 5 to 29. Zero or a negative value adds no filler.
    if (lead_filler > 0) components.push_back(Filler(data_def, lead_filler));
    components.push_back(Clip(data_def, duration, file_track_id));
    return AddMaterialTrack(data_def, mp_track_id, mp_track_number, components);
  }

  // Refers to the file track by its track ID, not its track number, and does not look it up, so
  // the file track may be added later or not at all.
  klvobj::SourceClip *Clip(MXFDataDefEnum data_def, int64_t duration, uint32_t file_track_id) {
    return NewClip(data_def, duration, source_->getPackageUID(), file_track_id);
  }

  klvobj::StructuralComponent *Filler(MXFDataDefEnum data_def, int64_t duration) {
    // Created by set key and wrapped as the generic StructuralComponent, which has the data
    // definition and duration setters needed here.
    auto *filler = static_cast<klvobj::StructuralComponent *>(header_metadata_.createAndWrap(&g_Filler_set_key));
    filler->setDataDefinition(DataDefLabel(data_def));
    filler->setDuration(duration);
    return filler;
  }

  // Returns a component that is not yet in any track; pass it to AddMaterialTrack to place it. The
  // choices hang from the group, so they should not also be put in a sequence.
  klvobj::StructuralComponent *EssenceGroup(MXFDataDefEnum data_def,
                                            const std::vector<klvobj::StructuralComponent *> &choices) {
    auto *group = static_cast<klvobj::StructuralComponent *>(header_metadata_.createAndWrap(&g_EssenceGroup_set_key));
    group->setDataDefinition(DataDefLabel(data_def));
    group->setDuration(0);
    klvobj::WrapObjectVectorIterator<klvobj::StructuralComponent> iter(choices);
    group->setStrongRefArrayItem(&g_EssenceGroup_Choices_item_key, &iter);
    return group;
  }

  // One second of non-drop timecode at 25 frames per second, starting at frame 0.
  klvobj::TimecodeComponent *Timecode() {
    auto *timecode = new klvobj::TimecodeComponent(&header_metadata_);
    timecode->setDataDefinition(g_Timecode_datadef_label);
    timecode->setDuration(25);
    timecode->setRoundedTimecodeBase(25);
    timecode->setDropFrame(false);
    timecode->setStartTimecode(0);
    return timecode;
  }

 private:
  // Makes a track with an empty sequence and leaves it unattached; the caller appends it to a
  // package.
  klvobj::Track *NewTrack(MXFDataDefEnum data_def, uint32_t track_id, uint32_t track_number, mxfRational edit_rate) {
    auto *track = new klvobj::Track(&header_metadata_);
    // A track_id of 0 leaves the Track ID item out of the set instead of writing 0.
    if (track_id != 0) track->setTrackID(track_id);
    track->setTrackNumber(track_number);
    track->setEditRate(edit_rate);
    track->setOrigin(0);
    auto *sequence = new klvobj::Sequence(&header_metadata_);
    sequence->setDataDefinition(DataDefLabel(data_def));
    sequence->setDuration(0);
    sequence->setStructuralComponents(std::vector<klvobj::StructuralComponent *>());
    track->setSequence(sequence);
    return track;
  }

  // Shared by file and material tracks, which differ only in the package and track they point to;
  // the clip starts at position 0 of its source.
  klvobj::SourceClip *NewClip(MXFDataDefEnum data_def, int64_t duration, mxfUMID package_uid, uint32_t track_id) {
    auto *clip = new klvobj::SourceClip(&header_metadata_);
    clip->setDataDefinition(DataDefLabel(data_def));
    clip->setDuration(duration);
    clip->setStartPosition(0);
    clip->setSourcePackageID(package_uid);
    clip->setSourceTrackID(track_id);
    return clip;
  }

  // Must be declared before header_metadata_, which takes its address on construction; members are
  // initialized in declaration order.
  klvobj::DataModel data_model_;
  klvobj::HeaderMetadata header_metadata_;
  klvobj::Preface *preface_;
  klvobj::ContentStorage *storage_;
  klvobj::MaterialPackage *material_;
  klvobj::SourcePackage *source_;
  klvobj::MultipleDescriptor *multiple_;
  klvobj::EssenceContainerData *ecd_;
};

// One partition of a hand-made file: its pack key and the header metadata it holds (none when
// null).
struct PartitionSpec {
  // Both pointers are borrowed and must stay valid until WritePartitions returns.
  const mxfKey *key;
  klvobj::HeaderMetadata *header_metadata;
};

// The partitions in order; with_rip adds the random index pack. The packs are rewritten at the
// end with their offsets unless keep_footer_offset_zero asks to leave the header's footer offset
// at 0 (a file still being written).
inline void WritePartitions(const std::string &path, const std::vector<PartitionSpec> &layouts, bool with_rip,
                            const mxfUL &operational_pattern = g_MultiTrack_Stream_Internal_op_1a_label,
                            const std::vector<mxfUL> &essence_containers = std::vector<mxfUL>()) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openNew(path));
  for (const PartitionSpec &layout : layouts) {
    klvobj::Partition *partition = file->createPartition();
    partition->setKey(layout.key);
    partition->setVersion(1, 3);
    partition->setKagSize(1);
    partition->setOperationalPattern(&operational_pattern);
    for (const mxfUL &label : essence_containers) partition->addEssenceContainer(&label);
    // The pack is written first because header metadata follows its partition pack in the file.
    partition->write(file.get());
    if (layout.header_metadata) layout.header_metadata->write(file.get(), partition, nullptr);
  }
  // The random index pack comes after the last partition. updatePartitions runs in every call,
  // with or without that pack, once all partitions have been written.
  if (with_rip) file->writeRIP();
  file->updatePartitions();
}

// A header and footer partition with the metadata in the header and the random index pack.
inline void WriteHeaderOnly(const std::string &path, klvobj::HeaderMetadata *header_metadata,
                            const mxfUL &operational_pattern = g_MultiTrack_Stream_Internal_op_1a_label,
                            const std::vector<mxfUL> &essence_containers = std::vector<mxfUL>()) {
  // The footer spec has null metadata, so only a pack is written for it and the header holds the
  // sole copy.
  WritePartitions(path,
                  {{&g_ClosedComplete_Header_pp_key, header_metadata}, {&g_ClosedComplete_Footer_pp_key, nullptr}},
                  true, operational_pattern, essence_containers);
}

// ffmpeg fixtures: one second of 25 Hz test video and 48 kHz sine, 16-bit PCM.
inline bool MakeFfmpegFile(const std::string &path, const std::string &options) {
  std::string output;
  // The options stand after both inputs and so apply to the output, as does "-t 1", which ends the
  // otherwise endless sources. The path is put in single quotes, so it must not contain one.
  int status = RunCommand(
      "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi "
      "-i sine=sample_rate=48000 -t 1 " +
          options + " '" + path + "'",
      &output);
  // Reports ffmpeg's output as a non-fatal failure; the caller still has to check the result
  // before opening the file.
  if (status != 0) ADD_FAILURE() << output;
  return status == 0;
}

}  // namespace kiv_test

#endif
