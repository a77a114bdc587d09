/*
 * Checks the two building blocks of an index table: the element, which caches the index entries of
 * one track until they are taken, and the segment, which stores finished entries as bytes in file
 * form. An entry may be corrected at either stage, by absolute position in the element's cache and
 * by position within the segment afterwards. The tests also fix the limits on both stores and the
 * point at which a segment asks for a successor.
 */
#include <gtest/gtest.h>

#include <vector>

#include "test/support/common/failure_capture.h"
#include "src/mxf_op1a/OP1AIndexTableElement.h"
#include "src/mxf_op1a/OP1AIndexTableSegment.h"
#include "test/support/mxf_op1a/op1a_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::Hex;

namespace {

const mxfRational TEST_RATE = {25, 1};

// An entry takes 11 bytes plus 4 for each slice offset, so the slice count follows from the size:
// 11 gives 0 and 15 gives 1. The size must not be below 11, as the unsigned subtraction would
// wrap. The caller owns the result.
OP1AIndexTableSegment *NewSegment(uint32_t entry_size) {
  return new OP1AIndexTableSegment(2, 1, TEST_RATE, 0, entry_size, (entry_size - 11) / 4, false, false,
                                   MXF_OPT_BOOL_NOT_PRESENT, MXF_OPT_BOOL_NOT_PRESENT, MXF_OPT_BOOL_NOT_PRESENT);
}

Bytes EntryBytes(const OP1AIndexTableSegment &segment) {
  const ByteArray &entries = segment.GetEntries();
  return Bytes(entries.GetBytes(), entries.GetBytes() + entries.GetSize());
}

// The check is not symmetric. A default entry on the left accepts any right side, whereas b_frame
// on the left refuses a default entry. Otherwise both offsets and the flags must match. The second
// row shows that an entry with offsets 0, 0 and flags 0x80 counts as default even when its
// partition hint is false.
TEST(OP1AIndexEntryTest, CompatibilityIgnoresThePartitionHint) {
  const OP1AIndexEntry default_entry;
  const OP1AIndexEntry b_frame(-1, -2, 0x33, false);
  const struct {
    OP1AIndexEntry left;
    OP1AIndexEntry right;
    bool compatible;
  } cases[] = {
      {default_entry, b_frame, true},
      {OP1AIndexEntry(0, 0, 0x80, false), b_frame, true},
      {b_frame, OP1AIndexEntry(-1, -2, 0x33, true), true},
      {b_frame, default_entry, false},
      {b_frame, OP1AIndexEntry(-1, -2, 0x22, false), false},
      {b_frame, OP1AIndexEntry(-1, -1, 0x33, false), false},
      {b_frame, OP1AIndexEntry(1, -2, 0x33, false), false},
  };
  EXPECT_TRUE(default_entry.IsDefault());
  EXPECT_TRUE(default_entry.can_start_partition);
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    EXPECT_EQ(cases[i].compatible, cases[i].left.IsCompatible(cases[i].right)) << "case " << i;
}

TEST(OP1AIndexTableElementTest, CacheKeepsTheLatestEntryAndTracksPendingUpdates) {
  OP1AIndexTableElement element(3, OP1AIndexTableElement::PICTURE_ELEMENT, false, true);
  element.CacheIndexEntry(10, 0, 0, 0x80, true, false);
  // Caching position 10 a second time replaces the first entry, including its partition hint and
  // its need for an update.
  element.CacheIndexEntry(10, 2, -1, 0x22, false, true);
  element.CacheIndexEntry(11, 0, 0, 0x80, true, true);
  EXPECT_FALSE(element.CanStartPartition(10));
  EXPECT_TRUE(element.CanStartPartition(11));

  // The question covers pending updates up to and including the given position: the earliest one
  // is at 10, so 9 is free of them.
  EXPECT_FALSE(element.RequireUpdatesAtPos(9));
  EXPECT_TRUE(element.RequireUpdatesAtPos(10));
  // the newest cached position is 11: an end offset of -2 leaves nothing that must be updated
  EXPECT_TRUE(element.RequireUpdatesAtEnd(-1));
  EXPECT_FALSE(element.RequireUpdatesAtEnd(-2));

  // The short form changes the temporal offset alone; the key frame offset of -1 and the flags
  // 0x22 stay as cached.
  element.UpdateIndexEntry(10, 5);
  OP1AIndexEntry entry;
  ASSERT_TRUE(element.TakeIndexEntry(10, &entry));
  EXPECT_EQ(5, entry.temporal_offset);
  EXPECT_EQ(-1, entry.key_frame_offset);
  EXPECT_EQ(0x22, entry.flags);
  // Taking an entry removes it from the cache, so a second take at the same position returns
  // false.
  EXPECT_FALSE(element.TakeIndexEntry(10, &entry));

  element.UpdateIndexEntry(11, 1, 2, 0x03);
  ASSERT_TRUE(element.TakeIndexEntry(11, &entry));
  EXPECT_EQ(1, entry.temporal_offset);
  EXPECT_EQ(2, entry.key_frame_offset);
  EXPECT_EQ(0x03, entry.flags);

  element.IgnoreRequiredUpdates();
  EXPECT_FALSE(element.RequireUpdatesAtPos(100));

  EXPECT_EQ("'mIndexEntryCache.find(position) != mIndexEntryCache.end()' assertion failed",
            failure_of([&] { element.UpdateIndexEntry(12, 0); }));
  // a CBE element never holds a partition back
  OP1AIndexTableElement sound(4, OP1AIndexTableElement::SOUND_ELEMENT, true, false);
  EXPECT_TRUE(sound.CanStartPartition(0));
}

TEST(OP1AIndexTableElementTest, CacheOverflowEndsTheWrite) {
  OP1AIndexTableElement element(1, OP1AIndexTableElement::PICTURE_ELEMENT, false, false);
  // The size is checked before the new entry goes in, so the cache accepts MAX_CACHE_ENTRIES + 1
  // entries. The loop therefore runs to <=, and the call after it is the first to fail.
  for (int64_t i = 0; i <= (int64_t)OP1AIndexTableElement::MAX_CACHE_ENTRIES; i++)
    element.CacheIndexEntry(i, 0, 0, 0x80, true, true);
  EXPECT_EQ("'mIndexEntryCache.size() <= MAX_CACHE_ENTRIES' check failed",
            failure_of([&] { element.CacheIndexEntry(1000, 0, 0, 0x80, true, true); }));
}

TEST(OP1AIndexTableSegmentTest, EntriesInFileFormAndTheirUpdates) {
  std::unique_ptr<OP1AIndexTableSegment> segment(NewSegment(15));
  OP1AIndexEntry first(-1, 2, 0x22, true);
  // In file form the temporal offset, key frame offset and flags take one byte each, followed by
  // the stream offset in 8 bytes and the slice offset in 4, both with the high byte first.
  // Negative offsets are in two's complement, so -1 becomes ff.
  segment->AddIndexEntry(&first, 0x0102030405060708LL, {0x0a0b0c0d});
  OP1AIndexEntry second;
  segment->AddIndexEntry(&second, 0x1000, {0x20});
  EXPECT_EQ(2, segment->GetDuration());
  EXPECT_EQ(Hex("ff 02 22 01 02 03 04 05 06 07 08 0a 0b 0c 0d"
                "00 00 80 00 00 00 00 00 00 10 00 00 00 00 20"),
            EntryBytes(*segment));

  segment->UpdateIndexEntry(1, -3);
  segment->UpdateIndexEntry(0, 4, -5, 0x11);
  EXPECT_EQ(Hex("04 fb 11 01 02 03 04 05 06 07 08 0a 0b 0c 0d"
                "fd 00 80 00 00 00 00 00 00 10 00 00 00 00 20"),
            EntryBytes(*segment));

  // Two entries of 15 bytes fill 30 bytes, and position 2 would start at byte 30, just past the
  // end.
  EXPECT_EQ("'segment_position * mIndexEntrySize < mEntries.GetSize()' assertion failed",
            failure_of([&] { segment->UpdateIndexEntry(2, 0); }));
  // Without slice offsets the entry would be 11 bytes long and break the fixed spacing of 15 on
  // which updates by position rely.
  EXPECT_EQ("'mIndexEntrySize == 11 + slice_cp_offsets.size() * 4' assertion failed",
            failure_of([&] { segment->AddIndexEntry(&second, 0, {}); }));
}

// Where a partition may start, the segment asks for a successor 30 entries before the limit: 65000
// - 30 * 11 = 64670, first reached by 5880 entries (64680 bytes). The limit itself is first
// reached by 5910 entries (65010 bytes).
TEST(OP1AIndexTableSegmentTest, NewSegmentAtTheSizeLimitOrEarlierWhereAPartitionMayStart) {
  // entries held when a partition start first asks for a new segment, and when the limit does
  const struct {
    uint32_t entry_size;
    uint32_t partition_entries;
    uint32_t limit_entries;
  } cases[] = {
      {11, 5880, 5910},  // 64670 and 65000 bytes reached
      {15, 4304, 4334},  // 64550 and 65000 bytes reached
  };
  for (const auto &c : cases) {
    std::unique_ptr<OP1AIndexTableSegment> segment(NewSegment(c.entry_size));
    OP1AIndexEntry entry;
    std::vector<uint32_t> slices((c.entry_size - 11) / 4, 0);
    uint32_t first_partition = 0, first_limit = 0;
    for (uint32_t n = 0; n <= c.limit_entries; n++) {
      // Both questions come before the entry is added, so n is the number of entries held at that
      // moment. Zero can serve as "not found yet" because an empty segment is not full.
      if (!first_partition && segment->RequireNewSegment(true)) first_partition = n;
      if (!first_limit && segment->RequireNewSegment(false)) first_limit = n;
      segment->AddIndexEntry(&entry, 0, slices);
    }
    EXPECT_EQ(c.partition_entries, first_partition) << "entry size " << c.entry_size;
    EXPECT_EQ(c.limit_entries, first_limit) << "entry size " << c.entry_size;
  }
}

TEST(OP1AIndexTableSegmentTest, CBEEntriesKeepOneEditUnitSize) {
  std::unique_ptr<OP1AIndexTableSegment> segment(NewSegment(11));
  segment->AddCBEIndexEntries(1000, 1);
  // The first call fixes the size at 1000. The refused call adds nothing to the duration, which
  // ends at 1 + 5 = 6.
  EXPECT_EQ("Failed to index variable content package size in CBE index table",
            failure_of([&] { segment->AddCBEIndexEntries(1001, 1); }));
  segment->AddCBEIndexEntries(1000, 5);
  EXPECT_EQ(6, segment->GetDuration());
  EXPECT_EQ(1000u, segment->GetSegment()->getEditUnitByteCount());
}

}  // namespace
