/*
 * Checks a layer that sits on an MXF file and computes a digest of the whole file while it is read
 * or written, whatever the order of access. The layer hands out a file object of its own; reads,
 * writes and seeks go through that object, finalising completes the digest, and closing that
 * object also closes what lies beneath. A counting file below the layer shows how many bytes were
 * really fetched, which tells a digest built in passing from one that needed a second read. The
 * last test covers the recognition and refusal of HTTP names.
 */
#include "src/common/MXFChecksumFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/MXFHTTPFile.h"
#include "test/support/common/checksum_test_data.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::digest_of;
using kiv_test::pseudo_random_bytes;

// A file kind over a disk file that counts the bytes read from it and can refuse to seek, as a
// pipe does.
struct Probe {
  // Owned by the probe and closed by its close callback. Tests may also move it directly, without
  // the layer noticing.
  MXFFile *disk;
  int64_t bytes_read;
  // Changes just the answer to is_seekable; seek calls are still passed to the disk file.
  bool seekable;
};

Probe *probe_of(MXFFileSysData *sys_data) { return reinterpret_cast<Probe *>(sys_data); }

// Returns null and leaves probe_out alone if the disk file does not open. On success the file
// object owns the probe, and the caller's pointer is good until that file is closed.
MXFFile *open_probe(const std::string &path, bool seekable, Probe **probe_out) {
  MXFFile *disk = nullptr;
  if (!mxf_disk_file_open_read(path.c_str(), &disk)) return nullptr;
  Probe *probe = new Probe{disk, 0, seekable};
  // calloc clears the fields that are not filled in below, so an unset callback is null and not a
  // stray pointer.
  MXFFile *file = (MXFFile *)calloc(1, sizeof(MXFFile));
  // The callbacks capture nothing, which lets them convert to plain function pointers; their state
  // comes in through the system data argument. This one closes the disk file, and free_sys_data
  // releases the probe itself.
  file->close = [](MXFFileSysData *d) { mxf_file_close(&probe_of(d)->disk); };
  file->read = [](MXFFileSysData *d, uint8_t *data, uint32_t count) -> uint32_t {
    uint32_t n = mxf_file_read(probe_of(d)->disk, data, count);
    probe_of(d)->bytes_read += n;
    return n;
  };
  file->write = [](MXFFileSysData *d, const uint8_t *data, uint32_t count) -> uint32_t {
    return mxf_file_write(probe_of(d)->disk, data, count);
  };
  file->getchar = [](MXFFileSysData *d) -> int {
    int c = mxf_file_getc(probe_of(d)->disk);
    // The end of the file delivers no byte and must not be counted.
    if (c != EOF) probe_of(d)->bytes_read++;
    return c;
  };
  file->putchar = [](MXFFileSysData *d, int c) -> int { return mxf_file_putc(probe_of(d)->disk, c); };
  file->eof = [](MXFFileSysData *d) -> int { return mxf_file_eof(probe_of(d)->disk); };
  file->seek = [](MXFFileSysData *d, int64_t offset, int whence) -> int {
    return mxf_file_seek(probe_of(d)->disk, offset, whence);
  };
  file->tell = [](MXFFileSysData *d) -> int64_t { return mxf_file_tell(probe_of(d)->disk); };
  file->is_seekable = [](MXFFileSysData *d) -> int { return probe_of(d)->seekable ? 1 : 0; };
  file->size = [](MXFFileSysData *d) -> int64_t { return mxf_file_size(probe_of(d)->disk); };
  file->free_sys_data = [](MXFFileSysData *d) { delete probe_of(d); };
  file->sysData = reinterpret_cast<MXFFileSysData *>(probe);
  *probe_out = probe;
  return file;
}

class MXFChecksumFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mData = pseudo_random_bytes(1000, 5);
    mPath = kiv_test::TempPath("input.bin");
    kiv_test::WriteFileBytes(mPath, mData);
    // The reference digest comes from the bytes in memory, so it does not depend on the file layer
    // being tested.
    mMD5 = digest_of(MD5_CHECKSUM, mData.data(), mData.size());
  }

  // An MD5 layer over a probe of the 1000-byte input.
  MXFChecksumFile *OpenLayer(bool seekable = true) {
    // Stores the probe in mProbe, so opening another layer makes the member point at the newer
    // probe.
    MXFFile *file = open_probe(mPath, seekable, &mProbe);
    EXPECT_TRUE(file);
    return mxf_checksum_file_open(file, MD5_CHECKSUM);
  }

  std::vector<uint8_t> mData;
  std::string mPath;
  std::string mMD5;
  // Borrowed from the file under the layer; it dangles once that file has been closed.
  Probe *mProbe = nullptr;
};

TEST_F(MXFChecksumFileTest, SequentialReadsAndSkippingReads) {
  for (bool skip : {false, true}) {
    MXFChecksumFile *layer = OpenLayer();
    MXFFile *file = mxf_checksum_file_get_file(layer);
    uint8_t buffer[100];
    ASSERT_EQ(mxf_file_read(file, buffer, 100), 100u);
    if (skip) {
      // Reads from byte 500 on do not continue the checksum; finalising fills the gap.
      ASSERT_TRUE(mxf_file_seek(file, 500, SEEK_SET));
    }
    // The last full read ends at byte 1000, and the next one returns 0 and stops the loop.
    while (mxf_file_read(file, buffer, 100) == 100) {
    }
    EXPECT_EQ(mxf_file_tell(file), 1000);
    ASSERT_TRUE(mxf_checksum_file_final(layer));
    EXPECT_EQ(mxf_checksum_file_digest_str(layer), mMD5);
    EXPECT_EQ(mxf_file_tell(file), 1000);  // finalising returns to where the reader was
    // With the skip, 100 bytes are read first, then 500 from byte 500 to the end. The checksum
    // still stands at 100, so finalising reads the 900 bytes from there again: 1500 in total.
    EXPECT_EQ(mProbe->bytes_read, skip ? 100 + 500 + 900 : 1000);
    mxf_file_close(&file);
  }
}

TEST_F(MXFChecksumFileTest, ForcedUpdateReadsSkippedBytes) {
  MXFChecksumFile *layer = OpenLayer();
  // Makes a forward seek read the bytes it passes over into the checksum, which avoids the second
  // read seen in the previous test. It is switched on before the first read, so no gap can arise.
  mxf_checksum_file_force_update(layer);
  MXFFile *file = mxf_checksum_file_get_file(layer);
  uint8_t buffer[100];
  ASSERT_EQ(mxf_file_read(file, buffer, 100), 100u);
  ASSERT_TRUE(mxf_file_seek(file, 600, SEEK_SET));
  // 100 bytes were read and the seek fetched the 500 up to the new position.
  EXPECT_EQ(mProbe->bytes_read, 600);
  EXPECT_EQ(mxf_file_tell(file), 600);
  ASSERT_EQ(mxf_file_read(file, buffer, 10), 10u);
  EXPECT_EQ(memcmp(buffer, mData.data() + 600, 10), 0);

  // Back and forward again: nothing is read twice.
  ASSERT_TRUE(mxf_file_seek(file, -110, SEEK_CUR));
  EXPECT_EQ(mxf_file_getc(file), mData[500]);
  ASSERT_TRUE(mxf_file_seek(file, 700, SEEK_SET));
  // The checksum stood at 610, so this seek adds 90 bytes, not 199. The extra 1 is the byte
  // fetched by getc at 500, which must not enter the checksum again.
  EXPECT_EQ(mProbe->bytes_read, 700 + 1);
  // From the end: the checksum follows to the new position.
  ASSERT_TRUE(mxf_file_seek(file, -50, SEEK_END));
  EXPECT_EQ(mxf_file_tell(file), 950);
  // Another 250 bytes take the checksum from 700 to 950; finalising then needs just the last 50.
  EXPECT_EQ(mProbe->bytes_read, 950 + 1);

  ASSERT_TRUE(mxf_checksum_file_final(layer));
  EXPECT_EQ(mProbe->bytes_read, 1000 + 1);
  EXPECT_TRUE(mxf_checksum_file_final(layer));  // once only
  EXPECT_EQ(mProbe->bytes_read, 1000 + 1);
  EXPECT_EQ(mxf_checksum_file_digest_str(layer), mMD5);
  EXPECT_EQ(mxf_checksum_file_digest_size(layer), 16u);
  uint8_t digest[16];
  mxf_checksum_file_digest(layer, digest, sizeof(digest));
  // The raw digest and the text form must describe the same value.
  EXPECT_EQ(md5_digest_str(digest), mMD5);
  mxf_file_close(&file);
}

TEST_F(MXFChecksumFileTest, ByteReadsAndTellBehindTheLayersBack) {
  MXFChecksumFile *layer = OpenLayer();
  MXFFile *file = mxf_checksum_file_get_file(layer);
  // Single bytes take a different call from block reads and have to feed the checksum as well.
  for (size_t i = 0; i < 10; i++) EXPECT_EQ(mxf_file_getc(file), mData[i]);
  EXPECT_EQ(mxf_file_tell(file), 10);
  mxf_file_seek(mProbe->disk, 20, SEEK_SET);  // moved beneath the layer
  // The layer believes it is at 10 while the file is at 20. Reporting either number could mislead
  // the reader, so the answer is -1 until a seek brings the two together again.
  EXPECT_EQ(mxf_file_tell(file), -1);
  ASSERT_TRUE(mxf_file_seek(file, 10, SEEK_SET));
  EXPECT_EQ(mxf_file_tell(file), 10);
  EXPECT_EQ(mxf_file_size(file), 1000);
  EXPECT_TRUE(mxf_file_is_seekable(file));
  ASSERT_TRUE(mxf_checksum_file_final(layer));
  EXPECT_EQ(mxf_checksum_file_digest_str(layer), mMD5);
  mxf_file_close(&file);
}

TEST_F(MXFChecksumFileTest, NonSeekableFiles) {
  // Finalising reads the rest of a stream.
  MXFChecksumFile *layer = OpenLayer(false);
  MXFFile *file = mxf_checksum_file_get_file(layer);
  uint8_t buffer[300];
  // No gap here: the remaining 700 bytes follow directly, so finalising needs no seek.
  ASSERT_EQ(mxf_file_read(file, buffer, 300), 300u);
  ASSERT_TRUE(mxf_checksum_file_final(layer));
  EXPECT_EQ(mxf_checksum_file_digest_str(layer), mMD5);
  mxf_file_close(&file);

  // Skipped bytes of a stream cannot be read again: finalising fails instead of giving a
  // digest that is not the file's.
  layer = OpenLayer(false);
  file = mxf_checksum_file_get_file(layer);
  ASSERT_EQ(mxf_file_read(file, buffer, 100), 100u);
  // Leaves bytes 100 to 299 out of the checksum. The seek itself succeeds, and the failure appears
  // when finalising has to go back.
  ASSERT_TRUE(mxf_file_seek(file, 200, SEEK_CUR));
  EXPECT_FALSE(mxf_checksum_file_final(layer));
  mxf_file_close(&file);
}

TEST_F(MXFChecksumFileTest, StackedLayersOverOneFile) {
  // One layer per type, the first over the file, each read with seeks from the outermost.
  MXFFile *file = open_probe(mPath, true, &mProbe);
  std::vector<MXFChecksumFile *> layers;
  for (ChecksumType type : {CRC32_CHECKSUM, MD5_CHECKSUM, SHA1_CHECKSUM}) {
    layers.push_back(mxf_checksum_file_open(file, type));
    // The next layer is opened on this layer's file object and not on the probe, so a read at the
    // top passes through the layers below.
    file = mxf_checksum_file_get_file(layers.back());
  }
  // Forcing the outermost layer is enough: the bytes it reads during a seek also pass through the
  // lower layers and keep their checksums going.
  mxf_checksum_file_force_update(layers.back());
  uint8_t buffer[64];
  ASSERT_EQ(mxf_file_read(file, buffer, 64), 64u);
  ASSERT_TRUE(mxf_file_seek(file, 512, SEEK_SET));
  ASSERT_EQ(mxf_file_read(file, buffer, 64), 64u);
  // A step back into bytes already summed; the read that follows must leave the digests as they
  // are.
  ASSERT_TRUE(mxf_file_seek(file, 100, SEEK_SET));
  ASSERT_EQ(mxf_file_read(file, buffer, 64), 64u);
  // Goes from the innermost layer outwards. What an outer layer still has to read passes through
  // layers that are already final, and their digests must not change.
  for (MXFChecksumFile *layer : layers) ASSERT_TRUE(mxf_checksum_file_final(layer));

  std::vector<std::string> expected = Checksum::CalcFileChecksums(mPath, {CRC32_CHECKSUM, MD5_CHECKSUM, SHA1_CHECKSUM});
  ASSERT_EQ(expected.size(), 3u);
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(mxf_checksum_file_digest_str(layers[i]), expected[i]) << i;
  mxf_file_close(&file);  // closes every layer and the file
}

TEST(MXFChecksumFileWriteTest, DigestOfWrittenFileWithSeeksBack) {
  std::string path = kiv_test::TempPath("written.bin");
  MXFFile *disk = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &disk));
  // Set before the layer is put on top, whose own file object has to report the same two values.
  mxf_file_set_min_llen(disk, 4);
  mxf_set_runin_len(disk, 8);
  MXFChecksumFile *layer = mxf_checksum_file_open(disk, MD5_CHECKSUM);
  MXFFile *file = mxf_checksum_file_get_file(layer);
  EXPECT_EQ(mxf_get_min_llen(file), 4);
  EXPECT_EQ(mxf_get_runin_len(file), 8);

  std::vector<uint8_t> data = pseudo_random_bytes(100000, 9);
  ASSERT_EQ(mxf_file_write(file, data.data(), 40000), 40000u);
  // Look back at what was written, then carry on at the end.
  ASSERT_TRUE(mxf_file_seek(file, 1000, SEEK_SET));
  uint8_t buffer[16];
  // Reading back bytes that were written must not add them to the checksum a second time; it stays
  // at 40000.
  ASSERT_EQ(mxf_file_read(file, buffer, 16), 16u);
  EXPECT_EQ(memcmp(buffer, data.data() + 1000, 16), 0);
  // Needed before writing on: the position is 1016, and a write there would be a change to
  // existing data.
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_END));
  // The single byte brings the total to 40001 and the block below adds 59999, which makes 100000.
  ASSERT_EQ(mxf_file_putc(file, data[40000]), data[40000]);
  ASSERT_EQ(mxf_file_write(file, data.data() + 40001, 59999), 59999u);
  // the flush goes through the layer: a reader of the growing file sees every byte
  ASSERT_TRUE(mxf_file_flush(file));
  EXPECT_EQ(kiv_test::ReadFileBytes(path).size(), 100000u);
  ASSERT_TRUE(mxf_checksum_file_final(layer));
  // Copied into a string first, because closing the file ends the layer that holds the digest.
  std::string digest = mxf_checksum_file_digest_str(layer);
  mxf_file_close(&file);

  EXPECT_EQ(digest, digest_of(MD5_CHECKSUM, data.data(), data.size()));
  EXPECT_EQ(digest, md5_calc_file(path));
  if (kiv_test::HaveRequiredTool("md5sum")) {
    std::string output;
    ASSERT_EQ(kiv_test::RunCommand("md5sum '" + path + "'", &output), 0);
    // md5sum prints the 32 hex digits first and the file name after them.
    EXPECT_EQ(output.substr(0, 32), digest);
  }
}

TEST(MXFChecksumFileWriteTest, RewritesAreRefused) {
  std::string path = kiv_test::TempPath("rewrite.bin");
  MXFFile *disk = nullptr;
  ASSERT_TRUE(mxf_disk_file_open_new(path.c_str(), &disk));
  MXFChecksumFile *layer = mxf_checksum_file_open(disk, MD5_CHECKSUM);
  MXFFile *file = mxf_checksum_file_get_file(layer);
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_EQ(mxf_file_write(file, bytes, 10), 10u);
  // Moving back is allowed; it is the write at the old position that is refused, since replaced
  // bytes cannot be taken out of a running checksum.
  ASSERT_TRUE(mxf_file_seek(file, 0, SEEK_SET));

  struct Case {
    std::function<void()> write;
    // The block write and the byte write differ in one capital letter, so the text is kept per
    // case.
    const char *message;
  } cases[] = {
      {[&] { mxf_file_write(file, bytes, 10); }, "File modification not supported when using the MXF checksum file"},
      {[&] { mxf_file_putc(file, 1); }, "File modification not supported when using the MXF Checksum file"},
  };
  for (const Case &c : cases) {
    testing::internal::CaptureStderr();
    try {
      c.write();
      // Reached only if the write returns normally.
      ADD_FAILURE() << "no exception";
    } catch (const KIVException &ex) {
      EXPECT_STREQ(ex.what(), c.message);
    }
    std::string err = testing::internal::GetCapturedStderr();
    // Compares the first line alone. If there is no line end, npos + 1 wraps to 0 and the empty
    // result fails the comparison.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), std::string("ERROR: ") + c.message + "\n");
  }
  mxf_file_close(&file);
  EXPECT_EQ(kiv_test::ReadFileBytes(path).size(), 10u);  // nothing was written
}

TEST(MXFHTTPFileTest, URLsAreRecognisedAndRefused) {
  EXPECT_FALSE(mxf_http_is_supported());
  const struct {
    const char *name;
    bool is_url;
  } names[] = {
      {"http://", true},
      {"http://host/a.mxf", true},
      {"https://", true},
      {"https://h/x", true},
      {"", false},
      {"http:/", false},
      {"https:/x", false},
      {"HTTP://host", false},
      {"ftp://host/a.mxf", false},
      {"file:///a.mxf", false},
      {"/data/http://x", false},
      {"a.mxf", false},
  };
  // The scheme must be in lower case, stand at the very start and be followed by a colon and two
  // slashes. Nothing is needed after that, so a bare prefix already counts as a URL.
  for (const auto &n : names) EXPECT_EQ(mxf_http_is_url(n.name), n.is_url) << n.name;

  testing::internal::CaptureStderr();
  try {
    mxf_http_file_open_read("http://host/a.mxf", 1048576, true);
    ADD_FAILURE() << "no exception";
  } catch (const KIVException &ex) {
    EXPECT_STREQ(ex.what(), "HTTP file access is not supported in this build");
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), "ERROR: HTTP file access is not supported in this build\n");
  // The error also names the source file it came from; the line number is left open.
  EXPECT_NE(err.find("near src/common/MXFHTTPFile.cpp:"), std::string::npos);
}

}  // namespace
