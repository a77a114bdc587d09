/*
 * Checks reading, writing, linking and in-place rewriting of MXF partition packs, along with KLV
 * fill, the random index pack, the search for a header behind a run-in and the search for a footer
 * from the end. Most tests write to or read from a memory file held by the base fixture and
 * compare raw bytes with hand-computed hex, so a mistake shared by reader and writer still shows.
 * The fixture owns one file and one partition at a time, and its helpers release the previous one
 * before making the next. Failures are told apart by the condition text in the captured log. The
 * last tests run the same calls on disk files that ffmpeg wrote.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_memory_file.h"
#include "mxf/mxf_partition.h"
#include "test/support/mxf/mem_test_util.h"
#include "test/support/test_util.h"

using kiv_test::Bytes;

namespace {

using kiv_test::Hex;

// Relies on the sixteen octets lying one after another from octet0. Labels of type mxfUL are
// passed through it too.
Bytes KeyBytes(const mxfKey &key) { return Bytes(&key.octet0, &key.octet0 + 16); }

// Joins byte runs in the order given; an empty part adds nothing, which the tables below use for
// packs without labels and for an absent run-in.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Shared fixture. A test calls NewFile or ReadFile first, then works on file_; memFile_ is kept to
// get at the written bytes and is not closed on its own.
class PartitionTest : public ::testing::Test {
 protected:
  // Runs after tests that opened no file or made no partition as well, so both calls have to cope
  // with the null pointers set below.
  void TearDown() override {
    mxf_file_close(&file_);
    mxf_free_partition(&partition_);
  }

  // A writable memory file whose first byte stands for file position start.
  MXFFile *NewFile(int64_t start = 0, uint8_t minLLen = 0) {
    // Closing the earlier file first lets a test call this once per table row. Settings such as
    // the run-in length belong to one file and must be made again after each call.
    mxf_file_close(&file_);
    EXPECT_TRUE(mxf_mem_file_open_new(0, start, &memFile_));
    file_ = mxf_mem_file_get_file(memFile_);
    mxf_file_set_min_llen(file_, minLLen);
    return file_;
  }

  // A read-only memory file over bytes.
  MXFFile *ReadFile(const Bytes &content) {
    // The old file is closed before readContent_ is replaced, because it was opened over that very
    // buffer.
    mxf_file_close(&file_);
    // Held in a member so that the pointer given to the memory file stays valid after a temporary
    // argument has gone.
    readContent_ = content;
    EXPECT_TRUE(mxf_mem_file_open_read(readContent_.data(), (int64_t)readContent_.size(), 0, &memFile_));
    file_ = mxf_mem_file_get_file(memFile_);
    return file_;
  }

  // Everything written to the memory file.
  Bytes Content() { return kiv_test::MemFileContent(memFile_); }

  MXFPartition *NewPartition() {
    // Pointers handed out by an earlier call become invalid here; a test that calls this twice
    // must take the new result.
    mxf_free_partition(&partition_);
    EXPECT_TRUE(mxf_create_partition(&partition_));
    return partition_;
  }

  // Collects the library's messages for one test. Tests with several failing cases clear it
  // between them, otherwise an earlier message could satisfy a later check.
  kiv_test::LogCapture log_;
  MXFMemoryFile *memFile_ = nullptr;
  MXFFile *file_ = nullptr;
  MXFPartition *partition_ = nullptr;
  Bytes readContent_;
};

// Pack bytes --------------------------------------------------------------------------------------

// Every field set to a distinct value; the labels are appended by the caller.
void FillFields(MXFPartition *p) {
  // thisPartition and packSize are left out on purpose of the list: writing the pack sets both.
  p->key = g_ClosedComplete_Header_pp_key;
  p->minorVersion = 3;
  p->kagSize = 512;
  // Eight different bytes, so a wrong byte order or a shifted field shows up in the comparison.
  p->previousPartition = 0x0102030405060708ULL;
  p->footerPartition = 0x1234;
  p->headerByteCount = 0x5678;
  p->indexByteCount = 0x9a;
  p->indexSID = 2;
  p->bodyOffset = 0x10;
  p->bodySID = 1;
  p->operationalPattern = g_MultiTrack_Stream_Internal_op_1a_label;
}

// The value of a pack from FillFields written at offset 0, without its labels.
Bytes FixedValue(uint32_t numLabels) {
  // Only the lowest byte of the big-endian count is filled, which is enough for up to 255 labels.
  Bytes countBytes = {0, 0, 0, (uint8_t)numLabels};
  // The parts add up to 88 bytes: 8 for versions and KAG, 40 for five 8-byte values, 4 + 8 + 4 for
  // the SIDs and body offset, 16 for the operational pattern, and 8 for the label count and label
  // length.
  return Cat({Hex("00 01  00 03  00 00 02 00"
                  "  00 00 00 00 00 00 00 00"  // this
                  "  01 02 03 04 05 06 07 08"  // previous
                  "  00 00 00 00 00 00 12 34"  // footer
                  "  00 00 00 00 00 00 56 78"  // header byte count
                  "  00 00 00 00 00 00 00 9a"  // index byte count
                  "  00 00 00 02"              // index SID
                  "  00 00 00 00 00 00 00 10"  // body offset
                  "  00 00 00 01"),            // body SID
              Hex("06 0e 2b 34 04 01 01 01 0d 01 02 01 01 01 09 00"), countBytes, Hex("00 00 00 10")});
}

// Writes a pack, compares it byte by byte, then reads it back from the same file and compares
// field by field. The two halves use different expectations, so the reader isn't merely checked
// against the writer.
TEST_F(PartitionTest, PackBytes) {
  const mxfUL labels[3] = {g_VBIData_esscont_label, g_ANCData_esscont_label, g_TimedText_esscont_label};
  struct Case {
    uint32_t numLabels;
    uint8_t minLLen;
    const char *length;
  };
  // The length is 88 plus 16 per label: 88 + 32 = 120 is hex 78 and 88 + 48 = 136 is hex 88. A
  // single byte holds at most 127; beyond that, or with a larger minimum, the first byte 81 or 83
  // tells that 1 or 3 length bytes follow.
  const Case cases[] = {
      {0, 0, "58"},                            // 88
      {0, 4, "83 00 00 58"}, {2, 0, "78"},     // 120
      {2, 4, "83 00 00 78"}, {3, 0, "81 88"},  // 136: the first label count that needs a 2-byte length
      {3, 4, "83 00 00 88"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.numLabels << " labels, min llen " << int(c.minLLen));
    NewFile(0, c.minLLen);
    MXFPartition *p = NewPartition();
    FillFields(p);
    Bytes labelBytes;
    for (uint32_t i = 0; i < c.numLabels; i++) {
      ASSERT_TRUE(mxf_append_partition_esscont_label(p, &labels[i]));
      // Labels must come out in the order they were appended, since the expected bytes are built
      // in that order.
      labelBytes = Cat({labelBytes, KeyBytes(labels[i])});
    }
    ASSERT_TRUE(mxf_write_partition(file_, p));
    Bytes expected =
        Cat({KeyBytes(g_ClosedComplete_Header_pp_key), Hex(c.length), FixedValue(c.numLabels), labelBytes});
    EXPECT_EQ(Content(), expected);
    // The recorded size covers key, length and value, for example 16 + 1 + 88 = 105 without
    // labels. Rewriting later compares against it.
    EXPECT_EQ(p->packSize, expected.size());

    // And back.
    ASSERT_TRUE(mxf_file_seek(file_, 0, SEEK_SET));
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    MXFPartition *read = nullptr;
    // Leaves the position at the first byte of the value, where mxf_read_partition has to start;
    // key and length are then passed on as arguments.
    ASSERT_TRUE(mxf_read_header_pp_kl(file_, &key, &llen, &len));
    ASSERT_TRUE(mxf_read_partition(file_, &key, len, &read));
    EXPECT_EQ(mxf_file_tell(file_), (int64_t)expected.size());
    EXPECT_TRUE(mxf_equals_key(&read->key, &p->key));
    // FillFields never sets the major version, so this 1 comes from mxf_create_partition.
    EXPECT_EQ(read->majorVersion, 1);
    EXPECT_EQ(read->minorVersion, 3);
    EXPECT_EQ(read->kagSize, 512u);
    EXPECT_EQ(read->previousPartition, p->previousPartition);
    EXPECT_EQ(read->footerPartition, 0x1234u);
    EXPECT_EQ(read->headerByteCount, 0x5678u);
    EXPECT_EQ(read->indexByteCount, 0x9au);
    EXPECT_EQ(read->indexSID, 2u);
    EXPECT_EQ(read->bodyOffset, 0x10u);
    EXPECT_EQ(read->bodySID, 1u);
    EXPECT_TRUE(mxf_equals_ul(&read->operationalPattern, &p->operationalPattern));
    ASSERT_EQ(mxf_get_list_length(&read->essenceContainers), c.numLabels);
    for (uint32_t i = 0; i < c.numLabels; i++)
      EXPECT_TRUE(mxf_equals_ul((mxfUL *)mxf_get_list_element(&read->essenceContainers, i), &labels[i]));
    // -1 stands for no open mark, as in a newly created partition.
    EXPECT_EQ(read->headerMarkInPos, -1);
    EXPECT_EQ(read->packSize, expected.size());  // as the file holds it
    mxf_free_partition(&read);
  }
  EXPECT_EQ(log_.text(), "");
}

// The written pack takes its offset from the file position less the run-in, and a footer also
// points to itself. The caller's thisPartition value plays no part.
TEST_F(PartitionTest, PackOffsetsFromPositionAndRunin) {
  NewFile(5000);
  MXFPartition *p = NewPartition();
  p->key = g_ClosedComplete_Footer_pp_key;
  ASSERT_TRUE(mxf_write_partition(file_, p));
  EXPECT_EQ(p->thisPartition, 5000u);
  // Never set by the test: the footer key alone makes the writer fill it in.
  EXPECT_EQ(p->footerPartition, 5000u);

  // Offsets count from the end of the run-in; only footers take their own offset as footer.
  NewFile(5100);
  // Position 5100 less 100 run-in bytes gives offset 5000.
  mxf_set_runin_len(file_, 100);
  p = NewPartition();
  p->key = g_OpenComplete_Body_pp_key;
  p->footerPartition = 7;
  ASSERT_TRUE(mxf_write_partition(file_, p));
  EXPECT_EQ(p->thisPartition, 5000u);
  EXPECT_EQ(p->footerPartition, 7u);
  Bytes content = Content();
  // Skips 16 key bytes, 1 length byte and the 8 bytes of versions and KAG to reach the 8-byte
  // offset of the pack itself; 5000 is hex 1388.
  EXPECT_EQ(Bytes(content.begin() + 17 + 8, content.begin() + 17 + 16), Hex("00 00 00 00 00 00 13 88"));

  // A position inside the run-in has no partition offset.
  NewFile(50);
  // Position 50 less a run-in of 100 would be -50, which the unsigned offset field cannot hold, so
  // the write has to fail.
  mxf_set_runin_len(file_, 100);
  EXPECT_FALSE(mxf_write_partition(file_, p));
}

// A pack longer than its labels need is accepted with a warning and the surplus skipped; a pack
// too short for what it declares is refused without handing out a partition.
TEST_F(PartitionTest, ReadPackChecksAndOversizeWarning) {
  // The value of a pack with two labels, then 10 more bytes and a marker.
  NewFile();
  MXFPartition *p = NewPartition();
  FillFields(p);
  ASSERT_TRUE(mxf_append_partition_esscont_label(p, &g_VBIData_esscont_label));
  ASSERT_TRUE(mxf_append_partition_esscont_label(p, &g_ANCData_esscont_label));
  ASSERT_TRUE(mxf_write_partition(file_, p));
  Bytes content = Content();
  // Drops the 16-byte key and the 1-byte length, as mxf_read_partition expects to start at the
  // value.
  Bytes value(content.begin() + 17, content.end());
  ASSERT_EQ(value.size(), 120u);
  Bytes withExtra = Cat({value, Bytes(10, 0xee), Hex("5a")});

  mxfKey key = g_ClosedComplete_Header_pp_key;
  MXFPartition *read = nullptr;

  ReadFile(withExtra);
  // 130 is the 120 bytes of a pack with two labels plus the 10 surplus bytes.
  ASSERT_TRUE(mxf_read_partition(file_, &key, 130, &read));
  EXPECT_EQ(log_.text(), "Warning: Partition pack len 130 is larger than expected len 120\n");
  // Getting the marker proves that exactly the 10 surplus bytes were skipped, so a caller can go
  // on with the next item.
  EXPECT_EQ(mxf_file_getc(file_), 0x5a);
  EXPECT_EQ(mxf_get_list_length(&read->essenceContainers), 2u);
  EXPECT_EQ(read->packSize, 0u);  // its key is not at its own offset: size unknown
  mxf_free_partition(&read);

  struct Case {
    const char *name;
    uint64_t len;
    uint32_t numLabels;
    uint32_t labelLen;
    const char *failed;
  };
  // Each row breaks one check. With two labels 88 + 32 = 120 bytes are needed, so 119 is one
  // short. For the huge count, 88 + 16 * 0xffffffff wraps to 72 in 32 bits and would pass as less
  // than 120, so the sum needs 64 bits. In the last row the length of 168 fits five labels, but
  // the file ends after 131 bytes, within the third.
  const Case cases[] = {
      {"shorter than the fixed part", 87, 2, 16, "len >= PACK_FIXED_LEN"},
      {"negative", 0x8000000000000000ULL, 2, 16, "len >= PACK_FIXED_LEN"},
      {"label length 12", 120, 1, 12, "numLabels == 0 || labelLen == mxfUL_extlen"},
      {"labels beyond the length", 119, 2, 16, "len >= expectedLen"},
      {"huge label count", 120, 0xffffffff, 16, "len >= expectedLen"},
      {"labels beyond the file", 88 + 16 * 5, 5, 16, "mxf_read_ul(mxfFile, &label)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = withExtra;
    // Bytes 80 to 83 of the value hold the label count, high byte first, and bytes 84 to 87 the
    // length of one label.
    bad[83] = (uint8_t)c.numLabels;
    // One value for all three upper bytes suits the counts in the table: 00 for the small ones, ff
    // for 0xffffffff.
    bad[80] = bad[81] = bad[82] = (uint8_t)(c.numLabels >> 8);
    bad[87] = (uint8_t)c.labelLen;
    ReadFile(bad);
    log_.clear();
    read = nullptr;
    EXPECT_FALSE(mxf_read_partition(file_, &key, c.len, &read));
    // The caller's pointer stays null on failure, even when some labels had already been read, so
    // there is nothing for the caller to free.
    EXPECT_EQ(read, nullptr);
    EXPECT_NE(log_.text().find(std::string("ERROR: '") + c.failed), std::string::npos) << log_.text();
  }

  // Without labels the label length does not matter.
  Bytes noLabels(value.begin(), value.begin() + 88);
  noLabels[83] = 0;
  noLabels[87] = 12;
  ReadFile(noLabels);
  ASSERT_TRUE(mxf_read_partition(file_, &key, 88, &read));
  mxf_free_partition(&read);
}

// Partition lists, copies and byte counts -------------------------------------------------------------

TEST_F(PartitionTest, KeyTests) {
  struct Case {
    const char *name;
    mxfKey key;
    // Expected results as exact ints: the checks compare with EXPECT_EQ, so a predicate must
    // return 1 for yes, not just a nonzero value.
    int pp, header, body, gs, footer, closed, complete, closedComplete;
  };
  // Works on a copy of the key, so the global constants stay as they are for the other tests.
  auto with = [](mxfKey key, int index, uint8_t value) {
    (&key.octet0)[index] = value;
    return key;
  };
  // Byte 13 tells the kind of pack and byte 14 whether it is closed and complete. A generic stream
  // partition counts as a body partition too, yet is neither closed nor complete. The last rows
  // show that byte 12 must match while byte 15 is ignored.
  const Case cases[] = {
      {"open incomplete header", g_OpenIncomplete_Header_pp_key, 1, 1, 0, 0, 0, 0, 0, 0},
      {"closed complete header", g_ClosedComplete_Header_pp_key, 1, 1, 0, 0, 0, 1, 1, 1},
      {"open complete body", g_OpenComplete_Body_pp_key, 1, 0, 1, 0, 0, 0, 1, 0},
      {"closed complete body", g_ClosedComplete_Body_pp_key, 1, 0, 1, 0, 0, 1, 1, 1},
      {"generic stream", g_GenericStream_pp_key, 1, 0, 1, 1, 0, 0, 0, 0},
      {"closed incomplete footer", g_ClosedIncomplete_Footer_pp_key, 1, 0, 0, 0, 1, 1, 0, 0},
      {"closed complete footer", g_ClosedComplete_Footer_pp_key, 1, 0, 0, 0, 1, 1, 1, 1},
      {"primer pack", g_PrimerPack_key, 0, 0, 0, 0, 0, 0, 0, 0},
      {"random index pack", g_RandomIndexPack_key, 0, 0, 0, 0, 0, 0, 0, 0},
      {"kind 01", with(g_ClosedComplete_Header_pp_key, 13, 0x01), 0, 0, 0, 0, 0, 0, 0, 0},
      {"footer, other byte 12", with(g_ClosedComplete_Footer_pp_key, 12, 0x02), 0, 0, 0, 0, 0, 0, 0, 0},
      {"footer, any byte 15", with(g_ClosedComplete_Footer_pp_key, 15, 0x7f), 1, 0, 0, 0, 1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mxf_is_partition_pack(&c.key), c.pp);
    EXPECT_EQ(mxf_is_header_partition_pack(&c.key), c.header);
    EXPECT_EQ(mxf_is_body_partition_pack(&c.key), c.body);
    EXPECT_EQ(mxf_is_generic_stream_partition_pack(&c.key), c.gs);
    EXPECT_EQ(mxf_is_footer_partition_pack(&c.key), c.footer);
    EXPECT_EQ(mxf_partition_is_closed(&c.key), c.closed);
    EXPECT_EQ(mxf_partition_is_complete(&c.key), c.complete);
    EXPECT_EQ(mxf_partition_is_closed_and_complete(&c.key), c.closedComplete);
  }
  EXPECT_TRUE(mxf_is_primer_pack(&g_PrimerPack_key));
  EXPECT_FALSE(mxf_is_primer_pack(&g_RandomIndexPack_key));
  // Both fill keys must be recognised, since files may hold either; NextNonFillerKL mixes them in
  // one file.
  EXPECT_TRUE(mxf_is_filler(&g_KLVFill_key));
  EXPECT_TRUE(mxf_is_filler(&g_CompliantKLVFill_key));
  EXPECT_FALSE(mxf_is_filler(&g_PrimerPack_key));
}

// A copy takes over what describes the file as a whole, namely versions, KAG, operational pattern
// and labels. What belongs to one place in the file, such as key, offsets, byte counts and SIDs,
// starts afresh.
TEST_F(PartitionTest, CopiesAndLists) {
  MXFPartition *source = NewPartition();
  FillFields(source);
  // Nonzero, so that the 0 expected in the copy shows a reset and not a value carried over.
  source->thisPartition = 99;
  ASSERT_TRUE(mxf_append_partition_esscont_label(source, &g_VBIData_esscont_label));

  MXFFilePartitions *partitions = nullptr;
  ASSERT_TRUE(mxf_create_file_partitions(&partitions));
  // The new partition sits in the list and goes with it; the test frees only the list, while
  // source remains with the fixture.
  MXFPartition *copy = nullptr;
  ASSERT_TRUE(mxf_append_new_from_partition(partitions, source, &copy));
  EXPECT_TRUE(mxf_equals_key(&copy->key, &g_Null_Key));
  EXPECT_EQ(copy->minorVersion, 3);
  EXPECT_EQ(copy->kagSize, 512u);
  EXPECT_TRUE(mxf_equals_ul(&copy->operationalPattern, &source->operationalPattern));
  EXPECT_EQ(copy->thisPartition, 0u);
  EXPECT_EQ(copy->previousPartition, 0u);
  EXPECT_EQ(copy->footerPartition, 0u);
  EXPECT_EQ(copy->headerByteCount, 0u);
  EXPECT_EQ(copy->indexSID, 0u);
  EXPECT_EQ(copy->bodySID, 0u);
  ASSERT_EQ(mxf_get_list_length(&copy->essenceContainers), 1u);
  // The copy owns its labels.
  EXPECT_NE(mxf_get_list_element(&copy->essenceContainers, 0), mxf_get_list_element(&source->essenceContainers, 0));

  // Checks the defaults a caller gets without a source: version 1.2, a KAG of 1 and no open marks.
  MXFPartition *fresh = nullptr;
  ASSERT_TRUE(mxf_append_new_partition(partitions, &fresh));
  EXPECT_EQ(fresh->majorVersion, 1);
  EXPECT_EQ(fresh->minorVersion, 2);
  EXPECT_EQ(fresh->kagSize, 1u);
  EXPECT_EQ(fresh->headerMarkInPos, -1);
  EXPECT_EQ(fresh->indexMarkInPos, -1);
  EXPECT_EQ(mxf_get_list_length(partitions), 2u);
  mxf_free_file_partitions(&partitions);
  EXPECT_EQ(partitions, nullptr);
}

// A start call stores the file position in the partition, and the matching end call turns the
// distance into a byte count and clears the mark.
TEST_F(PartitionTest, ByteCountMarks) {
  NewFile(300);
  MXFPartition *p = NewPartition();
  // Without a start there is no position to measure from, so the end call must fail.
  EXPECT_FALSE(mxf_mark_header_end(file_, p));
  ASSERT_TRUE(mxf_mark_header_start(file_, p));
  EXPECT_EQ(p->headerMarkInPos, 300);
  ASSERT_TRUE(mxf_write_zeros(file_, 77));
  ASSERT_TRUE(mxf_mark_header_end(file_, p));
  // The position moved from 300 to 377, hence 77.
  EXPECT_EQ(p->headerByteCount, 77u);
  EXPECT_EQ(p->headerMarkInPos, -1);

  // Start and end at the same position are valid and give a count of 0.
  ASSERT_TRUE(mxf_mark_index_start(file_, p));
  ASSERT_TRUE(mxf_mark_index_end(file_, p));
  EXPECT_EQ(p->indexByteCount, 0u);
  ASSERT_TRUE(mxf_mark_index_start(file_, p));
  // The second index mark was set at 377; from 310 the count would be -67, so the end call
  // refuses.
  ASSERT_TRUE(mxf_file_seek(file_, 310, SEEK_SET));
  EXPECT_FALSE(mxf_mark_index_end(file_, p));  // before the mark
}

// Linking and rewriting --------------------------------------------------------------------------------

TEST_F(PartitionTest, UpdateInMemory) {
  MXFFilePartitions partitions;
  mxf_initialise_file_partitions(&partitions);
  // An empty list is fine and leaves nothing to link.
  EXPECT_TRUE(mxf_update_partitions_in_memory(&partitions));

  const mxfKey keys[3] = {g_OpenIncomplete_Header_pp_key, g_OpenComplete_Body_pp_key, g_ClosedComplete_Footer_pp_key};
  const uint64_t offsets[3] = {0, 1000, 9000};
  for (int i = 0; i < 3; i++) {
    MXFPartition *p;
    ASSERT_TRUE(mxf_append_new_partition(&partitions, &p));
    p->key = keys[i];
    p->thisPartition = offsets[i];
    // 55 and 66 are marker values that no offset uses, so a field that linking skipped can be
    // recognised.
    p->previousPartition = 55;
    p->footerPartition = 66;
  }
  ASSERT_TRUE(mxf_update_partitions_in_memory(&partitions));
  // The first partition has none before it and keeps its 55; the others get the offsets 0 and 1000
  // of their predecessors.
  const uint64_t previous[3] = {55, 0, 1000};
  for (int i = 0; i < 3; i++) {
    MXFPartition *p = (MXFPartition *)mxf_get_list_element(&partitions, i);
    EXPECT_EQ(p->previousPartition, previous[i]);
    EXPECT_EQ(p->footerPartition, 9000u);
  }

  // Without a footer last the footer offsets stay.
  MXFPartition *last = (MXFPartition *)mxf_get_last_list_element(&partitions);
  last->key = g_OpenComplete_Body_pp_key;
  last->thisPartition = 9500;
  ((MXFPartition *)mxf_get_list_element(&partitions, 1))->footerPartition = 1;
  // The second partition keeps the 1 just set and the first keeps 9000 from the earlier pass, so
  // stale footer offsets are neither updated nor cleared.
  ASSERT_TRUE(mxf_update_partitions_in_memory(&partitions));
  EXPECT_EQ(((MXFPartition *)mxf_get_list_element(&partitions, 1))->footerPartition, 1u);
  EXPECT_EQ(((MXFPartition *)mxf_get_list_element(&partitions, 0))->footerPartition, 9000u);
  // The list itself is a local variable, so its contents are cleared and the list is not freed.
  mxf_clear_file_partitions(&partitions);
}

// Builds a file of three packs with recognisable data between them and keeps the list of
// partitions that wrote them, so that tests can alter a partition and rewrite the packs where they
// lie.
class RewriteTest : public PartitionTest {
 protected:
  // Header, 100 bytes of other data, body, 50 bytes, footer, 20 bytes.
  void WriteFile(uint8_t minLLen) {
    NewFile(0, minLLen);
    // Needs a list that has been initialised, which SetUp does; clearing here allows several calls
    // in one test.
    mxf_clear_file_partitions(&partitions_);
    const mxfKey keys[3] = {g_OpenIncomplete_Header_pp_key, g_OpenComplete_Body_pp_key, g_ClosedComplete_Footer_pp_key};
    const uint64_t gaps[3] = {100, 50, 20};
    for (int i = 0; i < 3; i++) {
      MXFPartition *p;
      ASSERT_TRUE(mxf_append_new_partition(&partitions_, &p));
      p->key = keys[i];
      p->bodySID = i;
      ASSERT_TRUE(mxf_append_partition_esscont_label(p, &g_ANCData_esscont_label));
      // Also records thisPartition and packSize in the partition, which the later rewrite uses to
      // find the place and check the room.
      ASSERT_TRUE(mxf_write_partition(file_, p));
      // Fills the gaps with a0, a1 and a2, so bytes written over a gap would stand out and tell
      // which gap it was.
      Bytes other(gaps[i], (uint8_t)(0xa0 + i));
      ASSERT_EQ(mxf_file_write(file_, other.data(), (uint32_t)other.size()), other.size());
    }
  }
  void SetUp() override {
    PartitionTest::SetUp();
    mxf_initialise_file_partitions(&partitions_);
  }
  void TearDown() override {
    mxf_clear_file_partitions(&partitions_);
    PartitionTest::TearDown();
  }
  MXFPartition *Get(size_t i) { return (MXFPartition *)mxf_get_list_element(&partitions_, i); }

  MXFFilePartitions partitions_;
};

// Changes a key and a body offset, neither of which alters the size of a pack, then checks that
// linking and rewriting touch the packs alone.
TEST_F(RewriteTest, RewritesInPlace) {
  WriteFile(0);
  const Bytes before = Content();
  // Key, 1-byte length, and a value of 88 plus one 16-byte label make 121. The packs therefore
  // start at 0, 121 + 100 = 221 and 242 + 150 = 392.
  const uint64_t packSize = 16 + 1 + 104;
  EXPECT_EQ(Get(1)->thisPartition, packSize + 100);
  EXPECT_EQ(Get(2)->thisPartition, 2 * packSize + 150);

  Get(0)->key = g_ClosedComplete_Header_pp_key;
  Get(1)->bodyOffset = 0x4242;
  ASSERT_TRUE(mxf_update_partitions(file_, &partitions_));
  // The position is back at the end, 3 * 121 + 170 = 533, so the caller may go on appending after
  // the rewrite.
  EXPECT_EQ(mxf_file_tell(file_), (int64_t)before.size());

  Bytes after = Content();
  ASSERT_EQ(after.size(), before.size());
  // Only the changed and linked fields differ; the data between the packs is untouched.
  EXPECT_EQ(after[14], 0x04);
  for (size_t i = 0; i < 3; i++) {
    uint64_t at = Get(i)->thisPartition;
    MXFPartition *read = nullptr;
    // Seeks past the key and the 1-byte length, to the value that mxf_read_partition reads; 104 is
    // its length.
    ASSERT_TRUE(mxf_file_seek(file_, (int64_t)at + 17, SEEK_SET));
    ASSERT_TRUE(mxf_read_partition(file_, &Get(i)->key, 104, &read));
    EXPECT_EQ(read->previousPartition, i == 0 ? 0 : Get(i - 1)->thisPartition);
    EXPECT_EQ(read->footerPartition, Get(2)->thisPartition);
    mxf_free_partition(&read);
    // Compares 20 bytes because the data after the footer is no longer than that; more would run
    // past the end of the buffer.
    EXPECT_EQ(Bytes(after.begin() + at + packSize, after.begin() + at + packSize + 20),
              Bytes(before.begin() + at + packSize, before.begin() + at + packSize + 20));
  }
  // Within the value, the body offset follows 8 bytes of versions and KAG, 40 bytes of offsets and
  // counts and the 4-byte index SID, so it takes bytes 52 to 59.
  EXPECT_EQ(Bytes(after.begin() + packSize + 100 + 17 + 52, after.begin() + packSize + 100 + 17 + 60),
            Hex("00 00 00 00 00 00 42 42"));
}

// Before each pack is rewritten, its new size is compared with packSize, the size it had when last
// written or read. The sizes depend on the number of labels and on the minimum length size of the
// file at that moment.
TEST_F(RewriteTest, RefusesAPackOfAnotherSize) {
  WriteFile(0);
  const Bytes before = Content();

  // Another label would make the pack 16 bytes longer and overwrite the data after it.
  ASSERT_TRUE(mxf_append_partition_esscont_label(Get(1), &g_VBIData_esscont_label));
  EXPECT_FALSE(mxf_rewrite_partitions(file_, &partitions_));
  // Offset 0xdd is 221, where the body pack starts. Two labels give 16 + 1 + 120 = 137 bytes.
  EXPECT_NE(log_.text().find("ERROR: Partition pack at offset 0xdd would be rewritten with 137 bytes instead of 121"),
            std::string::npos)
      << log_.text();
  // The header before it was rewritten unchanged, nothing after it was touched.
  EXPECT_EQ(Content(), before);

  // A larger minimum length size changes the size too.
  WriteFile(0);
  // Four length bytes in place of one give 16 + 4 + 104 = 124.
  mxf_file_set_min_llen(file_, 4);
  log_.clear();
  EXPECT_FALSE(mxf_update_partitions(file_, &partitions_));
  EXPECT_NE(log_.text().find("with 124 bytes instead of 121"), std::string::npos) << log_.text();

  // A pack written again elsewhere is held to its latest write.
  WriteFile(4);
  ASSERT_TRUE(mxf_file_seek(file_, 0, SEEK_END));
  mxf_file_set_min_llen(file_, 1);
  // The footer now has its latest copy at the end of the file with 121 bytes, while header and
  // body were written with 124.
  ASSERT_TRUE(mxf_write_partition(file_, Get(2)));
  EXPECT_EQ(Get(2)->packSize, 121u);
  mxf_file_set_min_llen(file_, 4);
  // With 4 length bytes the first two packs match and the footer does not; with 1 the header
  // already fails. No single setting fits this file.
  EXPECT_FALSE(mxf_rewrite_partitions(file_, &partitions_));
  mxf_file_set_min_llen(file_, 1);
  EXPECT_FALSE(mxf_rewrite_partitions(file_, &partitions_));  // the header was written with 4

  // A pack that was never written or read is not checked.
  WriteFile(0);
  // A packSize of 0 means unknown, so the size check is passed over and the rewrite goes ahead
  // with 137 bytes. Whoever resets it must make sure that the room is there.
  Get(1)->packSize = 0;
  ASSERT_TRUE(mxf_append_partition_esscont_label(Get(1), &g_VBIData_esscont_label));
  EXPECT_TRUE(mxf_rewrite_partitions(file_, &partitions_));
}

// KLV fill -----------------------------------------------------------------------------------------

TEST_F(PartitionTest, FillToKag) {
  struct Case {
    const char *name;
    uint32_t kag;
    uint8_t minLLen;
    int64_t relPos;
    uint32_t size;
    int64_t end;         // relative position after the fill
    const char *length;  // length field
  };
  // The length is the gap less key and length field: 1000 to 1024 leaves 24 - 17 = 7. From 1008
  // the gap of 16 is too small, so the fill goes to 1536 and holds 528 - 19 = 509, hex 1fd. A
  // reserve that would end right on a boundary moves one grid on: 1000 + 24 is 1024, yet the end
  // is 1536. With a KAG of 1 the reserve is exact, but not below 17: 10 becomes 17.
  const Case cases[] = {
      {"to the next boundary", 512, 0, 1000, 0, 1024, "07"},
      {"on a boundary", 512, 0, 1024, 0, 1024, ""},
      {"a gap of exactly 17", 512, 0, 1007, 0, 1024, "00"},
      {"a gap of 16 takes a grid more", 512, 0, 1008, 0, 1536, "82 01 fd"},
      {"a gap of 1", 512, 0, 1023, 0, 1536, "82 01 ee"},
      {"min llen 4", 512, 4, 1000, 0, 1024, "83 00 00 04"},
      {"min llen 4, gap 19", 512, 4, 1005, 0, 1536, "83 00 01 ff"},
      {"reserve 24", 512, 0, 1000, 24, 1536, "82 02 05"},
      {"reserve 100", 512, 0, 1000, 100, 1536, "82 02 05"},
      {"reserve from a boundary", 512, 0, 1024, 512, 2048, "82 03 ed"},
      {"reserve 1023 from a boundary", 512, 0, 1024, 1023, 2048, "82 03 ed"},
      {"reserve 1024 from a boundary", 512, 0, 1024, 1024, 2560, "82 05 ed"},
      {"KAG 1", 1, 0, 1000, 10, 1017, "00"},
      {"KAG 1, reserve 200", 1, 0, 1000, 200, 1200, "81 b6"},
      {"KAG 1, nothing", 1, 0, 1000, 0, 1000, ""},
      {"KAG 0 aligns like 1", 0, 0, 1001, 0, 1001, ""},
      {"KAG 0 reserve", 0, 0, 1001, 10, 1018, "00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NewFile(c.relPos, c.minLLen);
    MXFPartition *p = NewPartition();
    p->kagSize = c.kag;
    // Size 0 stands for plain alignment; other sizes ask for a reserve that is aligned at its end.
    ASSERT_TRUE(c.size == 0 ? mxf_fill_to_kag(file_, p) : mxf_allocate_space_to_kag(file_, p, c.size));
    EXPECT_EQ(mxf_file_tell(file_), c.end);
    Bytes content = Content();
    ASSERT_EQ((int64_t)content.size(), c.end - c.relPos);
    // On a boundary nothing is written, not even an empty fill item, so there is no key to look
    // at.
    if (content.empty()) continue;
    // The reserve counts the fill's own key and length, so an item written over it later has the
    // full size to use.
    EXPECT_GE(content.size(), c.size);
    Bytes length = Hex(c.length);
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 16), KeyBytes(g_KLVFill_key));
    EXPECT_EQ(Bytes(content.begin() + 16, content.begin() + 16 + length.size()), length);
    // Apart from key and length, the fill must consist of zeros.
    EXPECT_EQ(Bytes(content.begin() + 16 + length.size(), content.end()),
              Bytes(content.size() - 16 - length.size(), 0));
  }
  EXPECT_EQ(log_.text(), "");
}

TEST_F(PartitionTest, KagGridStartsAtThePartitionPack) {
  // A pack at relative offset 1000 behind a run-in of 10: the grid counts from the pack.
  NewFile(10 + 1000 + 300, 0);
  mxf_set_runin_len(file_, 10);
  MXFPartition *p = NewPartition();
  p->kagSize = 256;
  // The partition was never written in this test, so its offset is set by hand.
  p->thisPartition = 1000;
  ASSERT_TRUE(mxf_fill_to_kag(file_, p));
  // Relative position 1300 lies 300 bytes after the pack; the next multiple of 256 is 512, which
  // gives 1512 plus the run-in of 10. A grid counted from 0 would have led to 1536 instead.
  EXPECT_EQ(mxf_file_tell(file_), 10 + 1000 + 512);

  // Nothing can be aligned before the pack has been written.
  NewFile(10 + 1000, 0);
  mxf_set_runin_len(file_, 10);
  // The position equals the start of the pack, and the fill requires one strictly after it.
  EXPECT_FALSE(mxf_fill_to_kag(file_, p));
  EXPECT_NE(log_.text().find("(uint64_t)relPos > partition->thisPartition"), std::string::npos) << log_.text();
}

// Unlike a fill to the grid, a fill to a position cannot move on when the gap is too small, so it
// fails instead.
TEST_F(PartitionTest, FillToPositionAndFixedFill) {
  struct Case {
    const char *name;
    uint8_t minLLen;
    int64_t ahead;
    bool ok;
    const char *length;
  };
  // At 143 the length is 143 - 17 = 126, hex 7e, in one byte. At 144 the length field takes two
  // bytes, so the value is again 126, now as 81 7e.
  const Case cases[] = {
      {"here", 0, 0, true, ""},
      {"17 ahead", 0, 17, true, "00"},
      {"16 ahead", 0, 16, false, ""},
      {"10 ahead", 0, 10, false, ""},
      {"behind", 0, -5, false, ""},
      {"19 ahead, min llen 4", 4, 19, false, ""},
      {"20 ahead, min llen 4", 4, 20, true, "83 00 00 00"},
      {"1000 ahead", 0, 1000, true, "82 03 d5"},
      {"143 ahead", 0, 143, true, "7e"},
      {"144 ahead", 0, 144, true, "81 7e"},
      {"145 ahead", 0, 145, true, "81 7f"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    NewFile(500, c.minLLen);
    log_.clear();
    EXPECT_EQ(mxf_fill_to_position(file_, (uint64_t)(500 + c.ahead)), c.ok);
    Bytes content = Content();
    if (!c.ok) {
      // A refused fill leaves the file as it was; not even a key may have been written before the
      // check.
      EXPECT_TRUE(content.empty());
      EXPECT_NE(log_.text().find("ERROR: "), std::string::npos);
      continue;
    }
    ASSERT_EQ((int64_t)content.size(), c.ahead);
    if (content.empty()) continue;
    Bytes length = Hex(c.length);
    EXPECT_EQ(Bytes(content.begin(), content.begin() + 16), KeyBytes(g_KLVFill_key));
    EXPECT_EQ(Bytes(content.begin() + 16, content.begin() + 16 + length.size()), length);
  }

  NewFile();
  // 16 bytes hold just the key. The file was set up with minLLen 0, so the refusal shows that 0
  // counts as one length byte here.
  EXPECT_FALSE(mxf_allocate_space(file_, 16));
  EXPECT_NE(
      log_.text().find(
          "ERROR: 'size >= (uint32_t)(mxf_get_min_llen(mxfFile) + mxfKey_extlen)' failed, in mxf/mxf_partition.cpp:"),
      std::string::npos)
      << log_.text();
  ASSERT_TRUE(mxf_allocate_space(file_, 17));
  ASSERT_TRUE(mxf_write_fill(file_, 200));
  // The size given is the total: 17 is an empty fill, and 200 is 16 + 2 + 182, with 182 being hex
  // b6.
  EXPECT_EQ(Content(), Cat({KeyBytes(g_KLVFill_key), Hex("00"), KeyBytes(g_KLVFill_key), Hex("81 b6"), Bytes(182, 0)}));
  NewFile(0, 4);
  EXPECT_FALSE(mxf_write_fill(file_, 19));
  ASSERT_TRUE(mxf_write_fill(file_, 20));
  EXPECT_EQ(Content(), Cat({KeyBytes(g_KLVFill_key), Hex("83 00 00 00")}));
}

// Skips fill items with either key, values included, and stops after the key and length of the
// first other item.
TEST_F(PartitionTest, NextNonFillerKL) {
  NewFile();
  ASSERT_TRUE(mxf_write_fill(file_, 40));
  ASSERT_TRUE(mxf_write_kl(file_, &g_CompliantKLVFill_key, 3));
  ASSERT_TRUE(mxf_write_zeros(file_, 3));
  // Writes a key and length without a value, and forces 4 length bytes so that the reported llen
  // can be checked.
  ASSERT_TRUE(mxf_write_fixed_kl(file_, &g_PrimerPack_key, 4, 0x1234));
  ASSERT_TRUE(mxf_file_seek(file_, 0, SEEK_SET));

  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ASSERT_TRUE(mxf_read_next_nonfiller_kl(file_, &key, &llen, &len));
  EXPECT_TRUE(mxf_equals_key(&key, &g_PrimerPack_key));
  EXPECT_EQ(llen, 4);
  EXPECT_EQ(len, 0x1234u);
  // The first fill takes 40 bytes, the second 16 + 1 + 3 = 20, and the primer key with its length
  // 16 + 4 = 20.
  EXPECT_EQ(mxf_file_tell(file_), 40 + 20 + 20);
  EXPECT_FALSE(mxf_read_next_nonfiller_kl(file_, &key, &llen, &len));  // the end
}

// Random index pack ----------------------------------------------------------------------------------

TEST_F(PartitionTest, RandomIndexPackLayout) {
  MXFFilePartitions partitions;
  mxf_initialise_file_partitions(&partitions);
  const uint32_t sids[3] = {0, 1, 0};
  // The last offset needs more than 32 bits, so a truncated value would be noticed.
  const uint64_t offsets[3] = {0, 0x1000, 0x123456789aULL};
  for (int i = 0; i < 3; i++) {
    MXFPartition *p;
    ASSERT_TRUE(mxf_append_new_partition(&partitions, &p));
    p->bodySID = sids[i];
    p->thisPartition = offsets[i];
  }
  const Bytes entries =
      Hex("00 00 00 00 00 00 00 00 00 00 00 00"
          " 00 00 00 01 00 00 00 00 00 00 10 00"
          " 00 00 00 00 00 00 00 12 34 56 78 9a");
  struct Case {
    uint8_t minLLen;
    const char *length;
    const char *size;
  };
  // The length is 3 * 12 + 4 = 40, hex 28, with the trailing size included. The total is 16 + 1 +
  // 40 = 57, hex 39, or 60, hex 3c, with 4 length bytes.
  for (const Case &c : {Case{0, "28", "00 00 00 39"}, Case{4, "83 00 00 28", "00 00 00 3c"}}) {
    SCOPED_TRACE(c.length);
    NewFile(0, c.minLLen);
    // Data ahead of the pack shows that the trailing size counts the pack alone and not the whole
    // file.
    Bytes lead(77, 0x11);
    ASSERT_EQ(mxf_file_write(file_, lead.data(), 77), 77u);
    ASSERT_TRUE(mxf_write_rip(file_, &partitions));
    Bytes content = Content();
    EXPECT_EQ(Bytes(content.begin() + 77, content.end()),
              Cat({KeyBytes(g_RandomIndexPack_key), Hex(c.length), entries, Hex(c.size)}));

    MXFRIP rip;
    // No seek is needed first: the position is still at the end after writing, and the reader
    // finds the pack by itself.
    ASSERT_TRUE(mxf_read_rip(file_, &rip));
    ASSERT_EQ(mxf_get_list_length(&rip.entries), 3u);
    for (int i = 0; i < 3; i++) {
      MXFRIPEntry *entry = (MXFRIPEntry *)mxf_get_list_element(&rip.entries, i);
      EXPECT_EQ(entry->bodySID, sids[i]);
      EXPECT_EQ(entry->thisPartition, offsets[i]);
    }
    mxf_clear_rip(&rip);
  }
  mxf_clear_file_partitions(&partitions);
  EXPECT_EQ(log_.text(), "");
}

// If no random index pack is there, the read fails silently, as a file may well lack one. Once the
// key is found where the trailing size points, a bad length is logged as an error.
TEST_F(PartitionTest, RandomIndexPackAbsentOrBroken) {
  const Bytes key = KeyBytes(g_RandomIndexPack_key);
  const Bytes entry(12, 0);
  struct Case {
    const char *name;
    Bytes content;
    const char *error;  // null: no message
  };
  // In the fifth row the length is 19, and 19 - 4 = 15 is not a multiple of 12. In the sixth the
  // total of 33 leaves 33 - 17 = 16 bytes for the value, but the length says 28. In the last a
  // length of 2 cannot even hold the trailing size.
  const Case cases[] = {
      {"tiny file", Hex("00 00 39"), nullptr},
      {"small trailing size", Cat({Bytes(100, 0), Hex("00 00 00 0a")}), nullptr},
      {"size beyond the file", Cat({Bytes(10, 0), Hex("00 00 01 00")}), nullptr},
      {"garbage", Cat({Bytes(100, 0x5a), Hex("00 00 00 30")}), nullptr},
      {"entries not a multiple of 12", Cat({key, Hex("13"), Bytes(15, 0), Hex("00 00 00 24")}), "(len - 4) % 12 == 0"},
      {"length past the trailing size", Cat({Bytes(20, 0), key, Hex("1c"), entry, Hex("00 00 00 21")}),
       "len <= (uint64_t)size - mxfKey_extlen - llen"},
      {"length below 4", Cat({key, Hex("02"), Bytes(12, 0), Hex("00 00 00 21")}), "len >= 4"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadFile(c.content);
    log_.clear();
    MXFRIP rip;
    EXPECT_FALSE(mxf_read_rip(file_, &rip));
    // The list is valid and empty after a failure too, so callers may clear it in either case.
    EXPECT_EQ(mxf_get_list_length(&rip.entries), 0u);
    mxf_clear_rip(&rip);
    if (c.error)
      EXPECT_NE(log_.text().find(c.error), std::string::npos) << log_.text();
    else
      EXPECT_EQ(log_.text(), "");
  }
}

// Finding the header behind a run-in and the footer from the end -----------------------------------

Bytes HeaderPackBytes() {
  // Smallest complete pack: length hex 58 is 88, with no labels and a label length of 16. All
  // other fields are zero, since the searches look just at key and length.
  return Cat({KeyBytes(g_OpenIncomplete_Header_pp_key), Hex("58"), Bytes(80, 0), Hex("00 00 00 00 00 00 00 10")});
}

TEST_F(PartitionTest, HeaderAtCurrentPosition) {
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ReadFile(HeaderPackBytes());
  ASSERT_TRUE(mxf_read_header_pp_kl(file_, &key, &llen, &len));
  EXPECT_EQ(llen, 1);
  EXPECT_EQ(len, 88u);

  Bytes body = HeaderPackBytes();
  // Turns the header key into a body key, which the reader must refuse although it is a partition
  // pack.
  body[13] = 0x03;
  ReadFile(body);
  EXPECT_FALSE(mxf_read_header_pp_kl(file_, &key, &llen, &len));
  EXPECT_NE(log_.text().find("mxf_is_header_partition_pack(key)"), std::string::npos);
}

// The search compares byte by byte with the start of a partition key. When a partial match breaks,
// the bytes already seen may belong to the real key, and these run-ins are made to hit that case.
TEST_F(PartitionTest, HeaderBehindRunin) {
  const Bytes pack = HeaderPackBytes();
  const Bytes prefix(pack.begin(), pack.begin() + 13);
  struct Case {
    const char *name;
    Bytes runin;
  };
  // After a run-in ending in 06 comes the key's own 06: the byte that breaks the match must be
  // tried again as a first byte, or the header would be missed. The row of 65535 bytes is the
  // longest run-in accepted and makes each of its bytes a false start.
  const Case cases[] = {
      {"none", {}},
      {"100 bytes of ff", Bytes(100, 0xff)},
      {"ends in 06", Cat({Bytes(5, 0x20), Hex("06")})},
      {"ends in 06 0e", Cat({Bytes(5, 0x20), Hex("06 0e")})},
      {"ends in 06 06", Hex("06 06")},
      {"ends in ten key bytes", Cat({Hex("01"), Bytes(prefix.begin(), prefix.begin() + 10)})},
      {"a broken key first", Cat({Bytes(prefix.begin(), prefix.begin() + 7), Hex("06 0e 2b")})},
      {"65535 bytes", Bytes(65535, 0x06)},
      {"a primer-like key that breaks at byte 10", Cat({Bytes(prefix.begin(), prefix.begin() + 10), Hex("03")})},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ReadFile(Cat({c.runin, pack, Hex("77")}));
    mxfKey key;
    uint8_t llen = 0;
    uint64_t len = 0;
    ASSERT_TRUE(mxf_read_header_pp_kl_with_runin(file_, &key, &llen, &len)) << log_.text();
    // The search stores the run-in length in the file, from where the offset calculations of later
    // calls take it.
    EXPECT_EQ(mxf_get_runin_len(file_), c.runin.size());
    EXPECT_TRUE(mxf_equals_key(&key, &g_OpenIncomplete_Header_pp_key));
    EXPECT_EQ(llen, 1);
    EXPECT_EQ(len, 88u);
    // The position is just after key and length, ready for mxf_read_partition.
    EXPECT_EQ(mxf_file_tell(file_), (int64_t)c.runin.size() + 17);
  }

  struct Failure {
    const char *name;
    Bytes content;
    const char *failed;
  };
  Bytes notHeader = pack;
  notHeader[13] = 0x05;  // the primer pack shares the first 13 bytes
  // One byte more than 65535 is too long, even if a partial match begins on the last run-in byte.
  // With the key cut after 14 bytes the 13 common bytes match, and reading the remaining three
  // fails.
  const Failure failures[] = {
      {"65536 bytes", Cat({Bytes(65536, 0x00), pack}), "runinCheckCount <= MAX_RUNIN_LEN"},
      {"65536 bytes ending in 06", Cat({Bytes(65535, 0x00), Hex("06"), pack}), "runinCheckCount <= MAX_RUNIN_LEN"},
      {"no key", Bytes(1000, 0x06), "(c = mxf_file_getc(mxfFile)) != EOF"},
      {"not a header key", notHeader, "mxf_is_header_partition_pack(key)"},
      {"key cut short", Bytes(pack.begin(), pack.begin() + 14), "mxf_file_read(mxfFile"},
  };
  for (const Failure &c : failures) {
    SCOPED_TRACE(c.name);
    ReadFile(c.content);
    log_.clear();
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    EXPECT_FALSE(mxf_read_header_pp_kl_with_runin(file_, &key, &llen, &len));
    EXPECT_NE(log_.text().find(c.failed), std::string::npos) << log_.text();
    // A failed search must not leave a run-in length behind, as it would shift later offsets.
    EXPECT_EQ(mxf_get_runin_len(file_), 0);
  }
}

// A file kind over a memory file that counts the bytes read through it.
struct CountingFile {
  MXFFile *inner;
  uint64_t bytesRead = 0;
};

CountingFile *counting(MXFFileSysData *s) { return reinterpret_cast<CountingFile *>(s); }

// Takes over inner: closing the returned file closes it too. The lambdas capture nothing, as the
// callbacks are plain function pointers, so they reach their state through sysData.
MXFFile *NewCountingFile(MXFFile *inner) {
  MXFFile *f = static_cast<MXFFile *>(calloc(1, sizeof(MXFFile)));
  f->sysData = reinterpret_cast<MXFFileSysData *>(new CountingFile{inner});
  // Closes just the wrapped file; the counter record stays until free_sys_data deletes it.
  f->close = [](MXFFileSysData *s) { mxf_file_close(&counting(s)->inner); };
  f->read = [](MXFFileSysData *s, uint8_t *data, uint32_t count) {
    uint32_t n = mxf_file_read(counting(s)->inner, data, count);
    // Adds what was actually read, which near the end can be less than what was asked for.
    counting(s)->bytesRead += n;
    return n;
  };
  // Writing fails by returning 0 bytes, since a search has no reason to write; putchar likewise
  // returns EOF.
  f->write = [](MXFFileSysData *, const uint8_t *, uint32_t) { return 0u; };
  f->getchar = [](MXFFileSysData *s) {
    // Counts one even if the call then returns EOF, so the total may come out too high but not too
    // low.
    counting(s)->bytesRead++;
    return mxf_file_getc(counting(s)->inner);
  };
  f->putchar = [](MXFFileSysData *, int) { return EOF; };
  f->eof = [](MXFFileSysData *s) { return mxf_file_eof(counting(s)->inner); };
  f->seek = [](MXFFileSysData *s, int64_t o, int w) { return mxf_file_seek(counting(s)->inner, o, w); };
  f->tell = [](MXFFileSysData *s) { return mxf_file_tell(counting(s)->inner); };
  f->is_seekable = [](MXFFileSysData *) { return 1; };
  f->size = [](MXFFileSysData *s) { return mxf_file_size(counting(s)->inner); };
  f->free_sys_data = [](MXFFileSysData *s) { delete counting(s); };
  return f;
}

class FooterSearchTest : public PartitionTest {
 protected:
  // Searches a file of the given content and returns the position found, or -1.
  int64_t Search(const Bytes &content) {
    ReadFile(content);
    MXFFile *inner = file_;
    // From here file_ is the counting file, and the next ReadFile or TearDown closes it together
    // with the memory file inside.
    file_ = NewCountingFile(inner);
    if (!mxf_find_footer_partition(file_)) return -1;
    return mxf_file_tell(file_);
  }
  // Covers the latest search only, as each Search starts a new counter. It relies on file_ being a
  // counting file, so Search must have run before.
  uint64_t BytesRead() { return counting(file_->sysData)->bytesRead; }

  static Bytes FooterKey() { return KeyBytes(g_ClosedComplete_Footer_pp_key); }
};

// The search reads blocks backwards from the end, so a 16-byte key can be split between two of
// them. It must be found once at its true start, wherever the split falls.
TEST_F(FooterSearchTest, AroundABlockBoundary) {
  // Keys that start up to 16 bytes before the start of the last 32768 bytes, and in them.
  const size_t size = 100000;
  // With 16 the key ends right before the block and with 0 it starts in it. With 14 the kind byte
  // at index 13 is the last byte before the block, and with 13 it is the block's first.
  for (int before : {16, 15, 14, 13, 10, 2, 1, 0, -1}) {
    SCOPED_TRACE(before);
    Bytes content(size, 0);
    Bytes header = HeaderPackBytes();
    std::copy(header.begin(), header.end(), content.begin());
    // The last block starts at 67232, so 16 gives 67216. For -1 the unsigned subtraction wraps
    // round and gives 67233.
    size_t at = size - 32768 - before;
    Bytes footer = FooterKey();
    std::copy(footer.begin(), footer.end(), content.begin() + at);
    EXPECT_EQ(Search(content), (int64_t)at);
  }
  EXPECT_EQ(log_.text(), "");
}

// Covers files too small to hold a footer, the point where the search gives up, and body
// partitions met on the way.
TEST_F(FooterSearchTest, Limits) {
  Bytes footer = FooterKey();
  Bytes body = KeyBytes(g_OpenComplete_Body_pp_key);

  // Too small, or a candidate whose kind byte lies beyond the end.
  EXPECT_EQ(Search(footer), -1);
  // A bare 16-byte key is refused; with one more byte, room for a length, it is found.
  EXPECT_EQ(Search(Cat({footer, Hex("00")})), 0);
  // The 13 bytes common to partition keys sit at the very end, so the kind byte that would follow
  // must not be read past the buffer.
  EXPECT_EQ(Search(Cat({Bytes(20, 0), Bytes(footer.begin(), footer.begin() + 13)})), -1);

  // A footer at the start of a small file; the last block starts at 0.
  EXPECT_EQ(Search(Cat({footer, Bytes(40000, 0)})), 0);

  // A body partition nearer the end means no footer comes after it.
  EXPECT_EQ(Search(Cat({footer, Bytes(40000, 0), body, Bytes(100, 0)})), -1);
  // ... but a footer behind it in the same block is found.
  EXPECT_EQ(Search(Cat({Bytes(50, 0), body, Bytes(100, 0), footer, Bytes(100, 0)})), 50 + 16 + 100);

  // The search stops after 250 blocks; it never reads the whole file.
  const size_t limit = 250 * 32768;
  // The file is exactly 250 blocks long, so the footer at 100 lies in the last block the search
  // may look at.
  EXPECT_EQ(Search(Cat({Bytes(100, 0), footer, Bytes(limit - 100 - 16, 0)})), 100);
  // The file has 100 bytes more than the limit, so the search gets down to position 100, while the
  // footer ends at 66.
  EXPECT_EQ(Search(Cat({Bytes(50, 0), footer, Bytes(limit + 100 - 66, 0)})), -1);
  EXPECT_EQ(Search(Cat({footer, Bytes(3 * limit, 0)})), -1);
  // Refers to the search just above, in a file of more than three times the limit.
  EXPECT_LE(BytesRead(), limit);
  EXPECT_EQ(log_.text(), "");
}

}  // namespace

// A file from another writer ------------------------------------------------------------------------

class ForeignFileTest : public ::testing::Test {
 protected:
  // Ready before SetUp can skip or fail, since TearDown clears it in any case.
  ForeignFileTest() { mxf_initialise_file_partitions(&partitions_); }

  // Skips the test if ffmpeg is not installed. Otherwise it makes a one-second MPEG-2 clip, so the
  // readers are tried on packs that this library did not write.
  void SetUp() override {
    KIV_REQUIRE_TOOL("ffmpeg");
    path_ = kiv_test::TempPath("ffmpeg.mxf");
    ASSERT_EQ(kiv_test::RunCommand("ffmpeg -v error -f lavfi -i testsrc=size=64x48:rate=25 -t 1 "
                                   "-c:v mpeg2video -f mxf -y '" +
                                   path_ + "'"),
              0);
    // Kept as the reference for the byte comparison after the rewrite and as the payload behind a
    // run-in.
    content_ = kiv_test::ReadFileBytes(path_);
    ASSERT_GT(content_.size(), 1000u);
  }
  void TearDown() override {
    mxf_file_close(&file_);
    mxf_clear_file_partitions(&partitions_);
  }

  // Reads the header behind the run-in and every partition that the random index pack lists.
  void ReadPartitions(const std::string &path) {
    // A failing ASSERT returns from this helper only, and the calling test goes on with the
    // partitions read so far.
    ASSERT_TRUE(mxf_disk_file_open_read(path.c_str(), &file_));
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    // Has to come first: it finds the run-in length that the seeks below add.
    ASSERT_TRUE(mxf_read_header_pp_kl_with_runin(file_, &key, &llen, &len));
    MXFRIP rip;
    ASSERT_TRUE(mxf_read_rip(file_, &rip));
    MXFListIterator iter;
    mxf_initialise_list_iter(&iter, &rip.entries);
    while (mxf_next_list_iter_element(&iter)) {
      MXFRIPEntry *entry = (MXFRIPEntry *)mxf_get_iter_element(&iter);
      MXFPartition *partition = nullptr;
      // Offsets in the random index pack count from the end of the run-in, so its length is added
      // to get a file position.
      ASSERT_TRUE(mxf_file_seek(file_, (int64_t)entry->thisPartition + mxf_get_runin_len(file_), SEEK_SET));
      ASSERT_TRUE(mxf_read_kl(file_, &key, &llen, &len));
      ASSERT_TRUE(mxf_is_partition_pack(&key));
      ASSERT_TRUE(mxf_read_partition(file_, &key, len, &partition));
      EXPECT_EQ(partition->thisPartition, entry->thisPartition);
      EXPECT_EQ(partition->bodySID, entry->bodySID);
      // Hands the partition to the list, which frees it when cleared in TearDown.
      ASSERT_TRUE(mxf_append_partition(&partitions_, partition));
    }
    mxf_clear_rip(&rip);
  }

  MXFPartition *Get(size_t i) { return (MXFPartition *)mxf_get_list_element(&partitions_, i); }

  std::string path_;
  Bytes content_;
  MXFFile *file_ = nullptr;
  MXFFilePartitions partitions_;
};

// Compares the partitions with each other and with the footer search, then rewrites the header
// pack in a copy of the file.
TEST_F(ForeignFileTest, ReadSearchAndRewrite) {
  ReadPartitions(path_);
  ASSERT_GE(mxf_get_list_length(&partitions_), 2u);
  MXFPartition *header = Get(0);
  MXFPartition *footer = (MXFPartition *)mxf_get_last_list_element(&partitions_);
  EXPECT_EQ(mxf_get_runin_len(file_), 0);
  EXPECT_TRUE(mxf_is_header_partition_pack(&header->key));
  EXPECT_TRUE(mxf_is_footer_partition_pack(&footer->key));
  EXPECT_EQ(header->footerPartition, footer->thisPartition);
  EXPECT_TRUE(mxf_is_op_1a(&header->operationalPattern));
  ASSERT_GE(mxf_get_list_length(&header->essenceContainers), 1u);
  const mxfUL *label = (const mxfUL *)mxf_get_first_list_element(&header->essenceContainers);
  EXPECT_TRUE(mxf_is_mpeg_video_ec(label, 1));
  EXPECT_EQ(mxf_get_essence_wrapping_type(label), MXF_FRAME_WRAPPED);

  ASSERT_TRUE(mxf_find_footer_partition(file_));
  EXPECT_EQ((uint64_t)mxf_file_tell(file_), footer->thisPartition);
  mxf_file_close(&file_);
  // Empties the list so that the rewrite below concerns just the header read from the copy.
  mxf_clear_file_partitions(&partitions_);

  // Rewriting the packs as read gives the same bytes, with the writer's length size only.
  std::string copy = kiv_test::TempPath("copy.mxf");
  kiv_test::WriteFileBytes(copy, content_);
  ASSERT_TRUE(mxf_disk_file_open_modify(copy.c_str(), &file_));
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ASSERT_TRUE(mxf_read_header_pp_kl(file_, &key, &llen, &len));
  MXFPartition *read = nullptr;
  ASSERT_TRUE(mxf_read_partition(file_, &key, len, &read));
  ASSERT_TRUE(mxf_append_partition(&partitions_, read));
  // Catches the error expected in the next step, and supplies the text if the real rewrite fails.
  kiv_test::LogCapture log;
  if (llen != 1) {
    EXPECT_FALSE(mxf_rewrite_partitions(file_, &partitions_));  // a 1-byte length would shift it
  }
  // A rewrite uses the file's current length size, not the one the pack was read with, so it must
  // be set to match.
  mxf_file_set_min_llen(file_, llen);
  ASSERT_TRUE(mxf_rewrite_partitions(file_, &partitions_)) << log.text();
  mxf_file_close(&file_);
  // Compared after closing, so that everything written has reached the disk.
  EXPECT_EQ(kiv_test::ReadFileBytes(copy), content_);
}

// Puts 3000 bytes in front of the same file. Partition offsets in it stay as ffmpeg wrote them, so
// each seek depends on the run-in length found at the start.
TEST_F(ForeignFileTest, BehindARunin) {
  // A run-in that ends in the first bytes of a key.
  Bytes runin(3000, 0x20);
  // 06 0e are the first two bytes of a key, so the search meets a false start directly before the
  // real one.
  runin[2998] = 0x06;
  runin[2999] = 0x0e;
  std::string withRunin = kiv_test::TempPath("runin.mxf");
  kiv_test::WriteFileBytes(withRunin, Cat({runin, content_}));

  ReadPartitions(withRunin);
  EXPECT_EQ(mxf_get_runin_len(file_), 3000);
  MXFPartition *footer = (MXFPartition *)mxf_get_last_list_element(&partitions_);
  EXPECT_TRUE(mxf_is_footer_partition_pack(&footer->key));
  ASSERT_TRUE(mxf_find_footer_partition(file_));
  // The footer search reports a file position, while the pack stores an offset without the run-in,
  // so the two differ by 3000.
  EXPECT_EQ((uint64_t)mxf_file_tell(file_), footer->thisPartition + 3000);
}
