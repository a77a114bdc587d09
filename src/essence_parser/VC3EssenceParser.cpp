/*
 * Recognises VC-3 frame headers in a byte buffer and derives the frame's size and picture
 * properties from them. A header test guards the entry points: the start search slides it along
 * the data one byte at a time, while the size and info calls demand that the data begin with a
 * header. The compression id then selects a row of a constant table, which gives either a fixed
 * frame size or the ratio to compute one from the picture dimensions. Size parsing keeps nothing
 * between calls, so a caller short of data calls again with a longer buffer from the same start.
 */
#include "src/essence_parser/VC3EssenceParser.h"

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

// Marks a table value that must come from the frame header or be computed. Code compares against
// it to tell the two kinds of id apart, so a fixed id must not have 0 in these columns.
#define VARIABLE 0

namespace {

// Fixed ids carry 0, 0 as their ratio because get_hr_frame_size, the one place that divides by it,
// refuses them. The bit depth is an upper limit for the depth read from the header.
const CompressionParameters COMPRESSION_PARAMETERS[] = {
    {1235, true, 1920, 1080, 10, 917504, 0, 0},
    {1237, true, 1920, 1080, 8, 606208, 0, 0},
    {1238, true, 1920, 1080, 8, 917504, 0, 0},
    {1241, false, 1920, 1080, 10, 917504, 0, 0},
    {1242, false, 1920, 1080, 8, 606208, 0, 0},
    {1243, false, 1920, 1080, 8, 917504, 0, 0},
    {1244, false, 1440, 1080, 8, 606208, 0, 0},
    {1250, true, 1280, 720, 10, 458752, 0, 0},
    {1251, true, 1280, 720, 8, 458752, 0, 0},
    {1252, true, 1280, 720, 8, 303104, 0, 0},
    {1253, true, 1920, 1080, 8, 188416, 0, 0},
    {1258, true, 960, 720, 8, 212992, 0, 0},
    {1259, true, 1440, 1080, 8, 417792, 0, 0},
    {1260, false, 1440, 1080, 8, 417792, 0, 0},
    {1270, false, VARIABLE, VARIABLE, 12, VARIABLE, 57344, 255},
    {1271, false, VARIABLE, VARIABLE, 12, VARIABLE, 28672, 255},
    {1272, false, VARIABLE, VARIABLE, 8, VARIABLE, 28672, 255},
    {1273, false, VARIABLE, VARIABLE, 8, VARIABLE, 18944, 255},
    {1274, false, VARIABLE, VARIABLE, 8, VARIABLE, 5888, 255},
};

// 1080 lines
const uint32_t MAX_V1_V2_MB_ROWS = 68;

// Big-endian fields of the header, which callers have checked to be present
uint32_t get_field(const uint8_t *data, uint32_t offset, uint8_t size) {
  // The bit reader takes offsets and lengths in bits, so bytes 24 and 25 are read as 16 bits from
  // bit 192.
  return get_bits(data, VC3_MIN_HEADER_SIZE, offset * 8, size * 8);
}

// An unknown id yields the table's length, which callers must test for before indexing.
size_t get_param_index(uint32_t compression_id) {
  size_t i;
  for (i = 0; i < KIV_ARRAY_SIZE(COMPRESSION_PARAMETERS); i++) {
    if (COMPRESSION_PARAMETERS[i].compression_id == compression_id) break;
  }
  return i;
}

// The value at 360 is 4 bytes per macroblock row (the count at 364-365) plus 4. Headers of
// versions 1 and 2 are 640 bytes and code at most 68 rows; a version 3 header is at least 640
// bytes and long enough for its row table, which ends 364 bytes past that value.
bool vc3_is_header(const uint8_t *data, uint32_t data_size) {
  if (data_size < VC3_MIN_HEADER_SIZE) return false;
  uint8_t version = data[4];
  uint8_t picture_kind = data[5];
  if (version < 1 || version > 3 || picture_kind < 1 || picture_kind > 3) return false;

  uint32_t header_size = get_field(data, 0, 4);
  uint32_t mb_rows = 256 * (uint32_t)data[364] + data[365];
  // 68 rows give 4 * 68 + 4 = 276, and 276 + 364 = 640, so a 640-byte header has room for exactly
  // 68 rows. A version 3 header with 69 rows must be at least 644 bytes.
  if (get_field(data, 360, 4) != 4 * mb_rows + 4) return false;
  if (version == 3) return header_size >= VC3_MIN_HEADER_SIZE && header_size >= 4 * mb_rows + 4 + 364;
  return header_size == VC3_MIN_HEADER_SIZE && mb_rows <= MAX_V1_V2_MB_ROWS;
}

uint32_t get_frame_size(const CompressionParameters &cp, const uint8_t *data) {
  if (cp.frame_size != VARIABLE) return cp.frame_size;
  uint32_t height = get_field(data, 24, 2);
  // For picture kinds 2 and 3 the header holds the height of one field, so 540 becomes 1080 and
  // the size covers both fields.
  if (data[5] != 1) height *= 2;
  return get_hr_frame_size(cp, get_field(data, 26, 2), height);
}

}  // namespace

const CompressionParameters *kiv::get_vc3_compression_parameters(uint32_t compression_id) {
  size_t param_index = get_param_index(compression_id);
  if (param_index >= KIV_ARRAY_SIZE(COMPRESSION_PARAMETERS)) return nullptr;
  return &COMPRESSION_PARAMETERS[param_index];
}

uint32_t kiv::get_hr_frame_size(const CompressionParameters &cp, uint32_t w, uint32_t h) {
  KIV_CHECK(cp.frame_size == VARIABLE);
  KIV_CHECK(w > 0 && h > 0);

  // 64 bits: the macroblock count times the numerator passes 32 bits for large pictures
  uint64_t q = (uint64_t)((w + 15) / 16) * ((h + 15) / 16) * cp.size_numerator / cp.size_denominator;
  // Rounds to the nearest multiple of 4096. For id 1271 at 1280 x 720, 80 * 45 = 3600 macroblocks
  // give 404781 bytes, which becomes 99 * 4096 = 405504.
  uint64_t size = (q + 2048) / 4096 * 4096;
  if (size < 8192) size = 8192;
  KIV_CHECK(size < ESSENCE_PARSER_NULL_OFFSET);
  return (uint32_t)size;
}

VC3EssenceParser::VC3EssenceParser() {
  mCompressionId = 0;
  mIsProgressive = false;
  mFrameWidth = 0;
  mFrameHeight = 0;
  mBitDepth = 0;
  mFrameSize = 0;
}

uint32_t VC3EssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  if (data_size == 0) return ESSENCE_PARSER_NULL_OFFSET;
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  // The second field of an interlaced frame (picture kind 3) does not start a frame
  for (uint32_t offset = 0; data_size - offset >= VC3_MIN_HEADER_SIZE; offset++) {
    const uint8_t *header = data + offset;
    if (header[5] != 3 && vc3_is_header(header, data_size - offset)) return offset;
  }
  return ESSENCE_PARSER_NULL_OFFSET;
}

void VC3EssenceParser::ResetParseFrameSize() {}

uint32_t VC3EssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  if (data_size < VC3_MIN_HEADER_SIZE) return ESSENCE_PARSER_NULL_OFFSET;
  KIV_CHECK(vc3_is_header(data, data_size));

  const CompressionParameters *cp = get_vc3_compression_parameters(get_field(data, 40, 4));
  // 0 reports a valid header with an unsupported id, distinct from the null offset, which asks for
  // more data.
  if (!cp) return 0;

  uint32_t frame_size = get_frame_size(*cp, data);
  if (data_size < frame_size) return ESSENCE_PARSER_NULL_OFFSET;
  return frame_size;
}

void VC3EssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  KIV_CHECK(data_size >= VC3_MIN_HEADER_SIZE);
  KIV_CHECK(vc3_is_header(data, data_size));

  mCompressionId = get_field(data, 40, 4);
  size_t param_index = get_param_index(mCompressionId);
  KIV_CHECK(param_index < KIV_ARRAY_SIZE(COMPRESSION_PARAMETERS));
  const CompressionParameters &cp = COMPRESSION_PARAMETERS[param_index];

  // The resolution-independent ids leave the scan to the picture kind of the header
  if (cp.frame_size == VARIABLE)
    mIsProgressive = ((data[5] & 0x03) == 1);
  else
    mIsProgressive = cp.is_progressive;
  mFrameWidth = (uint16_t)get_field(data, 26, 2);
  if (cp.frame_height == VARIABLE) {
    uint32_t frame_height = get_field(data, 24, 2);
    if ((data[5] & 0x03) != 1) frame_height *= 2;
    // Doubling a 16-bit field height can reach 131070, so it is checked before narrowing.
    KIV_CHECK(frame_height <= UINT16_MAX);
    mFrameHeight = (uint16_t)frame_height;
  } else {
    mFrameHeight = cp.frame_height;
  }

  // These are the top three bits of byte 33: 1 means 8-bit samples and 2 means 10-bit, and other
  // values are rejected.
  uint32_t sbd_bits = get_bits(data, data_size, 264, 3);
  KIV_CHECK(sbd_bits == 2 || sbd_bits == 1);
  mBitDepth = (sbd_bits == 1 ? 8 : 10);

  mFrameSize = get_frame_size(cp, data);

  // A fixed id must agree with the header's width. Its height is taken from the table without a
  // comparison.
  KIV_CHECK(cp.frame_width == VARIABLE || mFrameWidth == cp.frame_width);
  KIV_CHECK(mBitDepth >= 8 && mBitDepth <= cp.bit_depth);
}
