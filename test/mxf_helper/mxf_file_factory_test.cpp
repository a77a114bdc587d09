// The default file factory: disk files by name, and refusal of HTTP URLs without touching the
// file system.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "objects/File.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

// Each way of opening has its own message, compared in full. Both schemes, http and https, have to
// be caught.
TEST(MXFFileFactoryTest, HTTPNamesAreRefused) {
  DefaultMXFFileFactory factory;
  EXPECT_EQ(kiv_test::failure_of([&] { factory.OpenRead("http://example.com/a.mxf"); }),
            "HTTP file access is not supported in this build");
  EXPECT_EQ(kiv_test::failure_of([&] { factory.OpenNew("https://example.com/a.mxf"); }),
            "HTTP file access is not supported for writing new files");
  EXPECT_EQ(kiv_test::failure_of([&] { factory.OpenModify("http://example.com/a.mxf"); }),
            "HTTP file access is not supported for modifying files");
}

// Three steps on one path that build on each other: write three bytes, open for modification, read
// back. The inner scopes destroy each File object before the path is opened again.
TEST(MXFFileFactoryTest, DiskFiles) {
  DefaultMXFFileFactory factory;
  std::string path = kiv_test::TempPath("file.mxf");
  {
    std::unique_ptr<klvobj::File> file(factory.OpenNew(path));
    uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(file->write(bytes, 3), 3u);
  }
  {
    std::unique_ptr<klvobj::File> file(factory.OpenModify(path));
    EXPECT_TRUE(file->isSeekable());
    // Opening for modification keeps the content: the three bytes are still there.
    EXPECT_EQ(file->size(), 3);
  }
  std::unique_ptr<klvobj::File> file(factory.OpenRead(path));
  uint8_t bytes[4];
  // Asking for more than the file holds gives a short count, 3 of 4, and not a failure.
  EXPECT_EQ(file->read(bytes, 4), 3u);
}

}  // namespace
