/*
 * Builds single MPEG-2 video headers, extensions and slices as byte vectors, which join puts
 * together in the order given. The header and slice functions hand a start code and a field list
 * to unit, which does the bit packing. Field order and widths follow the bitstream syntax, so
 * moving or resizing one field shifts whatever comes after it.
 */
#ifndef KIV_TEST_MPEG2_STREAM_SUPPORT_H_
#define KIV_TEST_MPEG2_STREAM_SUPPORT_H_

// MPEG-2 video units built bit by bit, for the tests of the parser and of what uses it.

#include <initializer_list>
#include <utility>
#include <vector>

#include "src/common/BitBuffer.h"
#include "src/common/ByteArray.h"
#include "test/support/essence_parser/coded_stream_support.h"

namespace mpeg2_stream_test {

typedef std::vector<uint8_t> Bytes;

// A start code followed by bit fields (width, value), zero-padded to a whole byte
inline Bytes unit(uint8_t code, std::initializer_list<std::pair<uint8_t, uint64_t>> fields = {}) {
  kiv::ByteArray array;
  kiv::PutBitBuffer bits(&array);
  // The explicit length is needed because the prefix starts with zero bytes, which would end a C
  // string.
  bits.PutBytes((const uint8_t *)"\x00\x00\x01", 3);
  bits.PutUInt8(code);
  for (const auto &field : fields) bits.PutBits(field.first, field.second);
  return Bytes(array.GetBytes(), array.GetBytes() + array.GetSize());
}

inline Bytes sequence_header(uint32_t width, uint32_t height, uint32_t aspect_code, uint32_t frame_rate_code,
                             uint32_t bit_rate_value = 0x1000) {
  // Both matrix flags at the end are 0, so no quantiser tables follow and the fields fill 64 bits,
  // 12 bytes with the start code.
  return unit(0xB3, {{12, width},
                     {12, height},
                     {4, aspect_code},
                     {4, frame_rate_code},
                     {18, bit_rate_value},
                     {1, 1},
                     {10, 112},
                     {1, 0},
                     {1, 0},
                     {1, 0}});
}

struct SequenceExtension {
  uint32_t profile_and_level = 0x48;
  uint32_t progressive = 1;
  uint32_t chroma = 1;
  // High two bits of a 14-bit width: 4100 is 1 here and 4 in the sequence header.
  uint32_t horizontal_ext = 0;
  uint32_t vertical_ext = 0;
  uint32_t bit_rate_ext = 0;
  uint32_t low_delay = 0;
  // The header's frame rate is scaled by (n + 1) / (d + 1), so zeros leave it unchanged.
  uint32_t frame_rate_n = 0;
  uint32_t frame_rate_d = 0;
};

inline Bytes sequence_extension(const SequenceExtension &ext) {
  return unit(0xB5, {{4, 1},
                     {8, ext.profile_and_level},
                     {1, ext.progressive},
                     {2, ext.chroma},
                     {2, ext.horizontal_ext},
                     {2, ext.vertical_ext},
                     {12, ext.bit_rate_ext},
                     {1, 1},
                     {8, 0},
                     {1, ext.low_delay},
                     {2, ext.frame_rate_n},
                     {5, ext.frame_rate_d}});
}

inline Bytes display_extension(uint32_t video_format, bool colour, uint32_t width, uint32_t height) {
  // The flag bit announces three colour bytes, so the sizes start 24 bits later than without them.
  if (colour) {
    return unit(0xB5, {{4, 2}, {3, video_format}, {1, 1}, {8, 1}, {8, 6}, {8, 4}, {14, width}, {1, 1}, {14, height}});
  }
  return unit(0xB5, {{4, 2}, {3, video_format}, {1, 0}, {14, width}, {1, 1}, {14, height}});
}

inline Bytes gop_header(bool closed) { return unit(0xB8, {{25, 0}, {1, closed ? 1u : 0u}, {1, 0}}); }

inline Bytes picture_header(uint32_t temporal_reference, uint32_t coding_type, uint32_t vbv_delay = 0xFFFF) {
  return unit(0x00, {{10, temporal_reference}, {3, coding_type}, {16, vbv_delay}, {8, 0}});
}

inline Bytes picture_coding_extension(bool top_field_first) {
  return unit(0xB5, {{4, 8}, {16, 0xFFFF}, {2, 0}, {2, 3}, {1, top_field_first ? 1u : 0u}, {7, 0}, {8, 0}});
}

// The filler has no zero byte, so it cannot imitate a start code.
inline Bytes slice(uint8_t number) { return unit(number, {{32, 0x12345678}, {32, 0x9ABCDEF0}}); }

inline Bytes join(std::initializer_list<Bytes> parts) { return coded_stream_test::concat(std::vector<Bytes>(parts)); }

}  // namespace mpeg2_stream_test

#endif
