#ifndef KIV_COMMON_IDENTIFIERS_H_
#define KIV_COMMON_IDENTIFIERS_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "mxf/mxf_types.h"

namespace kiv {

// Regression-test mode: generated identifiers, times and version texts become deterministic.
// Set once by the programs before anything is generated.
extern bool KIV_REGRESSION_TEST;

// Random (or, in regression-test mode, counted) identifiers; UUIDs and UMIDs share the counter.
mxfUUID generate_uuid();
mxfUMID generate_umid();
// The current UTC time, 4-millisecond units 0; 1970-01-01 00:00:00 in regression-test mode.
mxfTimestamp generate_timestamp_now();

// A broken-down UTC time as a timestamp, 4-millisecond units 0.
mxfTimestamp convert_utc_time(const struct tm &utc);

// Name-based (MD5, version 3) UUIDs: the same name always gives the same UUID.
mxfUUID create_uuid_from_name(const std::string &name);
mxfUUID create_uuid_from_name(const void *ns, size_t ns_size, const std::string &name);

std::string get_uuid_string(mxfUUID uuid);    // 8-4-4-4-12 lower-case hex digits
std::string get_ul_string(mxfUL label);       // four dot-separated groups of 8 hex digits
std::string get_umid_string(mxfUMID umid);    // eight dot-separated groups of 8 hex digits
std::string get_umid_string_2(mxfUMID umid);  // 64 hex digits
// Groups of 8 lower-case hex digits separated by '.', null-terminated; num_bytes is a
// multiple of 4 and the buffer must hold the text and its null.
void print_hex_quad(char *buffer, size_t buffer_size, const uint8_t *bytes, size_t num_bytes);

}  // namespace kiv

#endif
