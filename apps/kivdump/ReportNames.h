#ifndef KIVDUMP_REPORT_NAMES_H_
#define KIVDUMP_REPORT_NAMES_H_

#include <cstdint>
#include <string>

#include "src/apps/ZurInfoWriter.h"
#include "src/common/Checksum.h"

#define KIVDUMP_ENUM_TABLE(table) extern const kiv::EnumInfo table[];
#include "apps/kivdump/report_enum_tables.def"

// The values of CRC32_CHECK_RESULT_EINFO.
enum CRC32CheckResult {
  CRC32_CHECK_PASSED = 0,
  CRC32_CHECK_FAILED = 1,
  CRC32_CHECK_MISSING = 2,
  CRC32_CHECK_NOT_CHECKED = 3,
};

// "CRC32", "MD5" or "SHA1"; any other value fails an assertion.
std::string get_checksum_type_str(kiv::ChecksumType type);

// The description of a type 1 (DID 0x80 and above) or type 2 identifier; null when unlisted.
const char *get_anc_type1_description(uint8_t did);
const char *get_anc_type2_description(uint8_t did, uint8_t sdid);

#endif
