/*
 * Splits a VC-2 stream into frames and reads the sequence and picture headers. ParseFrameSize runs
 * a resumable state machine from one parse info to the next and lists the units it passes in
 * mParseInfos. ParseFrameInfo then uses that list to read the picture headers, or builds it first
 * when it is empty. The last sequence header is kept between frames, because its picture coding
 * mode decides whether one or two pictures complete a frame. Bit reads throw when data runs out or
 * a value is invalid, and the header parsers turn that into -1 and 0.
 */
#include "src/essence_parser/VC2EssenceParser.h"

#include <cstring>
#include <optional>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

const uint32_t PARSE_INFO_PREFIX = 0x42424344;  // "BBCD"
const uint8_t SEQUENCE_HEADER_PARSE_CODE = 0x00;
const uint8_t END_OF_SEQUENCE_PARSE_CODE = 0x10;
// A parse code with this bit set is a picture; the two codes above have it clear, so the three
// tests never overlap.
const uint8_t PICTURE_PARSE_CODE_BIT = 0x08;

// Bounds the search for the next unit when a parse info gives no usable next offset, so that
// damaged data ends in an error instead of endless requests for more.
const uint32_t MAX_SEARCH_SIZE = 100000000;

// The table below fills this struct by position, so the order of the fields must match the order
// of the values in its rows.
struct SourceParameters {
  uint32_t frame_width;
  uint32_t frame_height;
  uint8_t color_diff_format_index;
  uint8_t source_sampling;
  uint8_t top_field_first;
  // A rate is kept as a fraction so that 30000/1001 stays exact.
  int32_t frame_rate_numer;
  int32_t frame_rate_denom;
  uint32_t pixel_aspect_ratio_numer;
  uint32_t pixel_aspect_ratio_denom;
  // The clean area lies inside the frame: the 720x480 row has a clean width of 704 and a left
  // offset of 8, which leaves 8 samples on each side.
  uint32_t clean_width;
  uint32_t clean_height;
  uint32_t left_offset;
  uint32_t top_offset;
  uint32_t luma_offset;
  // The excursion is the span of the signal above its offset, and the bit depth is derived from it
  // in SetCodingParameters.
  uint32_t luma_excursion;
  uint32_t color_diff_offset;
  uint32_t color_diff_excursion;
  uint8_t color_primaries;
  uint8_t color_matrix;
  uint8_t transfer_function;
};

// By base video format
const SourceParameters DEFAULT_SOURCE_PARAMETERS[] = {
    {640, 480, 2, 0, 0, 24000, 1001, 1, 1, 640, 480, 0, 0, 0, 255, 128, 255, 0, 0, 0},
    {176, 120, 2, 0, 0, 15000, 1001, 10, 11, 176, 120, 0, 0, 0, 255, 128, 255, 1, 1, 0},
    {176, 144, 2, 0, 1, 25, 2, 12, 11, 176, 144, 0, 0, 0, 255, 128, 255, 2, 1, 0},
    {352, 240, 2, 0, 0, 15000, 1001, 10, 11, 352, 240, 0, 0, 0, 255, 128, 255, 1, 1, 0},
    {352, 288, 2, 0, 1, 25, 2, 12, 11, 352, 288, 0, 0, 0, 255, 128, 255, 2, 1, 0},
    {704, 480, 2, 0, 0, 15000, 1001, 10, 11, 704, 480, 0, 0, 0, 255, 128, 255, 1, 1, 0},
    {704, 576, 2, 0, 1, 25, 2, 12, 11, 704, 576, 0, 0, 0, 255, 128, 255, 2, 1, 0},
    {720, 480, 1, 1, 0, 30000, 1001, 10, 11, 704, 480, 8, 0, 64, 876, 512, 896, 1, 1, 0},
    {720, 576, 1, 1, 1, 25, 1, 12, 11, 704, 576, 8, 0, 64, 876, 512, 896, 2, 1, 0},
    {1280, 720, 1, 0, 1, 60000, 1001, 1, 1, 1280, 720, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {1280, 720, 1, 0, 1, 50, 1, 1, 1, 1280, 720, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {1920, 1080, 1, 1, 1, 30000, 1001, 1, 1, 1920, 1080, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {1920, 1080, 1, 1, 1, 25, 1, 1, 1, 1920, 1080, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {1920, 1080, 1, 0, 1, 60000, 1001, 1, 1, 1920, 1080, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {1920, 1080, 1, 0, 1, 50, 1, 1, 1, 1920, 1080, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {2048, 1080, 0, 0, 1, 24, 1, 1, 1, 2048, 1080, 0, 0, 256, 3504, 2048, 3584, 3, 3, 3},
    {4096, 2160, 0, 0, 1, 24, 1, 1, 1, 4096, 2160, 0, 0, 256, 3504, 2048, 3584, 3, 3, 3},
    {3840, 2160, 1, 0, 1, 60000, 1001, 1, 1, 3840, 2160, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {3840, 2160, 1, 0, 1, 50, 1, 1, 1, 3840, 2160, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {7680, 4320, 1, 0, 1, 60000, 1001, 1, 1, 7680, 4320, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {7680, 4320, 1, 0, 1, 50, 1, 1, 1, 7680, 4320, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {1920, 1080, 1, 0, 1, 24000, 1001, 1, 1, 1920, 1080, 0, 0, 64, 876, 512, 896, 0, 0, 0},
    {720, 486, 1, 1, 0, 30000, 1001, 10, 11, 720, 486, 0, 0, 64, 876, 512, 896, 0, 0, 0},
};

// Index 1 onwards; index 0 is coded in the stream
const mxfRational PRESET_FRAME_RATE[] = {
    {24000, 1001}, {24, 1}, {25, 1},       {30000, 1001}, {30, 1}, {50, 1},
    {60000, 1001}, {60, 1}, {15000, 1001}, {25, 2},       {48, 1},
};

// Coded index 1 selects the first row, as index 0 means that the ratio itself follows in the
// stream.
const struct {
  uint32_t numer;
  uint32_t denom;
} PRESET_PIXEL_ASPECT_RATIO[] = {
    {1, 1}, {10, 11}, {12, 11}, {40, 33}, {16, 11}, {4, 3},
};

// Coded index 1 selects the first row here too; index 0 means that the four values follow in the
// stream.
const struct {
  uint32_t luma_offset;
  uint32_t luma_excursion;
  uint32_t color_diff_offset;
  uint32_t color_diff_excursion;
} PRESET_SIGNAL_RANGE[] = {
    {0, 255, 128, 255},
    {16, 219, 128, 224},
    {64, 876, 512, 896},
    {256, 3504, 2048, 3584},
};

// Index 0 onwards
const struct {
  uint8_t color_primaries;
  uint8_t color_matrix;
  uint8_t transfer_function;
} PRESET_COLOR_SPEC[] = {
    {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {0, 0, 0}, {3, 2, 3},
};

// The highest index accepted for each of the three colour components when they are coded one by
// one.
const uint64_t MAX_COLOR_SPEC_COMPONENT_INDEX = 3;
const uint64_t MAX_WAVELET_INDEX = 6;

// The smallest d with 2^d at least n
uint8_t intlog2(uint64_t n) {
  // Stops at 64 because a shift of a 64-bit value by 64 is undefined. Both 0 and 1 give 0, 256
  // gives 8 and 257 gives 9.
  uint8_t d = 0;
  while (d < 64 && (1ULL << d) < n) d++;
  return d;
}

// The bits needed for the values 0 to excursion: 255 gives 8, 876 gives 10 and 3504 gives 12. The
// largest uint64 is handled apart because adding 1 would wrap to 0 and give a depth of 0.
uint8_t excursion_depth(uint64_t excursion) { return excursion == UINT64_MAX ? 64 : intlog2(excursion + 1); }

// The parse parameters are small numbers; larger values are not a sequence header
uint8_t get_uint8_value(VC2GetBitBuffer *buffer) {
  // The range is checked before the cast, since 256 would otherwise be stored as 0. InvalidData
  // makes ParseSequenceHeader return 0.
  uint64_t value = buffer->GetUInt();
  if (value > UINT8_MAX) throw InvalidData();
  return (uint8_t)value;
}

}  // namespace

VC2GetBitBuffer::VC2GetBitBuffer(const uint8_t *data, uint32_t size) : mBuffer(data, size) {}

// Rounds the position up to a whole byte: bit 9 moves to 16, while bit 8 stays where it is.
void VC2GetBitBuffer::ByteAlign() { mBuffer.SetBitPos((mBuffer.GetBitPos() + 7) & ~(uint64_t)7); }

uint8_t VC2GetBitBuffer::GetBit() {
  uint8_t value;
  // Running out of bits is thrown rather than returned, so that the nested readers need no checks;
  // the parse methods catch it and return -1, which tells their callers to supply more data.
  if (!mBuffer.GetBits(1, &value)) throw BitReadError();
  return value;
}

bool VC2GetBitBuffer::GetBool() { return GetBit() != 0; }

// Reads from the current bit position, without the alignment that GetUIntLit does.
uint8_t VC2GetBitBuffer::GetByte() {
  uint8_t value;
  if (!mBuffer.GetBits(8, &value)) throw BitReadError();
  return value;
}

// Reads a big-endian literal of up to 8 bytes, first skipping what is left of a started byte.
uint64_t VC2GetBitBuffer::GetUIntLit(uint8_t num_bytes) {
  KIV_ASSERT(num_bytes <= 8);
  ByteAlign();
  uint64_t value;
  if (!mBuffer.GetBits(num_bytes * 8, &value)) throw BitReadError();
  return value;
}

// Reads an interleaved exp-Golomb code: each 0 bit is followed by one data bit, and a 1 bit ends
// the number. The value starts as 1 and the result is one less, so the bits 1 give 0, 001 give 1
// and 011 give 2.
uint64_t VC2GetBitBuffer::GetUInt() {
  uint64_t value = 1;
  while (!GetBit()) {
    // With the top bit already set, the next shift would lose it, so a longer code is rejected as
    // invalid. This also ends the loop on a long run of zero bits.
    if (value >> 63) throw InvalidData();
    value = (value << 1) | GetBit();
  }
  return value - 1;
}

VC2EssenceParser::VC2EssenceParser() {
  ResetParseFrameSize();
  // A zeroed header has picture coding mode 0, so one picture completes a frame until a sequence
  // header is read or set.
  memset(&mSequenceHeader, 0, sizeof(mSequenceHeader));
  ResetFrameInfo();
}

VC2EssenceParser::~VC2EssenceParser() {}

// Tests only the start of the data and does not search forward. Data too short for a whole parse
// info gives the null offset as well, and the state of a running ParseFrameSize is not touched.
uint32_t VC2EssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  VC2GetBitBuffer buffer(data, data_size);
  ParseInfo parse_info;
  return ParseParseInfo(&buffer, &parse_info) == 1 ? 0 : ESSENCE_PARSER_NULL_OFFSET;
}

// Leaves mSequenceHeader and mOtherUnitStartsFrame alone, because later frames may lack a sequence
// header and what was learnt about other units holds for the whole stream.
void VC2EssenceParser::ResetParseFrameSize() {
  mState = EXPECT_PARSE_INFO;
  mResumePos = 0;
  memset(&mParseInfo, 0, sizeof(mParseInfo));
  mParseInfos.clear();
  mPictureCount = 0;
  mSearchStart = 0;
}

// Returns the frame size, 0 when the data is no valid frame, or the null offset when more data is
// needed. In the last case the caller must call again with the same frame start and a longer
// buffer, because the saved positions count from the start of data.
uint32_t VC2EssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  // A size equal to the null offset could not be told from the request for more data.
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  // Position 0 marks a new frame. The reset waits until this call so that the unit list of the
  // previous frame stays available to ParseFrameInfo.
  if (mResumePos == 0) ResetParseFrameSize();
  if (mResumePos >= data_size) return ESSENCE_PARSER_NULL_OFFSET;

  VC2GetBitBuffer buffer(data, data_size);
  // Each state either sets a result or moves to another state, so one call goes as far as the data
  // allows.
  while (true) {
    std::optional<uint32_t> frame_size;
    switch (mState) {
      case EXPECT_PARSE_INFO:
        frame_size = ExpectParseInfo(&buffer, data_size);
        break;
      case READ_SEQUENCE_HEADER:
        frame_size = ReadSequenceHeader(&buffer);
        break;
      case COUNT_PICTURE:
        CountPicture();
        break;
      case SKIP_TO_NEXT_UNIT:
        SkipToNextUnit();
        break;
      case SEARCH_NEXT_UNIT:
        frame_size = SearchNextUnit(data, data_size, &buffer);
        break;
    }
    // This tests whether there is a result, not its value: a result of 0 also leaves the loop, as
    // a failure.
    if (frame_size) return *frame_size;
  }
}

// A frame's end is usually known only from the unit that starts the next one, so each parse info
// is first checked against the pictures counted so far. The unit that ends a frame this way is not
// added to mParseInfos, which then lists this frame's units only.
std::optional<uint32_t> VC2EssenceParser::ExpectParseInfo(VC2GetBitBuffer *buffer, uint32_t data_size) {
  bool field_coding = mSequenceHeader.picture_coding_mode == 1;
  // With field coding a frame takes two pictures, so a unit between the two fields never ends it.
  bool complete = mPictureCount >= (field_coding ? 2u : 1u);

  // A unit's offset may lead beyond the data held so far. This check must come before the cast to
  // 32 bits below.
  if (mResumePos >= data_size) return ESSENCE_PARSER_NULL_OFFSET;
  buffer->SetPos((uint32_t)mResumePos);
  ParseInfo parse_info;
  int result = ParseParseInfo(buffer, &parse_info);
  if (result < 0) return ESSENCE_PARSER_NULL_OFFSET;
  if (result == 0) {
    log_warn("Failed to parse Parse Info\n");
    mResumePos = 0;
    return 0;
  }

  mParseInfo = parse_info;
  if (parse_info.parse_code == SEQUENCE_HEADER_PARSE_CODE) {
    if (complete) return CompleteFrame(parse_info.position);
    mParseInfos.push_back(parse_info);
    mResumePos = (uint64_t)parse_info.position + VC2_PARSE_INFO_SIZE;
    mState = READ_SEQUENCE_HEADER;
  } else if (parse_info.parse_code & PICTURE_PARSE_CODE_BIT) {
    if (complete) return CompleteFrame(parse_info.position);
    mParseInfos.push_back(parse_info);
    mState = COUNT_PICTURE;
  } else if (parse_info.parse_code == END_OF_SEQUENCE_PARSE_CODE) {
    mParseInfos.push_back(parse_info);
    // The end of sequence belongs to the frame it closes, so its parse info is counted in the
    // size.
    return CompleteFrame(parse_info.position + VC2_PARSE_INFO_SIZE);
  } else {
    // For other units, the place where a code is first seen decides whether it starts a frame, and
    // the answer is kept for that code. With one picture per frame, a code first met before the
    // picture later ends a complete frame, while one first met after the picture stays with the
    // frame before it.
    auto other = mOtherUnitStartsFrame.find(parse_info.parse_code);
    if (other == mOtherUnitStartsFrame.end()) {
      bool before_pictures = mPictureCount == 0 || (mPictureCount == 1 && field_coding);
      other = mOtherUnitStartsFrame.emplace(parse_info.parse_code, before_pictures).first;
    }
    if (other->second && complete) return CompleteFrame(parse_info.position);
    mParseInfos.push_back(parse_info);
    mState = SKIP_TO_NEXT_UNIT;
  }
  return std::nullopt;
}

std::optional<uint32_t> VC2EssenceParser::ReadSequenceHeader(VC2GetBitBuffer *buffer) {
  buffer->SetPos((uint32_t)mResumePos);
  SequenceHeader sequence_header;
  int result = ParseSequenceHeader(buffer, &sequence_header);
  // State and position are unchanged here, so the next call reads the header again from its first
  // byte.
  if (result < 0) return ESSENCE_PARSER_NULL_OFFSET;
  if (result == 0) {
    log_warn("Failed to parse Sequence Header\n");
    mResumePos = 0;
    return 0;
  }
  mSequenceHeader = sequence_header;
  // The unit may hold more than the header itself; its next parse offset says where
  // the next unit starts
  uint64_t header_end = mResumePos + (uint32_t)result;
  // With the parse info at 0 and a 10-byte header at 13, the header ends at 23. A next offset of
  // 40 moves on to 40, while an offset of 0 falls back to 23, so the position never goes back into
  // the header.
  uint64_t next_unit = (uint64_t)mParseInfo.position + mParseInfo.next_parse_offset;
  mResumePos = next_unit >= header_end ? next_unit : header_end;
  mState = EXPECT_PARSE_INFO;
  return std::nullopt;
}

void VC2EssenceParser::CountPicture() {
  // Counted only after ExpectParseInfo has made its check, so that a picture starting the next
  // frame isn't added to this one.
  mPictureCount++;
  mState = SKIP_TO_NEXT_UNIT;
}

void VC2EssenceParser::SkipToNextUnit() {
  // An offset smaller than a parse info would point into the unit's own parse info, and 0 would
  // repeat the same unit for ever, so the next unit is searched for instead.
  if (mParseInfo.next_parse_offset >= VC2_PARSE_INFO_SIZE) {
    mResumePos = (uint64_t)mParseInfo.position + mParseInfo.next_parse_offset;
    mState = EXPECT_PARSE_INFO;
  } else {
    // The start is kept apart from mResumePos because the search limit must not move when the
    // search resumes with more data.
    mSearchStart = (uint64_t)mParseInfo.position + VC2_PARSE_INFO_SIZE;
    mResumePos = mSearchStart;
    mState = SEARCH_NEXT_UNIT;
  }
}

std::optional<uint32_t> VC2EssenceParser::SearchNextUnit(const uint8_t *data, uint32_t data_size,
                                                         VC2GetBitBuffer *buffer) {
  // Candidates are accepted when their previous parse offset points back at the unit
  static const uint8_t prefix[4] = {0x42, 0x42, 0x43, 0x44};
  // The 3 extra bytes let a prefix that starts just before the limit be matched in full.
  uint64_t search_limit = mSearchStart + MAX_SEARCH_SIZE;
  uint64_t search_end = data_size < search_limit + 3 ? data_size : search_limit + 3;
  while (mResumePos + 4 <= search_end) {
    const uint8_t *match = (const uint8_t *)memmem(data + mResumePos, search_end - mResumePos, prefix, sizeof(prefix));
    if (!match) {
      // Keeps the last 3 bytes, which may be the start of a prefix: with 1000 bytes of data the
      // search resumes at 997. When the search limit set the end, this position equals the limit
      // and the check after the loop fails the frame.
      mResumePos = search_end - 3;
      break;
    }
    uint32_t candidate = (uint32_t)(match - data);
    if ((uint64_t)candidate + VC2_PARSE_INFO_SIZE > data_size) {
      // The prefix is there but its parse info is cut off, so the same candidate is tried again
      // with more data.
      mResumePos = candidate;
      return ESSENCE_PARSER_NULL_OFFSET;
    }
    buffer->SetPos(candidate);
    ParseInfo parse_info;
    // Picture data can hold the prefix bytes by chance. For a unit at 100, a candidate at 5100 is
    // accepted only if its previous offset is 5000.
    if (ParseParseInfo(buffer, &parse_info) == 1 && parse_info.prev_parse_offset == candidate - mParseInfo.position) {
      mResumePos = candidate;
      mState = EXPECT_PARSE_INFO;
      return std::nullopt;
    }
    // Moves on by one byte only, so that a prefix starting inside the rejected candidate is still
    // found.
    mResumePos = (uint64_t)candidate + 1;
  }
  if (mResumePos >= search_limit) {
    log_warn("Failed to find next parse info within maximum %u bytes\n", MAX_SEARCH_SIZE);
    mResumePos = 0;
    return 0;
  }
  return ESSENCE_PARSER_NULL_OFFSET;
}

uint32_t VC2EssenceParser::CompleteFrame(uint32_t frame_size) {
  uint32_t required = mSequenceHeader.picture_coding_mode == 1 ? 2 : 1;
  // Makes the next ParseFrameSize start a new frame, after a failure too; mParseInfos is left for
  // ParseFrameInfo.
  mResumePos = 0;
  if (mPictureCount < required) {
    log_warn("Missing Picture data unit(s)\n");
    return 0;
  }
  return frame_size;
}

// Expects the data of the frame that ParseFrameSize last measured, as the unit positions in
// mParseInfos are used on it. Without such a list the frame is parsed here first.
void VC2EssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  ResetFrameInfo();
  if (mParseInfos.empty()) {
    ResetParseFrameSize();
    uint32_t frame_size = ParseFrameSize(data, data_size);
    // A later ParseFrameSize starts afresh, whatever this one left
    mResumePos = 0;
    // The null offset is accepted: a buffer holding exactly one frame often has no following unit
    // to show its end, and the units found are already listed.
    if (frame_size == 0) KIV_THROW("Invalid VC-2 frame");
    if (frame_size != ESSENCE_PARSER_NULL_OFFSET && frame_size < data_size) {
      log_warn("VC-2 frame size %u is larger than size %u determined by parsing\n", data_size, frame_size);
    }
  }

  uint32_t picture_count = 0;
  for (const ParseInfo &parse_info : mParseInfos) {
    if (parse_info.parse_code == SEQUENCE_HEADER_PARSE_CODE) {
      mFrameHasSequenceHeader = true;
    } else if (parse_info.parse_code & PICTURE_PARSE_CODE_BIT) {
      int result = -1;
      // The second picture and any later one go to the second header, so a later one overwrites
      // it.
      PictureHeader *picture_header = picture_count == 0 ? &mPictureHeader1 : &mPictureHeader2;
      uint64_t header_pos = (uint64_t)parse_info.position + VC2_PARSE_INFO_SIZE;
      // A parse info can be the last thing in the data; result then stays -1 and is reported as
      // insufficient data.
      if (header_pos < data_size)
        result = ParsePictureHeader(data + header_pos, data_size - (uint32_t)header_pos, picture_header);
      if (result < 0) KIV_THROW("Insufficient data for Picture Header");
      if (result == 0) KIV_THROW("Invalid Picture Header data");
      picture_count++;
    }
  }
  if (picture_count == 0) KIV_THROW("No Picture data units in VC-2 frame");
  // ParseFrameSize may have set the count before; from here on it is the number of picture headers
  // read, which GetPictureHeader2 relies on.
  mPictureCount = picture_count;
}

void VC2EssenceParser::ResetFrameInfo() {
  // This count is shared with ParseFrameSize, so resetting the frame info in the middle of a frame
  // would lose the pictures counted so far.
  mPictureCount = 0;
  mFrameHasSequenceHeader = false;
  memset(&mPictureHeader1, 0, sizeof(mPictureHeader1));
  memset(&mPictureHeader2, 0, sizeof(mPictureHeader2));
}

void VC2EssenceParser::ResetFrameParse() {
  ResetParseFrameSize();
  ResetFrameInfo();
}

// Returns 1 on success, 0 for a wrong prefix and -1 when data runs out. It reads 4 + 1 + 4 + 4
// bytes, and parse_info is complete only when 1 is returned.
int VC2EssenceParser::ParseParseInfo(VC2GetBitBuffer *buffer, ParseInfo *parse_info) {
  try {
    buffer->ByteAlign();
    parse_info->position = buffer->GetPos();
    uint32_t prefix = (uint32_t)buffer->GetUIntLit(4);
    if (prefix != PARSE_INFO_PREFIX) {
      log_warn("Invalid Parse Info prefix 0x%08x\n", prefix);
      return 0;
    }
    parse_info->parse_code = (uint8_t)buffer->GetUIntLit(1);
    parse_info->next_parse_offset = (uint32_t)buffer->GetUIntLit(4);
    parse_info->prev_parse_offset = (uint32_t)buffer->GetUIntLit(4);
    return 1;
  } catch (const BitReadError &) {
    return -1;
  }
}

// Returns the header's size in bytes, 0 when it is invalid or -1 when data runs out. The output
// may be partly filled on failure, which is why ReadSequenceHeader parses into a local copy.
int VC2EssenceParser::ParseSequenceHeader(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  try {
    memset(sequence_header, 0, sizeof(*sequence_header));
    buffer->ByteAlign();
    uint64_t start_bit_pos = buffer->GetBitPos();

    sequence_header->major_version = get_uint8_value(buffer);
    sequence_header->minor_version = get_uint8_value(buffer);
    sequence_header->profile = get_uint8_value(buffer);
    sequence_header->level = get_uint8_value(buffer);

    uint64_t base_video_format = buffer->GetUInt();
    // The index is checked at full width before it is narrowed, as it selects a row of the
    // defaults table.
    if (base_video_format >= KIV_ARRAY_SIZE(DEFAULT_SOURCE_PARAMETERS)) {
      log_warn("Unknown base video format index %llu\n", (unsigned long long)base_video_format);
      return 0;
    }
    sequence_header->base_video_format = (uint8_t)base_video_format;

    if (!ParseSourceParameters(buffer, sequence_header)) return 0;

    uint64_t picture_coding_mode = buffer->GetUInt();
    if (picture_coding_mode >= 2) {
      log_warn("Unknown picture coding mode %llu\n", (unsigned long long)picture_coding_mode);
      return 0;
    }
    sequence_header->picture_coding_mode = (uint8_t)picture_coding_mode;

    // Must come last, since the sizes and depths depend on the source parameters and on the coding
    // mode just read.
    SetCodingParameters(sequence_header);

    // A started last byte counts
    return (int)((buffer->GetBitPos() - start_bit_pos + 7) / 8);
  } catch (const BitReadError &) {
    return -1;
  } catch (const InvalidData &) {
    return 0;
  }
}

int VC2EssenceParser::ParseSequenceHeader(const uint8_t *data, uint32_t size, SequenceHeader *sequence_header) {
  VC2GetBitBuffer buffer(data, size);
  return ParseSequenceHeader(&buffer, sequence_header);
}

// Reads only the picture number and the wavelet index after it, and returns 1, 0 or -1 as
// ParseParseInfo does.
int VC2EssenceParser::ParsePictureHeader(VC2GetBitBuffer *buffer, PictureHeader *picture_header) {
  try {
    buffer->ByteAlign();
    picture_header->picture_number = (uint32_t)buffer->GetUIntLit(4);
    buffer->ByteAlign();
    uint64_t wavelet_index = buffer->GetUInt();
    if (wavelet_index > MAX_WAVELET_INDEX) {
      log_warn("Unknown wavelet filter index %llu\n", (unsigned long long)wavelet_index);
      return 0;
    }
    picture_header->wavelet_index = (uint8_t)wavelet_index;
    return 1;
  } catch (const BitReadError &) {
    return -1;
  } catch (const InvalidData &) {
    return 0;
  }
}

int VC2EssenceParser::ParsePictureHeader(const uint8_t *data, uint32_t size, PictureHeader *picture_header) {
  VC2GetBitBuffer buffer(data, size);
  return ParsePictureHeader(&buffer, picture_header);
}

namespace {

typedef VC2EssenceParser::SequenceHeader SequenceHeader;

// Fills in the defaults before any override is read, so a field whose flag is clear keeps the
// value of its base format. The field order has no reader among the overrides and always comes
// from here.
void set_default_source_parameters(const SourceParameters &defaults, SequenceHeader *sequence_header) {
  sequence_header->frame_width = defaults.frame_width;
  sequence_header->frame_height = defaults.frame_height;
  sequence_header->color_diff_format_index = defaults.color_diff_format_index;
  sequence_header->source_sampling = defaults.source_sampling;
  sequence_header->top_field_first = defaults.top_field_first;
  sequence_header->frame_rate_numer = defaults.frame_rate_numer;
  sequence_header->frame_rate_denom = defaults.frame_rate_denom;
  sequence_header->pixel_aspect_ratio_numer = defaults.pixel_aspect_ratio_numer;
  sequence_header->pixel_aspect_ratio_denom = defaults.pixel_aspect_ratio_denom;
  sequence_header->clean_width = defaults.clean_width;
  sequence_header->clean_height = defaults.clean_height;
  sequence_header->left_offset = defaults.left_offset;
  sequence_header->top_offset = defaults.top_offset;
  sequence_header->luma_offset = defaults.luma_offset;
  sequence_header->luma_excursion = defaults.luma_excursion;
  sequence_header->color_diff_offset = defaults.color_diff_offset;
  sequence_header->color_diff_excursion = defaults.color_diff_excursion;
  sequence_header->color_primaries = defaults.color_primaries;
  sequence_header->color_matrix = defaults.color_matrix;
  sequence_header->transfer_function = defaults.transfer_function;
}

// The readers of the overrides below follow their flag bit; false after a warning.

bool read_color_diff_format(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  uint64_t index = buffer->GetUInt();
  if (index > 2) {
    log_warn("Unknown color diff format index %llu\n", (unsigned long long)index);
    return false;
  }
  sequence_header->color_diff_format_index = (uint8_t)index;
  return true;
}

bool read_scan_format(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  uint64_t source_sampling = buffer->GetUInt();
  if (source_sampling > 1) {
    log_warn("Unknown source sampling index %llu\n", (unsigned long long)source_sampling);
    return false;
  }
  sequence_header->source_sampling = (uint8_t)source_sampling;
  return true;
}

bool read_frame_rate(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  uint64_t index = buffer->GetUInt();
  if (index == 0) {
    uint64_t numer = buffer->GetUInt();
    uint64_t denom = buffer->GetUInt();
    // Both are checked as uint64 before the cast, since the header keeps them as int32. Unlike an
    // unknown index, this is thrown with KIV_THROW instead of returning false.
    if (numer > INT32_MAX || denom > INT32_MAX) {
      KIV_THROW("VC-2 frame rate %llu/%llu is too large for int32", (unsigned long long)numer,
                (unsigned long long)denom);
    }
    sequence_header->frame_rate_numer = (int32_t)numer;
    sequence_header->frame_rate_denom = (int32_t)denom;
  } else if (index <= KIV_ARRAY_SIZE(PRESET_FRAME_RATE)) {
    // Index 0 is taken by the coded rate, so index 1 is the first row, 24000/1001, and index 11 is
    // the last, 48/1.
    sequence_header->frame_rate_numer = PRESET_FRAME_RATE[index - 1].numerator;
    sequence_header->frame_rate_denom = PRESET_FRAME_RATE[index - 1].denominator;
  } else {
    log_warn("Unknown frame rate index %llu\n", (unsigned long long)index);
    return false;
  }
  return true;
}

bool read_pixel_aspect_ratio(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  uint64_t index = buffer->GetUInt();
  if (index == 0) {
    sequence_header->pixel_aspect_ratio_numer = buffer->GetUInt();
    sequence_header->pixel_aspect_ratio_denom = buffer->GetUInt();
  } else if (index <= KIV_ARRAY_SIZE(PRESET_PIXEL_ASPECT_RATIO)) {
    sequence_header->pixel_aspect_ratio_numer = PRESET_PIXEL_ASPECT_RATIO[index - 1].numer;
    sequence_header->pixel_aspect_ratio_denom = PRESET_PIXEL_ASPECT_RATIO[index - 1].denom;
  } else {
    log_warn("Unknown pixel aspect ratio index %llu\n", (unsigned long long)index);
    return false;
  }
  return true;
}

bool read_signal_range(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  uint64_t index = buffer->GetUInt();
  if (index == 0) {
    sequence_header->luma_offset = buffer->GetUInt();
    sequence_header->luma_excursion = buffer->GetUInt();
    sequence_header->color_diff_offset = buffer->GetUInt();
    sequence_header->color_diff_excursion = buffer->GetUInt();
  } else if (index <= KIV_ARRAY_SIZE(PRESET_SIGNAL_RANGE)) {
    sequence_header->luma_offset = PRESET_SIGNAL_RANGE[index - 1].luma_offset;
    sequence_header->luma_excursion = PRESET_SIGNAL_RANGE[index - 1].luma_excursion;
    sequence_header->color_diff_offset = PRESET_SIGNAL_RANGE[index - 1].color_diff_offset;
    sequence_header->color_diff_excursion = PRESET_SIGNAL_RANGE[index - 1].color_diff_excursion;
  } else {
    log_warn("Unknown signal range index %llu\n", (unsigned long long)index);
    return false;
  }
  return true;
}

// One component of a custom colour set-up (color_spec), behind its own flag bit; name is the component's name
// in the warning.
bool read_color_spec_component(VC2GetBitBuffer *buffer, const char *name, uint8_t *component) {
  // A clear flag is no failure: the component keeps the value that the preset gave it.
  if (!buffer->GetBool()) return true;
  uint64_t value = buffer->GetUInt();
  if (value > MAX_COLOR_SPEC_COMPONENT_INDEX) {
    log_warn("Unknown %s index %llu\n", name, (unsigned long long)value);
    return false;
  }
  *component = (uint8_t)value;
  return true;
}

bool read_color_spec(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  uint64_t index = buffer->GetUInt();
  if (index >= KIV_ARRAY_SIZE(PRESET_COLOR_SPEC)) {
    log_warn("Unknown color spec index %llu\n", (unsigned long long)index);
    return false;
  }
  sequence_header->color_primaries = PRESET_COLOR_SPEC[index].color_primaries;
  sequence_header->color_matrix = PRESET_COLOR_SPEC[index].color_matrix;
  sequence_header->transfer_function = PRESET_COLOR_SPEC[index].transfer_function;
  // Only index 0 is followed by separate components. Index 3 has the same preset values but ends
  // here.
  if (index != 0) return true;
  return read_color_spec_component(buffer, "color primaries", &sequence_header->color_primaries) &&
         read_color_spec_component(buffer, "color matrix", &sequence_header->color_matrix) &&
         read_color_spec_component(buffer, "transfer function", &sequence_header->transfer_function);
}

}  // namespace

// Applies the overrides in stream order. Each group has its own flag bit, and the order of the
// tests must not change, because every read moves the position for the next one.
bool VC2EssenceParser::ParseSourceParameters(VC2GetBitBuffer *buffer, SequenceHeader *sequence_header) {
  KIV_ASSERT(sequence_header->base_video_format < KIV_ARRAY_SIZE(DEFAULT_SOURCE_PARAMETERS));
  set_default_source_parameters(DEFAULT_SOURCE_PARAMETERS[sequence_header->base_video_format], sequence_header);

  if (buffer->GetBool()) {
    sequence_header->frame_width = buffer->GetUInt();
    sequence_header->frame_height = buffer->GetUInt();
  }
  // The reader runs only when the flag is set; otherwise no further bits are used for this group.
  if (buffer->GetBool() && !read_color_diff_format(buffer, sequence_header)) return false;
  if (buffer->GetBool() && !read_scan_format(buffer, sequence_header)) return false;
  if (buffer->GetBool() && !read_frame_rate(buffer, sequence_header)) return false;
  if (buffer->GetBool() && !read_pixel_aspect_ratio(buffer, sequence_header)) return false;
  if (buffer->GetBool()) {
    sequence_header->clean_width = buffer->GetUInt();
    sequence_header->clean_height = buffer->GetUInt();
    sequence_header->left_offset = buffer->GetUInt();
    sequence_header->top_offset = buffer->GetUInt();
  }
  if (buffer->GetBool() && !read_signal_range(buffer, sequence_header)) return false;
  if (buffer->GetBool() && !read_color_spec(buffer, sequence_header)) return false;
  return true;
}

// Derives the size of a coded picture, which is a field when the coding mode is 1. For 1920x1080
// with colour format 1 coded as fields, luma is 1920x540 and colour difference 960x540.
void VC2EssenceParser::SetCodingParameters(SequenceHeader *sequence_header) {
  sequence_header->luma_width = sequence_header->frame_width;
  sequence_header->luma_height = sequence_header->frame_height;
  sequence_header->color_diff_width = sequence_header->frame_width;
  sequence_header->color_diff_height = sequence_header->frame_height;
  if (sequence_header->color_diff_format_index == 1 || sequence_header->color_diff_format_index == 2)
    sequence_header->color_diff_width /= 2;
  if (sequence_header->color_diff_format_index == 2) sequence_header->color_diff_height /= 2;
  // The coding mode decides this, not source_sampling: interlaced video may still be coded as
  // whole frames.
  if (sequence_header->picture_coding_mode == 1) {
    sequence_header->luma_height /= 2;
    sequence_header->color_diff_height /= 2;
  }
  sequence_header->luma_depth = excursion_depth(sequence_header->luma_excursion);
  sequence_header->color_diff_depth = excursion_depth(sequence_header->color_diff_excursion);
}

// Lets parsing begin with frames that carry no sequence header; the coding mode set here decides
// how many pictures they need.
void VC2EssenceParser::SetSequenceHeader(const SequenceHeader *sequence_header) { mSequenceHeader = *sequence_header; }

// Call this after ParseFrameInfo, which fills the header; null means that the frame has a single
// picture.
const VC2EssenceParser::PictureHeader *VC2EssenceParser::GetPictureHeader2() const {
  return mPictureCount >= 2 ? &mPictureHeader2 : nullptr;
}

// Uses the last sequence header parsed or set, which may come from an earlier frame.
mxfRational VC2EssenceParser::GetFrameRate() const {
  mxfRational rate = {mSequenceHeader.frame_rate_numer, mSequenceHeader.frame_rate_denom};
  return normalize_rate(rate);
}
