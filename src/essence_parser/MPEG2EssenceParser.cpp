/*
 * Finds frame boundaries in an MPEG-2 elementary stream and decodes the header fields of a frame,
 * two jobs that share no state. The boundary scan keeps an offset and three flags between calls,
 * so a caller can pass the same frame start again with more data until the size is known. The
 * header pass starts by clearing the per-frame values, then hands each start code it recognises to
 * the method for that header. Sequence values survive from frame to frame, because not every frame
 * repeats its sequence header.
 */
#include "src/essence_parser/MPEG2EssenceParser.h"

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

// Extension identifiers, held in the first four bits after an extension start code.
const uint32_t SEQUENCE_EXTENSION_ID = 1;
const uint32_t SEQUENCE_DISPLAY_EXTENSION_ID = 2;
const uint32_t PICTURE_CODING_EXTENSION_ID = 8;

// frame_rate_code 1 to 8
const mxfRational FRAME_RATES[] = {
    {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1},
};

// The three codes that can open a frame. Slice and extension codes lie inside one and never mark a
// boundary.
inline bool is_frame_start_code(uint8_t code) {
  return code == MPEG2_PICTURE_START_CODE || code == MPEG2_SEQUENCE_HEADER_CODE || code == MPEG2_GROUP_START_CODE;
}

// The next start code at or after offset whose value byte lies in the data, or
// ESSENCE_PARSER_NULL_OFFSET. A prefix without its value byte ends the data: any later one would too.
inline uint32_t next_start_code(const uint8_t *data, uint32_t size, uint32_t offset) {
  uint32_t prefix = find_start_code_prefix(data, size, offset);
  return prefix != ESSENCE_PARSER_NULL_OFFSET && prefix + 3 < size ? prefix : ESSENCE_PARSER_NULL_OFFSET;
}

}  // namespace

MPEG2EssenceParser::MPEG2EssenceParser() {
  // The two resets cover the scan state and the per-frame values; the assignments after them cover
  // what has to outlive a frame, which neither reset touches.
  ResetParseFrameSize();
  ClearFrameValues();

  mHorizontalSize = 0;
  mVerticalSize = 0;
  mHaveKnownAspectRatio = false;
  mAspectRatio = {0, 1};
  mHaveKnownFrameRate = false;
  mFrameRate = {0, 1};
  mSequenceFrameRate = {0, 1};
  mBitRate = 0;
  mProfileAndLevel = 0;
  mIsProgressive = false;
  mChromaFormat = 0;
  mLowDelay = false;
  mVideoFormat = 0;
  mColorPrimaries = 0;
  mTransferCharacteristics = 0;
  mMatrixCoefficients = 0;
  mDisplayHorizontalSize = 0;
  mDisplayVerticalSize = 0;
  mClosedGOP = false;
}

MPEG2EssenceParser::~MPEG2EssenceParser() {}

// Returns the offset of the first prefix byte, not of the value byte, so the frame can be cut
// there. The scan state of ParseFrameSize is not involved.
uint32_t MPEG2EssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  for (uint32_t code = next_start_code(data, data_size, 0); code != ESSENCE_PARSER_NULL_OFFSET;
       code = next_start_code(data, data_size, code + 1)) {
    if (is_frame_start_code(data[code + 3])) return code;
  }
  return ESSENCE_PARSER_NULL_OFFSET;
}

// Has to run before a different frame is measured. ParseFrameSize does it itself once it returns a
// size or 0, but not while the size is still unknown.
void MPEG2EssenceParser::ResetParseFrameSize() {
  mOffset = 0;
  mSequenceHeader = false;
  mGOPHeader = false;
  mPicture = false;
}

// Returns the frame's size, 0 when the data does not start with a frame, or
// ESSENCE_PARSER_NULL_OFFSET when the next frame's start has not been seen. In the last case the
// next call must pass the same bytes with more appended; the check on mOffset rejects data that
// shrank.
uint32_t MPEG2EssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  KIV_CHECK(mOffset <= data_size);

  // Without new bytes there is nothing to scan, and fewer than four cannot hold a start code.
  if (mOffset == data_size || data_size < 4) return ESSENCE_PARSER_NULL_OFFSET;

  // Notes a frame start code; true when the frame already holds what the code starts, so that
  // the code begins the next frame.
  auto ends_frame = [this](uint8_t code) {
    // Within a frame the order is sequence header, GOP header, picture. A code that repeats a step
    // or goes back begins the next frame: after sequence, GOP and picture, another GOP code
    // returns true, while a picture code straight after a GOP header does not.
    switch (code) {
      case MPEG2_PICTURE_START_CODE:
        if (mPicture) return true;
        mPicture = true;
        break;
      case MPEG2_SEQUENCE_HEADER_CODE:
        if (mSequenceHeader || mGOPHeader || mPicture) return true;
        mSequenceHeader = true;
        break;
      case MPEG2_GROUP_START_CODE:
        if (mGOPHeader || mPicture) return true;
        mGOPHeader = true;
        break;
      default:
        break;
    }
    return false;
  };

  if (mOffset == 0) {
    if (data[0] != 0x00 || data[1] != 0x00 || data[2] != 0x01 || !is_frame_start_code(data[3])) {
      // The data does not begin with a frame
      ResetParseFrameSize();
      return 0;
    }
    // All flags are clear here, so this only records the first code and its result can be dropped.
    ends_frame(data[3]);
    // The search below then starts at byte 1 and does not meet the frame's own start code again,
    // which would end the frame at size 0.
    mOffset = 4;
  }

  // A start code that ends at mOffset or later may begin up to three bytes before it
  for (uint32_t code = next_start_code(data, data_size, mOffset - 3); code != ESSENCE_PARSER_NULL_OFFSET;
       code = next_start_code(data, data_size, code + 1)) {
    if (ends_frame(data[code + 3])) {
      ResetParseFrameSize();
      return code;
    }
  }

  // With 100 bytes, a prefix at 97 lacks its value byte and is not reported; the next call
  // searches from 97 and finds it. One at 96 was complete and is not met twice, which matters
  // because a picture code counted twice would end the frame.
  mOffset = data_size;
  return ESSENCE_PARSER_NULL_OFFSET;
}

void MPEG2EssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  ParseHeaders(data, data_size, false);
}

void MPEG2EssenceParser::ParseFrameAllInfo(const uint8_t *data, uint32_t data_size) {
  ParseHeaders(data, data_size, true);
}

void MPEG2EssenceParser::ParseHeaders(const uint8_t *data, uint32_t data_size, bool all_info) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  // Clearing first makes a header that this frame lacks read as absent rather than as left over
  // from the previous frame.
  ClearFrameValues();

  for (uint32_t code = next_start_code(data, data_size, 0); code != ESSENCE_PARSER_NULL_OFFSET;
       code = next_start_code(data, data_size, code + 1)) {
    // The header's fields start after the code; a header cut off by the end of the data
    // fails the bit reader's size check
    uint8_t value = data[code + 3];
    // The value byte is known to lie in the data, so this points at most one past the end, with a
    // header_size of 0. The size runs to the end of the data, not to the next start code.
    const uint8_t *header = &data[code + 4];
    uint32_t header_size = data_size - (code + 4);
    if (value == MPEG2_SEQUENCE_HEADER_CODE) {
      mHaveSequenceHeader = true;
      ParseSequenceHeader(header, header_size);
    } else if (value == MPEG2_EXTENSION_START_CODE) {
      uint32_t id = get_bits(header, header_size, 0, 4);
      if (id == SEQUENCE_EXTENSION_ID) {
        ParseSequenceExtension(header, header_size);
        // The extension's values are taken in both modes, since they complete the size and rates,
        // but the flag is set only by ParseFrameAllInfo.
        if (all_info) mHaveSequenceExtension = true;
      } else if (all_info && id == SEQUENCE_DISPLAY_EXTENSION_ID) {
        ParseDisplayExtension(header, header_size);
      } else if (all_info && id == PICTURE_CODING_EXTENSION_ID) {
        ParsePictureCodingExtension(header, header_size);
      }
    } else if (value == MPEG2_GROUP_START_CODE) {
      mHaveGOPHeader = true;
      ParseGOPHeader(header, header_size);
    } else if (value == MPEG2_PICTURE_START_CODE) {
      ParsePictureHeader(header, header_size);
      // The picture coding extension follows the picture header, so only the full pass goes on.
      if (!all_info) break;
    } else if (all_info && value >= MPEG2_FIRST_SLICE_START_CODE && value <= MPEG2_LAST_SLICE_START_CODE) {
      // Slices hold the coded picture, so no more headers are expected and the rest need not be
      // scanned.
      break;
    }
  }
}

// The values of one frame; the sequence values stay until the next sequence header
void MPEG2EssenceParser::ClearFrameValues() {
  mHaveSequenceHeader = false;
  mHaveSequenceExtension = false;
  mHaveDisplayExtension = false;
  mHavePictureCodingExtension = false;
  mHaveColorDescription = false;
  mHaveGOPHeader = false;
  mFrameType = UNKNOWN_FRAME_TYPE;
  mTemporalReference = 0;
  // Lies outside the 16-bit range of a real delay, 0 to 65535.
  mVBVDelay = -1;
  mTopFieldFirst = false;
}

void MPEG2EssenceParser::ParseSequenceHeader(const uint8_t *data, uint32_t size) {
  // Every field is read before a member changes, so a cut-off header does not mix old and new
  // values. Bytes 2D 02 40 33 give 0x2D0 = 720 by 0x240 = 576, aspect ratio code 3 (16/9) and
  // frame rate code 3 (25/1).
  uint32_t horizontal_size = get_bits(data, size, 0, 12);
  uint32_t vertical_size = get_bits(data, size, 12, 12);
  uint32_t aspect_ratio_code = get_bits(data, size, 24, 4);
  uint32_t frame_rate_code = get_bits(data, size, 28, 4);
  uint32_t bit_rate_value = get_bits(data, size, 32, 18);

  mHorizontalSize = horizontal_size;
  mVerticalSize = vertical_size;

  mHaveKnownAspectRatio = true;
  switch (aspect_ratio_code) {
    case 2:
      mAspectRatio = {4, 3};
      break;
    case 3:
      mAspectRatio = {16, 9};
      break;
    case 4:
      mAspectRatio = {221, 100};
      break;
    default:
      // Code 1 (square samples) gives no display aspect ratio
      mHaveKnownAspectRatio = false;
      mAspectRatio = {0, 1};
      break;
  }

  if (frame_rate_code >= 1 && frame_rate_code <= 8) {
    mHaveKnownFrameRate = true;
    mSequenceFrameRate = FRAME_RATES[frame_rate_code - 1];
  } else {
    mHaveKnownFrameRate = false;
    mSequenceFrameRate = {0, 1};
  }
  // Stands as the frame rate unless a sequence extension scales it.
  mFrameRate = mSequenceFrameRate;

  mBitRate = bit_rate_value;
}

void MPEG2EssenceParser::ParseSequenceExtension(const uint8_t *data, uint32_t size) {
  // Offsets count from the identifier, so the fields start at bit 4. Bits 31 to 39, a marker and
  // the buffer size extension, are skipped.
  uint32_t profile_and_level = get_bits(data, size, 4, 8);
  uint32_t progressive = get_bits(data, size, 12, 1);
  uint32_t chroma_format = get_bits(data, size, 13, 2);
  uint32_t horizontal_size_ext = get_bits(data, size, 15, 2);
  uint32_t vertical_size_ext = get_bits(data, size, 17, 2);
  uint32_t bit_rate_ext = get_bits(data, size, 19, 12);
  uint32_t low_delay = get_bits(data, size, 40, 1);
  uint32_t frame_rate_ext_n = get_bits(data, size, 41, 2);
  uint32_t frame_rate_ext_d = get_bits(data, size, 43, 5);

  mProfileAndLevel = (uint8_t)profile_and_level;
  mIsProgressive = progressive != 0;
  switch (chroma_format) {
    case 1:
      mChromaFormat = 420;
      break;
    case 2:
      mChromaFormat = 422;
      break;
    case 3:
      mChromaFormat = 444;
      break;
    default:
      mChromaFormat = 0;
      break;
  }
  // Extensions without a new sequence header extend that header's values, never the values an
  // earlier extension already extended (a rate would double with every frame)
  mHorizontalSize = (mHorizontalSize & 0xFFF) | horizontal_size_ext << 12;
  // The header carries the low 12 bits and the extension the two above them: 224 with an extension
  // of 1 gives 224 + 4096 = 4320.
  mVerticalSize = (mVerticalSize & 0xFFF) | vertical_size_ext << 12;
  mBitRate = (mBitRate & 0x3FFFF) | bit_rate_ext << 18;
  mLowDelay = low_delay != 0;
  // An unknown rate stays 0/1. Otherwise 25/1 with extension values 1 and 0 becomes 50/1; the
  // result is not reduced to lowest terms.
  if (mHaveKnownFrameRate) {
    mFrameRate.numerator = mSequenceFrameRate.numerator * ((int32_t)frame_rate_ext_n + 1);
    mFrameRate.denominator = mSequenceFrameRate.denominator * ((int32_t)frame_rate_ext_d + 1);
  }
}

void MPEG2EssenceParser::ParseDisplayExtension(const uint8_t *data, uint32_t size) {
  uint32_t video_format = get_bits(data, size, 4, 3);
  bool color_description = get_bits(data, size, 7, 1) != 0;
  uint32_t display_offset = 8;
  if (color_description) {
    mColorPrimaries = (uint8_t)get_bits(data, size, 8, 8);
    mTransferCharacteristics = (uint8_t)get_bits(data, size, 16, 8);
    mMatrixCoefficients = (uint8_t)get_bits(data, size, 24, 8);
    // The three optional bytes push the display sizes from bit 8 to bit 32. Without them the
    // colour members keep their earlier values, and mHaveColorDescription tells the difference.
    display_offset = 32;
  }
  // A marker bit lies between the two sizes
  mDisplayHorizontalSize = get_bits(data, size, display_offset, 14);
  mDisplayVerticalSize = get_bits(data, size, display_offset + 15, 14);
  mVideoFormat = (uint8_t)video_format;
  mHaveColorDescription = color_description;
  // Set last, so it holds only when every field could be read.
  mHaveDisplayExtension = true;
}

void MPEG2EssenceParser::ParseGOPHeader(const uint8_t *data, uint32_t size) {
  // The 25 bits before this flag are the time code. The value stays until the next GOP header.
  mClosedGOP = get_bits(data, size, 25, 1) != 0;
}

void MPEG2EssenceParser::ParsePictureHeader(const uint8_t *data, uint32_t size) {
  uint32_t temporal_reference = get_bits(data, size, 0, 10);
  uint32_t picture_coding_type = get_bits(data, size, 10, 3);
  uint32_t vbv_delay = get_bits(data, size, 13, 16);

  mTemporalReference = temporal_reference;
  switch (picture_coding_type) {
    case 1:
      mFrameType = I_FRAME;
      break;
    case 2:
      mFrameType = P_FRAME;
      break;
    case 3:
      mFrameType = B_FRAME;
      break;
    default:
      mFrameType = UNKNOWN_FRAME_TYPE;
      break;
  }
  mVBVDelay = (int32_t)vbv_delay;
}

void MPEG2EssenceParser::ParsePictureCodingExtension(const uint8_t *data, uint32_t size) {
  // The identifier, four 4-bit f_codes, the DC precision and the picture structure take up the
  // first 24 bits.
  mTopFieldFirst = get_bits(data, size, 24, 1) != 0;
  mHavePictureCodingExtension = true;
}
