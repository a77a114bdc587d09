// The essence reader's refusals of a file's numbers say in words what disagrees.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/mxf_reader/MXFFileReader.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

// Index table segments at another edit rate than the essence tracks': the file does not open.
TEST(EssenceReaderWordsTest, IndexEditRateThatDiffersFromTheTracks) {
  std::string path = kiv_test::TempPath("index_rate.mxf");
  kiv_test::WriteOP1AFile(path, kiv_test::OP1AFixture());
  std::vector<uint8_t> bytes = kiv_test::ReadFileBytes(path);
  // IndexEditRate, local tag 3f.0b, 25/1 made 50/1
  const std::vector<uint8_t> item = {0x3f, 0x0b, 0x00, 0x08, 0x00, 0x00, 0x00, 0x19, 0x00, 0x00, 0x00, 0x01};
  size_t patched = 0;
  for (size_t i = 0; i + item.size() <= bytes.size(); i++) {
    if (std::equal(item.begin(), item.end(), bytes.begin() + i)) {
      bytes[i + 7] = 0x32;
      patched++;
    }
  }
  ASSERT_GT(patched, 0u);
  kiv_test::WriteFileBytes(path, bytes);

  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  EXPECT_NE(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  EXPECT_TRUE(log.contains("The index table's edit rate 50/1 differs from the edit rate 25/1 of its essence tracks"))
      << log.text();
}
