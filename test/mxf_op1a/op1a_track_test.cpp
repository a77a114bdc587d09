/*
 * Checks how OP-1A tracks take part in writing a file: which essence types and rates are accepted,
 * which element keys and track numbers they get, what they add to the header metadata, and how
 * their samples become KLV elements. A typical test creates tracks on a fixture's file, sets their
 * properties, calls PrepareTracks, and only then reads keys, adds header metadata or writes
 * samples. Elements are inspected as bytes after WriteContentPackages. Refusals are compared by
 * their exact text through failure_of, so rewording a check in the track classes breaks tests
 * here.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/common/Identifiers.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_op1a/OP1ADataTrack.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1AUncTrack.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_file_support.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::ElementKey;
using kiv_test::ElementSizes;
using kiv_test::failure_of;
using kiv_test::Hex;
using kiv_test::KeyBytes;
using kiv_test::OP1AFileFixture;

namespace {

// At 48 kHz this gives a whole 48000 / 25 = 1920 samples per frame.
const mxfRational k25 = {25, 1};
// 48000 * 1001 / 30000 = 1601.6 samples per frame, so the counts have to alternate and come out
// even only after five frames, at 8008 samples.
const mxfRational k2997 = {30000, 1001};

// A material and a file source package in the file's header metadata.
struct Packages {
  // Both packages get a UID of their own, because the material package's clips refer to the file
  // source package by it. No descriptor is set: a test that adds more than one track must set a
  // multiple descriptor first.
  explicit Packages(OP1AFile *file) : header_metadata(file->GetHeaderMetadata()) {
    material = new klvobj::MaterialPackage(header_metadata);
    material->setPackageUID(OP1AFile::CreatePackageUID());
    file_source = new klvobj::SourcePackage(header_metadata);
    file_source->setPackageUID(OP1AFile::CreatePackageUID());
  }
  // One call adds a track to both packages, so the same index finds its two halves through
  // MaterialTrack and SourceTrack.
  void Add(OP1ATrack *track) { track->AddHeaderMetadata(header_metadata, material, file_source); }
  // Indexes follow the order of the Add calls, not the track IDs. An index out of range throws
  // from at().
  klvobj::Track *MaterialTrack(size_t i) { return dynamic_cast<klvobj::Track *>(material->getTracks().at(i)); }
  klvobj::Track *SourceTrack(size_t i) { return dynamic_cast<klvobj::Track *>(file_source->getTracks().at(i)); }

  klvobj::HeaderMetadata *header_metadata;
  klvobj::MaterialPackage *material;
  klvobj::SourcePackage *file_source;
};

// Passing null asks the track for a new label instead of a copy of an existing one. The channel ID
// stays unset, so that a caller can choose it or test its absence.
klvobj::AudioChannelLabelSubDescriptor *ChannelLabel(OP1APCMTrack *track) {
  klvobj::AudioChannelLabelSubDescriptor *label = track->AddAudioChannelLabel(nullptr);
  label->setMCALabelDictionaryID(g_Null_UL);
  label->setMCATagSymbol("chL");
  return label;
}

}  // namespace

TEST(OP1ATrackTest, SupportedTypesAndRates) {
  const struct {
    EssenceType type;
    mxfRational rate;
    bool supported;
  } cases[] = {
      {AVCI_100_1080i, {50, 1}, false},
      {AVCI_100_1080p, {50, 1}, true},
      {WAVE_PCM, {48000, 1}, true},
      {WAVE_PCM, {96000, 1}, false},
      {VC3_DNXHR_HQ, {25, 1}, false},
      {Unc_UHD_3840, {7, 3}, true},
      {Unc_HD_1080i, {30, 1}, false},
      {Unc_HD_1080p, {30, 1}, true},
      // rates compare by cross product
      {IEC_DV_25, {50, 2}, true},
      {MPEG_2_Long_GOP_MP_ML_576i, {30000, 1001}, false},
      {D10_AES3_PCM, {25, 1}, false},
      {Avid_10b_Unc_SD, {25, 1}, false},
      {Timed_Text, {24, 1}, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.supported, OP1ATrack::IsSupported(c.type, c.rate)) << essence_type_to_string(c.type);
}

// The last four key bytes are the item type, the number of elements of that kind, the element type
// and the element's index from zero. The track number is the same four bytes: the third of three
// sound tracks has 16 03 01 02 and 0x16030102.
TEST(OP1ATrackTest, ElementKeysAndTrackNumbers) {
  const struct {
    int flavour;
    const char *sound_key;
    uint32_t sound_track_number;
  } flavours[] = {
      {0, "16 03 01 02", 0x16030102},
      // sound is mapped as AES3 in these flavours
      {OP1A_AES3_FLAVOUR, "16 03 03 02", 0x16030302},
      {OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR, "16 03 03 02", 0x16030302},
  };
  for (const auto &f : flavours) {
    OP1AFileFixture file(f.flavour, k25);
    OP1ATrack *sound[3];
    // The sound tracks come first, so the picture is the fourth track created; its index byte is
    // still 00 and its count 01, as counting is separate for each kind.
    for (OP1ATrack *&track : sound) track = file->CreateTrack(WAVE_PCM);
    OP1ATrack *picture = file->CreateTrack(Unc_HD_1080i);
    // The count byte depends on how many tracks of the kind exist, so keys are read only after
    // this call.
    file.PrepareTracks();

    EXPECT_EQ(ElementKey(f.sound_key), KeyBytes(sound[2]->GetEssenceElementKey())) << f.flavour;
    EXPECT_EQ(f.sound_track_number, sound[2]->GetTrackNumber()) << f.flavour;
    EXPECT_EQ(ElementKey("15 01 02 00"), KeyBytes(picture->GetEssenceElementKey()));
    EXPECT_EQ(0x15010200u, picture->GetTrackNumber());
  }

  // the ST 436 kinds keep their fixed keys, each the only data track of its file
  const struct {
    EssenceType type;
    const char *key;
    uint32_t track_number;
  } data_tracks[] = {
      {ANC_Data, "17 01 02 01", 0x17010201},
      {VBI_Data, "17 01 01 01", 0x17010101},
  };
  // These keys end in 01 where a first picture or sound track has 00, so they do not follow the
  // zero-based index.
  for (const auto &d : data_tracks) {
    OP1AFileFixture file(0, k25);
    OP1ATrack *track = file->CreateTrack(d.type);
    // A track of another kind does not disturb the fixed key.
    file->CreateTrack(WAVE_PCM);
    file.PrepareTracks();
    EXPECT_EQ(ElementKey(d.key), KeyBytes(track->GetEssenceElementKey()));
    EXPECT_EQ(d.track_number, track->GetTrackNumber());
    // A key with a fixed count and index cannot tell two tracks apart, so a count of two is
    // refused.
    EXPECT_EQ("'track_count == 1' assertion failed", failure_of([&] { track->PrepareWrite(2); }));
  }
}

TEST(OP1ATrackTest, PackageTracksAndDescriptors) {
  // Only the material package's track numbers differ between the two runs: the output numbers 3
  // and 1 with the flavour, 0 without it.
  for (int flavour : {0, (int)OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR}) {
    OP1AFileFixture file(flavour, k25);
    OP1ATrack *picture = file->CreateTrack(Unc_HD_1080i);
    OP1ATrack *sound = file->CreateTrack(WAVE_PCM);
    picture->SetOutputTrackNumber(1);
    // This is the file's only sound track, yet its name becomes A3: the name follows the output
    // number, while the track ID does not.
    sound->SetOutputTrackNumber(3);
    mxfUMID lower_level = OP1AFile::CreatePackageUID();
    // The lower-level package is what the file source package's clip will point to. It can be set
    // once only, and the refused second call must leave track 7 in place, as checked further down.
    sound->SetLowerLevelSourcePackage(lower_level, 7);
    EXPECT_EQ("'!mHaveLowerLevelSourcePackage' check failed",
              failure_of([&] { sound->SetLowerLevelSourcePackage(lower_level, 8); }));
    file.PrepareTracks();

    Packages packages(file.get());
    // This has to be in place before the first Add, since the second track's descriptor needs a
    // container to go into.
    packages.file_source->setDescriptor(new klvobj::MultipleDescriptor(packages.header_metadata));
    packages.Add(picture);
    packages.Add(sound);

    klvobj::Track *material = packages.MaterialTrack(1);
    EXPECT_EQ("A3", material->getTrackName());
    EXPECT_EQ(2001u, material->getTrackID());
    EXPECT_EQ(flavour ? 3u : 0u, material->getTrackNumber());
    EXPECT_EQ(flavour ? 1u : 0u, packages.MaterialTrack(0)->getTrackNumber());
    klvobj::SourceClip *clip = dynamic_cast<klvobj::SourceClip *>(
        dynamic_cast<klvobj::Sequence *>(material->getSequence())->getStructuralComponents().at(0));
    // The references form a chain: the material clip points to track 2001 of the file source
    // package, whose own clip points to track 7 of the lower-level package.
    EXPECT_EQ(packages.file_source->getPackageUID(), clip->getSourcePackageID());
    EXPECT_EQ(2001u, clip->getSourceTrackID());
    // Nothing has been written yet, so the duration is still -1, the MXF value for unknown.
    EXPECT_EQ(-1, clip->getDuration());

    klvobj::Track *source = packages.SourceTrack(1);
    EXPECT_EQ("A3", source->getTrackName());
    // The source track number comes from the element key in both flavours, as it is what ties the
    // track to its elements in the essence container.
    EXPECT_EQ(0x16010100u, source->getTrackNumber());
    clip = dynamic_cast<klvobj::SourceClip *>(
        dynamic_cast<klvobj::Sequence *>(source->getSequence())->getStructuralComponents().at(0));
    EXPECT_EQ(lower_level, clip->getSourcePackageID());
    EXPECT_EQ(7u, clip->getSourceTrackID());
    EXPECT_EQ(0x15010200u, packages.SourceTrack(0)->getTrackNumber());

    std::vector<klvobj::GenericDescriptor *> descriptors =
        dynamic_cast<klvobj::MultipleDescriptor *>(packages.file_source->getDescriptor())->getSubDescriptorUIDs();
    ASSERT_EQ(2u, descriptors.size());
    // The descriptor names its track by ID, here the picture's 1001, so a reader can match the two
    // whatever their order.
    EXPECT_EQ(1001u, dynamic_cast<klvobj::FileDescriptor *>(descriptors[0])->getLinkedTrackID());
    EXPECT_NE(nullptr, dynamic_cast<klvobj::WaveAudioDescriptor *>(descriptors[1]));
  }

  // a second descriptor goes only into a multiple descriptor
  OP1AFileFixture file(0, k25);
  // Without a multiple descriptor the first track's descriptor becomes the package's own, and the
  // second track finds no container to join.
  OP1ATrack *first = file->CreateTrack(WAVE_PCM);
  OP1ATrack *second = file->CreateTrack(WAVE_PCM);
  file.PrepareTracks();
  Packages packages(file.get());
  packages.Add(first);
  EXPECT_EQ("'mult_descriptor' assertion failed", failure_of([&] { packages.Add(second); }));
}

TEST(OP1APCMTrackTest, MappingByFlavour) {
  const struct {
    int flavour;
    bool aes3;
  } cases[] = {
      {0, false},
      {OP1A_AES3_FLAVOUR, true},
      {OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR, true},
      {OP1A_IMF_FLAVOUR, false},
  };
  for (const auto &c : cases) {
    OP1AFileFixture file(c.flavour, k25);
    OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
    file.PrepareTracks();
    Packages packages(file.get());
    packages.Add(track);
    klvobj::GenericDescriptor *descriptor = packages.file_source->getDescriptor();
    // The cast yields null for any other descriptor class, so this also proves that the plain
    // mapping does not use the AES3 descriptor.
    EXPECT_EQ(c.aes3, dynamic_cast<klvobj::AES3AudioDescriptor *>(descriptor) != nullptr) << c.flavour;
    EXPECT_EQ(c.aes3 ? 0x16010300u : 0x16010100u, track->GetTrackNumber()) << c.flavour;
  }

  // the mapping can be switched after creation, the element type following it
  OP1AFileFixture file(OP1A_AES3_FLAVOUR, k25);
  OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
  // The switch comes before PrepareWrite, so that the key takes element type 01 in place of the 03
  // the flavour would give.
  track->SetAES3Mapping(false);
  track->PrepareWrite(1);
  EXPECT_EQ(ElementKey("16 01 01 00"), KeyBytes(track->GetEssenceElementKey()));
}

// The offset says where in the five-frame sequence the first content package starts. With offset 2
// the counts begin at the third entry and wrap round: 1602, 1601, 1602, then 1602, 1601.
TEST(OP1APCMTrackTest, SampleSequencesInContentPackages) {
  const struct {
    uint8_t offset;
    std::vector<uint64_t> samples;
  } cases[] = {
      {0, {1602, 1601, 1602, 1601, 1602}},
      {2, {1602, 1601, 1602, 1602, 1601}},
  };
  for (const auto &c : cases) {
    OP1AFileFixture file(0, k2997);
    OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
    ASSERT_NE(nullptr, track);
    track->SetChannelCount(2);
    track->SetQuantizationBits(24);
    track->SetSequenceOffset(c.offset);
    // The sequence is reported from its start even when an offset is set; only the written
    // elements are shifted.
    EXPECT_EQ(std::vector<uint32_t>({1602, 1601, 1602, 1601, 1602}), track->GetSampleSequence());
    // Two channels of 24 bits take 2 * 3 = 6 bytes, and a sample here means one value for every
    // channel.
    EXPECT_EQ(6u, track->GetSampleSize());
    file.PrepareTracks();

    // 3 * 1602 + 2 * 1601 = 8008 samples fill exactly five content packages. They go in as one
    // write, so the division into elements is done by the writer, not by the caller.
    std::vector<uint8_t> samples(8008 * 6, 0x11);
    track->WriteSamplesInt(samples.data(), (uint32_t)samples.size(), 8008);
    file.WriteContentPackages();
    std::vector<uint64_t> expected;
    // Element sizes are in bytes: 1602 samples give 9612 and 1601 give 9606.
    for (uint64_t n : c.samples) expected.push_back(n * 6);
    EXPECT_EQ(expected, ElementSizes(file.bytes(), ElementKey("16 01 01 00"))) << (int)c.offset;
  }

  OP1AFileFixture file(0, k25);
  OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
  EXPECT_EQ(std::vector<uint32_t>({1920}), track->GetSampleSequence());
  EXPECT_EQ("'sampling_rate == SAMPLING_RATE_48K' check failed", failure_of([&] {
              track->SetSamplingRate({44100, 1});
            }));
  // Zero and 33 lie just outside the two ends of the accepted range of 1 to 32 bits.
  EXPECT_EQ("'bits > 0 && bits <= 32' check failed", failure_of([&] { track->SetQuantizationBits(0); }));
  EXPECT_EQ("'bits > 0 && bits <= 32' check failed", failure_of([&] { track->SetQuantizationBits(33); }));
}

TEST(OP1APCMTrackTest, ClipWrappedElement) {
  OP1AFileFixture file(0, k25);
  // Clip wrapping is chosen before the track is created, since the new track already reports the
  // sampling rate as its edit rate.
  file->SetClipWrapped(true);
  OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
  EXPECT_EQ(SAMPLING_RATE_48K, track->GetEditRate());
  file.PrepareTracks();
  // Element type 02 marks the clip-wrapped element, where frame wrapping has 01.
  EXPECT_EQ(ElementKey("16 01 02 00"), KeyBytes(track->GetEssenceElementKey()));

  // The defaults are one channel of 16 bits, so 100 samples take 200 bytes, the c8 at the end of
  // the expected length.
  std::vector<uint8_t> samples(100 * 2, 0x22);
  track->WriteSamplesInt(samples.data(), (uint32_t)samples.size(), 100);
  file.WriteContentPackages();
  file->GetContentPackageManager()->CompleteWrite();
  Bytes bytes = file.bytes();
  // A 16-byte key, an 8-byte length and at least one byte of value, so the iterators below stay
  // inside the buffer.
  ASSERT_GE(bytes.size(), 25u);
  EXPECT_EQ(ElementKey("16 01 02 00"), Bytes(bytes.begin(), bytes.begin() + 16));
  // an 8-byte length field
  EXPECT_EQ(Hex("87 00 00 00 00 00 00 c8"), Bytes(bytes.begin() + 16, bytes.begin() + 24));
}

TEST(OP1APCMTrackTest, LabelsAndReferencesInTheDescriptor) {
  OP1AFileFixture file(0, k25);
  // The file hands out the stream ID on registration, and a track may refer only to an ID obtained
  // this way.
  uint32_t chunk_id = file->AddWaveChunk(new WaveFileChunk(make_wave_chunk_id("axml"), nullptr, false, 0, 0), true);
  OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
  track->SetChannelCount(2);
  klvobj::SoundfieldGroupLabelSubDescriptor *group = track->AddSoundfieldGroupLabel(nullptr);
  group->setMCALabelDictionaryID(g_Null_UL);
  group->setMCATagSymbol("sgST");
  klvobj::AudioChannelLabelSubDescriptor *left = ChannelLabel(track);
  left->setMCAChannelID(1);
  // A link ID was given to the group when it was added, so it can be used here without being set.
  left->setSoundfieldGroupLinkID(group->getMCALinkID());
  track->AddWaveChunkReference(chunk_id);
  // The repeated reference is deliberate: the descriptor must list the chunk once.
  track->AddWaveChunkReference(chunk_id);
  WaveCHNA::AudioID id = {1, {'A', 'T', 'U', '_', '1'}, {'A', 'T', '_', '1'}, {'A', 'P', '_', '1'}};
  track->AddADMAudioID(id);
  file.PrepareTracks();

  Packages packages(file.get());
  packages.Add(track);
  std::vector<klvobj::SubDescriptor *> subs =
      dynamic_cast<klvobj::FileDescriptor *>(packages.file_source->getDescriptor())->getSubDescriptors();
  // Sub-descriptors come in a fixed order: the labels as they were added, then the ADM channel
  // mapping, then the chunk references.
  ASSERT_EQ(4u, subs.size());
  EXPECT_EQ(group, subs[0]);
  EXPECT_EQ(left, subs[1]);
  EXPECT_EQ(1u, dynamic_cast<klvobj::ADM_CHNASubDescriptor *>(subs[2])->getADMChannelMappingsArray().size());
  EXPECT_EQ(std::vector<uint32_t>({chunk_id}),
            dynamic_cast<klvobj::RIFFChunkReferencesSubDescriptor *>(subs[3])->getRIFFChunkStreamIDsArray());
}

// A copied group label keeps its link ID while a copied channel label gets a new one. The
// channel's link to its group is copied unchanged, so it stays valid only because the group's ID
// does.
TEST(OP1APCMTrackTest, CopiedLabelsKeepTheirGroupLinks) {
  klvobj::DataModel data_model;
  // The source labels live in separate header metadata, as if taken from another file; the copies
  // must belong to the header metadata of the file being written.
  klvobj::HeaderMetadata source(&data_model);
  klvobj::SoundfieldGroupLabelSubDescriptor *group = new klvobj::SoundfieldGroupLabelSubDescriptor(&source);
  group->setMCALinkID(generate_uuid());
  klvobj::AudioChannelLabelSubDescriptor *channel = new klvobj::AudioChannelLabelSubDescriptor(&source);
  channel->setMCALinkID(generate_uuid());
  channel->setSoundfieldGroupLinkID(group->getMCALinkID());

  OP1AFileFixture file(0, k25);
  OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
  klvobj::SoundfieldGroupLabelSubDescriptor *group_copy = track->AddSoundfieldGroupLabel(group);
  klvobj::AudioChannelLabelSubDescriptor *channel_copy = track->AddAudioChannelLabel(channel);
  EXPECT_EQ(file->GetHeaderMetadata(), group_copy->getHeaderMetadata());
  EXPECT_EQ(group->getMCALinkID(), group_copy->getMCALinkID());
  EXPECT_NE(channel->getMCALinkID(), channel_copy->getMCALinkID());
  EXPECT_EQ(group_copy->getMCALinkID(), channel_copy->getSoundfieldGroupLinkID());
  EXPECT_EQ(2u, track->GetMCALabels().size());
}

// On a track of two channels, ID 3 is out of range and a missing ID is ambiguous, which only a
// track of one channel may leave. The last case uses the valid ID 2, so that the label passes and
// the unregistered chunk is what fails.
TEST(OP1APCMTrackTest, HeaderMetadataRefusals) {
  const struct {
    uint32_t channel_id;  // 0: none
    uint32_t unknown_chunk;
    const char *text;
  } cases[] = {
      {3, 0, "'c_desc->getMCAChannelID() <= mWaveDescriptorHelper->GetChannelCount()' check failed"},
      {0, 0, "'mWaveDescriptorHelper->GetChannelCount() == 1' check failed"},
      {2, 12, "Wave chunk with stream ID 12 has not been registered with OP1AFile"},
  };
  for (const auto &c : cases) {
    OP1AFileFixture file(0, k25);
    OP1APCMTrack *track = dynamic_cast<OP1APCMTrack *>(file->CreateTrack(WAVE_PCM));
    track->SetChannelCount(2);
    klvobj::AudioChannelLabelSubDescriptor *label = ChannelLabel(track);
    if (c.channel_id) label->setMCAChannelID(c.channel_id);
    if (c.unknown_chunk) track->AddWaveChunkReference(c.unknown_chunk);
    file.PrepareTracks();
    Packages packages(file.get());
    // The setters accept the wrong values; the checks run when the header metadata is added, as
    // the channel count may change until then.
    EXPECT_EQ(c.text, failure_of([&] { packages.Add(track); }));
  }
}

TEST(OP1ADataTrackTest, ElementSizesAndIndexEntries) {
  std::vector<uint8_t> frame(1024, 0x33);
  {
    OP1AFileFixture file(0, k25);
    OP1ADataTrack *track = dynamic_cast<OP1ADataTrack *>(file->CreateTrack(ANC_Data));
    // A constant size promises equal elements, which lets the index table hold one edit unit size
    // instead of an entry for each frame.
    track->SetConstantDataSize(1024);
    file.PrepareTracks();
    track->WriteSamplesInt(frame.data(), 1024, 1);
    track->WriteSamplesInt(frame.data(), 1024, 1);
    file.WriteContentPackages();
    EXPECT_EQ(std::vector<uint64_t>({1024, 1024}), ElementSizes(file.bytes(), ElementKey("17 01 02 01")));
    // Each element takes a 16-byte key, a 4-byte length and 1024 bytes of data, 1044 in all.
    EXPECT_EQ(2u * 1044, file.bytes().size());
    EXPECT_TRUE(file->GetIndexTable()->IsCBE());
    // A sample of a data track is a whole frame's data, so frames are written one at a time.
    EXPECT_EQ("'num_samples == 1' check failed", failure_of([&] { track->WriteSamplesInt(frame.data(), 1024, 2); }));
    // 14 bytes short of the constant size cannot hold a fill item
    EXPECT_EQ("Essence KLV element size 1030 does not allow insertion of KLV fill (min 20) for fixed size 1044",
              failure_of([&] {
                // 1010 + 20 = 1030 leaves a gap of 14 bytes, while the smallest fill item already
                // needs 20 for its key and length.
                track->WriteSamplesInt(frame.data(), 1010, 1);
                file.WriteContentPackages();
              }));
  }
  {
    OP1AFileFixture file(0, k25);
    // No constant size is set here, so frames of 100 and 200 bytes are both accepted and the index
    // needs an entry for each.
    OP1ADataTrack *track = dynamic_cast<OP1ADataTrack *>(file->CreateTrack(VBI_Data));
    file.PrepareTracks();
    track->WriteSamplesInt(frame.data(), 100, 1);
    track->WriteSamplesInt(frame.data(), 200, 1);
    file.WriteContentPackages();
    EXPECT_EQ(std::vector<uint64_t>({100, 200}), ElementSizes(file.bytes(), ElementKey("17 01 01 01")));
    EXPECT_FALSE(file->GetIndexTable()->IsCBE());
    EXPECT_EQ(2, file->GetIndexTable()->GetDuration());
  }
}

TEST(OP1AUncTrackTest, InputHeightDropsTopLines) {
  const uint32_t line_size = 1920 * 2;
  OP1AFileFixture file(0, k25);
  OP1AUncTrack *track = dynamic_cast<OP1AUncTrack *>(file->CreateTrack(Unc_HD_1080i));
  ASSERT_NE(nullptr, track);
  // 1088 input lines against 1080 stored leave 8 to drop, all of them from the top.
  track->SetInputHeight(1088);
  file.PrepareTracks();
  // The caller still supplies whole input frames, 1088 * 3840 = 4177920 bytes; dropping lines is
  // the track's work.
  EXPECT_EQ(1088 * line_size, track->GetInputSampleSize());

  std::vector<uint8_t> frame(1088 * line_size, 0x80);
  // The lines to be dropped are filled with 0xff and the first kept byte is 0x01, so a cut in the
  // wrong place shows in the first bytes of the value.
  std::fill(frame.begin(), frame.begin() + 8 * line_size, 0xff);
  frame[8 * line_size] = 0x01;
  track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
  EXPECT_EQ("'data && size && num_samples' check failed",
            failure_of([&] { track->WriteSamplesInt(frame.data(), 0, 1); }));
  file.WriteContentPackages();
  Bytes bytes = file.bytes();
  // A single element also shows that the refused write of size zero added nothing.
  ASSERT_EQ(std::vector<uint64_t>({1080 * line_size}), ElementSizes(bytes, ElementKey("15 01 02 00")));
  // the value starts with the ninth input line
  EXPECT_EQ(0x01, bytes[20]);
  EXPECT_EQ(0x80, bytes[21]);
  // The last byte comes from the last input line, so no line was lost at the bottom.
  EXPECT_EQ(0x80, bytes[20 + 1080 * line_size - 1]);
}

TEST(OP1AUncTrackTest, Refusals) {
  OP1AFileFixture file(0, k25);
  OP1AUncTrack *track = dynamic_cast<OP1AUncTrack *>(file->CreateTrack(Unc_HD_1080i));
  // Extra lines can be dropped but missing ones cannot be made up. The setter takes the value, and
  // the refusal comes when the track is prepared.
  track->SetInputHeight(1072);
  EXPECT_EQ("Insufficient input height 1072 for uncompressed track", failure_of([&] { track->PrepareWrite(1); }));

  // the rate table accepts these pairs, the uncompressed mappings have none: refused before any
  // byte is written
  for (EssenceType type : {Unc_SD, Unc_HD_1080i}) {
    // A fresh file for each type keeps the check for empty output independent of the other case.
    OP1AFileFixture other(0, {50, 1});
    EXPECT_TRUE(OP1ATrack::IsSupported(type, {50, 1}));
    EXPECT_EQ(std::string("Uncompressed essence type '") + essence_type_to_string(type) +
                  "' at edit rate 50/1 is not supported",
              failure_of([&] { other->CreateTrack(type); }));
    EXPECT_TRUE(other.bytes().empty());
  }
}

TEST(OP1AUncTrackTest, LargeFramesTakeAnEightByteLength) {
  OP1AFileFixture file(0, k25);
  OP1AUncTrack *track = dynamic_cast<OP1AUncTrack *>(file->CreateTrack(Unc_UHD_3840));
  // The depth matters: at 8 bits and two bytes per pixel, 3840 * 2 * 2160 = 16588800 bytes would
  // still fit a 4-byte length.
  track->SetComponentDepth(10);
  file.PrepareTracks();
  // A 4-byte length field has three bytes for the value and ends at 16777215, one below this
  // bound.
  ASSERT_GE(track->GetSampleSize(), 16777216u);
  std::vector<uint8_t> frame(track->GetSampleSize(), 0x10);
  track->WriteSamplesInt(frame.data(), (uint32_t)frame.size(), 1);
  file.WriteContentPackages();
  Bytes bytes = file.bytes();
  ASSERT_GT(bytes.size(), 24u);
  // The length follows the 16-byte key; 0x87 announces seven more bytes, eight in all.
  EXPECT_EQ(0x87, bytes[16]);
}
