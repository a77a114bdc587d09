/*
 * Walks the markers of a JPEG 2000 codestream to find where a frame ends and to collect its coding
 * parameters. ParseFrameInfo does the walk: it reads the header segments and jumps over tile data
 * by the length in the SOT segment, by the TLM lists or, failing both, by a search for the EOC
 * marker. It reports trouble by exceptions, which ParseFrameSize turns into return values, so a
 * caller can retry with more data. The getters and GuessRGBALayout interpret what the last parse
 * stored.
 */
#include "src/essence_parser/JPEG2000EssenceParser.h"

#include <cstring>

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

const uint16_t SOC_MARKER = 0xFF4F;
const uint16_t SIZ_MARKER = 0xFF51;
const uint16_t COD_MARKER = 0xFF52;
const uint16_t TLM_MARKER = 0xFF55;
const uint16_t QCD_MARKER = 0xFF5C;
const uint16_t SOT_MARKER = 0xFF90;
const uint16_t EPH_MARKER = 0xFF92;
const uint16_t SOD_MARKER = 0xFF93;
const uint16_t EOC_MARKER = 0xFFD9;

// Segment lengths, the length field included
const uint32_t MIN_SIZ_LENGTH = 38;  // without the component triplets
// The length field (2), Scod (1), progression order (1), layers (2), component transformation (1)
// and five single-byte values; precinct sizes may follow.
const uint32_t MIN_COD_LENGTH = 12;
const uint32_t MIN_QCD_LENGTH = 3;
const uint32_t MIN_SOT_LENGTH = 8;  // Isot and Psot
const uint32_t MIN_TLM_LENGTH = 4;

// The SOT and SOD markers and the SOT segment
const uint32_t MIN_PSOT = 14;

// Clears a flag when the scope ends, however it ends.
class FlagScope {
 public:
  // Nothing restores an earlier value, so scopes over the same flag must not nest.
  explicit FlagScope(bool *flag) : mFlag(flag) { *mFlag = true; }
  ~FlagScope() { *mFlag = false; }

 private:
  bool *mFlag;
};

}  // namespace

J2CEssenceParser::J2CEssenceParser() {
  ClearValues();
  mTilePartLengthsDirty = false;
  mTilePartCount = 0;
  mTilePartStart = 0;
  mPsot = 0;
  mInParseFrameSize = false;
  mHaveEOCSearch = false;
  mEOCSearchStart = 0;
  mEOCSearchEnd = 0;
}

J2CEssenceParser::~J2CEssenceParser() {}

// Takes the frame to start at offset 0 once two bytes, the size of a marker, are there. The SOC
// marker itself is checked by ParseFrameSize.
uint32_t J2CEssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  (void)data;
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  return data_size >= 2 ? 0 : ESSENCE_PARSER_NULL_OFFSET;
}

void J2CEssenceParser::ResetParseFrameSize() {
  // Every ParseFrameSize parses from the start; only the EOC search hint belongs to one frame
  mHaveEOCSearch = false;
}

// Returns the frame's size, ESSENCE_PARSER_NULL_OFFSET when more data is needed, or 0 when the
// data is no valid codestream. The parse starts over on each call, with only the EOC search
// carried on.
uint32_t J2CEssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  // The flag allows FindEOC to use and leave its search hint; a direct ParseFrameInfo call does
  // neither.
  FlagScope in_parse_frame_size(&mInParseFrameSize);
  try {
    ParseFrameInfo(data, data_size);
  } catch (const InsufficientBytes &) {
    return ESSENCE_PARSER_NULL_OFFSET;
  } catch (const InvalidData &) {
    return 0;
  }
  return mFrameSize;
}

void J2CEssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);

  // Values of the previous frame must go first, since optional ones such as mPrecinctSizes are
  // assigned only when their segment holds them.
  ClearValues();
  mTLM.clear();
  mTilePartLengths.clear();
  mTilePartLengthsDirty = false;
  mTilePartCount = 0;
  mTilePartStart = 0;
  mPsot = 0;
  bool in_main_header = true;
  bool in_tile_part_header = false;

  ByteBuffer buffer(data, data_size, true);
  uint16_t marker = buffer.GetUInt16();
  if (marker != SOC_MARKER) throw InvalidData();

  while (true) {
    uint32_t marker_pos = buffer.GetPos();
    marker = buffer.GetUInt16();
    // Every segment and every skipped tile-part is followed by a marker
    if ((marker & 0xFF00) != 0xFF00 || marker == SOC_MARKER) throw InvalidData();

    if (marker == EOC_MARKER) {
      // The position is already past the EOC marker, so the size includes it.
      mFrameSize = buffer.GetPos();
      return;
    }
    if (marker == SOD_MARKER) {
      // SOD is accepted only after an SOT segment, which supplied the mPsot and mTilePartStart
      // that SkipTilePart needs.
      if (!in_tile_part_header) throw InvalidData();
      in_tile_part_header = false;
      SkipTilePart(buffer, data);
      // Counted after the skip, because SkipTilePart uses the count as the index of the current
      // tile-part.
      mTilePartCount++;
      continue;
    }
    // These markers have no length field, so reading one would consume the next marker.
    if (IsMarkerOnly(marker)) continue;

    uint32_t length = buffer.GetUInt16();
    // The length counts its own two bytes, which are already read; a smaller value would wrap
    // around in the subtraction below.
    if (length < 2) throw InvalidData();
    // Bounds the segment's payload. Segments that are ignored or read in part rely on this scope
    // to bring the buffer to the next marker.
    ByteBufferLengthContext segment(buffer, length - 2);
    switch (marker) {
      case SIZ_MARKER:
        ParseSIZ(buffer, length);
        break;
      case COD_MARKER:
        // A tile-part's own coding style applies to that tile only, not to the codestream
        if (in_main_header) ParseCOD(buffer, length);
        break;
      case TLM_MARKER:
        ParseTLM(buffer, length);
        break;
      case QCD_MARKER:
        if (in_main_header) ParseQCD(buffer, length);
        break;
      case SOT_MARKER:
        if (length < MIN_SOT_LENGTH) throw InvalidData();
        // Psot is counted from the first byte of the SOT marker, not from the end of its segment.
        mTilePartStart = marker_pos;
        buffer.Skip(2);  // Isot
        mPsot = buffer.GetUInt32();
        // 0: the tile-part runs to the end of the codestream
        if (mPsot > 0 && mPsot < MIN_PSOT) throw InvalidData();
        // Stays false for the rest of the codestream, so later COD and QCD segments cannot replace
        // the main header's values.
        in_main_header = false;
        in_tile_part_header = true;
        break;
      default:
        break;
    }
  }
}

bool J2CEssenceParser::IsMarkerOnly(uint16_t marker) {
  return (marker >= 0xFF30 && marker <= 0xFF3F) || marker == SOC_MARKER || marker == EPH_MARKER ||
         marker == SOD_MARKER || marker == EOC_MARKER;
}

// Splits mRsiz together with GetMainLevel and GetSubLevel. Outside the special ranges the high
// byte is the profile, the low four bits the main level and the four above them the sub-level:
// 0x0436 gives 4, 6 and 3.
uint16_t J2CEssenceParser::GetProfile() const {
  if (mRsiz < 0x0008) return mRsiz;
  if (mRsiz <= 0x000F) return 0;
  // This range and the next map to 0x10 and 0x20, not to the 1 and 2 that the general shift would
  // give.
  if (mRsiz >= 0x0100 && mRsiz <= 0x010F) return 0x10;
  if (mRsiz >= 0x0200 && mRsiz <= 0x020F) return 0x20;
  if (mRsiz >= 0x0300 && mRsiz <= 0x0307) return mRsiz;
  return mRsiz >> 8;
}

uint8_t J2CEssenceParser::GetMainLevel() const {
  // 255 stands for no level here and in GetSubLevel.
  if (mRsiz < 0x0008) return 255;
  // In this range the level follows from the lowest bit: 0x0306 gives 6 and 0x0307 gives 7.
  if (mRsiz >= 0x0300 && mRsiz <= 0x0307) return (mRsiz & 0x01) ? 7 : 6;
  return mRsiz & 0x0F;
}

uint8_t J2CEssenceParser::GetSubLevel() const {
  if (mRsiz <= 0x000F || (mRsiz >= 0x0100 && mRsiz <= 0x010F) || (mRsiz >= 0x0200 && mRsiz <= 0x020F) ||
      (mRsiz >= 0x0300 && mRsiz <= 0x0307)) {
    return 255;
  }
  return (mRsiz >> 4) & 0x0F;
}

bool J2CEssenceParser::GetCompSigned(size_t index) const { return (mComponentSizings.at(index).Ssiz & 0x80) != 0; }

// Ssiz holds the sign in its top bit and the depth less one below it: 0x89 is a signed component
// of 10 bits. An index past the components throws from at().
uint8_t J2CEssenceParser::GetCompBitDepth(size_t index) const { return (mComponentSizings.at(index).Ssiz & 0x7F) + 1; }

// Chooses RGB or YUV from the caller's hints, is_cdci taking precedence, and without a hint from
// the component transformation: 1 means RGB, 0 means YUV, and other values are refused. On false
// the layout is left untouched.
bool J2CEssenceParser::GuessRGBALayout(bool is_cdci, bool is_rgba, bool pad_to_byte, mxfRGBALayout *layout) const {
  if (mCsiz != 3 || mComponentSizings.size() != 3) return false;
  // Unsigned, at most 32 bits
  for (const mxfJ2KComponentSizing &sizing : mComponentSizings) {
    // One comparison covers both conditions: a sign bit makes Ssiz at least 128, and 31 stands for
    // a depth of 32.
    if (sizing.Ssiz > 31) return false;
  }

  uint8_t codes[3];
  if (!is_cdci && (is_rgba || mMultipleComponentTransformation == 1)) {
    for (const mxfJ2KComponentSizing &sizing : mComponentSizings) {
      // RGB needs all three components at full resolution.
      if (sizing.XRsiz != 1 || sizing.YRsiz != 1) return false;
    }
    codes[0] = 'R';
    codes[1] = 'G';
    codes[2] = 'B';
  } else if (!is_cdci && mMultipleComponentTransformation != 0) {
    return false;
  } else {
    if (mComponentSizings[0].XRsiz != 1 || mComponentSizings[0].YRsiz != 1) return false;
    for (size_t i = 1; i < 3; i++) {
      const mxfJ2KComponentSizing &sizing = mComponentSizings[i];
      // The second and third components may be halved in either direction, as in 4:2:2 or 4:2:0.
      if ((sizing.XRsiz != 1 && sizing.XRsiz != 2) || (sizing.YRsiz != 1 && sizing.YRsiz != 2)) return false;
    }
    codes[0] = 'Y';
    codes[1] = 'U';
    codes[2] = 'V';
  }

  // Zeroing leaves the entries after the last component with code 0 and depth 0.
  memset(layout, 0, sizeof(*layout));
  uint32_t total_depth = 0;
  for (size_t i = 0; i < 3; i++) {
    layout->components[i].code = codes[i];
    layout->components[i].depth = GetCompBitDepth(i);
    total_depth += layout->components[i].depth;
  }
  if (pad_to_byte && (total_depth % 8) != 0) {
    layout->components[3].code = 'F';
    // Three components of 10 bits make 30, so 2 bits of fill complete the fourth byte; three of 8
    // bits need none.
    layout->components[3].depth = (uint8_t)(8 - total_depth % 8);
  }
  return true;
}

// Resets only the values read from the headers and the frame size. The tile-part state is reset by
// ParseFrameInfo itself, and the EOC hint must survive from one ParseFrameSize call to the next.
void J2CEssenceParser::ClearValues() {
  mFrameSize = 0;
  mRsiz = 0;
  mXsiz = 0;
  mYsiz = 0;
  mXOsiz = 0;
  mYOsiz = 0;
  mXTsiz = 0;
  mYTsiz = 0;
  mXTOsiz = 0;
  mYTOsiz = 0;
  mCsiz = 0;
  mComponentSizings.clear();
  mScod = 0;
  mProgressionOrder = 0;
  mNumberOfLayers = 0;
  mMultipleComponentTransformation = 0;
  mNumberOfDecompositionLevels = 0;
  mCodeBlockWidthExponent = 0;
  mCodeBlockHeightExponent = 0;
  mCodeBlockStyle = 0;
  mWaveletTransformation = 0;
  mPrecinctSizes.clear();
  mSqcd = 0;
  mSPqcd.clear();
}

void J2CEssenceParser::ParseSIZ(ByteBuffer &buffer, uint32_t length) {
  if (length < MIN_SIZ_LENGTH) throw InvalidData();
  mRsiz = buffer.GetUInt16();
  mXsiz = buffer.GetUInt32();
  mYsiz = buffer.GetUInt32();
  mXOsiz = buffer.GetUInt32();
  mYOsiz = buffer.GetUInt32();
  mXTsiz = buffer.GetUInt32();
  mYTsiz = buffer.GetUInt32();
  mXTOsiz = buffer.GetUInt32();
  mYTOsiz = buffer.GetUInt32();
  // Each component takes three bytes, so three components need a length of at least 38 + 9 = 47.
  mCsiz = buffer.GetUInt16();
  // The component triplets must lie within the segment
  if (mCsiz == 0 || MIN_SIZ_LENGTH + 3 * (uint32_t)mCsiz > length) throw InvalidData();
  mComponentSizings.resize(mCsiz);
  for (mxfJ2KComponentSizing &sizing : mComponentSizings) {
    sizing.Ssiz = buffer.GetUInt8();
    sizing.XRsiz = buffer.GetUInt8();
    sizing.YRsiz = buffer.GetUInt8();
  }
}

void J2CEssenceParser::ParseCOD(ByteBuffer &buffer, uint32_t length) {
  if (length < MIN_COD_LENGTH) throw InvalidData();
  mScod = buffer.GetUInt8();
  mProgressionOrder = buffer.GetUInt8();
  mNumberOfLayers = buffer.GetUInt16();
  mMultipleComponentTransformation = buffer.GetUInt8();
  mNumberOfDecompositionLevels = buffer.GetUInt8();
  mCodeBlockWidthExponent = buffer.GetUInt8();
  mCodeBlockHeightExponent = buffer.GetUInt8();
  mCodeBlockStyle = buffer.GetUInt8();
  mWaveletTransformation = buffer.GetUInt8();
  if (length > MIN_COD_LENGTH) mPrecinctSizes = buffer.GetBytes(length - MIN_COD_LENGTH);
}

void J2CEssenceParser::ParseQCD(ByteBuffer &buffer, uint32_t length) {
  if (length < MIN_QCD_LENGTH) throw InvalidData();
  mSqcd = buffer.GetUInt8();
  // Kept as raw bytes; their layout depends on the quantisation style in mSqcd.
  if (length > MIN_QCD_LENGTH) mSPqcd = buffer.GetBytes(length - MIN_QCD_LENGTH);
}

void J2CEssenceParser::ParseTLM(ByteBuffer &buffer, uint32_t length) {
  if (length < MIN_TLM_LENGTH) throw InvalidData();
  uint8_t ztlm = buffer.GetUInt8();
  uint8_t stlm = buffer.GetUInt8();
  // st is the number of bytes of the tile index in each entry, and sp tells whether the length
  // takes four bytes or two. An stlm of 0x50 gives st 1 and sp 1, so entries are 5 bytes and a
  // segment length of 14 holds two.
  uint32_t st = (stlm >> 4) & 0x03;
  uint32_t sp = (stlm >> 6) & 0x01;
  if (st == 3) throw InvalidData();

  uint32_t entry_size = st + (sp ? 4 : 2);
  uint32_t entries_size = length - MIN_TLM_LENGTH;
  if (entries_size % entry_size != 0) throw InvalidData();
  uint32_t num_entries = entries_size / entry_size;

  // A segment that repeats an index replaces the earlier lists instead of adding to them.
  TilePartData &tile_parts = mTLM[ztlm];
  tile_parts.ttlm.clear();
  tile_parts.ptlm.clear();
  if (st > 0) tile_parts.ttlm.reserve(num_entries);
  tile_parts.ptlm.reserve(num_entries);
  for (uint32_t i = 0; i < num_entries; i++) {
    if (st == 1)
      tile_parts.ttlm.push_back(buffer.GetUInt8());
    else if (st == 2)
      tile_parts.ttlm.push_back(buffer.GetUInt16());
    tile_parts.ptlm.push_back(sp ? buffer.GetUInt32() : buffer.GetUInt16());
  }
  // The joined list is rebuilt only when a tile-part needs it, after further TLM segments may have
  // come in.
  mTilePartLengthsDirty = true;
}

// Moves the buffer from the tile data to the next marker. The length comes from Psot, then from
// the TLM entry of this tile-part; 0 from both leads to the EOC search.
void J2CEssenceParser::SkipTilePart(ByteBuffer &buffer, const uint8_t *data) {
  uint32_t length = mPsot;
  if (length == 0 && !mTLM.empty()) {
    if (mTilePartLengthsDirty) {
      // The Ptlm lists in Ztlm order give the lengths of the tile-parts in order
      mTilePartLengths.clear();
      for (const auto &entry : mTLM)
        mTilePartLengths.insert(mTilePartLengths.end(), entry.second.ptlm.begin(), entry.second.ptlm.end());
      mTilePartLengthsDirty = false;
    }
    if (mTilePartCount < mTilePartLengths.size()) length = mTilePartLengths[mTilePartCount];
  }

  if (length == 0) {
    // Without a length the tile-part is the last one and runs to the EOC marker; tile data
    // cannot hold a marker code of 0xFF90 or above, so the first EOC code ends it
    buffer.SetPos(FindEOC(data, buffer.GetSize(), buffer.GetPos()));
    return;
  }

  // Summed in 64 bits, since a start plus a length near the 32-bit maximum would wrap to a small
  // position.
  uint64_t end = (uint64_t)mTilePartStart + length;
  // An end inside the header already read makes the length invalid, while an end past the buffer
  // only means that more data is needed.
  if (end < buffer.GetPos()) throw InvalidData();
  if (end > buffer.GetSize()) throw InsufficientBytes();
  buffer.SetPos((uint32_t)end);
}

// Returns the position of the EOC marker, not the one after it, so that the main loop reads the
// marker and sets the frame size.
uint32_t J2CEssenceParser::FindEOC(const uint8_t *data, uint32_t size, uint32_t start) {
  // A ParseFrameSize call over more of the same buffer continues where the last one stopped
  uint32_t pos = start;
  if (mInParseFrameSize && mHaveEOCSearch && mEOCSearchStart == start && mEOCSearchEnd <= size &&
      mEOCSearchEnd > start) {
    // Steps back one byte, as the last search may have ended on an 0xFF whose second byte was not
    // there yet: after a search of 1000 bytes the next one begins at 999.
    pos = mEOCSearchEnd - 1;
  }

  while (pos + 1 < size) {
    // The last byte is left out of the search, so data[pos + 1] always lies within the buffer.
    const uint8_t *ff = (const uint8_t *)memchr(data + pos, 0xFF, size - 1 - pos);
    if (!ff) break;
    pos = (uint32_t)(ff - data);
    if (data[pos + 1] == (EOC_MARKER & 0xFF)) return pos;
    pos++;
  }

  // Recorded only when no marker was found. The hint holds for a later call with the same start
  // and at least as much data, until ResetParseFrameSize drops it.
  if (mInParseFrameSize) {
    mHaveEOCSearch = true;
    mEOCSearchStart = start;
    mEOCSearchEnd = size;
  }
  throw InsufficientBytes();
}
