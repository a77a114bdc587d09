/*
 * Measures and validates RDD 36 frames, whose first eight bytes give the frame's size and
 * identifier. Since the size is stored, measuring needs no scan and keeps no state between calls.
 * The header pass reads fields strictly in stream order through a bit buffer that fails a check on
 * a short read, and throws on values it does not support. Its results stay available through the
 * getters until the next frame is parsed.
 */
#include "src/essence_parser/RDD36EssenceParser.h"

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

// Frame size and frame identifier
const uint32_t FRAME_START_SIZE = 8;
// The fixed part of the frame header, from its own size field to the quantization matrix flags
const uint32_t MIN_FRAME_HEADER_SIZE = 20;
// 28 bytes, the smallest frame size accepted.
const uint32_t MIN_FRAME_SIZE = FRAME_START_SIZE + MIN_FRAME_HEADER_SIZE;

// Indexed directly by the frame rate code; entry 0 means no rate is given.
const mxfRational FRAME_RATES[] = {
    {0, 1},  {24000, 1001}, {24, 1}, {25, 1},  {30000, 1001},  {30, 1},
    {50, 1}, {60000, 1001}, {60, 1}, {100, 1}, {120000, 1001}, {120, 1},
};

}  // namespace

RDD36GetBitBuffer::RDD36GetBitBuffer(const uint8_t *data, uint32_t data_size) : GetBitBuffer(data, data_size) {}

uint64_t RDD36GetBitBuffer::GetU(uint8_t num_bits) {
  uint64_t value;
  // The one place where running out of data is caught; the other getters all come through here.
  KIV_CHECK(GetBits(num_bits, &value));
  return value;
}

uint32_t RDD36GetBitBuffer::GetU32(uint8_t num_bits) {
  // The width must fit the return type, or the cast would silently drop the high bits.
  KIV_ASSERT(num_bits <= 32);
  return (uint32_t)GetU(num_bits);
}

uint16_t RDD36GetBitBuffer::GetU16(uint8_t num_bits) {
  KIV_ASSERT(num_bits <= 16);
  return (uint16_t)GetU(num_bits);
}

// A fixed pattern is read like a number; the name says what the field holds
uint64_t RDD36GetBitBuffer::GetF(uint8_t num_bits) { return GetU(num_bits); }

uint32_t RDD36GetBitBuffer::GetF32(uint8_t num_bits) { return GetU32(num_bits); }

uint8_t RDD36GetBitBuffer::GetU8(uint8_t num_bits) {
  KIV_ASSERT(num_bits <= 8);
  return (uint8_t)GetU(num_bits);
}

RDD36EssenceParser::RDD36EssenceParser() { ResetFrameInfo(); }

// Tests only the start of the data and does not search further in, so the result is 0 or
// ESSENCE_PARSER_NULL_OFFSET.
uint32_t RDD36EssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  if (data_size < FRAME_START_SIZE || get_bits(data, data_size, 32, 32) != RDD36_FRAME_ID)
    return ESSENCE_PARSER_NULL_OFFSET;
  return 0;
}

void RDD36EssenceParser::ResetParseFrameSize() {}

// The size comes from the frame itself and may exceed data_size; the caller then reads the
// remainder. Fewer than eight bytes leave the size unknown, and a wrong identifier gives 0.
uint32_t RDD36EssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  if (data_size < FRAME_START_SIZE) return ESSENCE_PARSER_NULL_OFFSET;
  if (get_bits(data, data_size, 32, 32) != RDD36_FRAME_ID) return 0;

  // A size too small to hold the frame header is no frame, and the largest value would read
  // as "size not known yet" and take in the rest of the stream
  uint32_t frame_size = get_bits(data, data_size, 0, 32);
  if (frame_size < MIN_FRAME_SIZE || frame_size == ESSENCE_PARSER_NULL_OFFSET) return 0;
  return frame_size;
}

void RDD36EssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  // A throw further down leaves the fields read so far set and the rest at their defaults.
  ResetFrameInfo();

  RDD36GetBitBuffer buffer(data, data_size);

  uint32_t frame_size = buffer.GetU32(32);
  uint32_t frame_identifier = buffer.GetF32(32);
  KIV_CHECK(frame_identifier == RDD36_FRAME_ID);
  // Data may be longer than the frame, but not shorter.
  if (frame_size > data_size) KIV_THROW("RDD-36 frame size %u exceeds the data size %u", frame_size, data_size);

  uint16_t frame_header_size = buffer.GetU16(16);
  // The header size counts its own two bytes but not the eight before it, so a 148-byte header
  // needs a frame of at least 156.
  if (frame_header_size < MIN_FRAME_HEADER_SIZE || (uint64_t)FRAME_START_SIZE + frame_header_size > frame_size)
    KIV_THROW("Invalid RDD-36 frame header size %u in a frame of %u bytes", frame_header_size, frame_size);
  // Reserved and unused fields still have to be read, because each read moves the position for
  // those after it.
  buffer.GetU8(8);  // reserved

  uint8_t bitstream_version = buffer.GetU8(8);
  if (bitstream_version > 1) KIV_THROW("Unsupported RDD-36 bitstream version %u", bitstream_version);

  buffer.GetF32(32);  // encoder_identifier

  mHorizontalSize = buffer.GetU16(16);
  if (mHorizontalSize == 0) KIV_THROW("RDD-36 horizontal size is 0");
  mVerticalSize = buffer.GetU16(16);
  if (mVerticalSize == 0) KIV_THROW("RDD-36 vertical size is 0");

  mChromaFormat = buffer.GetU8(2);
  if (mChromaFormat != 2 && mChromaFormat != 3) KIV_THROW("Unsupported RDD-36 chroma format %u", mChromaFormat);
  buffer.GetU8(2);  // reserved

  mInterlaceMode = buffer.GetU8(2);
  if (mInterlaceMode > 2) KIV_THROW("Unsupported RDD-36 interlace mode %u", mInterlaceMode);
  buffer.GetU8(2);  // reserved

  mAspectRatioInformation = buffer.GetU8(4);

  uint8_t frame_rate_code = buffer.GetU8(4);
  // Codes 12 to 15 have no entry and keep the 0/1 set by the reset.
  if (frame_rate_code < KIV_ARRAY_SIZE(FRAME_RATES)) mFrameRate = FRAME_RATES[frame_rate_code];

  mColorPrimaries = buffer.GetU8(8);
  mTransferCharacteristic = buffer.GetU8(8);
  mMatrixCoefficients = buffer.GetU8(8);
  buffer.GetU8(4);  // reserved
  mAlphaChannelType = buffer.GetU8(4);
  // Can only be tested here, as the alpha type comes long after the chroma format in the header.
  if (mAlphaChannelType != 0 && mChromaFormat == 2) {
    KIV_THROW("Non-zero alpha channel type %u combined with 4:2:2 profile is not supported", mAlphaChannelType);
  }
}

void RDD36EssenceParser::ResetFrameInfo() {
  mFrameRate.numerator = 0;
  // A denominator of 1 keeps the unknown rate a valid fraction.
  mFrameRate.denominator = 1;
  mHorizontalSize = 0;
  mVerticalSize = 0;
  mChromaFormat = 0;
  mInterlaceMode = 0;
  mAspectRatioInformation = 0;
  mColorPrimaries = 0;
  mTransferCharacteristic = 0;
  mMatrixCoefficients = 0;
  mAlphaChannelType = 0;
}
