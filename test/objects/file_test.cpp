/*
 * Exercises File and Partition on files written to disk. The reading tests share one path:
 * WritePartitions builds a small file and returns the pack offsets, the bytes may then be patched
 * with PutUInt64 or AppendRip, and a fresh File reads the result with readPartitions. The return
 * value, the partition list and the captured log text are compared with what the layout should
 * give. The CompletedFile fixture keeps its writer open instead, so that tests can rewrite packs
 * in place. The remaining tests cover createPartition, memory file mode and the plain read and
 * write calls.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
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
using kiv_test::WriteFileBytes;

namespace {

typedef std::vector<unsigned char> Bytes;

const char MISSING_RIP_AND_FOOTER[] =
    "Warning: File is missing both a RIP and a footer partition offset in the header partition pack\n";
const char CLOSED_WITHOUT_FOOTER[] =
    "Warning: Header partition is marked Closed but footer partition offset is not set\n";
const char RIP_FAILED[] = "ERROR: Failed to read partitions listed in RIP\n";

// The defaults give a complete file. With rip off, a reader has to start from the footer offset in
// the header pack; with headerKnowsFooter off as well, it has to search for the footer.
struct WriteOptions {
  bool rip = true;
  bool headerKnowsFooter = true;  // the header pack is rewritten with the footer offset
  size_t headerBytes = 40;        // the bytes after the header pack
};

// Writes one partition per key, each followed by a few bytes that stand for essence, and returns
// the pack offsets.
std::vector<uint64_t> WritePartitions(const std::string &path, const std::vector<const mxfKey *> &keys,
                                      WriteOptions options = WriteOptions()) {
  // The file is closed when this pointer goes out of scope on return, so callers can reopen or
  // patch the path at once.
  std::unique_ptr<File> file(File::openNew(path));
  std::vector<uint64_t> offsets;
  for (size_t i = 0; i < keys.size(); i++) {
    Partition *partition = file->createPartition();
    partition->setKey(keys[i]);
    if (i == 0) partition->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
    // The body SID equals the index in keys, which lets a reading test tell the body packs apart:
    // index 2 has SID 2.
    if (partition->isBody()) partition->setBodySID((uint32_t)i);
    partition->write(file.get());
    offsets.push_back(partition->getThisPartition());
    file->writeZeros(i == 0 ? options.headerBytes : 40 + i);
  }
  if (options.rip) file->writeRIP();
  // Packs written before the footer existed do not hold its offset, so they are rewritten here.
  // Starting at index 1 leaves the header pack as first written, with a footer offset of 0.
  if (options.headerKnowsFooter)
    file->updatePartitions();
  else
    file->updatePartitions(1, SIZE_MAX);
  return offsets;
}

std::vector<uint64_t> Offsets(const File &file) {
  std::vector<uint64_t> offsets;
  for (const Partition *partition : file.getPartitions()) offsets.push_back(partition->getThisPartition());
  return offsets;
}

void PutUInt64(Bytes *bytes, size_t pos, uint64_t value) {
  // Big-endian, the byte order of MXF: i = 0 takes the top byte with a shift of 56, i = 7 the
  // lowest with a shift of 0. The eight bytes must already exist, since nothing is appended.
  for (int i = 0; i < 8; i++) (*bytes)[pos + i] = (unsigned char)(value >> (56 - 8 * i));
}

// Field positions inside a pack written with a 1-byte length
const size_t THIS_PARTITION_POS = 17 + 8;
// 17 is the 16-byte key plus the length byte. The value starts with two 2-byte version numbers and
// the 4-byte KAG size, so the 8-byte offsets follow at 8, 16 and 24. This field lies 33 bytes into
// the pack.
const size_t PREVIOUS_PARTITION_POS = 17 + 16;
const size_t FOOTER_PARTITION_POS = 17 + 24;

// A random index pack of the given offsets, appended to the bytes.
void AppendRip(Bytes *bytes, const std::vector<uint64_t> &offsets) {
  const mxfKey &key = g_RandomIndexPack_key;
  bytes->insert(bytes->end(), (const unsigned char *)&key, (const unsigned char *)&key + 16);
  // An entry takes 12 bytes, a 4-byte body SID and an 8-byte offset, and the closing total takes
  // 4. Four offsets give 4 * 12 + 4 = 52.
  uint32_t len = (uint32_t)(offsets.size() * 12 + 4);
  // 0x83 announces a length held in the next three bytes, so the whole length field takes 4 bytes.
  bytes->push_back(0x83);
  bytes->push_back((unsigned char)(len >> 16));
  bytes->push_back((unsigned char)(len >> 8));
  bytes->push_back((unsigned char)len);
  for (uint64_t offset : offsets) {
    for (int i = 0; i < 4; i++) bytes->push_back(0);
    for (int i = 0; i < 8; i++) bytes->push_back((unsigned char)(offset >> (56 - 8 * i)));
  }
  // The pack ends with its own full size, key and length field included, which lets a reader at
  // the end of the file find where the pack starts. Four offsets give 16 + 4 + 52 = 72.
  uint32_t total = 16 + 4 + len;
  for (int i = 0; i < 4; i++) bytes->push_back((unsigned char)(total >> (24 - 8 * i)));
}

// Indexes 0 to 3 are header, body, body and footer. The tests pick the pack to patch by these
// indexes, so a change of order here moves the patches too.
const std::vector<const mxfKey *> FOUR_PARTITIONS = {&g_OpenIncomplete_Header_pp_key, &g_OpenComplete_Body_pp_key,
                                                     &g_OpenComplete_Body_pp_key, &g_ClosedComplete_Footer_pp_key};

TEST(FileTest, PartitionsFromTheRip) {
  std::string path = TempPath("rip.mxf");
  std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS);

  std::unique_ptr<File> file(File::openRead(path));
  ObjectsLogCapture log;
  ASSERT_TRUE(file->readPartitions());
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(Offsets(*file), offsets);
  EXPECT_TRUE(file->getPartition(0)->isHeader());
  EXPECT_TRUE(*file->getPartition(0)->getOperationalPattern() == g_MultiTrack_Stream_Internal_op_1a_label);
  EXPECT_EQ(file->getPartition(2)->getBodySID(), 2u);
  EXPECT_EQ(file->getPartition(2)->getPreviousPartition(), offsets[1]);
  EXPECT_TRUE(file->getPartition(3)->isFooter());
  EXPECT_EQ(file->getPartition(1)->getFooterPartition(), offsets[3]);

  // a header partition read before is kept and not read again
  Partition *header = file->getPartition(0);
  ASSERT_TRUE(file->readPartitions());
  EXPECT_EQ(file->getPartition(0), header);
  EXPECT_EQ(file->getPartitions().size(), 4u);

  std::string message;
  // With four partitions, index 4 is the first invalid one. It throws and does not return null.
  KIV_EXPECT_MXF_EXCEPTION(file->getPartition(4), message);
  EXPECT_TRUE(IsCheckMessage(message, "index < _partitions.size()", "objects/File.cpp")) << message;
}

// Without a RIP the reader takes the footer offset from the header pack and follows the previous
// offsets backwards, from 3 to 2 to 1 to 0. The list still has to come out in file order.
TEST(FileTest, PartitionsFromTheFooterChain) {
  std::string path = TempPath("chain.mxf");
  WriteOptions options;
  options.rip = false;
  std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS, options);

  std::unique_ptr<File> file(File::openRead(path));
  ObjectsLogCapture log;
  ASSERT_TRUE(file->readPartitions());
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(Offsets(*file), offsets);
  EXPECT_TRUE(file->getPartitions().back()->isFooter());
}

TEST(FileTest, FooterSearchWarnings) {
  struct Case {
    const mxfKey *headerKey;
    std::string warnings;
  } cases[] = {
      {&g_OpenIncomplete_Header_pp_key, MISSING_RIP_AND_FOOTER},
      {&g_ClosedComplete_Header_pp_key, std::string(CLOSED_WITHOUT_FOOTER) + MISSING_RIP_AND_FOOTER},
  };
  for (const Case &c : cases) {
    std::string path = TempPath("search.mxf");
    WriteOptions options;
    options.rip = false;
    // With no RIP and a footer offset of 0 in the header pack, nothing points to the footer, so it
    // has to be found by searching.
    options.headerKnowsFooter = false;
    std::vector<const mxfKey *> keys = FOUR_PARTITIONS;
    keys[0] = c.headerKey;
    std::vector<uint64_t> offsets = WritePartitions(path, keys, options);

    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    ASSERT_TRUE(file->readPartitions());
    EXPECT_EQ(log.text(), c.warnings);
    EXPECT_EQ(Offsets(*file), offsets);
    // Finding the footer by a search does not fill in the header partition, whose offset stays 0.
    EXPECT_EQ(file->getPartition(0)->getFooterPartition(), 0u);
  }
}

TEST(FileTest, FailuresKeepTheHeaderPartition) {
  // neither a RIP, a footer offset nor a footer
  std::string path = TempPath("nofooter.mxf");
  WriteOptions options;
  options.rip = false;
  WritePartitions(path, {&g_OpenIncomplete_Header_pp_key, &g_OpenComplete_Body_pp_key}, options);
  {
    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    EXPECT_FALSE(file->readPartitions());
    ASSERT_EQ(file->getPartitions().size(), 1u);
    EXPECT_TRUE(file->getPartition(0)->isHeader());
  }

  // RIP entries past the end of the file, or on something other than a partition pack (the
  // essence bytes after a pack)
  struct BadRip {
    const char *name;
    size_t index;
    bool pastEnd;
  } badRips[] = {{"past_end", 2, true}, {"not_a_pack", 1, false}};
  for (const BadRip &c : badRips) {
    path = TempPath(std::string("rip_") + c.name + ".mxf");
    std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS, options);
    Bytes bytes = ReadFileBytes(path);
    std::vector<uint64_t> ripOffsets = offsets;
    // 17 + 88 is the full size of a pack without essence container labels: key and length byte,
    // then 88 value bytes. The bad entry therefore points at the first of the zeros behind pack 1.
    ripOffsets[c.index] = c.pastEnd ? bytes.size() + 1000 : offsets[c.index] + 17 + 88;
    AppendRip(&bytes, ripOffsets);
    WriteFileBytes(path, bytes);

    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    // One bad entry is enough to fail the read. The partitions from the valid entries are not
    // kept, and the reader does not fall back to the footer chain, although that is intact in this
    // file.
    EXPECT_FALSE(file->readPartitions()) << c.name;
    EXPECT_TRUE(log.contains(RIP_FAILED)) << c.name;
    ASSERT_EQ(file->getPartitions().size(), 1u) << c.name;
    EXPECT_TRUE(file->getPartition(0)->isHeader()) << c.name;
  }

  // no header partition pack at all
  path = TempPath("nothing.mxf");
  // 200 zero bytes hold no partition key, so even the header partition is missing. The calls below
  // report that with false or null and do not throw.
  WriteFileBytes(path, Bytes(200, 0));
  {
    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    EXPECT_FALSE(file->readHeaderPartition());
    EXPECT_FALSE(file->readPartitions());
    EXPECT_TRUE(file->getPartitions().empty());
    EXPECT_EQ(file->readFooterPartition(), (Partition *)0);
  }
}

TEST(FileTest, UnsortedAndDuplicateRipEntriesAreReadWithWarnings) {
  std::string path = TempPath("ripdup.mxf");
  WriteOptions options;
  options.rip = false;
  std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS, options);
  Bytes bytes = ReadFileBytes(path);
  // Entries 1 and 2 are swapped and offsets[2] is listed twice, which gives one warning about the
  // order and a count of 1 for the repeated offset. Neither fails the read, and the list then
  // holds five partitions for four packs.
  std::vector<uint64_t> ripOffsets = {offsets[0], offsets[2], offsets[1], offsets[2], offsets[3]};
  AppendRip(&bytes, ripOffsets);
  WriteFileBytes(path, bytes);

  std::unique_ptr<File> file(File::openRead(path));
  ObjectsLogCapture log;
  ASSERT_TRUE(file->readPartitions());
  EXPECT_EQ(log.text(),
            "Warning: Random index pack entries are not in file order\n"
            "Warning: Random index pack lists 1 partition offset(s) more than once\n");
  // read as listed
  EXPECT_EQ(Offsets(*file), ripOffsets);
}

TEST(FileTest, FooterChainWalkAlwaysEnds) {
  WriteOptions options;
  options.rip = false;

  // a previous offset that points forward, or at the pack itself, ends the walk, which fails:
  // the partitions before that pack are not known, and the list keeps the header partition only
  struct Case {
    const char *name;
    int patched;  // index of the pack whose PreviousPartition is patched
    int target;   // the index it is made to point at
  } cases[] = {{"self", 2, 2}, {"forward", 2, 3}};
  for (const Case &c : cases) {
    std::string path = TempPath(std::string("walk_") + c.name + ".mxf");
    std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS, options);
    Bytes bytes = ReadFileBytes(path);
    // The walk starts at the footer, reaches pack 2 and finds a previous offset that is not
    // smaller than the position of that pack: equal to it for "self", larger for "forward".
    PutUInt64(&bytes, offsets[c.patched] + PREVIOUS_PARTITION_POS, offsets[c.target]);
    WriteFileBytes(path, bytes);

    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    EXPECT_FALSE(file->readPartitions()) << c.name;
    EXPECT_EQ(file->getPartitions().size(), 1u) << c.name;
    EXPECT_EQ(file->getPartition(0)->getThisPartition(), 0u);
    EXPECT_EQ(log.text(), "Warning: Partition pack at offset " + std::to_string(offsets[2]) +
                              " gives the previous partition offset " + std::to_string(offsets[c.target]) +
                              ", which does not lie before it\n")
        << c.name;
  }

  // two packs that claim a huge own offset and point at each other
  std::string path = TempPath("walk_cycle.mxf");
  std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS, options);
  Bytes bytes = ReadFileBytes(path);
  // With UINT64_MAX as the claimed own offset, a comparison against that field would accept both
  // previous offsets, and the walk would go from 3 to 2 and back without end. The claimed offset
  // therefore can't be what stops it.
  PutUInt64(&bytes, offsets[2] + THIS_PARTITION_POS, UINT64_MAX);
  PutUInt64(&bytes, offsets[2] + PREVIOUS_PARTITION_POS, offsets[3]);
  PutUInt64(&bytes, offsets[3] + THIS_PARTITION_POS, UINT64_MAX);
  PutUInt64(&bytes, offsets[3] + PREVIOUS_PARTITION_POS, offsets[2]);
  PutUInt64(&bytes, offsets[0] + FOOTER_PARTITION_POS, offsets[3]);
  WriteFileBytes(path, bytes);
  std::unique_ptr<File> file(File::openRead(path));
  // A walk that did not end would hang the test here instead of failing a comparison.
  EXPECT_FALSE(file->readPartitions());
  EXPECT_EQ(file->getPartitions().size(), 1u);
}

// A random index pack or a footer chain that leaves out the partition whose pack follows the
// header partition fails: the essence there would not be found.
TEST(FileTest, ListsThatSkipThePartitionAfterTheHeaderFail) {
  WriteOptions options;
  options.rip = false;
  // With no bytes after the header pack, the first body pack starts right where the header pack
  // ends, which is the place where a skipped partition can be noticed.
  options.headerBytes = 0;
  for (const char *list : {"rip", "chain", "whole"}) {
    std::string path = TempPath(std::string("skip_") + list + ".mxf");
    std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS, options);
    Bytes bytes = ReadFileBytes(path);
    // The RIP leaves out index 1, while the previous offsets inside the packs stay intact.
    if (std::string(list) == "rip") AppendRip(&bytes, {offsets[0], offsets[2], offsets[3]});
    // Pack 2 now names offset 0 as its predecessor. The walk 3, 2, 0 still moves backwards at each
    // step, so it ends normally but misses pack 1.
    if (std::string(list) == "chain") PutUInt64(&bytes, offsets[2] + PREVIOUS_PARTITION_POS, 0);
    WriteFileBytes(path, bytes);

    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    // The unpatched file is the counter-check: the same tight layout reads without a warning when
    // pack 1 is in the chain.
    if (std::string(list) == "whole") {
      EXPECT_TRUE(file->readPartitions());
      EXPECT_EQ(Offsets(*file), offsets);
      EXPECT_EQ(log.text(), "");
      continue;
    }
    EXPECT_FALSE(file->readPartitions()) << list;
    EXPECT_EQ(file->getPartitions().size(), 1u) << list;
    EXPECT_EQ(log.text(), "Warning: The partition list read skips the partition pack at offset " +
                              std::to_string(offsets[1]) + " after the header partition\n")
        << list;
  }
}

TEST(FileTest, ReadFooterPartition) {
  std::string path = TempPath("footer.mxf");
  std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS);
  {
    std::unique_ptr<File> file(File::openRead(path));
    // The caller owns the returned partition, unlike those from getPartition, which stay with the
    // file.
    std::unique_ptr<Partition> footer(file->readFooterPartition());
    ASSERT_TRUE(footer);
    EXPECT_TRUE(footer->isFooter());
    EXPECT_EQ(footer->getThisPartition(), offsets[3]);
    // The RIP was enough to find the footer, so the header partition was not read into the list.
    EXPECT_TRUE(file->getPartitions().empty());
  }

  // without a RIP the header partition gives the offset, and stays in the list
  path = TempPath("footer_norip.mxf");
  WriteOptions options;
  options.rip = false;
  offsets = WritePartitions(path, FOUR_PARTITIONS, options);
  {
    std::unique_ptr<File> file(File::openRead(path));
    std::unique_ptr<Partition> footer(file->readFooterPartition());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->getThisPartition(), offsets[3]);
    EXPECT_EQ(file->getPartitions().size(), 1u);
  }

  // a footer offset past the end
  Bytes bytes = ReadFileBytes(path);
  // The header pack starts at offset 0, so the position inside the pack is also the position in
  // the file.
  PutUInt64(&bytes, FOOTER_PARTITION_POS, bytes.size() + 100);
  WriteFileBytes(path, bytes);
  {
    std::unique_ptr<File> file(File::openRead(path));
    ObjectsLogCapture log;
    EXPECT_EQ(file->readFooterPartition(), (Partition *)0);
    EXPECT_TRUE(log.contains("ERROR: Failed to read the footer partition\n"));
  }
}

TEST(FileTest, RunInIsSkipped) {
  std::string path = TempPath("runin.mxf");
  std::vector<uint64_t> offsets = WritePartitions(path, FOUR_PARTITIONS);
  Bytes bytes = ReadFileBytes(path);
  // The inserted bytes move the packs by 100, but the offsets stored in the packs and the RIP are
  // left alone, since MXF counts them from the header partition pack and not from the start of the
  // file.
  bytes.insert(bytes.begin(), 100, 0x55);
  WriteFileBytes(path, bytes);

  std::unique_ptr<File> file(File::openRead(path));
  // This has to come before the first read. Positions are then counted from behind the run-in, and
  // the offsets equal those returned before the insertion.
  mxf_set_runin_len(file->getCFile(), 100);
  ASSERT_TRUE(file->readPartitions());
  EXPECT_EQ(Offsets(*file), offsets);
}

// Header, body, generic stream, body, body, footer with KAG 256, completed as a writer does:
// footer and RIP through a memory file, then the header rewritten in place through another.
class CompletedFile : public ::testing::Test {
 protected:
  // Stops before the footer and leaves the file open. The tests call Complete to add the rest.
  void SetUp() override {
    path = TempPath("completed.mxf");
    file.reset(File::openNew(path));
    const mxfKey *keys[] = {&g_OpenIncomplete_Header_pp_key, &g_OpenComplete_Body_pp_key, &g_GenericStream_pp_key,
                            &g_OpenComplete_Body_pp_key, &g_OpenComplete_Body_pp_key};
    for (size_t i = 0; i < 5; i++) {
      Partition *partition = file->createPartition();
      partition->setKey(keys[i]);
      if (i == 0) {
        // Set on the header partition alone. createPartition takes the KAG size and the essence
        // container labels over from the partition before, so the later packs get them too.
        partition->setKagSize(256);
        partition->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
        partition->addEssenceContainer(g_UniTrack_Stream_Internal_op_1a_label);
      } else {
        partition->setBodySID((uint32_t)i);
      }
      partition->write(file.get());
      if (i == 0) {
        // The two mark calls enclose the bytes that count as header metadata. A filler stands in
        // for the metadata here.
        partition->markHeaderStart(file.get());
        KAGFillerWriter(partition, 1000).write(file.get());
        partition->markHeaderEnd(file.get());
        // Kept for Complete, whose rewritten header must end at this same position.
        headerEnd = file->tell();
      }
      file->writeZeros(300);
      // Moves the next pack to a multiple of 256, which PacksAreRewrittenInPlace checks on the
      // offsets read back.
      partition->fillToKag(file.get());
    }
  }

  void Complete() {
    file->openMemoryFile(8192);
    Partition *footer = file->createPartition();
    footer->setKey(&g_ClosedComplete_Footer_pp_key);
    footer->write(file.get());
    file->writeRIP();
    file->updatePartitions();
    file->closeMemoryFile();

    // Closing the first buffer leaves the position at the end of the file. A memory file starts at
    // the current position, so the seek has to come before the next one is opened.
    file->seek(0, SEEK_SET);
    file->openMemoryFile(8192);
    // This buffer covers the header partition alone, first and last index 0. The range has to be
    // set before updatePartitions, which runs while the buffer is open.
    file->setMemoryPartitionIndexes(0, 0);
    Partition *header = file->getPartition(0);
    header->setKey(&g_ClosedComplete_Header_pp_key);
    header->setFooterPartition(footer->getThisPartition());
    header->write(file.get());
    header->markHeaderStart(file.get());
    // Fills from the end of the new pack up to the old header end. Going further would overwrite
    // the essence bytes of the first partition.
    PositionFillerWriter(headerEnd).write(file.get());
    header->markHeaderEnd(file.get());
    // The pack went into the buffer before markHeaderEnd settled the header byte count, so it is
    // rewritten once more before the buffer is closed.
    file->updatePartitions();
    file->closeMemoryFile();
  }

  std::string path;
  std::unique_ptr<File> file;
  int64_t headerEnd = 0;
};

TEST_F(CompletedFile, PacksAreRewrittenInPlace) {
  Complete();
  // Complete dealt with the header and the footer. These two calls rewrite the packs in between,
  // which were written before the footer offset was known.
  file->updateGenericStreamPartitions();
  file->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);
  int64_t size = file->size();
  std::vector<uint64_t> written = Offsets(*file);
  file.reset();

  EXPECT_EQ((int64_t)ReadFileBytes(path).size(), size);
  std::unique_ptr<File> readFile(File::openRead(path));
  ASSERT_TRUE(readFile->readPartitions());
  ASSERT_EQ(readFile->getPartitions().size(), 6u);
  EXPECT_EQ(Offsets(*readFile), written);
  const mxfKey *expectedKeys[] = {&g_ClosedComplete_Header_pp_key, &g_ClosedComplete_Body_pp_key,
                                  &g_GenericStream_pp_key,         &g_ClosedComplete_Body_pp_key,
                                  &g_ClosedComplete_Body_pp_key,   &g_ClosedComplete_Footer_pp_key};
  for (size_t i = 0; i < 6; i++) {
    Partition *partition = readFile->getPartition(i);
    EXPECT_TRUE(*partition->getKey() == *expectedKeys[i]) << i;
    EXPECT_EQ(partition->getThisPartition() % 256, 0u) << i;
    EXPECT_EQ(partition->getFooterPartition(), written[5]) << i;
    EXPECT_EQ(partition->getPreviousPartition(), i == 0 ? 0 : written[i - 1]) << i;
    EXPECT_EQ(partition->getKagSize(), 256u) << i;
    EXPECT_EQ(partition->getEssenceContainers().size(), 1u) << i;
  }
  // the header metadata space kept its size through the rewrite
  EXPECT_EQ(readFile->getPartition(0)->getHeaderByteCount(), (uint64_t)headerEnd - 256);
  EXPECT_GE(readFile->getPartition(0)->getHeaderByteCount(), 1000u);
}

TEST_F(CompletedFile, BodyUpdatesRewriteOnlyTheirRuns) {
  Complete();
  // in-memory changes of packs outside the runs must not reach the file
  file->getPartition(0)->setBodyOffset(77);
  file->getPartition(2)->setBodyOffset(77);
  file->getPartition(5)->setBodyOffset(77);
  // The body runs are partition 1 and partitions 3 to 4, split by the generic stream at 2.
  // Partition 3 lies in a run, so its 55 is the one change expected on disk.
  file->getPartition(3)->setBodyOffset(55);
  file->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);

  // The writer stays open while a second File reads, so the rewritten packs must have reached the
  // disk without a close.
  std::unique_ptr<File> readFile(File::openRead(path));
  ASSERT_TRUE(readFile->readPartitions());
  ASSERT_EQ(readFile->getPartitions().size(), 6u);
  uint64_t bodyOffsets[] = {0, 0, 0, 55, 0, 0};
  for (size_t i = 0; i < 6; i++) EXPECT_EQ(readFile->getPartition(i)->getBodyOffset(), bodyOffsets[i]) << i;
  EXPECT_TRUE(*readFile->getPartition(1)->getKey() == g_ClosedComplete_Body_pp_key);
  EXPECT_TRUE(*readFile->getPartition(2)->getKey() == g_GenericStream_pp_key);
  EXPECT_TRUE(*readFile->getPartition(4)->getKey() == g_ClosedComplete_Body_pp_key);

  // a null key leaves the keys; the generic stream update touches its pack alone
  file->getPartition(1)->setKey(&g_OpenComplete_Body_pp_key);
  file->updateGenericStreamPartitions();
  readFile.reset(File::openRead(path));
  ASSERT_TRUE(readFile->readPartitions());
  EXPECT_EQ(readFile->getPartition(2)->getBodyOffset(), 77u);
  EXPECT_EQ(readFile->getPartition(0)->getBodyOffset(), 0u);
  EXPECT_TRUE(*readFile->getPartition(1)->getKey() == g_ClosedComplete_Body_pp_key);
  file->updateBodyPartitions(0);
  readFile.reset(File::openRead(path));
  ASSERT_TRUE(readFile->readPartitions());
  EXPECT_TRUE(*readFile->getPartition(1)->getKey() == g_OpenComplete_Body_pp_key);
  // Partition 3 is still closed because the earlier update had also set the given key on the
  // partition object.
  EXPECT_TRUE(*readFile->getPartition(3)->getKey() == g_ClosedComplete_Body_pp_key);
}

TEST_F(CompletedFile, ModifiedAfterReading) {
  Complete();
  file->updateGenericStreamPartitions();
  file->updateBodyPartitions(&g_ClosedComplete_Body_pp_key);
  file.reset();

  std::unique_ptr<File> modify(File::openModify(path));
  ASSERT_TRUE(modify->readPartitions());
  Bytes before = ReadFileBytes(path);
  modify->getPartition(3)->setBodyOffset(1234);
  modify->updatePartitions(3, 3);
  modify.reset();

  Bytes after = ReadFileBytes(path);
  ASSERT_EQ(after.size(), before.size());
  size_t differing = 0;
  // The pack is written out again from the Partition object, so a count of 2 also shows that its
  // other fields survive reading and writing unchanged.
  for (size_t i = 0; i < after.size(); i++) differing += (after[i] != before[i]);
  EXPECT_EQ(differing, 2u);  // 1234 is 0x04d2
  std::unique_ptr<File> readFile(File::openRead(path));
  ASSERT_TRUE(readFile->readPartitions());
  EXPECT_EQ(readFile->getPartition(3)->getBodyOffset(), 1234u);
}

TEST(FileTest, CreatePartitionTakesOverThePrevious) {
  std::unique_ptr<File> file(File::openNew(TempPath("create.mxf")));
  Partition *header = file->createPartition();
  EXPECT_TRUE(*header->getKey() == g_Null_Key);
  header->setKey(&g_OpenIncomplete_Header_pp_key);
  header->setVersion(1, 3);
  header->setKagSize(512);
  header->setBodySID(1);
  header->setIndexSID(2);
  header->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
  header->addEssenceContainer(g_UniTrack_Stream_Internal_op_1a_label);
  file->writeZeros(64);
  header->write(file.get());
  EXPECT_EQ(header->getThisPartition(), 64u);

  // Created after the header pack was written, because the offset of that pack, 64, becomes the
  // previous offset here. Version, KAG size and labels carry over, while the two SIDs start again
  // at 0.
  Partition *body = file->createPartition();
  EXPECT_EQ(body->getMinorVersion(), 3);
  EXPECT_EQ(body->getKagSize(), 512u);
  EXPECT_EQ(body->getPreviousPartition(), 64u);
  EXPECT_EQ(body->getBodySID(), 0u);
  EXPECT_EQ(body->getIndexSID(), 0u);
  EXPECT_EQ(body->getEssenceContainers().size(), 1u);
  EXPECT_EQ(file->getPartitions().size(), 2u);
}

TEST(FileTest, MemoryFileMode) {
  std::string path = TempPath("memory.mxf");
  std::unique_ptr<File> file(File::openNew(path));
  file->writeZeros(10);
  file->closeMemoryFile();  // none open: nothing happens
  // The minimum length size travels both ways: the 4 goes into the memory file when it is opened,
  // and the 2 set there is still in force after closing.
  file->setMinLLen(4);
  file->openMemoryFile(64);
  EXPECT_EQ(file->getMinLLen(), 4);

  ObjectsLogCapture log;
  std::string message;
  // A second buffer is refused while one is open. The first stays usable, as the writes below
  // show.
  KIV_EXPECT_MXF_EXCEPTION(file->openMemoryFile(64), message);
  EXPECT_TRUE(IsCheckMessage(message, "!_cMemoryFile", "objects/File.cpp")) << message;

  // positions continue from where the memory file was opened
  EXPECT_EQ(file->tell(), 10);
  // 16 key bytes, 4 length bytes and 200 value bytes take the position from 10 to 230. That is
  // more than the 64 given to openMemoryFile, which therefore is no upper limit.
  file->writeFixedKL(&g_KLVFill_key, 4, 200);
  file->writeZeros(200);
  EXPECT_EQ(file->tell(), 230);
  file->setMinLLen(2);
  file->closeMemoryFile();
  EXPECT_EQ(file->getMinLLen(), 2);
  EXPECT_EQ(file->tell(), 230);

  // a second buffer that is never closed is discarded
  file->openMemoryFile(64);
  file->writeZeros(500);
  // Destroying the File drops the open buffer: the 500 zeros are lost and the disk file keeps its
  // 230 bytes.
  file.reset();
  EXPECT_EQ(ReadFileBytes(path).size(), 230u);
}

TEST(FileTest, KlvIo) {
  std::string path = TempPath("klv.mxf");
  {
    std::unique_ptr<File> file(File::openNew(path));
    file->writeUInt8(0x01);
    file->writeUInt16(0x0203);
    file->writeUInt32(0x04050607);
    file->writeUInt64(0x08090a0b0c0d0e0fULL);
    file->writeInt8(-1);
    file->writeInt16(-2);
    file->writeInt32(-3);
    file->writeInt64(-4);
    // readNextNonFillerKL has to step over this fill to reach the primer pack key.
    file->writeFill(20);
    // The 12 bytes are an 8-byte batch header and its one element of 4 bytes, a 2-byte tag and a
    // 2-byte length. The array header and the label below come after this value.
    file->writeKL(&g_PrimerPack_key, 12);
    file->writeBatchHeader(1, 4);
    file->writeUInt16(0x1234);
    file->writeUInt16(0x0010);
    file->writeArrayHeader(0, 16);
    file->writeUL(&g_Null_UL);
    EXPECT_TRUE(file->isSeekable());
  }
  std::unique_ptr<File> file(File::openRead(path));
  EXPECT_EQ(file->readUInt8(), 0x01);
  EXPECT_EQ(file->readUInt16(), 0x0203);
  EXPECT_EQ(file->readUInt32(), 0x04050607u);
  EXPECT_EQ(file->readUInt64(), 0x08090a0b0c0d0e0fULL);
  EXPECT_EQ(file->readInt8(), -1);
  EXPECT_EQ(file->readInt16(), -2);
  EXPECT_EQ(file->readInt32(), -3);
  EXPECT_EQ(file->readInt64(), -4);
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->readNextNonFillerKL(&key, &llen, &len);
  EXPECT_TRUE(key == g_PrimerPack_key);
  EXPECT_EQ(len, 12u);
  uint32_t count, elementLen;
  file->readBatchHeader(&count, &elementLen);
  EXPECT_EQ(count, 1u);
  uint16_t tag, tagLen;
  file->readLocalTL(&tag, &tagLen);
  EXPECT_EQ(tag, 0x1234);
  EXPECT_EQ(tagLen, 0x0010);
  file->skip(8);
  uint8_t data[32];
  // After the 8-byte array header is skipped, 16 of the 32 bytes asked for are left. The short
  // read does not throw, and it leaves the file at its end, so the readKL below fails.
  EXPECT_EQ(file->read(data, sizeof(data)), 16u);
  EXPECT_TRUE(file->eof());

  ObjectsLogCapture log;
  std::string message;
  // The message quotes the failing expression from File.cpp, so renaming an argument there changes
  // the expected text.
  KIV_EXPECT_MXF_EXCEPTION(file->readKL(&key, &llen, &len), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_read_kl(_cFile, key, llen, len)", "objects/File.cpp")) << message;
  KIV_EXPECT_MXF_EXCEPTION(file->seek(-1, SEEK_SET), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_file_seek(_cFile, position, whence)", "objects/File.cpp")) << message;
  // the core's own line comes first, then the check line
  EXPECT_EQ(log.text().substr(log.text().size() - message.size() - 8), "ERROR: " + message + "\n");

  KIV_EXPECT_MXF_EXCEPTION(File::openRead(TempPath("missing.mxf")), message);
  EXPECT_TRUE(IsCheckMessage(message, "mxf_disk_file_open_read(filename.c_str(), &cFile)", "objects/File.cpp"))
      << message;
}

TEST(FileTest, SwapCFileHandsThePreviousOver) {
  std::unique_ptr<File> file(File::openNew(TempPath("swap.mxf")));
  MXFFile *other = 0;
  ASSERT_TRUE(mxf_disk_file_open_new(TempPath("swap2.mxf").c_str(), &other));
  // Ownership moves both ways: the file keeps the new handle, and the caller gets the old one and
  // has to close it.
  MXFFile *previous = file->swapCFile(other);
  EXPECT_EQ(file->getCFile(), other);
  mxf_file_close(&previous);
}

}  // namespace
