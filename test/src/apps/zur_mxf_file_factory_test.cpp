/*
 * Opens small files through the factory and checks what it records about them: names, absolute
 * URIs and digests for the requested checksum types. The types are set before a file is opened,
 * reading through the returned file feeds the digests, and finalizing comes before they are
 * queried. The second test covers opens that record nothing, relative names, refused HTTP names
 * and the read/write interleave setting.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/File.h"
#include "src/apps/ZurMXFFileFactory.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

// Gives the message of a KIVException, or an empty string if the call returns normally. Another
// exception type is not caught here and fails the test.
string exception_text(const function<void()> &call) {
  try {
    call();
  } catch (const KIVException &ex) {
    return ex.what();
  }
  return "";
}

// Reads the whole file through the factory's layers, with one seek that skips bytes.
void read_with_gap(klvobj::File *file, int64_t size) {
  vector<uint8_t> buffer(size);
  file->read(buffer.data(), 10);
  // For 100000 bytes this jumps from 10 to 99990, so 99980 bytes are never asked for by the
  // reader, yet the digests have to cover them.
  file->seek(size - 10, SEEK_SET);
  file->read(buffer.data(), 10);
}

}  // namespace

TEST(ZurMXFFileFactory, ChecksumLayersGiveWholeFileDigests) {
  string dir = kiv_test::TempDir();
  string path = dir + "/in.bin";
  kiv_test::WriteFileBytes(path, vector<unsigned char>(100000, 0x5a));

  ZurMXFFileFactory factory;
  factory.SetInputChecksumTypes({SHA1_CHECKSUM, MD5_CHECKSUM});
  // Adds to the types already set. The factory reports them as CRC32, MD5, SHA1, whatever order
  // they were given in.
  factory.AddInputChecksumType(CRC32_CHECKSUM);
  unique_ptr<klvobj::File> file(factory.OpenRead(path));
  factory.ForceInputChecksumUpdate();
  read_with_gap(file.get(), 100000);
  factory.FinalizeInputChecksum();

  ASSERT_EQ(factory.GetNumInputChecksumFiles(), 1u);
  EXPECT_EQ(factory.GetInputChecksumFilename(0), path);
  EXPECT_EQ(factory.GetInputChecksumAbsURI(0).ToString(), "file://" + path);
  EXPECT_EQ(factory.GetInputChecksumTypes(0), (vector<ChecksumType>{CRC32_CHECKSUM, MD5_CHECKSUM, SHA1_CHECKSUM}));
  // Computed straight from the file on disk, without the factory; the results follow the order of
  // the requested types.
  vector<string> expected = Checksum::CalcFileChecksums(path, {CRC32_CHECKSUM, MD5_CHECKSUM, SHA1_CHECKSUM});
  EXPECT_EQ(factory.GetInputChecksumDigestString(0, CRC32_CHECKSUM), expected[0]);
  EXPECT_EQ(factory.GetInputChecksumDigestString(0, MD5_CHECKSUM), expected[1]);
  EXPECT_EQ(factory.GetInputChecksumDigestString(0, SHA1_CHECKSUM), expected[2]);
  EXPECT_EQ(factory.GetInputChecksumDigestSize(0, SHA1_CHECKSUM), 20u);

  // One file was opened, so index 1 is the first one out of range.
  EXPECT_EQ(exception_text([&] { factory.GetInputChecksumDigestString(1, MD5_CHECKSUM); }),
            "'file_index < mInputChecksumFiles.size()' assertion failed");
}

TEST(ZurMXFFileFactory, OpeningCases) {
  string dir = kiv_test::TempDir();
  string path = dir + "/in.bin";
  kiv_test::WriteFileBytes(path, vector<unsigned char>(16, 1));

  // Without types nothing is recorded.
  ZurMXFFileFactory plain;
  unique_ptr<klvobj::File>(plain.OpenRead(path));
  EXPECT_EQ(plain.GetNumInputChecksumFiles(), 0u);

  // A relative name is made absolute against the working directory.
  ZurMXFFileFactory md5;
  md5.SetInputChecksumTypes({MD5_CHECKSUM});
  string cwd = get_cwd();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  unique_ptr<klvobj::File> relative(md5.OpenRead("in.bin"));
  ASSERT_EQ(chdir(cwd.c_str()), 0);
  // The working directory has already been changed back, so the name must have been resolved when
  // the file was opened.
  EXPECT_EQ(md5.GetInputChecksumAbsURI(0).ToString(), "file://" + path);
  EXPECT_EQ(exception_text([&] { md5.GetInputChecksumDigestString(0, CRC32_CHECKSUM); }),
            "'checksum_file' assertion failed");

  EXPECT_EQ(exception_text([&] { md5.OpenRead("https://example.com/a.mxf"); }),
            "HTTP file access is not supported in this build");
  EXPECT_EQ(exception_text([&] { md5.OpenNew("https://example.com/a.mxf"); }),
            "HTTP file access is not supported for writing new files");
  EXPECT_EQ(exception_text([&] { md5.OpenModify("http://example.com/a.mxf"); }),
            "HTTP file access is not supported for updating files");
  // The refused HTTP open has not been recorded; the count is still that of the relative file.
  EXPECT_EQ(md5.GetNumInputChecksumFiles(), 1u);
  EXPECT_EQ(exception_text([&] { md5.OpenRead(dir + "/missing.bin"); }),
            "'mxf_disk_file_open_read(filename.c_str(), &mxf_file)' check failed");

  // The cache is twice the interleave size, 1048576 giving 2097152.
  EXPECT_EQ(ZurMXFFileFactory::GetRWInterleaveCacheSize(1048576), 2097152u);
  EXPECT_EQ(ZurMXFFileFactory::GetRWInterleaveCacheSize(4194304), 8388608u);
  // UINT32_MAX / 2 is 2147483647 and the comparison is strict, so this is the smallest size
  // refused. Anything below it can be doubled within 32 bits.
  EXPECT_EQ(exception_text([&] { md5.SetRWInterleave(2147483647u); }),
            "'rw_interleave_size < UINT32_MAX / 2' check failed");
  md5.SetRWInterleave(1048576);
  unique_ptr<klvobj::File> interleaved(md5.OpenRead(path));
  uint8_t byte = 0;
  EXPECT_EQ(interleaved->read(&byte, 1), 1u);
  EXPECT_EQ(byte, 1);
}
