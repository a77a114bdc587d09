#ifndef KIV_VC2_ESSENCE_PARSER_H_
#define KIV_VC2_ESSENCE_PARSER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "src/common/BitBuffer.h"
#include "src/common/ByteBuffer.h"
#include "src/essence_parser/EssenceParser.h"
#include "mxf/mxf_types.h"

#define VC2_PARSE_INFO_SIZE 13

namespace kiv {

// Bit reader for VC-2's codes. A read past the data throws BitReadError.
class VC2GetBitBuffer {
 public:
  VC2GetBitBuffer(const uint8_t *data, uint32_t size);

  void ByteAlign();
  uint8_t GetBit();
  bool GetBool();
  uint8_t GetByte();
  // Byte-aligns, then reads an n-byte big-endian value.
  uint64_t GetUIntLit(uint8_t num_bytes);
  // An interleaved exp-Golomb value; one that does not fit 64 bits throws InvalidData.
  uint64_t GetUInt();

  uint32_t GetPos() const { return mBuffer.GetPos(); }
  uint64_t GetBitPos() const { return mBuffer.GetBitPos(); }
  void SetPos(uint32_t pos) { mBuffer.SetPos(pos); }

 private:
  GetBitBuffer mBuffer;
};

// Splits a VC-2 stream into frames (one picture, or two field pictures) with the sequence
// headers and other data units that belong with them, and reads the sequence header and the
// start of each picture.
class VC2EssenceParser : public EssenceParser {
 public:
  struct ParseInfo {
    uint32_t position;  // of the header's first byte in the parsed buffer
    uint8_t parse_code;
    uint32_t next_parse_offset;
    uint32_t prev_parse_offset;
  };

  struct SequenceHeader {
    uint8_t major_version;
    uint8_t minor_version;
    uint8_t profile;
    uint8_t level;
    uint8_t base_video_format;
    uint64_t frame_width;
    uint64_t frame_height;
    uint8_t color_diff_format_index;  // 0 4:4:4, 1 4:2:2, 2 4:2:0
    uint8_t source_sampling;          // 0 progressive, 1 interlaced
    uint8_t top_field_first;
    int32_t frame_rate_numer;
    int32_t frame_rate_denom;
    uint64_t pixel_aspect_ratio_numer;
    uint64_t pixel_aspect_ratio_denom;
    uint64_t clean_width;
    uint64_t clean_height;
    uint64_t left_offset;
    uint64_t top_offset;
    uint64_t luma_offset;
    uint64_t luma_excursion;
    uint64_t color_diff_offset;
    uint64_t color_diff_excursion;
    uint8_t color_primaries;
    uint8_t color_matrix;
    uint8_t transfer_function;
    uint8_t picture_coding_mode;  // 0 frames, 1 fields
    uint64_t luma_width;
    uint64_t luma_height;
    uint64_t color_diff_width;
    uint64_t color_diff_height;
    uint8_t luma_depth;
    uint8_t color_diff_depth;
  };

  struct PictureHeader {
    uint32_t picture_number;
    uint8_t wavelet_index;
  };

 public:
  VC2EssenceParser();
  ~VC2EssenceParser() override;

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  void ResetFrameInfo();
  void ResetFrameParse();

  // 1 read, 0 wrong prefix, -1 the data ran out.
  static int ParseParseInfo(VC2GetBitBuffer *buffer, ParseInfo *parse_info);
  // The bytes the header occupies, 0 when invalid, -1 when the data ran out.
  static int ParseSequenceHeader(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header);
  static int ParseSequenceHeader(const uint8_t *data, uint32_t size, SequenceHeader *sequence_header);
  // 1 read, 0 invalid, -1 the data ran out.
  static int ParsePictureHeader(VC2GetBitBuffer *buffer, PictureHeader *picture_header);
  static int ParsePictureHeader(const uint8_t *data, uint32_t size, PictureHeader *picture_header);
  static bool ParseSourceParameters(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header);
  static void SetCodingParameters(SequenceHeader *sequence_header);

  // A sequence header that came apart from the essence.
  void SetSequenceHeader(const SequenceHeader *sequence_header);

  const std::vector<ParseInfo> &GetParseInfos() const { return mParseInfos; }
  uint32_t GetPictureCount() const { return mPictureCount; }
  // Whether the last frame parsed holds a sequence header.
  bool HaveSequenceHeader() const { return mFrameHasSequenceHeader; }
  // The last sequence header parsed (or set); all zero before one.
  const SequenceHeader *GetSequenceHeader() const { return &mSequenceHeader; }
  const PictureHeader *GetPictureHeader() const { return &mPictureHeader1; }
  // Null unless the frame has two pictures.
  const PictureHeader *GetPictureHeader2() const;
  mxfRational GetFrameRate() const;

 private:
  enum State {
    EXPECT_PARSE_INFO,
    READ_SEQUENCE_HEADER,
    COUNT_PICTURE,
    SKIP_TO_NEXT_UNIT,
    SEARCH_NEXT_UNIT,
  };

  // One step of ParseFrameSize per state: a step that ends the call returns its result, the
  // others go on in the state they set.
  std::optional<uint32_t> ExpectParseInfo(VC2GetBitBuffer *buffer, uint32_t data_size);
  std::optional<uint32_t> ReadSequenceHeader(VC2GetBitBuffer *buffer);
  void CountPicture();
  void SkipToNextUnit();
  std::optional<uint32_t> SearchNextUnit(const uint8_t *data, uint32_t data_size, VC2GetBitBuffer *buffer);
  uint32_t CompleteFrame(uint32_t frame_size);

 private:
  // Frame-size state
  State mState;
  uint64_t mResumePos;
  ParseInfo mParseInfo;
  std::vector<ParseInfo> mParseInfos;
  uint32_t mPictureCount;
  uint64_t mSearchStart;

  // Whether a unit of an "other" parse code, when first met, came before the frame's pictures
  std::map<uint8_t, bool> mOtherUnitStartsFrame;

  SequenceHeader mSequenceHeader;
  bool mFrameHasSequenceHeader;
  PictureHeader mPictureHeader1;
  PictureHeader mPictureHeader2;
};

}  // namespace kiv

#endif
