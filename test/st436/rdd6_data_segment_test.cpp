/*
 * Builds RDD 6 data segments from payload bytes and checks the checksum, the serialized bytes and
 * the size limits, then the in-place Dolby E static update. A payload is prepared, appended and
 * completed before the segment is written out; completing it is what fixes the size and checksum.
 */
#include "src/st436/RDD6DataSegment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "src/common/BitBuffer.h"
#include "test/support/common/failure_capture.h"
#include "src/st436/RDD6DolbyE.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;
typedef std::vector<uint8_t> Bytes;

void set_payload(RDD6DataSegment *segment, const Bytes &payload) {
  segment->PrepareConstruct8BitPayload();
  segment->payload_buffer.Append(payload.data(), (uint32_t)payload.size());
  segment->CompleteConstruct8BitPayload();
}

TEST(RDD6DataSegmentTest, ChecksumSumsSizeByteAndPayload) {
  // The checksum brings the sum of size byte, payload and checksum to 0 modulo 256. For {0x01,
  // 0xAB} the sum is 0x02 + 0x01 + 0xAB = 0xAE, leaving 0x52.
  struct Case {
    Bytes payload;
    uint8_t checksum;
  } cases[] = {
      {{0x01, 0xAB}, 0x52},       {{0xFF}, 0x00},
      {{0x10, 0x20, 0x30}, 0x9D}, {Bytes(256, 0x00), 0x00},  // the size byte of 256 is 0
      {Bytes(256, 0x01), 0x00},   {Bytes(255, 0x01), 0x02},
  };
  for (const Case &c : cases) {
    RDD6DataSegment segment;
    segment.id = 9;
    set_payload(&segment, c.payload);
    EXPECT_EQ(segment.checksum, c.checksum) << c.payload.size();

    ByteArray out;
    PutBitBuffer buffer(&out);
    segment.Construct8Bit(&buffer);
    // The three extra bytes are the id and size in front and the checksum at the end.
    ASSERT_EQ(out.GetSize(), 3 + c.payload.size());
    EXPECT_EQ(out.GetBytes()[0], 9);
    EXPECT_EQ(out.GetBytes()[1], (uint8_t)c.payload.size());
    EXPECT_EQ(out.GetBytes()[out.GetSize() - 1], c.checksum);
  }
}

TEST(RDD6DataSegmentTest, SizeChecks) {
  RDD6DataSegment segment;
  // A segment without a payload has checksum 0, but writing it out is refused.
  EXPECT_EQ(segment.CalcChecksum(), 0);
  ByteArray out;
  PutBitBuffer buffer(&out);
  EXPECT_EQ(failure_of([&] { segment.Construct8Bit(&buffer); }), "'size > 0 && size <= 256' check failed");
  EXPECT_EQ(failure_of([&] { segment.CompleteConstruct8BitPayload(); }),
            "'payload_buffer.GetSize() > 0 && payload_buffer.GetSize() <= 256' assertion failed");
  segment.payload_buffer.Append(Bytes(257, 0).data(), 257);
  EXPECT_EQ(failure_of([&] { segment.CompleteConstruct8BitPayload(); }),
            "'payload_buffer.GetSize() > 0 && payload_buffer.GetSize() <= 256' assertion failed");
  segment.size = 257;
  EXPECT_EQ(failure_of([&] { segment.CalcChecksum(); }), "'size <= 256' check failed");
}

// A Dolby E static update that cannot write every bit writes none.
TEST(RDD6DataSegmentTest, DolbyEStaticUpdateOfAShortPayload) {
  // 13 bytes are 104 bits. The first character ends at bit 101, whereas a second would need bits
  // 102 to 109. 0x61 is split as 01 and 100001, giving the final 0x01 and 0x84.
  Bytes payload(13, 0x00);  // up to the first description character, not the second
  RDD6DolbyEComplete::UpdateStatic(payload.data(), (uint32_t)payload.size(), {'a'});
  // No time code: the hour bits (stream bits 32 to 37) all 1; 'a' at bits 94 to 101.
  EXPECT_EQ(payload, Bytes({0x00, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x84}));

  Bytes before = payload;
  EXPECT_EQ(failure_of([&] {
              RDD6DolbyEComplete::UpdateStatic(payload.data(), (uint32_t)payload.size(), {'a', 'b'});
            }),
            "Insufficient payload data in RDD6 data segment with id 1");
  EXPECT_EQ(payload, before);
  EXPECT_EQ(failure_of([&] { RDD6DolbyEComplete::UpdateStatic(payload.data(), 1, {}); }),
            "Insufficient payload data in RDD6 data segment with id 1");
  // Twelve bytes are also too short for any text, so this message shows that the character count
  // is checked first.
  EXPECT_EQ(failure_of([&] { RDD6DolbyEComplete::UpdateStatic(payload.data(), 12, Bytes(9, 0)); }),
            "'description_text_chars.size() <= 8' check failed");
}

}  // namespace
