/*
 * Writes a small bundle in regression-test mode and parses its manifest, checking that the creator
 * and creation date are fixed values. The file identifiers of the essence components are compared
 * with the package UIDs read back from the MXF files themselves.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_identifiers.h"
#include "src/as02/AS02Bundle.h"
#include "src/common/Identifiers.h"
#include "src/common/Utils.h"
#include "test/support/as02/as02_test_support.h"
#include "test/support/as02/xml_tree_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Regression-test mode for the whole process: this file is an executable of its own.
TEST(AS02ManifestRegtestTest, FixedCreatorDateAndUMIDIdentifiers) {
  KIV_REGRESSION_TEST = true;
  mxf_set_regtest_funcs();

  std::string root = kiv_test::TempDir() + "/r";
  {
    // The inner scope destroys the bundle objects before the files are read back.
    kiv_test::TestBundle b(root);
    b.clip->CreateTrack(IEC_DV_25);
    b.clip->CreateTrack(WAVE_PCM);
    b.clip->PrepareWrite();
    b.clip->CompleteWrite();
    b.bundle->FinalizeBundle();
  }

  std::string error;
  std::unique_ptr<kiv_test::XMLNode> doc = kiv_test::ParseXMLFile(root + "/manifest.xml", &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ("RegLib", kiv_test::TrimmedText(doc->Child("Creator")));
  EXPECT_EQ("1970-01-01T00:00:00Z", kiv_test::TrimmedText(doc->Child("CreationDate")));
  EXPECT_EQ(0u, kiv_test::TrimmedText(doc->Child("BundleID")).find("urn:uuid:"));

  const kiv_test::XMLNode *file_list = doc->Child("FileList");
  ASSERT_TRUE(file_list);
  size_t components = 0;
  for (const std::unique_ptr<kiv_test::XMLNode> &file : file_list->children) {
    if (kiv_test::TrimmedText(file->Child("Role")) != "essencecomponent") continue;
    components++;
    kiv_test::ReadBackFile back(root + "/" + kiv_test::TrimmedText(file->Child("Path")));
    // In this mode the FileID is the full UMID of the file source package, not a UUID form of it.
    EXPECT_EQ(get_xml_umid_str(back.file_source_package()->getPackageUID()),
              kiv_test::TrimmedText(file->Child("FileID")));
    EXPECT_EQ(0u, kiv_test::TrimmedText(file->Child("FileID")).find("urn:smpte:umid:"));
  }
  // Without this count the loop would pass even if no entry had the component role.
  EXPECT_EQ(2u, components);
}

}  // namespace
