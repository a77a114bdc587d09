/*
 * Checks the binary side of the RDD-6 frame: parsing and constructing the 8-bit stream, the ST
 * 2020 packets around it, its XML form, and the updates that turn one frame into a static
 * sequence. Streams are assembled from small byte helpers and handed to the frame as one or two
 * spans, as two packets would deliver them. Parsed payloads can point into those spans, so a test
 * must keep its bytes alive until it has finished or called BufferPayloads. Faults in the stream's
 * contents show up either as captured warnings or as exceptions whose text failure_of returns.
 */
#include "src/st436/RDD6MetadataFrame.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/common/BitBuffer.h"
#include "src/common/Logging.h"
#include "src/common/XMLWriter.h"
#include "test/support/common/failure_capture.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6XMLItems.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;
// Vectors give value comparison and readable output in failed expectations, which raw pointers and
// ByteArray would not.
typedef std::vector<uint8_t> Bytes;

// These vectors are built at start-up in the order of their definitions, and FIRST_PART and
// SECOND_PART are put together from them. They must therefore stay above those two in this file.
const Bytes FIRST_SYNC = {0xCF, 0xFC};
const Bytes SECOND_SYNC = {0x3F, 0xF3};
// Ends the whole frame rather than a subframe, so it comes after the second subframe. A scan that
// meets it before any subframe stops there.
const Bytes END_SYNC = {0x0A, 0x0A};
// rev_id 0x1, orig_id 0x23, orig_addr 0x4567, frame_count 0x89ab, sync_spare 0xcde
const Bytes SYNC_SEGMENT = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
// rev_id 0x2, orig_id 0, orig_addr 0x0001, frame_count 0xffff, sync_spare 0
const Bytes SYNC_SEGMENT_2 = {0x20, 0x00, 0x01, 0xFF, 0xFF, 0xF0, 0x00};

// Joins the parts in order. Brace lists convert to Bytes, which lets the tests mix named pieces
// and literal bytes in one call.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes result;
  for (const Bytes &part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

// The two's complement of the size byte plus the payload bytes, so that size, payload and checksum
// add up to 0 modulo 256. The id is not included. For {0x01, 0xAB} the sum is 0xAE and the result
// 0x52. A size of 256 counts as 0.
uint8_t checksum_of(const Bytes &payload) {
  uint8_t sum = (uint8_t)payload.size();
  for (uint8_t b : payload) sum = (uint8_t)(sum + b);
  return (uint8_t)(0 - sum);
}

// Lays out id, size byte, payload and checksum. A payload of 256 bytes gets the size byte 0, so an
// empty payload cannot be expressed: it would be read back as 256 bytes.
Bytes segment(uint8_t id, const Bytes &payload) {
  return cat({{id, (uint8_t)payload.size()}, payload, {checksum_of(payload)}});
}

Bytes bytes_of(const ByteArray &array) { return Bytes(array.GetBytes(), array.GetBytes() + array.GetSize()); }

// Reads through the payload pointer, wherever it leads. For a segment that is not buffered that is
// the parsed stream, which must still exist.
Bytes payload_of(const RDD6DataSegment *segment) { return Bytes(segment->payload, segment->payload + segment->size); }

// The two subframes of a frame as two ST 2020 packets would carry them.
const Bytes FIRST_PART = cat({FIRST_SYNC, SYNC_SEGMENT, segment(9, {0x01, 0xAB}), segment(0x80, {0x55}), {0x00}});
// Holds a segment of the largest size, 256, given as a size byte of 0. Size byte and payload add
// up to 0, so the checksum is 0 as well. The next 0 is the id that ends the segment list.
const Bytes SECOND_PART = cat({SECOND_SYNC, SYNC_SEGMENT_2, {7, 0x00}, Bytes(256, 0x00), {0x00}, {0x00}, END_SYNC});

// Records the messages that would be logged.
std::vector<std::string> g_warnings;

// Keeps warnings alone: this code reports hard faults as exceptions, which the tests catch with
// failure_of.
void capture_vlog2(LogLevel level, const char *, const char *format, va_list args) {
  char buffer[512];
  vsnprintf(buffer, sizeof(buffer), format, args);
  if (level == WARN_LOG_LEVEL) g_warnings.push_back(buffer);
}

class RDD6MetadataFrameTest : public ::testing::Test {
 protected:
  // Swaps the process-wide log function and remembers the old one for TearDown, so that tests from
  // other files are not affected.
  void SetUp() override {
    mSavedVLog2 = kiv::vlog2;
    kiv::vlog2 = capture_vlog2;
    g_warnings.clear();
  }
  void TearDown() override { kiv::vlog2 = mSavedVLog2; }

 private:
  vlog2_func mSavedVLog2;
};

// The stream given in two spans must come out again byte for byte, including fields such as
// sync_spare that have no meaning here.
TEST_F(RDD6MetadataFrameTest, ParseAndConstructReproduceTheStream) {
  RDD6MetadataFrame frame;
  frame.Parse8Bit(FIRST_PART.data(), (uint32_t)FIRST_PART.size(), SECOND_PART.data(), (uint32_t)SECOND_PART.size());
  EXPECT_TRUE(g_warnings.empty());

  ASSERT_TRUE(frame.first_sub_frame && frame.second_sub_frame);
  const RDD6MetadataSubFrame &first = *frame.first_sub_frame;
  EXPECT_TRUE(first.IsFirst());
  EXPECT_EQ(first.rev_id, 0x1);
  EXPECT_EQ(first.orig_id, 0x23);
  EXPECT_EQ(first.orig_addr, 0x4567);
  EXPECT_EQ(first.frame_count, 0x89ab);
  EXPECT_EQ(first.sync_spare, 0xcde);
  ASSERT_EQ(first.data_segments.size(), 2u);
  const RDD6DataSegment *raw = first.data_segments[0];
  EXPECT_EQ(raw->id, 9);
  EXPECT_EQ(raw->size, 2);
  EXPECT_EQ(raw->checksum, 0x52);
  EXPECT_EQ(raw->CalcChecksum(), 0x52);
  // 11 is the two sync bytes, the seven bytes of the sync segment, the id and the size byte.
  EXPECT_EQ(raw->payload, FIRST_PART.data() + 11);  // in place, not copied
  // An empty buffer marks a payload that still lies in the caller's memory.
  EXPECT_EQ(raw->payload_buffer.GetSize(), 0u);

  const RDD6MetadataSubFrame &second = *frame.second_sub_frame;
  EXPECT_FALSE(second.IsFirst());
  EXPECT_EQ(second.frame_count, 0xffff);
  ASSERT_EQ(second.data_segments.size(), 1u);
  EXPECT_EQ(second.data_segments[0]->size, 256);  // a size byte of 0
  EXPECT_EQ(second.data_segments[0]->checksum, 0x00);

  ByteArray out;
  out.Append(FIRST_SYNC.data(), 2);  // what the output held before counts in first_size
  uint32_t first_size = 0;
  frame.Construct8Bit(&out, &first_size);
  EXPECT_EQ(bytes_of(out), cat({FIRST_SYNC, FIRST_PART, SECOND_PART}));
  // The value is the position in the output where the first subframe ends, 2 + 19 = 21, and not
  // the length of that subframe.
  EXPECT_EQ(first_size, 2 + FIRST_PART.size());
}

TEST_F(RDD6MetadataFrameTest, StraddlingPayloadIsCopiedAtOnceAndOthersOnBuffering) {
  Bytes stream = cat({FIRST_SYNC, SYNC_SEGMENT, segment(9, {1, 2, 3, 4, 5, 6}), segment(10, {7}), {0x00}});
  // Skips the sync word, the sync segment and the segment's id and size, then takes half of the
  // six payload bytes: 14 in all.
  const uint32_t split = 2 + 7 + 2 + 3;  // three payload bytes on either side
  Bytes a(stream.begin(), stream.begin() + split), b(stream.begin() + split, stream.end());

  RDD6MetadataFrame frame;
  frame.Parse8Bit(a.data(), (uint32_t)a.size(), b.data(), (uint32_t)b.size());
  ASSERT_TRUE(frame.first_sub_frame);
  ASSERT_EQ(frame.first_sub_frame->data_segments.size(), 2u);
  RDD6DataSegment *straddling = frame.first_sub_frame->data_segments[0];
  RDD6DataSegment *inside = frame.first_sub_frame->data_segments[1];
  // A payload split over two spans has no single address, so the parser has to copy it into the
  // segment's own buffer.
  EXPECT_EQ(straddling->payload, straddling->payload_buffer.GetBytes());
  EXPECT_EQ(payload_of(straddling), Bytes({1, 2, 3, 4, 5, 6}));
  // The second span starts with three payload bytes, a checksum, an id and a size byte, so the
  // payload byte of the next segment is at offset 6.
  EXPECT_EQ(inside->payload, b.data() + 6);
  EXPECT_TRUE(g_warnings.empty());

  frame.BufferPayloads();
  // Overwrites the bytes without moving them, since the size stays the same. A payload that still
  // pointed into the span would now read 0xEE.
  b.assign(b.size(), 0xEE);
  EXPECT_EQ(inside->payload, inside->payload_buffer.GetBytes());
  EXPECT_EQ(payload_of(inside), Bytes({7}));
  EXPECT_EQ(payload_of(straddling), Bytes({1, 2, 3, 4, 5, 6}));
}

// Faults that still let a scan finish must give a warning and no exception, and the subframes
// found so far must stay.
TEST_F(RDD6MetadataFrameTest, ScanWarnings) {
  const Bytes bad_checksum = cat({FIRST_SYNC, SYNC_SEGMENT, {9, 2, 0x01, 0xAB, 0x53}, {0x00}});
  // The two bytes in front of the sync word have to be skipped by the scan.
  const Bytes second_only = cat({{0x11, 0x22}, SECOND_PART});
  const Bytes no_end = Bytes(SECOND_PART.begin(), SECOND_PART.end() - 2);
  // In the "no sync" case the data ends with 0xCF, the first half of a sync word, so a scan must
  // neither accept it nor read past the end. A lone first subframe without an end sync word, as in
  // "bad checksum", gives no warning about the missing word.
  struct Case {
    const char *name;
    Bytes a, b;
    std::vector<std::string> warnings;
    bool first, second;
    size_t first_segments;
  } cases[] = {
      {"complete frame", FIRST_PART, SECOND_PART, {}, true, true, 2},
      {"second only", {}, second_only, {}, false, true, 0},
      {"no end sync", FIRST_PART, no_end, {"Missing RDD6 metadata end frame sync word\n"}, true, true, 2},
      {"no sync",
       {0x01, 0x02, 0x03},
       {0xCF},
       {"Failed to find first or second RDD6 metadata subframe\n"},
       false,
       false,
       0},
      {"empty", {}, {}, {"Failed to find first or second RDD6 metadata subframe\n"}, false, false, 0},
      {"end sync first",
       cat({END_SYNC, FIRST_PART}),
       {},
       {"Failed to find first or second RDD6 metadata subframe\n"},
       false,
       false,
       0},
      {"bad checksum",
       bad_checksum,
       {},
       {"RDD6 data segment checksum 0x53 differs from calculated checksum 0x52\n"},
       true,
       false,
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_warnings.clear();
    RDD6MetadataFrame frame;
    std::string failure =
        failure_of([&] { frame.Parse8Bit(c.a.data(), (uint32_t)c.a.size(), c.b.data(), (uint32_t)c.b.size()); });
    EXPECT_EQ(failure, "(no exception)");
    EXPECT_EQ(g_warnings, c.warnings);
    EXPECT_EQ(frame.first_sub_frame != nullptr, c.first);
    EXPECT_EQ(frame.second_sub_frame != nullptr, c.second);
    // The segment with the wrong checksum is counted too: it is reported but kept.
    if (frame.first_sub_frame) {
      EXPECT_EQ(frame.first_sub_frame->data_segments.size(), c.first_segments);
    }
  }
}

// A payload that ends the stream leaves no checksum byte: 0 is compared and kept.
TEST_F(RDD6MetadataFrameTest, PayloadAtTheEndOfTheStream) {
  const Bytes bytes = {0x02, 0x01, 0xAB};
  // The split falls inside the payload, after the size byte and the first payload byte, so this
  // also covers a copied payload that runs to the very end.
  RDD6GetBitBuffer buffer(bytes.data(), 2, bytes.data() + 2, 1);
  RDD6DataSegment segment;
  // The segment parser starts at the size byte; the id has to be set by whoever calls it.
  segment.id = 9;
  segment.Parse8Bit(&buffer);
  EXPECT_EQ(segment.checksum, 0x00);
  EXPECT_EQ(payload_of(&segment), Bytes({0x01, 0xAB}));
  EXPECT_EQ(g_warnings,
            std::vector<std::string>({"RDD6 data segment checksum 0x00 differs from calculated checksum 0x52\n"}));
}

TEST_F(RDD6MetadataFrameTest, SubframesAreReplacedOnlyByTheirOwnSyncWord) {
  RDD6MetadataFrame frame;
  frame.Parse8Bit(FIRST_PART.data(), (uint32_t)FIRST_PART.size(), SECOND_PART.data(), (uint32_t)SECOND_PART.size());
  RDD6MetadataSubFrame *first = frame.first_sub_frame;

  // No sync word: the frame stays as it was.
  const Bytes noise = {0x00, 0x01, 0x02};
  frame.Parse8Bit(noise.data(), 3, nullptr, 0);
  // Comparing the pointer shows that the old object was left in place and not rebuilt with equal
  // content.
  EXPECT_EQ(frame.first_sub_frame, first);
  ASSERT_TRUE(frame.second_sub_frame);

  // A second subframe replaces only the second one.
  frame.Parse8Bit(nullptr, 0, SECOND_PART.data(), (uint32_t)SECOND_PART.size());
  EXPECT_EQ(frame.first_sub_frame, first);
  ASSERT_TRUE(frame.second_sub_frame);

  // A first subframe starts a new frame: the second one goes, even without the end sync word.
  g_warnings.clear();
  frame.Parse8Bit(SECOND_PART.data(), (uint32_t)SECOND_PART.size() - 2, FIRST_PART.data(), (uint32_t)FIRST_PART.size());
  // Just the presence is checked. A replacement may be allocated at the address of the old
  // subframe, so comparing it with the saved pointer would prove nothing.
  EXPECT_NE(frame.first_sub_frame, nullptr);
  EXPECT_EQ(frame.second_sub_frame, nullptr);
  EXPECT_TRUE(g_warnings.empty());
}

// A stream cut short throws, but the subframe and the segments completed before the fault remain
// in the frame.
TEST_F(RDD6MetadataFrameTest, ParseFailures) {
  const Bytes good = segment(9, {0x01, 0xAB});
  // The sizes in the messages count the bytes left at that point. After {9} nothing follows the
  // id, so the size is 0; after {9, 5} one byte is left. A size byte of 0 asks for 256 bytes where
  // 255 are there.
  struct Case {
    Bytes stream;
    std::string message;
    size_t segments_kept;
  } cases[] = {
      {cat({FIRST_SYNC, Bytes(SYNC_SEGMENT.begin(), SYNC_SEGMENT.end() - 1)}),
       "Data size (6) too small for RDD6 metadata sub-frame sync segment", 0},
      {cat({FIRST_SYNC, SYNC_SEGMENT, good}), "Missing data segment identifier byte in RDD6 metadata sub-frame", 1},
      {cat({FIRST_SYNC, SYNC_SEGMENT, good, {9}}), "RDD6 data segment size (0) too small", 1},
      {cat({FIRST_SYNC, SYNC_SEGMENT, good, {9, 5}}), "RDD6 data segment size (1) too small", 1},
      {cat({FIRST_SYNC, SYNC_SEGMENT, good, {9, 5, 0x01}}), "RDD6 data segment payload size 5 exceeds available size 1",
       1},
      {cat({FIRST_SYNC, SYNC_SEGMENT, {9, 0x00}, Bytes(255, 0)}),
       "RDD6 data segment payload size 256 exceeds available size 255", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    RDD6MetadataFrame frame;
    EXPECT_EQ(failure_of([&] { frame.Parse8Bit(c.stream.data(), (uint32_t)c.stream.size(), nullptr, 0); }), c.message);
    ASSERT_TRUE(frame.first_sub_frame);
    EXPECT_EQ(frame.first_sub_frame->data_segments.size(), c.segments_kept);
  }
}

// The three header bytes are DID, SDID and count. The accepted SDIDs reach from 0x01 to 0x09, and
// the values just outside, 0x00 and 0x0a, are refused.
TEST_F(RDD6MetadataFrameTest, ST2020Header) {
  struct Case {
    Bytes payload;
    std::string message;
    uint32_t span_size;
  } cases[] = {
      {{0x45, 0x01, 0x02, 0xAA, 0xBB}, "(no exception)", 2},
      {{0x45, 0x09, 0x01, 0xAA, 0xBB}, "(no exception)", 1},  // bytes after the count are ignored
      {{0x45, 0x02, 0x00, 0xAA}, "(no exception)", 0},
      {{0x45, 0x01, 0x02}, "(no exception)", 0},  // under 4 bytes: empty
      {{0x44, 0x01, 0x01, 0x00}, "ST-2020 RDD-6 subframe DID 0x44 does not equal 0x45", 0},
      {{0x45, 0x0a, 0x01, 0x00}, "ST-2020 RDD-6 subframe SDID 0x0a is invalid", 0},
      {{0x45, 0x00, 0x01, 0x00}, "ST-2020 RDD-6 subframe SDID 0x00 is invalid", 0},
      {{0x45, 0x01, 10, 1, 2, 3, 4, 5}, "ST-2020 RDD-6 subframe size 10 extends beyond available size 5", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    // Both outputs start with values that are wrong for an empty result, so the test notices if
    // the function returns without setting them.
    const uint8_t *span = c.payload.data();
    uint32_t span_size = 99;
    EXPECT_EQ(failure_of([&] {
                RDD6MetadataFrame::ParseST2020Header(c.payload.data(), (uint32_t)c.payload.size(), &span, &span_size);
              }),
              c.message);
    if (c.message == "(no exception)") {
      EXPECT_EQ(span_size, c.span_size);
      // An empty result is a null pointer with size 0; otherwise the span points into the packet
      // just after the three header bytes, without a copy.
      EXPECT_EQ(span, c.span_size ? c.payload.data() + 3 : nullptr);
    }
  }
  const uint8_t *span;
  uint32_t span_size;
  // A null payload gives an empty result even though the size passed is 10.
  RDD6MetadataFrame::ParseST2020Header(nullptr, 10, &span, &span_size);
  EXPECT_EQ(span, nullptr);
  EXPECT_EQ(span_size, 0u);
}

TEST_F(RDD6MetadataFrameTest, ST2020PacketsRoundTrip) {
  RDD6MetadataFrame frame;
  frame.Parse8Bit(FIRST_PART.data(), (uint32_t)FIRST_PART.size(), nullptr, 0);
  // A small second subframe fits a packet.
  const Bytes second = cat({SECOND_SYNC, SYNC_SEGMENT_2, segment(7, {0x42}), {0x00}, END_SYNC});
  // This call holds no first sync word, so the first subframe from the call above is kept and the
  // frame now has both.
  frame.Parse8Bit(second.data(), (uint32_t)second.size(), nullptr, 0);

  ByteArray first_packet, second_packet;
  first_packet.Append(END_SYNC.data(), 2);  // a packet appended after other bytes
  frame.ConstructST2020(&first_packet, 0x01, true);
  frame.ConstructST2020(&second_packet, 0x02, false);
  EXPECT_EQ(bytes_of(first_packet), cat({END_SYNC, {0x45, 0x01, (uint8_t)FIRST_PART.size()}, FIRST_PART}));
  EXPECT_EQ(bytes_of(second_packet), cat({{0x45, 0x02, (uint8_t)second.size()}, second}));

  bool first = false;
  EXPECT_TRUE(
      RDD6MetadataFrame::GetST2020SubFrameIndex(first_packet.GetBytes() + 2, first_packet.GetSize() - 2, &first));
  EXPECT_TRUE(first);
  // The flag still holds true from the previous call, so the check below shows that the function
  // sets it for a second subframe too.
  EXPECT_TRUE(RDD6MetadataFrame::GetST2020SubFrameIndex(second_packet.GetBytes(), second_packet.GetSize(), &first));
  EXPECT_FALSE(first);

  // The copy's payloads can point into the two packets, which therefore have to outlive the
  // constructing below.
  RDD6MetadataFrame copy;
  copy.ParseST2020(first_packet.GetBytes() + 2, first_packet.GetSize() - 2, second_packet.GetBytes(),
                   second_packet.GetSize());
  ByteArray original_bytes, copy_bytes;
  frame.Construct8Bit(&original_bytes, nullptr);
  copy.Construct8Bit(&copy_bytes, nullptr);
  EXPECT_EQ(bytes_of(copy_bytes), bytes_of(original_bytes));
  EXPECT_TRUE(g_warnings.empty());

  RDD6MetadataFrame empty;
  // Asking for a subframe that the frame does not have is an error of the caller and is reported
  // by a check.
  EXPECT_EQ(failure_of([&] { empty.ConstructST2020(&first_packet, 0x01, true); }),
            "'(first && first_sub_frame) || (!first && second_sub_frame)' check failed");
}

TEST_F(RDD6MetadataFrameTest, SubFrameIndexOfPackets) {
  // A sync word is found after a leading byte, but not behind an end sync word and not when its
  // two bytes are apart. A count of 0 leaves nothing to search.
  struct Case {
    Bytes payload;
    bool result, first;
  } cases[] = {
      {cat({{0x45, 0x01, 4}, {0x00}, FIRST_SYNC, {0x00}}), true, true},
      {cat({{0x45, 0x01, 2}, SECOND_SYNC}), true, false},
      {cat({{0x45, 0x01, 4}, END_SYNC, FIRST_SYNC}), false, false},
      {cat({{0x45, 0x01, 3}, {0xCF, 0x00, 0xFC}}), false, false},
      {{0x45, 0x01, 0x00}, false, false},
  };
  for (const Case &c : cases) {
    bool first = false;
    EXPECT_EQ(RDD6MetadataFrame::GetST2020SubFrameIndex(c.payload.data(), (uint32_t)c.payload.size(), &first),
              c.result);
    // The flag has a meaning just when the function returns true, so it is left unchecked
    // otherwise.
    if (c.result) {
      EXPECT_EQ(first, c.first);
    }
  }
  bool first;
  EXPECT_FALSE(RDD6MetadataFrame::GetST2020SubFrameIndex(nullptr, 0, &first));
}

// The count byte holds at most 255: a longer subframe is refused rather than given a wrapped count.
TEST_F(RDD6MetadataFrameTest, ST2020PacketLimit) {
  // 242 + 13 = 255 still fits the count byte, while 243 + 13 = 256 would wrap to 0. The 13 are
  // sync word 2, sync segment 7, id, size, checksum and the closing 0.
  for (uint32_t payload_size : {242u, 243u}) {  // 13 bytes of subframe around the payload
    SCOPED_TRACE(payload_size);
    Bytes stream = cat({FIRST_SYNC, SYNC_SEGMENT, segment(9, Bytes(payload_size, 0x11)), {0x00}});
    RDD6MetadataFrame frame;
    frame.Parse8Bit(stream.data(), (uint32_t)stream.size(), nullptr, 0);

    ByteArray packet;
    // Bytes already in the array show that a failed call keeps the earlier contents and adds
    // nothing.
    packet.Append(SYNC_SEGMENT.data(), 3);
    std::string failure = failure_of([&] { frame.ConstructST2020(&packet, 0x01, true); });
    if (payload_size == 242) {
      EXPECT_EQ(failure, "(no exception)");
      EXPECT_EQ(packet.GetSize(), 3u + 3 + 255);
      // The count is the third header byte, and the header starts at offset 3.
      EXPECT_EQ(packet.GetBytes()[5], 255);
    } else {
      EXPECT_EQ(failure, "ST-2020 RDD-6 subframe size 256 exceeds the maximum size 255");
      EXPECT_EQ(packet.GetSize(), 3u);
    }
  }

  RDD6MetadataFrame frame;
  frame.first_sub_frame = new RDD6MetadataSubFrame(true);
  // A new segment has size 0, which the size byte cannot express because 0 stands for 256.
  // Constructing it must fail, and again the packet must keep its earlier three bytes.
  frame.first_sub_frame->data_segments.push_back(new RDD6DataSegment());  // no payload
  ByteArray packet;
  packet.Append(SYNC_SEGMENT.data(), 3);
  EXPECT_EQ(failure_of([&] { frame.ConstructST2020(&packet, 0x01, true); }), "'size > 0 && size <= 256' check failed");
  EXPECT_EQ(packet.GetSize(), 3u);
}

// The expected document for FIRST_PART and a small second subframe. Identifiers in the sync
// element are hex, but the frame count and segment ids are decimal: 0x89ab becomes 35243 and 0x80
// becomes 128. The second subframe has an orig_id of 0, so its orig_addr line is absent.
const char RAW_SEGMENT_XML[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<rdd6 xmlns=\"http://www.kesta.tv/kiv/rdd6\">\n"
    "  <first_subframe>\n"
    "    <sync>\n"
    "      <rev_id>0x01</rev_id>\n"
    "      <orig_id>0x23</orig_id>\n"
    "      <orig_addr>0x4567</orig_addr>\n"
    "      <frame_count>35243</frame_count>\n"
    "    </sync>\n"
    "    <segment id=\"9\">01ab</segment>\n"
    "    <segment id=\"128\">55</segment>\n"
    "  </first_subframe>\n"
    "  <second_subframe>\n"
    "    <sync>\n"
    "      <rev_id>0x02</rev_id>\n"
    "      <orig_id>0x00</orig_id>\n"
    "      <frame_count>65535</frame_count>\n"
    "    </sync>\n"
    "    <segment id=\"7\">42</segment>\n"
    "  </second_subframe>\n"
    "</rdd6>\n";

TEST_F(RDD6MetadataFrameTest, XMLOfRawSegments) {
  const Bytes second = cat({SECOND_SYNC, SYNC_SEGMENT_2, segment(7, {0x42}), {0x00}, END_SYNC});
  RDD6MetadataFrame frame;
  frame.Parse8Bit(FIRST_PART.data(), (uint32_t)FIRST_PART.size(), second.data(), (uint32_t)second.size());

  std::string filename = kiv_test::TempPath("rdd6.xml");
  ASSERT_TRUE(frame.UnparseXML(filename));
  Bytes text = kiv_test::ReadFileBytes(filename);
  EXPECT_EQ(std::string(text.begin(), text.end()), RAW_SEGMENT_XML);

  // Read back, the document gives the same segments and the same document; sync_spare, and
  // orig_addr beside an orig_id of 0, are not part of the form.
  RDD6MetadataFrame read;
  // No warning is allowed here either, as the list is checked at the end of the test.
  ASSERT_TRUE(read.ParseXML(filename));
  ASSERT_TRUE(read.first_sub_frame && read.second_sub_frame);
  EXPECT_EQ(read.first_sub_frame->sync_spare, 0);
  EXPECT_EQ(read.second_sub_frame->orig_addr, 0);
  // Puts back the two values that the document does not carry; without this the byte comparison
  // below would fail on them.
  read.first_sub_frame->sync_spare = frame.first_sub_frame->sync_spare;
  read.second_sub_frame->orig_addr = frame.second_sub_frame->orig_addr;
  ByteArray original_bytes, read_bytes;
  frame.Construct8Bit(&original_bytes, nullptr);
  read.Construct8Bit(&read_bytes, nullptr);
  EXPECT_EQ(bytes_of(read_bytes), bytes_of(original_bytes));
  std::string rewritten = kiv_test::TempPath("rdd6_rewritten.xml");
  ASSERT_TRUE(read.UnparseXML(rewritten));
  text = kiv_test::ReadFileBytes(rewritten);
  EXPECT_EQ(std::string(text.begin(), text.end()), RAW_SEGMENT_XML);
  EXPECT_TRUE(g_warnings.empty());

  // Failures give false: a file that cannot be opened, a writer that has written its document.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(frame.UnparseXML(kiv_test::TempPath("missing/rdd6.xml")));
  FILE *file = tmpfile();
  // Stops the test if no temporary file could be created, before the null pointer reaches the
  // writer.
  ASSERT_TRUE(file);
  XMLWriter writer(file);
  EXPECT_TRUE(frame.UnparseXML(&writer));
  // A writer can hold one document, so a second root through the same writer must be turned into a
  // false result.
  EXPECT_FALSE(frame.UnparseXML(&writer));
  // Ends the capture begun above; the text itself is not checked.
  testing::internal::GetCapturedStderr();
}

// Walks the table that describes the sync element and passes each value through its text form, so
// an entry with a mismatched getter, setter or coding shows up.
TEST_F(RDD6MetadataFrameTest, SyncElementTableReadsWhatItWrites) {
  RDD6MetadataSubFrame written(true), read(true);
  written.rev_id = 0x0f;
  written.orig_id = 0xfe;
  written.orig_addr = 0xabcd;
  written.frame_count = 65535;
  // Starts from a different value, so that the 0xfe expected below has to come from the parsed
  // text.
  read.orig_id = 0;
  // The table ends with an entry whose name is null.
  for (const RDD6XMLItem<RDD6MetadataSubFrame> *item = RDD6MetadataSubFrame::SYNC_XML_ITEMS; item->name; item++) {
    std::string text = unparse_xml_value(item->coding, nullptr, item->name, item->get(written));
    const RDD6XMLItem<RDD6MetadataSubFrame> *found = find_xml_item(RDD6MetadataSubFrame::SYNC_XML_ITEMS, item->name);
    // Finding the same entry again shows that no earlier entry has the same name.
    ASSERT_EQ(found, item);
    parse_xml_item(*found, &read, text);
  }
  EXPECT_EQ(read.rev_id, 0x0f);
  EXPECT_EQ(read.orig_id, 0xfe);
  EXPECT_EQ(read.orig_addr, 0xabcd);
  EXPECT_EQ(read.frame_count, 65535);
  EXPECT_EQ(find_xml_item(RDD6MetadataSubFrame::SYNC_XML_ITEMS, "sync_spare"), nullptr);
  // The table's first entry is rev_id, read as a hex byte, and 0x100 is one more than a byte can
  // hold.
  EXPECT_EQ(failure_of([&] { parse_xml_item(*RDD6MetadataSubFrame::SYNC_XML_ITEMS, &read, "0x100"); }),
            "Failed to parse hex uint8 value '0x100' for 'rev_id'");
}

// A Dolby E complete payload for "5.1+2" (2 programs, 8 channels): 314 bits in 40 bytes.
Bytes dolby_e_complete(uint64_t smpte_time_code, uint8_t char_1, uint8_t char_2) {
  ByteArray bytes;
  PutBitBuffer buffer(&bytes);
  // The top six bits are the program configuration, and 0 is "5.1+2". Fields are packed without
  // alignment, most significant bit first.
  buffer.PutBits(6, (uint8_t)0);
  buffer.PutBits(4, (uint8_t)3);
  buffer.PutBits(12, (int16_t)-5);
  buffer.PutBits(64, smpte_time_code);
  buffer.PutBits(8, (uint8_t)0xA5);
  // The first text character starts at bit 94, after 6 + 4 + 12 + 64 + 8 bits. Each program then
  // takes ten bits, eight for the character and two for the field behind it.
  buffer.PutBits(8, char_1);
  buffer.PutBits(2, (uint8_t)3);
  buffer.PutBits(8, char_2);
  buffer.PutBits(2, (uint8_t)1);
  for (int c = 0; c < 8; c++) buffer.PutBits(5, (uint8_t)(c + 3));
  // Each 20-bit value has 0x3C0 in its upper ten bits and the channel number in its lower ten, so
  // that values of different channels cannot be confused. Six unused bits fill the last byte.
  for (int c = 0; c < 8; c++) buffer.PutBits(20, (uint32_t)(0x3C0 * 1024 + c));
  return bytes_of(bytes);
}

TEST_F(RDD6MetadataFrameTest, DescriptionTextChars) {
  const Bytes stream = cat({FIRST_SYNC,
                            SYNC_SEGMENT,
                            segment(9, {0x01}),
                            segment(1, dolby_e_complete(0x0010002000300004, 0x02, 'Q')),
                            {0x00}});
  RDD6MetadataFrame frame;
  frame.Parse8Bit(stream.data(), (uint32_t)stream.size(), nullptr, 0);
  ASSERT_EQ(payload_of(frame.first_sub_frame->data_segments[1]).size(), 40u);

  // Three entries for two programs: the call must resize the list as well as overwrite it.
  std::vector<uint8_t> chars = {9, 9, 9};
  frame.GetDescriptionTextChars(&chars);
  EXPECT_EQ(chars, std::vector<uint8_t>({0x02, 'Q'}));

  // The literals are split after \x02 because a hex escape takes in all hex digits that follow, so
  // "\x02AB" would not be three characters.
  frame.SetCumulativeDescriptionTextChars(
      {"x\x02"
       "AB\x03z",
       "no start",
       "\x02"
       "A\x80"
       "B",
       "\x02"});
  const RDD6DataSegment *segment = frame.first_sub_frame->data_segments[1];
  // Text counts from after the 0x02 up to a 0x03, a byte such as 0x80, or the end. Without a 0x02
  // the result is empty, and so are the entries beyond the four that were passed.
  const char *expected[8] = {"AB", "", "A", "", "", "", "", ""};
  for (int i = 0; i < 8; i++) EXPECT_EQ(segment->cumulative_description_text[i], expected[i]) << i;

  EXPECT_EQ(failure_of([&] { frame.SetCumulativeDescriptionTextChars(std::vector<std::string>(9)); }),
            "'cumulative_desc_chars.size() <= 8' assertion failed");
  // Segment 0 has id 9, and the text belongs to Dolby E complete segments alone.
  EXPECT_EQ(failure_of([&] { frame.first_sub_frame->data_segments[0]->SetCumulativeDescriptionTextChars({}); }),
            "'id == DS_DOLBY_E_COMPLETE' assertion failed");

  // A frame without a Dolby E complete segment is left alone.
  RDD6MetadataFrame raw_only;
  raw_only.Parse8Bit(FIRST_PART.data(), (uint32_t)FIRST_PART.size(), nullptr, 0);
  chars = {7};
  raw_only.GetDescriptionTextChars(&chars);
  raw_only.SetCumulativeDescriptionTextChars(
      {"\x02"
       "A"});
  EXPECT_EQ(chars, std::vector<uint8_t>({7}));

  // Characters beyond a short payload keep their values; a bad configuration fails.
  const uint8_t short_payload[] = {0x00, 0x00};
  chars = {5, 6};
  // Two zero bytes name configuration 0 with two programs, but hold none of the bits where the
  // characters would be. The values already in the list therefore stay.
  RDD6DolbyEComplete::GetDescriptionTextChars(short_payload, 2, &chars);
  EXPECT_EQ(chars, std::vector<uint8_t>({5, 6}));
  // Shifts 24 into the top six bits of the byte, where the configuration is stored.
  const uint8_t config_24[] = {24 << 2};
  EXPECT_EQ(failure_of([&] { RDD6DolbyEComplete::GetDescriptionTextChars(config_24, 1, &chars); }),
            "Invalid program config 24");
  // With no bytes at all even the six configuration bits are missing, which fails, unlike
  // characters that are missing further on.
  EXPECT_EQ(failure_of([&] { RDD6DolbyEComplete::GetDescriptionTextChars(config_24, 0, &chars); }),
            "Insufficient payload data in RDD6 data segment with id 1");
}

// Each frame carries one character per program: 0x02, the text, 0x03, and then again from the
// start. "ab" thus repeats after four frames, while an empty text gives 0 in each frame.
TEST(RDD6MetadataSequenceTest, TextCyclesAndFrameCountWraps) {
  RDD6MetadataSequence sequence;
  // The highest 16-bit count, so the first step has to wrap to 0.
  sequence.frame_count = 0xFFFF;
  sequence.AppendDescriptionText("ab");
  sequence.AppendDescriptionText("");
  const std::vector<std::vector<uint8_t>> expected = {{0x02, 0}, {'a', 0}, {'b', 0}, {0x03, 0}, {0x02, 0}, {'a', 0}};
  const uint16_t expected_counts[] = {0xFFFF, 0, 1, 2, 3, 4};
  for (size_t i = 0; i < expected.size(); i++) {
    // The characters are read for the current frame before the sequence moves on.
    EXPECT_EQ(sequence.GetDescriptionTextChars(), expected[i]) << i;
    EXPECT_EQ(sequence.frame_count, expected_counts[i]);
    sequence.UpdateForNextStaticFrame();
  }

  // Two texts are present already, so six more reach the limit of eight, one for each possible
  // program.
  for (int i = 0; i < 6; i++) sequence.AppendDescriptionText("x");
  EXPECT_EQ(failure_of([&] { sequence.AppendDescriptionText("x"); }), "'description_text.size() < 8' assertion failed");
  sequence.Clear();
  EXPECT_TRUE(sequence.description_text.empty());
  EXPECT_EQ(sequence.frame_count, 0);
}

TEST_F(RDD6MetadataFrameTest, StaticFrames) {
  // Puts 0x3F in the hours group and 0 in the others. The static update writes this in place of
  // the old time code.
  const uint64_t NO_TIME_CODE = UINT64_C(0x3F) << 48;
  // With all bits set, each bit that the update clears can be seen.
  const Bytes dolby_digital(16, 0xFF);
  const Bytes stream = cat({FIRST_SYNC,
                            SYNC_SEGMENT,
                            segment(1, dolby_e_complete(0x0010002000300004, 'x', 'y')),
                            segment(5, dolby_digital),
                            segment(9, {0x01, 0xAB}),
                            {0x00},
                            SECOND_SYNC,
                            SYNC_SEGMENT_2,
                            segment(5, dolby_digital),
                            {0x00},
                            END_SYNC});
  RDD6MetadataFrame frame;
  frame.Parse8Bit(stream.data(), (uint32_t)stream.size(), nullptr, 0);

  RDD6MetadataSequence sequence;
  {
    RDD6MetadataFrame unbuffered;
    unbuffered.Parse8Bit(stream.data(), (uint32_t)stream.size(), nullptr, 0);
    // The update rewrites payload bytes, so it insists on payloads that the segments hold
    // themselves; otherwise it would write into the caller's stream.
    EXPECT_EQ(failure_of([&] { unbuffered.UpdateStaticFrame(&sequence); }),
              "'payload_buffer.GetSize() > 0 && payload_buffer.GetBytes() == payload' check failed");
  }
  frame.BufferPayloads();

  frame.SetCumulativeDescriptionTextChars(
      {"\x02"
       "hi\x03",
       "\x02"
       "abc"});
  // Takes the frame count from the first subframe and the texts from the cumulative strings, with
  // the 0x02 and 0x03 marks already removed.
  frame.InitStaticSequence(&sequence);
  EXPECT_EQ(sequence.start_frame_count, 0x89ab);
  EXPECT_EQ(sequence.frame_count, 0x89ab);
  ASSERT_EQ(sequence.description_text.size(), 2u);
  EXPECT_EQ(sequence.description_text[0].text, "hi");
  EXPECT_EQ(sequence.description_text[1].text, "abc");

  sequence.UpdateForNextStaticFrame();
  // After two steps the sequence is at the third character of each cycle: 0x02, 'h', 'i' and 0x02,
  // 'a', 'b'. The count has gone from 0x89ab to 0x89ad.
  sequence.UpdateForNextStaticFrame();
  RDD6MetadataSubFrame *first = frame.first_sub_frame;
  // Entry 5 lies beyond the two programs, and the update for XML must clear it rather than let it
  // reach the document.
  first->data_segments[0]->cumulative_description_text[5] = "stale";
  frame.UpdateStaticFrameForXML(&sequence);

  const RDD6DataSegment *dolby_e = first->data_segments[0];
  EXPECT_EQ(payload_of(dolby_e), dolby_e_complete(NO_TIME_CODE, 'i', 'b'));
  // The payload has changed, so the stored checksum must have been computed again.
  EXPECT_EQ(dolby_e->checksum, checksum_of(payload_of(dolby_e)));
  EXPECT_EQ(dolby_e->cumulative_description_text[1], "abc");
  EXPECT_EQ(dolby_e->cumulative_description_text[5], "");
  // The Dolby Digital time code bits, 47 to 76, are cleared.
  const Bytes cleared = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x00,
                         0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // Bit 47 is the last of byte 5, hence 0xFE, and bit 76 leaves the low three bits of byte 9,
  // hence 0x07. The 30 bits are two flags and two AC-3 time code halves of 14 bits each.
  EXPECT_EQ(payload_of(first->data_segments[1]), cleared);
  EXPECT_EQ(first->data_segments[1]->checksum, checksum_of(cleared));
  EXPECT_EQ(payload_of(frame.second_sub_frame->data_segments[0]), cleared);
  EXPECT_EQ(payload_of(first->data_segments[2]), Bytes({0x01, 0xAB}));
  EXPECT_EQ(first->frame_count, 0x89ad);
  // The second subframe takes the sequence's count, whatever its own was before, here 0xffff.
  EXPECT_EQ(frame.second_sub_frame->frame_count, 0x89ad);

  // Without a first subframe the counts come from the second.
  frame.Parse8Bit(nullptr, 0, SECOND_PART.data(), (uint32_t)SECOND_PART.size());
  delete frame.first_sub_frame;
  // The pointer must be cleared after the delete, or the frame would go on using the freed
  // subframe.
  frame.first_sub_frame = nullptr;
  frame.InitStaticSequence(&sequence);
  EXPECT_EQ(sequence.frame_count, 0xffff);
  // SECOND_PART has no Dolby E segment, so the texts left from the earlier use must be gone.
  EXPECT_TRUE(sequence.description_text.empty());
}

// A payload too short for the bits that a static update writes fails cleanly.
TEST_F(RDD6MetadataFrameTest, StaticUpdateOfShortPayloads) {
  for (uint8_t id : {(uint8_t)1, (uint8_t)5}) {
    SCOPED_TRACE((int)id);
    const Bytes stream = cat({FIRST_SYNC, SYNC_SEGMENT, segment(id, {0x00, 0x00}), {0x00}});
    RDD6MetadataFrame frame;
    frame.Parse8Bit(stream.data(), (uint32_t)stream.size(), nullptr, 0);
    // Without this the update would fail on the buffering check and the short payload would not be
    // reached.
    frame.BufferPayloads();
    RDD6MetadataSequence sequence;
    sequence.AppendDescriptionText("a");
    // Two texts match the two programs of configuration 0, which the zero payload of the Dolby E
    // case names.
    sequence.AppendDescriptionText("b");
    EXPECT_NE(failure_of([&] { frame.UpdateStaticFrame(&sequence); }), "(no exception)");
    // The update must fail before it changes a byte, so no half-written payload is left behind.
    EXPECT_EQ(payload_of(frame.first_sub_frame->data_segments[0]), Bytes({0x00, 0x00}));
  }
}

}  // namespace
