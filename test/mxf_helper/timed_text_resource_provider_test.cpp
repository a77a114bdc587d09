/*
 * Checks that a resource provider presents scattered byte ranges of one file as continuous
 * streams. Ranges are registered first, for the timed text document or for an ancillary resource
 * under its stream id; one resource is then opened, and Read continues from where the last call
 * stopped. The test file holds its own offsets as byte values, so each byte read tells where in
 * the file it came from.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using kiv::TimedTextMXFResourceProvider;

namespace {

// Each byte equals its offset modulo 256, so values are unambiguous for files of up to 256 bytes;
// the tests use 40.
std::string pattern_file(size_t size) {
  std::vector<unsigned char> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = (unsigned char)i;
  std::string path = kiv_test::TempPath("resource.bin");
  kiv_test::WriteFileBytes(path, bytes);
  return path;
}

}  // namespace

// A document over ranges of 10 and 20 bytes reads back as one stream: 25, then 5, then 0.
TEST(TimedTextResourceProviderTest, ReadsAcrossRanges) {
  TimedTextMXFResourceProvider provider(klvobj::File::openRead(pattern_file(40)));
  // Ranges are offset and size. The empty one in the middle adds nothing to the total of 30 and
  // must not be taken for the end of the stream.
  provider.AddTimedTextResource({{5, 10}, {0, 0}, {20, 20}});
  provider.AddAncillaryResource(7, {{1, 3}});
  EXPECT_EQ(30, provider.GetTimedTextResourceSize());
  EXPECT_EQ(3, provider.GetAncillaryResourceSize(7));

  provider.OpenTimedTextResource();
  std::vector<uint8_t> data(25);
  // The first 10 bytes come from offsets 5 to 14 and the other 15 from offsets 20 to 34, so
  // data[10] is 20.
  ASSERT_EQ(25u, provider.Read(data.data(), 25));
  for (size_t i = 0; i < 10; i++) EXPECT_EQ(5 + i, data[i]);
  for (size_t i = 10; i < 25; i++) EXPECT_EQ(10 + i, data[i]);
  ASSERT_EQ(5u, provider.Read(data.data(), 25));
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(35 + i, data[i]);
  EXPECT_EQ(0u, provider.Read(data.data(), 25));

  // Opening another resource moves reading to that resource's first range, although the document
  // was the one read last.
  provider.OpenAncillaryResource(7);
  ASSERT_EQ(3u, provider.Read(data.data(), 25));
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), std::vector<uint8_t>(data.begin(), data.begin() + 3));

  EXPECT_THROW(provider.GetAncillaryResourceSize(8), std::out_of_range);
  EXPECT_THROW(provider.OpenAncillaryResource(8), std::out_of_range);
}

// A range past the end of the file fails instead of returning short data.
TEST(TimedTextResourceProviderTest, ShortFileFails) {
  TimedTextMXFResourceProvider provider(klvobj::File::openRead(pattern_file(40)));
  // The range covers offsets 30 to 49 but the file ends after 39, so only 10 of the 20 bytes
  // exist.
  provider.AddTimedTextResource({{30, 20}});
  provider.OpenTimedTextResource();
  std::vector<uint8_t> data(20);
  EXPECT_EQ("Failed to read timed text resource data",
            kiv_test::failure_of([&] { provider.Read(data.data(), data.size()); }));
}
