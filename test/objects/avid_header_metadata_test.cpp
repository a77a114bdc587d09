/*
 * Builds an OP-Atom header in the Avid layout, writes it, and checks the result by reading it
 * back, by running mediainfo on it and by rewriting it in place. BuildOPAtomHeader() supplies the
 * same clip to the three tests that write a file: a material package whose picture track refers to
 * a file source package by its package ID. AvidHeaderMetadata extends the data model it is given,
 * so every instance needs a model without those extensions. After a read, the meta-dictionary and
 * dictionary sets are absent while the Preface still holds its reference to the dictionary.
 */
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_data_model.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_labels_and_keys.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/objects/header_file_test_util.h"
#include "test/support/objects/objects_test_util.h"
#include "test/support/test_util.h"

using namespace klvobj;
using kiv_test::ObjectsLogCapture;
using kiv_test::TempPath;

namespace {

// Serves as edit rate of the tracks and as sample rate of the descriptor, so the two always agree.
const mxfRational TEST_RATE = {25, 1};

// Gives null when the header has no such set, so that a test can check for absence as well as
// presence.
MXFMetadataSet *FindSingular(HeaderMetadata *headerMetadata, const mxfKey *key) {
  MXFMetadataSet *cSet = 0;
  return mxf_find_singular_set_by_key(headerMetadata->getCHeaderMetadata(), key, &cSet) ? cSet : 0;
}

// The fixed first octet keeps the ID different from the null UMID for any argument, even 0. The
// last octet tells the packages apart: 1 for the material package, 2 for the file source package.
mxfUMID PackageUID(uint8_t last) {
  mxfUMID umid = g_Null_UMID;
  umid.octet0 = 0x06;
  umid.octet31 = last;
  return umid;
}

// Builds the chain from Track to Sequence to SourceClip. Sequence and clip get the same data
// definition and duration, 25 units at 25/1 or one second. The sets are created on the header
// metadata and are not deleted here.
Track *AddTrack(HeaderMetadata *hm, GenericPackage *package, uint32_t id, const mxfUL &dataDef, mxfUMID source) {
  Track *track = new Track(hm);
  track->setTrackID(id);
  track->setTrackNumber(0);
  track->setEditRate(TEST_RATE);
  track->setOrigin(0);
  package->appendTracks(track);
  Sequence *sequence = new Sequence(hm);
  sequence->setDataDefinition(dataDef);
  sequence->setDuration(25);
  track->setSequence(sequence);
  SourceClip *clip = new SourceClip(hm);
  clip->setDataDefinition(dataDef);
  clip->setDuration(25);
  clip->setStartPosition(0);
  clip->setSourcePackageID(source);
  // A null source package marks the end of the reference chain and goes with track ID 0. Otherwise
  // the clip refers to track 1, the ID that the file source package's track is given below.
  clip->setSourceTrackID(source == g_Null_UMID ? 0 : 1);
  sequence->appendStructuralComponents(clip);
  return track;
}

// One picture track of an OP-Atom clip: the meta-dictionary, the Preface with its dictionary,
// a material package with Avid attributes and a user comment, a file source package.
void BuildOPAtomHeader(AvidHeaderMetadata *hm) {
  // The dictionary call needs the Preface, since it stores its reference there, so the Preface has
  // to be created between the two calls.
  hm->createDefaultMetaDictionary();
  Preface *preface = new Preface(hm);
  hm->createDefaultDictionary(preface);
  preface->setLastModifiedDate(mxfTimestamp{2024, 1, 2, 3, 4, 5, 0});
  preface->setVersion(0x0101);
  preface->setOperationalPattern(g_NTracks_NSourceClips_op_atom_label);
  preface->setEssenceContainers(std::vector<mxfUL>{g_Null_UL});
  preface->setDMSchemes(std::vector<mxfUL>());

  Identification *identification = new Identification(hm);
  identification->initialise("Kesta", "kiv", "1.0", g_Null_UUID);
  preface->appendIdentifications(identification);

  ContentStorage *storage = new ContentStorage(hm);
  preface->setContentStorage(storage);

  MaterialPackage *material = new MaterialPackage(hm);
  material->setPackageUID(PackageUID(1));
  material->setName("clip");
  material->setPackageCreationDate(mxfTimestamp{2024, 1, 2, 3, 4, 5, 0});
  material->setPackageModifiedDate(mxfTimestamp{2024, 1, 2, 3, 4, 5, 0});
  material->appendAvidAttribute("_PJ", "project");
  // The integer argument produces a tagged value of a numeric kind, which the read test fetches
  // with getInt32Value() and not as a string.
  material->appendAvidAttribute("_USER_POS", 12);
  material->appendAvidUserComment("Comments", "first take");
  // The package with this ID is only created further down. That works because the clip holds the
  // ID and no pointer; the link is resolved when findPackage() is called.
  AddTrack(hm, material, 1, g_LegacyPicture_datadef_label, PackageUID(2));
  storage->appendPackages(material);

  SourcePackage *file = new SourcePackage(hm);
  file->setPackageUID(PackageUID(2));
  file->setPackageCreationDate(mxfTimestamp{2024, 1, 2, 3, 4, 5, 0});
  file->setPackageModifiedDate(mxfTimestamp{2024, 1, 2, 3, 4, 5, 0});
  AddTrack(hm, file, 1, g_LegacyPicture_datadef_label, g_Null_UMID);
  CDCIEssenceDescriptor *descriptor = new CDCIEssenceDescriptor(hm);
  descriptor->setSampleRate(TEST_RATE);
  descriptor->setEssenceContainer(g_Null_UL);
  descriptor->setLinkedTrackID(1);
  descriptor->setStoredWidth(720);
  descriptor->setStoredHeight(288);
  descriptor->setVideoLineMap(23, 336);
  file->setDescriptor(descriptor);
  storage->appendPackages(file);
}

TEST(AvidHeaderMetadataTest, ExtendsTheDataModel) {
  DataModel dataModel;
  MXFSetDef *setDef = 0;
  // Establishes that the plain model does not know the set, so that the lookup after construction
  // can only succeed through the constructor's work.
  EXPECT_FALSE(mxf_find_set_def(dataModel.getCDataModel(), &MXF_SET_K(MetaDictionary), &setDef));
  AvidHeaderMetadata headerMetadata(&dataModel);
  EXPECT_TRUE(mxf_find_set_def(dataModel.getCDataModel(), &MXF_SET_K(MetaDictionary), &setDef));

  headerMetadata.createDefaultMetaDictionary();
  MXFMetadataSet *metaDict = FindSingular(&headerMetadata, &MXF_SET_K(MetaDictionary));
  ASSERT_TRUE(metaDict);
  MetadataSet *wrapped = headerMetadata.wrap(metaDict);
  // typeid compares the exact class: the set has no wrapper class of its own and comes back as the
  // general one, not as something derived from it.
  EXPECT_EQ(typeid(*wrapped), typeid(InterchangeObject));

  Preface *preface = new Preface(&headerMetadata);
  headerMetadata.createDefaultDictionary(preface);
  MXFMetadataSet *dictionary = FindSingular(&headerMetadata, &MXF_SET_K(Dictionary));
  ASSERT_TRUE(dictionary);
  EXPECT_TRUE(preface->getUUIDItem(&MXF_ITEM_K(Preface, Dictionary)) == dictionary->instanceUID);

  // a model that has the extensions already is refused
  ObjectsLogCapture log;
  std::string message;
  // The model still carries the extensions from the first object, so loading them again fails. Two
  // AvidHeaderMetadata objects therefore cannot be built on one DataModel.
  KIV_EXPECT_MXF_EXCEPTION(AvidHeaderMetadata again(&dataModel), message);
  EXPECT_TRUE(kiv_test::IsCheckMessage(message, "mxf_avid_load_extensions(dataModel->getCDataModel())",
                                       "objects/AvidHeaderMetadata.cpp"))
      << message;
}

TEST(AvidHeaderMetadataTest, OPAtomHeaderWrittenAndReadBack) {
  std::string path = TempPath("opatom.mxf");
  int64_t headerEnd = 0;
  {
    // The inner scope destroys the model and metadata used for writing, so whatever is found
    // afterwards must have come from the file.
    DataModel dataModel;
    AvidHeaderMetadata headerMetadata(&dataModel);
    BuildOPAtomHeader(&headerMetadata);
    headerEnd = kiv_test::WriteHeaderFile(path, &headerMetadata, 256, &g_NTracks_NSourceClips_op_atom_label);
  }
  EXPECT_EQ(headerEnd % 256, 0);

  std::unique_ptr<File> file(File::openRead(path));
  DataModel dataModel;
  AvidHeaderMetadata headerMetadata(&dataModel);
  // Has to come before the read, so that the Avid attributes and comments are turned into
  // TaggedValue objects.
  TaggedValue::registerObjectFactory(&headerMetadata);
  ObjectsLogCapture log;
  kiv_test::ReadHeaderMetadata(file.get(), &headerMetadata);
  EXPECT_EQ(file->tell(), headerEnd);
  // The first 256 bytes hold the partition pack, which does not belong to the header byte count.
  EXPECT_EQ((int64_t)file->getPartition(0)->getHeaderByteCount(), headerEnd - 256);

  // the meta-dictionary and dictionary are left out
  EXPECT_FALSE(FindSingular(&headerMetadata, &MXF_SET_K(MetaDictionary)));
  EXPECT_FALSE(FindSingular(&headerMetadata, &MXF_SET_K(Dictionary)));
  EXPECT_EQ(log.text(), "");

  Preface *preface = headerMetadata.getPreface();
  EXPECT_TRUE(preface->getOperationalPattern() == g_NTracks_NSourceClips_op_atom_label);
  // The item survives although its target was not read. The light getter answers such an
  // unresolved reference with null, so callers have to check the result.
  EXPECT_TRUE(preface->haveItem(&MXF_ITEM_K(Preface, Dictionary)));
  EXPECT_EQ(preface->getStrongRefItemLight(&MXF_ITEM_K(Preface, Dictionary)), (MetadataSet *)0);
  std::vector<Identification *> identifications = preface->getIdentifications();
  ASSERT_EQ(identifications.size(), 1u);
  EXPECT_EQ(identifications[0]->getCompanyName(), "Kesta");

  MaterialPackage *material = preface->findMaterialPackage();
  ASSERT_TRUE(material);
  EXPECT_EQ(material->getName(), "clip");
  std::vector<TaggedValue *> attributes = material->getAvidAttributes();
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0]->getName(), "_PJ");
  EXPECT_EQ(attributes[0]->getStringValue(), "project");
  EXPECT_EQ(attributes[1]->getName(), "_USER_POS");
  EXPECT_EQ(attributes[1]->getInt32Value(), 12);
  std::vector<TaggedValue *> comments = material->getAvidUserComments();
  ASSERT_EQ(comments.size(), 1u);
  EXPECT_EQ(comments[0]->getStringValue(), "first take");

  std::vector<SourcePackage *> files = preface->findFileSourcePackages();
  ASSERT_EQ(files.size(), 1u);
  CDCIEssenceDescriptor *descriptor = dynamic_cast<CDCIEssenceDescriptor *>(files[0]->getDescriptor());
  ASSERT_TRUE(descriptor);
  EXPECT_EQ(descriptor->getStoredWidth(), 720u);
  EXPECT_EQ(descriptor->getVideoLineMapStruct().second, 336);

  SourceClip *clip = dynamic_cast<SourceClip *>(
      dynamic_cast<Sequence *>(material->findTrack(1)->getSequence())->getStructuralComponents().at(0));
  ASSERT_TRUE(clip);
  // Compares pointers, not contents: following the clip's package ID must lead to the very object
  // that findFileSourcePackages() returned.
  EXPECT_EQ(preface->findPackage(clip->getSourcePackageID()), files[0]);
}

// Another reader finds the clip in the Avid layout.
TEST(AvidHeaderMetadataTest, MediainfoReadsTheHeader) {
  KIV_REQUIRE_TOOL("mediainfo");
  std::string path = TempPath("opatom_info.mxf");
  DataModel dataModel;
  AvidHeaderMetadata headerMetadata(&dataModel);
  BuildOPAtomHeader(&headerMetadata);
  kiv_test::WriteHeaderFile(path, &headerMetadata, 256, &g_NTracks_NSourceClips_op_atom_label);

  std::string output;
  ASSERT_EQ(kiv_test::RunCommand("mediainfo '" + path + "'", &output), 0);
  EXPECT_NE(output.find("OP-Atom"), std::string::npos) << output;
  EXPECT_NE(output.find("clip"), std::string::npos) << output;
  // The size shown is the stored one from the descriptor, 720 by 288.
  EXPECT_NE(output.find("720 pixels"), std::string::npos) << output;
  EXPECT_NE(output.find("288 pixels"), std::string::npos) << output;
}

// Rewritten in place through a position filler, the header ends where it ended before.
TEST(AvidHeaderMetadataTest, WriteWithAFiller) {
  std::string path = TempPath("filler.mxf");
  DataModel dataModel;
  AvidHeaderMetadata headerMetadata(&dataModel);
  BuildOPAtomHeader(&headerMetadata);
  std::unique_ptr<File> file(File::openNew(path));
  Partition *header = file->createPartition();
  header->setKey(&g_OpenIncomplete_Header_pp_key);
  header->write(file.get());
  int64_t start = file->tell();
  // Reserves 1048576 bytes for metadata and filler together; the metadata itself has to fit within
  // that.
  const int64_t reserved = 1 << 20;
  PositionFillerWriter filler(start + reserved);
  headerMetadata.write(file.get(), header, &filler);
  EXPECT_EQ(file->tell(), start + reserved);
  // The byte count covers the filler too, so it equals the reserved space and not the size of the
  // sets.
  EXPECT_EQ((int64_t)header->getHeaderByteCount(), reserved);

  // Goes back to just behind the partition pack, so only the metadata is written again.
  file->seek(start, SEEK_SET);
  // Index 1 is _USER_POS, which changes from 12 to 13.
  headerMetadata.getPreface()->findMaterialPackage()->getAvidAttributes()[1]->setValue(13);
  // The filler aims at an absolute file position, so the same object serves again and the end
  // stays put even if the sets change in size.
  headerMetadata.write(file.get(), header, &filler);
  EXPECT_EQ(file->tell(), start + reserved);
  EXPECT_EQ((int64_t)header->getHeaderByteCount(), reserved);
}

}  // namespace
