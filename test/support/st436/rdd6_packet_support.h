#ifndef KIV_TEST_SUPPORT_ST436_RDD6_PACKET_SUPPORT_H_
#define KIV_TEST_SUPPORT_ST436_RDD6_PACKET_SUPPORT_H_

// RDD 6 subframes built from their segments, and the ST 2020 packets and ANC lines that carry
// them: for the tests and for the fuzz seeds (header only, no test framework).
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "src/common/ByteArray.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "src/st436/ST436Element.h"

namespace kiv_test {

typedef std::vector<uint8_t> RDD6Bytes;

inline RDD6Bytes RDD6Cat(std::initializer_list<RDD6Bytes> parts) {
  RDD6Bytes result;
  for (const RDD6Bytes &part : parts) result.insert(result.end(), part.begin(), part.end());
  return result;
}

// A segment: id, size, payload and the checksum that makes the sum zero.
inline RDD6Bytes RDD6Segment(uint8_t id, const RDD6Bytes &payload) {
  uint8_t sum = (uint8_t)payload.size();
  for (uint8_t b : payload) sum = (uint8_t)(sum + b);
  return RDD6Cat({{id, (uint8_t)payload.size()}, payload, {(uint8_t)(0 - sum)}});
}

// A sync segment whose frame count tells the frames apart.
inline RDD6Bytes RDD6SyncSegment(uint16_t frame_count) {
  uint64_t v = (1ull << 52) | (0x23ull << 44) | (0x4567ull << 28) | ((uint64_t)frame_count << 12);
  RDD6Bytes bytes;
  for (int shift = 48; shift >= 0; shift -= 8) bytes.push_back((uint8_t)(v >> shift));
  return bytes;
}

// The two subframes as their two ST 2020 packets.
inline void RDD6Packets(const RDD6Bytes &a, const RDD6Bytes &b, kiv::ByteArray *first, kiv::ByteArray *second) {
  kiv::RDD6MetadataFrame frame;
  frame.Parse8Bit(a.data(), (uint32_t)a.size(), nullptr, 0);
  frame.Parse8Bit(b.data(), (uint32_t)b.size(), nullptr, 0);
  frame.ConstructST2020(first, 0x01, true);
  frame.ConstructST2020(second, 0x02, false);
}

// The ANC line of one packet; it points into the packet.
inline kiv::ST436Line RDD6AncLine(uint16_t line_number, const kiv::ByteArray &packet) {
  kiv::ST436Line line(false);
  line.line_number = line_number;
  line.wrapping_type = 1;
  line.payload_sample_coding = 4;
  line.payload_sample_count = (uint16_t)packet.GetSize();
  line.payload_data = packet.GetBytes();
  line.payload_size = packet.GetSize();
  return line;
}

}  // namespace kiv_test

#endif
