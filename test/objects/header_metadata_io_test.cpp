/*
 * Writes a small tree of metadata sets into a header partition, reads it back as objects and
 * compares the items. BuildMetadata supplies the tree, the HeaderMetadataFile fixture puts it into
 * a file with header, footer and RIP, and ReadMetadata loads it again through a File and its
 * header partition. Other tests rewrite the metadata in place, clone a package into a second
 * HeaderMetadata, validate a track and read a file made by ffmpeg. The MetadataSet objects stay
 * with their HeaderMetadata, so the tests pass plain pointers and do not delete them.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_data_model.h"
#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/MetadataSet.h"
#include "objects/ObjectIterator.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"
#include "test/support/test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;
using kiv_test::TempPath;

namespace {

// Takes ownership of the iterator and deletes it on return, while the sets in the result still
// belong to their HeaderMetadata. next() comes before the first get(), so an iterator over nothing
// gives an empty vector.
std::vector<MetadataSet *> Drain(ObjectIterator *iter) {
  std::unique_ptr<ObjectIterator> owned(iter);
  std::vector<MetadataSet *> result;
  while (iter->next()) result.push_back(iter->get());
  return result;
}

// Returns null when the C lookup fails. wrap gives the object that belongs to the C set, the same
// one on a repeated call.
MetadataSet *FindSingular(HeaderMetadata *headerMetadata, const mxfKey *key) {
  MXFMetadataSet *cSet = 0;
  if (!mxf_find_singular_set_by_key(headerMetadata->getCHeaderMetadata(), key, &cSet)) return 0;
  return headerMetadata->wrap(cSet);
}

const mxfRational EDIT_RATE = {25, 1};

// A small but complete picture of a clip: Preface, Identification, ContentStorage and a
// material package with two tracks, each with a sequence of one source clip.
void BuildMetadata(HeaderMetadata *headerMetadata) {
  MetadataSet *preface = headerMetadata->createAndWrap(&MXF_SET_K(Preface));
  preface->setVersionTypeItem(&MXF_ITEM_K(Preface, Version), 0x0103);
  preface->setULItem(&MXF_ITEM_K(Preface, OperationalPattern), g_MultiTrack_Stream_Internal_op_1a_label);
  preface->setULArrayItem(&MXF_ITEM_K(Preface, EssenceContainers), {g_UniTrack_Stream_Internal_op_1a_label});
  // An empty list still creates the item. ReadBackAsObjects gets it back as an empty vector.
  preface->setULArrayItem(&MXF_ITEM_K(Preface, DMSchemes), {});
  mxfTimestamp now = {2024, 5, 6, 7, 8, 9, 0};
  preface->setTimestampItem(&MXF_ITEM_K(Preface, LastModifiedDate), now);

  MetadataSet *identification = headerMetadata->createAndWrap(&MXF_SET_K(Identification));
  identification->setStringItem(&MXF_ITEM_K(Identification, CompanyName), "Kesta");
  // The two escapes are the UTF-8 bytes of an accented e, so the string has to survive the
  // conversion to UTF-16 and back. The t that follows is no hex digit and so ends the second
  // escape.
  identification->setStringItem(&MXF_ITEM_K(Identification, ProductName), "kiv \xc3\xa9tude");
  identification->setStringItem(&MXF_ITEM_K(Identification, VersionString), "1.6.0");
  identification->setUUIDItem(&MXF_ITEM_K(Identification, ThisGenerationUID), g_Null_UUID);
  identification->setUUIDItem(&MXF_ITEM_K(Identification, ProductUID), g_Null_UUID);
  identification->setTimestampItem(&MXF_ITEM_K(Identification, ModificationDate), now);
  mxfProductVersion version = {1, 6, 0, 0, 2};
  identification->setProductVersionItem(&MXF_ITEM_K(Identification, ProductVersion), version);
  preface->appendStrongRefArrayItem(&MXF_ITEM_K(Preface, Identifications), identification);

  MetadataSet *storage = headerMetadata->createAndWrap(&MXF_SET_K(ContentStorage));
  preface->setStrongRefItem(&MXF_ITEM_K(Preface, ContentStorage), storage);

  MetadataSet *package = headerMetadata->createAndWrap(&MXF_SET_K(MaterialPackage));
  mxfUMID umid = {};
  umid.octet0 = 0x06;
  umid.octet31 = 0x31;
  package->setUMIDItem(&MXF_ITEM_K(GenericPackage, PackageUID), umid);
  package->setStringItem(&MXF_ITEM_K(GenericPackage, Name), "clip");
  package->setTimestampItem(&MXF_ITEM_K(GenericPackage, PackageCreationDate), now);
  package->setTimestampItem(&MXF_ITEM_K(GenericPackage, PackageModifiedDate), now);
  // The strong reference places the package in the tree. The weak one below names the same package
  // again, and the reading test expects it to resolve to the same object.
  storage->appendStrongRefArrayItem(&MXF_ITEM_K(ContentStorage, Packages), package);
  preface->setWeakRefItem(&MXF_ITEM_K(Preface, PrimaryPackage), package);

  // The loop starts at 1 because i is also the track ID. The durations become 100 and 200, so the
  // two tracks can be told apart when read back.
  for (uint32_t i = 1; i <= 2; i++) {
    MetadataSet *track = headerMetadata->createAndWrap(&MXF_SET_K(Track));
    track->setUInt32Item(&MXF_ITEM_K(GenericTrack, TrackID), i);
    track->setUInt32Item(&MXF_ITEM_K(GenericTrack, TrackNumber), 0x15010500 + i);
    track->setRationalItem(&MXF_ITEM_K(Track, EditRate), EDIT_RATE);
    track->setPositionItem(&MXF_ITEM_K(Track, Origin), 0);
    package->appendStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, Tracks), track);

    MetadataSet *sequence = headerMetadata->createAndWrap(&MXF_SET_K(Sequence));
    sequence->setULItem(&MXF_ITEM_K(StructuralComponent, DataDefinition), g_Null_UL);
    sequence->setLengthItem(&MXF_ITEM_K(StructuralComponent, Duration), 100 * i);
    track->setStrongRefItem(&MXF_ITEM_K(GenericTrack, Sequence), sequence);

    MetadataSet *clip = headerMetadata->createAndWrap(&MXF_SET_K(SourceClip));
    clip->setULItem(&MXF_ITEM_K(StructuralComponent, DataDefinition), g_Null_UL);
    clip->setLengthItem(&MXF_ITEM_K(StructuralComponent, Duration), 100 * i);
    clip->setPositionItem(&MXF_ITEM_K(SourceClip, StartPosition), 0);
    clip->setUMIDItem(&MXF_ITEM_K(SourceClip, SourcePackageID), g_Null_UMID);
    clip->setUInt32Item(&MXF_ITEM_K(SourceClip, SourceTrackID), 0);
    sequence->appendStrongRefArrayItem(&MXF_ITEM_K(Sequence, StructuralComponents), clip);
  }
}

// Reads the header metadata of the file's header partition, reading that partition first when
// the file has none yet.
void ReadMetadata(File *file, HeaderMetadata *headerMetadata) {
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (file->getPartitions().empty()) {
    // A failing ASSERT_TRUE returns from this helper alone, and the calling test carries on. On
    // success the file stands behind the pack, where the search for the next key begins.
    ASSERT_TRUE(file->readHeaderPartition());
  } else {
    // The partition is known, but the file may stand elsewhere after readPartitions. Seeking to
    // the pack and skipping its value gives the same position as the other branch.
    file->seek((int64_t)file->getPartition(0)->getThisPartition(), SEEK_SET);
    file->readKL(&key, &llen, &len);
    file->skip(len);
  }
  Partition *header = file->getPartition(0);
  // Steps over the KAG fill behind the pack to the first metadata key. read gets the key and
  // length already consumed here, so the file must not be moved in between.
  file->readNextNonFillerKL(&key, &llen, &len);
  ASSERT_TRUE(HeaderMetadata::isHeaderMetadata(&key));
  headerMetadata->read(file, header, &key, llen, len);
}

class HeaderMetadataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path = TempPath("metadata.mxf");
    std::unique_ptr<File> file(File::openNew(path));
    Partition *header = file->createPartition();
    header->setKey(&g_OpenIncomplete_Header_pp_key);
    header->setKagSize(512);
    header->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
    // The pack goes out before the size of the metadata is known. The metadata write below sets
    // the header byte count on the partition, and updatePartitions at the end brings it into the
    // pack on disk.
    header->write(file.get());

    HeaderMetadata headerMetadata(&dataModel);
    BuildMetadata(&headerMetadata);
    // Asks for filler behind the sets, which RewrittenInPlaceToTheSameEnd uses up in part when a
    // name gets longer.
    KAGFillerWriter reserve(header, 4096);
    headerMetadata.write(file.get(), header, &reserve);
    headerEnd = file->tell();

    Partition *footer = file->createPartition();
    footer->setKey(&g_ClosedComplete_Footer_pp_key);
    footer->write(file.get());
    file->writeRIP();
    file->updatePartitions();
    headerByteCount = header->getHeaderByteCount();
  }

  DataModel dataModel;
  std::string path;
  int64_t headerEnd = 0;
  uint64_t headerByteCount = 0;
};

TEST_F(HeaderMetadataFile, WrittenWithReserveAndKag) {
  EXPECT_EQ(headerEnd % 512, 0);
  // The pack and its fill take one KAG unit of 512 bytes and do not count as header metadata,
  // hence the end position minus 512.
  EXPECT_EQ((int64_t)headerByteCount, headerEnd - 512);

  std::unique_ptr<File> file(File::openRead(path));
  ASSERT_TRUE(file->readPartitions());
  ASSERT_EQ(file->getPartitions().size(), 2u);
  EXPECT_EQ(file->getPartition(0)->getHeaderByteCount(), headerByteCount);

  // the primer pack comes first, right after the pack's KAG fill
  file->seek(512, SEEK_SET);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->readKL(&key, &llen, &len);
  EXPECT_TRUE(key == g_PrimerPack_key);
}

TEST_F(HeaderMetadataFile, ReadBackAsObjects) {
  std::unique_ptr<File> file(File::openRead(path));
  HeaderMetadata headerMetadata(&dataModel);
  ReadMetadata(file.get(), &headerMetadata);

  MetadataSet *preface = FindSingular(&headerMetadata, &MXF_SET_K(Preface));
  ASSERT_TRUE(preface);
  EXPECT_EQ(preface->getVersionTypeItem(&MXF_ITEM_K(Preface, Version)), 0x0103);
  EXPECT_TRUE(preface->getULItem(&MXF_ITEM_K(Preface, OperationalPattern)) == g_MultiTrack_Stream_Internal_op_1a_label);
  EXPECT_EQ(preface->getULArrayItem(&MXF_ITEM_K(Preface, EssenceContainers)).size(), 1u);
  EXPECT_TRUE(preface->getULArrayItem(&MXF_ITEM_K(Preface, DMSchemes)).empty());
  EXPECT_EQ(preface->getTimestampItem(&MXF_ITEM_K(Preface, LastModifiedDate)).year, 2024);

  std::vector<MetadataSet *> identifications =
      Drain(preface->getStrongRefArrayItem(&MXF_ITEM_K(Preface, Identifications)));
  ASSERT_EQ(identifications.size(), 1u);
  EXPECT_EQ(identifications[0]->getStringItem(&MXF_ITEM_K(Identification, ProductName)), "kiv \xc3\xa9tude");
  EXPECT_EQ(identifications[0]->getProductVersionItem(&MXF_ITEM_K(Identification, ProductVersion)).minor, 6);

  MetadataSet *storage = preface->getStrongRefItem(&MXF_ITEM_K(Preface, ContentStorage));
  ASSERT_TRUE(storage);
  std::vector<MetadataSet *> packages = Drain(storage->getStrongRefArrayItem(&MXF_ITEM_K(ContentStorage, Packages)));
  ASSERT_EQ(packages.size(), 1u);
  MetadataSet *package = packages[0];
  EXPECT_EQ(preface->getWeakRefItem(&MXF_ITEM_K(Preface, PrimaryPackage)), package);
  EXPECT_EQ(package->getStringItem(&MXF_ITEM_K(GenericPackage, Name)), "clip");
  EXPECT_EQ(package->getUMIDItem(&MXF_ITEM_K(GenericPackage, PackageUID)).octet31, 0x31);

  std::vector<MetadataSet *> tracks = Drain(package->getStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, Tracks)));
  ASSERT_EQ(tracks.size(), 2u);
  for (uint32_t i = 0; i < 2; i++) {
    EXPECT_EQ(tracks[i]->getUInt32Item(&MXF_ITEM_K(GenericTrack, TrackID)), i + 1);
    EXPECT_TRUE(tracks[i]->getRationalItem(&MXF_ITEM_K(Track, EditRate)) == EDIT_RATE);
    MetadataSet *sequence = tracks[i]->getStrongRefItem(&MXF_ITEM_K(GenericTrack, Sequence));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->getLengthItem(&MXF_ITEM_K(StructuralComponent, Duration)), 100 * (i + 1));
    std::vector<MetadataSet *> clips =
        Drain(sequence->getStrongRefArrayItem(&MXF_ITEM_K(Sequence, StructuralComponents)));
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_TRUE(*clips[0]->getKey() == MXF_SET_K(SourceClip));
    EXPECT_TRUE(clips[0]->validate(true));
  }

  // an optional item that was never written
  EXPECT_FALSE(tracks[0]->haveItem(&MXF_ITEM_K(GenericTrack, TrackName)));
  ObjectsLogCapture log;
  std::string message;
  // haveItem is the way to ask beforehand, since the getter throws on a missing item and does not
  // return an empty string.
  KIV_EXPECT_MXF_EXCEPTION(tracks[0]->getStringItem(&MXF_ITEM_K(GenericTrack, TrackName)), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_get_utf16string_item_size(_cMetadataSet, itemKey, &utf16Size)",
                             "objects/MetadataSet.cpp"))
      << message;
  // Two lines are logged. The one from the C function comes first and gives the item key, so find
  // must return 0 for its beginning. What follows "in" is left out of the comparison.
  EXPECT_EQ(log.text().find("ERROR: 'mxf_get_item(set, itemKey, &item)' for item key "
                            "'06 0e 2b 34 01 01 01 02 01 07 01 02 01 00 00 00' failed, in "),
            0u);
}

TEST_F(HeaderMetadataFile, RewrittenInPlaceToTheSameEnd) {
  std::unique_ptr<File> file(File::openModify(path));
  // Fills the partition list first, so ReadMetadata takes its seek branch. The header pointer from
  // the list stays in use until the file is closed.
  ASSERT_TRUE(file->readPartitions());
  Partition *header = file->getPartition(0);
  HeaderMetadata headerMetadata(&dataModel);
  ReadMetadata(file.get(), &headerMetadata);
  MetadataSet *package = FindSingular(&headerMetadata, &MXF_SET_K(MaterialPackage));
  package->setStringItem(&MXF_ITEM_K(GenericPackage, Name), "a longer name for the rewritten clip");

  // through a memory file, as writers finish a file
  file->seek(0, SEEK_SET);
  file->openMemoryFile(8192);
  file->setMemoryPartitionIndexes(0, 0);
  header->setKey(&g_ClosedComplete_Header_pp_key);
  header->write(file.get());
  // The longer name makes the sets larger, so the filler up to headerEnd shrinks by the same
  // amount. The end position and the header byte count stay as they were, and what follows the
  // header is not touched.
  PositionFillerWriter toOldEnd(headerEnd);
  headerMetadata.write(file.get(), header, &toOldEnd);
  EXPECT_EQ(file->tell(), headerEnd);
  // The pack was written ahead of the metadata, so it is updated while the buffer is still open.
  file->updatePartitions();
  file->closeMemoryFile();
  EXPECT_EQ(header->getHeaderByteCount(), headerByteCount);
  file.reset();

  file.reset(File::openRead(path));
  HeaderMetadata reread(&dataModel);
  ReadMetadata(file.get(), &reread);
  EXPECT_TRUE(file->getPartition(0)->isClosedAndComplete());
  package = FindSingular(&reread, &MXF_SET_K(MaterialPackage));
  EXPECT_EQ(package->getStringItem(&MXF_ITEM_K(GenericPackage, Name)), "a longer name for the rewritten clip");
  // ReadMetadata loaded the header partition alone. This adds the footer and shows that the rest
  // of the file still reads after the rewrite.
  ASSERT_TRUE(file->readPartitions());
  EXPECT_EQ(file->getPartitions().size(), 2u);
}

TEST_F(HeaderMetadataFile, WriteWithoutFillerEndsOnKag) {
  std::unique_ptr<File> file(File::openNew(TempPath("nofiller.mxf")));
  Partition *header = file->createPartition();
  header->setKey(&g_OpenIncomplete_Header_pp_key);
  header->setKagSize(256);
  header->write(file.get());
  HeaderMetadata headerMetadata(&dataModel);
  BuildMetadata(&headerMetadata);
  // Without a filler writer, write still aligns the end to the KAG size, here 256.
  headerMetadata.write(file.get(), header, 0);
  EXPECT_EQ(file->tell() % 256, 0);
  EXPECT_EQ((int64_t)header->getHeaderByteCount(), file->tell() - 256);

  // a failed write leaves the byte count alone
  header->setHeaderByteCount(7);
  // Position 10 lies before the current position, so no filler can end there and write throws. The
  // 7 serves as a marker that a byte count updated too early would replace.
  PositionFillerWriter behind(10);
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.write(file.get(), header, &behind), message);
  EXPECT_EQ(header->getHeaderByteCount(), 7u);
}

TEST_F(HeaderMetadataFile, ReadFailuresThrow) {
  std::unique_ptr<File> file(File::openRead(path));
  ASSERT_TRUE(file->readHeaderPartition());
  Partition *header = file->getPartition(0);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->readNextNonFillerKL(&key, &llen, &len);
  // a header byte count too small for the primer pack
  header->setHeaderByteCount(20);
  HeaderMetadata headerMetadata(&dataModel);
  ObjectsLogCapture log;
  std::string message;
  // The count of 20 exists in memory alone; the file is unchanged. Key and length field take at
  // least 17 bytes and the batch header of the primer pack another 8, so the pack can't fit.
  KIV_EXPECT_MXF_EXCEPTION(headerMetadata.read(file.get(), header, &key, llen, len), message);
  EXPECT_TRUE(IsCheckMessage(message,
                             "mxf_read_header_metadata(file->getCFile(), _cHeaderMetadata, "
                             "partition->getCPartition()->headerByteCount, key, llen, len)",
                             "objects/HeaderMetadata.cpp"))
      << message;
}

TEST(CloneTest, PackageIntoAnotherHeaderMetadata) {
  // Declared before both HeaderMetadata objects that use it, so it is destroyed after them.
  DataModel dataModel;
  HeaderMetadata from(&dataModel);
  BuildMetadata(&from);
  MetadataSet *package = FindSingular(&from, &MXF_SET_K(MaterialPackage));

  HeaderMetadata to(&dataModel);
  // clone follows the strong references, so tracks, sequences and clips are copied along. The copy
  // belongs to the target and gets an instance UID of its own, while its name stays the same.
  MetadataSet *copy = package->clone(&to);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getHeaderMetadata(), &to);
  EXPECT_TRUE(*copy->getKey() == MXF_SET_K(MaterialPackage));
  EXPECT_FALSE(copy->getCMetadataSet()->instanceUID == package->getCMetadataSet()->instanceUID);
  EXPECT_EQ(copy->getStringItem(&MXF_ITEM_K(GenericPackage, Name)), "clip");
  EXPECT_EQ(to.wrap(copy->getCMetadataSet()), copy);

  std::vector<MetadataSet *> tracks = Drain(copy->getStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, Tracks)));
  ASSERT_EQ(tracks.size(), 2u);
  for (MetadataSet *track : tracks) {
    EXPECT_EQ(track->getHeaderMetadata(), &to);
    MetadataSet *sequence = track->getStrongRefItem(&MXF_ITEM_K(GenericTrack, Sequence));
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->getHeaderMetadata(), &to);
  }
  // the package, its two tracks, sequences and clips
  EXPECT_EQ(mxf_get_list_length(&to.getCHeaderMetadata()->sets), 7u);
}

TEST(ValidateTest, MissingRequiredItem) {
  DataModel dataModel;
  HeaderMetadata headerMetadata(&dataModel);
  MetadataSet *track = headerMetadata.createAndWrap(&MXF_SET_K(Track));
  track->setUInt32Item(&MXF_ITEM_K(GenericTrack, TrackID), 1);
  track->setRationalItem(&MXF_ITEM_K(Track, EditRate), EDIT_RATE);
  track->setPositionItem(&MXF_ITEM_K(Track, Origin), 0);
  // The sequence stays without items of its own, and the track validates at the end all the same.
  MetadataSet *sequence = headerMetadata.createAndWrap(&MXF_SET_K(Sequence));
  track->setStrongRefItem(&MXF_ITEM_K(GenericTrack, Sequence), sequence);

  ObjectsLogCapture log;
  // With false the verdict comes without a log line. The log has to be empty here, so that the
  // text found below can be put down to validate(true).
  EXPECT_FALSE(track->validate(false));
  EXPECT_EQ(log.text(), "");
  EXPECT_FALSE(track->validate(true));
  EXPECT_NE(log.text().find("Missing required item 'TrackNumber'\n"), std::string::npos) << log.text();
  track->setUInt32Item(&MXF_ITEM_K(GenericTrack, TrackNumber), 1);
  EXPECT_TRUE(track->validate(true));
}

// A file written by another muxer, read through the object layer.
TEST(ForeignFileTest, FfmpegMxfReadsAsObjects) {
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = TempPath("ffmpeg.mxf");
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi "
                                 "-i sine=sample_rate=48000 -t 1 -c:v mpeg2video -c:a pcm_s16le '" +
                                 path + "'"),
            0);

  std::unique_ptr<File> file(File::openRead(path));
  ObjectsLogCapture log;
  ASSERT_TRUE(file->readPartitions());
  // The exact number of partitions is up to ffmpeg, so the test asks for the minimum, a header and
  // a footer.
  ASSERT_GE(file->getPartitions().size(), 2u);
  EXPECT_TRUE(file->getPartition(0)->isHeader());
  EXPECT_TRUE(file->getPartitions().back()->isFooter());

  DataModel dataModel;
  HeaderMetadata headerMetadata(&dataModel);
  ReadMetadata(file.get(), &headerMetadata);

  MetadataSet *preface = FindSingular(&headerMetadata, &MXF_SET_K(Preface));
  ASSERT_TRUE(preface);
  MetadataSet *storage = preface->getStrongRefItem(&MXF_ITEM_K(Preface, ContentStorage));
  ASSERT_TRUE(storage);
  std::vector<MetadataSet *> packages = Drain(storage->getStrongRefArrayItem(&MXF_ITEM_K(ContentStorage, Packages)));
  ASSERT_GE(packages.size(), 2u);
  bool haveMaterial = false;
  for (MetadataSet *package : packages) {
    if (!(*package->getKey() == MXF_SET_K(MaterialPackage))) continue;
    haveMaterial = true;
    std::vector<MetadataSet *> tracks = Drain(package->getStrongRefArrayItem(&MXF_ITEM_K(GenericPackage, Tracks)));
    // timecode, picture and sound
    EXPECT_GE(tracks.size(), 3u);
    for (MetadataSet *track : tracks) {
      // Tracks without an edit rate are skipped, since there would be no item to read.
      if (!track->haveItem(&MXF_ITEM_K(Track, EditRate))) continue;
      mxfRational rate = track->getRationalItem(&MXF_ITEM_K(Track, EditRate));
      // A sound track may count in video frames or in samples, so both 25/1 and 48000/1 pass. The
      // comparison is by value, so 50/2 would pass too.
      EXPECT_TRUE(rate == EDIT_RATE || rate == mxfRational({48000, 1}));
    }
  }
  // Without this check a file with no material package would pass, because the loop would skip
  // each package it finds.
  EXPECT_TRUE(haveMaterial);
}

}  // namespace
