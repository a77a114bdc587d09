// Writes seed inputs of the kinds the library itself writes into the folder it is given:
// an OP-1A header with an index segment, an Avid OP-Atom header with the meta-dictionary and
// dictionary, a WAVE file with a BEXT chunk, an OP-1A file with AS-11, UK DPP and AS-10
// descriptive metadata, and an OP-1A file of an ANC track carrying RDD 6 metadata, whose
// frames are also written raw (constant size) for kivwrap's ANC input.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/as10/AS10WriterHelper.h"
#include "src/as11/AS11WriterHelper.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/ByteArray.h"
#include "src/common/KIVException.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/IndexTable.h"
#include "objects/klvobj.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/st436/ST436Element.h"
#include "test/support/st436/rdd6_packet_support.h"
#include "src/wave/WaveBEXT.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveTrackWriter.h"
#include "src/wave/WaveWriter.h"

using namespace klvobj;

namespace {

const mxfRational SEED_RATE = {25, 1};
const mxfTimestamp SEED_DATE = {2025, 6, 7, 8, 9, 10, 0};

// Values differ in their last byte alone, which is enough to tell the packages apart: 1 is the
// material package, 2 the file source package.
mxfUMID Umid(uint8_t last) {
  mxfUMID umid = g_Null_UMID;
  umid.octet0 = 0x06;
  umid.octet31 = last;
  return umid;
}

// A package with one timeline track per data definition, each a sequence of one source clip.
template <class P>
P *Package(HeaderMetadata *hm, uint8_t uid, mxfUMID source, const std::vector<mxfUL> &dataDefs) {
  P *package = new P(hm);
  package->setPackageUID(Umid(uid));
  package->setPackageCreationDate(SEED_DATE);
  package->setPackageModifiedDate(SEED_DATE);
  for (size_t i = 0; i < dataDefs.size(); i++) {
    Track *track = new Track(hm);
    // IDs start at 1 and follow the order of dataDefs, so the linked track IDs in the descriptors
    // must use the same order.
    track->setTrackID((uint32_t)i + 1);
    // file tracks without a number carry no essence, and readers refuse them
    track->setTrackNumber((uint32_t)i + 1);
    track->setEditRate(SEED_RATE);
    track->setOrigin(0);
    Sequence *sequence = new Sequence(hm);
    sequence->setDataDefinition(dataDefs[i]);
    // Three edit units, the same length as the clip below and the index segment that WriteFile
    // adds.
    sequence->setDuration(3);
    SourceClip *clip = new SourceClip(hm);
    clip->setDataDefinition(dataDefs[i]);
    clip->setDuration(3);
    clip->setStartPosition(0);
    clip->setSourcePackageID(source);
    // A null source package goes with track ID 0, which ends the chain of references. In the
    // material package, whose source is Umid(2), the clip of track 2 points to track 2 of the file
    // package.
    clip->setSourceTrackID(source == g_Null_UMID ? 0 : (uint32_t)i + 1);
    sequence->appendStructuralComponents(clip);
    track->setSequence(sequence);
    package->appendTracks(track);
  }
  return package;
}

// Avid attributes and user comments only in a header over the Avid extensions of the model.
Preface *Header(HeaderMetadata *hm, const mxfUL &pattern, GenericDescriptor *descriptor,
                const std::vector<mxfUL> &dataDefs, bool avid) {
  Preface *preface = new Preface(hm);
  preface->setLastModifiedDate(SEED_DATE);
  preface->setVersion(0x0103);
  preface->setOperationalPattern(pattern);
  // The same null label is set as the essence container of each descriptor, so the list and the
  // descriptors agree.
  preface->setEssenceContainers(std::vector<mxfUL>{g_Null_UL});
  preface->setDMSchemes(std::vector<mxfUL>());
  Identification *identification = new Identification(hm);
  identification->initialise("kiv", "seed writer", "1", g_Null_UUID);
  preface->appendIdentifications(identification);
  ContentStorage *storage = new ContentStorage(hm);
  preface->setContentStorage(storage);
  // The source given here, Umid(2), must stay equal to the UID of the file package built below, or
  // the material package's clips refer to a package that the header does not hold.
  MaterialPackage *material = Package<MaterialPackage>(hm, 1, Umid(2), dataDefs);
  material->setName("seed");
  if (avid) {
    material->appendAvidAttribute("_PJ", "seeds");
    material->appendAvidAttribute("_USER_POS", 3);
    material->appendAvidUserComment("Comments", "made by the library");
  }
  storage->appendPackages(material);
  SourcePackage *file = Package<SourcePackage>(hm, 2, g_Null_UMID, dataDefs);
  file->setDescriptor(descriptor);
  storage->appendPackages(file);
  EssenceContainerData *data = new EssenceContainerData(hm);
  // Ties the file package to its stream. Index SID 1 and body SID 2 are repeated in WriteFile's
  // index segment, so change them in both places.
  data->setLinkedPackageUID(Umid(2));
  data->setIndexSID(1);
  data->setBodySID(2);
  storage->appendEssenceContainerData(data);
  return preface;
}

GenericDescriptor *Picture(HeaderMetadata *hm) {
  CDCIEssenceDescriptor *descriptor = new CDCIEssenceDescriptor(hm);
  descriptor->setSampleRate(SEED_RATE);
  descriptor->setEssenceContainer(g_Null_UL);
  // Picture is the first data definition in both headers that main builds, hence track 1.
  descriptor->setLinkedTrackID(1);
  descriptor->setStoredWidth(64);
  descriptor->setStoredHeight(48);
  descriptor->setVideoLineMap(21, 334);
  descriptor->setComponentDepth(8);
  return descriptor;
}

GenericDescriptor *Multiple(HeaderMetadata *hm) {
  MultipleDescriptor *multiple = new MultipleDescriptor(hm);
  multiple->setSampleRate(SEED_RATE);
  multiple->setEssenceContainer(g_Null_UL);
  // Sub-descriptors are added in track order: the picture links to track 1 and the sound to track
  // 2.
  multiple->appendSubDescriptorUIDs(Picture(hm));
  WaveAudioDescriptor *sound = new WaveAudioDescriptor(hm);
  sound->setSampleRate(SEED_RATE);
  sound->setEssenceContainer(g_Null_UL);
  sound->setLinkedTrackID(2);
  sound->setAudioSamplingRate({48000, 1});
  sound->setChannelCount(1);
  sound->setQuantizationBits(16);
  // The sound values depend on each other: one channel of 16 bits gives a block of 2 bytes, and
  // 48000 blocks a second give 96000 bytes a second.
  sound->setBlockAlign(2);
  sound->setAvgBps(96000);
  multiple->appendSubDescriptorUIDs(sound);
  return multiple;
}

// Header partition, header metadata, a footer partition with an index segment, the RIP.
void WriteFile(const std::string &path, HeaderMetadata *hm, const mxfUL &pattern) {
  std::unique_ptr<File> file(File::openNew(path));
  Partition *header = file->createPartition();
  header->setKey(&g_ClosedComplete_Header_pp_key);
  header->setVersion(1, 3);
  header->setKagSize(256);
  header->setOperationalPattern(&pattern);
  // The partition pack comes before the metadata it introduces, so its key, version, KAG size and
  // pattern must be set by now.
  header->write(file.get());
  hm->write(file.get(), header, nullptr);
  Partition *footer = file->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  // Matches the SID of the segment written into this partition below.
  footer->setIndexSID(1);
  footer->write(file.get());
  IndexTableSegment segment;
  segment.setIndexEditRate(SEED_RATE);
  segment.setIndexSID(1);
  segment.setBodySID(2);
  // One slice boundary splits each edit unit in two, so the two delta entries describe one element
  // in slice 0 and one in slice 1, each at offset 0 of its slice.
  segment.setSliceCount(1);
  segment.setIndexDuration(3);
  segment.appendDeltaEntry(0, 0, 0);
  segment.appendDeltaEntry(0, 1, 0);
  // Edit units are 4000 bytes apart, with the second slice 3000 bytes into each. The entry for i =
  // 2 has a key frame offset of -2, flags 0x00 and stream offset 8000, so it points back to the
  // first entry, the one flagged 0xc0.
  for (uint64_t i = 0; i < 3; i++)
    segment.appendIndexEntry(0, (int8_t) - (int)i, i ? 0x00 : 0xc0, i * 4000, {3000}, {});
  segment.write(file.get(), footer, nullptr);
  // The random index pack lists the partitions, so it follows the last of them. The header pack
  // was written before the footer's position was known, which is why the packs are updated at the
  // very end.
  file->writeRIP();
  file->updatePartitions();
}

void WriteWave(const std::string &path) {
  kiv::WaveWriter writer(kiv::WaveFileIO::OpenNew(path), true);
  // The format, the track and the BEXT texts are all set before PrepareWrite, ahead of the first
  // samples.
  writer.SetSamplingRate({48000, 1});
  writer.SetQuantizationBits(24);
  writer.CreateTrack()->SetChannelCount(2);
  writer.GetBEXT()->SetDescription("seed");
  writer.GetBEXT()->SetOriginator("kiv");
  writer.PrepareWrite();
  // Two channels of 3 bytes for 480 samples make 2880 bytes. The last argument of WriteSamples is
  // the count per channel, not the count of bytes.
  std::vector<uint8_t> samples(2 * 3 * 480);
  // The cast wraps at 256, so the pattern rises by 7 and starts over: byte 36 is 252 and byte 37
  // is 3.
  for (size_t i = 0; i < samples.size(); i++) samples[i] = (uint8_t)(i * 7);
  writer.WriteSamples(0, samples.data(), (uint32_t)samples.size(), 480);
  writer.CompleteWrite();
}

// Every framework with a few items of each kind, two segments and a filler, on a short sound clip.
void WriteDescriptiveMetadata(const std::string &path) {
  std::unique_ptr<kiv::ClipWriter> clip(
      kiv::ClipWriter::OpenNewOP1AClip(kiv::OP1A_DEFAULT_FLAVOUR, File::openNew(path), SEED_RATE));
  kiv::ClipWriterTrack *sound = clip->CreateTrack(kiv::WAVE_PCM);
  sound->SetChannelCount(1);
  sound->SetQuantizationBits(16);
  // The frameworks below are built inside the clip's header metadata, so it has to be prepared
  // first, after the track's format is set. They must all be inserted before PrepareWrite.
  clip->PrepareHeaderMetadata();
  HeaderMetadata *hm = clip->GetHeaderMetadata();

  kiv::AS11WriterHelper as11(clip.get());
  as11.SetSpecificationId(kiv::AS11_X1_SPEC);
  kiv::AS11CoreFramework *core = new kiv::AS11CoreFramework(hm);
  core->SetSeriesTitle("series");
  core->SetProgrammeTitle("programme");
  core->SetEpisodeTitleNumber("episode");
  core->SetShimName("shim");
  core->SetShimVersion(0x0101);
  core->SetAudioTrackLayout(3);
  core->SetPrimaryAudioLanguage("eng");
  core->SetClosedCaptionsPresent(true);
  core->SetClosedCaptionsType(0);
  as11.InsertAS11CoreFramework(core);
  // One frame at position 0 is part 1 of 2, and one frame at position 2 is part 2 of 2. Position 1
  // belongs to neither, which leaves the gap for the filler in the three-frame clip.
  as11.InsertPosSegmentation({{0, 1, 1, 2}, {2, 1, 2, 2}});
  kiv::UKDPPFramework *ukdpp = new kiv::UKDPPFramework(hm);
  // The table ends at an entry with a null name. Only UTF-16 string items get the placeholder
  // text; a few items of other types are set one by one below.
  for (const kiv::DMItemInfo *info = kiv::UKDPP_ITEMS; info->name; info++)
    if (info->type_id == MXF_UTF16STRING_TYPE) ukdpp->setStringItem(&info->key, "text");
  ukdpp->SetPictureRatio({16, 9});
  ukdpp->SetPSEPass(1);
  ukdpp->SetLineUpStart(1);
  // Equal to the number of frames written below, as is the AS-10 cumulative duration.
  ukdpp->SetTotalProgrammeDuration(3);
  ukdpp->SetCompletionDate(SEED_DATE);
  as11.InsertUKDPPFramework(ukdpp);

  kiv::AS10WriterHelper as10(clip.get());
  kiv::AS10CoreFramework *as10_core = new kiv::AS10CoreFramework(hm);
  as10_core->SetShimName("HIGH_HD_2014");
  as10_core->SetPersonName("person");
  as10_core->SetCommonSpanningID(Umid(9));
  as10_core->SetCumulativeDuration(3);
  as10.InsertAS10CoreFramework(as10_core);

  clip->PrepareWrite();
  // 1920 samples are one frame at 25 frames a second and 48 kHz; at 2 bytes each the buffer is
  // 3840 zero bytes, which is silence. It is written three times.
  std::vector<uint8_t> samples(1920 * 2);
  for (int i = 0; i < 3; i++) clip->WriteSamples(0, samples.data(), (uint32_t)samples.size(), 1920);
  // Comes after the last samples and before CompleteWrite, while the clip can still take changes
  // to its metadata.
  as11.CompleteSegmentation(false);
  clip->CompleteWrite();
}

// Three frames, each with both RDD 6 subframes as ST 2020 packets on lines 9 and 10.
void WriteRDD6Anc(const std::string &path, const std::string &rawPath) {
  std::unique_ptr<kiv::ClipWriter> clip(
      kiv::ClipWriter::OpenNewOP1AClip(kiv::OP1A_DEFAULT_FLAVOUR, File::openNew(path), SEED_RATE));
  clip->CreateTrack(kiv::ANC_Data);
  clip->PrepareWrite();
  FILE *raw = fopen(rawPath.c_str(), "wb");
  // The exception reaches main, which prints it and returns 1.
  if (!raw) throw kiv::KIVException("Failed to open '%s'", rawPath.c_str());
  for (uint16_t i = 0; i < 3; i++) {
    using namespace kiv_test;
    // The frame number changes byte values but not the length of the lists given here. The raw
    // file holds the frames end to end with no length between them, so a reader can split it only
    // if they are all of one size.
    RDD6Bytes a = RDD6Cat({{0xCF, 0xFC}, RDD6SyncSegment(i), RDD6Segment(9, {0x01, (uint8_t)i}), {0x00}});
    RDD6Bytes b = RDD6Cat({{0x3F, 0xF3}, RDD6SyncSegment(i), RDD6Segment(8, {0x42}), {0x00}, {0x0A, 0x0A}});
    kiv::ByteArray first, second, elementBytes;
    RDD6Packets(a, b, &first, &second);
    kiv::ST436Element element(false);
    element.lines.push_back(RDD6AncLine(9, first));
    element.lines.push_back(RDD6AncLine(10, second));
    // Serialises the lines added so far, so both must be in place. The clip and the raw file then
    // get the same bytes.
    element.Construct(&elementBytes);
    // One ANC sample is a whole frame, hence the count of 1.
    clip->WriteSamples(0, elementBytes.GetBytes(), elementBytes.GetSize(), 1);
    fwrite(elementBytes.GetBytes(), 1, elementBytes.GetSize(), raw);
  }
  fclose(raw);
  clip->CompleteWrite();
}

}  // namespace

// The folder must exist already, as nothing here creates it. The files are written in turn, so a
// failure leaves the earlier ones in place and gives exit code 1.
int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: write_seeds <folder>\n");
    return 1;
  }
  std::string dir = argv[1];
  try {
    {
      // Each header gets its own model and scope. The model is declared first so that it outlives
      // the header metadata built over it.
      DataModel model;
      HeaderMetadata hm(&model);
      // The order of the data definitions, picture then sound, has to match the linked track IDs 1
      // and 2 set in Multiple.
      Header(&hm, g_MultiTrack_Stream_Internal_op_1a_label, Multiple(&hm),
             {g_LegacyPicture_datadef_label, g_Sound_datadef_label}, false);
      WriteFile(dir + "/lib_op1a.mxf", &hm, g_MultiTrack_Stream_Internal_op_1a_label);
    }
    {
      DataModel model;
      AvidHeaderMetadata hm(&model);
      // The meta-dictionary is made before the header's sets, while the dictionary needs the
      // preface that Header returns and so comes after it.
      hm.createDefaultMetaDictionary();
      Preface *preface =
          Header(&hm, g_NTracks_NSourceClips_op_atom_label, Picture(&hm), {g_LegacyPicture_datadef_label}, true);
      hm.createDefaultDictionary(preface);
      WriteFile(dir + "/avid_opatom.mxf", &hm, g_NTracks_NSourceClips_op_atom_label);
    }
    WriteWave(dir + "/lib_bext.wav");
    WriteDescriptiveMetadata(dir + "/lib_as11_as10.mxf");
    WriteRDD6Anc(dir + "/lib_rdd6_anc.mxf", dir + "/rdd6_anc.raw");
  } catch (const MXFException &e) {
    fprintf(stderr, "write_seeds: %s\n", e.getMessage().c_str());
    return 1;
  } catch (const kiv::KIVException &e) {
    fprintf(stderr, "write_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
