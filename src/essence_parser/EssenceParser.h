#ifndef KIV_ESSENCE_PARSER_H_
#define KIV_ESSENCE_PARSER_H_

#include <cstdint>
#include <utility>

// No frame start in the data, or not enough data to tell the frame size.
#define ESSENCE_PARSER_NULL_OFFSET 0xFFFFFFFF

namespace kiv {

// Thrown by the AVC and VC-2 bit readers for a field past the end of the data (and by the AVC
// reader for a value above its limit). Their parsers catch it; it never leaves them.
class BitReadError {};

// One frame size, or the sizes of the two field pictures of an interlaced frame. 0 means
// the data is not a valid frame, ESSENCE_PARSER_NULL_OFFSET that the size is not known yet.
class ParsedFrameSize {
 public:
  ParsedFrameSize();
  ParsedFrameSize(uint32_t frame_size);
  ParsedFrameSize(std::pair<uint32_t, uint32_t> field_sizes);
  ParsedFrameSize(const ParsedFrameSize &other) = default;
  ParsedFrameSize &operator=(const ParsedFrameSize &other) = default;

  void Reset();
  void SetSize(uint32_t size);
  void SetFirstFieldSize(uint32_t size);
  void SetSecondFieldSize(uint32_t size);

  bool IsFields() const { return mIsFields; }
  bool IsFrame() const { return !mIsFields; }
  bool IsUnknown() const;
  bool IsNull() const;
  bool IsComplete() const;
  bool HaveFirstField() const;
  bool HaveSecondField() const;
  bool HaveFirstFieldOrFrame() const;

  uint32_t GetFirstFieldSize() const;
  uint32_t GetSecondFieldSize() const;
  std::pair<uint32_t, uint32_t> GetFieldSizes() const;
  uint32_t GetSize() const;
  uint32_t GetFirstFieldOrFrameSize() const;

  // Completes an unknown value once the caller knows that size bytes are all there is;
  // true only when the value changed.
  bool CompleteSize(uint32_t size);

 private:
  bool mIsFields;
  uint32_t mFirstSize;
  uint32_t mSecondSize;
};

// Splits a byte stream of one codec into frames and reads the coding parameters of a frame.
class EssenceParser {
 public:
  virtual ~EssenceParser() {}

  // Offset of the next frame start in the data, or ESSENCE_PARSER_NULL_OFFSET.
  virtual uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) = 0;
  // Forgets the scan state kept between ParseFrameSize calls over one frame.
  virtual void ResetParseFrameSize() = 0;
  // data starts at a frame start: the frame size (possibly more than data_size),
  // ESSENCE_PARSER_NULL_OFFSET when more data is needed, 0 when it is not a valid frame.
  virtual uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size);
  virtual ParsedFrameSize ParseFrameSize2(const uint8_t *data, uint32_t data_size);
  // Parses one whole frame of exactly data_size bytes; throws when it is not a valid frame.
  virtual void ParseFrameInfo(const uint8_t *data, uint32_t data_size);
  virtual ParsedFrameSize ParseFrameInfo2(const uint8_t *data, ParsedFrameSize frame_size);
};

// The offset of the next start code prefix 0x00 0x00 0x01 at or after offset, or
// ESSENCE_PARSER_NULL_OFFSET; *resume (when not null) is then the first position not yet tested,
// from which a later search over more data can go on. The start code value, where the codec has
// one, is the byte after the prefix.
uint32_t find_start_code_prefix(const uint8_t *data, uint32_t size, uint32_t offset, uint32_t *resume = nullptr);

// The num_bits (at most 32) bits starting bit_offset bits into data, most significant first.
uint32_t get_bits(const uint8_t *data, uint32_t data_size, uint32_t bit_offset, uint8_t num_bits);

}  // namespace kiv

#endif
