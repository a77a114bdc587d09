// The file index: one id per absolute URI, and the entries of another index joining in order.
#include <string>

#include <gtest/gtest.h>

#include "src/common/URI.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;

namespace {

TEST(MXFFileIndexTest, OneIdPerAbsoluteURI) {
  MXFFileIndex index;
  EXPECT_EQ(index.RegisterFile(URI("file:///a.mxf"), URI("a.mxf"), "a.mxf"), 0u);
  EXPECT_EQ(index.RegisterFile(URI("file:///b.mxf"), URI(), "/b.mxf"), 1u);
  EXPECT_EQ(index.RegisterFile(URI("file:///a.mxf"), URI(), "other"), 0u);
  EXPECT_EQ(index.GetFilename(0), "a.mxf");
  EXPECT_EQ(index.GetRelativeURI(0).ToString(), "a.mxf");
  EXPECT_EQ(index.GetFilename(2), "");
  EXPECT_TRUE(index.GetAbsoluteURI(2).IsEmpty());
  EXPECT_EQ(kiv_test::failure_of([&] { index.GetEntry(2); }), "'id < mEntries.size()' check failed");
  EXPECT_EQ(kiv_test::failure_of([&] { index.RegisterFile(URI(), URI(), "empty"); }),
            "'!entry.abs_uri.IsEmpty()' check failed");

  // the entries of another index join in its order, after what is there
  MXFFileIndex shared;
  shared.RegisterFile(URI("file:///b.mxf"), URI(), "/b.mxf");
  shared.RegisterFile(URI("file:///c.mxf"), URI(), "/c.mxf");
  shared.RegisterFiles(&index);
  EXPECT_EQ(shared.GetNumEntries(), 3u);
  EXPECT_EQ(shared.GetFilename(2), "a.mxf");
}

}  // namespace
