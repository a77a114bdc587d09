#include "src/essence_parser/JPEGXSEssenceParser.h"

#include <algorithm>
#include <cstring>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

// The PIH segment after its length field
const uint32_t PIH_SEGMENT_SIZE = 24;

const struct {
  Marker_t code;
  const char *name;
} MARKER_NAMES[] = {
    {JXS_MARKER_NIL, "NIL"},
    {JXS_MARKER_SOC, "SOC: Start of codestream"},
    {JXS_MARKER_EOC, "SOT: End of codestream"},
    {JXS_MARKER_PIH, "PIH: Picture header"},
    {JXS_MARKER_CDT, "CDT: Component table"},
    {JXS_MARKER_WGT, "WGT: Weights table"},
    {JXS_MARKER_COM, "COM: Extension marker"},
    {JXS_MARKER_NLT, "NLT: Nonlinearity marker"},
    {JXS_MARKER_CWD, "CWD: Component dependent wavelet decomposition marker"},
    {JXS_MARKER_CTS, "CTS: Colour transformation specification marker"},
    {JXS_MARKER_CRG, "CRG: Component registration marker"},
    {JXS_MARKER_SLH, "SLH: Slice header"},
    {JXS_MARKER_CAP, "CAP: Capabilities marker"},
};

inline uint16_t get_uint16(const uint8_t *bytes) { return (uint16_t)((bytes[0] << 8) | bytes[1]); }

inline uint32_t get_uint32(const uint8_t *bytes) {
  return ((uint32_t)bytes[0] << 24) | ((uint32_t)bytes[1] << 16) | ((uint32_t)bytes[2] << 8) | bytes[3];
}

}  // namespace

JXSEssenceParser::JXSEssenceParser() {
  mFrameSize = 0;
  mPpih = 0;
  mPlev = 0;
  mWf = 0;
  mHf = 0;
  mNc = 0;
  mCw = 0;
  mHsl = 0;
  mFrameWidth = 0;
  mFrameHeight = 0;
  mMaximumBitRate = 0;
  memset(mBitDepths, 0, sizeof(mBitDepths));
  memset(mSamplingFactors, 0, sizeof(mSamplingFactors));
  mNumComponents = 0;
}

JXSEssenceParser::~JXSEssenceParser() {}

uint32_t JXSEssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  (void)data;
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  return data_size >= 2 ? 0 : ESSENCE_PARSER_NULL_OFFSET;
}

void JXSEssenceParser::ResetParseFrameSize() {}

uint32_t JXSEssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  try {
    ParseFrameInfo(data, data_size);
  } catch (const InsufficientBytes &ex) {
    return ex.required_size != 0 ? ex.required_size : ESSENCE_PARSER_NULL_OFFSET;
  } catch (const InvalidData &) {
    return 0;
  }
  return mFrameSize;
}

void JXSEssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  mFrameSize = 0;
  if (data_size == 0) throw InsufficientBytes();
  // a codestream starts with its SOC marker: anything else is no frame, however long
  if (data[0] != (JXS_MARKER_SOC >> 8) || (data_size >= 2 && data[1] != (JXS_MARKER_SOC & 0xFF))) throw InvalidData();

  const uint8_t *cursor = data;
  const uint8_t *end = data + data_size;
  bool have_soc = false;
  bool have_pih = false;
  bool have_cdt = false;
  bool have_slh = false;
  while (cursor < end && !have_slh) {
    Marker marker;
    try {
      if (GetNextMarker(&cursor, &end, marker) != 1) throw InvalidData();
    } catch (const InsufficientBytes &) {
      // Once the picture header is known the header must lie within the Lcod bytes
      if (have_pih) throw InvalidData();
      throw;
    }

    switch (marker.code) {
      case JXS_MARKER_SOC:
        if (have_soc) throw InvalidData();
        have_soc = true;
        break;
      case JXS_MARKER_EOC:
        // A complete header ends at the first slice header, before any EOC
        throw InvalidData();
      case JXS_MARKER_PIH:
        if (!have_soc || have_pih || marker.size != PIH_SEGMENT_SIZE) throw InvalidData();
        ParsePictureHeader(marker, (uint32_t)(cursor - data), data_size);
        end = data + mFrameSize;
        have_pih = true;
        break;
      case JXS_MARKER_CDT:
        if (!have_pih) throw InvalidData();
        ParseComponentTable(marker);
        have_cdt = true;
        break;
      case JXS_MARKER_SLH:
        have_slh = true;
        break;
      default:
        break;
    }
  }

  if (mFrameSize == 0) throw InsufficientBytes();
  if (!have_soc || !have_pih || !have_cdt || !have_slh) throw InvalidData();

  uint8_t table[4 + 2 * 8];
  uint32_t n = std::min<uint32_t>(mNumComponents, 8);
  table[0] = 0xFF;
  table[1] = 0x13;
  table[2] = 0x00;
  table[3] = (uint8_t)(2 * n + 2);
  for (uint32_t i = 0; i < n; i++) {
    table[4 + 2 * i] = mBitDepths[i];
    table[4 + 2 * i + 1] = mSamplingFactors[i];
  }
  mComponentTable.CopyBytes(table, 4 + 2 * n);
}

int JXSEssenceParser::GetNextMarker(const uint8_t **cursor, const uint8_t **end, Marker &marker) {
  const uint8_t *pos = *cursor;
  if (*end - pos < 2) throw InsufficientBytes();
  if (pos[0] != 0xFF) {
    (*cursor)++;
    return -1;
  }

  marker.code = (Marker_t)(0xFF00 | pos[1]);
  marker.has_segment = false;
  marker.size = 0;
  marker.segment = nullptr;
  pos += 2;
  if (marker.code != JXS_MARKER_SOC && marker.code != JXS_MARKER_EOC && marker.code != JXS_MARKER_SLH) {
    if (*end - pos < 2) throw InsufficientBytes();
    uint32_t length = get_uint16(pos);
    if (length < 2) throw InvalidData();
    pos += 2;
    if ((uint64_t)(*end - pos) < length - 2) throw InsufficientBytes();
    marker.has_segment = true;
    marker.size = length - 2;
    marker.segment = pos;
    pos += marker.size;
  }
  *cursor = pos;
  return 1;
}

const char *JXSEssenceParser::GetMarkerString(Marker_t code) {
  for (size_t i = 0; i < KIV_ARRAY_SIZE(MARKER_NAMES); i++) {
    if (MARKER_NAMES[i].code == code) return MARKER_NAMES[i].name;
  }
  return "Unknown marker code";
}

void JXSEssenceParser::ParsePictureHeader(const Marker &marker, uint32_t header_end, uint32_t data_size) {
  const uint8_t *segment = marker.segment;
  uint32_t lcod = get_uint32(&segment[0]);
  uint16_t hsl = get_uint16(&segment[14]);
  uint8_t nc = segment[16];
  uint8_t ng = segment[17];
  uint8_t ss = segment[18];
  uint8_t nlx = segment[22] >> 4;
  uint8_t nly = segment[22] & 0x0F;
  // Only three-component codestreams with 4 groups and 8 slices per group are accepted, and
  // a codestream cannot end inside its own picture header
  if (hsl == 0 || nc != 3 || ng != 4 || ss != 8 || nlx < 1 || nly > 2 || lcod < header_end) throw InvalidData();
  if (lcod > data_size) throw InsufficientBytes(lcod);

  mFrameSize = lcod;
  mPpih = get_uint16(&segment[4]);
  mPlev = get_uint16(&segment[6]);
  mWf = get_uint16(&segment[8]);
  mHf = get_uint16(&segment[10]);
  mCw = get_uint16(&segment[12]);
  mHsl = hsl;
  mNc = nc;
  mFrameWidth = mWf;
  mFrameHeight = mHf;
}

void JXSEssenceParser::ParseComponentTable(const Marker &marker) {
  // Two bytes per component
  if (marker.size < 2 * (uint32_t)mNc) throw InvalidData();
  mNumComponents = std::min<uint8_t>(mNc, 8);
  for (uint32_t i = 0; i < mNumComponents; i++) {
    mBitDepths[i] = marker.segment[2 * i];
    mSamplingFactors[i] = marker.segment[2 * i + 1];
  }
}
