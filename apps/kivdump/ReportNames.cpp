/*
 * Supplies the names that the report prints for enum values, checksum types and ANC identifiers.
 * The tables are generated by including .def lists under locally defined row macros, and the
 * lookups scan them in order.
 */
#include "apps/kivdump/ReportNames.h"

#include "src/common/KIVException.h"

using namespace kiv;
using namespace std;

// The header has already declared each table extern; without that, a const array at namespace
// scope would be local to this source.
#define KIVDUMP_ENUM_TABLE(table) const EnumInfo table[] = {
#define KIVDUMP_ENUM_ROW(value, name) {value, name},
// A row with a null name closes each table.
#define KIVDUMP_ENUM_TABLE_END(table) \
  { 0, nullptr }                      \
  }                                   \
  ;
#include "apps/kivdump/report_enum_tables.def"

string get_checksum_type_str(ChecksumType type) {
  switch (type) {
    case CRC32_CHECKSUM:
      return "CRC32";
    case MD5_CHECKSUM:
      return "MD5";
    case SHA1_CHECKSUM:
      return "SHA1";
  }
  KIV_ASSERT(false);
}

namespace {

struct ANCType1Row {
  uint8_t first;
  uint8_t last;
  const char *description;
};

struct ANCType2Row {
  uint8_t did;
  uint8_t sdid;
  const char *description;
};

// The same list is included twice, each time with the row macro for one kind.
const ANCType1Row ANC_TYPE1_ROWS[] = {
#define KIVDUMP_ANC_TYPE1(first, last, description) {first, last, description},
#include "apps/kivdump/anc_did_descriptions.def"
};

const ANCType2Row ANC_TYPE2_ROWS[] = {
#define KIVDUMP_ANC_TYPE2(did, sdid, description) {did, sdid, description},
#include "apps/kivdump/anc_did_descriptions.def"
};

}  // namespace

// The first row whose range holds did wins, so the order of overlapping rows matters.
const char *get_anc_type1_description(uint8_t did) {
  for (const ANCType1Row &row : ANC_TYPE1_ROWS) {
    if (did >= row.first && did <= row.last) return row.description;
  }
  return nullptr;
}

const char *get_anc_type2_description(uint8_t did, uint8_t sdid) {
  for (const ANCType2Row &row : ANC_TYPE2_ROWS) {
    if (row.did == did && row.sdid == sdid) return row.description;
  }
  return nullptr;
}
