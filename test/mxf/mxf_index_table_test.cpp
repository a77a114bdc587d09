/*
 * Checks that index table segments are written to the exact bytes expected, read back unchanged,
 * and refused when malformed. Writing tests build a segment with MakeSegment and the add-entry
 * calls, then compare the one-call writer, the streaming writers and hand-written hex. Reading
 * tests put items behind 80 bytes of fixed items, pass them to the reader with a stated segment
 * length, and look at the segment and the captured log. Expected failure messages quote the source
 * text of the failed check, so rewording a check in the library means changing it here too. A
 * segment handed out belongs to the test, which frees it.
 */
#include "mxf/mxf_index_table.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test/support/mxf/index_test_util.h"
#include "mxf/mxf.h"

using namespace index_test;

namespace {

const char *const SEGMENT_KEY = "06 0e 2b 34 02 53 01 01 0d 01 02 01 01 10 01 00";

// The fixed items of MakeSegment's segment, after the key and length.
std::string FixedItemsHex(const char *editUnitByteCount) {
  // Each item is a 2-byte tag, a 2-byte length and the value, all big-endian. The sizes are 20 +
  // 12 + 12 + 12 + 8 + 8 + 8 = 80 bytes, the base that the length sums further down start from.
  // The values must stay in step with MakeSegment.
  return std::string(
             "3c 0a 00 10 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f"
             " 3f 0b 00 08 00 00 00 19 00 00 00 01"
             " 3f 0c 00 08 00 00 00 00 00 00 00 0a"
             " 3f 0d 00 08 00 00 00 00 00 00 00 64"
             " 3f 05 00 04 ") +
         editUnitByteCount +
         " 3f 06 00 04 00 00 00 02"
         " 3f 07 00 04 00 00 00 01";
}

// The caller owns the segment and frees it with mxf_free_index_table_segment. The default of 1000
// is the 00 00 03 e8 that Segment assumes; tests that add index entries pass 0 instead. The
// instance UID is the bytes 00 to 0f, so a shifted or reordered copy shows in the output.
MXFIndexTableSegment *MakeSegment(uint32_t editUnitByteCount = 1000) {
  MXFIndexTableSegment *segment = nullptr;
  EXPECT_TRUE(mxf_create_index_table_segment(&segment));
  for (int i = 0; i < 16; i++) ((uint8_t *)&segment->instanceUID)[i] = (uint8_t)i;
  segment->indexEditRate.numerator = 25;
  segment->indexEditRate.denominator = 1;
  segment->indexStartPosition = 10;
  segment->indexDuration = 100;
  segment->editUnitByteCount = editUnitByteCount;
  segment->indexSID = 2;
  segment->bodySID = 1;
  return segment;
}

// The vectors carry their sizes only up to this call: what is passed on is bare pointers. Set
// sliceCount and posTableCount on the segment first and give exactly that many values. An empty
// vector is passed as null. A failed ASSERT in here leaves this helper, not the test that called
// it.
void AddIndexEntry(MXFIndexTableSegment *segment, int8_t temporalOffset, int8_t keyFrameOffset, uint8_t flags,
                   uint64_t streamOffset, std::vector<uint32_t> sliceOffset = {},
                   std::vector<mxfRational> posTable = {}) {
  ASSERT_TRUE(mxf_default_add_index_entry(nullptr, 0, segment, temporalOffset, keyFrameOffset, flags, streamOffset,
                                          sliceOffset.empty() ? nullptr : sliceOffset.data(),
                                          posTable.empty() ? nullptr : posTable.data()));
}

Bytes WriteWhole(const MXFIndexTableSegment *segment) {
  return WriteBytes("whole.mxf", [&](MXFFile *file) { return mxf_write_index_table_segment(file, segment) != 0; });
}

// Writes the segment with the streaming writers, from its own lists.
Bytes WriteStreamed(const MXFIndexTableSegment *segment) {
  // The segment header takes both counts before any entry is written, since the length at the
  // front of the segment depends on them. They are therefore counted from the lists in a first
  // pass.
  uint32_t numDelta = 0, numIndex = 0;
  for (const MXFDeltaEntry *e = segment->deltaEntryArray; e; e = e->next) numDelta++;
  for (const MXFIndexEntry *e = segment->indexEntryArray; e; e = e->next) numIndex++;
  return WriteBytes("streamed.mxf", [&](MXFFile *file) {
    if (!mxf_write_index_table_segment_header(file, segment, numDelta, numIndex)) return false;
    // An array without entries gets no header either: the item is left out altogether, which is
    // what the one-call writer does and what the byte comparison relies on.
    if (numDelta > 0) {
      if (!mxf_write_delta_entry_array_header(file, numDelta)) return false;
      for (const MXFDeltaEntry *e = segment->deltaEntryArray; e; e = e->next) {
        if (!mxf_write_delta_entry(file, e)) return false;
      }
    }
    if (numIndex > 0) {
      // The slice and position counts fix the size of every entry, so the array header and each
      // entry must be given the same pair; otherwise the declared entry length and the bytes that
      // follow would disagree.
      if (!mxf_write_index_entry_array_header(file, segment->sliceCount, segment->posTableCount, numIndex))
        return false;
      for (const MXFIndexEntry *e = segment->indexEntryArray; e; e = e->next) {
        if (!mxf_write_index_entry(file, segment->sliceCount, segment->posTableCount, e)) return false;
      }
    }
    return true;
  });
}

// Reads a segment value (after its key and length) with the standard reader.
MXFIndexTableSegment *ReadValue(const Bytes &value, uint64_t segmentLen) {
  // Starts as null and must still be null if the read fails; the check below ties the return value
  // to the pointer in both directions. segmentLen is separate from the size of the bytes so that a
  // test can state a length that does not fit them.
  MXFIndexTableSegment *segment = nullptr;
  bool ok = ReadBytes("read.mxf", value,
                      [&](MXFFile *file) { return mxf_read_index_table_segment(file, segmentLen, &segment) != 0; });
  EXPECT_EQ(ok, segment != nullptr);
  return segment;
}

// Reads a whole written segment: key, length and value.
MXFIndexTableSegment *ReadWritten(const Bytes &bytes, uint64_t *valueLen) {
  MXFIndexTableSegment *segment = nullptr;
  // The result of ReadBytes is not looked at: a failure shows as a null segment, which the callers
  // assert against. valueLen is set once the key has been recognised, so it keeps the caller's
  // value if the key or length cannot be read.
  ReadBytes("written.mxf", bytes, [&](MXFFile *file) {
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    if (!mxf_read_kl(file, &key, &llen, &len) || !mxf_is_index_table_segment(&key)) return false;
    *valueLen = len;
    // The key takes 16 bytes, the length field llen bytes and the value len bytes. For a length
    // field of 81 a3 that is 16 + 2 + 163 = 181.
    EXPECT_EQ(16 + llen + len, bytes.size()) << "declared length differs from the bytes written";
    return mxf_read_index_table_segment(file, len, &segment) != 0;
  });
  return segment;
}

// Key, length, the fixed items of MakeSegment(editUnitByteCount) and the given items.
Bytes Segment(const std::string &lengthHex, const std::string &itemsHex,
              const char *editUnitByteCount = "00 00 03 e8") {
  return Hex(
      (std::string(SEGMENT_KEY) + " " + lengthHex + " " + FixedItemsHex(editUnitByteCount) + " " + itemsHex).c_str());
}

}  // namespace

TEST(IndexTableSegment, KeyTestAndEmptySegment) {
  mxfKey key;
  memcpy(&key, &g_IndexTableSegment_key, sizeof(key));
  EXPECT_TRUE(mxf_is_index_table_segment(&key));
  key.octet7 = 0x02;  // the registry version is not ignored
  EXPECT_FALSE(mxf_is_index_table_segment(&key));

  MXFIndexTableSegment *segment = nullptr;
  ASSERT_TRUE(mxf_create_index_table_segment(&segment));
  const MXFIndexTableSegment zero = {};
  // The whole structure is compared as raw bytes, so a new segment has null lists, zero counts and
  // no options set. Zero also stands for an optional boolean that is not present: segments that
  // leave the booleans alone are written without those items.
  EXPECT_EQ(0, memcmp(segment, &zero, sizeof(zero)));
  mxf_free_index_table_segment(&segment);
  EXPECT_EQ(nullptr, segment);
  // Freeing has set the pointer to null, so this second call gets the address of a null pointer
  // and must do nothing. A null argument has to be accepted as well.
  mxf_free_index_table_segment(&segment);
  mxf_free_index_table_segment(nullptr);
}

TEST(IndexTableSegment, ConstantSizeSegmentBytes) {
  MXFIndexTableSegment *segment = MakeSegment();
  // 50 is the 80 bytes of fixed items in hex. Without index entries the slice count is not written
  // unless it is forced; forcing it adds one 5-byte item, which makes 85, or 55 in hex.
  EXPECT_EQ(Segment("50", ""), WriteWhole(segment));

  segment->forceWriteSliceCount = 1;
  EXPECT_EQ(Segment("55", "3f 08 00 01 00"), WriteWhole(segment));

  // the duration is written as 0 whatever indexDuration says; the streaming header keeps it
  segment->forceWriteSliceCount = 0;
  segment->forceWriteCBEDuration0 = 1;
  Bytes whole = WriteWhole(segment);
  Bytes expected = Segment("50", "");
  Bytes duration0 = expected;
  // 17 is the 16-byte key plus one length byte; then come the instance UID (20), edit rate (12)
  // and start position (12). Within the duration item, 4 bytes of tag and length and 7 of the
  // value precede the last byte. It held 64, that is 100, and the bytes before it are zero
  // already.
  duration0[17 + 20 + 12 + 12 + 11] = 0x00;  // last byte of the IndexDuration value
  EXPECT_EQ(duration0, whole);
  EXPECT_EQ(expected, WriteStreamed(segment));
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegment, VariableSizeSegmentBytes) {
  MXFIndexTableSegment *segment = MakeSegment(0);
  segment->sliceCount = 1;
  ASSERT_TRUE(mxf_default_add_delta_entry(nullptr, 0, segment, 0, 0, 0));
  // Negative and multi-byte values show the coding: -1 becomes ff, slice 1 becomes 01, and 0x1234
  // fills four bytes as 00 00 12 34.
  ASSERT_TRUE(mxf_default_add_delta_entry(nullptr, 0, segment, -1, 1, 0x1234));
  AddIndexEntry(segment, 0, 0, 0xc0, 0, {0x10});
  AddIndexEntry(segment, 1, -1, 0x22, 0x1000, {0x20});
  // All eight bytes of this stream offset differ, so a wrong byte order or a cut to 32 bits would
  // be seen. An entry is 1 + 1 + 1 + 8 bytes plus 4 for its one slice offset, 15 in all.
  AddIndexEntry(segment, -1, -2, 0x11, 0x0102030405060708ULL, {0x30});

  // 80 + (12 + 2 x 6) + (22 + 3 x 15) = 171; the index entry array has length 53, entries of 15
  Bytes expected = Segment("81 ab",
                           "3f 08 00 01 01"
                           " 3f 0e 00 01 00"
                           " 3f 09 00 14 00 00 00 02 00 00 00 06"
                           "   00 00 00 00 00 00"
                           "   ff 01 00 00 12 34"
                           " 3f 0a 00 35 00 00 00 03 00 00 00 0f"
                           "   00 00 c0 00 00 00 00 00 00 00 00 00 00 00 10"
                           "   01 ff 22 00 00 00 00 00 00 10 00 00 00 00 20"
                           "   ff fe 11 01 02 03 04 05 06 07 08 00 00 00 30",
                           "00 00 00 00");
  // A length of 171 is beyond 127, the end of the one-byte form, so it is written as 81 ab: one
  // further length byte, then the value. The array item's own length stays a plain 2-byte number.
  Bytes whole = WriteWhole(segment);
  EXPECT_EQ(expected, whole);
  EXPECT_EQ(expected, WriteStreamed(segment));

  // the CBE duration rule only applies without index entries
  segment->forceWriteCBEDuration0 = 1;
  EXPECT_EQ(expected, WriteWhole(segment));
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegment, OptionalItemsAndPosTableBytes) {
  MXFIndexTableSegment *segment = MakeSegment(0);
  segment->posTableCount = 2;
  // For this offset and the byte count below, zero means that the item is left out, as the 80-byte
  // segments show. Non-zero values are needed to see them written.
  segment->extStartOffset = 0x1122;
  segment->vbeByteCount = 0x3344;
  segment->singleIndexLocation = MXF_OPT_BOOL_TRUE;
  segment->singleEssenceLocation = MXF_OPT_BOOL_FALSE;
  segment->forwardIndexDirection = MXF_OPT_BOOL_NOT_PRESENT;
  // Two positions of 8 bytes each make the entry 11 + 2 x 8 = 27 bytes (1b), and the array's local
  // length 8 + 27 = 35 (23). The negative numerator checks that the sign survives.
  AddIndexEntry(segment, 0, 0, 0x80, 5, {}, {{1, 2}, {-1, 3}});

  // 80 + (22 + 27) + 12 + 12 + 5 + 5 = 163; true is coded 1, false 0, not present is left out
  Bytes expected = Segment("81 a3",
                           "3f 08 00 01 00"
                           " 3f 0e 00 01 02"
                           " 3f 0f 00 08 00 00 00 00 00 00 11 22"
                           " 3f 10 00 08 00 00 00 00 00 00 33 44"
                           " 3f 11 00 01 01"
                           " 3f 12 00 01 00"
                           " 3f 0a 00 23 00 00 00 01 00 00 00 1b"
                           "   00 00 80 00 00 00 00 00 00 00 05"
                           "   00 00 00 01 00 00 00 02 ff ff ff ff 00 00 00 03",
                           "00 00 00 00");
  EXPECT_EQ(expected, WriteWhole(segment));
  EXPECT_EQ(expected, WriteStreamed(segment));

  uint64_t valueLen = 0;
  MXFIndexTableSegment *read = ReadWritten(expected, &valueLen);
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(163u, valueLen);
  EXPECT_EQ(0x1122u, read->extStartOffset);
  EXPECT_EQ(0x3344u, read->vbeByteCount);
  EXPECT_EQ(MXF_OPT_BOOL_TRUE, read->singleIndexLocation);
  EXPECT_EQ(MXF_OPT_BOOL_FALSE, read->singleEssenceLocation);
  EXPECT_EQ(MXF_OPT_BOOL_NOT_PRESENT, read->forwardIndexDirection);
  ASSERT_NE(nullptr, read->indexEntryArray);
  ASSERT_NE(nullptr, read->indexEntryArray->posTable);
  // With a slice count of 0 there is no slice array at all, so code walking the entries must go by
  // the count and not expect a pointer.
  EXPECT_EQ(nullptr, read->indexEntryArray->sliceOffset);
  EXPECT_EQ(-1, read->indexEntryArray->posTable[1].numerator);
  EXPECT_EQ(3, read->indexEntryArray->posTable[1].denominator);
  mxf_free_index_table_segment(&read);
  mxf_free_index_table_segment(&segment);
}

// Value lengths over combinations of entries, counts and optional items: the declared length must
// match the bytes written and the formula, the streaming writer must give the same bytes, and the
// segment must read back unchanged.
TEST(IndexTableSegment, ValueLengthsAndRoundTrip) {
  struct Case {
    uint32_t deltas;
    uint32_t indexes;
    uint8_t sliceCount;
    uint8_t posTableCount;
    // Adds 5 bytes, but just in segments without index entries; with entries the slice count is
    // written anyway.
    bool forceSliceCount;
    // Adds two items of 12 bytes: 4 of tag and length and 8 of value each.
    bool extAndVbe;
    int bools;  // how many optional booleans are present
    uint64_t expectedLen;
  };
  // The sums start from the 80 fixed bytes. A delta array adds 12 bytes (tag, length, entry count,
  // entry length) and 6 per entry. An index array adds 22, the same 12 plus 5 each for the slice
  // and position counts, and 11 + 4 x slices + 8 x positions per entry. Each optional boolean adds
  // 5. The row with 4 index entries, 2 slices and 3 positions gives 80 + 24 + 22 + 4 x 43 + 24 +
  // 10 = 332.
  const Case cases[] = {
      {0, 0, 0, 0, false, false, 0, 80},
      {0, 0, 3, 0, true, false, 0, 85},
      {1, 0, 0, 0, false, false, 0, 80 + 12 + 6},
      {3, 0, 0, 0, true, true, 3, 80 + 12 + 18 + 5 + 24 + 15},
      {0, 1, 0, 0, false, false, 0, 80 + 22 + 11},
      {0, 1, 0, 0, true, false, 1, 80 + 22 + 11 + 5},  // no extra SliceCount with entries
      {2, 3, 1, 0, false, false, 0, 171},
      {2, 4, 2, 3, false, true, 2, 80 + 24 + 22 + 4 * (11 + 8 + 24) + 24 + 10},
      {10921, 0, 0, 0, false, false, 0, 80 + 12 + 6 * 10921},  // largest delta array
      {0, 5957, 0, 0, false, false, 0, 80 + 22 + 11 * 5957},   // largest 11-byte index array
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "deltas " << c.deltas << " indexes " << c.indexes << " slices "
                                      << (int)c.sliceCount << " pos " << (int)c.posTableCount);
    MXFIndexTableSegment *segment = MakeSegment(c.indexes ? 0 : 1000);
    segment->sliceCount = c.sliceCount;
    segment->posTableCount = c.posTableCount;
    segment->forceWriteSliceCount = c.forceSliceCount;
    if (c.extAndVbe) {
      segment->extStartOffset = 1;
      // Takes 40 bits, so a value cut to 32 bits on the way out or in would come back changed.
      segment->vbeByteCount = 0xffffffffffULL;
    }
    const mxfOptBool values[3] = {MXF_OPT_BOOL_TRUE, MXF_OPT_BOOL_FALSE, MXF_OPT_BOOL_TRUE};
    // The first c.bools fields are set in this order, the order the writer uses; the rest stay not
    // present. The values alternate so that a mix-up between neighbouring fields can be noticed.
    mxfOptBool *fields[3] = {&segment->singleIndexLocation, &segment->singleEssenceLocation,
                             &segment->forwardIndexDirection};
    for (int i = 0; i < c.bools; i++) *fields[i] = values[i];
    // Position indexes run through -1, 0, 1 and slices through 0 to 3, whatever the segment's own
    // counts are: a delta entry's slice is carried as it stands, not compared with sliceCount.
    for (uint32_t i = 0; i < c.deltas; i++)
      ASSERT_TRUE(mxf_default_add_delta_entry(nullptr, 0, segment, (int8_t)(i % 3 - 1), (uint8_t)(i % 4), i * 7));
    for (uint32_t i = 0; i < c.indexes; i++) {
      std::vector<uint32_t> slices;
      std::vector<mxfRational> pos;
      for (uint8_t s = 0; s < c.sliceCount; s++) slices.push_back(i * 100 + s);
      for (uint8_t p = 0; p < c.posTableCount; p++) pos.push_back(mxfRational{(int32_t)i - p, p + 1});
      // The key frame offset is a cast of the negated remainder and runs from 0 down to -6. Flags
      // wrap after 255. Multiplying by 0x100000001 puts i into both halves of the 64-bit stream
      // offset, so losing either half is noticed from entry 1 on.
      AddIndexEntry(segment, (int8_t)(i % 5 - 2), (int8_t) - (int)(i % 7), (uint8_t)i, (uint64_t)i * 0x100000001ULL,
                    slices, pos);
    }

    Bytes whole = WriteWhole(segment);
    // The one-call writer and the streaming writers must stay byte for byte alike, so a change to
    // the layout of one has to be made in the other too.
    EXPECT_EQ(whole, WriteStreamed(segment));

    uint64_t valueLen = 0;
    MXFIndexTableSegment *read = ReadWritten(whole, &valueLen);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(c.expectedLen, valueLen);
    EXPECT_EQ(c.sliceCount, read->sliceCount);
    EXPECT_EQ(c.posTableCount, read->posTableCount);
    EXPECT_EQ(segment->indexStartPosition, read->indexStartPosition);
    EXPECT_EQ(segment->indexDuration, read->indexDuration);
    EXPECT_EQ(segment->editUnitByteCount, read->editUnitByteCount);
    EXPECT_EQ(segment->vbeByteCount, read->vbeByteCount);
    EXPECT_EQ(segment->singleIndexLocation, read->singleIndexLocation);
    EXPECT_EQ(segment->forwardIndexDirection, read->forwardIndexDirection);

    // Both lists are walked in step and the walk stops at the shorter one, which is why the check
    // after the loop wants both pointers at null: it finds a lost or an extra entry. ASSERT ends
    // the test at the first difference instead of repeating it for thousands of entries.
    const MXFDeltaEntry *d1 = segment->deltaEntryArray, *d2 = read->deltaEntryArray;
    for (; d1 && d2; d1 = d1->next, d2 = d2->next) {
      ASSERT_EQ(d1->posTableIndex, d2->posTableIndex);
      ASSERT_EQ(d1->slice, d2->slice);
      ASSERT_EQ(d1->elementData, d2->elementData);
    }
    EXPECT_TRUE(!d1 && !d2);
    const MXFIndexEntry *e1 = segment->indexEntryArray, *e2 = read->indexEntryArray;
    for (; e1 && e2; e1 = e1->next, e2 = e2->next) {
      ASSERT_EQ(e1->temporalOffset, e2->temporalOffset);
      ASSERT_EQ(e1->keyFrameOffset, e2->keyFrameOffset);
      ASSERT_EQ(e1->flags, e2->flags);
      ASSERT_EQ(e1->streamOffset, e2->streamOffset);
      // Bounded by the counts from the table, so with a count of 0 the null arrays are not
      // touched.
      for (uint8_t s = 0; s < c.sliceCount; s++) ASSERT_EQ(e1->sliceOffset[s], e2->sliceOffset[s]);
      for (uint8_t p = 0; p < c.posTableCount; p++) {
        ASSERT_EQ(e1->posTable[p].numerator, e2->posTable[p].numerator);
        ASSERT_EQ(e1->posTable[p].denominator, e2->posTable[p].denominator);
      }
    }
    EXPECT_TRUE(!e1 && !e2);
    mxf_free_index_table_segment(&read);
    mxf_free_index_table_segment(&segment);
  }
}

TEST(IndexTableSegment, WritersRefuseArraysBeyondLocalLength) {
  LogCapture log;
  MXFIndexTableSegment *segment = MakeSegment(0);
  // A local item has a 16-bit length. Here it would be 8 + 5958 x 11 = 65546, above 65535, while
  // one entry fewer gives exactly 65535 and is written in the round-trip test.
  for (int i = 0; i < 5958; i++) AddIndexEntry(segment, 0, 0, 0, (uint64_t)i);
  // The callback reports success when the writer refuses, so WriteBytes hands back whatever
  // reached the file up to the refusal.
  Bytes bytes =
      WriteBytes("refused.mxf", [&](MXFFile *file) { return mxf_write_index_table_segment(file, segment) == 0; });
  EXPECT_TRUE(bytes.empty()) << "nothing is written before the limit is checked";
  EXPECT_TRUE(log.Has(MXF_ELOG, "'8 + indexEntryArrayLen * indexEntryLen <= UINT16_MAX' failed")) << log.All();
  mxf_free_index_table_segment(&segment);

  // The streaming headers keep the same limits, as no later call could correct a length already
  // written. For delta entries 8 + 10922 x 6 = 65540 is too long and 8 + 10921 x 6 = 65534 still
  // fits.
  WriteBytes("refused-headers.mxf", [&](MXFFile *file) {
    EXPECT_FALSE(mxf_write_index_entry_array_header(file, 0, 0, 5958));
    EXPECT_FALSE(mxf_write_delta_entry_array_header(file, 10922));
    EXPECT_TRUE(mxf_write_delta_entry_array_header(file, 10921));
    return true;
  });
}

TEST(IndexTableSegment, AppendingKeepsOrderOverManyEntries) {
  // appending goes through the tail pointer: 200000 appends are quick and keep their order
  MXFIndexTableSegment *segment = MakeSegment(0);
  segment->sliceCount = 1;
  const uint32_t count = 200000;
  for (uint32_t i = 0; i < count; i++) {
    // This variable ends with each pass, yet the loop below finds every value again, so an entry
    // must hold its own copy of the slice offsets and not the pointer it was given.
    uint32_t slice = i;
    ASSERT_TRUE(mxf_default_add_index_entry(nullptr, 0, segment, 0, 0, 0, i, &slice, nullptr));
    ASSERT_TRUE(mxf_default_add_delta_entry(nullptr, 0, segment, 0, 0, i));
  }
  uint32_t i = 0;
  // i is both the expected value and the number of entries seen, so the comparison with count
  // afterwards also catches a list that ends too early.
  for (const MXFIndexEntry *e = segment->indexEntryArray; e; e = e->next, i++)
    ASSERT_TRUE(e->streamOffset == i && e->sliceOffset[0] == i);
  EXPECT_EQ(count, i);
  i = 0;
  for (const MXFDeltaEntry *e = segment->deltaEntryArray; e; e = e->next, i++) ASSERT_EQ(i, e->elementData);
  EXPECT_EQ(count, i);
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegmentReader, OptionalBooleanCoding) {
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f11, Hex("02"))
                    .item(0x3f12, Hex("01"))
                    .item(0x3f13, Hex("00"))
                    .get();
  // The item with tag 3f11 holds 02: the reader takes it as true just like 01, although the writer
  // codes true as 1. A reader that accepted 01 alone would fail here.
  MXFIndexTableSegment *segment = ReadValue(value, value.size());
  ASSERT_NE(nullptr, segment);
  EXPECT_EQ(MXF_OPT_BOOL_TRUE, segment->singleIndexLocation);
  EXPECT_EQ(MXF_OPT_BOOL_TRUE, segment->singleEssenceLocation);
  EXPECT_EQ(MXF_OPT_BOOL_FALSE, segment->forwardIndexDirection);
  EXPECT_EQ(0x19, segment->indexEditRate.numerator);
  EXPECT_EQ(100, segment->indexDuration);
  EXPECT_EQ(2u, segment->indexSID);
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegmentReader, EmptyValueGivesEmptySegment) {
  // No item is compulsory for the reader. A length of 0 ends the item loop at once and gives a
  // segment as it was created, so callers cannot count on a segment that was read having its fixed
  // items.
  MXFIndexTableSegment *segment = ReadValue(Bytes(), 0);
  ASSERT_NE(nullptr, segment);
  EXPECT_EQ(0u, segment->bodySID);
  EXPECT_EQ(nullptr, segment->indexEntryArray);
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegmentReader, LongEntriesAreSkippedWithWarning) {
  // entry length 12 while the counts say 11: the extra byte of each entry is skipped
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f0a, ByteBuilder()
                                      .u32(2)
                                      .u32(12)
                                      .hex("01 02 03 00 00 00 00 00 00 00 07 ee")
                                      .hex("04 05 06 00 00 00 00 00 00 00 09 ee")
                                      .get())
                    .item(0x3f07, Hex("00 00 00 05"))
                    .get();
  LogCapture log;
  MXFIndexTableSegment *segment = ReadValue(value, value.size());
  ASSERT_NE(nullptr, segment);
  EXPECT_TRUE(log.Has(MXF_WLOG, "Index entry length 12 is incorrect; it should be 11\n")) << log.All();
  // The first entry ends in 07 ee. A stream offset of 7 shows that ee was not taken into the
  // value, and a temporal offset of 4 in the next entry shows that reading went on at the byte
  // after it.
  ASSERT_NE(nullptr, segment->indexEntryArray);
  EXPECT_EQ(7u, segment->indexEntryArray->streamOffset);
  ASSERT_NE(nullptr, segment->indexEntryArray->next);
  EXPECT_EQ(4, segment->indexEntryArray->next->temporalOffset);
  EXPECT_EQ(9u, segment->indexEntryArray->next->streamOffset);
  // This item follows the array, so its value can be found only if the reader stopped exactly at
  // the end of the last entry.
  EXPECT_EQ(5u, segment->bodySID);
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegmentReader, ShortEntriesLeaveUncoveredValuesZero) {
  // slice count 1 needs 15-byte entries; 13-byte entries hold no whole slice offset, and
  // reading stays on the entry boundaries
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f08, Hex("01"))
                    .item(0x3f0e, Hex("00"))
                    .item(0x3f0a, ByteBuilder()
                                      .u32(2)
                                      .u32(13)
                                      .hex("00 00 80 00 00 00 00 00 00 00 01 aa bb")
                                      .hex("00 00 80 00 00 00 00 00 00 00 02 cc dd")
                                      .get())
                    .get();
  LogCapture log;
  MXFIndexTableSegment *segment = ReadValue(value, value.size());
  ASSERT_NE(nullptr, segment);
  EXPECT_TRUE(log.Has(MXF_WLOG, "Index entry length 13 is incorrect; it should be 15\n")) << log.All();
  const MXFIndexEntry *entry = segment->indexEntryArray;
  ASSERT_TRUE(entry && entry->next && !entry->next->next);
  EXPECT_EQ(1u, entry->streamOffset);
  // The slice array exists even though the entry was too short to fill it: code may still read
  // sliceCount offsets from every entry, and gets 0 for those not covered. The two bytes aa bb are
  // not taken as part of an offset.
  EXPECT_EQ(0u, entry->sliceOffset[0]);
  EXPECT_EQ(2u, entry->next->streamOffset);
  EXPECT_EQ(0u, entry->next->sliceOffset[0]);
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegmentReader, FailedSkipOfLongEntryIsNamed) {
  // 12-byte entries where 11 are expected, read forwards only and cut inside the extra byte
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f0a, ByteBuilder().u32(1).u32(12).bytes(Bytes(12, 0)).get())
                    .get();
  // Just the file is shortened. The read below is given the full length, so the length checks pass
  // and the failure comes from the skip itself.
  Bytes cut(value.begin(), value.end() - 1);
  MXFMemoryFile *mem = nullptr;
  ASSERT_TRUE(mxf_mem_file_open_read(cut.data(), (int64_t)cut.size(), 0, &mem));
  MXFFile *stream = nullptr;
  ASSERT_TRUE(mxf_stream_file_wrap(mxf_mem_file_get_file(mem), 1, &stream));
  LogCapture log;
  MXFIndexTableSegment *segment = nullptr;
  EXPECT_FALSE(mxf_read_index_table_segment(stream, value.size(), &segment));
  EXPECT_EQ(nullptr, segment);
  EXPECT_TRUE(log.Has(MXF_ELOG, "'mxf_skip(mxfFile, indexEntryLen - actualEntryLen)' failed")) << log.All();
  mxf_file_close(&stream);
}

TEST(IndexTableSegmentReader, UnknownItemIsSkippedWithWarning) {
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f14, Hex("01 02 03"))
                    .item(0x3f0f, Hex("00 00 00 00 00 00 00 2a"))
                    .get();
  LogCapture log;
  MXFIndexTableSegment *segment = ReadValue(value, value.size());
  ASSERT_NE(nullptr, segment);
  // The message gives the tag in decimal: 16148 is 0x3f14. The offset of 42 (2a) comes from the
  // item behind it, so the skip went by the unknown item's own length of 3.
  EXPECT_TRUE(log.Has(MXF_WLOG, "Unknown local item (16148) in index table segment\n")) << log.All();
  EXPECT_EQ(42u, segment->extStartOffset);
  mxf_free_index_table_segment(&segment);
}

TEST(IndexTableSegmentReader, SegmentLengthMustMatchItems) {
  Bytes value = FixedItems().get();
  ASSERT_EQ(80u, value.size());
  MXFIndexTableSegment *segment = ReadValue(value, 80);
  EXPECT_NE(nullptr, segment);
  mxf_free_index_table_segment(&segment);

  LogCapture log;
  // 78 ends inside the last item. The items read add up to 80, and the closing comparison with the
  // stated length fails.
  EXPECT_EQ(nullptr, ReadValue(value, 78));
  EXPECT_TRUE(log.Has(MXF_ELOG, "'totalLen == segmentLen' failed, in mxf/mxf_index_table.cpp:")) << log.All();
  // The outer message shows that the plain reader is the callback reader called with the default
  // add functions and null data. It quotes that call word for word, so renaming an argument there
  // changes this text.
  EXPECT_TRUE(log.Has(MXF_ELOG,
                      "'mxf_read_index_table_segment_2(mxfFile, segmentLen, mxf_default_add_delta_entry, "
                      "NULL, mxf_default_add_index_entry, NULL, segment)' failed"))
      << log.All();
}

// Malformed segments that must fail, with the check that catches each.
TEST(IndexTableSegmentReader, MalformedSegmentsFail) {
  // value is added behind the fixed items, which are valid, so the fault is in the added items. A
  // null message marks the row whose file is also cut short; any failed check will do there.
  struct Case {
    const char *name;
    Bytes value;
    const char *message;
  };
  // Naming the check matters because a broken segment could also fail for some other reason. Array
  // rows must be stopped by comparing count, entry length and local length before entries are
  // read. The rows that change a count after the index entries protect the arrays already made: an
  // entry read with slice count 0 has no slice offsets, so a later count of 2 would send readers
  // past its end. Repeating the same count is let through.
  const Case cases[] = {
      {"edit rate of 4 bytes", ByteBuilder().item(0x3f0b, Hex("00 00 00 19")).get(), "'localLen == 8' failed"},
      {"instance UID of 15 bytes", ByteBuilder().item(0x3c0a, Bytes(15, 0)).get(),
       "'localLen == mxfUUID_extlen' failed"},
      {"body SID of 2 bytes", ByteBuilder().item(0x3f07, Hex("00 01")).get(), "'localLen == 4' failed"},
      {"slice count of 2 bytes", ByteBuilder().item(0x3f08, Hex("00 01")).get(), "'localLen == 1' failed"},
      {"optional boolean of 2 bytes", ByteBuilder().item(0x3f12, Hex("00 01")).get(), "'localLen == 1' failed"},
      {"delta entry length 5",
       ByteBuilder().item(0x3f09, ByteBuilder().u32(1).u32(5).hex("00 00 00 00 00").get()).get(),
       "'deltaEntryLen == 6' failed"},
      {"delta array local length differs from its count",
       ByteBuilder().item(0x3f09, ByteBuilder().u32(2).u32(6).hex("00 00 00 00 00 00").get()).get(),
       "'localLen == 8 + deltaEntryArrayLen * 6' failed"},
      // 8 + 6 x 0x2aaaaaab is 10 in 32-bit arithmetic, the local length given
      {"delta array count that wraps in 32 bits",
       ByteBuilder().item(0x3f09, ByteBuilder().u32(0x2aaaaaab).u32(6).hex("00 00").get()).get(),
       "'localLen == 8 + deltaEntryArrayLen * 6' failed"},
      {"index array of 0 entries with a longer local length",
       ByteBuilder().item(0x3f0a, ByteBuilder().u32(0).u32(11).hex("00 00").get()).get(), "'localLen == 8' failed"},
      {"index entry length below 11",
       ByteBuilder().item(0x3f0a, ByteBuilder().u32(1).u32(10).hex("00 00 00 00 00 00 00 00 00 00").get()).get(),
       "'indexEntryLen >= MXF_INDEX_ENTRY_BASE_LEN' failed"},
      {"index entry length 0", ByteBuilder().item(0x3f0a, ByteBuilder().u32(3).u32(0).get()).get(),
       "'indexEntryLen >= MXF_INDEX_ENTRY_BASE_LEN' failed"},
      {"index array local length differs from its count",
       ByteBuilder().item(0x3f0a, ByteBuilder().u32(2).u32(11).bytes(Bytes(11, 0)).get()).get(),
       "'localLen == 8 + indexEntryArrayLen * indexEntryLen' failed"},
      // 8 + 0x10000000 x 16 is 8 in 32-bit arithmetic, the local length given
      {"index array count that wraps in 32 bits",
       ByteBuilder().item(0x3f0a, ByteBuilder().u32(0x10000000).u32(16).get()).get(),
       "'localLen == 8 + indexEntryArrayLen * indexEntryLen' failed"},
      {"slice count changed after the index entries",
       ByteBuilder()
           .item(0x3f08, Hex("00"))
           .item(0x3f0a, ByteBuilder().u32(1).u32(11).bytes(Bytes(11, 0)).get())
           .item(0x3f08, Hex("02"))
           .get(),
       "'!haveIndexEntries || value == *count' failed"},
      {"pos table count changed after the index entries",
       ByteBuilder().item(0x3f0a, ByteBuilder().u32(1).u32(11).bytes(Bytes(11, 0)).get()).item(0x3f0e, Hex("01")).get(),
       "'!haveIndexEntries || value == *count' failed"},
      {"value cut inside an index entry",
       ByteBuilder().item(0x3f0a, ByteBuilder().u32(1).u32(11).bytes(Bytes(11, 0)).get()).get(),
       nullptr /* segmentLen shortened below */},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    Bytes value = ByteBuilder().bytes(FixedItems().get()).bytes(c.value).get();
    // Taken before the cut below, so the segment still claims all its bytes while the file stops 3
    // bytes short, inside the single 11-byte entry.
    uint64_t segmentLen = value.size();
    if (!c.message) {
      value.resize(value.size() - 3);  // the file ends inside the entry too
    }
    // Whatever fails, the reader must hand out no segment; the caller has nothing to free after an
    // error.
    EXPECT_EQ(nullptr, ReadValue(value, segmentLen));
    if (c.message)
      EXPECT_TRUE(log.Has(MXF_ELOG, c.message)) << log.All();
    else
      EXPECT_TRUE(log.Has(MXF_ELOG, "failed")) << log.All();
  }
}

TEST(IndexTableSegmentReader, ArrayBeyondSegmentFailsBeforeAnyEntry) {
  // the array is well formed but longer than the bytes left in the segment
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f0a, ByteBuilder().u32(2).u32(11).bytes(Bytes(22, 0)).get())
                    .get();
  int calls = 0;
  // A lambda without captures can be passed as a plain function pointer, so the counter travels
  // through the data argument. Returning 1 lets the read go on.
  auto countEntry = [](void *data, uint32_t, MXFIndexTableSegment *, int8_t, int8_t, uint8_t, uint64_t, uint32_t *,
                       mxfRational *) {
    (*(int *)data)++;
    return 1;
  };
  LogCapture log;
  MXFIndexTableSegment *segment = nullptr;
  EXPECT_FALSE(ReadBytes("beyond.mxf", value, [&](MXFFile *file) {
    // The array item takes 4 + 8 + 2 x 11 = 34 bytes, and with the length stated one short there
    // are 33 left.
    return mxf_read_index_table_segment_2(file, value.size() - 1, nullptr, nullptr, countEntry, &calls, &segment) != 0;
  }));
  EXPECT_EQ(nullptr, segment);
  // The bounds are checked before the first entry, so a callback is not handed part of an array
  // that cannot be complete.
  EXPECT_EQ(0, calls);
  EXPECT_TRUE(log.Has(MXF_ELOG, "'4 + arrayLen <= bytesLeft' failed")) << log.All();
}

TEST(IndexTableSegmentReader, CallbacksSeeEntriesAndMayAbort) {
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f08, Hex("01"))
                    .item(0x3f09, ByteBuilder().u32(2).u32(6).hex("00 00 00 00 00 00 01 01 00 00 00 08").get())
                    .item(0x3f0a, ByteBuilder()
                                      .u32(2)
                                      .u32(15)
                                      .hex("00 00 80 00 00 00 00 00 00 00 01 00 00 00 05")
                                      .hex("00 00 80 00 00 00 00 00 00 00 02 00 00 00 06")
                                      .get())
                    .get();

  struct Seen {
    std::vector<uint32_t> deltaCounts, indexCounts, slices;
    // Number of delta entries accepted before the callback refuses; 100 is out of reach for the
    // two entries used here.
    int deltaLimit = 100;
  };
  auto onDelta = [](void *data, uint32_t numEntries, MXFIndexTableSegment *, int8_t, uint8_t, uint32_t) {
    Seen *seen = (Seen *)data;
    seen->deltaCounts.push_back(numEntries);
    // The entry is counted first, so with a limit of 1 the first call gives 1 <= 1 and goes on,
    // while the second gives 2 <= 1, returns 0 and stops the read.
    return (int)seen->deltaCounts.size() <= seen->deltaLimit ? 1 : 0;
  };
  auto onIndex = [](void *data, uint32_t numEntries, MXFIndexTableSegment *segment, int8_t, int8_t, uint8_t, uint64_t,
                    uint32_t *sliceOffset, mxfRational *posTable) {
    Seen *seen = (Seen *)data;
    seen->indexCounts.push_back(numEntries);
    // 999 marks a call where the slice count was not yet in the segment, the slice offsets were
    // null, or a position table turned up although its count is 0. Getting 5 and 6 thus shows that
    // the items before the array were stored before the callbacks ran.
    seen->slices.push_back(segment->sliceCount == 1 && sliceOffset && !posTable ? sliceOffset[0] : 999);
    return 1;
  };

  Seen seen;
  MXFIndexTableSegment *segment = nullptr;
  ASSERT_TRUE(ReadBytes("callbacks.mxf", value, [&](MXFFile *file) {
    return mxf_read_index_table_segment_2(file, value.size(), onDelta, &seen, onIndex, &seen, &segment) != 0;
  }));
  // Each call gets the size of the whole array, 2, and not the number of the entry, so a callback
  // could reserve room on its first call.
  EXPECT_EQ((std::vector<uint32_t>{2, 2}), seen.deltaCounts);
  EXPECT_EQ((std::vector<uint32_t>{2, 2}), seen.indexCounts);
  EXPECT_EQ((std::vector<uint32_t>{5, 6}), seen.slices);
  // With callbacks of its own the caller takes over storing: an entry joins the segment's list
  // only if the callback adds it, and this one does not.
  EXPECT_EQ(nullptr, segment->deltaEntryArray);
  mxf_free_index_table_segment(&segment);

  // without callbacks the entries are read and dropped
  ASSERT_TRUE(ReadBytes("no-callbacks.mxf", value, [&](MXFFile *file) {
    return mxf_read_index_table_segment_2(file, value.size(), nullptr, nullptr, nullptr, nullptr, &segment) != 0;
  }));
  EXPECT_EQ(nullptr, segment->indexEntryArray);
  // Leaving out the callbacks drops the entries alone; the other items are still stored in the
  // segment.
  EXPECT_EQ(1, segment->sliceCount);
  mxf_free_index_table_segment(&segment);

  // a refusing callback fails the read and hands nothing out
  Seen refusing;
  refusing.deltaLimit = 1;
  LogCapture log;
  EXPECT_FALSE(ReadBytes("refusing.mxf", value, [&](MXFFile *file) {
    return mxf_read_index_table_segment_2(file, value.size(), onDelta, &refusing, onIndex, &refusing, &segment) != 0;
  }));
  // The earlier free set the pointer to null, and the failed read must leave it so, although a new
  // segment had been started inside the reader.
  EXPECT_EQ(nullptr, segment);
  // The delta array stands before the index array in the value, so the refusal at the second delta
  // entry ends the read before an index entry is reached.
  EXPECT_TRUE(refusing.indexCounts.empty());
  EXPECT_TRUE(log.Has(MXF_ELOG,
                      "'(*addDeltaEntry)(addDeltaEntryData, deltaEntryArrayLen, newSegment, "
                      "posTableIndex, slice, elementData)' failed"))
      << log.All();
}
