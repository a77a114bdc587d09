#ifndef KIV_TEST_MXF_MEM_TEST_UTIL_H_
#define KIV_TEST_MXF_MEM_TEST_UTIL_H_

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mxf/mxf.h"
#include "mxf/mxf_memory_file.h"

namespace kiv_test {

using Bytes = std::vector<uint8_t>;

// Collects the core library's log messages, each with its console prefix, while it lives.
class LogCapture {
 public:
  LogCapture() {
    Text().clear();
    mxf_vlog = Collect;
  }
  ~LogCapture() { mxf_vlog = mxf_vlog_default; }
  const std::string &text() const { return Text(); }
  void clear() { Text().clear(); }

 private:
  static std::string &Text() {
    static std::string text;
    return text;
  }
  static void Collect(MXFLogLevel level, const char *format, va_list args) {
    static const char *const prefixes[] = {"Debug: ", "Info: ", "Warning: ", "ERROR: "};
    char buf[1024];
    vsnprintf(buf, sizeof(buf), format, args);
    Text() += std::string(prefixes[level & 3]) + buf;
  }
};

// Everything a memory file holds, chunk by chunk.
inline Bytes MemFileContent(MXFMemoryFile *memFile) {
  Bytes out;
  for (size_t i = 0; i < mxf_mem_file_get_num_chunks(memFile); i++) {
    const unsigned char *data = mxf_mem_file_get_chunk_data(memFile, i);
    out.insert(out.end(), data, data + mxf_mem_file_get_chunk_size(memFile, i));
  }
  return out;
}

// Hex bytes separated by any number of blanks.
inline Bytes Hex(const std::string &text) {
  Bytes out;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
    out.push_back((uint8_t)std::stoul(text.substr(pos, 2), nullptr, 16));
    pos += 2;
  }
  return out;
}

}  // namespace kiv_test

#endif
