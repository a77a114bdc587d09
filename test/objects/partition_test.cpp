/*
 * Checks partition packs byte by byte, along with the fill written around them, mostly against a
 * file held in memory. Packs and fill go out through the fixture's File wrapper, and the tests
 * then compare the raw content, the write position or the byte counts kept by the Partition.
 * Positions carry over from step to step within a test, so each expected offset builds on the
 * writes before it. Failing calls are recognised by the check text and source path in the
 * exception message.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test/support/mxf/mem_test_util.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_memory_file.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "test/support/objects/objects_test_util.h"

using namespace klvobj;
using kiv_test::Bytes;
using kiv_test::Hex;
using kiv_test::IsCheckMessage;
using kiv_test::MemFileContent;
using kiv_test::ObjectsLogCapture;

namespace {

// A File over a memory file whose content the test can look at.
class MemFileFixture : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without an open
  // memory file.
  void SetUp() override {
    ASSERT_TRUE(mxf_mem_file_open_new(0, 0, &memFile));
    file.reset(new File(mxf_mem_file_get_file(memFile)));
  }
  Bytes content() { return MemFileContent(memFile); }

  // Both members reach the same memory file: file is used for writing, memFile for looking at the
  // bytes through content().
  MXFMemoryFile *memFile = 0;
  std::unique_ptr<File> file;
};

// Copies the 16 bytes at the key's address, which works because mxfKey is a plain struct of 16
// single bytes.
Bytes KeyBytes(const mxfKey &key) { return Bytes((const uint8_t *)&key, (const uint8_t *)&key + 16); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(PartitionTest, DefaultsAndCopies) {
  Partition partition;
  EXPECT_TRUE(*partition.getKey() == g_Null_Key);
  EXPECT_EQ(partition.getMajorVersion(), 1);
  EXPECT_EQ(partition.getMinorVersion(), 2);
  EXPECT_EQ(partition.getKagSize(), 1u);
  EXPECT_TRUE(partition.getEssenceContainers().empty());

  partition.setKey(&g_OpenComplete_Body_pp_key);
  partition.setVersion(1, 3);
  partition.setKagSize(512);
  // These offsets, counts and IDs are all non-zero and differ from one another, so the zeros
  // expected of the copy below show that it did not take them over.
  partition.setThisPartition(1000);
  partition.setPreviousPartition(10);
  partition.setFooterPartition(2000);
  partition.setHeaderByteCount(5);
  partition.setIndexByteCount(6);
  partition.setIndexSID(7);
  partition.setBodyOffset(8);
  partition.setBodySID(9);
  partition.setOperationalPattern(g_MultiTrack_Stream_Internal_op_1a_label);
  // The reference and pointer overloads append to the same list, hence the 2 labels expected in
  // the copy.
  partition.addEssenceContainer(g_UniTrack_Stream_Internal_op_1a_label);
  partition.addEssenceContainer(&g_UniTrack_Stream_Internal_op_1a_label);  // duplicates are kept
  EXPECT_TRUE(partition.isBody());
  EXPECT_FALSE(partition.isGenericStream());
  EXPECT_FALSE(partition.isClosed());
  EXPECT_TRUE(partition.isComplete());

  // the copy takes version, KAG, operational pattern and labels only
  Partition copy(partition);
  // The kind of a partition follows from its key, so a copy needs its own setKey() before
  // isHeader(), isBody() and the like tell anything about it.
  EXPECT_TRUE(*copy.getKey() == g_Null_Key);
  EXPECT_EQ(copy.getMinorVersion(), 3);
  EXPECT_EQ(copy.getKagSize(), 512u);
  EXPECT_EQ(copy.getThisPartition(), 0u);
  EXPECT_EQ(copy.getPreviousPartition(), 0u);
  EXPECT_EQ(copy.getFooterPartition(), 0u);
  EXPECT_EQ(copy.getHeaderByteCount(), 0u);
  EXPECT_EQ(copy.getIndexSID(), 0u);
  EXPECT_EQ(copy.getBodySID(), 0u);
  EXPECT_TRUE(*copy.getOperationalPattern() == g_MultiTrack_Stream_Internal_op_1a_label);
  ASSERT_EQ(copy.getEssenceContainers().size(), 2u);
  EXPECT_TRUE(copy.getEssenceContainers()[1] == g_UniTrack_Stream_Internal_op_1a_label);
}

TEST(PartitionTest, KindTests) {
  // Only the key is set for each case, so the flags have to follow from it alone. A generic stream
  // partition counts as a body partition as well.
  struct Case {
    const mxfKey *key;
    bool header, body, genericStream, footer, closed, complete;
  } cases[] = {
      {&g_OpenIncomplete_Header_pp_key, true, false, false, false, false, false},
      {&g_ClosedComplete_Header_pp_key, true, false, false, false, true, true},
      {&g_ClosedComplete_Body_pp_key, false, true, false, false, true, true},
      {&g_GenericStream_pp_key, false, true, true, false, false, false},
      {&g_ClosedIncomplete_Footer_pp_key, false, false, false, true, true, false},
  };
  for (const Case &c : cases) {
    Partition partition;
    partition.setKey(c.key);
    EXPECT_EQ(partition.isHeader(), c.header);
    EXPECT_EQ(partition.isBody(), c.body);
    EXPECT_EQ(partition.isGenericStream(), c.genericStream);
    EXPECT_EQ(partition.isFooter(), c.footer);
    EXPECT_EQ(partition.isClosed(), c.closed);
    EXPECT_EQ(partition.isComplete(), c.complete);
    // The closed but incomplete footer is the row that tells this combined test apart from
    // isClosed().
    EXPECT_EQ(partition.isClosedAndComplete(), c.closed && c.complete);
  }
}

TEST_F(MemFileFixture, WriteGivesThePackAndKagFill) {
  Partition partition;
  partition.setKey(&g_ClosedComplete_Header_pp_key);
  partition.setVersion(1, 3);
  partition.setKagSize(0x200);
  partition.setHeaderByteCount(0x1234);
  partition.setBodySID(1);
  partition.setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
  partition.addEssenceContainer(g_UniTrack_Stream_Internal_op_1a_label);
  partition.write(file.get());

  // Length 0x68 is 104: 88 bytes of fixed fields, including the 8-byte header of the label list,
  // plus 16 for the one label. With the key and the length byte the pack ends at 121, and 512 -
  // 121 leaves the 391 bytes of fill.
  Bytes expected = Concat({KeyBytes(g_ClosedComplete_Header_pp_key), Hex("68"),
                           Hex("0001 0003 00000200"
                               "0000000000000000 0000000000000000 0000000000000000"
                               "0000000000001234 0000000000000000 00000000"
                               "0000000000000000 00000001"),
                           KeyBytes(g_MultiTrack_Stream_Internal_op_1a_label), Hex("00000001 00000010"),
                           KeyBytes(g_UniTrack_Stream_Internal_op_1a_label),
                           // fill of 391 bytes: key, a 3-byte length of 372, zeros
                           KeyBytes(g_KLVFill_key), Hex("820174")});
  // The bytes so far number 140, the pack's 121 and 19 for the fill's key and length; growing to
  // 512 adds the 372 zeros.
  expected.resize(512, 0);
  EXPECT_EQ(content(), expected);
  EXPECT_EQ(file->tell(), 512);

  // and back
  file->seek(0, SEEK_SET);
  // The key and length are taken off the file first, since Partition::read() gets both as
  // arguments and goes on from the value. The caller owns the object it returns.
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->readKL(&key, &llen, &len);
  std::unique_ptr<Partition> read(Partition::read(file.get(), &key, len));
  EXPECT_TRUE(read->isHeader());
  EXPECT_EQ(read->getKagSize(), 0x200u);
  EXPECT_EQ(read->getHeaderByteCount(), 0x1234u);
  EXPECT_EQ(read->getEssenceContainers().size(), 1u);
}

TEST_F(MemFileFixture, KagFillAndReservedSpace) {
  Partition partition;
  partition.setKey(&g_OpenIncomplete_Header_pp_key);
  partition.setKagSize(0);
  partition.write(file.get());
  int64_t packEnd = file->tell();
  EXPECT_EQ(packEnd, 16 + 1 + 88);

  // KAG size 0: no fill, and reserved space of exactly the size asked for
  partition.fillToKag(file.get());
  EXPECT_EQ(file->tell(), packEnd);
  KAGFillerWriter(&partition, 100).write(file.get());
  EXPECT_EQ(file->tell(), packEnd + 100);

  // With no grid and nothing to reserve, the filler asks the core for a space of 0 bytes, which is
  // refused.
  ObjectsLogCapture log;
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(KAGFillerWriter(&partition, 0).write(file.get()), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_allocate_space(file->getCFile(), size)", "objects/Partition.cpp"))
      << message;

  // with a KAG: at least the reserve, ending on the grid counted from the pack
  partition.setKagSize(256);
  // From 205 a reserve of 300 reaches 505, and the next multiple of 256 is 512, 307 bytes on. The
  // upper bound leaves room for one more grid step plus 17 bytes, a key and a 1-byte length. The
  // pack starts at offset 0, so end % 256 is enough to test the grid.
  KAGFillerWriter(&partition, 300).write(file.get());
  int64_t end = file->tell();
  EXPECT_EQ(end % 256, 0);
  EXPECT_GE(end - (packEnd + 100), 300);
  EXPECT_LT(end - (packEnd + 100), 300 + 256 + 17);
  // The position is already on the grid, so nothing is added.
  partition.fillToKag(file.get());
  EXPECT_EQ(file->tell(), end);
}

TEST_F(MemFileFixture, PositionFill) {
  file->writeZeros(10);
  // The fill takes the 90 bytes from 10 up to 100, its own key and length included, so its key
  // sits at bytes 10 to 25.
  PositionFillerWriter(100).write(file.get());
  EXPECT_EQ(file->tell(), 100);
  Bytes bytes = content();
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.begin() + 26), KeyBytes(g_KLVFill_key));

  ObjectsLogCapture log;
  std::string message;
  // The file now stands at 100, and fill can only move it forward.
  KIV_EXPECT_MXF_EXCEPTION(PositionFillerWriter(50).write(file.get()), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_fill_to_position(_cFile, position)", "objects/File.cpp")) << message;
}

TEST_F(MemFileFixture, ByteCountMarks) {
  Partition partition;
  std::string message;
  {
    ObjectsLogCapture log;
    KIV_EXPECT_MXF_EXCEPTION(partition.markHeaderEnd(file.get()), message);
    EXPECT_TRUE(IsCheckMessage(message, "mxf_mark_header_end(file->getCFile(), _cPartition)", "objects/Partition.cpp"))
        << message;
    EXPECT_TRUE(log.contains("ERROR: " + message + "\n"));
  }

  // With the start mark set, the end mark that failed above succeeds; equal positions give a count
  // of 0.
  partition.markHeaderStart(file.get());
  partition.markHeaderEnd(file.get());
  EXPECT_EQ(partition.getHeaderByteCount(), 0u);

  partition.markIndexStart(file.get());
  file->writeZeros(33);
  partition.markIndexEnd(file.get());
  EXPECT_EQ(partition.getIndexByteCount(), 33u);
}

TEST_F(MemFileFixture, WriteCountedTakesInTheFill) {
  Partition partition;
  partition.setKagSize(64);
  partition.write(file.get());  // 16 + 1 + 88 bytes, then fill to 128
  ASSERT_EQ(content().size(), 128u);

  // Without a filler the data is followed by fill to the KAG, counted with it
  partition.writeCounted(file.get(), Partition::HEADER_METADATA_BYTES, nullptr, [&] { file->writeZeros(10); });
  // Starting at 128, 10 bytes of data and 54 of fill lead to 192, so the count is 64. Only the
  // count named by the argument changes.
  EXPECT_EQ(partition.getHeaderByteCount(), 64u);
  EXPECT_EQ(partition.getIndexByteCount(), 0u);
  EXPECT_EQ(content().size(), 192u);

  // A filler decides the fill instead: here 100 bytes reserved, ending on the grid
  KAGFillerWriter filler(&partition, 100);
  partition.writeCounted(file.get(), Partition::INDEX_TABLE_BYTES, &filler, [&] { file->writeZeros(20); });
  // Starting at 192, the data reaches 212, the reserve 312 and the grid 320, which makes 128
  // bytes.
  EXPECT_EQ(partition.getIndexByteCount(), 128u);
  EXPECT_EQ(partition.getHeaderByteCount(), 64u);
  EXPECT_EQ(content().size(), 320u);

  // A failing write throws before the end mark: the count keeps its value
  std::string message;
  KIV_EXPECT_MXF_EXCEPTION(partition.writeCounted(file.get(), Partition::INDEX_TABLE_BYTES, nullptr,
                                                  [&] { PositionFillerWriter(0).write(file.get()); }),
                           message);
  // Position 0 lies behind the current 320, so the lambda throws, and writeCounted() lets the
  // exception through to the caller.
  EXPECT_TRUE(IsCheckMessage(message, "mxf_fill_to_position(_cFile, position)", "objects/File.cpp")) << message;
  EXPECT_EQ(partition.getIndexByteCount(), 128u);
}

}  // namespace
