#ifndef KIV_TEST_RDD36_FRAME_SUPPORT_H_
#define KIV_TEST_RDD36_FRAME_SUPPORT_H_

// RDD 36 frames made of a frame header and filler, for the tests of the parser and of what uses it.

#include <cstdint>
#include <vector>

#include "src/essence_parser/RDD36EssenceParser.h"

namespace rdd36_frame_test {

struct FrameHeader {
  uint32_t frame_size = 200;
  uint16_t header_size = 148;
  uint8_t version = 0;
  uint16_t width = 1920;
  uint16_t height = 1080;
  uint8_t chroma_format = 2;
  uint8_t interlace_mode = 0;
  uint8_t aspect_ratio = 3;
  uint8_t frame_rate_code = 3;
  uint8_t primaries = 1;
  uint8_t transfer = 14;
  uint8_t matrix = 9;
  uint8_t alpha = 0;
};

inline void put16(std::vector<uint8_t> *data, uint32_t value) {
  data->push_back((uint8_t)(value >> 8));
  data->push_back((uint8_t)value);
}

inline void put32(std::vector<uint8_t> *data, uint32_t value) {
  put16(data, value >> 16);
  put16(data, value);
}

// A frame of h.frame_size bytes (or size bytes when given) starting with the header.
inline std::vector<uint8_t> rdd36_frame(const FrameHeader &h, uint32_t size = 0) {
  std::vector<uint8_t> data;
  put32(&data, h.frame_size);
  put32(&data, RDD36_FRAME_ID);
  put16(&data, h.header_size);
  data.push_back(0);
  data.push_back(h.version);
  data.insert(data.end(), {'t', 'e', 's', 't'});
  put16(&data, h.width);
  put16(&data, h.height);
  data.push_back((uint8_t)(h.chroma_format << 6 | h.interlace_mode << 2));
  data.push_back((uint8_t)(h.aspect_ratio << 4 | h.frame_rate_code));
  data.push_back(h.primaries);
  data.push_back(h.transfer);
  data.push_back(h.matrix);
  data.push_back(h.alpha);
  data.resize(size ? size : h.frame_size, 0x5a);
  return data;
}

}  // namespace rdd36_frame_test

#endif
