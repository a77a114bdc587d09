#ifndef KIV_TEST_CLIP_SPOOL_TEST_SUPPORT_H_
#define KIV_TEST_CLIP_SPOOL_TEST_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_file.h"
#include "mxf/mxf_memory_file.h"
#include "objects/File.h"

namespace kiv_test {

// Bytes that differ from offset to offset, so that a block read from the wrong place shows.
inline std::vector<uint8_t> NumberedBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t state = 12345;
  for (uint8_t &byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = (uint8_t)(state >> 16);
  }
  return bytes;
}

// bytes as a stream that reads only forwards, as standard input from a pipe does. The bytes must
// outlive the file.
inline std::unique_ptr<klvobj::File> ForwardOnlyStream(const std::vector<uint8_t> &bytes) {
  MXFMemoryFile *memory = nullptr;
  EXPECT_TRUE(mxf_mem_file_open_read(bytes.data(), (int64_t)bytes.size(), 0, &memory));
  MXFFile *file = mxf_mem_file_get_file(memory);
  MXFFile *stream = nullptr;
  EXPECT_TRUE(mxf_stream_file_wrap(file, 1, &stream));
  std::unique_ptr<klvobj::File> result(new klvobj::File(stream));
  EXPECT_FALSE(result->isSeekable());
  return result;
}

}  // namespace kiv_test

#endif
