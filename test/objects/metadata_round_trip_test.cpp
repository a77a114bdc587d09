/*
 * Builds one tree of header metadata with typed setters and checks it with typed getters, first on
 * the objects just built and then after writing them to a file and reading them into a fresh
 * HeaderMetadata. Build and Check are a pair: the constants and small helpers supply both the
 * value set and the value expected, so a change in one function needs its match in the other.
 * Check also relies on the order in which Build adds array elements. A separate test walks a file
 * made by ffmpeg from its Preface to packages, tracks, clips and descriptors, and so does not
 * depend on Build.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/objects/objects_test_util.h"
#include "test/support/test_util.h"

using namespace klvobj;
using kiv_test::ObjectsLogCapture;
using kiv_test::TempPath;

namespace {

// One item per accessor type, set through the set classes and read back through them, in
// memory and after a trip through a file.
const mxfRational EDIT_RATE = {30000, 1001};
const mxfTimestamp TEST_DATE = {2023, 12, 31, 23, 59, 59, 249};
const mxfProductVersion TEST_VERSION = {3, 1, 4, 1, 5};
// The text mixes one-, two- and four-byte UTF-8 sequences, so a string item has to convert both
// single UTF-16 units and a surrogate pair. Hex escapes keep the bytes independent of the encoding
// the compiler assumes for the source.
const char TEST_NAME[] = "clip \xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80";  // é and one character beyond U+FFFF
// Used with sizeof, so the stored bytes include the terminating null: 19 characters plus 1 make 20
// bytes. Check compares with the same sizeof and would fail if one side switched to strlen.
const uint8_t TEST_TEXT[] = "<tt xml:lang=\"en\"/>";

// Gives each byte of a value its own number, so a shifted, swapped or dropped byte shows up in a
// comparison. Filled<mxfUUID>(0x40) holds 0x40 to 0x4f over its 16 bytes. The count wraps past
// 0xff because of the cast. T must be a plain struct for which any byte pattern is acceptable,
// since the bytes are written straight over the object.
template <class T>
T Filled(uint8_t base) {
  T value;
  uint8_t *bytes = (uint8_t *)&value;
  for (size_t i = 0; i < sizeof(T); i++) bytes[i] = (uint8_t)(base + i);
  return value;
}

// Compares the object bytes, for structs used here without an equality operator. Padding bytes
// would take part too, so both sides must be fully initialised and T should have no padding.
template <class T>
bool Same(const T &a, const T &b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

mxfRGBALayout Layout() {
  // The zeroing matters: Same compares the whole struct, including the components that are not
  // assigned below.
  mxfRGBALayout layout = {};
  layout.components[0] = {'R', 10};
  layout.components[1] = {'G', 10};
  layout.components[2] = {'B', 10};
  return layout;
}

mxfJ2KExtendedCapabilities Capabilities() {
  mxfJ2KExtendedCapabilities caps = {};
  // Pcap has two bits set, one for each Ccap entry given below. The entries and the bits must
  // agree, because the number of stored Ccap values follows from Pcap.
  caps.Pcap = 0x00020001;
  caps.Ccap[0] = 0x1234;
  caps.Ccap[1] = 0xfedc;
  return caps;
}

// Each set object is created with new and tied to hm through its constructor; none is deleted
// here. The trailing comments name the value type that a call covers, so removing such a line can
// remove the coverage of that type.
void Build(HeaderMetadata *hm) {
  Preface *preface = new Preface(hm);
  preface->setVersion(0x0103);                                           // VersionType
  preface->setLastModifiedDate(TEST_DATE);                               // Timestamp
  preface->setOperationalPattern(g_NTracks_NSourceClips_op_atom_label);  // UL
  // Setting one label and then appending another covers growth of an existing array. Check expects
  // both, in this order.
  preface->setEssenceContainers(std::vector<mxfUL>{g_Null_UL});          // ULArray
  preface->appendEssenceContainers(g_MultiTrack_Stream_Internal_op_1a_label);
  // An array without elements is stored here on purpose as a value of its own; Check expects an
  // empty vector back.
  preface->setDMSchemes(std::vector<mxfUL>());

  Identification *identification = new Identification(hm);
  identification->setProductUID(Filled<mxfUUID>(0x40));  // UUID
  identification->setProductVersion(TEST_VERSION);       // ProductVersion
  preface->appendIdentifications(identification);

  ContentStorage *storage = new ContentStorage(hm);
  preface->setContentStorage(storage);  // StrongRef

  SourcePackage *source = new SourcePackage(hm);
  // The UID has to be set before the clip further down copies it with getPackageUID. Its bytes run
  // from 0x80 to 0x9f and the material package's from 0x20 to 0x3f, so the two cannot be confused.
  source->setPackageUID(Filled<mxfUMID>(0x80));
  MaterialPackage *material = new MaterialPackage(hm);
  material->setPackageUID(Filled<mxfUMID>(0x20));  // UMID
  material->setName(TEST_NAME);                    // String
  material->setPackageCreationDate(TEST_DATE);
  material->setPackageModifiedDate(TEST_DATE);
  storage->setPackages(std::vector<GenericPackage *>{material, source});  // StrongRefArray
  // This refers to a package that the storage already holds through its strong references, so no
  // second package is made. Check expects the reference to lead to the same object.
  preface->setPrimaryPackage(material);                                   // WeakRef

  Track *track = new Track(hm);
  track->setTrackID(7);  // UInt32
  track->setTrackNumber(0x15010500);
  track->setEditRate(EDIT_RATE);  // Rational
  track->setOrigin(-3);
  material->appendTracks(track);
  Sequence *sequence = new Sequence(hm);
  sequence->setDataDefinition(g_Null_UL);
  // The value needs more than 32 bits, so a narrowing anywhere on the way would change it. The
  // clip's start position does the same on the negative side.
  sequence->setDuration(1234567890123LL);  // Length
  track->setSequence(sequence);
  SourceClip *clip = new SourceClip(hm);
  clip->setStartPosition(-9876543210LL);  // Position
  // The clip names its package by UID value, not by object reference. The source package has no
  // tracks in this tree, so Check compares the UID and leaves following a clip to its track to the
  // ffmpeg test.
  clip->setSourcePackageID(source->getPackageUID());
  clip->setSourceTrackID(1);
  TimecodeComponent *timecode = new TimecodeComponent(hm);
  timecode->setRoundedTimecodeBase(30);  // UInt16
  timecode->setDropFrame(true);          // Boolean
  timecode->setStartTimecode(107892);
  sequence->setStructuralComponents(std::vector<StructuralComponent *>{clip, timecode});

  StaticTrack *staticTrack = new StaticTrack(hm);
  staticTrack->setTrackID(8);
  material->appendTracks(staticTrack);
  DMSegment *segment = new DMSegment(hm);
  segment->setTrackIDs(std::vector<uint32_t>{1, 7});  // UInt32Array
  // The largest 32-bit value shows that the elements stay unsigned; the append also has to keep
  // the two IDs set before it.
  segment->appendTrackIDs(0xffffffff);
  // A static track takes the segment directly, with no Sequence between them, and Check casts the
  // result of getSequence accordingly.
  staticTrack->setSequence(segment);
  TextBasedDMFramework *framework = new TextBasedDMFramework(hm);
  segment->setDMFramework(framework);
  UTF8TextBasedSet *text = new UTF8TextBasedSet(hm);
  text->setUTF8TextData(ByteArray{(uint8_t *)TEST_TEXT, sizeof(TEST_TEXT)});  // RawBytes
  framework->setTextBasedObject(text);

  MultipleDescriptor *multiple = new MultipleDescriptor(hm);
  source->setDescriptor(multiple);
  CDCIEssenceDescriptor *cdci = new CDCIEssenceDescriptor(hm);
  cdci->setColorSiting(4);                                                         // UInt8
  // Negative values test the sign on the way back: -2 is stored in 16 bits as 0xfffe and would
  // read as 65534 if taken as unsigned.
  cdci->setPaddingBits(-2);                                                        // Int16
  cdci->setStoredF2Offset(-1);                                                     // Int32
  cdci->setVideoLineMap(21, 584);                                                  // Int32Array
  cdci->setMasteringDisplayPrimaries(Filled<mxfThreeColorPrimaries>(1));           // ThreeColorPrimaries
  cdci->setMasteringDisplayWhitePointChromaticity(Filled<mxfColorPrimary>(0x31));  // ColorPrimary
  RGBAEssenceDescriptor *rgba = new RGBAEssenceDescriptor(hm);
  rgba->setPixelLayout(Layout());  // RGBALayout
  AES3AudioDescriptor *aes3 = new AES3AudioDescriptor(hm);
  aes3->setAudioRefLevel(-20);  // Int8
  aes3->setBlockAlign(4);
  aes3->setFixedChannelStatusData(std::vector<mxfAES3FixedData>{Filled<mxfAES3FixedData>(0)});  // AES3FixedDataArray
  aes3->appendFixedChannelStatusData(Filled<mxfAES3FixedData>(100));
  // Check picks these descriptors by index, so their order here is part of the expectation.
  multiple->setSubDescriptorUIDs(std::vector<GenericDescriptor *>{cdci, rgba, aes3});

  JPEG2000SubDescriptor *j2k = new JPEG2000SubDescriptor(hm);
  j2k->setJ2KExtendedCapabilities(Capabilities());                                           // J2KExtendedCapabilities
  j2k->setJ2KProfile(std::vector<uint16_t>{0x0102, 0x0304});                                 // UInt16Array
  // The two entries differ just in their second field, 1 against 2, which is the XRsiz that Check
  // reads from the second entry.
  j2k->setPictureComponentSizing(std::vector<mxfJ2KComponentSizing>{{9, 1, 1}, {9, 2, 1}});  // J2KComponentSizingArray
  VC2SubDescriptor *vc2 = new VC2SubDescriptor(hm);
  vc2->setVC2WaveletFilters(std::vector<uint8_t>{4, 0});  // UInt8Array
  // Gives 4, 0, 6 in the end. The zero in the middle must count as an ordinary element and not end
  // the array.
  vc2->appendVC2WaveletFilters(6);
  cdci->setSubDescriptors(std::vector<SubDescriptor *>{j2k, vc2});

  MCALabelSubDescriptor *label = new MCALabelSubDescriptor(hm);
  label->setRFC5646SpokenLanguage("en-GB");  // ISO7String
  SoundfieldGroupLabelSubDescriptor *group = new SoundfieldGroupLabelSubDescriptor(hm);
  group->appendGroupOfSoundfieldGroupsLinkID(Filled<mxfUUID>(0x60));  // UUIDArray
  RIFFChunkDefinitionSubDescriptor *chunk = new RIFFChunkDefinitionSubDescriptor(hm);
  chunk->setRIFFChunkID(mxfRIFFChunkIDType{{'c', 'h', 'n', 'a'}});  // RIFFChunkIDType
  // No sub-descriptors were set on this descriptor before, so the first append has to create the
  // array and the next two extend it.
  aes3->appendSubDescriptors(label);
  aes3->appendSubDescriptors(group);
  aes3->appendSubDescriptors(chunk);
}

// Returns null both for an index out of range and for an object of another class, so callers must
// test the pointer before use. It uses EXPECT_LT because the fatal ASSERT macros work only in
// functions that return void; the bounds test is therefore repeated in the return statement to
// avoid reading past the end.
template <class T>
T *Only(const std::vector<SubDescriptor *> &subDescriptors, size_t index) {
  EXPECT_LT(index, subDescriptors.size());
  return index < subDescriptors.size() ? dynamic_cast<T *>(subDescriptors[index]) : 0;
}

// The ASSERT macros guard the pointers and sizes used after them. They return from Check alone,
// not from the test that called it, so statements after the call still run.
void Check(HeaderMetadata *hm) {
  Preface *preface = hm->getPreface();
  ASSERT_TRUE(preface);
  EXPECT_EQ(preface->getVersion(), 0x0103);
  EXPECT_TRUE(Same(preface->getLastModifiedDate(), TEST_DATE));
  EXPECT_TRUE(preface->getOperationalPattern() == g_NTracks_NSourceClips_op_atom_label);
  EXPECT_EQ(preface->getEssenceContainers(), (std::vector<mxfUL>{g_Null_UL, g_MultiTrack_Stream_Internal_op_1a_label}));
  EXPECT_TRUE(preface->getDMSchemes(false).empty());

  std::vector<Identification *> identifications = preface->getIdentifications();
  ASSERT_EQ(identifications.size(), 1u);
  EXPECT_TRUE(identifications[0]->getProductUID() == Filled<mxfUUID>(0x40));
  EXPECT_TRUE(Same(identifications[0]->getProductVersion(), TEST_VERSION));

  MaterialPackage *material = preface->findMaterialPackage();
  ASSERT_TRUE(material);
  // Compares pointers, not contents: the weak reference and the package search must give the same
  // C++ object for one set. The lookup by UID below is held to the same rule.
  EXPECT_EQ(preface->getPrimaryPackage(), material);
  EXPECT_TRUE(Same(material->getPackageUID(), Filled<mxfUMID>(0x20)));
  EXPECT_EQ(material->getName(), TEST_NAME);
  EXPECT_EQ(preface->findPackage(Filled<mxfUMID>(0x20)), material);

  std::vector<GenericTrack *> tracks = material->getTracks();
  ASSERT_EQ(tracks.size(), 2u);
  Track *track = dynamic_cast<Track *>(material->findTrack(7));
  ASSERT_TRUE(track);
  EXPECT_EQ(track->getTrackNumber(), 0x15010500u);
  EXPECT_TRUE(track->getEditRate() == EDIT_RATE);
  EXPECT_EQ(track->getOrigin(), -3);
  Sequence *sequence = dynamic_cast<Sequence *>(track->getSequence());
  ASSERT_TRUE(sequence);
  EXPECT_EQ(sequence->getDuration(), 1234567890123LL);
  std::vector<StructuralComponent *> components = sequence->getStructuralComponents();
  ASSERT_EQ(components.size(), 2u);
  SourceClip *clip = dynamic_cast<SourceClip *>(components[0]);
  TimecodeComponent *timecode = dynamic_cast<TimecodeComponent *>(components[1]);
  ASSERT_TRUE(clip && timecode);
  EXPECT_EQ(clip->getStartPosition(), -9876543210LL);
  EXPECT_TRUE(Same(clip->getSourcePackageID(), Filled<mxfUMID>(0x80)));
  EXPECT_EQ(timecode->getRoundedTimecodeBase(), 30);
  EXPECT_TRUE(timecode->getDropFrame());
  EXPECT_EQ(timecode->getStartTimecode(), 107892);

  // Found by position, since it was appended after the timeline track; the first track is looked
  // up by its ID instead.
  StaticTrack *staticTrack = dynamic_cast<StaticTrack *>(tracks[1]);
  ASSERT_TRUE(staticTrack);
  DMSegment *segment = dynamic_cast<DMSegment *>(staticTrack->getSequence());
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->getTrackIDs(), (std::vector<uint32_t>{1, 7, 0xffffffff}));
  TextBasedDMFramework *framework = dynamic_cast<TextBasedDMFramework *>(segment->getDMFrameworkLight());
  ASSERT_TRUE(framework);
  UTF8TextBasedSet *text = dynamic_cast<UTF8TextBasedSet *>(framework->getTextBasedObject());
  ASSERT_TRUE(text);
  ByteArray bytes = text->getUTF8TextData();
  ASSERT_EQ(bytes.length, sizeof(TEST_TEXT));
  EXPECT_EQ(std::memcmp(bytes.data, TEST_TEXT, sizeof(TEST_TEXT)), 0);

  std::vector<SourcePackage *> sources = preface->findFileSourcePackages();
  ASSERT_EQ(sources.size(), 1u);
  MultipleDescriptor *multiple = dynamic_cast<MultipleDescriptor *>(sources[0]->getDescriptor());
  ASSERT_TRUE(multiple);
  std::vector<GenericDescriptor *> descriptors = multiple->getSubDescriptorUIDs();
  ASSERT_EQ(descriptors.size(), 3u);
  CDCIEssenceDescriptor *cdci = dynamic_cast<CDCIEssenceDescriptor *>(descriptors[0]);
  RGBAEssenceDescriptor *rgba = dynamic_cast<RGBAEssenceDescriptor *>(descriptors[1]);
  AES3AudioDescriptor *aes3 = dynamic_cast<AES3AudioDescriptor *>(descriptors[2]);
  ASSERT_TRUE(cdci && rgba && aes3);
  EXPECT_EQ(cdci->getColorSiting(), 4);
  EXPECT_EQ(cdci->getPaddingBits(), -2);
  EXPECT_EQ(cdci->getStoredF2Offset(), -1);
  EXPECT_EQ(cdci->getVideoLineMap(), (std::vector<int32_t>{21, 584}));
  EXPECT_TRUE(Same(cdci->getMasteringDisplayPrimaries(), Filled<mxfThreeColorPrimaries>(1)));
  EXPECT_TRUE(Same(cdci->getMasteringDisplayWhitePointChromaticity(), Filled<mxfColorPrimary>(0x31)));
  EXPECT_TRUE(Same(rgba->getPixelLayout(), Layout()));
  EXPECT_EQ(aes3->getAudioRefLevel(), -20);
  EXPECT_EQ(aes3->getBlockAlign(), 4);
  std::vector<mxfAES3FixedData> status = aes3->getFixedChannelStatusData();
  ASSERT_EQ(status.size(), 2u);
  EXPECT_TRUE(Same(status[0], Filled<mxfAES3FixedData>(0)));
  EXPECT_TRUE(Same(status[1], Filled<mxfAES3FixedData>(100)));

  std::vector<SubDescriptor *> pictureSubs = cdci->getSubDescriptors();
  JPEG2000SubDescriptor *j2k = Only<JPEG2000SubDescriptor>(pictureSubs, 0);
  VC2SubDescriptor *vc2 = Only<VC2SubDescriptor>(pictureSubs, 1);
  ASSERT_TRUE(j2k && vc2);
  EXPECT_TRUE(Same(j2k->getJ2KExtendedCapabilities(), Capabilities()));
  EXPECT_EQ(j2k->getJ2KProfile(), (std::vector<uint16_t>{0x0102, 0x0304}));
  std::vector<mxfJ2KComponentSizing> sizing = j2k->getPictureComponentSizing();
  ASSERT_EQ(sizing.size(), 2u);
  EXPECT_EQ(sizing[1].XRsiz, 2);
  EXPECT_EQ(vc2->getVC2WaveletFilters(), (std::vector<uint8_t>{4, 0, 6}));

  std::vector<SubDescriptor *> soundSubs = aes3->getSubDescriptors();
  MCALabelSubDescriptor *label = Only<MCALabelSubDescriptor>(soundSubs, 0);
  SoundfieldGroupLabelSubDescriptor *group = Only<SoundfieldGroupLabelSubDescriptor>(soundSubs, 1);
  RIFFChunkDefinitionSubDescriptor *chunk = Only<RIFFChunkDefinitionSubDescriptor>(soundSubs, 2);
  ASSERT_TRUE(label && group && chunk);
  EXPECT_EQ(label->getRFC5646SpokenLanguage(), "en-GB");
  EXPECT_EQ(group->getGroupOfSoundfieldGroupsLinkID(), (std::vector<mxfUUID>{Filled<mxfUUID>(0x60)}));
  EXPECT_EQ(std::memcmp(chunk->getRIFFChunkID().id, "chna", 4), 0);
}

// With no file in between, a failure here points at the setters and getters, while a failure in
// ThroughAFile alone points at writing or reading.
TEST(MetadataRoundTripTest, InMemory) {
  DataModel dataModel;
  HeaderMetadata headerMetadata(&dataModel);
  Build(&headerMetadata);
  Check(&headerMetadata);
}

TEST(MetadataRoundTripTest, ThroughAFile) {
  std::string path = TempPath("round_trip.mxf");
  DataModel dataModel;
  {
    // The inner scope destroys the written metadata before the file is read, so Check below can
    // see just what came from the file. The data model stands outside the scope because both
    // HeaderMetadata objects use it.
    HeaderMetadata headerMetadata(&dataModel);
    Build(&headerMetadata);
    kiv_test::WriteHeaderFile(path, &headerMetadata, 256, &g_NTracks_NSourceClips_op_atom_label);
  }

  std::unique_ptr<File> file(File::openRead(path));
  HeaderMetadata headerMetadata(&dataModel);
  // Capturing starts before the read, so the empty log expected at the end covers both the parsing
  // and the getters called by Check.
  ObjectsLogCapture log;
  kiv_test::ReadHeaderMetadata(file.get(), &headerMetadata);
  Check(&headerMetadata);
  EXPECT_EQ(log.text(), "");
}

// A file of another muxer navigated from its Preface through the set classes.
TEST(MetadataRoundTripTest, FfmpegFileNavigatedFromThePreface) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = TempPath("ffmpeg_classes.mxf");
  ASSERT_TRUE(kiv_test::MakeFfmpegMxf(path));

  std::unique_ptr<File> file(File::openRead(path));
  DataModel dataModel;
  HeaderMetadata headerMetadata(&dataModel);
  ObjectsLogCapture log;
  kiv_test::ReadHeaderMetadata(file.get(), &headerMetadata);

  Preface *preface = headerMetadata.getPreface();
  MaterialPackage *material = preface->findMaterialPackage();
  ASSERT_TRUE(material);
  int pictureTracks = 0, soundTracks = 0;
  for (GenericTrack *genericTrack : material->getTracks()) {
    // Each material track must be a Track with a Sequence. One that carries neither picture nor
    // sound, such as a timecode track, passes through the loop without being counted.
    Track *track = dynamic_cast<Track *>(genericTrack);
    ASSERT_TRUE(track);
    Sequence *sequence = dynamic_cast<Sequence *>(track->getSequence());
    ASSERT_TRUE(sequence);
    // Kept in a local variable because the two label tests below take an address.
    mxfUL dataDef = sequence->getDataDefinition();
    if (mxf_is_picture(&dataDef)) pictureTracks++;
    if (mxf_is_sound(&dataDef)) soundTracks++;
    for (StructuralComponent *component : sequence->getStructuralComponents()) {
      SourceClip *clip = dynamic_cast<SourceClip *>(component);
      // Components that are not source clips, such as timecode, refer to no package and are passed
      // over.
      if (!clip) continue;
      // the clip leads to the file package and its track
      GenericPackage *target = preface->findPackage(clip->getSourcePackageID());
      ASSERT_TRUE(target);
      EXPECT_TRUE(target->findTrack(clip->getSourceTrackID()));
    }
  }
  EXPECT_EQ(pictureTracks, 1);
  EXPECT_EQ(soundTracks, 1);

  std::vector<SourcePackage *> sources = preface->findFileSourcePackages();
  ASSERT_EQ(sources.size(), 1u);
  MultipleDescriptor *multiple = dynamic_cast<MultipleDescriptor *>(sources[0]->getDescriptor());
  ASSERT_TRUE(multiple);
  // The flags show that the checks inside the loop really ran; without them a file lacking one of
  // the descriptors would pass unnoticed. The order of the descriptors does not matter here.
  bool havePicture = false, haveSound = false;
  for (GenericDescriptor *descriptor : multiple->getSubDescriptorUIDs()) {
    if (MPEGVideoDescriptor *mpeg = dynamic_cast<MPEGVideoDescriptor *>(descriptor)) {
      havePicture = true;
      EXPECT_EQ(mpeg->getStoredWidth(), 320u);
      EXPECT_TRUE(mpeg->getSampleRate() == mxfRational({25, 1}));
    }
    if (WaveAudioDescriptor *wave = dynamic_cast<WaveAudioDescriptor *>(descriptor)) {
      haveSound = true;
      EXPECT_EQ(wave->getChannelCount(), 1u);
      EXPECT_EQ(wave->getQuantizationBits(), 16u);
      // One channel of 16 bits takes 2 bytes per sample.
      EXPECT_EQ(wave->getBlockAlign(), 2);
    }
  }
  EXPECT_TRUE(havePicture);
  EXPECT_TRUE(haveSound);
}

}  // namespace
