/*
 * Checks the CRC-32, MD5 and SHA-1 code through three routes: the Checksum class fed in pieces,
 * the plain crc32 functions, and the helpers that digest a whole file. Expected values come from
 * fixed digests, from a slow CRC written here, and from md5sum and sha1sum where these are
 * available. A Checksum is used in the order Init or construction, Update as often as needed,
 * Final, and then the digest getters. The file helpers report failure by an empty result and a
 * warning on stdout, which the last test captures and compares word for word.
 */
#include "src/common/Checksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/common/KIVException.h"
#include "test/support/common/checksum_test_data.h"
#include "test/support/test_util.h"

using namespace kiv;

namespace {

using kiv_test::pseudo_random_bytes;

std::string digest_of(ChecksumType type, const std::string &text) {
  return kiv_test::digest_of(type, text.data(), text.size());
}

// Bit-at-a-time CRC-32: the definition, independent of the table code under test.
uint32_t reference_crc32(const uint8_t *data, size_t size) {
  // Starts from all ones and returns the complement, so empty input gives 0, the "00000000" of the
  // vectors. Bits are taken lowest first, which is why the register shifts right and the
  // polynomial is in its reflected form.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; bit++) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

// Runs the tool on one file and keeps its output up to the first space, where the digest ends and
// the file name follows. The quotes keep a path with spaces in one argument. A failed command
// gives an empty string, which matches no real digest, so the comparison in the caller fails.
std::string tool_digest(const std::string &tool, const std::string &path) {
  std::string output;
  if (kiv_test::RunCommand(tool + " '" + path + "'", &output) != 0) return "";
  return output.substr(0, output.find(' '));
}

struct Vector {
  ChecksumType type;
  std::string input;
  std::string digest;
};

TEST(ChecksumTest, PublishedVectors) {
  const std::string million_a(1000000, 'a');
  const Vector vectors[] = {
      {CRC32_CHECKSUM, "", "00000000"},
      {CRC32_CHECKSUM, "123456789", "cbf43926"},
      {CRC32_CHECKSUM, "The quick brown fox jumps over the lazy dog", "414fa339"},
      // RFC 1321 test suite
      {MD5_CHECKSUM, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {MD5_CHECKSUM, "a", "0cc175b9c0f1b6a831c399e269772661"},
      {MD5_CHECKSUM, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {MD5_CHECKSUM, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {MD5_CHECKSUM, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {MD5_CHECKSUM, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {MD5_CHECKSUM, "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // FIPS 180 examples
      {SHA1_CHECKSUM, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {SHA1_CHECKSUM, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {SHA1_CHECKSUM, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {SHA1_CHECKSUM, million_a, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Vector &v : vectors) {
    // Prints the size instead of the input, as one input is a million characters long.
    EXPECT_EQ(digest_of(v.type, v.input), v.digest) << "type " << v.type << " input size " << v.input.size();
  }
}

TEST(ChecksumTest, PaddingBoundaries) {
  // Lengths around the 56- and 64-byte padding edges, checked against known digests.
  EXPECT_EQ(digest_of(MD5_CHECKSUM, std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  // Padding adds one marker byte and an 8-byte length. With 55 bytes that makes 55 + 1 + 8 = 64,
  // exactly one block; with 56 it makes 65, so a second block is needed.
  EXPECT_EQ(digest_of(MD5_CHECKSUM, std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  // The data fills a whole block, so the padding has to go into a block of its own.
  EXPECT_EQ(digest_of(MD5_CHECKSUM, std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
  EXPECT_EQ(digest_of(SHA1_CHECKSUM, std::string(55, 'a')), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
  EXPECT_EQ(digest_of(SHA1_CHECKSUM, std::string(56, 'a')), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
  EXPECT_EQ(digest_of(SHA1_CHECKSUM, std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

TEST(ChecksumTest, CRC32MatchesDefinitionAtEveryAlignment) {
  std::vector<uint8_t> data = pseudo_random_bytes(300, 7);
  for (size_t offset = 0; offset < 16; offset++) {
    // The sizes lie on and beside multiples of 16, where code working on larger units hands over
    // to its tail handling. The largest offset and size reach 15 + 284 = 299, which stays inside
    // the 300 bytes; a larger size here needs more data above.
    for (size_t size : {0, 1, 15, 16, 17, 31, 32, 33, 100, 255, 284}) {
      uint32_t crc;
      crc32_init(&crc);
      crc32_update(&crc, data.data() + offset, size);
      crc32_final(&crc);
      EXPECT_EQ(crc, reference_crc32(data.data() + offset, size)) << offset << " " << size;
    }
  }
}

TEST(ChecksumTest, IncrementalEqualsOneShot) {
  std::vector<uint8_t> data = pseudo_random_bytes(100000, 1);
  for (ChecksumType type : {CRC32_CHECKSUM, MD5_CHECKSUM, SHA1_CHECKSUM}) {
    Checksum whole(type);
    whole.Update(data.data(), (uint32_t)data.size());
    whole.Final();

    Checksum bytewise(type);
    // One byte per call makes the internal block fill up gradually, so a block is completed by a
    // call that brings just its last byte.
    for (uint8_t b : data) bytewise.Update(&b, 1);
    bytewise.Final();

    // Irregular pieces that start and end anywhere within a 64-byte block.
    Checksum pieces(type);
    size_t pos = 0, step = 1;
    while (pos < data.size()) {
      // Trims the last piece so that it ends with the data.
      size_t count = std::min(step, data.size() - pos);
      pieces.Update(data.data() + pos, (uint32_t)count);
      pos += count;
      // The steps repeat as 1, 10, 73, 114, for example (73 * 7 + 3) % 200 = 114, then back to 1.
      // None is 0, so the loop ends. A round covers 198 bytes, 6 more than three blocks, so its
      // start shifts within the block each time. Other constants could produce a step of 0 and
      // loop forever.
      step = (step * 7 + 3) % 200;
    }
    pieces.Final();

    EXPECT_EQ(bytewise.GetDigestString(), whole.GetDigestString()) << type;
    EXPECT_EQ(pieces.GetDigestString(), whole.GetDigestString()) << type;
  }
}

TEST(ChecksumTest, DigestBytesAndSizes) {
  Checksum crc(CRC32_CHECKSUM);
  crc.Update(reinterpret_cast<const uint8_t *>("123456789"), 9);
  crc.Final();
  // Large enough for the longest digest used here, the 20 bytes of SHA-1.
  uint8_t bytes[20];
  crc.GetDigest(bytes, 4);
  EXPECT_EQ(crc.GetDigestSize(), 4u);
  // Most significant byte first, as in the text.
  EXPECT_EQ(bytes[0], 0xcb);
  EXPECT_EQ(bytes[1], 0xf4);
  EXPECT_EQ(bytes[2], 0x39);
  EXPECT_EQ(bytes[3], 0x26);

  Checksum md5;  // MD5 by default
  md5.Final();
  EXPECT_EQ(md5.GetDigestSize(), 16u);
  EXPECT_EQ(md5.GetDigestString(), "d41d8cd98f00b204e9800998ecf8427e");
  md5.GetDigest(bytes, 16);
  EXPECT_EQ(bytes[0], 0xd4);
  EXPECT_EQ(bytes[15], 0x7e);

  Checksum sha1(SHA1_CHECKSUM);
  sha1.Final();
  EXPECT_EQ(sha1.GetDigestSize(), 20u);
  // The failing size check also writes a report to stderr; capturing it keeps the test output
  // readable.
  testing::internal::CaptureStderr();
  try {
    sha1.GetDigest(bytes, 16);
    ADD_FAILURE() << "no exception";
  } catch (const KIVException &ex) {
    EXPECT_STREQ(ex.what(), "'size >= 20' check failed");
  }
  testing::internal::GetCapturedStderr();

  // Re-initialising starts a fresh checksum of the new type.
  sha1.Init(CRC32_CHECKSUM);
  sha1.Final();
  EXPECT_EQ(sha1.GetDigestString(), "00000000");

  // A value outside the known types must pass through Update and Final without an exception and
  // yield an empty digest.
  Checksum unknown((ChecksumType)7);
  unknown.Update(bytes, 4);
  unknown.Final();
  EXPECT_EQ(unknown.GetDigestSize(), 0u);
  EXPECT_EQ(unknown.GetDigestString(), "");
}

TEST(ChecksumTest, WholeFileFunctions) {
  std::string path = kiv_test::TempPath("data.bin");
  std::vector<uint8_t> data = pseudo_random_bytes(20000, 3);  // several blocks and a partial one
  kiv_test::WriteFileBytes(path, data);

  // The result has one entry per requested type, in the order of the request. The repeated MD5
  // must give the same text twice, and the unknown type keeps its place as an empty string, so
  // indexes still match the request.
  std::vector<std::string> digests =
      Checksum::CalcFileChecksums(path, {MD5_CHECKSUM, CRC32_CHECKSUM, MD5_CHECKSUM, (ChecksumType)9});
  ASSERT_EQ(digests.size(), 4u);
  EXPECT_EQ(digests[0], digests[2]);
  EXPECT_EQ(digests[3], "");
  EXPECT_EQ(digests[0], md5_calc_file(path));
  EXPECT_EQ(digests[1], crc32_calc_file(path));
  // Ties the file route to the slow CRC above, so that an error shared by the two library routes
  // would still show.
  EXPECT_EQ(digests[1], crc32_digest_str(reference_crc32(data.data(), data.size())));
  EXPECT_EQ(Checksum::CalcFileChecksum(path, SHA1_CHECKSUM), sha1_calc_file(path));

  // The open-file forms read from the current position to the end.
  FILE *file = fopen(path.c_str(), "rb");
  ASSERT_TRUE(file);
  fseek(file, 1000, SEEK_SET);
  Checksum rest(MD5_CHECKSUM);
  rest.Update(data.data() + 1000, (uint32_t)(data.size() - 1000));
  rest.Final();
  // Both sides cover the 19000 bytes from offset 1000; a helper that rewound the file first would
  // give the digest of all 20000.
  EXPECT_EQ(Checksum::CalcFileChecksum(file, MD5_CHECKSUM), rest.GetDigestString());
  fclose(file);

  if (kiv_test::HaveRequiredTool("md5sum")) {
    EXPECT_EQ(digests[0], tool_digest("md5sum", path));
  }
  if (kiv_test::HaveRequiredTool("sha1sum")) {
    EXPECT_EQ(sha1_calc_file(path), tool_digest("sha1sum", path));
  }
}

TEST(ChecksumTest, WholeFileFailures) {
  std::string missing = kiv_test::TempPath("missing.bin");
  // Two calls are made under one capture, so the expected text is both warnings in order. They
  // differ in wording: the general helper says "checksum", the other names its algorithm.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Checksum::CalcFileChecksums(missing, {MD5_CHECKSUM}).empty());
  EXPECT_EQ(md5_calc_file(missing), "");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Warning: Failed to open file '" + missing + "' to calculate checksum: error code 2\n" +
                     "Warning: Failed to open file '" + missing + "' to calculate md5: error code 2\n");

  // A stream open for writing only cannot be read: the read error ends the computation.
  std::string path = kiv_test::TempPath("write_only.bin");
  FILE *file = fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Checksum::CalcFileChecksums(file, {CRC32_CHECKSUM, SHA1_CHECKSUM}).empty());
  EXPECT_EQ(sha1_calc_file(file), "");
  out = testing::internal::GetCapturedStdout();
  fclose(file);
  EXPECT_EQ(out,
            "Warning: Read failure when calculating checksum: error code 9\n"
            "Warning: Read failure when calculating sha1: error code 9\n");

  // No types: nothing to compute, which the named-file form reports.
  testing::internal::CaptureStdout();
  // The file exists by now, created by the fopen above, so the warning stems from the empty list
  // of types and not from a failed open.
  EXPECT_TRUE(Checksum::CalcFileChecksums(path, {}).empty());
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Warning: Failed to calculate checksum for file '" + path + "'\n");
}

}  // namespace
