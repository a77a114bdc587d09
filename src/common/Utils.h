#ifndef KIV_UTILS_H_
#define KIV_UTILS_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"

#define KIV_ARRAY_SIZE(array) (sizeof(array) / sizeof((array)[0]))

namespace kiv {

enum TextEncoding {
  UNKNOWN_TEXT_ENCODING = 0,
  UTF16_TEXT_ENCODING = 1,
  UTF8_TEXT_ENCODING = 2,
};

enum ByteOrder {
  UNKNOWN_BYTE_ORDER = 0,
  NO_BYTE_ORDER = 1,  // single-byte units
  BIG_ENDIAN_BYTE_ORDER = 2,
  LITTLE_ENDIAN_BYTE_ORDER = 3,
};

// vsnprintf that leaves the empty string behind when formatting fails.
void kiv_snprintf(char *buffer, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
int kiv_vsnprintf(char *buffer, size_t size, const char *format, va_list args);

// "error code N": the system's own error texts are not used.
std::string kiv_strerror(int errnum);
// "error code N (the system's words)", for the messages that tell a user what went wrong.
std::string kiv_strerror_words(int errnum);

// File names; '/' is the only directory separator.
std::string strip_path(const std::string &filename);
std::string strip_name(const std::string &filename);
std::string strip_suffix(const std::string &filename);
std::string get_abs_filename(const std::string &base_dir, const std::string &filename);
std::string get_cwd();
bool check_is_abs_path(const std::string &path);
bool check_ends_with_dir_separator(const std::string &path);

bool check_file_exists(const std::string &filename);
// Ends the writing of a stream: 0 when every byte written to it went out (no write failed, the
// flush and, with close, the close succeeded), else the errno of the failure. The stream is
// closed either way when close is true.
int finish_output_stream(FILE *file, bool close);
bool check_is_dir(const std::string &path);
// Both throw KIVIOException (without log lines) when the size cannot be taken.
int64_t get_file_size(const std::string &filename);
int64_t get_file_size(FILE *file);

std::string trim_string(const std::string &str);
std::vector<std::string> split_string(const std::string &str, char separator, bool keep_empty_strings,
                                      bool trim_strings);
std::string lowercase(const std::string &str);
std::string uppercase(const std::string &str);

// The text encoding and byte order of an XML document, judged from its first bytes.
void get_xml_encoding(const uint8_t *data, size_t size, TextEncoding *encoding, ByteOrder *byte_order);

std::string get_xml_bool_str(bool value);
std::string get_xml_uint64_str(uint64_t value);
std::string get_xml_timestamp_str(const mxfTimestamp &timestamp);
std::string get_xml_uuid_str(const mxfUUID &uuid);
std::string get_xml_umid_str(const mxfUMID &umid);
// Reads the get_xml_umid_str form; the UMID is set only when all 32 bytes were read.
bool parse_xml_umid_str(const std::string &umid_str, mxfUMID *umid);

}  // namespace kiv

#endif
