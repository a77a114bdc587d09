/*
 * Checks AS02Bundle against real directories under a temporary path: how a root path turns into a
 * bundle name, file paths and relative URIs, which existing or missing directories are accepted,
 * and which files stand on disk after a finished write. The tests open a bundle straight through
 * OpenNew, except the one about track files, which writes through a clip and then finalizes.
 * Failures are checked by the text of the KIVException, so changing a message breaks them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "src/as02/AS02Bundle.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "test/support/as02/as02_test_support.h"
#include "test/support/as02/xml_tree_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Runs the body with the working directory moved into dir, and moves it back.
template <class F>
void InDirectory(const std::string &dir, F body) {
  std::string old_dir = get_cwd();
  ASSERT_EQ(0, chdir(dir.c_str()));
  // A fatal assertion in body returns from body alone, so the line that restores the directory
  // still runs.
  body();
  ASSERT_EQ(0, chdir(old_dir.c_str()));
}

bool IsRegularFile(const std::string &path) {
  struct stat buf;
  return stat(path.c_str(), &buf) == 0 && S_ISREG(buf.st_mode);
}

TEST(AS02BundleTest, TrailingSeparatorNamesTheSameBundleBelowTheWorkingDirectory) {
  std::string dir = kiv_test::TempDir();
  // OpenNew makes the bundle directory but not its parents, so out has to exist first.
  ASSERT_EQ(0, mkdir((dir + "/out").c_str(), 0777));
  for (const char *root : {"out/clip/", "out/clip"}) {
    SCOPED_TRACE(root);
    InDirectory(dir, [&] {
      std::unique_ptr<AS02Bundle> bundle(AS02Bundle::OpenNew(root, true, new DefaultMXFFileFactory(), true));
      EXPECT_EQ(dir + "/out/clip", bundle->GetRootDirectory());
      EXPECT_EQ("clip", bundle->GetBundleName());
      std::string rel_uri;
      EXPECT_EQ(dir + "/out/clip/clip.mxf", bundle->CreatePrimaryVersionFilepath(&rel_uri));
      EXPECT_EQ("clip.mxf", rel_uri);
      EXPECT_TRUE(check_is_dir(dir + "/out/clip/media"));
    });
  }
}

TEST(AS02BundleTest, TracksNameTheirFilesPerKindAndFinalizeWritesTheDocuments) {
  std::string root = kiv_test::TempDir() + "/b";
  {
    kiv_test::TestBundle b(root);
    // Pictures and sounds are counted apart, from 0 in order of creation, so this mixed order
    // gives v0, a0, v1, a1 and not v0, a1, v2, a3.
    for (EssenceType type : {IEC_DV_25, WAVE_PCM, IEC_DV_25, WAVE_PCM}) b.clip->CreateTrack(type);
    b.clip->PrepareWrite();
    b.clip->CompleteWrite();
    b.bundle->FinalizeBundle();
  }
  for (const char *name :
       {"b.mxf", "shim.xml", "manifest.xml", "media/b_v0.mxf", "media/b_a0.mxf", "media/b_v1.mxf", "media/b_a1.mxf"}) {
    EXPECT_TRUE(IsRegularFile(root + "/" + name)) << name;
  }
}

TEST(AS02BundleTest, DirectoryProblemsFailWithTheirMessages) {
  struct Case {
    const char *what;
    const char *file;  // a regular file made first, relative to the test directory
    const char *root;
    bool create_dir;
    const char *message;  // with %s for the absolute path it names
    const char *named;
  };
  const Case cases[] = {
      {"bundle name taken", "b", "b", true, "Bundle directory name '%s' clashes with non-directory file", "b"},
      {"media name taken", "c/media", "c", true, "Media sub-directory '%s' clashes with non-directory file", "c/media"},
      {"no directory to use", nullptr, "d", false, "Bundle root directory '%s' does not exist", "d"},
      {"a file to use", "e", "e", false, "Bundle root directory '%s' does not exist", "e"},
      {"no parent", nullptr, "f/g", true, "Failed to create bundle directory '%s': ", "f/g"},
      {"root", nullptr, "/", false, "Empty bundle name", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kiv_test::TempDir();
    if (c.file) {
      std::string file = c.file;
      // A file inside a subdirectory needs that directory first: for c/media, strip_name leaves c,
      // which is made here and then also serves as the existing bundle root.
      if (file.find('/') != std::string::npos) {
        ASSERT_EQ(0, mkdir((dir + "/" + strip_name(file)).c_str(), 0777));
      }
      kiv_test::WriteFileBytes(dir + "/" + file, {'x'});
    }
    // Joining / to the test directory would name that directory, which has a usable name, so the
    // root case is passed unchanged.
    std::string root = c.root[0] == '/' ? c.root : dir + "/" + c.root;
    char expected[1024];
    // The message without %s ignores the extra argument, so one call serves both kinds.
    snprintf(expected, sizeof(expected), c.message, c.named ? (dir + "/" + c.named).c_str() : "");
    try {
      delete AS02Bundle::OpenNew(root, c.create_dir, new DefaultMXFFileFactory(), true);
      ADD_FAILURE() << "no failure";
    } catch (const KIVException &ex) {
      // Position 0 means the message starts with the expected text. Whatever follows is free,
      // which the "no parent" case needs because its expected text stops after the colon.
      EXPECT_EQ(0u, std::string(ex.what()).find(expected)) << ex.what();
    }
  }
}

TEST(AS02BundleTest, ExistingDirectoriesAreUsedAsTheyAre) {
  std::string root = kiv_test::TempDir() + "/keep";
  ASSERT_EQ(0, mkdir(root.c_str(), 0777));
  ASSERT_EQ(0, mkdir((root + "/media").c_str(), 0777));
  // This file would be gone if opening emptied or remade the media directory.
  kiv_test::WriteFileBytes(root + "/media/old.mxf", {'o'});
  for (bool create_dir : {true, false}) {
    std::unique_ptr<AS02Bundle> bundle(AS02Bundle::OpenNew(root, create_dir, new DefaultMXFFileFactory(), true));
    EXPECT_EQ("keep", bundle->GetBundleName());
  }
  EXPECT_TRUE(IsRegularFile(root + "/media/old.mxf"));
}

TEST(AS02BundleTest, FileNamesBecomePercentEncodedRelativeURIsAndBack) {
  struct Case {
    const char *bundle_name;
    bool is_video;
    // Counts from 1, while the number in the file name counts from 0: video track 11 is stored as
    // _v10.
    uint32_t track_number;
    const char *version_uri;
    const char *component_uri;
    // The name on disk, which keeps the characters the URI escapes: a space stays where the URI
    // has %20, and % and # stay where it has %25 and %23.
    const char *component_name;
  };
  const Case cases[] = {
      {"clip", true, 1, "clip.mxf", "media/clip_v0.mxf", "media/clip_v0.mxf"},
      {"clip", false, 2, "clip.mxf", "media/clip_a1.mxf", "media/clip_a1.mxf"},
      {"my clip", true, 11, "my%20clip.mxf", "media/my%20clip_v10.mxf", "media/my clip_v10.mxf"},
      {"50%#", false, 1, "50%25%23.mxf", "media/50%25%23_a0.mxf", "media/50%#_a0.mxf"},
  };
  std::string dir = kiv_test::TempDir();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bundle_name);
    std::string root = dir + "/" + c.bundle_name;
    std::unique_ptr<AS02Bundle> bundle(AS02Bundle::OpenNew(root, true, new DefaultMXFFileFactory(), true));
    std::string version_uri;
    std::string version_path = bundle->CreatePrimaryVersionFilepath(&version_uri);
    EXPECT_EQ(c.version_uri, version_uri);
    EXPECT_EQ(version_path, bundle->CompleteFilepath(version_uri));

    std::string component_uri;
    // Component names are built from the version file's name without its directory, so clip.mxf
    // leads to clip_v0.mxf inside media.
    std::string component_path =
        bundle->CreateEssenceComponentFilepath(strip_path(version_path), c.is_video, c.track_number, &component_uri);
    EXPECT_EQ(c.component_uri, component_uri);
    EXPECT_EQ(root + "/" + c.component_name, component_path);
    EXPECT_EQ(component_path, bundle->CompleteFilepath(component_uri));
  }

  std::unique_ptr<AS02Bundle> bundle(AS02Bundle::OpenNew(dir + "/x", true, new DefaultMXFFileFactory(), true));
  try {
    // File numbers are one below track numbers, so 0 has no file number to map to.
    bundle->CreateEssenceComponentFilepath("x.mxf", true, 0, nullptr);
    ADD_FAILURE() << "track number 0 accepted";
  } catch (const KIVException &ex) {
    EXPECT_STREQ("'track_number > 0' check failed", ex.what());
  }
  try {
    bundle->CompleteFilepath("file:///etc/passwd");
    ADD_FAILURE() << "absolute URI accepted";
  } catch (const KIVException &ex) {
    EXPECT_STREQ("'rel_uri.IsRelative()' check failed", ex.what());
  }
}

}  // namespace
