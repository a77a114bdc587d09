/*
 * Drives a whole index table: tracks are registered as elements, PrepareWrite fixes the layout,
 * and UpdateIndex then adds edit units whose segments are written to a memory file, parsed back
 * and compared. With constant sizes (CBE) a segment needs just the edit unit size and the delta
 * entries. With variable sizes (VBE) each edit unit also has an entry, which AddIndexEntry must
 * supply before UpdateIndex consumes it. The tests cover both layouts, late updates, the splitting
 * of segments, and which segments go out in the body and again in the footer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "test/support/common/failure_capture.h"
#include "mxf/mxf_index_table.h"
#include "src/mxf_op1a/OP1AIndexTable.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::MemoryMXFFile;
using kiv_test::ReadSegments;

namespace {

typedef std::vector<std::unique_ptr<klvobj::IndexTableSegment>> Segments;

const mxfRational TEST_RATE = {25, 1};

// The table's segments written into a partition of the kind, read back.
Segments WriteAndRead(OP1AIndexTable *table, const mxfKey *pp_key, bool final_duration, Bytes *bytes = nullptr) {
  // A new file for every call means the bytes hold one partition pack and the segments written by
  // this call, nothing from earlier calls on the same table.
  MemoryMXFFile file;
  klvobj::Partition *partition = file.WritePartition(pp_key, 1);
  table->WriteSegments(file.get(), partition, final_duration);
  Bytes written = file.bytes();
  if (bytes) *bytes = written;
  return ReadSegments(written);
}

// A plain value copy of a delta entry, without the list pointer, so that vectors of them can be
// compared with EXPECT_EQ.
struct Delta {
  int8_t pos_table_index;
  uint8_t slice;
  uint32_t element_delta;
  bool operator==(const Delta &o) const {
    return pos_table_index == o.pos_table_index && slice == o.slice && element_delta == o.element_delta;
  }
};

std::ostream &operator<<(std::ostream &out, const Delta &d) {
  // The casts are needed because streams print 8-bit integers as characters.
  return out << "(" << (int)d.pos_table_index << "," << (int)d.slice << "," << d.element_delta << ")";
}

std::vector<Delta> Deltas(const klvobj::IndexTableSegment &segment) {
  std::vector<Delta> result;
  // The entries form a linked list; a null head, as in a segment without delta entries, gives an
  // empty vector.
  for (const MXFDeltaEntry *e = segment.getCIndexTableSegment()->deltaEntryArray; e; e = e->next)
    result.push_back({e->posTableIndex, e->slice, e->elementData});
  return result;
}

std::vector<const MXFIndexEntry *> Entries(const klvobj::IndexTableSegment &segment) {
  // The pointers lead into the segment's own list, so the segment must outlive the result.
  std::vector<const MXFIndexEntry *> result;
  for (const MXFIndexEntry *e = segment.getCIndexTableSegment()->indexEntryArray; e; e = e->next) result.push_back(e);
  return result;
}

TEST(OP1AIndexTableTest, CBEPictureAndSoundGetDeltaEntriesInPackageOrder) {
  OP1AIndexTable table(2, 1, TEST_RATE, false);
  // registered sound first: the package still holds the picture first
  table.RegisterSoundTrackElement(1);
  table.RegisterPictureTrackElement(0, true, false);
  table.PrepareWrite();
  // The sizes are listed in package order, picture before sound, not in the order of registration.
  // Their sum must match the first argument: 1000 + 7680 = 8680.
  for (int i = 0; i < 3; i++) table.UpdateIndex(1000 + 7680, {1000, 7680});

  uint32_t first_size = 0, size = 0;
  table.GetCBEEditUnitSize(&first_size, &size);
  EXPECT_EQ(8680u, first_size);
  EXPECT_EQ(8680u, size);
  EXPECT_TRUE(table.IsCBE());
  EXPECT_EQ(3 * 8680, table.GetStreamOffset());

  Segments segments = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true);
  ASSERT_EQ(1u, segments.size());
  EXPECT_EQ(8680u, segments[0]->getEditUnitByteCount());
  EXPECT_EQ(0, segments[0]->getIndexStartPosition());
  EXPECT_EQ(3, segments[0]->getIndexDuration());
  // Both elements are in slice 0. The picture starts at 0 and the sound right behind its 1000
  // bytes.
  EXPECT_EQ((std::vector<Delta>{{0, 0, 0}, {0, 0, 1000}}), Deltas(*segments[0]));
  // No entries are needed here: with a constant size, edit unit n starts at n * 8680.
  EXPECT_TRUE(Entries(*segments[0]).empty());

  // The element sizes stay fixed after the segments have been written, so one extra picture byte
  // is still refused.
  EXPECT_EQ("Fixed size content package element data size changed", failure_of([&] {
              table.UpdateIndex(8681, {1001, 7680});
            }));
}

TEST(OP1AIndexTableTest, VBEEntriesCarryTheSliceOffsetOfTheElementAfterTheVariableOne) {
  OP1AIndexTable table(2, 1, TEST_RATE, false);
  // Registered in reverse on purpose: the package order is system item, picture, sound, as the
  // sizes passed to UpdateIndex show.
  table.RegisterSoundTrackElement(2);
  table.RegisterPictureTrackElement(1, false, true);
  table.RegisterSystemItem();
  table.PrepareWrite();
  EXPECT_FALSE(table.IsCBE());

  const uint32_t picture_sizes[] = {30000, 9000, 12000};
  const int8_t temporal_offsets[] = {0, 1, -1};
  const uint8_t flags[] = {0xc0, 0x22, 0x33};
  // AddIndexEntry names the picture by its track number 1 and comes first; UpdateIndex then
  // combines the cached entry with the sizes of the same edit unit.
  for (int64_t i = 0; i < 3; i++) {
    table.AddIndexEntry(1, i, temporal_offsets[i], (int8_t)-i, flags[i], true, false);
    table.UpdateIndex(512 + picture_sizes[i] + 7680, {512, picture_sizes[i], 7680});
  }

  Bytes bytes;
  Segments segments = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true, &bytes);
  ASSERT_EQ(1u, segments.size());
  const klvobj::IndexTableSegment &segment = *segments[0];
  // The sound follows a picture of varying size, so its start cannot be given by a fixed delta. It
  // opens slice 1, and the one slice offset makes the entry 11 + 4 = 15 bytes long.
  EXPECT_EQ(1, segment.getSliceCount());
  EXPECT_EQ(15u, mxf_get_index_entry_length(segment.getSliceCount(), segment.getPosTableCount()));
  EXPECT_EQ(0u, segment.getEditUnitByteCount());
  EXPECT_EQ(3, segment.getIndexDuration());
  // system item and picture share slice 0, the reordered picture has a pos table index of -1
  EXPECT_EQ((std::vector<Delta>{{0, 0, 0}, {-1, 0, 512}, {0, 1, 0}}), Deltas(segment));

  std::vector<const MXFIndexEntry *> entries = Entries(segment);
  ASSERT_EQ(3u, entries.size());
  // The running sum mirrors the table's: edit unit 1 starts at 512 + 30000 + 7680 = 38192, and
  // edit unit 2 a further 17192 bytes on, at 55384. The slice offset is counted from the start of
  // the edit unit, for instance 30512 in the first.
  uint64_t stream_offset = 0;
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(temporal_offsets[i], entries[i]->temporalOffset);
    EXPECT_EQ(-(int)i, entries[i]->keyFrameOffset);
    EXPECT_EQ(flags[i], entries[i]->flags);
    EXPECT_EQ(stream_offset, entries[i]->streamOffset);
    EXPECT_EQ(512 + picture_sizes[i], entries[i]->sliceOffset[0]);
    stream_offset += 512 + picture_sizes[i] + 7680;
  }

  // The streamed segment is byte for byte what the whole-segment writer makes of the same set.
  MemoryMXFFile whole;
  ASSERT_TRUE(mxf_write_index_table_segment(whole.get()->getCFile(), segment.getCIndexTableSegment()));
  Bytes whole_bytes = whole.bytes();
  ASSERT_GE(bytes.size(), whole_bytes.size());
  // The table's output starts with the partition pack, so the comparison takes just the tail. The
  // size check above keeps the iterator from moving before the start.
  EXPECT_EQ(whole_bytes, Bytes(bytes.end() - whole_bytes.size(), bytes.end()));
}

// Corrections must find their entry wherever it has got to: position 10 is in the full first
// segment, 5950 in the second, and 6001 still in the cache. The picture is the single element, so
// there are no slices and entries are 11 bytes long.
TEST(OP1AIndexTableTest, UpdatesReachHeldSegmentsFromTheBackAndTheCache) {
  OP1AIndexTable table(2, 1, TEST_RATE, false);
  table.RegisterPictureTrackElement(7, false, false);
  table.PrepareWrite();

  // 6000 edit units fill two segments (5910 entries of 11 bytes reach the limit); two more wait
  const int64_t indexed = 6000;
  for (int64_t i = 0; i < indexed + 2; i++) {
    // Three positions are marked as awaiting an update, one for each place an entry can be held.
    bool require_update = (i == 10 || i == 5950 || i == indexed + 1);
    table.AddIndexEntry(7, i, 0, 0, 0x80, false, require_update);
    // The vector is spelled out because a bare {100} would also fit, and select, the overload that
    // takes a sample count.
    if (i < indexed) table.UpdateIndex(100, std::vector<uint32_t>{100});
  }
  EXPECT_FALSE(table.RequireUpdatesAtPos(9));
  EXPECT_TRUE(table.RequireUpdatesAtPos(10));
  EXPECT_TRUE(table.RequireUpdatesAtEnd(0));

  table.UpdateIndexEntry(7, 10, 3);
  table.UpdateIndexEntry(7, 5950, -2, -4, 0x33);
  table.UpdateIndexEntry(7, indexed + 1, 1, 0, 0x22);
  // With the three updates made, nothing is pending, even when asked about a position beyond the
  // newest entry.
  EXPECT_FALSE(table.RequireUpdatesAtPos(indexed + 10));
  EXPECT_FALSE(table.RequireUpdatesAtEnd(0));
  // The last two edit units are indexed now, so the entry for 6001 enters its segment with the
  // values corrected in the cache.
  table.UpdateIndex(100, std::vector<uint32_t>{100});
  table.UpdateIndex(100, std::vector<uint32_t>{100});

  Segments segments = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true);
  ASSERT_EQ(2u, segments.size());
  EXPECT_EQ(5910, segments[0]->getIndexDuration());
  EXPECT_EQ(5910, segments[1]->getIndexStartPosition());
  // 6002 edit units less the 5910 of the first segment leave 92, and absolute position 5950
  // becomes entry 40 of the second.
  EXPECT_EQ(92, segments[1]->getIndexDuration());
  std::vector<const MXFIndexEntry *> first = Entries(*segments[0]);
  std::vector<const MXFIndexEntry *> second = Entries(*segments[1]);
  EXPECT_EQ(3, first[10]->temporalOffset);
  EXPECT_EQ(0x80, first[10]->flags);
  EXPECT_EQ(0, first[11]->temporalOffset);
  EXPECT_EQ(-2, second[5950 - 5910]->temporalOffset);
  EXPECT_EQ(-4, second[5950 - 5910]->keyFrameOffset);
  EXPECT_EQ(0x33, second[5950 - 5910]->flags);
  EXPECT_EQ(1, second.back()->temporalOffset);
  EXPECT_EQ(0x22, second.back()->flags);
  EXPECT_EQ((uint64_t)(indexed + 1) * 100, second.back()->streamOffset);
}

TEST(OP1AIndexTableTest, VBESegmentsCloseAtTheLimitOrEarlierWhereAPartitionMayStart) {
  // system item, variable picture and sound: 15-byte entries, so a partition start from 64550
  // bytes (4304 entries) on closes the segment, and 65000 bytes (4334 entries) always do
  const struct {
    int64_t partition_position;
    int64_t first_duration;
  } cases[] = {{-1, 4334}, {4000, 4334}, {4310, 4310}};
  // Without a partition position the segment runs to the limit. At 4000 it holds 60000 bytes,
  // below 64550, so the hint has no effect. At 4310 it holds 64650 bytes, so it closes there and
  // edit unit 4310 opens the next segment.
  for (const auto &c : cases) {
    OP1AIndexTable table(2, 1, TEST_RATE, false);
    table.RegisterSystemItem();
    table.RegisterPictureTrackElement(1, false, false);
    table.RegisterSoundTrackElement(2);
    table.PrepareWrite();
    for (int64_t i = 0; i < 4400; i++) {
      table.AddIndexEntry(1, i, 0, 0, 0x80, i == c.partition_position, false);
      // CanStartPartition looks at the entry waiting for the next edit unit, so it is asked after
      // AddIndexEntry and before UpdateIndex uses that entry up.
      EXPECT_EQ(i == c.partition_position, table.CanStartPartition());
      table.UpdateIndex(1000, {100, 500, 400});
    }
    Segments segments = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true);
    ASSERT_EQ(2u, segments.size());
    EXPECT_EQ(c.first_duration, segments[0]->getIndexDuration()) << c.partition_position;
    EXPECT_EQ(c.first_duration, segments[1]->getIndexStartPosition());
    EXPECT_EQ(4400 - c.first_duration, segments[1]->getIndexDuration());
  }
}

// The first frame may be 512 bytes longer than the rest, which would break a constant edit unit
// size. If it is, the first edit unit gets a segment of its own with size 568832 + 512 + 7680 =
// 577024, and the others follow with 576512. If the sizes agree, or there is just one frame, a
// single segment is enough.
TEST(OP1AIndexTableTest, AVCIntraFirstEditUnitGetsItsOwnSegmentOnlyWhenItDiffers) {
  const uint32_t frame = 568832;  // AVC-Intra 100 1080 at 25 without the 512-byte header
  const uint32_t sound = 7680;
  struct Expected {
    int64_t start;
    int64_t duration;
    uint32_t edit_unit_size;
    std::vector<Delta> deltas;
  };
  const struct {
    std::vector<uint32_t> frame_sizes;
    std::vector<Expected> segments;
  } cases[] = {
      {{frame + 512, frame, frame},
       {{0, 1, frame + 512 + sound, {{0, 0, 0}, {0, 0, frame + 512}}},
        {1, 2, frame + sound, {{0, 0, 0}, {0, 0, frame}}}}},
      {{frame, frame, frame}, {{0, 3, frame + sound, {{0, 0, 0}, {0, 0, frame}}}}},
      {{frame + 512}, {{0, 1, frame + 512 + sound, {{0, 0, 0}, {0, 0, frame + 512}}}}},
  };
  for (const auto &c : cases) {
    OP1AIndexTable table(2, 1, TEST_RATE, false);
    table.RegisterAVCITrackElement(1);
    table.RegisterSoundTrackElement(2);
    table.PrepareWrite();
    for (uint32_t size : c.frame_sizes) table.UpdateIndex(size + sound, {size, sound});

    uint32_t first_size = 0, size = 0;
    table.GetCBEEditUnitSize(&first_size, &size);
    // The first size is reported separately from the size of the later edit units, because only
    // the first may carry the extra header.
    EXPECT_EQ(c.segments.front().edit_unit_size, first_size);

    Segments segments = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true);
    ASSERT_EQ(c.segments.size(), segments.size()) << c.frame_sizes.size();
    for (size_t i = 0; i < segments.size(); i++) {
      EXPECT_EQ(c.segments[i].start, segments[i]->getIndexStartPosition());
      EXPECT_EQ(c.segments[i].duration, segments[i]->getIndexDuration());
      EXPECT_EQ(c.segments[i].edit_unit_size, segments[i]->getEditUnitByteCount());
      // The sound's delta moves with the frame size, so the two segments differ in their delta
      // entries as well.
      EXPECT_EQ(c.segments[i].deltas, Deltas(*segments[i]));
    }
  }
}

TEST(OP1AIndexTableTest, ConflictingEntriesAndCacheOverflowEndTheWrite) {
  OP1AIndexTable table(2, 1, TEST_RATE, false);
  table.RegisterPictureTrackElement(1, false, false);
  table.RegisterDataTrackElement(2, false);
  table.PrepareWrite();

  // a default entry never conflicts
  table.AddIndexEntry(1, 0, 1, 0, 0x22, true, false);
  table.AddIndexEntry(2, 0, 0, 0, 0x80, true, false);
  // The picture's entry is not a default one and the data entry is, so the two merge without
  // conflict, with the data entry on the side that adapts.
  table.UpdateIndex(300, {100, 200});
  table.AddIndexEntry(1, 1, 1, 0, 0x22, true, false);
  table.AddIndexEntry(2, 1, 2, 0, 0x22, true, false);
  // The temporal offsets 1 and 2 disagree. Adding the entries is accepted; the conflict comes up
  // when UpdateIndex merges them for the edit unit.
  EXPECT_EQ("'entry.IsCompatible(element_entry)' check failed", failure_of([&] {
              table.UpdateIndex(300, {100, 200});
            }));

  OP1AIndexTable stalled(2, 1, TEST_RATE, false);
  stalled.RegisterPictureTrackElement(1, false, false);
  stalled.PrepareWrite();
  EXPECT_EQ("'mIndexEntryCache.size() <= MAX_CACHE_ENTRIES' check failed", failure_of([&] {
              // No UpdateIndex call takes entries out, so the cache just grows until its check
              // ends the loop, before 300 entries are in.
              for (int64_t i = 0; i < 300; i++) stalled.AddIndexEntry(1, i, 0, 0, 0x80, true, true);
            }));
  // A table whose elements are all of constant size has no index entries, so offering one is a
  // caller error.
  EXPECT_EQ("'!mIsCBE' assertion failed", failure_of([&] {
              OP1AIndexTable cbe(2, 1, TEST_RATE, false);
              cbe.RegisterSoundTrackElement(1);
              cbe.PrepareWrite();
              cbe.AddIndexEntry(1, 0, 0, 0, 0x80, true, false);
            }));
}

TEST(OP1AIndexTableTest, ClipWrappedSamplesAreIndexedAsOneBlock) {
  OP1AIndexTable table(2, 1, {48000, 1}, false);
  table.RegisterSoundTrackElement(1);
  table.PrepareWrite();
  // This overload takes the size of a block and the number of edit units in it: 6000 / 1000 gives
  // 6 bytes per sample. Blocks may follow one another as long as that quotient stays the same;
  // 7000 / 1000 = 7 is refused.
  table.UpdateIndex(6000, 1000);
  table.UpdateIndex(6000, 1000);
  EXPECT_EQ(2000, table.GetDuration());
  EXPECT_EQ(12000, table.GetStreamOffset());
  EXPECT_EQ("Failed to index variable content package size in CBE index table",
            failure_of([&] { table.UpdateIndex(7000, 1000); }));

  Segments segments = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true);
  ASSERT_EQ(1u, segments.size());
  EXPECT_EQ(6u, segments[0]->getEditUnitByteCount());
  // The refused block has not been counted: the duration is still that of the two accepted blocks.
  EXPECT_EQ(2000, segments[0]->getIndexDuration());
  // With a single element starting at 0 there is nothing to locate inside the edit unit, so no
  // delta entries are written.
  EXPECT_TRUE(Deltas(*segments[0]).empty());
}

// The duration written depends on three settings. Forcing 0 wins even over a final write.
// Otherwise a final write gives the 5 edit units indexed, and an earlier write gives the input
// duration, or 0 when that is -1 for unknown.
TEST(OP1AIndexTableTest, CBEDurationWrittenAheadOfTheEssence) {
  const struct {
    int64_t input_duration;
    bool force_duration0;
    bool final_duration;
    int64_t written;
  } cases[] = {
      {-1, false, false, 0},
      {-1, false, true, 5},
      {100, false, false, 100},
      {-1, true, true, 0},
  };
  for (const auto &c : cases) {
    OP1AIndexTable table(2, 1, TEST_RATE, false);
    table.RegisterPictureTrackElement(1, true, false);
    table.ForceWriteCBEDuration0(c.force_duration0);
    table.SetInputDuration(c.input_duration);
    table.PrepareWrite();
    for (int i = 0; i < 5; i++) table.UpdateIndex(1000, std::vector<uint32_t>{1000});

    Segments segments = WriteAndRead(&table, &g_OpenComplete_Body_pp_key, c.final_duration);
    ASSERT_EQ(1u, segments.size());
    EXPECT_EQ(c.written, segments[0]->getIndexDuration()) << c.input_duration << c.force_duration0;
    // the kept segment is written again in the footer with its real duration
    EXPECT_EQ(5, table.GetDuration());
    EXPECT_FALSE(table.HaveFooterSegments());
  }
}

// Three edit units go out in a body partition and two more are indexed afterwards. Without
// repetition the footer holds just the second segment, starting at 3 with duration 2. With
// repetition the segment already written is kept and comes first in the footer.
TEST(OP1AIndexTableTest, RepeatedVBEIndexWritesBodySegmentsAgainInTheFooter) {
  for (bool repeat : {false, true}) {
    OP1AIndexTable table(2, 1, TEST_RATE, false);
    table.RegisterPictureTrackElement(1, false, false);
    table.SetRepeatIndexTable(repeat);
    table.PrepareWrite();
    for (int64_t i = 0; i < 5; i++) {
      table.AddIndexEntry(1, i, 0, 0, 0x80, true, false);
      table.UpdateIndex(100, std::vector<uint32_t>{100});
      if (i == 2) {
        EXPECT_TRUE(table.HaveSegments());
        EXPECT_EQ(1u, WriteAndRead(&table, &g_OpenComplete_Body_pp_key, true).size());
        // Writing to the body uses up the waiting segments; with repetition they then count as
        // footer segments straight away.
        EXPECT_FALSE(table.HaveSegments());
        EXPECT_EQ(repeat, table.HaveFooterSegments());
      }
    }
    EXPECT_TRUE(table.HaveFooterSegments());
    Segments footer = WriteAndRead(&table, &g_ClosedComplete_Footer_pp_key, true);
    // This has to be an ASSERT, since front() and back() below are undefined on an empty vector.
    ASSERT_EQ(repeat ? 2u : 1u, footer.size());
    EXPECT_EQ(3, footer.back()->getIndexStartPosition());
    EXPECT_EQ(2, footer.back()->getIndexDuration());
    if (repeat) {
      EXPECT_EQ(3, footer.front()->getIndexDuration());
    }
    // The footer write clears the kept segments too, so a second footer write would have none left
    // to repeat.
    EXPECT_FALSE(table.HaveFooterSegments());
  }
}

}  // namespace
