/*
 * Checks how a primer pack, the table that pairs 16-byte keys with 2-byte local tags, is filled,
 * searched, written and read back. Tests on the fixture start from a fresh empty pack, while most
 * read tests build their input with PrimerBytes and let mxf_read_primer_pack create the pack. The
 * same helper supplies expected output for a write test, so both directions are held to one byte
 * layout. Failures are provoked with short files or false counts and recognised by the expression
 * that gets logged.
 */
#include <gtest/gtest.h>

#include <set>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_primer.h"
#include "test/support/mxf/header_metadata_test_util.h"

using namespace hm_test;

namespace {

const char PRIMER_FILE[] = "mxf/mxf_primer.cpp";

// The arguments land in octets 14 and 15, so Key(1) and Key(2) differ in octet 14 alone.
mxfUID Key(uint8_t a, uint8_t b = 0) {
  mxfUID key = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x01, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, a, b};
  return key;
}

// Compares all 16 bytes. Callers pass the mxfUID from Key() as an mxfKey, which works because both
// names denote the same type.
bool SameKey(const mxfKey &a, const mxfKey &b) { return memcmp(&a, &b, sizeof(a)) == 0; }

class Primer : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use pack_ without
  // checking it.
  void SetUp() override { ASSERT_TRUE(mxf_create_primer_pack(&pack_)); }
  void TearDown() override { mxf_free_primer_pack(&pack_); }

  // A tag of 0 asks for a dynamic tag; another value is the tag wanted for a key that is not yet
  // registered. The result stays 0 if the call fails without setting it.
  uint16_t Register(const mxfUID &key, uint16_t tag) {
    uint16_t assigned = 0;
    EXPECT_TRUE(mxf_register_primer_entry(pack_, &key, tag, &assigned));
    return assigned;
  }

  MXFPrimerPack *pack_ = nullptr;
};

// Builds the pack's value without key and length: a 4-byte count, a 4-byte entry length, then 2 +
// 16 bytes per entry. entryLen changes the declared length alone; the entries written here stay 18
// bytes long, and extra appends filler to make up a difference.
Bytes PrimerBytes(std::initializer_list<std::pair<uint16_t, mxfUID>> entries, uint32_t entryLen = 18,
                  uint64_t extra = 0) {
  Bytes value;
  AppendBE(&value, entries.size(), 4);
  AppendBE(&value, entryLen, 4);
  for (const auto &entry : entries) {
    AppendBE(&value, entry.first, 2);
    AppendId(&value, entry.second);
  }
  value.insert(value.end(), extra, 0xee);
  return value;
}

TEST_F(Primer, EmptyPackBytes) {
  MemFile file;
  ASSERT_TRUE(mxf_write_primer_pack(file, pack_));
  Bytes expected;
  AppendId(&expected, g_PrimerPack_key);
  Append(&expected, {0x08, 0, 0, 0, 0, 0, 0, 0, 18});
  EXPECT_EQ(expected, file.bytes());

  uint64_t size = 0;
  // The size covers key and length too: 16 + 1 + 8 = 25 bytes for an empty pack.
  mxf_get_primer_pack_size(file, pack_, &size);
  EXPECT_EQ(expected.size(), size);
}

TEST_F(Primer, PackBytesInRegistrationOrderWithDynamicTagsCountingDown) {
  EXPECT_EQ(0x3c0a, Register(Key(1), 0x3c0a));
  EXPECT_EQ(0xffff, Register(Key(2), 0));
  EXPECT_EQ(0xfffe, Register(Key(3), 0));

  MemFile file;
  ASSERT_TRUE(mxf_write_primer_pack(file, pack_));
  Bytes expected;
  AppendId(&expected, g_PrimerPack_key);
  // 8 + 3 * 18 = 62 is below 128, so the length fits in a single byte.
  expected.push_back(8 + 3 * 18);
  Append(&expected, PrimerBytes({{0x3c0a, Key(1)}, {0xffff, Key(2)}, {0xfffe, Key(3)}}));
  EXPECT_EQ(expected, file.bytes());

  // a file's minimum length size applies to the pack's length
  MemFile wide;
  mxf_file_set_min_llen(wide, 4);
  ASSERT_TRUE(mxf_write_primer_pack(wide, pack_));
  Bytes written = wide.bytes();
  // Bytes 16 to 19 follow the 16-byte key: 0x83 announces three length bytes, and these hold 62.
  EXPECT_EQ((Bytes{0x83, 0x00, 0x00, 62}), Bytes(written.begin() + 16, written.begin() + 20));
  uint64_t size = 0;
  // The size depends on the file as well as on the pack: 16 + 4 + 62 = 82 here, against 79 with
  // the one-byte length above.
  mxf_get_primer_pack_size(wide, pack_, &size);
  EXPECT_EQ(written.size(), size);
}

TEST_F(Primer, DynamicTagsSkipTagsInUse) {
  EXPECT_EQ(0xffff, Register(Key(1), 0xffff));
  EXPECT_EQ(0xfffd, Register(Key(2), 0xfffd));
  // The counter starts at 0xffff, which is taken, so 0xfffe is the first free value. The next
  // request then finds 0xfffd taken and gets 0xfffc.
  EXPECT_EQ(0xfffe, Register(Key(3), 0));
  EXPECT_EQ(0xfffc, Register(Key(4), 0));
  // every try used up a value of the counter, the refused ones too
  EXPECT_EQ(0xfffb, pack_->nextTag);

  uint16_t tag = 0;
  ASSERT_TRUE(mxf_create_item_tag(pack_, &tag));
  EXPECT_EQ(0xfffb, tag);
}

TEST_F(Primer, KnownKeyKeepsItsTag) {
  EXPECT_EQ(0x3c0a, Register(Key(1), 0x3c0a));
  // The key is looked up before the requested tag counts: neither another static tag nor a dynamic
  // request changes the pairing or adds an entry.
  EXPECT_EQ(0x3c0a, Register(Key(1), 0x3c0b));
  EXPECT_EQ(0x3c0a, Register(Key(1), 0));
  EXPECT_EQ(1u, mxf_get_list_length(&pack_->entries));
}

TEST_F(Primer, StaticTagConflictIsRefused) {
  Register(Key(1), 0x3c0a);
  LogCapture log;
  // An arbitrary start value shows that a refused registration leaves the output untouched.
  uint16_t assigned = 0x1234;
  mxfUID other = Key(2);
  EXPECT_FALSE(mxf_register_primer_entry(pack_, &other, 0x3c0a, &assigned));
  EXPECT_EQ(0x1234, assigned);
  EXPECT_EQ(1u, mxf_get_list_length(&pack_->entries));
  ASSERT_EQ(1u, log.Size());
  EXPECT_EQ(0u, log.All().find(std::string("Local tag 3c0a already in use, in ") + PRIMER_FILE + ":"));
}

TEST_F(Primer, DynamicTagsEndAt0x8000) {
  std::set<uint16_t> tags;
  for (uint32_t i = 0; i < 32768; i++) {
    // Spreads i over the last two octets, so 32767 gives 0x7f and 0xff and no key repeats. A
    // repeated key would get its old tag back and use up no new one.
    mxfUID key = Key((uint8_t)(i >> 8), (uint8_t)i);
    key.octet13 = 1;
    uint16_t tag = 0;
    ASSERT_TRUE(mxf_register_primer_entry(pack_, &key, 0, &tag));
    ASSERT_GE(tag, 0x8000);
    tags.insert(tag);
  }
  // 32768 different tags, none below 0x8000, means that the whole range from 0x8000 to 0xffff was
  // handed out.
  EXPECT_EQ(32768u, tags.size());

  LogCapture log;
  mxfUID key = Key(0xaa, 0xbb);
  uint16_t tag = 0;
  EXPECT_FALSE(mxf_register_primer_entry(pack_, &key, 0, &tag));
  std::vector<std::string> texts = log.Texts();
  // One message comes from the tag search and one from the registration that called it.
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(0u, texts[0].find(std::string("Could not create a unique tag - reached the end of the allowed dynamic "
                                          "tag values, in ") +
                              PRIMER_FILE + ":"));
  EXPECT_EQ(0u, texts[1].find(Failed("mxf_create_item_tag(primerPack, &tag)", PRIMER_FILE)));
  // The second attempt shows that the counter stays exhausted and does not wrap round to tags
  // already given out.
  EXPECT_FALSE(mxf_register_primer_entry(pack_, &key, 0, &tag));
  // static tags are not limited
  EXPECT_TRUE(mxf_register_primer_entry(pack_, &key, 0x0101, &tag));
}

TEST_F(Primer, LookUpsAreSilentWhenNothingMatches) {
  Register(Key(1), 0x3c0a);
  LogCapture log;
  mxfKey key;
  uint16_t tag;
  EXPECT_FALSE(mxf_get_item_key(pack_, 0x3c0b, &key));
  mxfUID other = Key(9);
  EXPECT_FALSE(mxf_get_item_tag(pack_, &other, &tag));
  EXPECT_TRUE(log.Empty());
  ASSERT_TRUE(mxf_get_item_key(pack_, 0x3c0a, &key));
  EXPECT_TRUE(SameKey(key, Key(1)));
}

TEST(PrimerRead, ReadsEntriesInFileOrderAndFirstMatchWins) {
  // duplicates of a read pack are kept; look-ups answer with the first
  Bytes value = PrimerBytes({{0x3c0a, Key(1)}, {0x3c0a, Key(2)}, {0x3c0b, Key(1)}});
  value.push_back(0x55);  // next KLV
  MemFile file(value);
  MXFPrimerPack *pack = nullptr;
  ASSERT_TRUE(mxf_read_primer_pack(file, &pack, value.size() - 1));
  EXPECT_EQ(value.size() - 1, file.pos());
  EXPECT_EQ(0xffff, pack->nextTag);
  ASSERT_EQ(3u, mxf_get_list_length(&pack->entries));

  mxfKey key;
  uint16_t tag = 0;
  ASSERT_TRUE(mxf_get_item_key(pack, 0x3c0a, &key));
  EXPECT_TRUE(SameKey(key, Key(1)));
  mxfUID k1 = Key(1);
  // Key(1) stands in the first and third entries, with tags 0x3c0a and 0x3c0b; the first one
  // answers.
  ASSERT_TRUE(mxf_get_item_tag(pack, &k1, &tag));
  EXPECT_EQ(0x3c0a, tag);

  // new registrations extend the table that was read
  mxfUID k3 = Key(3);
  ASSERT_TRUE(mxf_register_primer_entry(pack, &k3, 0, &tag));
  EXPECT_EQ(0xffff, tag);
  ASSERT_TRUE(mxf_get_item_key(pack, 0xffff, &key));
  EXPECT_TRUE(SameKey(key, k3));
  mxf_free_primer_pack(&pack);
  EXPECT_EQ(nullptr, pack);
}

TEST(PrimerRead, OtherEntryLengthIsStillRead18BytesAndTheRestSkipped) {
  // the pack declares 20-byte entries and a length that covers them: the entries are read as
  // 18 bytes and the 4 bytes left over are skipped, so the next KLV is read from its start
  Bytes value = PrimerBytes({{0x3c0a, Key(1)}, {0x3c0b, Key(2)}}, 20, 4);
  value.push_back(0x55);
  MemFile file(value);
  MXFPrimerPack *pack = nullptr;
  ASSERT_TRUE(mxf_read_primer_pack(file, &pack, 8 + 2 * 20));
  EXPECT_EQ(8u + 2 * 20, file.pos());
  mxfKey key;
  // The second entry starts at offset 8 + 18 = 26. Stepping by the declared 20 bytes would start
  // at 28 and yield a wrong tag and key.
  ASSERT_TRUE(mxf_get_item_key(pack, 0x3c0b, &key));
  EXPECT_TRUE(SameKey(key, Key(2)));
  mxf_free_primer_pack(&pack);
}

// A file that takes a given number of bytes and refuses the rest.
struct ShortFile {
  // Accepts what still fits and returns that number, so a caller sees a short count once the room
  // runs out. The cast loses nothing, since the room is at most count in that branch.
  static uint32_t Write(MXFFileSysData *sysData, const uint8_t *, uint32_t count) {
    uint64_t *room = reinterpret_cast<uint64_t *>(sysData);
    uint32_t taken = count < *room ? count : (uint32_t)*room;
    *room -= taken;
    return taken;
  }
  // Single bytes draw on the same room as block writes, so a case's limit holds however the writer
  // splits its output.
  static int Putchar(MXFFileSysData *sysData, int c) {
    uint8_t byte = (uint8_t)c;
    return Write(sysData, &byte, 1) == 1 ? c : -1;
  }
  explicit ShortFile(uint64_t room) : room_(room) {
    memset(&file_, 0, sizeof(file_));
    file_.write = Write;
    file_.putchar = Putchar;
    // The pointer leads into this object, so a copied ShortFile would go on using the room of the
    // original.
    file_.sysData = reinterpret_cast<MXFFileSysData *>(&room_);
  }
  MXFFile *get() { return &file_; }

  uint64_t room_;
  MXFFile file_;
};

TEST_F(Primer, FailedWritesNameTheirStep) {
  Register(Key(1), 0x3c0a);
  // Key and length take 17 bytes, the array header 8, the tag 2 and the uid 16. The limits
  // therefore end inside the key (10), the array header (21), the tag (26) and the uid (42 of 43
  // bytes).
  struct Case {
    uint64_t room;
    const char *expression;
  } cases[] = {
      {10, "mxf_write_kl(mxfFile, &g_PrimerPack_key, 8 + 18 * numberOfItems)"},
      {17 + 4, "mxf_write_array_header(mxfFile, numberOfItems, 18)"},
      {17 + 8 + 1, "mxf_write_local_tag(mxfFile, entry->localTag)"},
      {17 + 8 + 2 + 15, "mxf_write_uid(mxfFile, &entry->uid)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    LogCapture log;
    ShortFile file(c.room);
    EXPECT_FALSE(mxf_write_primer_pack(file.get(), pack_));
    EXPECT_TRUE(log.Has(Failed(c.expression, PRIMER_FILE))) << log.All();
  }
}

TEST(PrimerRead, CountBeyondThePackLengthIsRefused) {
  struct Case {
    Bytes value;
    uint64_t len;
    const char *expression;
  } cases[] = {
      // claims 2 entries in a value that holds 1
      {PrimerBytes({{0x3c0a, Key(1)}}), 8 + 18, "entriesLen <= len - 8"},
      // 0xffffffff entries: 18 * count needs 64 bits
      {Bytes{0xff, 0xff, 0xff, 0xff, 0, 0, 0, 18}, 8, "entriesLen <= len - 8"},
      {Bytes{0, 0, 0, 0, 0, 0, 0}, 7, "len >= 8"},
      // a truncated file
      {Bytes{0, 0, 0, 1, 0, 0, 0, 18, 0x3c}, 8 + 18, "mxf_read_local_tag(mxfFile, &localTag)"},
  };
  // Byte 3 is the low byte of the count. Two entries need 36 bytes, but len - 8 leaves 18.
  cases[0].value[3] = 2;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expression);
    LogCapture log;
    MemFile file(c.value);
    // A marker address that is compared but not dereferenced; it must survive, as a failed read
    // may not hand out a pack.
    MXFPrimerPack *pack = reinterpret_cast<MXFPrimerPack *>(0x1);
    EXPECT_FALSE(mxf_read_primer_pack(file, &pack, c.len));
    EXPECT_EQ(reinterpret_cast<MXFPrimerPack *>(0x1), pack);
    EXPECT_TRUE(log.Has(Failed(c.expression, PRIMER_FILE)));
  }
}

TEST(PrimerRead, WrittenPackReadsBack) {
  MXFPrimerPack *pack = nullptr;
  ASSERT_TRUE(mxf_create_primer_pack(&pack));
  uint16_t tag;
  for (uint8_t i = 0; i < 100; i++) {
    mxfUID key = Key(i);
    // Odd keys get static tags 0x3c01 to 0x3c63, even ones dynamic tags from 0xffff down to
    // 0xffce, so both kinds make the round trip.
    ASSERT_TRUE(mxf_register_primer_entry(pack, &key, i % 2 ? 0x3c00 + i : 0, &tag));
  }
  MemFile file;
  ASSERT_TRUE(mxf_write_primer_pack(file, pack));
  MemFile input(file.bytes());
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  // Key and length must be consumed first, because the pack reader starts at the value and takes
  // its length, here 8 + 100 * 18 = 1808, as an argument.
  ASSERT_TRUE(mxf_read_kl(input, &key, &llen, &len));
  MXFPrimerPack *read = nullptr;
  ASSERT_TRUE(mxf_read_primer_pack(input, &read, len));
  ASSERT_EQ(100u, mxf_get_list_length(&read->entries));
  for (size_t i = 0; i < 100; i++) {
    auto *a = static_cast<MXFPrimerPackEntry *>(mxf_get_list_element(&pack->entries, i));
    auto *b = static_cast<MXFPrimerPackEntry *>(mxf_get_list_element(&read->entries, i));
    EXPECT_EQ(a->localTag, b->localTag);
    EXPECT_EQ(0, memcmp(&a->uid, &b->uid, 16));
  }
  mxf_free_primer_pack(&pack);
  mxf_free_primer_pack(&read);
  mxf_free_primer_pack(&read);  // a cleared pointer is left alone
}

}  // namespace
