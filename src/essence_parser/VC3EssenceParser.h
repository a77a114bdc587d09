#ifndef KIV_VC3_ESSENCE_PARSER_H_
#define KIV_VC3_ESSENCE_PARSER_H_

#include "src/essence_parser/EssenceParser.h"

// The frame header of header versions 1 and 2, and the least of version 3
#define VC3_MIN_HEADER_SIZE 640

namespace kiv {

// The coding parameters of one compression id. The resolution-independent ids have width,
// height and frame size 0 (VARIABLE), a frame size per macroblock of
// size_numerator / size_denominator bytes, and a scan that only their frame header tells.
struct CompressionParameters {
  uint32_t compression_id;
  bool is_progressive;
  uint16_t frame_width;
  uint16_t frame_height;
  uint8_t bit_depth;
  uint32_t frame_size;
  uint32_t size_numerator;
  uint32_t size_denominator;
};

// nullptr for an unsupported compression id
const CompressionParameters *get_vc3_compression_parameters(uint32_t compression_id);

// The frame size of a resolution-independent id for a picture of w x h samples.
uint32_t get_hr_frame_size(const CompressionParameters &cp, uint32_t w, uint32_t h);

// VC-3 frames: fixed-size and resolution-independent compression ids.
class VC3EssenceParser : public EssenceParser {
 public:
  VC3EssenceParser();
  ~VC3EssenceParser() override {}

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  uint32_t GetCompressionId() const { return mCompressionId; }
  bool IsProgressive() const { return mIsProgressive; }
  uint16_t GetFrameWidth() const { return mFrameWidth; }
  uint16_t GetFrameHeight() const { return mFrameHeight; }
  uint8_t GetBitDepth() const { return mBitDepth; }
  uint32_t GetFrameSize() const { return mFrameSize; }

 private:
  uint32_t mCompressionId;
  bool mIsProgressive;
  uint16_t mFrameWidth;
  uint16_t mFrameHeight;
  uint8_t mBitDepth;
  uint32_t mFrameSize;
};

}  // namespace kiv

#endif
