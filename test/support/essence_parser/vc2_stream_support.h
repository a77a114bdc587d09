#ifndef KIV_TEST_VC2_STREAM_SUPPORT_H_
#define KIV_TEST_VC2_STREAM_SUPPORT_H_

// Hand-made VC-2 streams: the codes, sequence headers of a base video format, pictures of
// filler and data units chained by their parse offsets.
#include <cstdint>
#include <vector>

#include "test/support/essence_parser/coded_stream_support.h"
#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "src/essence_parser/VC2EssenceParser.h"

namespace coded_stream_test {

constexpr uint8_t SEQUENCE_HEADER = 0x00;
constexpr uint8_t END_OF_SEQUENCE = 0x10;
constexpr uint8_t AUXILIARY_DATA = 0x20;
constexpr uint8_t PADDING = 0x30;
constexpr uint8_t HQ_PICTURE = 0xE8;

// Writes VC-2's codes
class VC2Writer {
 public:
  VC2Writer() : mBits(&mArray) {}

  VC2Writer &Bool(bool value) {
    mBits.PutBits(1, (uint8_t)(value ? 1 : 0));
    return *this;
  }
  // Interleaved exp-Golomb: a 0 before each bit after the leading 1 of value + 1, then a 1
  VC2Writer &UInt(uint64_t value) {
    unsigned __int128 x = (unsigned __int128)value + 1;
    int top = 127;
    while (!((x >> top) & 1)) top--;
    for (int bit = top - 1; bit >= 0; bit--) {
      mBits.PutBits(1, (uint8_t)0);
      mBits.PutBits(1, (uint8_t)((x >> bit) & 1));
    }
    mBits.PutBits(1, (uint8_t)1);
    return *this;
  }
  VC2Writer &Align() {
    while (mBits.GetBitSize() % 8) mBits.PutBits(1, (uint8_t)0);
    return *this;
  }
  VC2Writer &Literal(uint32_t value) {
    Align();
    mBits.PutBits(32, value);
    return *this;
  }
  std::vector<uint8_t> Get() {
    Align();
    return std::vector<uint8_t>(mArray.GetBytes(), mArray.GetBytes() + mArray.GetSize());
  }

 private:
  kiv::ByteArray mArray;
  kiv::PutBitBuffer mBits;
};

// Parse parameters and a base video format, no custom source parameters
inline std::vector<uint8_t> sequence_header(uint64_t base_video_format, uint64_t picture_coding_mode) {
  VC2Writer writer;
  writer.UInt(2).UInt(0).UInt(3).UInt(3).UInt(base_video_format);
  for (int i = 0; i < 8; i++) writer.Bool(false);
  return writer.UInt(picture_coding_mode).Get();
}

inline std::vector<uint8_t> picture(uint32_t number, uint64_t wavelet_index = 1) {
  std::vector<uint8_t> bytes = VC2Writer().Literal(number).UInt(wavelet_index).UInt(3).Get();
  bytes.resize(bytes.size() + 40, 0x5A);
  return bytes;
}

struct Unit {
  uint8_t parse_code;
  std::vector<uint8_t> payload;
  bool zero_next_offset = false;
};

// Data units chained by their parse offsets
inline std::vector<uint8_t> stream(const std::vector<Unit> &units) {
  std::vector<uint8_t> bytes;
  uint32_t prev = 0;
  for (const Unit &unit : units) {
    uint32_t size = VC2_PARSE_INFO_SIZE + (uint32_t)unit.payload.size();
    uint32_t next = unit.zero_next_offset || unit.parse_code == END_OF_SEQUENCE ? 0 : size;
    std::vector<uint8_t> info = {0x42, 0x42, 0x43, 0x44, unit.parse_code};
    for (uint32_t value : {next, prev})
      for (int shift = 24; shift >= 0; shift -= 8) info.push_back((uint8_t)(value >> shift));
    bytes.insert(bytes.end(), info.begin(), info.end());
    bytes.insert(bytes.end(), unit.payload.begin(), unit.payload.end());
    prev = size;
  }
  return bytes;
}

inline uint32_t unit_size(const Unit &unit) { return VC2_PARSE_INFO_SIZE + (uint32_t)unit.payload.size(); }

}  // namespace coded_stream_test

#endif
