/*
 * Checks the manifest and shim documents of AS-02 bundles, both by writing real bundles to disk
 * and by driving the manifest, manifest file and shim classes directly. WriteBundle produces a
 * finished bundle from patterned essence, and ReadDocument parses a written document and verifies
 * its namespace and encoding. The tests then compare element order, sizes, roles, identifiers and
 * MD5 values with expectations computed from the same patterns or from the files on disk. Failure
 * paths are covered too: a listed file that does not exist, a shim that cannot be written and
 * identifiers that are refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Manifest.h"
#include "src/as02/AS02Shim.h"
#include "src/common/Checksum.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_helper/XMLWriterHelper.h"
#include "test/support/as02/as02_test_support.h"
#include "test/support/as02/xml_tree_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

const uint32_t FRAMES = 3;
// 1920 sound samples go with each picture frame, so three frames need 5760 samples.
const uint32_t SAMPLES = 1920 * FRAMES;

// Gives the digest in the text form that a MIC element holds. The length is narrowed to 32 bits,
// so the data must stay below 4 GiB.
std::string HexMD5(const std::vector<uint8_t> &data) {
  Checksum md5(MD5_CHECKSUM);
  md5.Update(data.data(), (uint32_t)data.size());
  md5.Final();
  return md5.GetDigestString();
}

// A bundle "b" of a picture and a sound track, two more of each when asked, written with the
// manifest defaults and track settings given; returns the root directory.
std::string WriteBundle(MICType default_type, MICScope default_scope, MICType track_type, MICScope track_scope) {
  // The last path component matters: the tests expect "b" as the bundle name and as the prefix of
  // the MXF file names.
  std::string root = kiv_test::TempDir() + "/b";
  kiv_test::TestBundle b(root);
  b.bundle->GetManifest()->SetDefaultMICType(default_type);
  b.bundle->GetManifest()->SetDefaultMICScope(default_scope);
  std::vector<AS02Track *> tracks;
  // Alternating the types fixes the file names and their order in the manifest: b_v0, b_a0, b_v1,
  // b_a1. The order of the expected list in the first test depends on it.
  for (EssenceType type : {IEC_DV_25, WAVE_PCM, IEC_DV_25, WAVE_PCM}) {
    AS02Track *track = b.clip->CreateTrack(type);
    track->SetMICType(track_type);
    track->SetMICScope(track_scope);
    tracks.push_back(track);
  }
  b.clip->PrepareWrite();
  std::vector<uint8_t> frames = kiv_test::PatternFrames(kiv_test::DV25_FRAME_SIZE, FRAMES);
  // Each sound sample is 2 bytes, so this buffer holds 11520 bytes for 5760 samples.
  std::vector<uint8_t> samples = kiv_test::PatternFrames(2, SAMPLES);
  // Tracks of the same kind receive identical bytes, which lets one expected digest serve both of
  // them. Each track gets its whole essence in a single call.
  for (AS02Track *track : tracks) {
    if (track->IsPicture())
      track->WriteSamples(frames.data(), (uint32_t)frames.size(), FRAMES);
    else
      track->WriteSamples(samples.data(), (uint32_t)samples.size(), SAMPLES);
  }
  b.clip->CompleteWrite();
  b.bundle->GetShim()->SetName(DEFAULT_SHIM_NAME);
  b.bundle->FinalizeBundle();
  // The bundle objects are destroyed on return, so callers only ever look at the files left on
  // disk.
  return root;
}

// Returns null after recording a failure when the file does not parse, so callers must assert on
// the result before using it. Non-fatal checks are used here because gtest's ASSERT macros need a
// function returning void.
std::unique_ptr<kiv_test::XMLNode> ReadDocument(const std::string &path, const char *ns) {
  std::string error;
  std::unique_ptr<kiv_test::XMLNode> root = kiv_test::ParseXMLFile(path, &error);
  EXPECT_TRUE(root) << path << ": " << error;
  if (!root) return root;
  std::vector<std::string> foreign;
  root->ForeignElements(ns, &foreign);
  // The streamed message is evaluated only when the check fails, so foreign[0] is never read from
  // an empty vector.
  EXPECT_TRUE(foreign.empty()) << foreign[0];
  // the root namespace as the XML track helper reads it when such a document is embedded
  XMLWriterHelper helper;
  helper.ExtractInfo(path);
  EXPECT_EQ(ns, helper.GetNamespace());
  EXPECT_EQ(UTF8_TEXT_ENCODING, helper.GetTextEncoding());
  return root;
}

// What a listed file's MIC element must hold.
enum ExpectedMIC { NO_MIC, ESSENCE_MD5, FILE_MD5 };

TEST(AS02ManifestTest, ListsTheBundleFilesInOrderWithSizesAndChecks) {
  // The two MIC types and scopes are passed to WriteBundle. The component field is the expectation
  // for the track files, and other is the one for the version file and the shim, which follow the
  // manifest defaults.
  struct Case {
    const char *what;
    MICType default_type;
    MICScope default_scope;
    MICType track_type;
    MICScope track_scope;
    ExpectedMIC component;
    ExpectedMIC other;
  };
  // The last two rows show when a MIC is left out although a type is set: CRC32 yields none for
  // any file, and an essence-only default yields none for the version file and the shim, while the
  // components still carry their essence digest.
  const Case cases[] = {
      {"the wrapping program's defaults", MD5_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, MD5_MIC_TYPE, ESSENCE_ONLY_MIC_SCOPE,
       ESSENCE_MD5, FILE_MD5},
      {"whole components", MD5_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, MD5_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, FILE_MD5,
       FILE_MD5},
      {"no checks", NONE_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, NONE_MIC_TYPE, ESSENCE_ONLY_MIC_SCOPE, NO_MIC, NO_MIC},
      {"a type never computed", CRC32_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, CRC32_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, NO_MIC,
       NO_MIC},
      {"essence only everywhere", MD5_MIC_TYPE, ESSENCE_ONLY_MIC_SCOPE, MD5_MIC_TYPE, ESSENCE_ONLY_MIC_SCOPE,
       ESSENCE_MD5, NO_MIC},
  };
  // These repeat the pattern arguments used in WriteBundle; changing them in one place only would
  // break the essence-only comparisons.
  const std::string picture_md5 = HexMD5(kiv_test::PatternFrames(kiv_test::DV25_FRAME_SIZE, FRAMES));
  const std::string sound_md5 = HexMD5(kiv_test::PatternFrames(2, SAMPLES));
  // Without the tool the whole-file digests are not compared, but the presence, type and scope of
  // the MIC are still checked.
  bool have_md5sum = kiv_test::HaveRequiredTool("md5sum");

  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string root = WriteBundle(c.default_type, c.default_scope, c.track_type, c.track_scope);
    std::unique_ptr<kiv_test::XMLNode> doc = ReadDocument(root + "/manifest.xml", AS02Manifest::AS02_V10_NAMESPACE);
    ASSERT_TRUE(doc);
    EXPECT_EQ("Manifest", doc->name);
    EXPECT_EQ((std::vector<std::string>{"BundleName", "BundleID", "Creator", "CreationDate", "FileList"}),
              doc->ChildNames());
    EXPECT_EQ("b", TrimmedText(doc->Child("BundleName")));
    EXPECT_TRUE(std::regex_match(TrimmedText(doc->Child("BundleID")),
                                 std::regex("urn:uuid:[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}")));
    EXPECT_EQ("kiv", TrimmedText(doc->Child("Creator")));
    // Only the shape can be checked, since the date changes from run to run; regex_match must
    // cover the whole text, so fractions of a second or a numeric offset would fail.
    EXPECT_TRUE(std::regex_match(TrimmedText(doc->Child("CreationDate")),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z")));

    struct Listed {
      const char *path;
      const char *role;
    };
    // The media folder comes straight after the first file inside it rather than before it or at
    // the end, and the shim comes last.
    const Listed listed[] = {{"b.mxf", "version"},
                             {"media/b_v0.mxf", "essencecomponent"},
                             {"media", "folder"},
                             {"media/b_a0.mxf", "essencecomponent"},
                             {"media/b_v1.mxf", "essencecomponent"},
                             {"media/b_a1.mxf", "essencecomponent"},
                             {"shim.xml", "shim"}};
    const kiv_test::XMLNode *file_list = doc->Child("FileList");
    ASSERT_TRUE(file_list);
    ASSERT_EQ(KIV_ARRAY_SIZE(listed), file_list->children.size());
    for (size_t i = 0; i < KIV_ARRAY_SIZE(listed); i++) {
      const kiv_test::XMLNode *file = file_list->children[i].get();
      std::string path = root + "/" + listed[i].path;
      SCOPED_TRACE(listed[i].path);
      bool is_folder = std::string(listed[i].role) == "folder";
      bool is_component = std::string(listed[i].role) == "essencecomponent";
      // A folder never has a MIC, whatever the settings. With the first case, media/b_v0.mxf
      // expects ESSENCE_MD5 while b.mxf and shim.xml expect FILE_MD5.
      ExpectedMIC expected = is_folder ? NO_MIC : (is_component ? c.component : c.other);

      std::vector<std::string> names = {"FileID", "Role", "Size", "Path"};
      if (expected != NO_MIC) names.push_back("MIC");
      // Comparing the full list of names also proves that no MIC is present where none is
      // expected.
      EXPECT_EQ(names, file->ChildNames());
      EXPECT_EQ(listed[i].role, TrimmedText(file->Child("Role")));
      EXPECT_EQ(listed[i].path, TrimmedText(file->Child("Path")));
      EXPECT_EQ(is_folder ? "0" : std::to_string(get_file_size(path)), TrimmedText(file->Child("Size")));
      EXPECT_EQ(0u, TrimmedText(file->Child("FileID")).find("urn:uuid:"));
      if (is_component) {
        kiv_test::ReadBackFile component(path);
        mxfUMID uid = component.file_source_package()->getPackageUID();
        mxfUUID material_number;
        // A UMID is 32 bytes long and its second half is the material number. Outside
        // regression-test mode that half, written as a UUID, is the component's FileID.
        memcpy(&material_number, (const uint8_t *)&uid + 16, 16);
        EXPECT_EQ(get_xml_uuid_str(material_number), TrimmedText(file->Child("FileID")));
      }

      const kiv_test::XMLNode *mic = file->Child("MIC");
      // A MIC that is missing although expected has already failed the name comparison above;
      // skipping here avoids dereferencing null.
      if (expected == NO_MIC || !mic) continue;
      EXPECT_EQ("md5", mic->attributes.at("type"));
      EXPECT_EQ(expected == ESSENCE_MD5 ? "essence_only" : "entire_file", mic->attributes.at("scope"));
      if (expected == ESSENCE_MD5) {
        // The "_v" in the path picks the picture digest, as in media/b_v1.mxf; media/b_a1.mxf
        // falls through to the sound digest.
        EXPECT_EQ(strstr(listed[i].path, "_v") ? picture_md5 : sound_md5, TrimmedText(mic));
      } else if (have_md5sum) {
        EXPECT_EQ(kiv_test::Md5sum(path), TrimmedText(mic));
      }
    }

    std::unique_ptr<kiv_test::XMLNode> shim = ReadDocument(root + "/shim.xml", AS02Shim::AS02_V10_NAMESPACE);
    ASSERT_TRUE(shim);
    EXPECT_EQ("Shim", shim->name);
    EXPECT_EQ("Sample File", TrimmedText(shim->Child("ShimName")));
  }
}

// Writes a shim on its own, without a bundle, and checks which elements appear for given settings.
// An empty name still produces a ShimName element, whereas an empty ID or application
// specification produces none.
TEST(AS02ManifestTest, ShimWritesItsElementsInOrder) {
  // Each entry of texts is the expected content of the child at the same index in children.
  struct Case {
    const char *what;
    const char *name;
    const char *id;
    const char *spec;
    std::vector<std::string> annotations;
    std::vector<std::string> children;
    std::vector<std::string> texts;
  };
  // In the last row three appended annotations become three separate AnnotationText elements, in
  // the order they were appended.
  const Case cases[] = {
      {"empty", "", "", "", {}, {"ShimName"}, {""}},
      {"the wrapping program's defaults",
       DEFAULT_SHIM_NAME,
       "",
       "",
       {DEFAULT_SHIM_ANNOTATION},
       {"ShimName", "AnnotationText"},
       {"Sample File", "Default AS-02 shim"}},
      {"everything",
       "n",
       DEFAULT_SHIM_ID,
       "spec",
       {"one", "two", "three"},
       {"ShimName", "ShimID", "ApplicationSpec", "AnnotationText", "AnnotationText", "AnnotationText"},
       {"n", DEFAULT_SHIM_ID, "spec", "one", "two", "three"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    AS02Shim shim;
    shim.SetName(c.name);
    shim.SetId(c.id);
    shim.SetApplicationSpec(c.spec);
    for (const std::string &annotation : c.annotations) shim.AppendAnnotation(annotation);
    std::string path = kiv_test::TempPath("shim.xml");
    shim.Write(path);
    std::unique_ptr<kiv_test::XMLNode> doc = ReadDocument(path, AS02Shim::AS02_V10_NAMESPACE);
    ASSERT_TRUE(doc);
    EXPECT_EQ("Shim", doc->name);
    EXPECT_EQ(c.children, doc->ChildNames());
    // The name comparison above does not stop the test, so the loop is bounded by both lists to
    // stay in range when they differ.
    for (size_t i = 0; i < c.texts.size() && i < doc->children.size(); i++)
      EXPECT_EQ(c.texts[i], TrimmedText(doc->children[i].get()));
  }
  EXPECT_EQ(0, std::string(DEFAULT_SHIM_ID).find("http://"));
}

// Registering media/x.mxf also registers its folder, so the order ids run x 0, media 1, y 2,
// although media is requested explicitly only after y.
TEST(AS02ManifestTest, FoldersAreListedOnceAfterTheirFirstFile) {
  AS02Manifest manifest;
  AS02ManifestFile *x = manifest.RegisterFile("media/x.mxf", ESSENCE_COMPONENT_ROLE);
  AS02ManifestFile *y = manifest.RegisterFile("media/y.mxf", ESSENCE_COMPONENT_ROLE);
  // The folder entry already exists, so this call returns it and the role passed here does not
  // replace FOLDER_ROLE.
  AS02ManifestFile *folder = manifest.RegisterFile("media", FILE_ROLE);
  // A path registered twice gives back the same entry with its first role kept.
  AS02ManifestFile *again = manifest.RegisterFile("media/x.mxf", SHIM_ROLE);
  EXPECT_EQ(0u, x->GetOrderId());
  EXPECT_EQ(1u, folder->GetOrderId());
  EXPECT_EQ(FOLDER_ROLE, folder->GetRole());
  EXPECT_EQ(2u, y->GetOrderId());
  EXPECT_EQ(x, again);
  EXPECT_EQ(ESSENCE_COMPONENT_ROLE, again->GetRole());
}

TEST(AS02ManifestTest, UnreadableFilesAreListedWithoutSizeOrCheck) {
  std::string root = kiv_test::TempDir() + "/u";
  std::unique_ptr<AS02Bundle> bundle(AS02Bundle::OpenNew(root, true, new DefaultMXFFileFactory(), true));
  // A whole-file check would need the bytes of the file, which this one cannot supply.
  bundle->GetManifest()->SetDefaultMICScope(ENTIRE_FILE_MIC_SCOPE);
  bundle->GetManifest()->RegisterFile("missing.mxf", FILE_ROLE);
  bundle->FinalizeBundle();
  std::unique_ptr<kiv_test::XMLNode> doc = ReadDocument(root + "/manifest.xml", AS02Manifest::AS02_V10_NAMESPACE);
  ASSERT_TRUE(doc);
  const kiv_test::XMLNode *file_list = doc->Child("FileList");
  // The second entry is the shim, which finalizing the bundle adds by itself.
  ASSERT_TRUE(file_list && file_list->children.size() == 2);
  const kiv_test::XMLNode *missing = file_list->children[0].get();
  // A missing file does not make finalizing fail: its entry stays, with size 0 and no MIC.
  EXPECT_EQ((std::vector<std::string>{"FileID", "Role", "Size", "Path"}), missing->ChildNames());
  EXPECT_EQ("0", TrimmedText(missing->Child("Size")));
  EXPECT_EQ("shim.xml", TrimmedText(file_list->children[1]->Child("Path")));
}

TEST(AS02ManifestTest, AShimThatCannotBeWrittenStopsTheManifest) {
  std::string root = kiv_test::TempDir() + "/s";
  std::unique_ptr<AS02Bundle> bundle(AS02Bundle::OpenNew(root, true, new DefaultMXFFileFactory(), true));
  // A directory occupying the shim's path makes opening it for writing fail. It has to be created
  // after OpenNew, which sets up the root, and before the bundle is finalized.
  ASSERT_EQ(0, mkdir((root + "/shim.xml").c_str(), 0777));
  try {
    bundle->FinalizeBundle();
    ADD_FAILURE() << "finalized";
  } catch (const KIVException &ex) {
    EXPECT_STREQ("'xml_writer' check failed", ex.what());
  }
  // The exception must leave no manifest behind, so the shim has to be written before it.
  EXPECT_FALSE(check_file_exists(root + "/manifest.xml"));
}

TEST(AS02ManifestTest, IdentifiersTakeTheirUUIDFormWhereTheyHaveOne) {
  const char umid_prefix[] = "urn:smpte:umid:060a2b34.01010105.01010f20.13000000.";
  struct Case {
    std::string id;
    std::string stored;  // empty: refused
  };
  // The first UMID becomes a UUID made of its last 16 bytes: 00112233.44556677.8899aabb.ccddeeff
  // turns into 00112233-4455-6677-8899-aabbccddeeff. The second differs only in ending its fourth
  // group with 1 and is kept as it is, and so are a UMID with another prefix, a truncated one, a
  // UL and a ready UUID. A bare "uuid:" without "urn:" is refused.
  const Case cases[] = {
      {std::string(umid_prefix) + "00112233.44556677.8899aabb.ccddeeff",
       "urn:uuid:00112233-4455-6677-8899-aabbccddeeff"},
      {"urn:smpte:umid:060a2b34.01010105.01010f20.13000001.00112233.44556677.8899aabb.ccddeeff",
       "urn:smpte:umid:060a2b34.01010105.01010f20.13000001.00112233.44556677.8899aabb.ccddeeff"},
      {"urn:smpte:umid:00000000.00000000.00000000.00000000.00000000.00000000.00000000.00000001",
       "urn:smpte:umid:00000000.00000000.00000000.00000000.00000000.00000000.00000000.00000001"},
      {std::string(umid_prefix) + "0011", std::string(umid_prefix) + "0011"},
      {"urn:smpte:ul:060e2b34.04010101.0d010201.01010100", "urn:smpte:ul:060e2b34.04010101.0d010201.01010100"},
      {"urn:uuid:00112233-4455-6677-8899-aabbccddeeff", "urn:uuid:00112233-4455-6677-8899-aabbccddeeff"},
      {"uuid:00112233-4455-6677-8899-aabbccddeeff", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    AS02ManifestFile file(0, "f", FILE_ROLE);
    if (c.stored.empty()) {
      try {
        file.SetId(c.id);
        ADD_FAILURE() << "accepted";
      } catch (const KIVException &ex) {
        // The message contains the checked condition word for word, so rewording that condition in
        // SetId means updating this text.
        EXPECT_STREQ(
            "'id.find(\"urn:uuid:\") == 0 || id.find(\"urn:smpte:ul:\") == 0 || id.find(\"urn:smpte:umid:\") == 0' "
            "check failed",
            ex.what());
      }
    } else {
      file.SetId(c.id);
      EXPECT_EQ(c.stored, file.GetFileId());
    }
  }

  AS02Manifest manifest;
  // Bundle identifiers are held to a stricter rule than file identifiers, for which this prefix is
  // acceptable.
  EXPECT_THROW(manifest.SetBundleId("urn:smpte:umid:00"), KIVException);
}

}  // namespace
