// Reading where the index cannot tell where an edit unit lies: a multi-partition file whose index
// segments were overwritten with fill, and a file still being written that is cut inside a
// content package and then grows.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_index_table.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/mxf_reader/essence_file_support.h"
#include "test/support/mxf_reader/read_support.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::ReadAll;
using kiv_test::ReadFrame;
using kiv_test::ReadOne;

// A file with every partition known but its index segments turned into fill reads to its end by
// walking from one body partition into the next, and is then complete.
TEST(EssenceWalkTest, IndexSegmentsOverwrittenWithFill) {
  std::string path = kiv_test::TempPath("partitions.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 7;
  fixture.partition_interval = 2;
  kiv_test::WriteOP1AFile(path, fixture);
  std::vector<std::vector<ReadFrame>> indexed = ReadAll(path);
  ASSERT_EQ(indexed.size(), 7u);

  std::vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(path);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  int body_partitions = 0;
  int segments = 0;
  for (const kiv_test::FileKLV &klv : klvs) {
    if (mxf_is_body_partition_pack(&klv.key)) body_partitions++;
    if (mxf_is_index_table_segment(&klv.key)) {
      memcpy(&bytes[(size_t)klv.position], &g_CompliantKLVFill_key, sizeof(mxfKey));
      segments++;
    }
  }
  ASSERT_GE(body_partitions, 3);
  ASSERT_GE(segments, 1);
  std::string unindexed = kiv_test::TempPath("unindexed.mxf");
  kiv_test::WriteFileBytes(unindexed, bytes);

  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(unindexed), MXFFileReader::MXF_RESULT_SUCCESS);
  EXPECT_TRUE(log.contains("W: Missing index table segments (IndexSID")) << log.text();
  EXPECT_FALSE(reader.IsComplete());
  std::vector<std::vector<ReadFrame>> walked = ReadAll(&reader);
  EXPECT_TRUE(walked == indexed);
  EXPECT_TRUE(reader.IsComplete());
  EXPECT_EQ(reader.GetEssenceReader()->GetIndexedDuration(), 7);
  int64_t start;
  int64_t duration;
  reader.GetReadLimits(false, &start, &duration);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(duration, 7);
  // positions already passed are found again through the index built while walking
  reader.Seek(3);
  EXPECT_TRUE(ReadOne(&reader) == indexed[3]);
}

// A single-pass file cut inside a content package: the reads before the cut succeed; the read at
// the cut delivers nothing, without a read error and without moving the position; once the rest
// of the file is there the same read succeeds and reading goes on to the end, and back through
// the file's constant edit unit size index of unknown duration. The first body partition pack
// gives a wrong ThisPartition, which is corrected in memory.
TEST(EssenceWalkTest, GrowingFileCutInsideAContentPackage) {
  std::string path = kiv_test::TempPath("single_pass.mxf");
  kiv_test::OP1AFixture fixture;
  fixture.frames = 5;
  fixture.flavour = OP1A_SINGLE_PASS_WRITE_FLAVOUR;
  kiv_test::WriteOP1AFile(path, fixture);
  std::vector<std::vector<ReadFrame>> complete = ReadAll(path);
  ASSERT_EQ(complete.size(), 5u);

  std::vector<kiv_test::FileKLV> klvs = kiv_test::ReadFileKLVs(path);
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  const kiv_test::FileKLV *body = nullptr;
  for (const kiv_test::FileKLV &klv : klvs) {
    if (mxf_is_body_partition_pack(&klv.key)) {
      body = &klv;
      break;
    }
  }
  ASSERT_TRUE(body);
  // ThisPartition is the third field of the pack, after the versions and the KAG size
  size_t this_partition = (size_t)body->position + 16 + body->llen + 8;
  uint64_t stored = 0;
  for (size_t i = 0; i < 8; i++) stored = (stored << 8) | bytes[this_partition + i];
  ASSERT_EQ(stored, (uint64_t)body->position);
  bytes[this_partition + 7] ^= 0x01;

  MXFFileReader probe;
  ASSERT_EQ(probe.Open(path), MXFFileReader::MXF_RESULT_SUCCESS);
  std::vector<kiv_test::FileKLV> pictures =
      kiv_test::FileElements(klvs, probe.GetTrackReader(0)->GetTrackInfo()->file_track_number);
  ASSERT_EQ(pictures.size(), 5u);
  size_t cut = (size_t)pictures[2].position + 16 + pictures[2].llen + 1000;

  std::string growing = kiv_test::TempPath("growing.mxf");
  kiv_test::WriteFileBytes(growing, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));

  kiv_test::ReaderLogCapture log;
  MXFFileReader reader;
  ASSERT_EQ(reader.Open(growing), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
  EXPECT_FALSE(reader.IsComplete());
  EXPECT_TRUE(ReadOne(&reader) == complete[0]);
  EXPECT_TRUE(log.contains("W: Updating (in-memory) partition property ThisPartition")) << log.text();
  EXPECT_TRUE(ReadOne(&reader) == complete[1]);
  for (int attempt = 0; attempt < 2; attempt++) {
    EXPECT_EQ(reader.Read(1), 0u);
    EXPECT_FALSE(reader.ReadError()) << reader.ReadErrorMessage();
    EXPECT_EQ(reader.GetPosition(), 2);
    for (size_t t = 0; t < reader.GetNumTrackReaders(); t++)
      EXPECT_EQ(reader.GetTrackReader(t)->GetFrameBuffer()->GetNumFrames(), 0u);
  }

  {
    std::unique_ptr<klvobj::File> file(klvobj::File::openModify(growing));
    file->seek(0, SEEK_END);
    file->write(&bytes[cut], (uint32_t)(bytes.size() - cut));
  }
  EXPECT_TRUE(ReadOne(&reader) == complete[2]);
  EXPECT_FALSE(reader.ReadError());
  EXPECT_TRUE(ReadOne(&reader) == complete[3]);
  EXPECT_TRUE(ReadOne(&reader) == complete[4]);
  reader.Seek(1);
  EXPECT_TRUE(ReadOne(&reader) == complete[1]) << reader.ReadErrorMessage();
}

}  // namespace
