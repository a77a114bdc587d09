// The D-10 writer helper: the KL prefix dropped with one warning per run, short frames padded
// as a second piece of zeros, long frames trimmed when the excess is zero and refused when not.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/writer_helper/D10WriterHelper.h"
#include "test/support/common/failure_capture.h"
#include "test/support/essence_parser/essence_test_support.h"

using namespace kiv;

namespace {

// 50 Mbit/s at the 25 frames per second of 625-line video: 50000000 / 8 / 25 = 250000 bytes a
// frame.
const uint32_t D10_50_625_SIZE = 250000;

// The trimming cases count on this: the zero tail they write themselves is the only run that can
// pass for padding, so a tail of 999 in an excess of 1000 leaves exactly one non-zero byte.
std::vector<uint8_t> frame(uint32_t size) {
  std::vector<uint8_t> bytes = essence_test::pattern_bytes(size);
  for (uint8_t &b : bytes) b |= 1;  // no byte looks like padding
  return bytes;
}

// Puts a 20 byte KL before the frame: the 15 key bytes, an element number of 1, and a long form
// length. 0x83 says that three big-endian length bytes follow, so 250000 becomes 83 03 d0 90; a
// size has to fit in 24 bits.
std::vector<uint8_t> with_kl(const uint8_t key15[15], uint32_t size) {
  std::vector<uint8_t> bytes(key15, key15 + 15);
  bytes.push_back(0x01);
  const uint8_t length[4] = {0x83, (uint8_t)(size >> 16), (uint8_t)(size >> 8), (uint8_t)size};
  bytes.insert(bytes.end(), length, length + 4);
  essence_test::append(&bytes, frame(size));
  return bytes;
}

// The last byte of the 16 byte key is left out here because it is the element number, which
// with_kl adds. The sound key differs from this one at bytes 12 and 14.
const uint8_t D10_KEY[15] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x05, 0x01, 0x01};
const uint8_t SOUND_KEY[15] = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                               0x0d, 0x01, 0x03, 0x01, 0x06, 0x01, 0x10};

TEST(D10WriterHelperTest, KLPrefixRemovedWithOneWarning) {
  essence_test::LogCapture log;
  D10WriterHelper helper;
  helper.SetMaxSampleSize(D10_50_625_SIZE);
  helper.SetOutputMaxSampleSize(true);
  std::vector<uint8_t> input = with_kl(D10_KEY, D10_50_625_SIZE);
  // One helper takes all three frames, since a single frame could not tell a warning per run from
  // a warning per frame.
  for (int i = 0; i < 3; i++) {
    const CDataBuffer *pieces;
    uint32_t num_pieces;
    helper.ProcessFrame(input.data(), (uint32_t)input.size(), &pieces, &num_pieces);
    ASSERT_EQ(num_pieces, 1u);
    // The piece points into the input itself, past 16 key bytes and 4 length bytes. Nothing is
    // copied, so the input has to stay alive and unmoved while the pieces are used.
    EXPECT_EQ(pieces[0].data, input.data() + 20);
    EXPECT_EQ(pieces[0].size, D10_50_625_SIZE);
  }
  EXPECT_EQ(log.Count(WARN_LOG_LEVEL), 1u);
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Removing D-10 MXF KL prefix from the start of the D-10 frame essence\n"));
  EXPECT_EQ(D10WriterHelper::CheckForD10KL(input.data(), (uint32_t)input.size()), 20u);
  // a short form length is one byte
  input[16] = 0x10;
  EXPECT_EQ(D10WriterHelper::CheckForD10KL(input.data(), (uint32_t)input.size()), 17u);
  // a length of more than 9 bytes, or a truncated one, is no KL
  input[16] = 0x89;
  // 0x89 announces nine bytes after itself, which makes a length of ten bytes in all.
  EXPECT_EQ(D10WriterHelper::CheckForD10KL(input.data(), (uint32_t)input.size()), 0u);
  EXPECT_EQ(D10WriterHelper::CheckForD10KL(input.data(), 18), 0u);
  // the element number (byte 15) is not compared; a sound element key is no D-10 picture KL
  std::vector<uint8_t> sound = with_kl(SOUND_KEY, 1000);
  EXPECT_EQ(D10WriterHelper::CheckForD10KL(sound.data(), (uint32_t)sound.size()), 0u);
}

TEST(D10WriterHelperTest, PaddingAndTrimming) {
  struct {
    uint32_t size;
    size_t zero_tail;  // zero bytes at the end of the input
    bool output_max;
    uint32_t num_pieces;
    uint32_t first_size;
    // Refused cases leave the counts at 0; they are not compared, as the loop moves on after
    // checking the message.
    bool refused;
  } cases[] = {
      {D10_50_625_SIZE - 1000, 0, true, 2, D10_50_625_SIZE - 1000, false},
      {D10_50_625_SIZE - 1000, 0, false, 1, D10_50_625_SIZE - 1000, false},
      {D10_50_625_SIZE, 0, true, 1, D10_50_625_SIZE, false},
      {D10_50_625_SIZE + 1000, 1000, true, 1, D10_50_625_SIZE, false},
      {D10_50_625_SIZE + 1000, 1000, false, 1, D10_50_625_SIZE, false},
      // one non-zero byte anywhere in the excess refuses the frame
      {D10_50_625_SIZE + 1000, 999, true, 0, 0, true},
      {D10_50_625_SIZE + 1000, 1, true, 0, 0, true},
  };
  for (const auto &c : cases) {
    std::string name = std::to_string(c.size) + " zero " + std::to_string(c.zero_tail) + (c.output_max ? " max" : "");
    D10WriterHelper helper;
    helper.SetMaxSampleSize(D10_50_625_SIZE);
    helper.SetOutputMaxSampleSize(c.output_max);
    std::vector<uint8_t> input = frame(c.size);
    // The tail is cut from the end of the input. With an excess of 1000 and a tail of 999 the byte
    // at offset 250000 stays non-zero, directly after the part that would be kept; with a tail of
    // 1 only the last byte is zero.
    memset(input.data() + c.size - c.zero_tail, 0, c.zero_tail);
    const CDataBuffer *pieces = nullptr;
    uint32_t num_pieces = 0;
    std::string failure =
        kiv_test::failure_of([&] { helper.ProcessFrame(input.data(), (uint32_t)input.size(), &pieces, &num_pieces); });
    if (c.refused) {
      EXPECT_EQ(failure, "Failed to remove D-10 frame padding bytes; found non-zero bytes") << name;
      continue;
    }
    // This is the text failure_of gives when the call returns normally. The assertion has to come
    // before the pieces are read, because they are still null after a throw.
    ASSERT_EQ(failure, "(no exception)") << name;
    ASSERT_EQ(num_pieces, c.num_pieces) << name;
    EXPECT_EQ(pieces[0].data, input.data()) << name;
    EXPECT_EQ(pieces[0].size, c.first_size) << name;
    // A second piece appears only for a short frame with maximum output: 250000 - 249000 = 1000
    // zeros, beside a first piece that still points at the input.
    if (num_pieces == 2) {
      ASSERT_EQ(pieces[1].size, D10_50_625_SIZE - c.size) << name;
      EXPECT_EQ(std::vector<uint8_t>(pieces[1].data, pieces[1].data + pieces[1].size),
                std::vector<uint8_t>(pieces[1].size, 0))
          << name;
    }
  }
}

TEST(D10WriterHelperTest, PaddingBufferOnlyGrows) {
  essence_test::LogCapture log;
  D10WriterHelper helper;
  helper.SetMaxSampleSize(D10_50_625_SIZE);
  helper.SetOutputMaxSampleSize(true);
  std::vector<uint8_t> input = frame(D10_50_625_SIZE);
  const CDataBuffer *pieces;
  uint32_t num_pieces;
  // Needs 250000 - 200000 = 50000 padding bytes. The next call needs 10000 and must get the same
  // address back; the last needs 150000, more than before, so its address is not compared.
  helper.ProcessFrame(input.data(), 200000, &pieces, &num_pieces);
  const uint8_t *padding = pieces[1].data;
  helper.ProcessFrame(input.data(), 240000, &pieces, &num_pieces);
  EXPECT_EQ(pieces[1].data, padding);
  EXPECT_EQ(pieces[1].size, 10000u);
  helper.ProcessFrame(input.data(), 100000, &pieces, &num_pieces);
  ASSERT_EQ(pieces[1].size, 150000u);
  // Counts over the whole piece, so that zeros are required in the part used before as well as in
  // the part added by growing.
  EXPECT_EQ(std::count(pieces[1].data, pieces[1].data + pieces[1].size, 0), 150000);
  EXPECT_EQ(log.Count(INFO_LOG_LEVEL), 1u);
  EXPECT_TRUE(log.Has(INFO_LOG_LEVEL, "Adding padding bytes to D-10 frame\n"));
}

}  // namespace
