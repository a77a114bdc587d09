/*
 * Computes CRC-32, MD5 and SHA-1 digests, either incrementally or over a whole file. A Checksum
 * object forwards each step to the algorithm chosen by mType. The whole-file functions all end up
 * in read_checksums, which runs one object per requested type side by side, so several digests
 * cost a single pass over the file. Failure travels back as an empty list, or as an empty string
 * where a single digest was asked for.
 */
#include "src/common/Checksum.h"

#include <cerrno>
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

namespace kiv {

namespace {

// Reads the file once from its position to its end and feeds every block to one state per type;
// empty when the list is empty or a read fails. `what` names the computation in warnings.
std::vector<std::string> read_checksums(FILE *file, const std::vector<ChecksumType> &types, size_t block_size,
                                        const char *what) {
  if (types.empty()) return {};
  std::vector<Checksum> checksums;
  checksums.reserve(types.size());
  for (ChecksumType type : types) checksums.emplace_back(type);

  std::vector<uint8_t> buffer(block_size);
  while (true) {
    size_t num_read = fread(buffer.data(), 1, block_size, file);
    // A short count means either the end of the file or an error, and only ferror tells them
    // apart. Without this test a failed read would yield the digest of a truncated file.
    if (num_read < block_size && ferror(file)) {
      log_warn("Read failure when calculating %s: %s\n", what, kiv_strerror(errno).c_str());
      return {};
    }
    // The last block may be short or empty: an 8192-byte file read in blocks of 4096 gives 4096,
    // 4096 and then 0 bytes, and the zero count ends the loop.
    for (Checksum &checksum : checksums) checksum.Update(buffer.data(), (uint32_t)num_read);
    if (num_read < block_size) break;
  }

  std::vector<std::string> digests;
  digests.reserve(checksums.size());
  for (Checksum &checksum : checksums) {
    // Final must come before the digest is read, since it completes the value that GetDigestString
    // formats.
    checksum.Final();
    digests.push_back(checksum.GetDigestString());
  }
  return digests;
}

// Opens and closes the file itself, unlike the FILE overloads, which leave the caller's file open
// and positioned where reading stopped.
std::vector<std::string> read_file_checksums(const std::string &filename, const std::vector<ChecksumType> &types,
                                             size_t block_size, const char *what) {
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file) {
    log_warn("Failed to open file '%s' to calculate %s: %s\n", filename.c_str(), what, kiv_strerror(errno).c_str());
    return {};
  }
  std::vector<std::string> digests = read_checksums(file, types, block_size, what);
  fclose(file);
  // The read warning does not know the file name, so this one adds it.
  if (digests.empty()) log_warn("Failed to calculate %s for file '%s'\n", what, filename.c_str());
  return digests;
}

// Reduces a one-type result to its digest, mapping the empty list of a failure to an empty string.
std::string first_or_empty(const std::vector<std::string> &digests) {
  return digests.empty() ? std::string() : digests[0];
}

// The single-algorithm whole-file functions read in blocks of this size.
const size_t SINGLE_CHECKSUM_BLOCK_SIZE = 4096;
// The block size affects only the number of reads, not the digests.
const size_t MULTI_CHECKSUM_BLOCK_SIZE = 8192;

}  // namespace

std::string crc32_calc_file(FILE *file) {
  return first_or_empty(read_checksums(file, {CRC32_CHECKSUM}, SINGLE_CHECKSUM_BLOCK_SIZE, "crc32"));
}

std::string crc32_calc_file(const std::string &filename) {
  return first_or_empty(read_file_checksums(filename, {CRC32_CHECKSUM}, SINGLE_CHECKSUM_BLOCK_SIZE, "crc32"));
}

std::string md5_calc_file(FILE *file) {
  return first_or_empty(read_checksums(file, {MD5_CHECKSUM}, SINGLE_CHECKSUM_BLOCK_SIZE, "md5"));
}

std::string md5_calc_file(const std::string &filename) {
  return first_or_empty(read_file_checksums(filename, {MD5_CHECKSUM}, SINGLE_CHECKSUM_BLOCK_SIZE, "md5"));
}

std::string sha1_calc_file(FILE *file) {
  return first_or_empty(read_checksums(file, {SHA1_CHECKSUM}, SINGLE_CHECKSUM_BLOCK_SIZE, "sha1"));
}

std::string sha1_calc_file(const std::string &filename) {
  return first_or_empty(read_file_checksums(filename, {SHA1_CHECKSUM}, SINGLE_CHECKSUM_BLOCK_SIZE, "sha1"));
}

// The digests come back in the order of types, and a type listed twice gives its digest twice.
std::vector<std::string> Checksum::CalcFileChecksums(FILE *file, const std::vector<ChecksumType> &types) {
  return read_checksums(file, types, MULTI_CHECKSUM_BLOCK_SIZE, "checksum");
}

std::vector<std::string> Checksum::CalcFileChecksums(const std::string &filename,
                                                     const std::vector<ChecksumType> &types) {
  return read_file_checksums(filename, types, MULTI_CHECKSUM_BLOCK_SIZE, "checksum");
}

std::string Checksum::CalcFileChecksum(FILE *file, ChecksumType type) {
  return first_or_empty(CalcFileChecksums(file, {type}));
}

std::string Checksum::CalcFileChecksum(const std::string &filename, ChecksumType type) {
  return first_or_empty(CalcFileChecksums(filename, {type}));
}

Checksum::Checksum() { Init(MD5_CHECKSUM); }

Checksum::Checksum(ChecksumType type) { Init(type); }

// Clears the state of all three algorithms and the digest before starting the chosen one, so an
// object can be reused, even for another type, without traces of its earlier run.
void Checksum::Init(ChecksumType type) {
  mType = type;
  mCRC32 = 0;
  memset(&mMD5Context, 0, sizeof(mMD5Context));
  memset(&mSHA1Context, 0, sizeof(mSHA1Context));
  memset(mDigest, 0, sizeof(mDigest));
  switch (mType) {
    case CRC32_CHECKSUM:
      crc32_init(&mCRC32);
      break;
    case MD5_CHECKSUM:
      md5_init(&mMD5Context);
      break;
    case SHA1_CHECKSUM:
      sha1_init(&mSHA1Context);
      break;
  }
}

void Checksum::Update(const uint8_t *data, uint32_t size) {
  switch (mType) {
    case CRC32_CHECKSUM:
      crc32_update(&mCRC32, data, size);
      break;
    case MD5_CHECKSUM:
      md5_update(&mMD5Context, data, size);
      break;
    case SHA1_CHECKSUM:
      sha1_update(&mSHA1Context, data, size);
      break;
  }
}

// CRC-32 is finished in place in mCRC32, while the other two write their result to mDigest. The
// digest getters choose their source by type in the same way.
void Checksum::Final() {
  switch (mType) {
    case CRC32_CHECKSUM:
      crc32_final(&mCRC32);
      break;
    case MD5_CHECKSUM:
      md5_final(mDigest, &mMD5Context);
      break;
    case SHA1_CHECKSUM:
      sha1_final(mDigest, &mSHA1Context);
      break;
  }
}

// The size in bytes that GetDigest needs as a minimum for the current type.
size_t Checksum::GetDigestSize() const {
  switch (mType) {
    case CRC32_CHECKSUM:
      return 4;
    case MD5_CHECKSUM:
      return 16;
    case SHA1_CHECKSUM:
      return 20;
  }
  // Reached only if mType holds none of the enumerators.
  return 0;
}

// Writes the binary digest to the caller's buffer, which may be larger than needed; bytes past the
// digest are left untouched.
void Checksum::GetDigest(uint8_t *digest, size_t size) const {
  switch (mType) {
    case CRC32_CHECKSUM:
      KIV_CHECK(size >= 4);
      // Most significant byte first, so that the bytes match the digits of GetDigestString
      // whatever the host's byte order.
      digest[0] = (uint8_t)(mCRC32 >> 24);
      digest[1] = (uint8_t)(mCRC32 >> 16);
      digest[2] = (uint8_t)(mCRC32 >> 8);
      digest[3] = (uint8_t)mCRC32;
      break;
    case MD5_CHECKSUM:
      KIV_CHECK(size >= 16);
      // MD5 fills only the first 16 of the 20 bytes in mDigest, which is sized for SHA-1.
      memcpy(digest, mDigest, 16);
      break;
    case SHA1_CHECKSUM:
      KIV_CHECK(size >= 20);
      memcpy(digest, mDigest, 20);
      break;
  }
}

std::string Checksum::GetDigestString() const {
  switch (mType) {
    case CRC32_CHECKSUM:
      return crc32_digest_str(mCRC32);
    case MD5_CHECKSUM:
      return md5_digest_str(mDigest);
    case SHA1_CHECKSUM:
      return sha1_digest_str(mDigest);
  }
  return std::string();
}

}  // namespace kiv
