#include "src/essence_parser/FrameStartCheck.h"

#include <algorithm>
#include <cstring>

#include "src/essence_parser/DVEssenceParser.h"
#include "src/essence_parser/VC3EssenceParser.h"

using namespace kiv;

namespace {

// The first bytes of a VC-3 header: its size and version
const uint32_t VC3_PREFIX_SIZE = 5;
const uint32_t VC3_COMPRESSION_ID_OFFSET = 40;
// A sequence header with both quantiser matrices, its extensions, user data and a GOP header lie
// well within this before the picture header
const uint32_t D10_PICTURE_SEARCH_SIZE = 4096;

const uint8_t SEQUENCE_HEADER_CODE[4] = {0x00, 0x00, 0x01, 0xB3};
const uint8_t PICTURE_START_CODE[4] = {0x00, 0x00, 0x01, 0x00};

uint32_t get_be32(const uint8_t *data) {
  return ((uint32_t)data[0] << 24) | ((uint32_t)data[1] << 16) | ((uint32_t)data[2] << 8) | data[3];
}

bool starts_with(const uint8_t *data, uint32_t size, const uint8_t *prefix, uint32_t prefix_size) {
  return memcmp(data, prefix, std::min(size, prefix_size)) == 0;
}

}  // namespace

bool DVFrameStartCheck::IsFrameStart(const uint8_t *data, uint32_t size) {
  // less than the first DIF sequence: the header block's section type only
  if (size < DV_DIF_SEQUENCE_SIZE) return size == 0 || data[0] <= 0x1f;
  DVEssenceParser dv;
  uint32_t frame_size = dv.ParseFrameSize(data, size);
  if (frame_size == 0) return false;
  if (mFrameSize == 0) mFrameSize = frame_size;
  return frame_size == mFrameSize;
}

bool VC3FrameStartCheck::IsFrameStart(const uint8_t *data, uint32_t size) {
  if (mPrefix.empty()) {
    if (size < VC3_MIN_HEADER_SIZE) return false;
    VC3EssenceParser vc3;
    if (vc3.ParseFrameStart(data, size) != 0) return false;
    mPrefix.assign(data, data + VC3_PREFIX_SIZE);
    mCompressionId = get_be32(data + VC3_COMPRESSION_ID_OFFSET);
    return true;
  }
  if (!starts_with(data, size, mPrefix.data(), VC3_PREFIX_SIZE)) return false;
  return size < VC3_COMPRESSION_ID_OFFSET + 4 || get_be32(data + VC3_COMPRESSION_ID_OFFSET) == mCompressionId;
}

bool D10PictureCheck::IsFrameStart(const uint8_t *data, uint32_t size) {
  mRefusal = nullptr;
  const uint8_t *end = data + std::min(size, D10_PICTURE_SEARCH_SIZE);
  const uint8_t *picture = std::search(data, end, PICTURE_START_CODE, PICTURE_START_CODE + sizeof(PICTURE_START_CODE));
  // the picture coding type follows the 10 bits of the temporal reference
  if (end - picture < 6) return true;
  uint8_t picture_coding_type = (picture[5] >> 3) & 0x07;
  if (picture_coding_type == 2)
    mRefusal = "a P picture, and D-10 frames are intra (I) pictures only";
  else if (picture_coding_type == 3)
    mRefusal = "a B picture, and D-10 frames are intra (I) pictures only";
  return mRefusal == nullptr;
}

bool D10FrameStartCheck::IsFrameStart(const uint8_t *data, uint32_t size) {
  if (!D10PictureCheck::IsFrameStart(data, size)) return false;
  if (!starts_with(data, size, SEQUENCE_HEADER_CODE, sizeof(SEQUENCE_HEADER_CODE))) return false;
  if (size <= sizeof(SEQUENCE_HEADER_CODE)) return true;
  const uint8_t *end = data + std::min(size, D10_PICTURE_SEARCH_SIZE);
  if (std::search(data + sizeof(SEQUENCE_HEADER_CODE), end, PICTURE_START_CODE,
                  PICTURE_START_CODE + sizeof(PICTURE_START_CODE)) != end)
    return true;
  // a frame that the data ends inside is judged by its start
  return size < D10_PICTURE_SEARCH_SIZE;
}

bool AVCIFrameStartCheck::IsFrameStart(const uint8_t *data, uint32_t size) {
  // a zero byte ahead of the first start code makes it the four-byte access unit start
  uint32_t header = size >= 4 && data[0] == 0x00 && data[1] == 0x00 && data[2] == 0x00 ? 4 : 3;
  static const uint8_t START_CODE[4] = {0x00, 0x00, 0x00, 0x01};
  if (!starts_with(data, size, START_CODE + (4 - header), header)) return false;
  if (size <= header) return true;
  uint8_t nal_header = data[header];
  uint8_t nal_unit_type = nal_header & 0x1f;
  // an access unit starts with its delimiter, a parameter set, SEI or the first slice
  return (nal_header & 0x80) == 0 && (nal_unit_type == 9 || nal_unit_type == 7 || nal_unit_type == 8 ||
                                      nal_unit_type == 6 || nal_unit_type == 5 || nal_unit_type == 1);
}
