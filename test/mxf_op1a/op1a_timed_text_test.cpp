// Timed text in OP-1A files: the operational pattern each mix of start offsets gives, the
// document and resource partitions with their stream ids, the track's packages and durations,
// and what mediainfo reads of such a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_op1a/OP1ATimedTextTrack.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::KeyBytes;

namespace {

// Files here run at 25 frames per second, and starts and durations count such frames. A test adds
// its tracks with their manifests, calls PrepareWrite, writes the picture frames if there are any,
// and ends with CompleteWrite. It then looks at the metadata held by the OP1AFile or at the bytes
// on disk. The label test needs no essence and stops after PrepareHeaderMetadata.
const mxfRational k25 = {25, 1};
// Two bytes per pixel, 829440 bytes: one Unc_SD frame.
const uint32_t FRAME_SIZE = 720 * 576 * 2;

// Both keys are spelled out here rather than taken from the library, so a key that changes in the
// writer makes the test fail.
const mxfKey DOCUMENT_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                             0x0d, 0x01, 0x03, 0x01, 0x17, 0x01, 0x0b, 0x01};
// The resources share this key, so the second one can only be found by searching on from the
// first.
const mxfKey RESOURCE_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x0c,
                             0x0d, 0x01, 0x05, 0x09, 0x01, 0x00, 0x00, 0x00};

// i * 7 alone would repeat every 256 bytes, and a read shifted by that much would go unnoticed. i
// >> 8 moves each block of 256 on by one: with seed 1, byte 0 is 1 and byte 256 is 2. The pattern
// repeats only after 65536 bytes. Different seeds keep the files of one test apart.
Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = (uint8_t)(seed + i * 7 + (i >> 8));
  return bytes;
}

std::string WriteTemp(const std::string &name, const Bytes &bytes) {
  std::string path = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(path, bytes);
  return path;
}

// start is the frame of the material at which the text begins; 0 means from the first frame on.
TimedTextManifest Manifest(const std::string &document, int64_t start) {
  TimedTextManifest manifest;
  manifest.filename = document;
  manifest.SetProfileDesignator("http://www.w3.org/ns/ttml/profile/imsc1/text");
  manifest.encoding = "UTF-8";
  manifest.SetLanguagesString("en,fr");
  manifest.start = start;
  return manifest;
}

// Callers pass temporaries such as Manifest(document, 25), so the pointer given to SetSource is
// good only until the calling statement ends.
OP1ATimedTextTrack *AddTimedText(OP1AFile *file, const TimedTextManifest &manifest) {
  OP1ATimedTextTrack *track = dynamic_cast<OP1ATimedTextTrack *>(file->CreateTrack(Timed_Text));
  EXPECT_TRUE(track);
  track->SetSource(&manifest);
  return track;
}

// Null when no track has the ID, and also when the track that has it is not a klvobj::Track.
klvobj::Track *TrackWithId(klvobj::GenericPackage *package, uint32_t track_id) {
  for (klvobj::GenericTrack *track : package->getTracks()) {
    if (track->getTrackID() == track_id) return dynamic_cast<klvobj::Track *>(track);
  }
  return nullptr;
}

// The first value is the duration of the sequence itself, the others those of its components in
// order. {50, 10, 40} reads as 50 in all, made up of 10 and 40.
std::vector<int64_t> ComponentDurations(klvobj::Track *track) {
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(track->getSequence());
  std::vector<int64_t> durations{sequence->getDuration()};
  for (klvobj::StructuralComponent *component : sequence->getStructuralComponents())
    durations.push_back(component->getDuration());
  return durations;
}

// The bytes that follow the first occurrence of the key.
size_t After(const Bytes &bytes, const mxfKey &key, size_t from = 0) {
  // The result is an offset: the position just past the 16-byte key, where the length of the
  // element starts. A key that is not found gives bytes.size().
  Bytes key_bytes = KeyBytes(key);
  auto it = std::search(bytes.begin() + from, bytes.end(), key_bytes.begin(), key_bytes.end());
  return it == bytes.end() ? bytes.size() : (size_t)(it - bytes.begin()) + 16;
}

}  // namespace

// Item complexity from the start offsets of the timed text tracks, package complexity from the
// packages; a file of timed text only takes the file source package's UID for its package.
TEST(OP1ATimedTextTest, OperationalPatternLabels) {
  std::string document = WriteTemp("tt_labels.xml", Pattern(100, 1));
  // The digit is 1 when every text starts at 0, 2 when all texts share one other start, and 3 when
  // their starts differ. The letter is a for one track and b for more. Picture with {10, 10} thus
  // gives 2b, with {0, 10} 3b, and a single text at 25 without picture gives 2a.
  const struct {
    bool picture;
    std::vector<int64_t> starts;
    mxfUL label;
  } cases[] = {
      {true, {}, g_UniTrack_Stream_Internal_op_1a_label},
      {true, {0}, g_MultiTrack_Stream_Internal_op_1b_label},
      {true, {10}, g_MultiTrack_Stream_Internal_op_2b_label},
      {true, {10, 10}, g_MultiTrack_Stream_Internal_op_2b_label},
      {true, {10, 20}, g_MultiTrack_Stream_Internal_op_3b_label},
      {true, {0, 10}, g_MultiTrack_Stream_Internal_op_3b_label},
      {false, {25}, g_UniTrack_Stream_Internal_op_2a_label},
      {false, {0}, g_UniTrack_Stream_Internal_op_1a_label},
      {false, {0, 0}, g_MultiTrack_Stream_Internal_op_1b_label},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " " << c.starts.size());
    OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(kiv_test::TempPath("tt_labels.mxf")), k25);
    mxfUMID file_source_uid = OP1AFile::CreatePackageUID();
    // Set by the test so that the package can be recognised by its UID below.
    file.SetFileSourcePackageUID(file_source_uid);
    if (c.picture) file.CreateTrack(Unc_SD);
    for (int64_t start : c.starts) AddTimedText(&file, Manifest(document, start));
    if (!c.picture) {
      // Without picture frames nothing else gives a duration, so it has to be set. The failed call
      // must leave the file usable, since the same object is prepared again below.
      EXPECT_EQ("Duration needs to be set for a file containing timed text tracks only",
                failure_of([&] { file.PrepareHeaderMetadata(); }));
      file.SetInputDuration(250);
    }
    file.PrepareHeaderMetadata();
    klvobj::Preface *preface = file.GetHeaderMetadata()->getPreface();
    EXPECT_EQ(c.label, preface->getOperationalPattern());

    // one essence container per package with essence, each with its own UID
    std::vector<klvobj::EssenceContainerData *> containers = preface->getContentStorage()->getEssenceContainerData();
    // The picture adds one container, and each timed text track adds its own.
    EXPECT_EQ(c.starts.size() + (c.picture ? 1 : 0), containers.size());
    std::vector<mxfUMID> uids;
    for (klvobj::EssenceContainerData *container : containers) uids.push_back(container->getLinkedPackageUID());
    // adjacent_find sees only neighbouring duplicates, hence the sort.
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids.end(), std::adjacent_find(uids.begin(), uids.end()));
    // the file source package, or for timed text alone the first timed text package
    EXPECT_EQ(file_source_uid, containers.at(0)->getLinkedPackageUID());
    // Body SID 2 belongs to the picture essence, 10 to the first timed text track.
    EXPECT_EQ(c.picture ? 2u : 10u, containers[0]->getBodySID());
    // the multiple wrappings label only for more than one track that is not timed text
    std::vector<mxfUL> labels = preface->getEssenceContainers();
    EXPECT_EQ(labels.end(), std::find(labels.begin(), labels.end(), g_MultipleWrappings_esscont_label));
    // Two timed text tracks still give the label only once.
    EXPECT_EQ(c.starts.empty() ? 0 : 1, std::count(labels.begin(), labels.end(), g_TimedText_esscont_label));
  }
}

// Picture plus a timed text track starting at 10 with two ancillary resources: the document in
// its own body partition after a one-entry index partition, each resource in a generic stream
// partition, the Filler before the SourceClip, the start timecode moved by the start.
TEST(OP1ATimedTextTest, DocumentResourcesAndPackages) {
  Bytes document = Pattern(100000, 3);
  Bytes font = Pattern(300, 5);
  Bytes image = Pattern(5000, 9);
  TimedTextManifest manifest = Manifest(WriteTemp("tt_doc.xml", document), 10);
  // The document's ID is marked in octet0, those of the resources by 1 and 2 in octet1, so IDs
  // that got mixed up would show in the descriptor checks.
  manifest.resource_id.octet0 = 0x42;
  // One object serves for both resources: push_back copies it, so the second set of values leaves
  // the first entry alone.
  TimedTextAncillaryResource resource;
  resource.filename = WriteTemp("tt_font.ttf", font);
  resource.mime_type = "application/x-font-opentype";
  resource.stream_id = 7;
  resource.resource_id.octet1 = 1;
  manifest.ancillary_resources.push_back(resource);
  resource.filename = WriteTemp("tt_image.png", image);
  resource.mime_type = "image/png";
  resource.stream_id = 8;
  resource.resource_id.octet1 = 2;
  manifest.ancillary_resources.push_back(resource);

  std::string path = kiv_test::TempPath("tt_doc.mxf");
  OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), k25);
  // Ten hours, or 900000 frames.
  file.SetStartTimecode(Timecode(k25, false, 10 * 3600 * 25));
  OP1ATimedTextTrack *tt = AddTimedText(&file, manifest);
  OP1ATrack *picture = file.CreateTrack(Unc_SD);
  EXPECT_EQ(10u, tt->GetBodySID());
  EXPECT_EQ(11u, tt->GetIndexSID());
  // The resources get stream IDs that count on from the track's own 10 and 11. They are not the 7
  // and 8 of the manifest.
  EXPECT_EQ(12u, tt->GetAncillaryResourceStreamId(0));
  EXPECT_EQ(13u, tt->GetAncillaryResourceStreamId(1));
  EXPECT_EQ("Timed text tracks take no samples", failure_of([&] { tt->WriteSamples(font.data(), 1, 1); }));
  // Only the copy has the bad start. The refusal must not change the track, because the durations
  // checked below still rest on start 10.
  TimedTextManifest negative = manifest;
  negative.start = -1;
  EXPECT_EQ("Timed text start -1 is negative", failure_of([&] { tt->SetSource(&negative); }));

  file.PrepareWrite();
  Bytes frame(FRAME_SIZE, 0x80);
  for (int i = 0; i < 50; i++) picture->WriteSamples(frame.data(), FRAME_SIZE, 1);
  file.CompleteWrite();
  EXPECT_EQ(50, file.GetDuration());

  // Each pair is index SID, body SID. (11,0) and (0,10) are the index and the document of the
  // timed text, 12 and 13 the two resources, and 1 and 2 the index and essence of the picture. The
  // timed text partitions thus stand complete before the first picture essence.
  EXPECT_EQ("Hcc(0,0) Bcc(11,0) Bcc(0,10) G(0,12) G(0,13) Bcc(1,0) Bcc(0,2) Fcc(0,0)",
            kiv_test::sequence_of(kiv_test::read_partitions(path)));

  Bytes bytes = kiv_test::ReadFileBytes(path);
  // at is the position of the length: 83 announces three bytes, and 0x0186a0 is 100000. The
  // content starts 4 bytes further on.
  size_t at = After(bytes, DOCUMENT_KEY);
  ASSERT_LT(at + 4 + document.size(), bytes.size());
  EXPECT_EQ(kiv_test::Hex("83 01 86 a0"), kiv_test::Slice(bytes, at, 4));
  EXPECT_EQ(document, kiv_test::Slice(bytes, at + 4, document.size()));
  // The search goes on from the last hit, so it finds the resources in file order: the font with
  // 0x12c = 300 bytes, then the image with 0x1388 = 5000.
  at = After(bytes, RESOURCE_KEY, at);
  EXPECT_EQ(kiv_test::Hex("83 00 01 2c"), kiv_test::Slice(bytes, at, 4));
  EXPECT_EQ(font, kiv_test::Slice(bytes, at + 4, font.size()));
  at = After(bytes, RESOURCE_KEY, at);
  EXPECT_EQ(kiv_test::Hex("83 00 13 88"), kiv_test::Slice(bytes, at, 4));
  EXPECT_EQ(image, kiv_test::Slice(bytes, at + 4, image.size()));

  // the track's own index: one entry for the one document
  int timed_text_segments = 0;
  // The picture's index segments are in the same file, so the index SID picks out the one for the
  // timed text.
  for (const auto &segment : kiv_test::ReadSegments(bytes)) {
    if (segment->getIndexSID() != 11) continue;
    timed_text_segments++;
    EXPECT_EQ(10u, segment->getBodySID());
    EXPECT_EQ(1, segment->getIndexDuration());
    const MXFIndexEntry *entry = segment->getCIndexTableSegment()->indexEntryArray;
    ASSERT_TRUE(entry);
    EXPECT_EQ(0x80, entry->flags);
    // The document is the only edit unit of its stream, so its offset is 0 and the list ends after
    // one entry.
    EXPECT_EQ(0u, entry->streamOffset);
    EXPECT_FALSE(entry->next);
  }
  EXPECT_EQ(1, timed_text_segments);

  klvobj::Preface *preface = file.GetHeaderMetadata()->getPreface();
  EXPECT_EQ(g_MultiTrack_Stream_Internal_op_2b_label, preface->getOperationalPattern());
  klvobj::MaterialPackage *material = preface->findMaterialPackage();
  // 50 picture frames: a Filler for the first 10, then the text for the remaining 40.
  EXPECT_EQ((std::vector<int64_t>{50, 10, 40}), ComponentDurations(TrackWithId(material, tt->GetTrackId())));
  klvobj::Sequence *sequence = dynamic_cast<klvobj::Sequence *>(TrackWithId(material, tt->GetTrackId())->getSequence());
  EXPECT_EQ(MXF_SET_K(Filler), *sequence->getStructuralComponents()[0]->getKey());

  klvobj::SourcePackage *tt_package = nullptr;
  // The picture has a source package too, so the type of the descriptor decides which one belongs
  // to the timed text.
  for (klvobj::GenericPackage *package : preface->getContentStorage()->getPackages()) {
    klvobj::SourcePackage *source = dynamic_cast<klvobj::SourcePackage *>(package);
    if (source && dynamic_cast<klvobj::DCTimedTextDescriptor *>(source->getDescriptor())) tt_package = source;
  }
  ASSERT_TRUE(tt_package);
  // In its own package the text needs no Filler: the sequence lasts 40 and holds one component of
  // 40.
  EXPECT_EQ((std::vector<int64_t>{40, 40}), ComponentDurations(TrackWithId(tt_package, tt->GetTrackId())));
  // The timecode track of the package is found by its track ID, 901.
  klvobj::Track *tc_track = TrackWithId(tt_package, 901);
  ASSERT_TRUE(tc_track);
  EXPECT_EQ((std::vector<int64_t>{40, 40}), ComponentDurations(tc_track));
  klvobj::TimecodeComponent *tc = dynamic_cast<klvobj::TimecodeComponent *>(
      dynamic_cast<klvobj::Sequence *>(tc_track->getSequence())->getStructuralComponents()[0]);
  // 900000 + 10: the package starts where the text starts in the material, 10 frames after the
  // start timecode of the file.
  EXPECT_EQ(10 * 3600 * 25 + 10, tc->getStartTimecode());

  klvobj::DCTimedTextDescriptor *descriptor =
      dynamic_cast<klvobj::DCTimedTextDescriptor *>(tt_package->getDescriptor());
  EXPECT_EQ(40, descriptor->getContainerDuration());
  EXPECT_EQ(manifest.resource_id, descriptor->getResourceID());
  EXPECT_EQ("en,fr", descriptor->getRFC5646LanguageTagList());
  std::vector<klvobj::SubDescriptor *> subs = descriptor->getSubDescriptors();
  ASSERT_EQ(2u, subs.size());
  // The sub-descriptors keep the order of the manifest: i = 0 is the font in stream 12, i = 1 the
  // image in stream 13.
  for (size_t i = 0; i < 2; i++) {
    klvobj::DCTimedTextResourceSubDescriptor *sub = dynamic_cast<klvobj::DCTimedTextResourceSubDescriptor *>(subs[i]);
    ASSERT_TRUE(sub);
    EXPECT_EQ(12u + i, sub->getEssenceStreamID());
    EXPECT_EQ(manifest.ancillary_resources[i].resource_id, sub->getAncillaryResourceID());
    EXPECT_EQ(manifest.ancillary_resources[i].mime_type, sub->getMIMEType());
  }
  // Without this flag the test would also pass if no container were linked to the timed text
  // package.
  bool linked = false;
  for (klvobj::EssenceContainerData *container : preface->getContentStorage()->getEssenceContainerData()) {
    if (container->getLinkedPackageUID() != tt_package->getPackageUID()) continue;
    linked = true;
    EXPECT_EQ(11u, container->getIndexSID());
    EXPECT_EQ(10u, container->getBodySID());
  }
  EXPECT_TRUE(linked);
}

// Timed text alone: no content packages, the durations from the set input duration, and two
// tracks whose packages have UIDs of their own.
TEST(OP1ATimedTextTest, TimedTextOnly) {
  std::string document = WriteTemp("tt_only.xml", Pattern(2000, 4));
  std::string path = kiv_test::TempPath("tt_only.mxf");
  OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), k25);
  // Both tracks use the same document and start, so they differ only in what the file assigns to
  // them, such as SIDs and package UIDs.
  OP1ATimedTextTrack *first = AddTimedText(&file, Manifest(document, 25));
  OP1ATimedTextTrack *second = AddTimedText(&file, Manifest(document, 25));
  // No frame is written between PrepareWrite and CompleteWrite, so the durations below can only
  // come from this value.
  file.SetInputDuration(250);
  file.PrepareWrite();
  file.CompleteWrite();
  EXPECT_EQ(250, file.GetContainerDuration());
  // The second track takes the next two SIDs, 12 and 13. Each document has its index partition
  // directly in front, and the picture partitions (1,0) and (0,2) do not occur.
  EXPECT_EQ("Hcc(0,0) Bcc(11,0) Bcc(0,10) Bcc(13,0) Bcc(0,12) Fcc(0,0)",
            kiv_test::sequence_of(kiv_test::read_partitions(path)));

  klvobj::Preface *preface = file.GetHeaderMetadata()->getPreface();
  // One shared start other than 0 gives the 2, two tracks give the b.
  EXPECT_EQ(g_MultiTrack_Stream_Internal_op_2b_label, preface->getOperationalPattern());
  // no package of the file's essence, only the two timed text packages
  std::vector<klvobj::SourcePackage *> packages = preface->findFileSourcePackages();
  ASSERT_EQ(2u, packages.size());
  for (klvobj::SourcePackage *package : packages)
    EXPECT_TRUE(dynamic_cast<klvobj::DCTimedTextDescriptor *>(package->getDescriptor()));
  std::vector<klvobj::EssenceContainerData *> containers = preface->getContentStorage()->getEssenceContainerData();
  ASSERT_EQ(2u, containers.size());
  EXPECT_NE(containers[0]->getLinkedPackageUID(), containers[1]->getLinkedPackageUID());
  klvobj::MaterialPackage *material = preface->findMaterialPackage();
  // A Filler of 25 and a text of 225 add up to the input duration of 250, the same for both
  // tracks.
  for (OP1ATimedTextTrack *track : {first, second})
    EXPECT_EQ((std::vector<int64_t>{250, 25, 225}), ComponentDurations(TrackWithId(material, track->GetTrackId())));
}

// The document goes out with the length it had when it was measured: a file that is longer
// than its size said, or missing, fails; so do a start beyond the duration, before the header
// metadata when the duration is known and at completion otherwise, and the minimal partitions
// flavour, whose essence follows the header directly.
TEST(OP1ATimedTextTest, Faults) {
  // frames decides which step has to fail: with 0 it is PrepareWrite, with any other number it is
  // CompleteWrite after that many picture frames. A case with frames therefore needs picture set.
  struct Case {
    int flavour;
    std::string document;
    int64_t start;
    bool picture;
    int frames;  // written when PrepareWrite succeeds
    std::string message;
  };
  std::string document = WriteTemp("tt_fault.xml", Pattern(100, 8));
  std::string missing = kiv_test::TempPath("tt_missing.xml");
  // A vector rather than a plain array, because one more case may be added at run time.
  std::vector<Case> cases = {
      // a character device reports size 0 and never ends
      {OP1A_DEFAULT_FLAVOUR, "/dev/zero", 0, true, 0, "File size is less than read size for file '/dev/zero'"},
      {OP1A_DEFAULT_FLAVOUR, missing, 0, true, 0, "Failed to open file '" + missing + "': " + kiv_strerror(ENOENT)},
      {OP1A_DEFAULT_FLAVOUR, document, 25, false, 0, "Timed text start 25 > single pass MP track duration 20"},
      {OP1A_DEFAULT_FLAVOUR, document, 10, true, 5, "Timed text start 10 > MP track duration 5"},
      {OP1A_MINIMAL_PARTITIONS_FLAVOUR, document, 0, true, 0,
       "Timed Text track's partitions are currently incompatible with minimal partitions flavour"},
  };
  // a sysfs attribute reports a size of a page and ends sooner, like a file that shrank
  const std::string sysfs = "/sys/devices/system/cpu/online";
  // Three things must hold: the attribute can be opened, it claims 4096 bytes, and it gives fewer.
  // Where one of them doesn't, the case is left out. The 4096 also appears in the expected
  // message.
  if (std::ifstream(sysfs).good() && kiv::get_file_size(sysfs) == 4096 &&
      kiv_test::ReadFileBytes(sysfs).size() < 4096) {
    cases.push_back({OP1A_DEFAULT_FLAVOUR, sysfs, 0, true, 0,
                     "Failed to read all 4096 bytes from file '" + sysfs + "': end of file"});
  }
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    OP1AFile file(c.flavour, klvobj::File::openNew(kiv_test::TempPath("tt_fault.mxf")), k25);
    OP1ATrack *picture = c.picture ? file.CreateTrack(Unc_SD) : nullptr;
    AddTimedText(&file, Manifest(c.document, c.start));
    // The same 20 frames for every case. Start 25 is beyond that at once, while start 10 passes
    // PrepareWrite and fails only when the file turns out to have 5 frames.
    file.SetInputDuration(20);
    if (!c.frames) {
      EXPECT_EQ(c.message, failure_of([&] { file.PrepareWrite(); }));
      continue;
    }
    file.PrepareWrite();
    Bytes frame(FRAME_SIZE, 0x80);
    for (int i = 0; i < c.frames; i++) picture->WriteSamples(frame.data(), FRAME_SIZE, 1);
    EXPECT_EQ(c.message, failure_of([&] { file.CompleteWrite(); }));
  }
}

// With a resource provider the document and the resources come from the ranges of another file.
TEST(OP1ATimedTextTest, ResourceProvider) {
  Bytes source = Pattern(9000, 6);
  std::string source_path = WriteTemp("tt_provider_source.bin", source);
  // This file is never created: with a provider set, the document does not come from the
  // manifest's file name.
  TimedTextManifest manifest = Manifest("unused.xml", 0);
  TimedTextAncillaryResource resource;
  resource.stream_id = 21;
  manifest.ancillary_resources.push_back(resource);

  // 21 is the ID the provider knows the resource by, and its round writes a whole file. 0 has to
  // be refused in PrepareWrite, which ends the second round.
  for (uint32_t provider_stream_id : {21u, 0u}) {
    std::string path = kiv_test::TempPath("tt_provider.mxf");
    OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), k25);
    OP1ATrack *picture = file.CreateTrack(Unc_SD);
    manifest.ancillary_resources[0].stream_id = provider_stream_id;
    OP1ATimedTextTrack *tt = AddTimedText(&file, manifest);
    TimedTextMXFResourceProvider *provider = new TimedTextMXFResourceProvider(klvobj::File::openRead(source_path));
    // Each pair is offset and length. The two document ranges are joined into one document of 5000
    // + 1000 = 6000 bytes, and the second range ends exactly at the end of the 9000-byte source.
    provider->AddTimedTextResource({{10, 5000}, {8000, 1000}});
    provider->AddAncillaryResource(21, {{100, 10}});
    tt->SetResourceProvider(provider);
    if (provider_stream_id == 0) {
      EXPECT_EQ("Timed Text manifest ancillary resource has zero stream ID", failure_of([&] { file.PrepareWrite(); }));
      continue;
    }
    file.PrepareWrite();
    Bytes frame(FRAME_SIZE, 0x80);
    picture->WriteSamples(frame.data(), FRAME_SIZE, 1);
    file.CompleteWrite();

    Bytes bytes = kiv_test::ReadFileBytes(path);
    Bytes expected = kiv_test::Slice(source, 10, 5000);
    Bytes tail = kiv_test::Slice(source, 8000, 1000);
    expected.insert(expected.end(), tail.begin(), tail.end());
    size_t at = After(bytes, DOCUMENT_KEY);
    // 0x1770 is 6000: one element with one length for both ranges, not an element per range.
    EXPECT_EQ(kiv_test::Hex("83 00 17 70"), kiv_test::Slice(bytes, at, 4));
    EXPECT_EQ(expected, kiv_test::Slice(bytes, at + 4, expected.size()));
    at = After(bytes, RESOURCE_KEY, at);
    // The resource is the ten bytes from offset 100 of the source, looked up by stream ID 21.
    EXPECT_EQ(kiv_test::Slice(source, 100, 10), kiv_test::Slice(bytes, at + 4, 10));
  }
}

// mediainfo reads the operational pattern of a picture file with timed text starting later;
// ffprobe still reads its pictures.
TEST(OP1ATimedTextTest, MediainfoReadsTheOperationalPattern) {
  KIV_REQUIRE_TOOL("mediainfo");
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = kiv_test::TempPath("tt_mediainfo.mxf");
  {
    // The enclosing block destroys the OP1AFile before the tools open the path, so they read a
    // file that is no longer held open here.
    OP1AFile file(OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), k25);
    OP1ATrack *picture = file.CreateTrack(Unc_SD);
    AddTimedText(&file, Manifest(WriteTemp("tt_mediainfo.xml", Pattern(500, 2)), 10));
    file.PrepareWrite();
    Bytes frame(FRAME_SIZE, 0x80);
    for (int i = 0; i < 25; i++) picture->WriteSamples(frame.data(), FRAME_SIZE, 1);
    file.CompleteWrite();
  }
  std::string info;
  ASSERT_EQ(0, kiv_test::RunCommand("mediainfo '" + path + "'", &info));
  // The text starts at 10 and there are two tracks, which gives 2b as in the label test.
  EXPECT_NE(std::string::npos, info.find("OP-2b")) << info;
  std::string probe;
  // With -count_frames ffprobe reads through the stream and counts, so the 25 comes from the
  // essence and not from a duration in the header.
  ASSERT_EQ(0, kiv_test::RunCommand("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                    "stream=width,nb_read_frames -of default=nw=1 '" +
                                        path + "'",
                                    &probe));
  EXPECT_EQ("width=720\nnb_read_frames=25\n", probe);
}
