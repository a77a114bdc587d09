/*
 * Checks how essence elements, the KLV packets that carry media data, are identified, written and
 * read back. The fixture gives its tests a fresh memory file whose whole content can be compared
 * byte by byte. Writing reserves a length field of a chosen size, appends the data in pieces and
 * fills the length in at finalize, which therefore comes before close. Reading starts once the key
 * and length have been consumed, and hands out the value until it is used up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_memory_file.h"
#include "test/support/mxf/mem_test_util.h"

using kiv_test::Bytes;

namespace {

class EssenceElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &memFile_));
    // file_ is the general handle onto the same memory file, so closing it in TearDown is the only
    // clean-up, and Content() needs it still open.
    file_ = mxf_mem_file_get_file(memFile_);
  }
  void TearDown() override { mxf_file_close(&file_); }

  Bytes Content() { return kiv_test::MemFileContent(memFile_); }

  MXFMemoryFile *memFile_ = nullptr;
  MXFFile *file_ = nullptr;
};

TEST(EssenceKeyTest, TrackNumbers) {
  mxfKey key = g_UncClipWrapped_esselement_key;
  key.octet13 = 0x01;
  key.octet14 = 0x05;
  key.octet15 = 0x02;
  // The track number is the last four key octets, highest first: octet12 is already 0x15, and 01,
  // 05, 02 follow it.
  uint32_t trackNum = mxf_get_track_number(&key);
  EXPECT_EQ(trackNum, 0x15010502u);
  EXPECT_EQ(mxf_get_essence_element_item_type(trackNum), 0x15);
  EXPECT_EQ(mxf_get_essence_element_count(trackNum), 0x01);
  EXPECT_EQ(mxf_get_essence_element_type(trackNum), 0x05);
  EXPECT_EQ(mxf_get_essence_element_number(trackNum), 0x02);

  EXPECT_TRUE(mxf_is_gc_essence_element(&g_ANCData_esselement_key));
  mxfKey variant = g_ANCData_esselement_key;
  variant.octet4 = 0x02;
  variant.octet5 = 0x53;
  variant.octet7 = 0x0d;
  // Octets 5 and 7 may vary, and octet4 may be 0x02; changing octet4 alone to 0x03 then makes the
  // key fail.
  EXPECT_TRUE(mxf_is_gc_essence_element(&variant));
  variant.octet4 = 0x03;
  EXPECT_FALSE(mxf_is_gc_essence_element(&variant));
  variant = g_ANCData_esselement_key;
  variant.octet11 = 0x02;
  EXPECT_FALSE(mxf_is_gc_essence_element(&variant));
  EXPECT_FALSE(mxf_is_gc_essence_element(&g_ClosedComplete_Body_pp_key));
  EXPECT_FALSE(mxf_is_gc_essence_element(&g_AvidMJPEGClipWrapped_esselement_key));
}

TEST_F(EssenceElementTest, WriteWithLengthFixedAtTheEnd) {
  Bytes data(1000);
  for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i * 13);
  Bytes lead = {0xee, 0xee};
  ASSERT_EQ(mxf_file_write(file_, lead.data(), 2), 2u);

  MXFEssenceElement *element = nullptr;
  ASSERT_TRUE(mxf_open_essence_element_write(file_, &g_ANCData_esselement_key, 4, 0, &element));
  // For a written element the start is where its key begins, just after the two lead bytes.
  EXPECT_EQ(element->startFilePos, 2);
  ASSERT_TRUE(mxf_write_essence_element_data(file_, element, data.data(), 600));
  ASSERT_TRUE(mxf_write_essence_element_data(file_, element, &data[600], 400));
  EXPECT_EQ(mxf_get_essence_element_size(element), 1000u);
  ASSERT_TRUE(mxf_finalize_essence_element_write(file_, element));
  // Finalize goes back to fill in the length, then returns to the end of the value, so later
  // writes append.
  EXPECT_EQ(mxf_file_tell(file_), 2 + 16 + 4 + 1000);
  mxf_close_essence_element(&element);
  EXPECT_EQ(element, nullptr);
  mxf_close_essence_element(&element);

  Bytes expected = lead;
  const uint8_t *k = &g_ANCData_esselement_key.octet0;
  expected.insert(expected.end(), k, k + 16);
  // 1000 is 0x3e8; a four-byte length field spends one byte on 0x83 and pads the value to three.
  expected.insert(expected.end(), {0x83, 0x00, 0x03, 0xe8});
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(Content(), expected);

  // A final length that does not fit the length size fails.
  ASSERT_TRUE(mxf_open_essence_element_write(file_, &g_ANCData_esselement_key, 1, 0, &element));
  // A one-byte length holds at most 127, so 200 bytes can be written but not described at
  // finalize.
  ASSERT_TRUE(mxf_write_essence_element_data(file_, element, data.data(), 200));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mxf_finalize_essence_element_write(file_, element));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not write BER length 200"), std::string::npos);
  mxf_close_essence_element(&element);
}

TEST_F(EssenceElementTest, ReadStopsAtTheValueEnd) {
  Bytes content;
  const uint8_t *k = &g_VBIData_esselement_key.octet0;
  content.insert(content.end(), k, k + 16);
  content.push_back(10);
  for (uint8_t i = 0; i < 10; i++) content.push_back(i);
  content.insert(content.end(), {0xff, 0xff, 0xff});  // the next KLV
  ASSERT_EQ(mxf_file_write(file_, content.data(), (uint32_t)content.size()), content.size());
  ASSERT_TRUE(mxf_file_seek(file_, 0, SEEK_SET));

  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ASSERT_TRUE(mxf_read_kl(file_, &key, &llen, &len));
  MXFEssenceElement *element = nullptr;
  ASSERT_TRUE(mxf_open_essence_element_read(file_, &key, llen, len, &element));
  // For an element being read the start is the first value byte: 16 key bytes plus one length
  // byte.
  EXPECT_EQ(element->startFilePos, 17);
  EXPECT_EQ(mxf_get_essence_element_size(element), 10u);

  Bytes got;
  std::vector<uint32_t> counts;
  uint8_t buf[4];
  uint32_t n;
  do {
    ASSERT_TRUE(mxf_read_essence_element_data(file_, element, 4, buf, &n));
    counts.push_back(n);
    got.insert(got.end(), buf, buf + n);
  } while (n > 0);
  // The last piece is cut to the two bytes left, and a further call succeeds with zero, which ends
  // the loop before the 0xff bytes.
  EXPECT_EQ(counts, (std::vector<uint32_t>{4, 4, 2, 0}));
  EXPECT_EQ(got, Bytes(content.begin() + 17, content.begin() + 27));
  EXPECT_EQ(mxf_file_tell(file_), 27);
  mxf_close_essence_element(&element);

  // A value cut short by the end of the file fails the read.
  ASSERT_TRUE(mxf_file_seek(file_, 17, SEEK_SET));
  ASSERT_TRUE(mxf_open_essence_element_read(file_, &key, llen, 100, &element));
  // Only 13 bytes follow offset 17, so a claimed length of 100 cannot be met.
  Bytes big(100);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mxf_read_essence_element_data(file_, element, 100, big.data(), &n));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("actualNumRead == actualLen"), std::string::npos);
  mxf_close_essence_element(&element);
}

}  // namespace
