#ifndef KIV_TEST_MXF_INDEX_TEST_UTIL_H_
#define KIV_TEST_MXF_INDEX_TEST_UTIL_H_

// Shared by the index table tests: big-endian byte building, core log capture and MXFFile
// round trips through temporary files.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_avid_index.h"
#include "mxf/mxf_index_table.h"
#include "test/support/test_util.h"

namespace index_test {

typedef std::vector<uint8_t> Bytes;

class ByteBuilder {
 public:
  ByteBuilder &u8(uint8_t v) {
    mBytes.push_back(v);
    return *this;
  }
  ByteBuilder &u16(uint16_t v) { return u8((uint8_t)(v >> 8)).u8((uint8_t)v); }
  ByteBuilder &u32(uint32_t v) { return u16((uint16_t)(v >> 16)).u16((uint16_t)v); }
  ByteBuilder &u64(uint64_t v) { return u32((uint32_t)(v >> 32)).u32((uint32_t)v); }
  ByteBuilder &bytes(const Bytes &b) {
    mBytes.insert(mBytes.end(), b.begin(), b.end());
    return *this;
  }
  ByteBuilder &hex(const char *text) {
    unsigned v;
    int n;
    while (sscanf(text, " %2x%n", &v, &n) == 1) {
      u8((uint8_t)v);
      text += n;
    }
    return *this;
  }
  // A local item: tag, 16-bit length, value.
  ByteBuilder &item(uint16_t tag, const Bytes &value) { return u16(tag).u16((uint16_t)value.size()).bytes(value); }

  const Bytes &get() const { return mBytes; }
  size_t size() const { return mBytes.size(); }

 private:
  Bytes mBytes;
};

inline Bytes Hex(const char *text) { return ByteBuilder().hex(text).get(); }

// The seven items that every segment holds, with recognisable values.
inline ByteBuilder FixedItems() {
  ByteBuilder b;
  b.item(0x3c0a, Hex("00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff"))
      .item(0x3f0b, Hex("00 00 00 19 00 00 00 01"))
      .item(0x3f0c, Hex("00 00 00 00 00 00 00 00"))
      .item(0x3f0d, Hex("00 00 00 00 00 00 00 64"))
      .item(0x3f05, Hex("00 00 00 00"))
      .item(0x3f06, Hex("00 00 00 02"))
      .item(0x3f07, Hex("00 00 00 01"));
  return b;
}

struct LogLine {
  int level;
  std::string text;
};

// Replaces the core log hook while alive and collects every message.
class LogCapture {
 public:
  LogCapture() {
    sActive = this;
    mPrevious = mxf_vlog;
    mxf_vlog = Capture;
  }
  ~LogCapture() {
    mxf_vlog = mPrevious;
    sActive = nullptr;
  }

  const std::vector<LogLine> &lines() const { return mLines; }
  bool Has(int level, const std::string &part) const {
    for (const LogLine &line : mLines) {
      if (line.level == level && line.text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::string All() const {
    std::string all;
    for (const LogLine &line : mLines) all += std::to_string(line.level) + ": " + line.text;
    return all;
  }

 private:
  static void Capture(MXFLogLevel level, const char *format, va_list args) {
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    if (sActive) sActive->mLines.push_back(LogLine{(int)level, buffer});
  }

  static LogCapture *sActive;
  std::vector<LogLine> mLines;
  decltype(mxf_vlog) mPrevious;
};

inline LogCapture *LogCapture::sActive = nullptr;

// Runs the writer on a new file and returns the bytes written.
inline Bytes WriteBytes(const std::string &name, const std::function<bool(MXFFile *)> &writer) {
  std::string path = kiv_test::TempPath(name);
  MXFFile *file = nullptr;
  EXPECT_TRUE(mxf_disk_file_open_new(path.c_str(), &file));
  if (!file) return Bytes();
  bool ok = writer(file);
  mxf_file_close(&file);
  EXPECT_TRUE(ok);
  return kiv_test::ReadFileBytes(path);
}

// Stores the bytes in a file and runs the reader over it from the start; closeFile false leaves
// closing to the reader (which may hand the file to a wrapper).
inline bool ReadBytes(const std::string &name, const Bytes &bytes, const std::function<bool(MXFFile *)> &reader,
                      bool closeFile = true) {
  std::string path = kiv_test::TempPath(name);
  kiv_test::WriteFileBytes(path, bytes);
  MXFFile *file = nullptr;
  EXPECT_TRUE(mxf_disk_file_open_read(path.c_str(), &file));
  if (!file) return false;
  bool ok = reader(file);
  if (closeFile) mxf_file_close(&file);
  return ok;
}

}  // namespace index_test

#endif
