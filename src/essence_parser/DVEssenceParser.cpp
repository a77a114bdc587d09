#include "src/essence_parser/DVEssenceParser.h"

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

// Positions in the first DIF sequence of a frame
const uint32_t HEADER_ID_BYTE = 0;       // block 0
const uint32_t SEQUENCE_BYTE = 1;        // channel and DIF sequence number
const uint32_t APT_BYTE = 4;             // application id of the track
const uint32_t TF_BYTE = 6;              // transmitting flag in bit 7
const uint32_t SUBCODE_ID_BYTE = 80;     // block 1
const uint32_t VAUX_ID_BYTE = 240;       // block 3
const uint32_t AUDIO_ID_BYTE = 480;      // block 6
const uint32_t VIDEO_ID_BYTE = 1200;     // block 15
const uint32_t VAUX_SOURCE_BYTE = 451;   // 50 Hz flag and STYPE
const uint32_t VAUX_CONTROL_BYTE = 455;  // display mode

const uint8_t STYPE_DV25 = 0x00;
const uint8_t STYPE_DV50 = 0x04;
const uint8_t STYPE_DV100_1080I = 0x14;
const uint8_t STYPE_DV100_720P = 0x18;

// A DIF sequence is the first of a frame when it starts with the header block, has the block
// types at their places, and belongs to the first channel (FSC 0, FSP 1). DV100 720p codes two
// frames per four channels: every second frame starts with the third channel (FSC 0, FSP 0).
bool is_frame_start(const uint8_t *data) {
  uint8_t channel_bits = data[SEQUENCE_BYTE] & 0x0c;
  bool first_channel =
      channel_bits == 0x04 || (channel_bits == 0x00 && (data[VAUX_SOURCE_BYTE] & 0x1f) == STYPE_DV100_720P);
  return data[HEADER_ID_BYTE] <= 0x1f && (data[SUBCODE_ID_BYTE] & 0xe0) == 0x20 &&
         (data[VAUX_ID_BYTE] & 0xe0) == 0x40 && (data[AUDIO_ID_BYTE] & 0xe0) == 0x60 &&
         (data[VIDEO_ID_BYTE] & 0xe0) == 0x80 && (data[TF_BYTE] & 0x80) == 0 && first_channel;
}

// 0 for a kind of DV that is not supported
uint32_t get_frame_size(const uint8_t *data, uint32_t data_size) {
  KIV_ASSERT(data_size >= DV_DIF_SEQUENCE_SIZE);

  bool is_50hz = (data[VAUX_SOURCE_BYTE] & 0x20) != 0;
  switch (data[VAUX_SOURCE_BYTE] & 0x1f) {
    case STYPE_DV25:
      return is_50hz ? 144000 : 120000;
    case STYPE_DV50:
    case STYPE_DV100_720P:
      return is_50hz ? 288000 : 240000;
    case STYPE_DV100_1080I:
      return is_50hz ? 576000 : 480000;
    default:
      return 0;
  }
}

}  // namespace

DVEssenceParser::DVEssenceParser() {
  mEssenceType = UNKNOWN_DV;
  mIs50Hz = false;
  mFrameSize = 0;
  mAspectRatio.numerator = 0;
  mAspectRatio.denominator = 1;
}

uint32_t DVEssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  (void)data;
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  return 0;
}

void DVEssenceParser::ResetParseFrameSize() {}

uint32_t DVEssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  if (data_size < DV_DIF_SEQUENCE_SIZE) return ESSENCE_PARSER_NULL_OFFSET;
  if (!is_frame_start(data)) return 0;
  return get_frame_size(data, data_size);
}

void DVEssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size >= DV_DIF_SEQUENCE_SIZE);

  mIs50Hz = (data[VAUX_SOURCE_BYTE] & 0x20) != 0;
  mFrameSize = get_frame_size(data, data_size);

  switch (data[VAUX_SOURCE_BYTE] & 0x1f) {
    case STYPE_DV25:
      mEssenceType = (data[APT_BYTE] & 0x03) == 0 ? IEC_DV25 : DVBASED_DV25;
      break;
    case STYPE_DV50:
      mEssenceType = DV50;
      break;
    case STYPE_DV100_1080I:
      mEssenceType = DV100_1080I;
      break;
    case STYPE_DV100_720P:
      mEssenceType = DV100_720P;
      break;
    default:
      KIV_CHECK(false);
  }

  switch (data[VAUX_CONTROL_BYTE] & 0x07) {
    case 0:
      mAspectRatio.numerator = 4;
      mAspectRatio.denominator = 3;
      break;
    case 2:
      mAspectRatio.numerator = 16;
      mAspectRatio.denominator = 9;
      break;
    default:
      mAspectRatio.numerator = 0;
      mAspectRatio.denominator = 1;
      break;
  }
}
