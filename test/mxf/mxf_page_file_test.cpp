/*
 * Tests a file that is spread over numbered page files on disk but read, written and positioned as
 * one. The page number fills the %d of a filename template, so a position picks both a file and an
 * offset in it. Tests work in a temporary directory and compare the joined view with the sizes and
 * bytes of the single pages. They also cover the limit on open pages, truncation from the front,
 * and the checks on templates and existing pages.
 */
#include "mxf/mxf_page_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "test/support/mxf/mem_test_util.h"
#include "test/support/test_util.h"

using kiv_test::Bytes;
using kiv_test::LogCapture;

namespace {

Bytes Pattern(size_t size, uint8_t seed) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = (uint8_t)(seed + i * 13);
  return bytes;
}

// Counts the entries in Linux's /proc/self/fd. The descriptor used for the listing is counted too,
// so just the difference between two calls means anything.
size_t OpenFileCount() {
  size_t count = 0;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    count++;
  }
  return count;
}

// Returns -1 for a missing file, which keeps it apart from an empty page of size 0.
int64_t FileSize(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : -1;
}

class PageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kiv_test::TempDir();
    template_ = dir_ + "/page%d.bin";
  }
  void TearDown() override { Close(); }

  std::string Page(int n) { return dir_ + "/page" + std::to_string(n) + ".bin"; }
  MXFFile *file() { return mxf_page_file_get_file(page_file_); }
  // Closing the MXFFile ends the page file as well. Nulling the pointer lets a test close early,
  // reopen, and still pass through TearDown.
  void Close() {
    if (!page_file_) return;
    MXFFile *f = file();
    mxf_file_close(&f);
    page_file_ = nullptr;
  }

  std::string dir_;
  std::string template_;
  MXFPageFile *page_file_ = nullptr;
};

TEST_F(PageFile, ReadServesEachPageInTurn) {
  Bytes content = Pattern(240, 1);
  kiv_test::WriteFileBytes(Page(0), Bytes(content.begin(), content.begin() + 100));
  kiv_test::WriteFileBytes(Page(1), Bytes(content.begin() + 100, content.begin() + 200));
  kiv_test::WriteFileBytes(Page(2), Bytes(content.begin() + 200, content.end()));

  ASSERT_TRUE(mxf_page_file_open_read(template_.c_str(), &page_file_));
  EXPECT_EQ(240, mxf_file_size(file()));
  // No page size was given to the open; 100 is the size of the first page file.
  EXPECT_EQ(100, mxf_page_file_get_page_size(page_file_));
  EXPECT_EQ(240, mxf_page_file_get_size(template_.c_str()));

  // The 50 bytes from 80 come from two files: 20 from page 0 and 30 from page 1.
  ASSERT_TRUE(mxf_file_seek(file(), 80, SEEK_SET));
  Bytes got(50);
  ASSERT_EQ(50u, mxf_file_read(file(), got.data(), 50));
  EXPECT_EQ(Bytes(content.begin() + 80, content.begin() + 130), got);
  EXPECT_EQ(130, mxf_file_tell(file()));

  Bytes rest(200);
  // 240 - 130 leaves 110 bytes, fewer than asked, so the end flag is set.
  EXPECT_EQ(110u, mxf_file_read(file(), rest.data(), 200));
  EXPECT_TRUE(mxf_file_eof(file()));
  EXPECT_FALSE(mxf_file_seek(file(), 241, SEEK_SET));

  LogCapture log;
  ASSERT_TRUE(mxf_file_seek(file(), 0, SEEK_SET));
  EXPECT_EQ(0u, mxf_file_write(file(), rest.data(), 1));
  // A find result of 0 ties the message to the start of the log and leaves its ending unchecked.
  EXPECT_EQ(0, log.text().find("ERROR: fwrite failed: "));
  log.clear();
  EXPECT_FALSE(mxf_page_file_forward_truncate(page_file_));
  EXPECT_EQ("ERROR: Cannot forward truncate read-only mxf page file\n", log.text());
}

// Writing grows the file page by page; it can never be positioned beyond its end.
TEST_F(PageFile, NewFileGrowsPageByPage) {
  ASSERT_TRUE(mxf_page_file_open_new(template_.c_str(), 100, &page_file_));
  EXPECT_TRUE(mxf_file_eof(file()));
  Bytes content = Pattern(250, 2);
  ASSERT_EQ(250u, mxf_file_write(file(), content.data(), 250));
  EXPECT_EQ(250, mxf_file_size(file()));
  EXPECT_FALSE(mxf_file_seek(file(), 400, SEEK_SET));
  EXPECT_EQ(250, mxf_file_tell(file()));

  // more pages than may be open at once, read back after the first ones were closed
  size_t open_before = OpenFileCount();
  Bytes more = Pattern(4000, 3);
  ASSERT_EQ(4000u, mxf_file_write(file(), more.data(), 4000));
  // 4250 bytes take 43 pages, more than the 32 that may be open. With 3 open before, the count
  // rises by 29.
  EXPECT_EQ(open_before + 29, OpenFileCount());  // 3 pages were open, 32 at the most
  ASSERT_TRUE(mxf_file_seek(file(), 0, SEEK_SET));
  Bytes all(4250);
  ASSERT_EQ(4250u, mxf_file_read(file(), all.data(), 4250));
  content.insert(content.end(), more.begin(), more.end());
  EXPECT_EQ(content, all);
  Close();
  EXPECT_EQ(100, FileSize(Page(0)));
  // Pages 0 to 42 exist, and the last holds 4250 - 4200 = 50 bytes.
  EXPECT_EQ(50, FileSize(Page(42)));
  EXPECT_EQ(-1, FileSize(Page(43)));
  EXPECT_EQ(4250, mxf_page_file_get_size(template_.c_str()));

  // a read at the start of the page after a full last page adds that page's empty file
  ASSERT_TRUE(mxf_page_file_open_modify(template_.c_str(), 100, &page_file_));
  ASSERT_TRUE(mxf_file_seek(file(), 0, SEEK_END));
  // Brings the size to 4300, exactly 43 full pages, so the next position belongs to page 43.
  ASSERT_EQ(50u, mxf_file_write(file(), more.data(), 50));
  uint8_t byte;
  EXPECT_EQ(0u, mxf_file_read(file(), &byte, 1));
  EXPECT_EQ(0, FileSize(Page(43)));

  EXPECT_TRUE(mxf_page_file_remove(template_.c_str()));
  EXPECT_EQ(-1, FileSize(Page(0)));
  // The first call removed the pages, and with none left a second one reports failure.
  EXPECT_FALSE(mxf_page_file_remove(template_.c_str()));
}

TEST_F(PageFile, ForwardTruncationEmptiesThePagesBeforeThePosition) {
  ASSERT_TRUE(mxf_page_file_open_new(template_.c_str(), 100, &page_file_));
  Bytes content = Pattern(300, 4);
  ASSERT_EQ(300u, mxf_file_write(file(), content.data(), 300));
  // Position 250 lies in page 2, so pages 0 and 1 are emptied and page 2 stays whole.
  ASSERT_TRUE(mxf_file_seek(file(), 250, SEEK_SET));
  ASSERT_TRUE(mxf_page_file_forward_truncate(page_file_));
  EXPECT_EQ(0, FileSize(Page(0)));
  EXPECT_EQ(0, FileSize(Page(1)));
  // Truncation keeps positions valid: the size remains 300 although the first 200 bytes are gone.
  EXPECT_EQ(300, mxf_file_size(file()));

  LogCapture log;
  Bytes got(10);
  ASSERT_TRUE(mxf_file_seek(file(), 0, SEEK_SET));
  EXPECT_EQ(0u, mxf_file_read(file(), got.data(), 10));
  EXPECT_EQ("Warning: Failed to open mxf page file which was removed after truncation\n", log.text());
  ASSERT_TRUE(mxf_file_seek(file(), 240, SEEK_SET));
  ASSERT_EQ(10u, mxf_file_read(file(), got.data(), 10));
  EXPECT_EQ(Bytes(content.begin() + 240, content.begin() + 250), got);
  Close();
  EXPECT_EQ(100, FileSize(Page(2)));
}

TEST_F(PageFile, TemplateTakesThePageNumberInItsOneConversion) {
  struct Case {
    std::string name;
    // Here {} stands for the full template path, which is filled in below because the directory is
    // known only at run time.
    std::string message;  // empty: accepted
  };
  const Case cases[] = {
      {"p%d", ""},
      {"p%%x%d", ""},
      {"p", "ERROR: Filename template '{}' doesn't contain %d\n"},
      {"p%s%d", "ERROR: Filename template '{}' may hold one %d and no other conversion than %%\n"},
      {"p%d%d", "ERROR: Filename template '{}' may hold one %d and no other conversion than %%\n"},
      {"p%n%d", "ERROR: Filename template '{}' may hold one %d and no other conversion than %%\n"},
  };
  for (const Case &c : cases) {
    LogCapture log;
    std::string name = dir_ + "/" + c.name;
    bool opened = mxf_page_file_open_new(name.c_str(), 10, &page_file_);
    std::string expected = c.message;
    size_t braces = expected.find("{}");
    if (braces != std::string::npos) expected.replace(braces, 2, name);
    EXPECT_EQ(c.message.empty(), opened) << c.name;
    EXPECT_EQ(expected, log.text()) << c.name;
    if (opened) {
      ASSERT_EQ(1u, mxf_file_write(file(), (const uint8_t *)"x", 1));
      Close();
    }
  }
  // From "p%%x%d": the doubled percent sign becomes one, and the page number 0 follows the x.
  EXPECT_EQ(1, FileSize(dir_ + "/p%x0"));
  EXPECT_TRUE(mxf_page_file_is_page_filename("a%db"));
  EXPECT_FALSE(mxf_page_file_is_page_filename("a%ub"));
}

TEST_F(PageFile, OpeningExistingPagesChecksThem) {
  std::string missing = dir_ + "/none%d";
  LogCapture log;
  EXPECT_FALSE(mxf_page_file_open_read(missing.c_str(), &page_file_));
  EXPECT_FALSE(mxf_page_file_open_modify(missing.c_str(), 100, &page_file_));
  // Absent pages fail without a message, unlike a wrong page size.
  EXPECT_EQ("", log.text());
  EXPECT_FALSE(mxf_page_file_remove(missing.c_str()));

  kiv_test::WriteFileBytes(Page(0), Pattern(100, 5));
  kiv_test::WriteFileBytes(Page(1), Pattern(30, 6));
  EXPECT_FALSE(mxf_page_file_open_modify(template_.c_str(), 64, &page_file_));
  EXPECT_EQ("ERROR: Size of first file '" + Page(0) + "' (100 does not equal page size 64\n", log.text());

  ASSERT_TRUE(mxf_page_file_open_modify(template_.c_str(), 100, &page_file_));
  // The last page may be short: 100 + 30 = 130.
  EXPECT_EQ(130, mxf_file_size(file()));
  // Position 120 is byte 20 of page 1. Of the 90 bytes, 80 fill that page up to 100 and 10 start
  // page 2.
  ASSERT_TRUE(mxf_file_seek(file(), 120, SEEK_SET));
  Bytes tail = Pattern(90, 7);
  ASSERT_EQ(90u, mxf_file_write(file(), tail.data(), 90));
  Close();
  EXPECT_EQ(100, FileSize(Page(1)));
  EXPECT_EQ(10, FileSize(Page(2)));
  Bytes page1 = kiv_test::ReadFileBytes(Page(1));
  Bytes expected = Pattern(30, 6);
  // The first 20 bytes of page 1 survive; its old bytes 20 to 29 are overwritten.
  expected.resize(20);
  expected.insert(expected.end(), tail.begin(), tail.begin() + 80);
  EXPECT_EQ(expected, page1);
}

}  // namespace
