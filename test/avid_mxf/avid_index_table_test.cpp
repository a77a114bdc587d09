/*
 * Checks an index table mostly through its serialised form: entries go in with AddIndexEntry,
 * WriteTable puts them into a temporary file behind a footer partition, and ParseSegments finds
 * the segments again in the raw bytes. The first two tests compare coded entries and the places
 * where segments are cut. The third stays in memory and checks gap filling, pending counts and
 * position assertions. Parsed segments point into the byte vector, so a test must keep that vector
 * alive and unchanged while it reads them.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/Partition.h"
#include "src/avid_mxf/AvidIndexTable.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using kiv::AvidIndexTable;
using kiv_test::failure_of;

namespace {

typedef std::vector<unsigned char> Bytes;

const unsigned char SEGMENT_KEY[16] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x53, 0x01, 0x01,
                                       0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00};

// One parsed index segment. A field whose tag does not occur in the set stays zero, and entries
// then stays null. array_local_length is the 16-bit length as stored, which can differ from the
// real array size.
struct Segment {
  int64_t start;
  int64_t duration;
  uint32_t array_local_length;
  uint32_t num_entries;
  uint32_t entry_length;
  const unsigned char *entries;
};

// Shifts in one byte at a time, so 0x01 0x02 gives 258. A size above 8 would push the leading
// bytes out of the result.
uint64_t BigEndian(const unsigned char *p, int size) {
  uint64_t value = 0;
  for (int i = 0; i < size; i++) value = (value << 8) | p[i];
  return value;
}

// The segments in the bytes (pointing into them), each read from its local set items (a length of 0xFFFF on the
// entry array is taken as "up to the end of the set", which is how Avid writes long arrays).
std::vector<Segment> ParseSegments(const Bytes &bytes) {
  std::vector<Segment> segments;
  // The bound leaves at least one byte behind the key for the length. Adding 16 to pos, rather
  // than taking it from the size, keeps inputs shorter than a key from wrapping round.
  for (size_t pos = 0; pos + 16 < bytes.size(); pos++) {
    if (memcmp(&bytes[pos], SEGMENT_KEY, 16) != 0) continue;
    size_t p = pos + 16;
    // With the top bit set, the low seven bits count the length bytes that follow: 83 00 01 00
    // gives llen 4 and len 256. Otherwise the byte is the length itself.
    int llen = (bytes[p] & 0x80) ? 1 + (bytes[p] & 0x7f) : 1;
    uint64_t len = (bytes[p] & 0x80) ? BigEndian(&bytes[p + 1], llen - 1) : bytes[p];
    p += llen;
    size_t set_end = p + len;
    Segment segment = {};
    while (p + 4 <= set_end) {
      uint16_t tag = static_cast<uint16_t>(BigEndian(&bytes[p], 2));
      uint32_t item_len = static_cast<uint32_t>(BigEndian(&bytes[p + 2], 2));
      const unsigned char *value = &bytes[p + 4];
      if (tag == 0x3f0c) segment.start = static_cast<int64_t>(BigEndian(value, 8));
      if (tag == 0x3f0d) segment.duration = static_cast<int64_t>(BigEndian(value, 8));
      if (tag == 0x3f0a) {
        segment.array_local_length = item_len;
        segment.num_entries = static_cast<uint32_t>(BigEndian(value, 4));
        segment.entry_length = static_cast<uint32_t>(BigEndian(value + 4, 4));
        segment.entries = value + 8;
        // The stored length cannot step over a long array, so the step is worked out from the
        // entry count: 5958 entries of 11 bytes need 8 + 65538 = 65546, more than 16 bits hold.
        // For shorter arrays it equals the stored length.
        item_len = static_cast<uint32_t>(8 + static_cast<uint64_t>(segment.num_entries) * segment.entry_length);
      }
      p += 4 + item_len;
    }
    segments.push_back(segment);
    // The loop's own increment then lands on set_end, so the search resumes right behind this set
    // and never matches a key inside its values.
    pos = set_end - 1;
  }
  return segments;
}

Bytes WriteTable(const std::string &name, AvidIndexTable *table) {
  std::string path = kiv_test::TempPath(name);
  {
    // The block destroys the file object before the path is read back below.
    std::unique_ptr<klvobj::File> file(klvobj::File::openNew(path));
    klvobj::Partition *partition = file->createPartition();
    partition->setKey(&g_ClosedComplete_Footer_pp_key);
    partition->setKagSize(1);
    partition->write(file.get());
    table->WriteVBEIndexTable(file.get(), partition);
  }
  return kiv_test::ReadFileBytes(path);
}

// A coded entry is the doubled temporal offset, the doubled key frame offset, the flags cut down
// to 0x80, then the stream offset in eight big-endian bytes. So -1 becomes 0xfe and -2 becomes
// 0xfc, while 64 and -64 both end up as 0x80, the ends of what a byte can take once doubled.
TEST(AvidIndexTableTest, EntryCodingDoublesOffsetsAndKeepsTheKeyFrameFlag) {
  struct Case {
    int8_t temporal_offset, key_frame_offset;
    uint8_t flags;
    int64_t stream_offset;
    unsigned char expected[11];
  };
  const Case cases[] = {
      {-1, 0, 0xc0, 0x0102030405060708, {0xfe, 0x00, 0x80, 1, 2, 3, 4, 5, 6, 7, 8}},
      {64, -64, 0x33, 0, {0x80, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, -2, 0x80, 0x100000000, {0x02, 0xfc, 0x80, 0, 0, 0, 1, 0, 0, 0, 0}},
  };
  AvidIndexTable table(2, 1, {25, 1});
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    const Case &c = cases[i];
    table.AddIndexEntry(static_cast<int64_t>(i), c.temporal_offset, c.key_frame_offset, c.flags, c.stream_offset, true,
                        false);
  }
  Bytes bytes = WriteTable("coding.mxf", &table);
  std::vector<Segment> segments = ParseSegments(bytes);
  ASSERT_EQ(1u, segments.size());
  EXPECT_EQ(0, segments[0].start);
  EXPECT_EQ(3, segments[0].duration);
  EXPECT_EQ(3u, segments[0].num_entries);
  ASSERT_EQ(11u, segments[0].entry_length);
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    EXPECT_EQ(0, memcmp(cases[i].expected, segments[0].entries + 11 * i, 11)) << "case " << i;

  // the table keeps the values it was given
  EXPECT_EQ(64, table.GetIndexEntry(1).temporal_offset);
  EXPECT_EQ(0x33, table.GetIndexEntry(1).flags);
}

// A segment holds at most 5957 entries, as 8 + 5957 * 11 is exactly 65535. When more remain, the
// cut goes to the latest permitted start within that reach, or to the limit itself if there is
// none. In cut_back.mxf that is 5000, not 12; in three.mxf entry 6000 is out of reach from 0, so
// the first cut falls at 3000.
TEST(AvidIndexTableTest, SegmentsAreCutBeforeAnEntryThatMayStartOne) {
  struct Case {
    const char *name;
    size_t num_entries;
    std::vector<size_t> starts;  // entries that may start a segment (0 always may)
    std::vector<int64_t> expected_starts;
  };
  const Case cases[] = {
      {"one_full.mxf", 5957, {}, {0}},
      {"cut_at_end.mxf", 5958, {}, {0, 5957}},
      {"cut_back.mxf", 5958, {12, 5000}, {0, 5000}},
      {"cut_at_last.mxf", 5958, {5957}, {0, 5957}},
      {"three.mxf", 12000, {3000, 6000, 9000}, {0, 3000, 6000, 9000}},
  };
  for (const Case &c : cases) {
    AvidIndexTable table(2, 1, {25, 1});
    for (size_t i = 0; i < c.num_entries; i++) {
      bool can_start = i == 0;
      for (size_t s : c.starts) can_start = can_start || s == i;
      table.AddIndexEntry(static_cast<int64_t>(i), 0, 0, 0x80, static_cast<int64_t>(i) * 1000, can_start, false);
    }
    Bytes bytes = WriteTable(c.name, &table);
    std::vector<Segment> segments = ParseSegments(bytes);
    ASSERT_EQ(c.expected_starts.size(), segments.size()) << c.name;
    int64_t total = 0;
    for (size_t i = 0; i < segments.size(); i++) {
      EXPECT_EQ(c.expected_starts[i], segments[i].start) << c.name;
      EXPECT_EQ(segments[i].duration, static_cast<int64_t>(segments[i].num_entries)) << c.name;
      uint64_t array_len = 8 + static_cast<uint64_t>(segments[i].num_entries) * 11;
      // 5000 entries store their true length, 55008. A full segment stores 65535, where true
      // length and 0xffff marker coincide.
      EXPECT_EQ(array_len > 0xffff ? 0xffffu : array_len, segments[i].array_local_length) << c.name;
      // every segment's first entry is the one of its position
      EXPECT_EQ(static_cast<uint64_t>(segments[i].start) * 1000, BigEndian(segments[i].entries + 3, 8)) << c.name;
      total += segments[i].duration;
    }
    EXPECT_EQ(static_cast<int64_t>(c.num_entries), total) << c.name;
  }
}

TEST(AvidIndexTableTest, GapsUpdatesAndPositionChecks) {
  AvidIndexTable table(2, 1, {25, 1});
  table.AddIndexEntry(0, 0, 0, 0x80, 0, true, false);
  table.AddIndexEntry(2, 0, 0, 0x22, 500, false, true);
  table.AddIndexEntry(5, 1, 2, 0x80, 900, false, true);
  ASSERT_EQ(6u, table.GetNumIndexEntries());
  // Adding position 2 to a table of one entry fills in 1, and adding 5 fills in 3 and 4. Fillers
  // are all zero but may start a segment.
  for (size_t gap : {1u, 3u, 4u}) {
    const kiv::AvidIndexEntry &entry = table.GetIndexEntry(gap);
    EXPECT_EQ(0, entry.stream_offset);
    EXPECT_EQ(0, entry.temporal_offset);
    EXPECT_EQ(0, entry.key_frame_offset);
    EXPECT_EQ(0, entry.flags);
    EXPECT_TRUE(entry.can_start_segment);
  }
  // Entries 2 and 5 were added with the last argument true; the fillers do not count as pending.
  EXPECT_EQ(2u, table.GetNumPendingEntries());

  // An update replaces the offsets and flags and settles the pending entry, but leaves the stream
  // offset and the segment start permission as they were added.
  table.UpdateIndexEntry(2, -1, -2, 0x33);
  const kiv::AvidIndexEntry &updated = table.GetIndexEntry(2);
  EXPECT_EQ(-1, updated.temporal_offset);
  EXPECT_EQ(-2, updated.key_frame_offset);
  EXPECT_EQ(0x33, updated.flags);
  EXPECT_EQ(500, updated.stream_offset);
  EXPECT_FALSE(updated.can_start_segment);
  EXPECT_EQ(1u, table.GetNumPendingEntries());

  // Position 3 exists already as a filler, and a filler cannot be added over: new positions must
  // be at or past the current size of 6.
  EXPECT_NE(std::string::npos, failure_of([&] {
                                 table.AddIndexEntry(3, 0, 0, 0, 0, true, false);
                               }).find("'index_pos >= mIndexEntries.size()' assertion failed"));
  EXPECT_NE(std::string::npos,
            failure_of([&] { table.UpdateIndexEntry(6, 0, 0, 0); }).find("'index_pos < mIndexEntries.size()'"));
  EXPECT_NE(std::string::npos, failure_of([&] { table.UpdateIndexEntry(-1, 0, 0, 0); }).find("'position >= 0'"));
}

}  // namespace
