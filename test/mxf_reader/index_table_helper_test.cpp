// The index table helper over synthetic segments: validation, pairing, insertion, look-ups and
// sequential indexing; the segment reader over crafted bytes.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "src/mxf_reader/EssenceStreamInfo.h"
#include "src/mxf_reader/IndexTableHelper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf/index_test_util.h"
#include "test/support/mxf_reader/partition_file_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

struct TestEntry {
  int64_t offset;
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
};

IndexTableHelperSegment *VBE(int64_t start, int64_t duration, const std::vector<TestEntry> &entries) {
  auto *segment = new IndexTableHelperSegment();
  segment->setIndexEditRate({25, 1});
  segment->setIndexStartPosition(start);
  segment->setIndexDuration(duration);
  for (const TestEntry &e : entries)
    segment->AppendIndexEntry((uint32_t)entries.size(), e.temporal_offset, e.key_frame_offset, e.flags, e.offset);
  return segment;
}

// Entries at offsets base, base + step, ...
std::vector<TestEntry> Steps(size_t count, int64_t base, int64_t step) {
  std::vector<TestEntry> entries;
  for (size_t i = 0; i < count; i++) entries.push_back({base + (int64_t)i * step, 0, 0, 0});
  return entries;
}

IndexTableHelperSegment *CBE(int64_t start, int64_t duration, uint32_t byte_count) {
  auto *segment = new IndexTableHelperSegment();
  segment->setIndexEditRate({25, 1});
  segment->setIndexStartPosition(start);
  segment->setIndexDuration(duration);
  segment->setEditUnitByteCount(byte_count);
  return segment;
}

struct Unit {
  int64_t offset;
  int64_t size;
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
};

Unit Lookup(IndexTableHelper *index, int64_t position) {
  Unit unit;
  index->GetEditUnit(position, &unit.temporal_offset, &unit.key_frame_offset, &unit.flags, &unit.offset, &unit.size);
  return unit;
}

TEST(IndexTableHelperTest, ConstantSizeSegments) {
  // one CBE segment of unknown duration reaches to the end of the essence
  IndexTableHelper single(nullptr);
  EXPECT_EQ(single.AddSegment(CBE(0, 0, 1000)), 0);
  EXPECT_EQ(single.GetDuration(), 0);
  single.SetEssenceDataSize(25000);
  EXPECT_EQ(single.GetDuration(), 25);
  Unit unit = Lookup(&single, 24);
  EXPECT_EQ(unit.offset, 24000);
  EXPECT_EQ(unit.size, 1000);
  EXPECT_EQ(unit.flags, 0x80);
  EXPECT_EQ(unit.temporal_offset, 0);
  EXPECT_EQ(unit.key_frame_offset, 0);
  EXPECT_EQ(single.GetEditUnitSize(), 1000u);
  // clang-format off
  EXPECT_EQ(kiv_test::failure_of([&] { Lookup(&single, 25); }), "'mDuration == 0 || position < mDuration' check failed");
  // clang-format on

  // two sizes: the offsets change step at the second segment, the sizes come from the offsets
  IndexTableHelper two(nullptr);
  two.AddSegment(CBE(0, 10, 1000));
  two.AddSegment(CBE(10, 10, 2000));
  two.SetEssenceDataSize(30000);
  EXPECT_EQ(two.GetEditUnitSize(), 0u);
  EXPECT_EQ(two.GetDuration(), 20);
  for (int64_t p = 0; p < 10; p++) EXPECT_EQ(Lookup(&two, p).offset, p * 1000);
  for (int64_t p = 10; p < 20; p++) EXPECT_EQ(Lookup(&two, p).offset, 10000 + (p - 10) * 2000);
  EXPECT_EQ(Lookup(&two, 9).size, 1000);
  EXPECT_EQ(Lookup(&two, 10).size, 2000);
  EXPECT_EQ(Lookup(&two, 19).size, 2000);
  EXPECT_EQ(Lookup(&two, 0).offset, 0);  // backwards from the second segment

  // the size of the last unit needs an essence data size that reaches it
  IndexTableHelper small(nullptr);
  small.AddSegment(CBE(0, 10, 1000));
  small.AddSegment(CBE(10, 10, 2000));
  small.SetEssenceDataSize(20000);
  EXPECT_EQ(kiv_test::failure_of([&] { Lookup(&small, 19); }),
            "Failed to calc valid last edit unit size because essence data size 20000 is too small");
}

TEST(IndexTableHelperTest, VariableSizeSegmentsAndPairing) {
  // an extra entry ends the last edit unit
  IndexTableHelper extra(nullptr);
  EXPECT_EQ(extra.AddSegment(VBE(0, 100, Steps(101, 0, 500))), 100);
  EXPECT_EQ(extra.GetEssenceDataSize(), 0);
  EXPECT_TRUE(extra.HaveEditUnitSize(99));
  EXPECT_EQ(Lookup(&extra, 99).offset, 99 * 500);
  EXPECT_EQ(Lookup(&extra, 99).size, 500);
  EXPECT_EQ(Lookup(&extra, 98).size, 500);

  // 201 entries, two per edit unit: duration 100, offsets halved toward zero, end from entry 200
  std::vector<TestEntry> paired;
  for (int i = 0; i < 100; i++) {
    paired.push_back({i * 700, (int8_t)(i % 2 ? -3 : 5), (int8_t)(-i % 7), (uint8_t)(i == 0 ? 0xc0 : 0x00)});
    paired.push_back({i * 700, 0, 0, 0});
  }
  paired.push_back({70000, 0, 0, 0});
  IndexTableHelper pairs(nullptr);
  EXPECT_EQ(pairs.AddSegment(VBE(0, 200, paired)), 100);
  EXPECT_EQ(pairs.GetDuration(), 100);
  EXPECT_TRUE(pairs.GetSegment(0)->HavePairedIndexEntries());
  Unit first = Lookup(&pairs, 0);
  EXPECT_EQ(first.temporal_offset, 2);
  EXPECT_EQ(first.flags, 0xc0);
  Unit second = Lookup(&pairs, 1);
  EXPECT_EQ(second.temporal_offset, -1);
  EXPECT_EQ(second.offset, 700);
  EXPECT_EQ(Lookup(&pairs, 6).key_frame_offset, -3);
  EXPECT_EQ(Lookup(&pairs, 99).size, 700);

  // as many entries as edit units: no pairing even with equal first offsets
  std::vector<TestEntry> equal_first = Steps(200, 0, 10);
  equal_first[1].offset = 0;
  IndexTableHelper single(nullptr);
  EXPECT_EQ(single.AddSegment(VBE(0, 200, equal_first)), 200);
  EXPECT_FALSE(single.GetSegment(0)->HavePairedIndexEntries());

  // a duration that is neither the edit units nor the entries: ignored with a warning
  IndexTableHelper odd(nullptr);
  kiv_test::ReaderLogCapture log;
  EXPECT_EQ(odd.AddSegment(VBE(0, 199, paired)), -1);
  EXPECT_EQ(odd.GetNumSegments(), 0u);
  EXPECT_TRUE(log.contains("E: VBE index table duration 199 does not match index entry count 201"));
  EXPECT_TRUE(log.contains("W: Ignoring index table segment that is invalid or could not be processed\n"));
}

// The entry of an edit unit carries the lookup's values; outside the indexed edit units there is
// none, and the file offset is left as it was.
TEST(IndexTableHelperTest, IndexEntries) {
  std::vector<TestEntry> entries = {{0, 0, 0, 0xc0}, {300, 2, -1, 0x22}, {500, -1, -2, 0x13}, {900, 0, 0, 0}};
  IndexTableHelper index(nullptr);
  ASSERT_EQ(index.AddSegment(VBE(0, 3, entries)), 3);
  const MXFIndexEntryExt expected[] = {
      {0, 7, 300, 0, 0, 0xc0}, {300, 7, 200, 2, -1, 0x22}, {500, 7, 400, -1, -2, 0x13}};
  for (int64_t p = 2; p >= 0; p--) {
    MXFIndexEntryExt entry;
    entry.file_offset = 7;
    ASSERT_TRUE(index.GetIndexEntry(&entry, p));
    EXPECT_EQ(entry.container_offset, expected[p].container_offset) << p;
    EXPECT_EQ(entry.file_offset, 7) << p;
    EXPECT_EQ(entry.edit_unit_size, expected[p].edit_unit_size) << p;
    EXPECT_EQ(entry.temporal_offset, expected[p].temporal_offset) << p;
    EXPECT_EQ(entry.key_frame_offset, expected[p].key_frame_offset) << p;
    EXPECT_EQ(entry.flags, expected[p].flags) << p;
  }
  MXFIndexEntryExt none;
  EXPECT_FALSE(index.GetIndexEntry(&none, -1));
  EXPECT_FALSE(index.GetIndexEntry(&none, 3));
  EXPECT_FALSE(IndexTableHelper(nullptr).GetIndexEntry(&none, 0));
  EXPECT_EQ(none.container_offset, 0);
  EXPECT_EQ(none.edit_unit_size, 0);
  // what a clip of variable edit unit size read without its index asks
  IndexTableHelper empty(nullptr);
  EXPECT_EQ(kiv_test::failure_of([&] { Lookup(&empty, 0); }), "No index table segment locates edit unit 0");
}

TEST(IndexTableHelperTest, InvalidSegmentsAreIgnored) {
  struct Case {
    IndexTableHelperSegment *segment;
    const char *message;
  } cases[] = {
      {VBE(0, 0, Steps(3, 0, 10)), "VBE index table segment with index entries but unknown duration is invalid"},
      {VBE(0, 5, Steps(3, 0, 10)), "VBE index table is missing index entries"},
      {VBE(0, 5, {}), "CBE index table edit unit byte count is invalid or VBE index table is missing index entries"},
      {CBE(INT64_MAX / 100, 10, 1000), "check failed"},
  };
  for (const Case &c : cases) {
    IndexTableHelper index(nullptr);
    kiv_test::ReaderLogCapture log;
    EXPECT_EQ(index.AddSegment(c.segment), -1) << c.message;
    EXPECT_TRUE(log.contains(c.message)) << log.text();
    EXPECT_TRUE(log.contains("Ignoring index table segment")) << c.message;
  }

  // a known edit rate refuses segments of another
  IndexTableHelper rated(nullptr);
  rated.SetEditRate({50, 1});
  kiv_test::ReaderLogCapture log;
  EXPECT_EQ(rated.AddSegment(CBE(0, 0, 10)), -1);
  EXPECT_TRUE(log.contains("Index table segment edit rate 25/1 differs from expected edit rate 50/1"));
}

TEST(IndexTableHelperTest, Insertion) {
  // a footer segment replaces the body segments it covers
  IndexTableHelper replaced(nullptr);
  replaced.AddSegment(VBE(0, 100, Steps(100, 0, 10)));
  replaced.AddSegment(VBE(100, 100, Steps(100, 1000, 10)));
  EXPECT_EQ(replaced.GetNumSegments(), 2u);
  EXPECT_EQ(Lookup(&replaced, 150).offset, 1500);
  replaced.AddSegment(VBE(0, 200, Steps(201, 0, 20)));
  ASSERT_EQ(replaced.GetNumSegments(), 1u);
  EXPECT_EQ(replaced.GetDuration(), 200);
  EXPECT_EQ(Lookup(&replaced, 150).offset, 3000);
  EXPECT_EQ(Lookup(&replaced, 199).size, 20);

  // a segment inside another splits it in three
  IndexTableHelper split(nullptr);
  split.AddSegment(VBE(0, 100, Steps(100, 0, 10)));
  split.AddSegment(VBE(40, 20, Steps(20, 5000, 1)));
  split.SetEssenceDataSize(1000);
  ASSERT_EQ(split.GetNumSegments(), 3u);
  EXPECT_EQ(split.GetDuration(), 100);
  EXPECT_EQ(Lookup(&split, 39).offset, 390);
  EXPECT_EQ(Lookup(&split, 41).offset, 5001);
  EXPECT_EQ(Lookup(&split, 60).offset, 600);
  EXPECT_EQ(Lookup(&split, 99).offset, 990);
  EXPECT_EQ(split.GetSegment(2)->getIndexStartPosition(), 60);

  // overlapping the end of one segment cuts it
  IndexTableHelper cut(nullptr);
  cut.AddSegment(VBE(0, 100, Steps(100, 0, 10)));
  cut.AddSegment(VBE(50, 100, Steps(100, 7000, 10)));
  cut.SetEssenceDataSize(8000);
  EXPECT_EQ(cut.GetDuration(), 150);
  EXPECT_EQ(Lookup(&cut, 49).offset, 490);
  EXPECT_EQ(Lookup(&cut, 49).size, 7000 - 490);
  EXPECT_EQ(Lookup(&cut, 149).offset, 7990);

  // refusals
  IndexTableHelper sparse(nullptr);
  EXPECT_EQ(kiv_test::failure_of([&] { sparse.AddSegment(VBE(5, 10, Steps(10, 0, 10))); }),
            "Sparse index table is not supported");
  IndexTableHelper gap(nullptr);
  gap.AddSegment(CBE(0, 10, 100));
  EXPECT_EQ(kiv_test::failure_of([&] { gap.AddSegment(CBE(11, 10, 100)); }), "Sparse index table is not supported");
  IndexTableHelper mixed(nullptr);
  mixed.AddSegment(CBE(0, 10, 100));
  EXPECT_EQ(kiv_test::failure_of([&] { mixed.AddSegment(VBE(10, 10, Steps(10, 0, 10))); }),
            "Can't mix VBE and CBE index table segments");
  IndexTableHelper constant(nullptr);
  constant.SetConstantEditUnitSize({25, 1}, 4096);
  EXPECT_EQ(kiv_test::failure_of([&] { constant.AddSegment(VBE(0, 10, Steps(10, 0, 10))); }),
            "Can't mix VBE and CBE index table segments");
  IndexTableHelper two_vbe(nullptr);
  two_vbe.AddSegment(VBE(0, 10, Steps(10, 0, 10)));
  two_vbe.AddSegment(VBE(10, 10, Steps(10, 100, 10)));
  EXPECT_EQ(kiv_test::failure_of([&] { two_vbe.AddSegment(CBE(0, 0, 10)); }),
            "Can't mix VBE and CBE index table segments");
}

// A segment read after the walk must place the edit units walked where the walk found them, and
// the next one where the last one walked ends: the footer's index of an OP-Atom clip that a pipe
// took for one frame of 10169 bytes (and its key and length) splits it at 3387 and 6782.
TEST(IndexTableHelperTest, SegmentsAfterAWalkAgreeWithIt) {
  IndexTableHelper agrees(nullptr);
  agrees.SetEditRate({25, 1});
  for (int64_t p = 0; p < 3; p++) agrees.UpdateIndex(p, p * 300, 300);
  EXPECT_EQ(agrees.AddSegment(VBE(0, 4, Steps(4, 0, 300))), 4);
  EXPECT_EQ(agrees.GetDuration(), 4);
  EXPECT_EQ(agrees.GetEditUnitOffset(3), 900);

  IndexTableHelper clip(nullptr);
  clip.SetEditRate({25, 1});
  clip.UpdateIndex(0, 0, 10169 + 20);
  EXPECT_EQ(kiv_test::failure_of([&] {
              clip.AddSegment(VBE(0, 3, {{0, 0, 0, 0}, {3387, 0, 0, 0}, {6782, 0, 0, 0}}));
            }),
            "Index table segment gives edit unit 1 the stream offset 3387 where the content packages walked place it "
            "at 10189");

  IndexTableHelper moved(nullptr);
  moved.SetEditRate({25, 1});
  for (int64_t p = 0; p < 3; p++) moved.UpdateIndex(p, p * 300, 300);
  EXPECT_EQ(kiv_test::failure_of([&] {
              moved.AddSegment(VBE(1, 2, {{301, 0, 0, 0}, {600, 0, 0, 0}}));
            }),
            "Index table segment gives edit unit 1 the stream offset 301 where the content packages walked place it "
            "at 300");
}

TEST(IndexTableHelperTest, SequentialIndexingGrowsInBlocks) {
  IndexTableHelper index(nullptr);
  index.SetEditRate({25, 1});
  for (int64_t p = 0; p < 3001; p++) index.UpdateIndex(p, p * 300, 300);
  index.UpdateIndex(100, 0, 0);  // already indexed
  ASSERT_EQ(index.GetNumSegments(), 3u);
  EXPECT_EQ(index.GetSegment(0)->GetNumIndexEntries(), 1500u);
  EXPECT_EQ(index.GetSegment(1)->GetNumIndexEntries(), 1500u);
  EXPECT_EQ(index.GetSegment(2)->GetNumIndexEntries(), 1u);
  EXPECT_EQ(index.GetSegment(2)->getIndexStartPosition(), 3000);
  EXPECT_EQ(index.GetDuration(), 3001);
  EXPECT_EQ(Lookup(&index, 2999).size, 300);
  EXPECT_EQ(Lookup(&index, 1500).offset, 450000);
  EXPECT_FALSE(index.HaveEditUnitSize(3000));
  EXPECT_TRUE(index.HaveEditUnit(3000));
  EXPECT_FALSE(index.HaveEditUnit(3001));
  EXPECT_TRUE(index.HaveEditUnitOffset(0));
  EXPECT_FALSE(index.GetTemporalReordering(0));

  // a constant size of unknown duration covers everything; a known duration does not grow
  IndexTableHelper constant(nullptr);
  constant.SetConstantEditUnitSize({25, 1}, 100);
  constant.UpdateIndex(0, 0, 100);
  EXPECT_EQ(constant.GetDuration(), 0);
  constant.SetEssenceDataSize(1000);
  constant.SetIsComplete();
  EXPECT_EQ(constant.GetDuration(), 10);
  EXPECT_EQ(kiv_test::failure_of([&] { constant.UpdateIndex(10, 1000, 100); }),
            "Index table with constant edit unit size and duration 10 does not cover position 10");
}

// Index segment bytes in a file, read through the segment reader; returns the failure text.
std::string ReadCrafted(const index_test::Bytes &value, uint64_t declared_len, IndexTableHelperSegment *segment) {
  std::string path = kiv_test::TempDir() + "/segment.bin";
  FILE *out = fopen(path.c_str(), "wb");
  fwrite(value.data(), 1, value.size(), out);
  fclose(out);
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  return kiv_test::failure_of([&] { segment->ReadIndexTableSegment(file.get(), declared_len); });
}

TEST(IndexTableHelperTest, CraftedEntryCountsAllocateNothing) {
  // an array announcing 2^28 entries of 11 bytes that holds two
  index_test::ByteBuilder crafted = index_test::FixedItems();
  crafted.u16(0x3f0a).u16(8 + 22).u32(0x10000000).u32(11);
  for (int i = 0; i < 2; i++) crafted.u8(0).u8(0).u8(0x80).u64(i * 100);
  IndexTableHelperSegment segment;
  EXPECT_EQ(ReadCrafted(crafted.get(), crafted.size(), &segment),
            "'mxf_avid_read_index_table_segment_2(file->getCFile(), segment_len, mxf_default_add_delta_entry, 0, "
            "add_frame_offset_index_entry, this, &_cSegment)' check failed");
  EXPECT_EQ(segment.GetNumIndexEntries(), 0u);

  // the same array with a segment length that claims the announced bytes
  IndexTableHelperSegment claimed;
  EXPECT_NE(ReadCrafted(crafted.get(), (uint64_t)crafted.size() + 0x10000000ull * 11, &claimed)
                .find(" bytes at file position 0x0 runs past the end of the file"),
            std::string::npos);

  // an entry that the helper refuses (an offset beyond 63 bits) fails the read as a whole, with
  // the helper's reason
  index_test::ByteBuilder beyond = index_test::FixedItems();
  beyond.u16(0x3f0a).u16(8 + 22).u32(2).u32(11);
  beyond.u8(0).u8(0).u8(0x80).u64(0);
  beyond.u8(0).u8(0).u8(0x80).u64(0x8000000000000000ull);
  IndexTableHelperSegment refused;
  EXPECT_NE(ReadCrafted(beyond.get(), beyond.size(), &refused).find("'stream_offset <= INT64_MAX' check failed"),
            std::string::npos);

  // an honest segment reads its entries
  index_test::ByteBuilder honest = index_test::FixedItems();
  honest.u16(0x3f0a).u16(8 + 22).u32(2).u32(11);
  for (int i = 0; i < 2; i++) honest.u8(0).u8(0).u8(0x80).u64(i * 100);
  IndexTableHelperSegment read;
  EXPECT_EQ(ReadCrafted(honest.get(), honest.size(), &read), "(no exception)");
  EXPECT_EQ(read.GetNumIndexEntries(), 2u);
  EXPECT_TRUE(read.IsFileSegment());
  EXPECT_EQ(read.getIndexDuration(), 100);
}

// Header metadata, a body partition with a VBE segment of 10 edit units, a partition with the
// index SID but no segment, and a footer whose CBE segment (with a delta entry of a reordered
// element) has an index byte count 100 too large in its pack.
std::string WriteIndexedFile(kiv_test::HeaderBuilder *builder) {
  std::string path = kiv_test::TempDir() + "/indexed.mxf";
  std::unique_ptr<klvobj::File> file = kiv_test::StartPartitionFile(path, builder);

  klvobj::Partition *body = kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 1, 2);
  klvobj::IndexTableSegment vbe;
  vbe.setIndexEditRate({25, 1});
  vbe.setIndexDuration(10);
  vbe.setIndexSID(2);
  vbe.setBodySID(1);
  for (int i = 0; i < 10; i++) vbe.appendIndexEntry(0, 0, 0x80, i * 100, {}, {});
  vbe.write(file.get(), body, nullptr);
  for (int i = 0; i < 10; i++) {
    file->writeFixedKL(&kiv_test::TEST_PICTURE_KEY, 4, 80);
    file->writeZeros(80);
  }

  kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Body_pp_key, 0, 2);

  klvobj::Partition *footer = kiv_test::WritePartitionPack(file.get(), &g_ClosedComplete_Footer_pp_key, 0, 2);
  klvobj::IndexTableSegment cbe;
  cbe.setIndexEditRate({25, 1});
  cbe.setIndexDuration(0);
  cbe.setEditUnitByteCount(100);
  cbe.setIndexSID(2);
  cbe.setBodySID(1);
  cbe.appendDeltaEntry(-1, 0, 0);
  cbe.write(file.get(), footer, nullptr);
  footer->setIndexByteCount(footer->getIndexByteCount() + 100);
  kiv_test::FinishPartitionFile(file.get());
  return path;
}

TEST(IndexTableHelperTest, ExtractIndexTableOfAFile) {
  kiv_test::HeaderBuilder builder;
  kiv_test::PictureHeader(&builder, 10);
  std::string path = WriteIndexedFile(&builder);
  MXFFileReader reader;
  {
    // the open's own essence reader extracts the index too
    kiv_test::ReaderLogCapture open_log;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << open_log.text();
  }
  kiv_test::ReaderLogCapture log;

  EssenceStreamInfo stream = reader.GetEssenceStreamInfo();
  IndexTableHelper index(&stream);
  index.ExtractIndexTable();
  EXPECT_TRUE(index.IsComplete());
  EXPECT_TRUE(log.contains("W: Failed to find an index table segment in partition with IndexSID = 2\n"));
  EXPECT_EQ(log.count("W: Index byte count "), 1u) << log.text();
  EXPECT_TRUE(log.contains(" does not equal value in partition pack "));
  // the footer's CBE segment of unknown duration replaces the body's VBE segment
  ASSERT_EQ(index.GetNumSegments(), 1u);
  EXPECT_EQ(index.GetEditUnitSize(), 100u);
  EXPECT_TRUE(index.GetTemporalReordering(0));
  EXPECT_FALSE(index.GetTemporalReordering(4));
  index.SetEssenceDataSize(1000);
  EXPECT_EQ(index.GetDuration(), 10);
  EXPECT_EQ(index.GetEditUnitOffset(7), 700);
}

}  // namespace
