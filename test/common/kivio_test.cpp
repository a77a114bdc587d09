/*
 * Checks how streams copy to and from stdio files and other streams, and how the disk-backed
 * stream reads, writes, seeks and fails. The copy tests drive the base class loops through an
 * in-memory stream that supplies just the two raw transfer calls, so its logged sizes show how a
 * copy is cut into blocks and what ends it. Read with a file or stream argument sends data out to
 * that argument; Write with one pulls data in from it. Results are read back from disk after the
 * writer has been closed or destroyed.
 */
#include "src/common/KIVFileIO.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::failure_of;

// The shifted term keeps the bytes from repeating every 256. A block of 8448 is 33 times 256, so
// byte 0 is 0 and byte 8448 is 33, and a block that is repeated or misplaced in a copy shows up in
// the comparison.
std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; i++) data[i] = (uint8_t)(i * 31 + (i >> 8));
  return data;
}

// A memory stream that records the size of every read and write asked of it.
class MemoryIO : public KIVIO {
 public:
  explicit MemoryIO(std::vector<uint8_t> data = {}) : mData(std::move(data)) {}

  using KIVIO::Read;
  using KIVIO::Write;

  // Overriding this overload would hide the inherited ones that take a file or a stream, hence the
  // using declarations above.
  uint32_t Read(uint8_t *data, uint32_t size) override {
    read_requests.push_back(size);
    // mPos never passes the end, so the subtraction cannot wrap; at the end n is 0.
    uint32_t n = (uint32_t)std::min<size_t>(size, mData.size() - mPos);
    memcpy(data, mData.data() + mPos, n);
    mPos += n;
    read_results.push_back(n);
    return n;
  }
  uint32_t Write(const uint8_t *data, uint32_t size) override {
    // Logs the size asked for, even when write_limit lets fewer bytes in.
    write_sizes.push_back(size);
    uint32_t n = size < write_limit ? size : write_limit;
    // Appends whatever mPos is: reading and writing positions are independent here.
    mData.insert(mData.end(), data, data + n);
    return n;
  }

  std::vector<uint8_t> mData;
  size_t mPos = 0;
  // The most bytes one Write call accepts; the default sets no limit, and a lower value imitates a
  // full device.
  uint32_t write_limit = UINT32_MAX;
  std::vector<uint32_t> read_requests, read_results, write_sizes;
};

typedef std::vector<uint32_t> Sizes;

TEST(KIVIOTest, CopyToFileInBlocks) {
  std::string path = kiv_test::TempPath("out.bin");
  std::vector<uint8_t> data = pattern(20000);
  MemoryIO src(data);
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  src.Read(file);
  fclose(file);
  // 20000 is 8448 + 8448 + 3104. The third read comes back short, and that ends the copy without a
  // fourth request.
  EXPECT_EQ(src.read_requests, (Sizes{8448, 8448, 8448}));
  EXPECT_EQ(src.read_results, (Sizes{8448, 8448, 3104}));
  EXPECT_EQ(kiv_test::ReadFileBytes(path), data);

  // A stream of exactly two blocks needs a third, empty read to find its end.
  MemoryIO exact(pattern(16896));
  MemoryIO dest;
  exact.Read(&dest);
  EXPECT_EQ(exact.read_results, (Sizes{8448, 8448, 0}));
  // The empty third read must not turn into a write of zero bytes.
  EXPECT_EQ(dest.write_sizes, (Sizes{8448, 8448}));
  EXPECT_EQ(dest.mData, pattern(16896));
}

TEST(KIVIOTest, CopyFromFileAndStream) {
  std::string path = kiv_test::TempPath("in.bin");
  std::vector<uint8_t> data = pattern(100000);
  kiv_test::WriteFileBytes(path, data);
  FILE *file = fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  MemoryIO dest;
  dest.Write(file);
  fclose(file);
  EXPECT_EQ(dest.mData, data);
  // 11 blocks hold 92928 bytes, which leaves 7072 for the twelfth write.
  EXPECT_EQ(dest.write_sizes.size(), 12u);  // 11 full blocks and the rest
  EXPECT_EQ(dest.write_sizes[0], 8448u);

  std::string empty_path = kiv_test::TempPath("empty.bin");
  kiv_test::WriteFileBytes(empty_path, {});
  FILE *empty = fopen(empty_path.c_str(), "rb");
  MemoryIO nothing;
  nothing.Write(empty);
  fclose(empty);
  // An empty input is a successful copy that makes no write call.
  EXPECT_TRUE(nothing.write_sizes.empty());

  MemoryIO src(data), to;
  to.Write(&src);
  EXPECT_EQ(to.mData, data);
  EXPECT_EQ(src.read_requests.size(), 12u);
}

TEST(KIVIOTest, CopyFailures) {
  MemoryIO src(pattern(10000)), short_dest;
  // The first block offers 8448 bytes and 100 are taken; a short write has to stop the copy, or
  // the data would be cut without notice.
  short_dest.write_limit = 100;
  EXPECT_EQ(failure_of([&] { src.Read(&short_dest); }), "Failed to write to output file");
  // A fresh source, since the failed copy has already moved the first one forward.
  MemoryIO src2(pattern(10000));
  EXPECT_EQ(failure_of([&] { short_dest.Write(&src2); }), "Failed to write to output file");

  // A file opened for reading cannot take the copy, and one opened for writing cannot give one.
  std::string path = kiv_test::TempPath("f.bin");
  kiv_test::WriteFileBytes(path, pattern(10));
  FILE *read_only = fopen(path.c_str(), "rb");
  MemoryIO src3(pattern(10));
  EXPECT_EQ(failure_of([&] { src3.Read(read_only); }),
            "Failed to write to output file: error code " + std::to_string(EBADF));
  fclose(read_only);
  // Append mode keeps the 10 bytes in place, so the failure comes from the open mode and not from
  // an empty file. A read error and the end of a file both give a short read, and the copy has to
  // tell them apart.
  FILE *write_only = fopen(path.c_str(), "ab");
  MemoryIO dest;
  EXPECT_EQ(failure_of([&] { dest.Write(write_only); }),
            "Failed to read from input file: error code " + std::to_string(EBADF));
  fclose(write_only);

  // Operations a stream class does not provide assert.
  KIVIO base;
  uint8_t byte;
  EXPECT_EQ(failure_of([&] { base.Tell(); }), "'false' assertion failed");
  EXPECT_EQ(failure_of([&] { base.Size(); }), "'false' assertion failed");
  EXPECT_EQ(failure_of([&] { base.Seek(0, SEEK_SET); }), "'false' assertion failed");
  EXPECT_EQ(failure_of([&] { base.Read(&byte, 1); }), "'false' assertion failed");
  EXPECT_EQ(failure_of([&] { base.Write(&byte, 1); }), "'false' assertion failed");
}

TEST(KIVFileIOTest, ReadWriteSeekSize) {
  std::string path = kiv_test::TempPath("stream.bin");
  std::vector<uint8_t> data = pattern(5000);
  {
    std::unique_ptr<KIVFileIO> out(KIVFileIO::OpenNew(path));
    EXPECT_EQ(out->Write(data.data(), 5000), 5000u);
    EXPECT_EQ(out->Size(), 5000);  // counts what is still buffered
    EXPECT_EQ(out->Tell(), 5000);
    // Overwriting one byte in the middle must not shorten the file: the seek to the end below
    // still lands on 5000.
    EXPECT_TRUE(out->Seek(10, SEEK_SET));
    const uint8_t x = 0xEE;
    EXPECT_EQ(out->Write(&x, 1), 1u);
    data[10] = 0xEE;
    EXPECT_TRUE(out->Seek(0, SEEK_END));
    EXPECT_EQ(out->Tell(), 5000);
    EXPECT_FALSE(out->Seek(-1, SEEK_SET));
  }
  EXPECT_EQ(kiv_test::ReadFileBytes(path), data);

  std::unique_ptr<KIVFileIO> in(KIVFileIO::OpenRead(path));
  EXPECT_EQ(in->Size(), 5000);
  std::vector<uint8_t> got(6000);
  EXPECT_EQ(in->Read(got.data(), 100), 100u);
  EXPECT_EQ(in->Read(got.data() + 100, 6000), 4900u);  // a short read at the end is silent
  got.resize(5000);
  EXPECT_EQ(got, data);

  testing::internal::CaptureStderr();
  EXPECT_EQ(in->Read(nullptr, 5), 0u);
  // A null pointer with size 0 is accepted quietly; the captured text holds the line for the
  // 5-byte call alone.
  EXPECT_EQ(in->Read(nullptr, 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Failed to read 5 bytes: passed NULL data ptr\n");

  const uint8_t byte = 1;
  EXPECT_EQ(failure_of([&] { in->Write(&byte, 1); }), "'!mReadOnly' assertion failed");

  // Stream to stream through files.
  std::string copy_path = kiv_test::TempPath("copy.bin");
  // The reads above left the position at the end, from where the copy would be empty.
  in->Seek(0, SEEK_SET);
  {
    std::unique_ptr<KIVFileIO> copy(KIVFileIO::OpenNew(copy_path));
    in->Read(copy.get());
    testing::internal::CaptureStderr();
    // The refused write adds nothing, so the file compared below still equals the data.
    EXPECT_EQ(copy->Write(nullptr, 3), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Failed to write 3 bytes: passed NULL data ptr\n");
  }
  EXPECT_EQ(kiv_test::ReadFileBytes(copy_path), data);
}

TEST(KIVFileIOTest, OpenFailures) {
  std::string missing = kiv_test::TempPath("missing.bin");
  testing::internal::CaptureStderr();
  std::string message;
  int errnum = 0;
  try {
    KIVFileIO::OpenRead(missing);
  } catch (const KIVIOException &ex) {
    message = ex.what();
    // The exception carries the error number apart from its text, so callers need not parse the
    // message.
    errnum = ex.GetErrno();
  }
  std::string err = testing::internal::GetCapturedStderr();
  std::string expected = "Failed to open file '" + missing + "' for reading: error code " + std::to_string(ENOENT);
  EXPECT_EQ(message, expected);
  EXPECT_EQ(errnum, ENOENT);
  // Searching backwards from position 0 makes this a prefix test; the source line number after the
  // colon is left open, so edits to that source do not break it.
  EXPECT_EQ(err.rfind("ERROR: " + expected + "\nERROR:     near src/common/KIVFileIO.cpp:", 0), 0u) << err;

  // A folder cannot be opened for writing. The error code is not pinned down, just the text on
  // both sides of the path.
  EXPECT_EQ(failure_of([&] { KIVFileIO::OpenNew(kiv_test::TempDir()); }).rfind("Failed to open file '", 0), 0u);
  EXPECT_NE(failure_of([&] { KIVFileIO::OpenNew(kiv_test::TempDir()); }).find("' for writing: error code "),
            std::string::npos);
}

}  // namespace
