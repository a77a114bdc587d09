/*
 * Lets tests run the core MXF code without a disk file and read back what it logs. MemFile fills
 * the function table of an MXFFile with the mem_ functions, which all work on one byte vector and
 * one position shared by reads and writes. LogCapture redirects the core's log function to a
 * single list for as long as it lives. The Append helpers build the input bytes or the expected
 * ones.
 */
#ifndef KIV_TEST_HEADER_METADATA_TEST_UTIL_H_
#define KIV_TEST_HEADER_METADATA_TEST_UTIL_H_

// Helpers of the primer and header metadata tests: a captured core log and a file kind over a
// byte vector.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mxf/mxf_file.h"
#include "mxf/mxf_logging.h"

using Bytes = std::vector<uint8_t>;

// Stands outside the namespace because the sysData member of MXFFile points to this global type.
struct MXFFileSysData {
  Bytes data;
  size_t pos = 0;
};

namespace hm_test {

struct LogLine {
  MXFLogLevel level;
  std::string text;
};

// The static inside an inline function gives one list for the whole program, so every LogCapture
// sees and clears the same lines.
inline std::vector<LogLine> &Log() {
  static std::vector<LogLine> log;
  return log;
}

inline void CaptureVlog(MXFLogLevel level, const char *format, va_list args) {
  // Longer messages are cut to 2047 characters; vsnprintf still ends them with a zero.
  char buffer[2048];
  vsnprintf(buffer, sizeof(buffer), format, args);
  Log().push_back({level, buffer});
}

// Collects every core message while it lives.
class LogCapture {
 public:
  // Starts with an empty log and remembers the previous function for the destructor. Nested
  // captures must end in reverse order, and an inner one clears the lines of the outer.
  LogCapture() {
    Log().clear();
    saved_ = mxf_vlog;
    mxf_vlog = CaptureVlog;
  }
  ~LogCapture() { mxf_vlog = saved_; }
  void Clear() { Log().clear(); }
  bool Empty() const { return Log().empty(); }
  size_t Size() const { return Log().size(); }
  // Finds part of a message, but only at exactly the given level: a warning is not found with the
  // default.
  bool Has(const std::string &text, MXFLogLevel level = MXF_ELOG) const {
    for (const LogLine &line : Log())
      if (line.level == level && line.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const LogLine &line : Log()) texts.push_back(line.text);
    return texts;
  }
  std::string All() const {
    std::string all;
    for (const LogLine &line : Log()) all += line.text;
    return all;
  }

 private:
  mxf_vlog_func saved_;
};

// Stops at the colon, so a search with Has does not depend on what follows the file name.
inline std::string Failed(const std::string &expression, const std::string &file) {
  return "'" + expression + "' failed, in " + file + ":";
}

// A file over a byte vector: reads from it, writes append or overwrite at the position.
inline uint32_t mem_read(MXFFileSysData *s, uint8_t *data, uint32_t count) {
  // Reads at the end are short, not errors: with 10 bytes and position 8, a request for 4 returns
  // 2.
  size_t avail = s->pos < s->data.size() ? s->data.size() - s->pos : 0;
  uint32_t n = (uint32_t)std::min<size_t>(count, avail);
  if (n) memcpy(data, s->data.data() + s->pos, n);
  s->pos += n;
  return n;
}
inline uint32_t mem_write(MXFFileSysData *s, const uint8_t *data, uint32_t count) {
  // Grows the vector only by what passes its end: 4 bytes written at position 8 of 10 replace two
  // and add two.
  if (s->pos + count > s->data.size()) s->data.resize(s->pos + count);
  memcpy(s->data.data() + s->pos, data, count);
  s->pos += count;
  return count;
}
inline int mem_getchar(MXFFileSysData *s) { return s->pos < s->data.size() ? s->data[s->pos++] : EOF; }
inline int mem_putchar(MXFFileSysData *s, int c) {
  uint8_t b = (uint8_t)c;
  mem_write(s, &b, 1);
  return c;
}
// True as soon as the position reaches the end, without a failed read first.
inline int mem_eof(MXFFileSysData *s) { return s->pos >= s->data.size(); }
inline int mem_seek(MXFFileSysData *s, int64_t offset, int whence) {
  int64_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? (int64_t)s->pos : (int64_t)s->data.size());
  // Returns 0 and leaves the position alone if the target lies before the start or past the end;
  // the end itself is allowed.
  if (base + offset < 0 || base + offset > (int64_t)s->data.size()) return 0;
  s->pos = (size_t)(base + offset);
  return 1;
}
inline int64_t mem_tell(MXFFileSysData *s) { return (int64_t)s->pos; }
inline int mem_is_seekable(MXFFileSysData *) { return 1; }
inline int64_t mem_size(MXFFileSysData *s) { return (int64_t)s->data.size(); }
inline void mem_close(MXFFileSysData *) {}
inline void mem_free(MXFFileSysData *s) { delete s; }

// Owns an in-memory MXFFile.
class MemFile {
 public:
  explicit MemFile(const Bytes &bytes = Bytes()) {
    file_ = new MXFFile();
    // Function pointers not set below stay null, and so does zerosBuffer, which the destructor can
    // then free even if it was never allocated.
    memset(file_, 0, sizeof(*file_));
    file_->close = mem_close;
    file_->read = mem_read;
    file_->write = mem_write;
    file_->getchar = mem_getchar;
    file_->putchar = mem_putchar;
    file_->eof = mem_eof;
    file_->seek = mem_seek;
    file_->tell = mem_tell;
    file_->is_seekable = mem_is_seekable;
    file_->size = mem_size;
    file_->free_sys_data = mem_free;
    file_->sysData = new MXFFileSysData();
    file_->sysData->data = bytes;
  }
  ~MemFile() {
    file_->free_sys_data(file_->sysData);
    free(file_->zerosBuffer);
    delete file_;
  }
  // A copy would hold the same file_ and delete it a second time.
  MemFile(const MemFile &) = delete;
  MemFile &operator=(const MemFile &) = delete;

  MXFFile *get() { return file_; }
  operator MXFFile *() { return file_; }
  const Bytes &bytes() const { return file_->sysData->data; }
  size_t pos() const { return file_->sysData->pos; }
  void Rewind() { file_->sysData->pos = 0; }

 private:
  MXFFile *file_;
};

inline void Append(Bytes *bytes, std::initializer_list<uint8_t> more) { bytes->insert(bytes->end(), more); }
inline void Append(Bytes *bytes, const Bytes &more) { bytes->insert(bytes->end(), more.begin(), more.end()); }
template <typename T>
inline void AppendId(Bytes *bytes, const T &id) {
  // Takes the bytes as they lie in memory, with no change of byte order, so T should be a plain
  // struct without padding.
  const uint8_t *b = reinterpret_cast<const uint8_t *>(&id);
  bytes->insert(bytes->end(), b, b + sizeof(T));
}
// Writes the lowest size bytes of the value, high byte first: 0x0102 with size 4 gives 00 00 01
// 02. The size must not exceed 8, the width of the value.
inline void AppendBE(Bytes *bytes, uint64_t value, int size) {
  for (int i = size - 1; i >= 0; i--) bytes->push_back((uint8_t)(value >> (8 * i)));
}

}  // namespace hm_test

#endif
