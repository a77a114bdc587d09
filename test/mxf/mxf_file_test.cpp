/*
 * Tests the MXF file layer, from the functions that code lengths, integers and keys down to disk
 * and stream handles. The coding tests run on an in-memory kind whose callbacks record the
 * transfers, so they can check how the bytes were moved as well as what they are. The disk tests
 * use temporary files, while the stream tests use a pipe and a FIFO, where the position can only
 * move forward. The fixture holds one handle, and TearDown closes whatever a test leaves in it,
 * also after a failed assertion.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "mxf/mxf.h"
#include "test/support/test_util.h"

using Bytes = std::vector<uint8_t>;

namespace {

// An in-memory file kind that records every operation, to pin down how the coding functions
// use the operations table. It also shows that a kind outside the library can fill the table.
struct Recording {
  Bytes data;
  size_t pos = 0;
  // Holds the count asked for in each block read, even when fewer bytes were delivered; writes
  // does the same for block writes.
  std::vector<uint32_t> reads;
  std::vector<uint32_t> writes;
  int getchars = 0;
  int putchars = 0;
  // The limit applies to the total size of data, not to one call, and rec_putchar does not look at
  // it.
  size_t writeLimit = SIZE_MAX;  // writes beyond this many bytes fail
};

// MXFFileSysData is opaque to the library, so the state travels as a cast pointer. The cast is
// valid only for handles whose sysData was set to a Recording.
Recording *rec(MXFFileSysData *sysData) { return reinterpret_cast<Recording *>(sysData); }
Recording *rec(MXFFile *file) { return rec(file->sysData); }

uint32_t rec_read(MXFFileSysData *sysData, uint8_t *data, uint32_t count) {
  Recording *s = rec(sysData);
  s->reads.push_back(count);
  // A seek may leave pos beyond the end, so pos is clamped before the subtraction. With 8 bytes
  // and pos 20 this gives 8 - 8 = 0; without the clamp the unsigned difference would wrap to a
  // huge count and the copy would run out of bounds.
  uint32_t n = (uint32_t)std::min<size_t>(count, s->data.size() - std::min(s->pos, s->data.size()));
  if (n) std::memcpy(data, s->data.data() + s->pos, n);
  s->pos += n;
  return n;
}
uint32_t rec_write(MXFFileSysData *sysData, const uint8_t *data, uint32_t count) {
  Recording *s = rec(sysData);
  s->writes.push_back(count);
  // The room left is the limit minus the current size, clamped at zero. With a limit of 25210 and
  // 25110 bytes held, a write of 1000 stores 100 and returns 100, which the caller sees as a short
  // write.
  uint32_t n = (uint32_t)std::min<size_t>(count, s->writeLimit - std::min(s->writeLimit, s->data.size()));
  // Writes append wherever pos stands, then move pos to the end. Tests that want to read back must
  // therefore rewind pos, and overwriting in the middle is not modelled.
  s->data.insert(s->data.end(), data, data + n);
  s->pos = s->data.size();
  return n;
}
int rec_getchar(MXFFileSysData *sysData) {
  Recording *s = rec(sysData);
  s->getchars++;
  // At the end pos stays put, so repeated calls keep returning EOF.
  return s->pos < s->data.size() ? s->data[s->pos++] : EOF;
}
int rec_putchar(MXFFileSysData *sysData, int c) {
  Recording *s = rec(sysData);
  s->putchars++;
  s->data.push_back((uint8_t)c);
  s->pos = s->data.size();
  return c;
}
int rec_eof(MXFFileSysData *sysData) {
  Recording *s = rec(sysData);
  // This is true as soon as pos reaches the end, whereas a disk handle reports end of file only
  // after a read has failed.
  return s->pos >= s->data.size();
}
int rec_seek(MXFFileSysData *sysData, int64_t offset, int whence) {
  Recording *s = rec(sysData);
  // A whence other than SEEK_SET or SEEK_CUR counts from the end.
  int64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? (int64_t)s->pos : (int64_t)s->data.size());
  // A target before the start fails and leaves pos unchanged; one past the end is accepted, and
  // later reads then return nothing.
  if (base + offset < 0) return 0;
  s->pos = (size_t)(base + offset);
  return 1;
}
int64_t rec_tell(MXFFileSysData *sysData) {
  Recording *s = rec(sysData);
  return (int64_t)s->pos;
}
int rec_is_seekable(MXFFileSysData *) { return 1; }
int64_t rec_size(MXFFileSysData *sysData) {
  Recording *s = rec(sysData);
  return (int64_t)s->data.size();
}
// Closing leaves the state alone, because rec_free is what deletes it.
void rec_close(MXFFileSysData *) {}
void rec_free(MXFFileSysData *sysData) {
  Recording *s = rec(sysData);
  delete s;
}

MXFFile *NewRecordingFile(const Bytes &content = {}) {
  // The handle must come from the C allocator, since mxf_file_close releases it with plain free.
  // Zeroed memory also starts it with no minimum length size, no run-in and no zero buffer.
  MXFFile *f = static_cast<MXFFile *>(calloc(1, sizeof(MXFFile)));
  f->close = rec_close;
  f->read = rec_read;
  f->write = rec_write;
  f->getchar = rec_getchar;
  f->putchar = rec_putchar;
  f->eof = rec_eof;
  f->seek = rec_seek;
  f->tell = rec_tell;
  f->is_seekable = rec_is_seekable;
  f->size = rec_size;
  f->free_sys_data = rec_free;
  // Allocated with new to match the delete in rec_free, so the handle owns its state and content
  // is only copied in.
  Recording *state = new Recording;
  state->data = content;
  f->sysData = reinterpret_cast<MXFFileSysData *>(state);
  return f;
}

// Runs f with standard error captured and returns what was logged.
template <typename F>
std::string Logged(F f) {
  // Googletest allows one stderr capture at a time, so f must not start another. An ASSERT inside
  // f would leave only f, not the test, which is why the callers use EXPECT there.
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

Bytes Hex(const std::string &spaced) {
  Bytes out;
  // Each step covers two digits and one separator, so "82 01 00" is read at 0, 3 and 6. The
  // separator is not checked; the input must have exactly one between pairs.
  for (size_t pos = 0; pos < spaced.size(); pos += 3)
    out.push_back((uint8_t)std::stoul(spaced.substr(pos, 2), nullptr, 16));
  return out;
}

class FileTest : public ::testing::Test {
 protected:
  // Closing a null handle does nothing, so a test may close file itself, which also nulls it, and
  // open another.
  void TearDown() override { mxf_file_close(&file); }
  MXFFile *file = nullptr;
};

// BER lengths -------------------------------------------------------------------------------------

TEST_F(FileTest, BerImagesOfEverySizeClass) {
  struct Case {
    uint64_t value;
    const char *bytes;
  };
  // The values sit on both sides of each size boundary. Up to 0x7F the value is its own single
  // byte; above that the first byte is 0x80 plus the number of big-endian bytes that follow. So
  // 0x100 takes two value bytes, is written as 82 01 00, and has a length size of 3.
  const Case cases[] = {
      {0, "00"},
      {0x7F, "7f"},
      {0x80, "81 80"},
      {0xFF, "81 ff"},
      {0x100, "82 01 00"},
      {0xFFFF, "82 ff ff"},
      {0x10000, "83 01 00 00"},
      {0xFFFFFF, "83 ff ff ff"},
      {0x1000000, "84 01 00 00 00"},
      {0xFFFFFFFF, "84 ff ff ff ff"},
      {0x100000000ULL, "85 01 00 00 00 00"},
      {0xFFFFFFFFFFULL, "85 ff ff ff ff ff"},
      {0x10000000000ULL, "86 01 00 00 00 00 00"},
      {0x1000000000000ULL, "87 01 00 00 00 00 00 00"},
      {0xFFFFFFFFFFFFFFULL, "87 ff ff ff ff ff ff ff"},
      {1ULL << 56, "88 01 00 00 00 00 00 00 00"},
      {UINT64_MAX, "88 ff ff ff ff ff ff ff ff"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    Bytes expected = Hex(c.bytes);
    file = NewRecordingFile();
    // The length size counts the first byte too, so it equals the size of the whole image. With a
    // null file no minimum applies.
    EXPECT_EQ(mxf_get_llen(nullptr, c.value), expected.size());
    EXPECT_EQ(mxf_write_l(file, c.value), expected.size());
    EXPECT_EQ(rec(file)->data, expected);
    // Only the first byte goes through the single-byte operation.
    EXPECT_EQ(rec(file)->putchars, 1);

    // Rewinds by hand, since writing left pos at the end, and clears the counter so that only the
    // read below is counted.
    rec(file)->pos = 0;
    rec(file)->getchars = 0;
    uint8_t llen = 0;
    // Starts at a wrong value so that the first case, which expects 0, cannot pass by leaving it
    // untouched.
    uint64_t len = 1;
    ASSERT_TRUE(mxf_read_l(file, &llen, &len));
    EXPECT_EQ(llen, expected.size());
    EXPECT_EQ(len, c.value);
    EXPECT_EQ(rec(file)->getchars, 1);
    // The bytes after the first come in a single block read, and a one-byte length needs none.
    EXPECT_LE(rec(file)->reads.size(), 1u);
    mxf_file_close(&file);
  }
}

TEST_F(FileTest, MinimumLengthSize) {
  file = NewRecordingFile();
  // A handle with no minimum set reports 1, the smallest length size there is.
  EXPECT_EQ(mxf_get_min_llen(file), 1);
  // From here lengths written to this handle take at least four bytes: 5 becomes 83 00 00 05
  // instead of 05.
  mxf_file_set_min_llen(file, 4);
  EXPECT_EQ(mxf_get_min_llen(file), 4);
  EXPECT_EQ(mxf_get_llen(file, 5), 4);
  EXPECT_EQ(mxf_get_llen(nullptr, 5), 1);
  // 0x1000000 needs four value bytes plus the first one, more than the minimum of 4.
  EXPECT_EQ(mxf_get_llen(file, 0x1000000), 5);  // larger values keep their own size
  EXPECT_EQ(mxf_write_l(file, 5), 4);
  EXPECT_EQ(rec(file)->data, Hex("83 00 00 05"));

  // Nine is the largest length size: 0x88 followed by a full 64-bit value.
  mxf_file_set_min_llen(file, 9);
  rec(file)->data.clear();
  ASSERT_TRUE(mxf_write_kl(file, &g_KLVFill_key, 0x80));
  // Steps over the 16 key bytes to compare the length alone.
  EXPECT_EQ(Bytes(rec(file)->data.begin() + 16, rec(file)->data.end()), Hex("88 00 00 00 00 00 00 00 80"));

  mxf_set_runin_len(file, 0x1234);
  EXPECT_EQ(mxf_get_runin_len(file), 0x1234);
}

TEST_F(FileTest, FixedLengthSizes) {
  file = NewRecordingFile();
  // The message is matched whole, but the source line number is left open so that edits to the
  // library do not break the test.
  const std::regex size1("ERROR: Could not write BER length 128 for llen equal 1, in mxf/mxf_file\\.cpp:\\d+\n");
  std::string log = Logged([&] { EXPECT_FALSE(mxf_write_fixed_l(file, 1, 0x80)); });
  EXPECT_TRUE(std::regex_match(log, size1)) << log;

  const std::regex size2("ERROR: Could not write BER length 256 for llen equal 2, in mxf/mxf_file\\.cpp:\\d+\n");
  // A size of 2 has one value byte, so 255 is its limit and 256 is the first value refused.
  log = Logged([&] { EXPECT_FALSE(mxf_write_fixed_l(file, 2, 0x100)); });
  EXPECT_TRUE(std::regex_match(log, size2)) << log;

  // A size of 4 leaves three value bytes, so 0xFFFFFF is the last value that fits, as the accepted
  // call further down shows.
  log = Logged([&] { EXPECT_FALSE(mxf_write_fixed_l(file, 4, 0x1000000)); });
  EXPECT_NE(log.find("Could not write BER length 16777216 for llen equal 4"), std::string::npos);
  Logged([&] {
    // Sizes outside 1 to 9 are refused whatever the value.
    EXPECT_FALSE(mxf_write_fixed_l(file, 0, 1));
    EXPECT_FALSE(mxf_write_fixed_l(file, 10, 1));
  });
  // The check comes before any output: a refused length must not leave a partial field in the
  // file.
  EXPECT_TRUE(rec(file)->data.empty());

  // A size larger than needed is padded with zeros, so 5 in nine bytes is valid.
  ASSERT_TRUE(mxf_write_fixed_l(file, 9, 5));
  ASSERT_TRUE(mxf_write_fixed_l(file, 1, 0x7F));
  ASSERT_TRUE(mxf_write_fixed_l(file, 4, 0xFFFFFF));
  ASSERT_TRUE(mxf_write_fixed_kl(file, &g_PrimerPack_key, 2, 3));
  Bytes expected = Hex("88 00 00 00 00 00 00 00 05 7f 83 ff ff ff");
  expected.insert(expected.end(), (const uint8_t *)&g_PrimerPack_key, (const uint8_t *)&g_PrimerPack_key + 16);
  expected.push_back(0x81);
  expected.push_back(0x03);
  EXPECT_EQ(rec(file)->data, expected);
}

TEST_F(FileTest, ReadingLengths) {
  struct Case {
    const char *bytes;
    int ok;
    uint8_t llen;
    uint64_t len;
  };
  // The first byte alone decides how many bytes follow: 80 announces none and gives length 0,
  // while 81 05 is accepted although 05 would do. In the failing rows it announces more bytes than
  // the file has: 84 needs four and finds three, 82 needs two and finds none.
  const Case cases[] = {
      {"80", 1, 1, 0},          {"7f", 1, 1, 0x7F},
      {"81 05", 1, 2, 5},       {"88 12 34 56 78 9a bc de f0", 1, 9, 0x123456789abcdef0ULL},
      {"84 00 00 00", 0, 0, 0},  // cut short by the end of the file
      {"82", 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bytes);
    file = NewRecordingFile(Hex(c.bytes));
    uint8_t llen = 0;
    uint64_t len = 0;
    std::string log = Logged([&] { EXPECT_EQ(mxf_read_l(file, &llen, &len), c.ok); });
    if (c.ok) {
      EXPECT_EQ(llen, c.llen);
      EXPECT_EQ(len, c.len);
      // A successful read must also log nothing.
      EXPECT_EQ(log, "");
    } else {
      EXPECT_NE(log, "");
    }
    mxf_file_close(&file);
  }

  // 0x89 announces nine value bytes, more than a 64-bit length can hold. All nine are present, so
  // the refusal comes from the count and not from running out of data.
  file = NewRecordingFile(Hex("89 00 00 00 00 00 00 00 00 01"));
  uint8_t llen;
  uint64_t len;
  std::string log = Logged([&] { EXPECT_FALSE(mxf_read_l(file, &llen, &len)); });
  EXPECT_TRUE(std::regex_match(log, std::regex("ERROR: 'bytesToRead <= 8' failed, in mxf/mxf_file\\.cpp:\\d+\n")))
      << log;
  mxf_file_close(&file);

  // An empty file fails on the very first byte.
  file = NewRecordingFile();
  Logged([&] { EXPECT_FALSE(mxf_read_l(file, &llen, &len)); });
}

// Integers, keys, local tags, headers ----------------------------------------------------------

TEST_F(FileTest, BigEndianValues) {
  file = NewRecordingFile();
  ASSERT_TRUE(mxf_write_uint8(file, 0xAB));
  ASSERT_TRUE(mxf_write_uint16(file, 0x1234));
  ASSERT_TRUE(mxf_write_uint32(file, 0x89ABCDEF));
  ASSERT_TRUE(mxf_write_uint64(file, 0x0102030405060708ULL));
  // Negative values go out in two's complement: -2 is fe in one byte and ff fe in two.
  ASSERT_TRUE(mxf_write_int8(file, -2));
  ASSERT_TRUE(mxf_write_int16(file, -2));
  ASSERT_TRUE(mxf_write_int32(file, INT32_MIN));
  ASSERT_TRUE(mxf_write_int64(file, -1));
  ASSERT_TRUE(mxf_write_local_tl(file, 0x3c0a, 16));
  ASSERT_TRUE(mxf_write_local_tag(file, 0x8001));
  ASSERT_TRUE(mxf_write_batch_header(file, 3, 16));
  ASSERT_TRUE(mxf_write_array_header(file, 0x01020304, 0x0a0b0c0d));
  // The tag 0x3c0a and its length 16 take two bytes each, while batch and array headers are two
  // 32-bit numbers, the count before the element length.
  EXPECT_EQ(rec(file)->data, Hex("ab 12 34 89 ab cd ef 01 02 03 04 05 06 07 08 fe ff fe 80 00 00 00 "
                                 "ff ff ff ff ff ff ff ff 3c 0a 00 10 80 01 00 00 00 03 00 00 00 10 "
                                 "01 02 03 04 0a 0b 0c 0d"));
  // Each value is one transfer.
  EXPECT_EQ(rec(file)->writes.size(), 12u);

  // The reads below must follow the order of the writes, because nothing in the bytes tells one
  // value from the next.
  rec(file)->pos = 0;
  uint8_t u8;
  uint16_t u16, tag, localLen;
  uint32_t u32, count, eleLen;
  uint64_t u64;
  int8_t i8;
  int16_t i16;
  int32_t i32;
  int64_t i64;
  ASSERT_TRUE(mxf_read_uint8(file, &u8));
  ASSERT_TRUE(mxf_read_uint16(file, &u16));
  ASSERT_TRUE(mxf_read_uint32(file, &u32));
  ASSERT_TRUE(mxf_read_uint64(file, &u64));
  ASSERT_TRUE(mxf_read_int8(file, &i8));
  ASSERT_TRUE(mxf_read_int16(file, &i16));
  ASSERT_TRUE(mxf_read_int32(file, &i32));
  ASSERT_TRUE(mxf_read_int64(file, &i64));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x89ABCDEFu);
  EXPECT_EQ(u64, 0x0102030405060708ULL);
  EXPECT_EQ(i8, -2);
  EXPECT_EQ(i16, -2);
  EXPECT_EQ(i32, INT32_MIN);
  EXPECT_EQ(i64, -1);
  ASSERT_TRUE(mxf_read_local_tl(file, &tag, &localLen));
  EXPECT_EQ(tag, 0x3c0a);
  EXPECT_EQ(localLen, 16);
  ASSERT_TRUE(mxf_read_local_tag(file, &tag));
  EXPECT_EQ(tag, 0x8001);
  ASSERT_TRUE(mxf_read_batch_header(file, &count, &eleLen));
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(eleLen, 16u);
  ASSERT_TRUE(mxf_read_array_header(file, &count, &eleLen));
  EXPECT_EQ(count, 0x01020304u);
  EXPECT_EQ(eleLen, 0x0a0b0c0du);

  // Fewer bytes than the value needs is a failure.
  std::string log = Logged([&] { EXPECT_FALSE(mxf_read_uint16(file, &u16)); });
  EXPECT_NE(log.find("failed, in mxf/mxf_file.cpp:"), std::string::npos);
}

TEST_F(FileTest, KeysAndKL) {
  file = NewRecordingFile();
  mxfUUID uuid;
  // Fills the sixteen octets through a pointer to the first, which relies on them lying next to
  // each other without padding, as the casts to byte pointers below do too.
  for (int i = 0; i < 16; i++) (&uuid.octet0)[i] = (uint8_t)(0xf0 + i);
  ASSERT_TRUE(mxf_write_kl(file, &g_ClosedComplete_Header_pp_key, 0x1234));
  ASSERT_TRUE(mxf_write_uuid(file, &uuid));
  ASSERT_TRUE(mxf_write_ul(file, &g_Picture_datadef_label));
  Bytes expected = Hex("06 0e 2b 34 02 05 01 01 0d 01 02 01 01 02 04 00 82 12 34");
  expected.insert(expected.end(), (uint8_t *)&uuid, (uint8_t *)&uuid + 16);
  expected.insert(expected.end(), (const uint8_t *)&g_Picture_datadef_label,
                  (const uint8_t *)&g_Picture_datadef_label + 16);
  EXPECT_EQ(rec(file)->data, expected);

  rec(file)->pos = 0;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  mxfUUID uuidBack;
  mxfUL label;
  ASSERT_TRUE(mxf_read_kl(file, &key, &llen, &len));
  EXPECT_TRUE(mxf_equals_key(&key, &g_ClosedComplete_Header_pp_key));
  // 0x1234 needs two value bytes, so with the leading 0x82 the length size is 3.
  EXPECT_EQ(llen, 3);
  EXPECT_EQ(len, 0x1234u);
  ASSERT_TRUE(mxf_read_uuid(file, &uuidBack));
  EXPECT_TRUE(mxf_equals_uuid(&uuid, &uuidBack));
  ASSERT_TRUE(mxf_read_ul(file, &label));
  EXPECT_TRUE(mxf_equals_ul(&label, &g_Picture_datadef_label));
  // All 51 bytes have been read by now, so there is nothing left for another key.
  Logged([&] { EXPECT_FALSE(mxf_read_key(file, &key)); });

  EXPECT_TRUE(mxf_is_header_metadata(&g_PrimerPack_key));
  EXPECT_FALSE(mxf_is_header_metadata(&g_RandomIndexPack_key));
}

// Zero runs and skipping -----------------------------------------------------------------------

TEST_F(FileTest, ZeroRunBufferGrowth) {
  // The expected buffer sizes fit (count / 2048 + 1) * 2048, capped at 16384. A run of 3000 gives
  // 4096, and 2048 also gives 4096 because the step is added even to an exact multiple. A run
  // longer than the cap goes out in several writes: 40000 is 16384 + 16384 + 7232.
  struct Case {
    uint64_t count;
    uint32_t bufferSize;
    std::vector<uint32_t> writes;
  };
  // Each case runs on a fresh handle.
  const Case fresh[] = {
      {3000, 4096, {3000}},
      {2048, 4096, {2048}},
      {1, 2048, {1}},
      {14336, 16384, {14336}},
      {40000, 16384, {16384, 16384, 7232}},
  };
  for (const Case &c : fresh) {
    SCOPED_TRACE(c.count);
    file = NewRecordingFile();
    ASSERT_TRUE(mxf_write_zeros(file, c.count));
    EXPECT_EQ(file->zerosBufferSize, c.bufferSize);
    // Checks the split into blocks, which the content check alone would not notice.
    EXPECT_EQ(rec(file)->writes, c.writes);
    EXPECT_EQ(rec(file)->data, Bytes(c.count, 0));
    mxf_file_close(&file);
  }

  // The buffer grows when a larger run comes and never shrinks.
  file = NewRecordingFile();
  // An empty run succeeds without allocating a buffer.
  ASSERT_TRUE(mxf_write_zeros(file, 0));
  EXPECT_EQ(file->zerosBuffer, nullptr);
  ASSERT_TRUE(mxf_write_zeros(file, 100));
  EXPECT_EQ(file->zerosBufferSize, 2048u);
  ASSERT_TRUE(mxf_write_zeros(file, 5000));
  EXPECT_EQ(file->zerosBufferSize, 6144u);
  // A small run after a larger one reuses the 6144-byte buffer.
  ASSERT_TRUE(mxf_write_zeros(file, 10));
  EXPECT_EQ(file->zerosBufferSize, 6144u);
  ASSERT_TRUE(mxf_write_zeros(file, 20000));
  EXPECT_EQ(file->zerosBufferSize, 16384u);
  // The sum of the runs so far: 100 + 5000 + 10 + 20000.
  EXPECT_EQ(rec(file)->data, Bytes(25110, 0));

  // Leaves room for 100 of the next 1000 zeros, so the block write comes back short and the call
  // must report failure.
  rec(file)->writeLimit = rec(file)->data.size() + 100;
  Logged([&] { EXPECT_FALSE(mxf_write_zeros(file, 1000)); });
}

TEST_F(FileTest, SkipRefusesLengthsBeyondTheSignedRange) {
  file = NewRecordingFile(Bytes(100, 1));
  ASSERT_TRUE(mxf_skip(file, 40));
  EXPECT_EQ(mxf_file_tell(file), 40);
  // A 9-byte BER length of 2^63 or more would otherwise become a backward seek.
  for (uint64_t len : {(uint64_t)INT64_MAX + 1, UINT64_MAX, UINT64_MAX - 39}) {
    // The last of these lengths shows the danger best: UINT64_MAX - 39 reads as -40 when signed,
    // so from position 40 it would be a valid seek back to 0, and a parser could loop over the
    // same data.
    std::string log = Logged([&] { EXPECT_FALSE(mxf_skip(file, len)); });
    EXPECT_NE(log.find("failed, in mxf/mxf_file.cpp:"), std::string::npos);
    EXPECT_EQ(mxf_file_tell(file), 40);
  }
}

// Disk files -----------------------------------------------------------------------------------

TEST_F(FileTest, DiskFileModes) {
  const std::string path = kiv_test::TempPath("disk.bin");
  // Opening a missing file fails without logging, so a caller can probe for one; modify mode does
  // not create it either.
  EXPECT_EQ(Logged([&] { EXPECT_FALSE(mxf_disk_file_open_read(path.c_str(), &file)); }), "");
  EXPECT_FALSE(mxf_disk_file_open_modify(path.c_str(), &file));
  EXPECT_EQ(file, nullptr);

  ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &file));
  EXPECT_TRUE(mxf_file_is_seekable(file));
  ASSERT_TRUE(mxf_write_kl(file, &g_KLVFill_key, 5));
  ASSERT_TRUE(mxf_write_zeros(file, 5));
  // 16 key bytes, one length byte and five zeros.
  EXPECT_EQ(mxf_file_size(file), 22);  // unflushed bytes count
  EXPECT_EQ(mxf_file_tell(file), 22);
  // A handle opened as new can also be read, but a stdio stream needs a seek or flush between
  // writing and reading.
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_SET));
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  ASSERT_TRUE(mxf_read_kl(file, &key, &llen, &len));
  EXPECT_EQ(len, 5u);
  mxf_file_close(&file);
  EXPECT_EQ(file, nullptr);
  mxf_file_close(&file);  // a null handle is ignored

  ASSERT_TRUE(mxf_disk_file_open_modify(path.c_str(), &file));
  // Offset 17 is the first of the five value bytes; modify mode overwrites it in place, so the
  // size stays 22.
  ASSERT_TRUE(mxf_file_seek(file, 17, SEEK_SET));
  ASSERT_TRUE(mxf_write_uint8(file, 0x77));
  EXPECT_EQ(mxf_file_size(file), 22);
  mxf_file_close(&file);

  ASSERT_TRUE(mxf_disk_file_open_read(path.c_str(), &file));
  EXPECT_EQ(mxf_file_size(file), 22);
  ASSERT_TRUE(mxf_skip(file, 17));
  EXPECT_EQ(mxf_file_getc(file), 0x77);
  ASSERT_TRUE(mxf_skip(file, 4));
  // The skip ended exactly at the end, at 18 + 4 = 22, yet end of file is not reported until a
  // read has tried to go beyond it.
  EXPECT_FALSE(mxf_file_eof(file));
  EXPECT_EQ(mxf_file_getc(file), EOF);
  EXPECT_TRUE(mxf_file_eof(file));
  uint8_t buf[4];
  EXPECT_EQ(mxf_file_read(file, buf, 4), 0u);  // end of file is not logged
  std::string log = Logged([&] { EXPECT_EQ(mxf_file_write(file, buf, 4), 0u); });
  // A search for the prefix from index 0 that returns 0 means the log starts with it; the error
  // code after it is left open because it depends on the system.
  EXPECT_EQ(log.rfind("ERROR: fwrite failed: error code ", 0), 0u) << log;
  log = Logged([&] { EXPECT_EQ(mxf_file_read(file, nullptr, 4), 0u); });
  EXPECT_EQ(log, "ERROR: fread failed: passed NULL data ptr\n");
  // With a count of zero the null pointer is never used, so it is no error.
  EXPECT_EQ(Logged([&] { EXPECT_EQ(mxf_file_read(file, nullptr, 0), 0u); }), "");
  log = Logged([&] { EXPECT_EQ(mxf_file_write(file, nullptr, 1), 0u); });
  EXPECT_EQ(log, "ERROR: fwrite failed: passed NULL data ptr\n");
}

// The position is kept rather than asked of the kernel: it follows every kind of transfer and
// seek, and a flush puts every byte written so far on the disk for another reader.
TEST_F(FileTest, DiskFilePositionAndFlush) {
  const std::string path = kiv_test::TempPath("position.bin");
  ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &file));
  std::vector<uint8_t> bytes(300000);
  // The i / 251 term shifts the pattern as it goes, so it does not repeat every 256 bytes and a
  // block put in the wrong place shows up.
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)(i * 7 + i / 251);
  ASSERT_EQ(mxf_file_write(file, bytes.data(), 100), 100u);
  EXPECT_EQ(mxf_file_tell(file), 100);
  EXPECT_EQ(mxf_file_putc(file, 0x55), 0x55);
  EXPECT_EQ(mxf_file_tell(file), 101);
  // The following steps mix reads and seeks: five bytes from 10 lead to 15, one more to 16, and
  // six back to 10.
  ASSERT_TRUE(mxf_file_seek(file, 10, SEEK_SET));
  uint8_t buf[5];
  ASSERT_EQ(mxf_file_read(file, buf, 5), 5u);
  EXPECT_EQ(mxf_file_tell(file), 15);
  EXPECT_EQ(mxf_file_getc(file), bytes[15]);
  EXPECT_EQ(mxf_file_tell(file), 16);
  ASSERT_TRUE(mxf_file_seek(file, -6, SEEK_CUR));
  EXPECT_EQ(mxf_file_tell(file), 10);
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_END));
  EXPECT_EQ(mxf_file_tell(file), 101);
  // A refused seek must leave the stored position as it was, or it would part from the real one.
  EXPECT_FALSE(mxf_file_seek(file, -1, SEEK_SET));
  EXPECT_EQ(mxf_file_tell(file), 101);
  ASSERT_EQ(mxf_file_getc(file), EOF);
  EXPECT_EQ(mxf_file_tell(file), 101);
  // Moves nowhere, but separates the read from the writes that follow, as stdio generally asks on
  // a stream used both ways, and clears the end-of-file state.
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_CUR));

  // more than the stream's buffer holds, and a piece that stays in it
  ASSERT_EQ(mxf_file_write(file, bytes.data(), (uint32_t)bytes.size()), bytes.size());
  ASSERT_EQ(mxf_file_write(file, bytes.data(), 1000), 1000u);
  // 101 + 300000 + 1000.
  EXPECT_EQ(mxf_file_tell(file), 301101);
  ASSERT_TRUE(mxf_file_flush(file));
  struct stat st;
  // Asks the file system while the handle is still open, so it is the flush and not the close that
  // must have delivered the bytes.
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 301101);
  mxf_file_close(&file);
}

// Large writes whose bytes lie 1 to 31 bytes before their file offsets within a page go through
// a scratch buffer: each case places the source so, or not, after a prefix that moves the file
// position, and the file must hold exactly what was written.
TEST_F(FileTest, LargeWritesAtEveryDistanceFromTheirOffsets) {
  const std::string path = kiv_test::TempPath("distance.bin");
  // The extra 8192 bytes cover up to 4095 lost in rounding up to a page and up to 4095 of offset
  // within that page, so the largest case of 300000 still fits.
  std::vector<uint8_t> source(8192 + 300000);
  for (size_t i = 0; i < source.size(); i++) source[i] = (uint8_t)(i * 13 + i / 509);
  // Rounds up to the next multiple of 4096, or keeps the address if it is one already.
  uintptr_t page_start = ((uintptr_t)source.data() + 4095) & ~(uintptr_t)4095;
  struct Case {
    uint32_t prefix, distance, size;
  } cases[] = {
      {0, 16, 300000},     {0, 1, 70000}, {0, 31, 65536},    {0, 32, 70000},     {100, 20, 200001},
      {65536, 16, 131072}, {3, 0, 16384}, {5000, 17, 16383}, {70000, 8, 250000},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &file));
    std::vector<uint8_t> expected(source.begin(), source.begin() + c.prefix);
    ASSERT_EQ(mxf_file_write(file, source.data(), c.prefix), c.prefix);
    EXPECT_EQ(mxf_file_tell(file), (int64_t)c.prefix);
    // the data's address lies distance bytes before the file offset within a page
    const uint8_t *data = (const uint8_t *)(page_start + ((c.prefix - c.distance) & 4095));
    // For prefix 0 and distance 16 the unsigned difference wraps, and its low 12 bits are 4080:
    // the source lies 4080 bytes into a page and the file offset at 0, which is 16 further on
    // modulo 4096. Prefix 100 and distance 20 simply give 80.
    ASSERT_EQ(mxf_file_write(file, data, c.size), c.size);
    expected.insert(expected.end(), data, data + c.size);
    // A small write afterwards shows that the large one left the stream in order and at the right
    // position.
    ASSERT_EQ(mxf_file_write(file, source.data(), 10), 10u);
    expected.insert(expected.end(), source.data(), source.data() + 10);
    EXPECT_EQ(mxf_file_tell(file), (int64_t)expected.size());
    mxf_file_close(&file);
    // Compared after the close, when no bytes can be left in a buffer; the three numbers name the
    // failing case.
    EXPECT_EQ(kiv_test::ReadFileBytes(path), expected) << c.prefix << " " << c.distance << " " << c.size;
  }
}

// A handle's own free function replaces the plain free.
int g_handlesFreed = 0;
void FreeHandle(MXFFile *f) {
  g_handlesFreed++;
  free(f);
}

TEST_F(FileTest, CloseWithOwnFreeFunction) {
  // The counter is global, so it is reset in case the test is repeated in one process.
  g_handlesFreed = 0;
  MXFFile *f = NewRecordingFile();
  // Makes the handle own a zero buffer as well, so the close has more than the handle itself to
  // release.
  ASSERT_TRUE(mxf_write_zeros(f, 10));
  mxf_file_close_2(&f, FreeHandle);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(g_handlesFreed, 1);
  // The first close nulled the pointer, so the free function must not be called again.
  mxf_file_close_2(&f, FreeHandle);
  EXPECT_EQ(g_handlesFreed, 1);
}

// Forward-only streams on real pipes -------------------------------------------------------------

Bytes Pattern(size_t n) {
  Bytes b(n);
  // Since 7 is odd, the values differ over any 256 bytes in a row, and a read that is off by a few
  // positions cannot match.
  for (size_t i = 0; i < n; i++) b[i] = (uint8_t)(i * 7 + 3);
  return b;
}

// Opens the read end of a pipe holding the given bytes through its /dev/fd path, as a program
// opens a named pipe.
int OpenPipeWith(const Bytes &content, MXFFile **file) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  // Nothing reads from the pipe yet, so the content must fit its capacity or this write would
  // block for good.
  if (write(fds[1], content.data(), content.size()) != (ssize_t)content.size()) return 0;
  // With the write end closed, the reader meets end of file after the content instead of waiting
  // for more.
  close(fds[1]);
  std::string path = "/dev/fd/" + std::to_string(fds[0]);
  int ok = mxf_disk_file_open_read(path.c_str(), file);
  close(fds[0]);  // the opened stream has its own descriptor
  return ok;
}

TEST_F(FileTest, StreamReadOverPipe) {
  const Bytes content = Pattern(3000);
  ASSERT_TRUE(OpenPipeWith(content, &file));
  EXPECT_FALSE(mxf_file_is_seekable(file));
  // The length of a stream cannot be known, and 0 stands for that.
  EXPECT_EQ(mxf_file_size(file), 0);

  ASSERT_TRUE(mxf_file_seek(file, 100, SEEK_SET));
  EXPECT_EQ(mxf_file_tell(file), 100);
  uint8_t buf[16];
  ASSERT_EQ(mxf_file_read(file, buf, 10), 10u);
  EXPECT_EQ(Bytes(buf, buf + 10), Bytes(content.begin() + 100, content.begin() + 110));
  EXPECT_EQ(mxf_file_tell(file), 110);
  // From 110, offset 50 and a step of -1 lie behind, and the end is unknown; none of these can be
  // reached by reading on, so they are refused and the position stays.
  EXPECT_FALSE(mxf_file_seek(file, 50, SEEK_SET));
  EXPECT_FALSE(mxf_file_seek(file, 0, SEEK_END));
  EXPECT_FALSE(mxf_file_seek(file, -1, SEEK_CUR));
  EXPECT_EQ(mxf_file_tell(file), 110);

  // Forward gaps are paid for by the next transfer, byte or block.
  ASSERT_TRUE(mxf_file_seek(file, 5, SEEK_CUR));
  EXPECT_EQ(mxf_file_getc(file), content[115]);
  // The stream is at 116 after the single byte, so the skip leads to 2616 and the next read to
  // 2617.
  ASSERT_TRUE(mxf_skip(file, 2500));
  EXPECT_EQ(mxf_file_tell(file), 2616);
  EXPECT_EQ(mxf_file_getc(file), content[2616]);
  EXPECT_EQ(mxf_file_write(file, buf, 1), 0u);  // read mode refuses writes
  EXPECT_EQ(mxf_file_putc(file, 1), EOF);

  // Skipping past the end fails.
  EXPECT_FALSE(mxf_skip(file, 1000));
  EXPECT_TRUE(mxf_file_eof(file));
  EXPECT_EQ(mxf_file_read(file, buf, 1), 0u);
}

TEST_F(FileTest, StreamGapPastEndFailsAndKeepsPosition) {
  ASSERT_TRUE(OpenPipeWith(Pattern(200), &file));
  // Unlike a skip, a seek beyond the end succeeds at first, because the gap is only recorded and
  // no byte has been read for it.
  ASSERT_TRUE(mxf_file_seek(file, 500, SEEK_SET));
  uint8_t buf[4];
  EXPECT_EQ(mxf_file_read(file, buf, 4), 0u);
  // The failed read keeps the position the caller asked for, not the 200 bytes really consumed.
  EXPECT_EQ(mxf_file_tell(file), 500);
  EXPECT_EQ(mxf_file_getc(file), EOF);
  std::string log = Logged([&] { EXPECT_FALSE(mxf_skip(file, UINT64_MAX)); });
  EXPECT_NE(log, "");
}

TEST_F(FileTest, StreamWriteOverFifo) {
  const std::string path = kiv_test::TempPath("out.fifo");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // The read end is open before the writer starts, so no byte can be lost.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  // Opened without blocking, since opening the read end of a FIFO would otherwise wait for a
  // writer. The flag is then cleared so that the thread's reads do wait for data.
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fcntl(fd, F_SETFL, 0), 0);
  // Filled by the reader thread and looked at here only after the join, so it needs no lock.
  Bytes received;
  std::thread reader([&] {
    // Until a writer has opened the FIFO, read() reports end of file at once: wait for the
    // writer's data or its close first (no hang-up is reported before a writer was seen).
    struct pollfd pfd = {fd, POLLIN, 0};
    // Waits without a time limit and starts again if a signal interrupts it.
    while (poll(&pfd, 1, -1) < 0 && errno == EINTR) {
    }
    uint8_t buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof(buf))) > 0) received.insert(received.end(), buf, buf + n);
    close(fd);
  });
  // A failed assertion must not leave the reader waiting: the writer is closed, and a writer
  // that opens and closes at once ends a wait for one that never came.
  struct Joiner {
    std::thread &t;
    const std::string &path;
    // A reference to the fixture's handle, so the destructor sees the file opened after this
    // object was made.
    MXFFile *&writer;
    ~Joiner() {
      // After the normal join there is nothing to do. On an early exit this runs before the thread
      // object is destroyed, which matters because destroying a joinable std::thread ends the
      // process.
      if (!t.joinable()) return;
      mxf_file_close(&writer);
      // The non-blocking open fails at once if the reader has already closed its end, so the
      // clean-up itself cannot hang.
      int wfd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (wfd >= 0) close(wfd);
      t.join();
    }
  } joiner{reader, path, file};

  ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &file));
  EXPECT_FALSE(mxf_file_is_seekable(file));
  EXPECT_EQ(mxf_file_size(file), 0);
  const uint8_t data[4] = {1, 2, 3, 4};
  // Nothing can be jumped over in a FIFO, so the gap is filled with zeros: 16 here and two more
  // before the byte at offset 22.
  ASSERT_TRUE(mxf_file_seek(file, 16, SEEK_CUR));
  ASSERT_EQ(mxf_file_write(file, data, 4), 4u);
  EXPECT_EQ(mxf_file_tell(file), 20);
  ASSERT_TRUE(mxf_file_seek(file, 22, SEEK_SET));
  EXPECT_EQ(mxf_file_putc(file, 9), 9);
  ASSERT_TRUE(mxf_write_kl(file, &g_KLVFill_key, 0));
  uint8_t buf[4];
  EXPECT_EQ(mxf_file_read(file, buf, 4), 0u);  // write mode refuses reads
  EXPECT_EQ(mxf_file_getc(file), EOF);
  EXPECT_FALSE(mxf_file_seek(file, 0, SEEK_SET));
  // The close gives the reader its end of file; joining before it would wait forever.
  mxf_file_close(&file);
  reader.join();

  Bytes expected(16, 0);
  expected.insert(expected.end(), data, data + 4);
  expected.insert(expected.end(), {0, 0, 9});
  expected.insert(expected.end(), (const uint8_t *)&g_KLVFill_key, (const uint8_t *)&g_KLVFill_key + 16);
  expected.push_back(0);
  EXPECT_EQ(received, expected);
}

TEST_F(FileTest, StreamWrapCopiesSettingsAndOwnsFile) {
  MXFFile *inner = NewRecordingFile(Pattern(64));
  mxf_file_set_min_llen(inner, 4);
  mxf_set_runin_len(inner, 12);
  // From here the wrapper owns inner, so the test does not close it and looks into it only while
  // file is open.
  ASSERT_TRUE(mxf_stream_file_wrap(inner, 1, &file));
  EXPECT_EQ(mxf_get_min_llen(file), 4);
  EXPECT_EQ(mxf_get_runin_len(file), 12);
  uint8_t buf[8];
  ASSERT_TRUE(mxf_file_seek(file, 40, SEEK_SET));
  // The recording kind says it is seekable, but the wrapper still treats it as forward-only and
  // reads 40 bytes to get there.
  ASSERT_EQ(mxf_file_read(file, buf, 8), 8u);
  EXPECT_EQ(buf[0], Pattern(64)[40]);
  // The gap was read, not seeked over.
  EXPECT_EQ(rec(inner)->reads, (std::vector<uint32_t>{40, 8}));
}

TEST_F(FileTest, InitFillsAKindFromItsTable) {
  // The entries are matched by position, so their order must be that of the struct's members.
  static const MXFFileOperations RECORDING_OPERATIONS = {
      rec_close, rec_read, rec_write,       rec_getchar, rec_putchar, rec_eof,
      rec_seek,  rec_tell, rec_is_seekable, rec_size,    rec_free,    nullptr,
  };
  MXFFile *inner = NewRecordingFile(Pattern(16));
  mxf_file_set_min_llen(inner, 4);
  mxf_set_runin_len(inner, 7);

  // A handle is zeroed first: stale settings and a stale zero buffer do not survive
  file = static_cast<MXFFile *>(malloc(sizeof(MXFFile)));
  // Fills the handle with junk, so a field that init failed to set would show up below.
  std::memset(file, 0xab, sizeof(MXFFile));
  Recording *state = new Recording;
  state->data = Pattern(8);
  mxf_file_init(file, &RECORDING_OPERATIONS, reinterpret_cast<MXFFileSysData *>(state), nullptr);
  EXPECT_EQ(file->sysData, reinterpret_cast<MXFFileSysData *>(state));
  // The stored minimum is 0, meaning unset, while the getter would report 1.
  EXPECT_EQ(file->minLLen, 0);
  EXPECT_EQ(file->runinLen, 0);
  EXPECT_EQ(file->zerosBuffer, nullptr);
  EXPECT_EQ(file->zerosBufferSize, 0u);
  EXPECT_EQ(file->free_sys_data, &rec_free);
  EXPECT_EQ(mxf_file_size(file), 8);
  uint8_t byte = 0;
  ASSERT_TRUE(mxf_read_uint8(file, &byte));
  EXPECT_EQ(byte, Pattern(8)[0]);
  // A single byte read as an integer goes through the block read, not through getchar.
  EXPECT_EQ(state->reads, (std::vector<uint32_t>{1}));
  mxf_file_close(&file);

  // A kind over another file takes its length size and run-in
  file = static_cast<MXFFile *>(calloc(1, sizeof(MXFFile)));
  mxf_file_init(file, &RECORDING_OPERATIONS, reinterpret_cast<MXFFileSysData *>(new Recording), inner);
  EXPECT_EQ(mxf_get_min_llen(file), 4);
  EXPECT_EQ(mxf_get_runin_len(file), 7);
  // Init copied the two settings without taking inner over, so the test closes it itself, and file
  // stays usable for TearDown.
  mxf_file_close(&inner);
}

}  // namespace
