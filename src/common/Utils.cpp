/*
 * Supplies the shared helpers for error text, paths, files, strings and XML values. Most are
 * independent of each other and keep no state. Paths are handled as plain text split at '/',
 * except that get_abs_filename resolves through the URI class. Encoding detection looks at the
 * first four bytes, then reads the XML prolog where these leave the question open, with 16-bit
 * text first narrowed to 8 bits so that one prolog reader serves both. System failures come back
 * as an error number or a false result, or are thrown, depending on the helper.
 */
#include "src/common/Utils.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <inttypes.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "src/common/KIVException.h"
#include "src/common/URI.h"
#include "mxf/mxf_utils.h"

using namespace kiv;

namespace {

// An XML prolog is looked for only within the first bytes of a document.
const size_t MAX_PROLOG_SIZE = 512;

// DECLARED_OTHER covers a different encoding name as well as a value that is cut short or not
// closed by its quote.
enum DeclaredEncoding {
  NO_ENCODING_DECLARATION,
  DECLARED_UTF8,
  DECLARED_UTF16,
  DECLARED_OTHER,
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding named in the prolog of 8-bit text.
DeclaredEncoding read_prolog_encoding(const char *text, size_t size) {
  static const char XML_START[] = "<?xml ";
  static const char ENCODING[] = "encoding";
  const size_t xml_start_len = sizeof(XML_START) - 1;
  const size_t encoding_len = sizeof(ENCODING) - 1;

  // The opening must be at the very first byte; leading blanks count as no declaration.
  if (size < 7 || memcmp(text, XML_START, xml_start_len) != 0) return NO_ENCODING_DECLARATION;

  size_t limit = size < MAX_PROLOG_SIZE ? size : MAX_PROLOG_SIZE;
  size_t end = 0;  // offset of the "?>"
  size_t i;
  for (i = xml_start_len; i + 1 < limit; i++) {
    if (text[i] == '\0') return NO_ENCODING_DECLARATION;
    if (text[i] == '?' && text[i + 1] == '>') {
      end = i;
      break;
    }
  }
  // The search starts past the opening, so an end of 0 can only mean that no "?>" was found within
  // the limit.
  if (end == 0 || end + 1 < 15) return NO_ENCODING_DECLARATION;

  const char *found = nullptr;
  // The match must lie wholly before the "?>", so the same word later in the document is not taken
  // for the declaration.
  for (i = xml_start_len; i + encoding_len <= end; i++) {
    if (memcmp(&text[i], ENCODING, encoding_len) == 0) {
      found = &text[i];
      break;
    }
  }
  if (!found) return NO_ENCODING_DECLARATION;

  const char *p = found + encoding_len;
  const char *prolog_end = text + end;
  while (p < prolog_end && is_blank(*p)) p++;
  if (p >= prolog_end || *p != '=') return NO_ENCODING_DECLARATION;
  p++;
  while (p < prolog_end && is_blank(*p)) p++;
  if (p >= prolog_end || (*p != '"' && *p != '\'')) return NO_ENCODING_DECLARATION;
  char quote = *p++;
  while (p < prolog_end && is_blank(*p)) p++;

  // Letter case is ignored and the hyphen is optional, so "utf8" and "UTF-8" are the same.
  if (prolog_end - p < 3 || strncasecmp(p, "UTF", 3) != 0) return DECLARED_OTHER;
  p += 3;
  if (p < prolog_end && *p == '-') p++;
  DeclaredEncoding declared;
  if (p < prolog_end && *p == '8') {
    declared = DECLARED_UTF8;
    p++;
  } else if (prolog_end - p >= 2 && p[0] == '1' && p[1] == '6') {
    declared = DECLARED_UTF16;
    p += 2;
  } else {
    return DECLARED_OTHER;
  }
  while (p < prolog_end && is_blank(*p)) p++;
  // The closing quote must be of the kind that opened the value. "UTF-16LE" stops here at the L
  // and counts as another encoding.
  if (p >= prolog_end || *p != quote) return DECLARED_OTHER;
  return declared;
}

// The 16-bit prolog read as 8-bit text, as far as its units are ASCII characters.
DeclaredEncoding read_prolog_encoding16(const uint8_t *data, size_t size, bool big_endian) {
  std::string text;
  // The limit counts characters, so up to 1024 bytes are read, and an odd last byte is ignored. In
  // little-endian order the bytes 3C 00 make the unit 0x3C, which is '<'.
  for (size_t i = 0; i + 1 < size && text.size() < MAX_PROLOG_SIZE; i += 2) {
    unsigned unit = big_endian ? (data[i] << 8) | data[i + 1] : (data[i + 1] << 8) | data[i];
    if (unit >= 0x80) break;
    text += (char)unit;
  }
  return read_prolog_encoding(text.data(), text.size());
}

}  // namespace

void kiv::kiv_snprintf(char *buffer, size_t size, const char *format, ...) {
  va_list args;
  va_start(args, format);
  kiv_vsnprintf(buffer, size, format, args);
  va_end(args);
}

int kiv::kiv_vsnprintf(char *buffer, size_t size, const char *format, va_list args) {
  return mxf_vsnprintf(buffer, size, format, args);
}

std::string kiv::kiv_strerror(int errnum) {
  char buffer[128];
  return mxf_strerror(errnum, buffer, sizeof(buffer));
}

std::string kiv::kiv_strerror_words(int errnum) { return kiv_strerror(errnum) + " (" + strerror(errnum) + ")"; }

// A path that ends in '/' gives an empty name.
std::string kiv::strip_path(const std::string &filename) {
  size_t sep = filename.rfind('/');
  return sep == std::string::npos ? filename : filename.substr(sep + 1);
}

std::string kiv::strip_name(const std::string &filename) {
  size_t sep = filename.rfind('/');
  if (sep == std::string::npos) return std::string();
  // Cutting at position 0 would lose the root: "/a" gives "/", while "a" gives an empty string.
  if (sep == 0) return "/";
  return filename.substr(0, sep);
}

// Only the last suffix goes, and a dot in a directory name is not one: "x.tar.gz" becomes "x.tar",
// and "/a.b/c" is returned as it is.
std::string kiv::strip_suffix(const std::string &filename) {
  size_t dot = filename.rfind('.');
  if (dot == std::string::npos || filename.find('/', dot) != std::string::npos) return filename;
  return filename.substr(0, dot);
}

// base_dir must be an absolute path, since MakeAbsolute checks that its base has a scheme. An
// absolute filename does not use it. Dot segments are resolved on the way: "../c" in "/a/b" gives
// "/a/c".
std::string kiv::get_abs_filename(const std::string &base_dir, const std::string &filename) {
  URI uri;
  uri.ParseFilename(filename);
  if (uri.IsRelative()) {
    URI base_uri;
    base_uri.ParseDirectory(base_dir);
    uri.MakeAbsolute(base_uri);
  }
  return uri.ToFilename();
}

std::string kiv::get_cwd() {
  const size_t max_size = 10240;
  std::vector<char> buffer;
  // ERANGE means that the buffer was too small, so the next round offers 1024 bytes more; other
  // errors end the search at once.
  for (size_t size = 1024; size <= max_size; size += 1024) {
    buffer.resize(size);
    if (getcwd(buffer.data(), size)) return buffer.data();
    if (errno != ERANGE) throw KIVException("Failed to get current working directory: %s", kiv_strerror(errno).c_str());
  }
  throw KIVException("Maximum path size (%d) for current working directory exceeded", (int)max_size);
}

bool kiv::check_is_abs_path(const std::string &path) { return !path.empty() && path[0] == '/'; }

bool kiv::check_ends_with_dir_separator(const std::string &path) { return !path.empty() && path.back() == '/'; }

// Returns 0 on success, otherwise an error number. With close set the stream is closed even after
// a failure, and the caller must not use it again.
int kiv::finish_output_stream(FILE *file, bool close) {
  // A failed write leaves its bytes in the stream: with the error flag cleared the flush tries
  // them again and tells why they cannot go.
  bool failed = ferror(file) != 0;
  clearerr(file);
  int error = 0;
  // EIO stands in when errno holds no reason, so that a failure can't be returned as 0. It also
  // reports an earlier error when the flush itself now succeeds, as that error's own cause is no
  // longer known.
  if (fflush(file) != 0)
    error = errno ? errno : EIO;
  else if (failed)
    error = EIO;
  // The close runs before the error test, and an earlier error is kept because it is nearer to the
  // cause.
  if (close && fclose(file) != 0 && error == 0) error = errno ? errno : EIO;
  return error;
}

// The test is whether the file can be opened for reading, so one without read permission counts as
// missing.
bool kiv::check_file_exists(const std::string &filename) {
  FILE *file = fopen(filename.c_str(), "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

// stat follows symbolic links, so a link to a directory counts as one.
bool kiv::check_is_dir(const std::string &path) {
  struct stat buf;
  return stat(path.c_str(), &buf) == 0 && S_ISDIR(buf.st_mode);
}

namespace {

[[noreturn]] void throw_file_size_failure() {
  // Formatting the message may change errno, so it is saved first and put back before the
  // exception is built.
  int errnum = errno;
  std::string error_str = kiv_strerror(errnum);
  errno = errnum;
  throw KIVIOException("Failed to get file size: %s", error_str.c_str());
}

}  // namespace

int64_t kiv::get_file_size(const std::string &filename) {
  struct stat buf;
  if (stat(filename.c_str(), &buf) != 0) throw_file_size_failure();
  return buf.st_size;
}

// This is the size known to the system: bytes still waiting in the stream's buffer are not counted
// until they are flushed.
int64_t kiv::get_file_size(FILE *file) {
  struct stat buf;
  if (fstat(fileno(file), &buf) != 0) throw_file_size_failure();
  return buf.st_size;
}

// The character functions need the cast because a negative char is outside their domain. Text of
// blanks only gives an empty string, as the second loop stops at start.
std::string kiv::trim_string(const std::string &str) {
  size_t start = 0;
  while (start < str.size() && isspace((unsigned char)str[start])) start++;
  size_t end = str.size();
  while (end > start && isspace((unsigned char)str[end - 1])) end--;
  return str.substr(start, end - start);
}

// With empty strings kept, n separators give n + 1 pieces: "a,,b" splits into "a", "" and "b", a
// trailing separator adds an empty piece, and an empty input gives one.
std::vector<std::string> kiv::split_string(const std::string &str, char separator, bool keep_empty_strings,
                                           bool trim_strings) {
  std::vector<std::string> result;
  size_t start = 0;
  while (true) {
    size_t sep = str.find(separator, start);
    std::string piece = str.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
    // Trimmed before the emptiness test, so a piece of blanks only is dropped along with the empty
    // ones.
    if (trim_strings) piece = trim_string(piece);
    if (!piece.empty() || keep_empty_strings) result.push_back(piece);
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return result;
}

std::string kiv::lowercase(const std::string &str) {
  std::string result = str;
  for (char &c : result) c = (char)tolower((unsigned char)c);
  return result;
}

std::string kiv::uppercase(const std::string &str) {
  std::string result = str;
  for (char &c : result) c = (char)toupper((unsigned char)c);
  return result;
}

// The two results are independent: a known byte order may come with an unknown encoding, which
// tells the caller that the text is in neither supported form. Input under four bytes leaves both
// unknown.
void kiv::get_xml_encoding(const uint8_t *data, size_t size, TextEncoding *encoding, ByteOrder *byte_order) {
  *encoding = UNKNOWN_TEXT_ENCODING;
  *byte_order = UNKNOWN_BYTE_ORDER;
  if (size < 4) return;

  // Put together by shifts, so the patterns below read in file order on a host of either byte
  // order.
  uint32_t first4 = ((uint32_t)data[0] << 24) | ((uint32_t)data[1] << 16) | ((uint32_t)data[2] << 8) | data[3];
  switch (first4) {
    case 0x0000FEFF:
    case 0x0000003C:
      *byte_order = BIG_ENDIAN_BYTE_ORDER;
      return;
    // Four-byte units in a mixed order, for which neither result has a value.
    case 0x0000FFFE:
    case 0x00003C00:
    case 0x003C0000:
      return;
    // "<?" in 16-bit units without a byte order mark. The pattern settles the byte order, but the
    // encoding is accepted only if the prolog names UTF-16.
    case 0x003C003F:
      *byte_order = BIG_ENDIAN_BYTE_ORDER;
      if (read_prolog_encoding16(data, size, true) == DECLARED_UTF16) *encoding = UTF16_TEXT_ENCODING;
      return;
    case 0x3C000000:
      *byte_order = LITTLE_ENDIAN_BYTE_ORDER;
      return;
    case 0x3C003F00:
      *byte_order = LITTLE_ENDIAN_BYTE_ORDER;
      if (read_prolog_encoding16(data, size, false) == DECLARED_UTF16) *encoding = UTF16_TEXT_ENCODING;
      return;
    case 0x4C6FA794:  // EBCDIC "<?xm"
      *byte_order = NO_BYTE_ORDER;
      return;
    default:
      break;
  }

  if (data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    *encoding = UTF8_TEXT_ENCODING;
    *byte_order = NO_BYTE_ORDER;
  } else if (data[0] == 0xFE && data[1] == 0xFF) {
    // With two zero bytes after it the mark may belong to 32-bit text, so UTF-16 is not concluded.
    if (data[2] || data[3]) {
      *encoding = UTF16_TEXT_ENCODING;
      *byte_order = BIG_ENDIAN_BYTE_ORDER;
    }
  } else if (data[0] == 0xFF && data[1] == 0xFE) {
    *byte_order = LITTLE_ENDIAN_BYTE_ORDER;
    // FF FE 00 00 is also the little-endian 32-bit mark; then only the byte order is reported.
    if (data[2] || data[3]) *encoding = UTF16_TEXT_ENCODING;
  } else {
    DeclaredEncoding declared = read_prolog_encoding((const char *)data, size);
    *byte_order = NO_BYTE_ORDER;
    // XML without a declaration is UTF-8 by default. A UTF-16 declaration contradicts text just
    // read as 8-bit, so it leaves the encoding unknown.
    if (declared == NO_ENCODING_DECLARATION || declared == DECLARED_UTF8) *encoding = UTF8_TEXT_ENCODING;
  }
}

std::string kiv::get_xml_bool_str(bool value) { return value ? "true" : "false"; }

std::string kiv::get_xml_uint64_str(uint64_t value) {
  char buffer[32];
  kiv_snprintf(buffer, sizeof(buffer), "%" PRIu64, value);
  return buffer;
}

// The Z marks the fields as UTC; they are printed as they stand, without conversion.
std::string kiv::get_xml_timestamp_str(const mxfTimestamp &timestamp) {
  char buffer[64];
  kiv_snprintf(buffer, sizeof(buffer), "%04d-%02u-%02uT%02u:%02u:%02uZ", timestamp.year, timestamp.month, timestamp.day,
               timestamp.hour, timestamp.min, timestamp.sec);
  return buffer;
}

std::string kiv::get_xml_uuid_str(const mxfUUID &uuid) {
  uint8_t b[16];
  // The digits follow the bytes in memory order, so the text does not depend on the host's byte
  // order.
  memcpy(b, &uuid, sizeof(b));
  char buffer[64];
  kiv_snprintf(buffer, sizeof(buffer), "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
               b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return buffer;
}

// Eight groups of four bytes joined by dots, 86 characters with the prefix; parse_xml_umid_str
// reads this form back.
std::string kiv::get_xml_umid_str(const mxfUMID &umid) {
  uint8_t b[32];
  memcpy(b, &umid, sizeof(b));
  std::string result = "urn:smpte:umid:";
  char group[16];
  for (int i = 0; i < 32; i += 4) {
    kiv_snprintf(group, sizeof(group), "%s%02x%02x%02x%02x", i > 0 ? "." : "", b[i], b[i + 1], b[i + 2], b[i + 3]);
    result += group;
  }
  return result;
}

bool kiv::parse_xml_umid_str(const std::string &umid_str, mxfUMID *umid) {
  // %x stores an unsigned int, so the bytes are read into wider elements and narrowed afterwards.
  unsigned int b[32];
  int count = sscanf(umid_str.c_str(),
                     "urn:smpte:umid:%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x."
                     "%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x.%02x%02x%02x%02x",
                     &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &b[8], &b[9], &b[10], &b[11], &b[12],
                     &b[13], &b[14], &b[15], &b[16], &b[17], &b[18], &b[19], &b[20], &b[21], &b[22], &b[23], &b[24],
                     &b[25], &b[26], &b[27], &b[28], &b[29], &b[30], &b[31]);
  // The output is written only once all 32 bytes have been read, so a failed parse leaves umid
  // untouched.
  if (count != 32) return false;
  uint8_t bytes[32];
  for (int i = 0; i < 32; i++) bytes[i] = (uint8_t)b[i];
  memcpy(umid, bytes, sizeof(bytes));
  return true;
}
