#ifndef KIV_CHECKSUM_H_
#define KIV_CHECKSUM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "src/common/CRC32.h"
#include "src/common/MD5.h"
#include "src/common/SHA1.h"

namespace kiv {

enum ChecksumType : int {
  CRC32_CHECKSUM = 0,
  MD5_CHECKSUM = 1,
  SHA1_CHECKSUM = 2,
};

// One incremental checksum: construct or Init, Update any number of times, Final once, then read
// the digest. A digest read before Final, or Update after it, gives a meaningless value.
class Checksum {
 public:
  static std::vector<std::string> CalcFileChecksums(FILE *file, const std::vector<ChecksumType> &types);
  static std::vector<std::string> CalcFileChecksums(const std::string &filename,
                                                    const std::vector<ChecksumType> &types);
  static std::string CalcFileChecksum(FILE *file, ChecksumType type);
  static std::string CalcFileChecksum(const std::string &filename, ChecksumType type);

 public:
  Checksum();
  explicit Checksum(ChecksumType type);

  void Init(ChecksumType type);
  ChecksumType GetType() const { return mType; }
  void Update(const uint8_t *data, uint32_t size);
  void Final();

  size_t GetDigestSize() const;
  void GetDigest(uint8_t *digest, size_t size) const;
  std::string GetDigestString() const;

 private:
  ChecksumType mType;
  uint32_t mCRC32;
  MD5Context mMD5Context;
  SHA1Context mSHA1Context;
  uint8_t mDigest[20];
};

}  // namespace kiv

#endif
