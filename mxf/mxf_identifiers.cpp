/*
 * Supplies new UUIDs, UMIDs, keys and timestamps through replaceable function pointers, and turns
 * identifiers into hexadecimal text. Callers go through the hooks, which start at the default
 * forms; mxf_set_regtest_funcs moves them, along with the version and platform hooks, to forms
 * with repeatable output. The regression-test generators each keep a process-wide counter, so
 * their results depend on the order of calls, and the hooks have to be switched before the first
 * identifier is made. The printing functions share one formatter and differ in byte count and
 * prefix.
 */
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"

#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>
#include <uuid/uuid.h>

#include "mxf/mxf_item_values.h"
#include "mxf/mxf_utils.h"
#include "mxf/mxf_version.h"

// The default UMID and key generators call through this pointer, so replacing it alone also
// changes what they produce.
void (*mxf_generate_uuid)(mxfUUID *uuid) = mxf_default_generate_uuid;
void (*mxf_get_timestamp_now)(mxfTimestamp *now) = mxf_default_get_timestamp_now;
void (*mxf_generate_umid)(mxfUMID *umid) = mxf_default_generate_umid;
void (*mxf_generate_key)(mxfKey *key) = mxf_default_generate_key;

static uint32_t g_regtestUuidCount = 1;
static uint32_t g_regtestUmidCount = 1;
static uint32_t g_regtestKeyCount = 1;

void mxf_default_generate_uuid(mxfUUID *uuid) {
  uuid_t newUuid;
  uuid_generate(newUuid);
  memcpy(uuid, newUuid, 16);
}

void mxf_default_get_timestamp_now(mxfTimestamp *now) {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  time_t seconds = tv.tv_sec;
  struct tm gmt;
  gmtime_r(&seconds, &gmt);

  // struct tm counts years from 1900 and months from 0: 124 and 0 become year 2024, month 1.
  now->year = (int16_t)(gmt.tm_year + 1900);
  now->month = (uint8_t)(gmt.tm_mon + 1);
  now->day = (uint8_t)gmt.tm_mday;
  now->hour = (uint8_t)gmt.tm_hour;
  now->min = (uint8_t)gmt.tm_min;
  now->sec = (uint8_t)gmt.tm_sec;
  // Microseconds in units of 4 ms: 999999 / 4000 gives 249, so the largest value still fits the
  // uint8 field.
  now->qmsec = (uint8_t)(tv.tv_usec / 4000);
}

void mxf_default_generate_umid(mxfUMID *umid) {
  mxfUUID materialNumber;
  mxf_generate_uuid(&materialNumber);
  uint8_t *bytes = (uint8_t *)umid;
  memcpy(bytes, &g_UUIDBasedUMIDPrefix_label, 16);
  memcpy(bytes + 16, &materialNumber, 16);
}

void mxf_default_generate_key(mxfKey *key) {
  mxfUUID uuid;
  mxf_generate_uuid(&uuid);
  mxfUID uid;
  memcpy(&uid, &uuid, 16);
  mxf_swap_uid(key, &uid);
}

// Stores the value before raising it, so the first identifier of each sort carries 1, not 0.
static void set_counter(uint8_t *bytes, uint32_t *counter) {
  mxf_set_uint32(*counter, bytes);
  (*counter)++;
}

void mxf_regtest_generate_uuid(mxfUUID *uuid) {
  memset(uuid, 0, sizeof(*uuid));
  set_counter((uint8_t *)uuid + 12, &g_regtestUuidCount);
}

void mxf_regtest_get_timestamp_now(mxfTimestamp *now) { memset(now, 0, sizeof(*now)); }

void mxf_regtest_generate_umid(mxfUMID *umid) {
  memset(umid, 0, sizeof(*umid));
  set_counter((uint8_t *)umid + 28, &g_regtestUmidCount);
}

void mxf_regtest_generate_key(mxfKey *key) {
  memset(key, 0, sizeof(*key));
  set_counter((uint8_t *)key + 12, &g_regtestKeyCount);
}

void mxf_set_regtest_funcs(void) {
  mxf_generate_uuid = mxf_regtest_generate_uuid;
  mxf_get_timestamp_now = mxf_regtest_get_timestamp_now;
  mxf_generate_umid = mxf_regtest_generate_umid;
  mxf_generate_key = mxf_regtest_generate_key;
  mxf_get_version = mxf_regtest_get_version;
  mxf_get_platform_string = mxf_regtest_get_platform_string;
  mxf_get_platform_wstring = mxf_regtest_get_platform_wstring;
  mxf_get_scm_version_string = mxf_regtest_get_scm_version_string;
  mxf_get_scm_version_wstring = mxf_regtest_get_scm_version_wstring;
}

int mxf_is_simple_idau_umid(const mxfUMID *umid) {
  return memcmp(umid, &g_UUIDBasedUMIDPrefix_label, mxfUL_extlen) == 0;
}

// Writes 3 * count bytes in all: two digits a byte, a blank between bytes and the closing 0. The
// bytes 06 0e give "06 0e", 5 characters and the 0. The caller's buffer has to be that large, as
// no size is passed.
static void sprint_bytes(char *str, const void *value, size_t count) {
  static const char hexDigits[] = "0123456789abcdef";
  const uint8_t *bytes = (const uint8_t *)value;
  char *out = str;
  for (size_t i = 0; i < count; i++) {
    if (i > 0) *out++ = ' ';
    *out++ = hexDigits[bytes[i] >> 4];
    *out++ = hexDigits[bytes[i] & 0x0f];
  }
  *out = 0;
}

void mxf_sprint_key(char *str, const mxfKey *key) { sprint_bytes(str, key, 16); }

void mxf_sprint_label(char *str, const mxfUL *label) { sprint_bytes(str, label, 16); }

void mxf_sprint_umid(char *str, const mxfUMID *umid) { sprint_bytes(str, umid, 32); }

void mxf_print_key(const mxfKey *key) {
  char text[48];
  mxf_sprint_key(text, key);
  printf("K = %s\n", text);
}

void mxf_print_label(const mxfUL *label) {
  char text[48];
  mxf_sprint_label(text, label);
  printf("K = %s\n", text);
}

void mxf_print_umid(const mxfUMID *umid) {
  char text[96];
  mxf_sprint_umid(text, umid);
  printf("UMID = %s\n", text);
}
