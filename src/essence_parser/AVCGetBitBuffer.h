#ifndef KIV_AVC_GET_BIT_BUFFER_H_
#define KIV_AVC_GET_BIT_BUFFER_H_

#include <cstdint>

#include "src/common/BitBuffer.h"
#include "src/essence_parser/EssenceParser.h"

namespace kiv {

// Reads the RBSP of an H.264 NAL unit over its raw bytes, stepping over every emulation
// prevention byte (the 0x03 of 0x00 0x00 0x03). Positions count raw bits, emulation
// prevention bytes included.
//
// Running out of data, or a value above its limit, throws BitReadError. Only the AVC
// parsers catch it; it never leaves them.
class AVCGetBitBuffer : public GetBitBuffer {
 public:
  AVCGetBitBuffer(const uint8_t *data, uint32_t size);

  // num_bits 0 to 64, most significant first
  void GetRBSPBits(uint8_t num_bits, uint64_t *value);
  void GetF(uint8_t num_bits, uint64_t *value) { GetRBSPBits(num_bits, value); }
  void GetU(uint8_t num_bits, uint64_t *value) { GetRBSPBits(num_bits, value); }
  void GetU(uint8_t num_bits, uint8_t *value);
  void GetU(uint8_t num_bits, bool *value);
  void GetII(uint8_t num_bits, int64_t *value);

  // Exp-Golomb codes
  void GetUE(uint64_t *value);
  void GetUE(uint8_t *value, uint8_t max);
  void GetUE(uint64_t *value, uint64_t max);
  void GetSE(int64_t *value);
  void GetSE(int32_t *value);

  // A 1 bit other than the rbsp_stop_one_bit lies at or after the position.
  bool MoreRBSPData();
  // Reads without moving; false when the bits are not there.
  bool NextBits(uint8_t num_bits, uint64_t *value);
  // Skips count RBSP bytes from a byte-aligned position.
  void SkipRBSPBytes(uint32_t count);

 private:
  bool IsEmulationPreventionByte(uint32_t pos) const;

  // The base class keeps its byte pointer to itself.
  const uint8_t *mBytes;
};

}  // namespace kiv

#endif
