#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/rdd9_mxf/RDD9ContentPackage.h"
#include "src/rdd9_mxf/RDD9IndexTable.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::ForEachKL;
using kiv_test::Hex;
using kiv_test::MemoryMXFFile;
using kiv_test::ReadSegments;

namespace {

const mxfRational k25 = {25, 1};

struct SegmentBytes {
  int64_t start;     // file offset of the key
  int64_t end;       // file offset after the value
  Bytes entries;     // the index entry array
  int64_t duration;  // IndexDuration
  int64_t start_position;
};

// The index table segments in the bytes with where they lie and their raw entry arrays.
std::vector<SegmentBytes> ReadSegmentBytes(const Bytes &bytes, uint32_t entry_size) {
  std::vector<SegmentBytes> segments;
  int64_t key_start = 0;
  ForEachKL(bytes, [&](klvobj::File *file, const mxfKey &key, uint64_t len) {
    int64_t value_start = file->tell();
    if (klvobj::IndexTableSegment::isIndexTableSegment(&key)) {
      std::unique_ptr<klvobj::IndexTableSegment> segment(klvobj::IndexTableSegment::read(file, len));
      SegmentBytes s;
      s.start = key_start;
      s.end = value_start + (int64_t)len;
      s.duration = segment->getIndexDuration();
      s.start_position = segment->getIndexStartPosition();
      size_t size = (size_t)(s.duration * entry_size);
      s.entries.assign(bytes.begin() + s.end - size, bytes.begin() + s.end);
      segments.push_back(s);
    }
    file->seek(value_start + (int64_t)len, SEEK_SET);
    key_start = value_start + (int64_t)len;
  });
  return segments;
}

// System item, picture and sound as the writer registers them.
struct Table {
  explicit Table(bool repeat) : table(1, 2, k25, repeat) {
    table.RegisterSoundTrackElement(2);
    table.RegisterPictureTrackElement(1);
    table.RegisterSystemItem();
    table.PrepareWrite();
  }
  // A content package whose picture entry was cached first.
  void Index(int64_t position, bool gop_start, uint32_t picture_size = 1024) {
    table.AddIndexEntry(1, position, 0, 0, gop_start ? 0xc0 : 0x22, gop_start);
    table.UpdateIndex(512 + picture_size + 4096, {512, picture_size, 4096});
  }

  RDD9IndexTable table;
};

}  // namespace

// Picture and two sound tracks through the content package manager: the delta entries, 15-byte
// entries and the one slice offset after the picture.
TEST(RDD9IndexTableTest, DeltaEntriesAndSliceOffsets) {
  MemoryMXFFile file;
  RDD9IndexTable table(1, 2, k25, false);
  RDD9ContentPackageManager manager(file.get(), &table, k25);
  const mxfKey picture_key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                              0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};
  manager.RegisterPictureTrackElement(0, picture_key);
  table.RegisterPictureTrackElement(0);
  for (uint32_t track_index : {1u, 2u}) {
    mxfKey key = picture_key;
    key.octet12 = 0x16;
    key.octet15 = (uint8_t)track_index;
    manager.RegisterSoundTrackElement(track_index, key, {1920}, 2);
    table.RegisterSoundTrackElement(track_index);
  }
  manager.PrepareWrite();
  table.PrepareWrite();
  EXPECT_EQ(15u, table.GetIndexEntrySize());

  const std::vector<uint32_t> picture_sizes = {1000, 3000};
  std::vector<uint8_t> data(4096, 0);
  for (size_t i = 0; i < picture_sizes.size(); i++) {
    table.AddIndexEntry(0, (int64_t)i, (int8_t)i, 0, 0xc0, true);
    manager.WriteSamples(0, data.data(), picture_sizes[i], 1);
    manager.WriteSamples(1, data.data(), 3840, 1920);
    manager.WriteSamples(2, data.data(), 3840, 1920);
    manager.WriteNextContentPackage();
  }

  const std::vector<RDD9DeltaEntry> &deltas = table.GetDeltaEntries();
  ASSERT_EQ(4u, deltas.size());
  const int expected[4][3] = {{0, 0, 0}, {-1, 0, 512}, {0, 1, 0}, {0, 1, 4096}};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(expected[i][0], deltas[i].pos_table_index);
    EXPECT_EQ(expected[i][1], deltas[i].slice);
    EXPECT_EQ((uint32_t)expected[i][2], deltas[i].element_delta);
  }

  MemoryMXFFile index_file;
  klvobj::Partition *footer = index_file.WritePartition(&g_ClosedComplete_Footer_pp_key, 512);
  table.WriteSegments(index_file.get(), footer);
  std::vector<SegmentBytes> segments = ReadSegmentBytes(index_file.bytes(), 15);
  ASSERT_EQ(1u, segments.size());
  // 1000 + 20 bytes leave 4 to the KAG, too few for a fill item: the picture takes 1536.
  EXPECT_EQ(Hex("00 00 c0  00 00 00 00 00 00 00 00  00 00 08 00"
                "01 00 c0  00 00 00 00 00 00 28 00  00 00 0e 00"),
            segments[0].entries);
  EXPECT_EQ(0, (int)(index_file.bytes().size() % 512));
}

// Segments close near 65000 bytes of entries, at a GOP start once within 15 entries of it;
// later segments take at least the first one's room, and the footer repeats every segment.
TEST(RDD9IndexTableTest, SegmentsCutAndRepeated) {
  struct Case {
    int gop_size;  // 0: no GOP start after the first
    int64_t first_duration;
  };
  const Case cases[] = {{12, 4320}, {0, 4334}, {1, 4319}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.gop_size);
    Table t(true);
    for (int64_t position = 0; position < 5000; position++)
      t.Index(position, c.gop_size ? position % c.gop_size == 0 : position == 0);

    MemoryMXFFile file;
    klvobj::Partition *body = file.WritePartition(&g_OpenComplete_Body_pp_key, 512);
    t.table.WriteSegments(file.get(), body);
    EXPECT_TRUE(t.table.HaveWrittenSegments());
    for (int64_t position = 5000; position < 5010; position++) t.Index(position, true);
    int64_t body_end = (int64_t)file.bytes().size();
    klvobj::Partition *footer = file.WritePartition(&g_ClosedComplete_Footer_pp_key, 512);
    t.table.WriteSegments(file.get(), footer);
    EXPECT_FALSE(t.table.HaveWrittenSegments());

    std::vector<SegmentBytes> segments = ReadSegmentBytes(file.bytes(), 15);
    ASSERT_EQ(5u, segments.size());
    const int64_t starts[5] = {0, c.first_duration, 0, c.first_duration, 5000};
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(starts[i], segments[i].start_position);
    EXPECT_EQ(c.first_duration, segments[0].duration);
    EXPECT_LE(segments[0].entries.size(), 64999u + 15);
    EXPECT_LT(segments[1].start, body_end);
    // Each later segment with its fill takes at least the first one's bytes.
    int64_t first_size = segments[0].end - segments[0].start;
    for (size_t i = 1; i < segments.size(); i++) {
      int64_t next = i + 1 < segments.size() ? segments[i + 1].start : (int64_t)file.bytes().size();
      if (segments[i].start < body_end && next > body_end) next = body_end;
      EXPECT_GE(next - segments[i].start, first_size) << i;
    }
  }
}

// An update reaches the cached entry or the entry bytes of a segment not yet written; one for a
// written segment is ignored with a warning.
TEST(RDD9IndexTableTest, TemporalOffsetUpdates) {
  Table t(false);
  t.Index(0, true);
  t.table.AddIndexEntry(1, 1, 0, -1, 0x22, false);
  t.table.UpdateIndexEntry(1, 1, 2);  // cached
  t.table.UpdateIndex(512 + 1024 + 4096, {512, 1024, 4096});
  t.table.UpdateIndexEntry(1, 0, -1);  // in the current segment

  MemoryMXFFile file;
  klvobj::Partition *body = file.WritePartition(&g_OpenComplete_Body_pp_key, 512);
  t.table.WriteSegments(file.get(), body);
  std::vector<SegmentBytes> segments = ReadSegmentBytes(file.bytes(), 15);
  ASSERT_EQ(1u, segments.size());
  EXPECT_EQ(Hex("ff 00 c0"), Bytes(segments[0].entries.begin(), segments[0].entries.begin() + 3));
  EXPECT_EQ(Hex("02 ff 22"), Bytes(segments[0].entries.begin() + 15, segments[0].entries.begin() + 18));

  t.Index(2, true);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  t.table.UpdateIndexEntry(1, 1, 5);
  std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, log.find("Ignoring temporal offset update for position 1")) << log;
}

TEST(RDD9IndexTableTest, Failures) {
  Table t(false);
  t.Index(0, true);
  EXPECT_EQ("The size of a fixed size element data in content package changed", failure_of([&] {
              t.table.UpdateIndex(512 + 1024 + 2048, {512, 1024, 2048});
            }));

  // A picture far ahead of the content packages.
  Table ahead(false);
  std::string message = failure_of([&] {
    for (int64_t position = 0; position < 300; position++) ahead.table.AddIndexEntry(1, position, 0, 0, 0x80, true);
  });
  EXPECT_NE(std::string::npos, message.find("'mIndexEntryCache.size() <= MAX_CACHE_ENTRIES' check failed")) << message;
}
