#ifndef KIV_RDD36_ESSENCE_PARSER_H_
#define KIV_RDD36_ESSENCE_PARSER_H_

#include "src/common/BitBuffer.h"
#include "src/essence_parser/EssenceParser.h"
#include "mxf/mxf_types.h"

// "icpf", the frame identifier after the 32-bit frame size
#define RDD36_FRAME_ID 0x69637066

namespace kiv {

// Bit reads of the frame header that fail a check when the data runs out.
class RDD36GetBitBuffer : public GetBitBuffer {
 public:
  RDD36GetBitBuffer(const uint8_t *data, uint32_t data_size);

  // F reads a fixed pattern, U an unsigned number; both most significant bit first
  uint64_t GetF(uint8_t num_bits);
  uint32_t GetF32(uint8_t num_bits);
  uint64_t GetU(uint8_t num_bits);
  uint32_t GetU32(uint8_t num_bits);
  uint16_t GetU16(uint8_t num_bits);
  uint8_t GetU8(uint8_t num_bits);
};

// RDD 36 frames stored one after the other; each one begins with its own size.
class RDD36EssenceParser : public EssenceParser {
 public:
  RDD36EssenceParser();
  ~RDD36EssenceParser() override {}

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  void ResetFrameInfo();

  // 0/1 when the frame does not say
  mxfRational GetFrameRate() const { return mFrameRate; }
  uint16_t GetHorizontalSize() const { return mHorizontalSize; }
  uint16_t GetVerticalSize() const { return mVerticalSize; }
  // 2: 4:2:2, 3: 4:4:4
  uint8_t GetChromaFormat() const { return mChromaFormat; }
  // 0: progressive, 1: top field first, 2: bottom field first
  uint8_t GetInterlaceMode() const { return mInterlaceMode; }
  uint8_t GetAspectRatioInformation() const { return mAspectRatioInformation; }
  // The code points of the frame header
  uint8_t GetColorPrimaries() const { return mColorPrimaries; }
  uint8_t GetTransferCharacteristic() const { return mTransferCharacteristic; }
  uint8_t GetMatrixCoefficients() const { return mMatrixCoefficients; }
  // 0: none, 1: 8 bits, 2: 16 bits
  uint8_t GetAlphaChannelType() const { return mAlphaChannelType; }

 private:
  mxfRational mFrameRate;
  uint16_t mHorizontalSize;
  uint16_t mVerticalSize;
  uint8_t mChromaFormat;
  uint8_t mInterlaceMode;
  uint8_t mAspectRatioInformation;
  uint8_t mColorPrimaries;
  uint8_t mTransferCharacteristic;
  uint8_t mMatrixCoefficients;
  uint8_t mAlphaChannelType;
};

}  // namespace kiv

#endif
