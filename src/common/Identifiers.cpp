/*
 * Creates UUIDs, UMIDs and timestamps and formats identifiers as text. Generated UUIDs and the
 * variable half of UMIDs both come from set_uuid_bytes, where KIV_REGRESSION_TEST replaces
 * uuid_generate with a counter; the same flag fixes the timestamp. Name-based UUIDs ignore the
 * flag because they depend only on the hashed input.
 */
#include "src/common/Identifiers.h"

#include <uuid/uuid.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "src/common/HexText.h"
#include "src/common/KIVException.h"
#include "src/common/MD5.h"
#include "mxf/mxf_labels_and_keys.h"

namespace kiv {

// Set this before the first identifier is generated, or the output will still contain values that
// differ from run to run.
bool KIV_REGRESSION_TEST = false;

namespace {

// The toolkit's own namespace for name-based UUIDs. A constant array rather than a string
// object, so that it is usable from static initialisers of other files as well.
const char KIV_NAMESPACE[] = "http://www.kesta.tv/kiv";
// The terminating null is not hashed; a change in the text or its length would change every UUID
// derived from it.
static_assert(sizeof(KIV_NAMESPACE) - 1 == 23, "namespace text length");

// Shared by UUIDs and UMIDs so that no two regression-test identifiers coincide.
uint32_t g_regtest_counter = 0x00010001;

// Twelve zero bytes, then the counter with its most significant byte first: the first call ends in
// 00 01 00 01, the next in 00 01 00 02.
void set_regtest_number(uint8_t *bytes) {
  std::memset(bytes, 0, 12);
  bytes[12] = (uint8_t)(g_regtest_counter >> 24);
  bytes[13] = (uint8_t)(g_regtest_counter >> 16);
  bytes[14] = (uint8_t)(g_regtest_counter >> 8);
  bytes[15] = (uint8_t)g_regtest_counter;
  g_regtest_counter++;
}

void set_uuid_bytes(uint8_t *bytes) {
  if (KIV_REGRESSION_TEST) {
    set_regtest_number(bytes);
  } else {
    uuid_t uuid;
    uuid_generate(uuid);
    std::memcpy(bytes, uuid, 16);
  }
}

}  // namespace

mxfUUID generate_uuid() {
  mxfUUID uuid;
  set_uuid_bytes((uint8_t *)&uuid);
  return uuid;
}

mxfUMID generate_umid() {
  mxfUMID umid;
  // The first 16 bytes are the fixed prefix label, and the UUID fills the other 16.
  std::memcpy(&umid, &g_UUIDBasedUMIDPrefix_label, 16);
  set_uuid_bytes((uint8_t *)&umid + 16);
  return umid;
}

// struct tm counts years from 1900 and months from 0, so tm_year 100 with tm_mon 0 becomes year
// 2000, month 1.
mxfTimestamp convert_utc_time(const struct tm &utc) {
  mxfTimestamp timestamp;
  timestamp.year = (int16_t)(utc.tm_year + 1900);
  timestamp.month = (uint8_t)(utc.tm_mon + 1);
  timestamp.day = (uint8_t)utc.tm_mday;
  timestamp.hour = (uint8_t)utc.tm_hour;
  timestamp.min = (uint8_t)utc.tm_min;
  timestamp.sec = (uint8_t)utc.tm_sec;
  timestamp.qmsec = 0;
  return timestamp;
}

mxfTimestamp generate_timestamp_now() {
  // Time 0 gives 1970-01-01 00:00:00 in regression tests.
  time_t t = (KIV_REGRESSION_TEST ? 0 : time(nullptr));
  struct tm gmt;
  struct tm *gmt_ptr = gmtime_r(&t, &gmt);
  KIV_CHECK(gmt_ptr);
  return convert_utc_time(gmt);
}

mxfUUID create_uuid_from_name(const std::string &name) {
  return create_uuid_from_name(KIV_NAMESPACE, sizeof(KIV_NAMESPACE) - 1, name);
}

// Hashes the namespace and then the name, so equal inputs give the same UUID on every run.
mxfUUID create_uuid_from_name(const void *ns, size_t ns_size, const std::string &name) {
  MD5Context md5;
  md5_init(&md5);
  md5_update(&md5, (const uint8_t *)ns, (uint32_t)ns_size);
  md5_update(&md5, (const uint8_t *)name.data(), (uint32_t)name.size());
  uint8_t digest[16];
  md5_final(digest, &md5);
  // Only the high four bits are replaced: 0xa7 becomes 0x37.
  digest[6] = (uint8_t)((digest[6] & 0x0f) | 0x30);  // version 3, name-based with MD5
  digest[8] = (uint8_t)((digest[8] & 0x3f) | 0x80);  // the RFC 4122 variant

  mxfUUID uuid;
  std::memcpy(&uuid, digest, 16);
  return uuid;
}

std::string get_uuid_string(mxfUUID uuid) {
  const uint8_t *b = (const uint8_t *)&uuid;
  char buffer[40];
  std::snprintf(buffer, sizeof(buffer), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return buffer;
}

std::string get_ul_string(mxfUL label) {
  // Exactly enough for 16 bytes: 32 digits, 3 separators and the null.
  char buffer[36];
  print_hex_quad(buffer, sizeof(buffer), (const uint8_t *)&label, 16);
  return buffer;
}

std::string get_umid_string(mxfUMID umid) {
  // Again an exact fit: 64 digits, 7 separators and the null make 72.
  char buffer[72];
  print_hex_quad(buffer, sizeof(buffer), (const uint8_t *)&umid, 32);
  return buffer;
}

std::string get_umid_string_2(mxfUMID umid) { return hex_digest_str((const uint8_t *)&umid, 32); }

void print_hex_quad(char *buffer, size_t buffer_size, const uint8_t *bytes, size_t num_bytes) {
  static const char HEX_DIGITS[] = "0123456789abcdef";
  // Only whole groups of four bytes are accepted.
  KIV_ASSERT((num_bytes & 3) == 0);
  // Two digits per byte, a separator between groups of four bytes, and the terminating null.
  KIV_ASSERT(num_bytes >= 4 && buffer_size >= num_bytes * 2 + ((num_bytes - 4) >> 2) + 1);

  char *out = buffer;
  for (size_t i = 0; i < num_bytes; i++) {
    // Skipping index 0 keeps a separator from leading the text.
    if (i > 0 && (i & 3) == 0) *out++ = '.';
    *out++ = HEX_DIGITS[bytes[i] >> 4];
    *out++ = HEX_DIGITS[bytes[i] & 0x0f];
  }
  *out = '\0';
}

}  // namespace kiv
