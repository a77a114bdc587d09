#include "mxf/mxf_avid_index.h"

#include <gtest/gtest.h>

#include "test/support/mxf/index_test_util.h"
#include "mxf/mxf.h"

using namespace index_test;

namespace {

Bytes AvidHeader(uint8_t sliceCount, uint8_t posTableCount, uint32_t numIndexEntries) {
  return WriteBytes("avid-header.mxf", [&](MXFFile *file) {
    return mxf_avid_write_index_entry_array_header(file, sliceCount, posTableCount, numIndexEntries) != 0;
  });
}

// A whole Avid VBE segment of n 11-byte entries, streamed as the Avid clip writer streams it.
Bytes AvidSegment(uint32_t numIndexEntries) {
  MXFIndexTableSegment *segment = nullptr;
  EXPECT_TRUE(mxf_create_index_table_segment(&segment));
  segment->indexEditRate = mxfRational{25, 1};
  segment->indexDuration = numIndexEntries;
  segment->indexSID = 1;
  segment->bodySID = 2;
  Bytes bytes = WriteBytes("avid-segment.mxf", [&](MXFFile *file) {
    if (!mxf_write_index_table_segment_header(file, segment, 0, numIndexEntries) ||
        !mxf_avid_write_index_entry_array_header(file, 0, 0, numIndexEntries))
      return false;
    for (uint32_t i = 0; i < numIndexEntries; i++) {
      MXFIndexEntry entry = {};
      entry.flags = 0x80;
      entry.streamOffset = (uint64_t)i * 1000;
      if (!mxf_write_index_entry(file, 0, 0, &entry)) return false;
    }
    return true;
  });
  mxf_free_index_table_segment(&segment);
  return bytes;
}

typedef int (*SegmentReader)(MXFFile *, uint64_t, MXFIndexTableSegment **);

MXFIndexTableSegment *ReadSegment(const Bytes &bytes, SegmentReader reader) {
  MXFIndexTableSegment *segment = nullptr;
  ReadBytes("avid-read.mxf", bytes, [&](MXFFile *file) {
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    return mxf_read_kl(file, &key, &llen, &len) && reader(file, len, &segment);
  });
  return segment;
}

// Reads a segment value with the tolerant reader.
MXFIndexTableSegment *ReadAvidValue(const Bytes &value, uint64_t segmentLen) {
  MXFIndexTableSegment *segment = nullptr;
  ReadBytes("avid-value.mxf", value,
            [&](MXFFile *file) { return mxf_avid_read_index_table_segment(file, segmentLen, &segment) != 0; });
  return segment;
}

}  // namespace

TEST(AvidIndexEntryArrayHeader, Bytes) {
  EXPECT_EQ(Hex("3f 0a 00 35 00 00 00 03 00 00 00 0f"), AvidHeader(1, 0, 3));
  EXPECT_EQ(Hex("3f 0a d6 e0 00 00 13 88 00 00 00 0b"), AvidHeader(0, 0, 5000));
  // 66008 bytes: the local length is clamped, the count and entry length stay exact
  EXPECT_EQ(Hex("3f 0a ff ff 00 00 17 70 00 00 00 0b"), AvidHeader(0, 0, 6000));
  // products beyond 32 bits are clamped as well
  EXPECT_EQ(Hex("3f 0a ff ff ff ff ff ff 00 00 0b ff"), AvidHeader(255, 255, 0xffffffff));
  EXPECT_EQ(Hex("3f 0a 00 08 00 00 00 00 00 00 00 1b"), AvidHeader(2, 1, 0));
}

TEST(AvidIndexSegmentReader, ReadsArraysBeyond64KiB) {
  Bytes bytes = AvidSegment(6000);
  ASSERT_EQ(16u + 4 + 80 + 10 + 12 + 6000 * 11, bytes.size());

  MXFIndexTableSegment *segment = ReadSegment(bytes, mxf_avid_read_index_table_segment);
  ASSERT_NE(nullptr, segment);
  EXPECT_EQ(6000, segment->indexDuration);
  uint32_t count = 0;
  for (const MXFIndexEntry *e = segment->indexEntryArray; e; e = e->next, count++)
    ASSERT_TRUE(e->streamOffset == (uint64_t)count * 1000 && e->flags == 0x80);
  EXPECT_EQ(6000u, count);
  mxf_free_index_table_segment(&segment);

  LogCapture log;
  EXPECT_EQ(nullptr, ReadSegment(bytes, mxf_read_index_table_segment));
  EXPECT_TRUE(log.Has(MXF_ELOG, "'localLen == 8 + indexEntryArrayLen * indexEntryLen' failed")) << log.All();
}

TEST(AvidIndexSegmentReader, SmallSegmentsReadLikeStandardOnes) {
  Bytes bytes = AvidSegment(3);
  MXFIndexTableSegment *avid = ReadSegment(bytes, mxf_avid_read_index_table_segment);
  MXFIndexTableSegment *standard = ReadSegment(bytes, mxf_read_index_table_segment);
  ASSERT_TRUE(avid && standard);
  EXPECT_EQ(standard->indexEntryArray->next->next->streamOffset, avid->indexEntryArray->next->next->streamOffset);
  mxf_free_index_table_segment(&avid);
  mxf_free_index_table_segment(&standard);
}

TEST(AvidIndexSegmentReader, LongEntriesAreSkippedWithWarning) {
  // entries of 15 bytes without slices: 11 bytes are read and 4 skipped
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .item(0x3f0a, ByteBuilder()
                                      .u32(2)
                                      .u32(15)
                                      .hex("00 00 80 00 00 00 00 00 00 00 01 ee ee ee ee")
                                      .hex("00 00 80 00 00 00 00 00 00 00 02 ee ee ee ee")
                                      .get())
                    .get();
  LogCapture log;
  MXFIndexTableSegment *segment = ReadAvidValue(value, value.size());
  ASSERT_NE(nullptr, segment);
  EXPECT_TRUE(log.Has(MXF_WLOG, "Index entry length 15 is incorrect; it should be 11\n")) << log.All();
  ASSERT_TRUE(segment->indexEntryArray && segment->indexEntryArray->next);
  EXPECT_EQ(1u, segment->indexEntryArray->streamOffset);
  EXPECT_EQ(2u, segment->indexEntryArray->next->streamOffset);
  mxf_free_index_table_segment(&segment);

  // the same through a forward-only stream, where the skips are reads
  ASSERT_TRUE(ReadBytes(
      "avid-stream.mxf", value,
      [&](MXFFile *file) {
        MXFFile *stream = nullptr;
        if (!mxf_stream_file_wrap(file, 1, &stream)) return false;
        int ok = mxf_avid_read_index_table_segment(stream, value.size(), &segment);
        // the stream owns the disk file now; close it here and leave nothing for the caller
        mxf_file_close(&stream);
        return ok != 0;
      },
      /*closeFile=*/false));
  ASSERT_TRUE(segment && segment->indexEntryArray && segment->indexEntryArray->next);
  EXPECT_EQ(2u, segment->indexEntryArray->next->streamOffset);
  mxf_free_index_table_segment(&segment);
}

TEST(AvidIndexSegmentReader, ArraySizeComesFromArrayHeader) {
  // an empty array consumes its 8-byte header whatever the local length says
  Bytes value = ByteBuilder()
                    .bytes(FixedItems().get())
                    .u16(0x3f0a)
                    .u16(0x1234)
                    .u32(0)
                    .u32(11)
                    .item(0x3f0f, Hex("00 00 00 00 00 00 00 07"))
                    .get();
  MXFIndexTableSegment *segment = ReadAvidValue(value, value.size());
  ASSERT_NE(nullptr, segment);
  EXPECT_EQ(7u, segment->extStartOffset);
  mxf_free_index_table_segment(&segment);
}

TEST(AvidIndexSegmentReader, MalformedArraysFail) {
  struct Case {
    const char *name;
    Bytes array;  // local tag, length and array after the fixed items
    const char *message;
  };
  const Case cases[] = {
      {"entry length below 11", ByteBuilder().u16(0x3f0a).u16(0xffff).u32(2).u32(4).bytes(Bytes(8, 0)).get(),
       "'indexEntryLen >= MXF_INDEX_ENTRY_BASE_LEN' failed, in mxf/mxf_index_table.cpp"},
      {"entries beyond the segment", ByteBuilder().u16(0x3f0a).u16(0xffff).u32(1000).u32(11).bytes(Bytes(22, 0)).get(),
       "'4 + arrayLen <= bytesLeft' failed"},
      {"entry product beyond 32 bits",
       ByteBuilder().u16(0x3f0a).u16(0xffff).u32(0x10000000).u32(16).bytes(Bytes(32, 0)).get(),
       "'4 + arrayLen <= bytesLeft' failed"},
      {"delta array still checked",
       ByteBuilder().item(0x3f09, ByteBuilder().u32(2).u32(6).bytes(Bytes(6, 0)).get()).get(),
       "'localLen == 8 + deltaEntryArrayLen * 6' failed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes value = ByteBuilder().bytes(FixedItems().get()).bytes(c.array).get();
    int calls = 0;
    auto countEntry = [](void *data, uint32_t, MXFIndexTableSegment *, int8_t, int8_t, uint8_t, uint64_t, uint32_t *,
                         mxfRational *) {
      (*(int *)data)++;
      return 1;
    };
    LogCapture log;
    MXFIndexTableSegment *segment = nullptr;
    EXPECT_FALSE(ReadBytes("avid-bad.mxf", value, [&](MXFFile *file) {
      return mxf_avid_read_index_table_segment_2(file, value.size(), mxf_default_add_delta_entry, nullptr, countEntry,
                                                 &calls, &segment) != 0;
    }));
    EXPECT_EQ(nullptr, segment);
    EXPECT_EQ(0, calls) << "no entry may be handed on";
    EXPECT_TRUE(log.Has(MXF_ELOG, c.message)) << log.All();
  }

  LogCapture log;
  Bytes value = ByteBuilder().bytes(FixedItems().get()).item(0x3f0b, Hex("00 00")).get();
  EXPECT_EQ(nullptr, ReadAvidValue(value, value.size()));
  EXPECT_TRUE(log.Has(MXF_ELOG, "'localLen == 8' failed")) << log.All();
  EXPECT_TRUE(log.Has(MXF_ELOG,
                      "'mxf_avid_read_index_table_segment_2(mxfFile, segmentLen, mxf_default_add_delta_entry, "
                      "NULL, mxf_default_add_index_entry, NULL, segment)' failed, in mxf/mxf_avid_index.cpp"))
      << log.All();
}
