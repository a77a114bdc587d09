/*
 * Checks how file names are normalised and when two names count as the same file. Existing files
 * are compared by what the names lead to, names without a file by their normalised path.
 */
#include "src/common/FileIdentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/common/Utils.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

TEST(FileIdentityTest, NormalisedAbsolutePaths) {
  string cwd = get_cwd();
  struct Case {
    const char *name;
    string path;
  };
  const Case cases[] = {
      {"/a/b/c.mxf", "/a/b/c.mxf"},
      {"//a///b/./c.mxf", "/a/b/c.mxf"},
      {"/a/b/../c.mxf", "/a/c.mxf"},
      {"/a/b/", "/a/b"},
      {"/../a", "/a"},
      {"/", "/"},
      {"/a/..", "/"},
      {"x.mxf", cwd + "/x.mxf"},
      {"./d/../x.mxf", cwd + "/x.mxf"},
      {"a/./b/../../c", cwd + "/c"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.path, get_normalised_abs_path(c.name)) << c.name;
}

// Names reached through links and other directories are one file; a copy is another, and names
// that do not exist are compared by their normalised paths.
TEST(FileIdentityTest, SameFile) {
  string dir = kiv_test::TempDir();
  // Builds a hard link, a soft link and sub/up, which points back to the directory, so sub/up/f is
  // f again. The copy has equal content but is a separate file.
  ASSERT_EQ(0, kiv_test::RunCommand("cd '" + dir +
                                    "' && printf abc > f && printf abc > copy && ln f hard && ln -s f soft && "
                                    "mkdir sub && ln -s .. sub/up"));
  FileIdentity file(dir + "/f");
  EXPECT_TRUE(file.Exists());
  for (const string &name : {dir + "/f", dir + "/hard", dir + "/soft", dir + "/sub/../f", dir + "/sub/up/f"})
    EXPECT_TRUE(file.IsSameFile(FileIdentity(name))) << name;
  EXPECT_FALSE(file.IsSameFile(FileIdentity(dir + "/copy")));
  EXPECT_FALSE(file.IsSameFile(FileIdentity(dir + "/none")));

  FileIdentity none(dir + "/sub/none");
  EXPECT_FALSE(none.Exists());
  EXPECT_TRUE(none.IsSameFile(FileIdentity(dir + "//sub/./none")));
  EXPECT_FALSE(none.IsSameFile(FileIdentity(dir + "/none")));
  // The name is kept as it was given.
  EXPECT_EQ(dir + "/sub/none", none.GetName());
}

}  // namespace
