#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/IndexTable.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"
#include "test/support/test_util.h"

using namespace klvobj;
using kiv_test::IsCheckMessage;
using kiv_test::ObjectsLogCapture;
using kiv_test::ReadFileBytes;
using kiv_test::TempPath;

namespace {

typedef std::vector<unsigned char> Bytes;

const char TEST_SOURCE[] = "objects/IndexTable.cpp";
const mxfRational TEST_RATE = {25, 1};

struct Entry {
  int8_t temporalOffset;
  int8_t keyFrameOffset;
  uint8_t flags;
  uint64_t streamOffset;
  std::vector<uint32_t> sliceOffset;
  std::vector<mxfRational> posTable;
};

const Entry TEST_ENTRIES[] = {
    {0, 0, 0xc0, 0, {1000}, {{1, 2}}},
    {1, -1, 0x22, 5000, {1200}, {{-1, 3}}},
    {-1, -2, 0x33, 9000, {900}, {{0, 1}}},
};

void Describe(IndexTableSegment *segment) {
  mxfUUID uid = {};
  uid.octet0 = 0x5a;
  segment->setInstanceUID(uid);
  segment->setIndexEditRate(TEST_RATE);
  segment->setIndexStartPosition(100);
  segment->setIndexDuration(3);
  segment->setIndexSID(2);
  segment->setBodySID(1);
  segment->setSliceCount(1);
  segment->setPosTableCount(1);
  segment->setSingleIndexLocation(MXF_OPT_BOOL_TRUE);
}

// Writes a header partition pack with the KAG size, then lets the body write at the position
// after it; returns the file's bytes.
template <class Body>
Bytes WriteFile(const std::string &name, uint32_t kagSize, Body body) {
  std::string path = TempPath(name);
  {
    std::unique_ptr<File> file(File::openNew(path));
    Partition *partition = file->createPartition();
    partition->setKey(&g_ClosedComplete_Header_pp_key);
    partition->setKagSize(kagSize);
    partition->write(file.get());
    body(file.get(), partition);
  }
  return ReadFileBytes(path);
}

Bytes After(const Bytes &bytes, size_t start) { return Bytes(bytes.begin() + start, bytes.end()); }

TEST(IndexTableSegmentTest, DeltaEntrySearch) {
  IndexTableSegment segment;
  std::string message;
  ObjectsLogCapture log;
  EXPECT_FALSE(segment.haveDeltaEntryAtDelta(0, 0));
  KIV_EXPECT_MXF_EXCEPTION(segment.getDeltaEntryAtDelta(0, 0), message);
  EXPECT_TRUE(IsCheckMessage(message, "entry && entry->slice == slice && entry->elementData == delta", TEST_SOURCE))
      << message;

  segment.appendDeltaEntry(0, 0, 0);
  segment.appendDeltaEntry(-1, 0, 4);
  segment.appendDeltaEntry(0, 1, 0);
  static const struct {
    uint32_t delta;
    uint8_t slice;
    bool found;
  } cases[] = {{0, 0, true}, {4, 0, true}, {0, 1, true}, {2, 0, false}, {4, 1, false}, {0, 2, false}, {5, 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.delta) + "/" + std::to_string(c.slice));
    EXPECT_EQ(segment.haveDeltaEntryAtDelta(c.delta, c.slice), c.found);
    if (c.found) {
      MXFDeltaEntry entry = segment.getDeltaEntryAtDelta(c.delta, c.slice);
      EXPECT_EQ(entry.elementData, c.delta);
      EXPECT_EQ(entry.slice, c.slice);
    }
  }
  EXPECT_EQ(segment.getDeltaEntryAtDelta(4, 0).posTableIndex, -1);
}

TEST(IndexTableSegmentTest, IndexEntriesNeedTheSegmentsCounts) {
  IndexTableSegment segment;
  EXPECT_EQ(segment.getIndexDuration(), 0);
  segment.incrementIndexDuration();
  EXPECT_EQ(segment.getIndexDuration(), 1);

  segment.appendIndexEntry(0, 0, 0x80, 0, std::vector<uint32_t>(), std::vector<mxfRational>());
  const MXFIndexEntry *entry = segment.getCIndexTableSegment()->indexEntryArray;
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->sliceOffset, (uint32_t *)0);
  EXPECT_EQ(entry->posTable, (mxfRational *)0);

  // vectors shorter than the counts are refused before anything is copied or appended
  IndexTableSegment sliced;
  sliced.setSliceCount(2);
  sliced.setPosTableCount(1);
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(sliced.appendIndexEntry(0, 0, 0, 0, {7}, {{1, 2}}), message);
  EXPECT_TRUE(IsCheckMessage(message, "sliceOffset.size() >= _cSegment->sliceCount", TEST_SOURCE)) << message;
  KIV_EXPECT_MXF_EXCEPTION(sliced.appendIndexEntry(0, 0, 0, 0, {7, 8}, {}), message);
  EXPECT_TRUE(IsCheckMessage(message, "posTable.size() >= _cSegment->posTableCount", TEST_SOURCE)) << message;
  EXPECT_EQ(sliced.getCIndexTableSegment()->indexEntryArray, (MXFIndexEntry *)0);

  // longer vectors give the segment's counts
  sliced.appendIndexEntry(0, 0, 0, 0, {7, 8, 9}, {{1, 2}, {3, 4}});
  entry = sliced.getCIndexTableSegment()->indexEntryArray;
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->sliceOffset[1], 8u);
  EXPECT_TRUE(entry->posTable[0] == mxfRational({1, 2}));
}

// The same segment written whole and streamed gives the same bytes, and reads back.
TEST(IndexTableSegmentTest, WholeAndStreamedSegmentsReadBack) {
  size_t packEnd = 0;
  Bytes whole = WriteFile("whole.mxf", 0, [&](File *file, Partition *partition) {
    packEnd = (size_t)file->tell();
    IndexTableSegment segment;
    Describe(&segment);
    segment.appendDeltaEntry(0, 0, 0);
    segment.appendDeltaEntry(0, 1, 0);
    for (const Entry &e : TEST_ENTRIES)
      segment.appendIndexEntry(e.temporalOffset, e.keyFrameOffset, e.flags, e.streamOffset, e.sliceOffset, e.posTable);
    segment.write(file, partition, 0);
    EXPECT_EQ(partition->getCPartition()->indexByteCount, (uint64_t)(file->tell() - (int64_t)packEnd));
  });
  Bytes streamed = WriteFile("streamed.mxf", 0, [&](File *file, Partition *) {
    IndexTableSegment segment;
    Describe(&segment);
    segment.writeHeader(file, 2, 3);
    segment.writeDeltaEntryArrayHeader(file, 2);
    segment.writeDeltaEntry(file, 0, 0, 0);
    segment.writeDeltaEntry(file, 0, 1, 0);
    segment.writeIndexEntryArrayHeader(file, 1, 1, 3);
    for (const Entry &e : TEST_ENTRIES)
      segment.writeIndexEntry(file, e.temporalOffset, e.keyFrameOffset, e.flags, e.streamOffset, e.sliceOffset,
                              e.posTable);
  });
  ASSERT_GT(whole.size(), packEnd);
  EXPECT_EQ(After(whole, packEnd), After(streamed, packEnd));

  std::unique_ptr<File> file(File::openRead(TempPath("streamed.mxf")));
  file->seek((int64_t)packEnd, SEEK_SET);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->readKL(&key, &llen, &len);
  ASSERT_TRUE(IndexTableSegment::isIndexTableSegment(&key));
  std::unique_ptr<IndexTableSegment> read(IndexTableSegment::read(file.get(), len));
  EXPECT_EQ(read->getInstanceUID().octet0, 0x5a);
  EXPECT_TRUE(read->getIndexEditRate() == TEST_RATE);
  EXPECT_EQ(read->getIndexStartPosition(), 100);
  EXPECT_EQ(read->getIndexDuration(), 3);
  EXPECT_EQ(read->getEditUnitByteCount(), 0u);
  EXPECT_EQ(read->getIndexSID(), 2u);
  EXPECT_EQ(read->getBodySID(), 1u);
  EXPECT_EQ(read->getSliceCount(), 1);
  EXPECT_EQ(read->getPosTableCount(), 1);
  EXPECT_EQ(read->getSingleIndexLocation(), MXF_OPT_BOOL_TRUE);
  EXPECT_TRUE(read->haveDeltaEntryAtDelta(0, 1));
  const MXFIndexEntry *entry = read->getCIndexTableSegment()->indexEntryArray;
  for (const Entry &e : TEST_ENTRIES) {
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->temporalOffset, e.temporalOffset);
    EXPECT_EQ(entry->keyFrameOffset, e.keyFrameOffset);
    EXPECT_EQ(entry->flags, e.flags);
    EXPECT_EQ(entry->streamOffset, e.streamOffset);
    EXPECT_EQ(entry->sliceOffset[0], e.sliceOffset[0]);
    EXPECT_TRUE(entry->posTable[0] == e.posTable[0]);
    entry = entry->next;
  }
  EXPECT_FALSE(entry);
}

TEST(IndexTableSegmentTest, WholeSegmentFill) {
  // without a filler writer the segment ends on the KAG grid, counted from the pack
  size_t end = 0;
  WriteFile("kag.mxf", 512, [&](File *file, Partition *partition) {
    IndexTableSegment segment;
    Describe(&segment);
    segment.setEditUnitByteCount(4096);
    segment.setSliceCount(0);
    segment.setPosTableCount(0);
    segment.write(file, partition, 0);
    end = (size_t)file->tell();
    EXPECT_EQ(partition->getCPartition()->indexByteCount, (uint64_t)(end - 512));
  });
  EXPECT_EQ(end % 512, 0u);
  EXPECT_GT(end, 512u);

  // a filler writer's fill is counted too
  WriteFile("position.mxf", 0, [&](File *file, Partition *partition) {
    int64_t start = file->tell();
    IndexTableSegment segment;
    Describe(&segment);
    PositionFillerWriter filler(start + 1000);
    segment.write(file, partition, &filler);
    EXPECT_EQ(file->tell(), start + 1000);
    EXPECT_EQ(partition->getCPartition()->indexByteCount, 1000u);
  });
}

TEST(IndexTableSegmentTest, StreamedEntryCountsComeFromTheVectors) {
  size_t start = 0;
  Bytes bytes = WriteFile("entry.mxf", 0, [&](File *file, Partition *) {
    start = (size_t)file->tell();
    IndexTableSegment segment;
    segment.setSliceCount(5);
    segment.writeIndexEntry(file, -1, 2, 0x80, 0x0102030405060708ULL, {0x11223344, 0x55667788}, {});
  });
  const Bytes expected = {0xff, 0x02, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                          0x08, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  EXPECT_EQ(After(bytes, start), expected);

  // Avid index entry arrays may exceed a 16-bit local length
  bytes = WriteFile("avid.mxf", 0, [&](File *file, Partition *) {
    start = (size_t)file->tell();
    IndexTableSegment segment;
    ObjectsLogCapture log;
    std::string message;
    KIV_EXPECT_MXF_EXCEPTION(segment.writeIndexEntryArrayHeader(file, 0, 0, 10000), message);
    EXPECT_TRUE(IsCheckMessage(
        message, "mxf_write_index_entry_array_header(mxfFile->getCFile(), sliceCount, posTableCount, numIndexEntries)",
        TEST_SOURCE))
        << message;
    EXPECT_EQ((size_t)file->tell(), start);
    segment.writeAvidIndexEntryArrayHeader(file, 0, 0, 10000);
  });
  const Bytes avidHeader = {0x3f, 0x0a, 0xff, 0xff, 0x00, 0x00, 0x27, 0x10, 0x00, 0x00, 0x00, 0x0b};
  EXPECT_EQ(After(bytes, start), avidHeader);

  bytes = WriteFile("many.mxf", 0, [&](File *file, Partition *) {
    IndexTableSegment segment;
    ObjectsLogCapture log;
    std::string message;
    KIV_EXPECT_MXF_EXCEPTION(
        segment.writeIndexEntry(file, 0, 0, 0, 0, std::vector<uint32_t>(256), std::vector<mxfRational>()), message);
    EXPECT_TRUE(IsCheckMessage(message, "sliceOffset.size() <= 255 && posTable.size() <= 255", TEST_SOURCE)) << message;
  });
}

}  // namespace
