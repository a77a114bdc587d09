#ifndef KIV_JPEGXS_ESSENCE_PARSER_H_
#define KIV_JPEGXS_ESSENCE_PARSER_H_

#include <cstdint>

#include "src/common/ByteArray.h"
#include "src/common/ByteBuffer.h"
#include "src/essence_parser/EssenceParser.h"

namespace kiv {

// 0xFF00 plus the marker's second byte.
enum Marker_t : uint16_t {
  JXS_MARKER_NIL = 0,
  JXS_MARKER_SOC = 0xFF10,
  JXS_MARKER_EOC = 0xFF11,
  JXS_MARKER_PIH = 0xFF12,
  JXS_MARKER_CDT = 0xFF13,
  JXS_MARKER_WGT = 0xFF14,
  JXS_MARKER_COM = 0xFF15,
  JXS_MARKER_NLT = 0xFF16,
  JXS_MARKER_CWD = 0xFF17,
  JXS_MARKER_CTS = 0xFF18,
  JXS_MARKER_CRG = 0xFF19,
  JXS_MARKER_SLH = 0xFF20,
  JXS_MARKER_CAP = 0xFF50,
};

// One marker as read.
struct Marker {
  Marker_t code;
  bool has_segment;
  uint32_t size;           // the length field minus 2
  const uint8_t *segment;  // the first byte after the length field
};

// Reads the main header of a JPEG XS codestream, one codestream per frame. The picture
// header's Lcod gives the frame size as soon as it has been read.
class JXSEssenceParser : public EssenceParser {
 public:
  JXSEssenceParser();
  ~JXSEssenceParser() override;

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  // The frame size, also when the buffer does not hold all of it yet; 0 for invalid data.
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  // Throws InsufficientBytes (carrying Lcod when it is known) or InvalidData.
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  // 1 for a marker read, -1 when the byte at the cursor is not 0xFF (the cursor moves one byte).
  static int GetNextMarker(const uint8_t **cursor, const uint8_t **end, Marker &marker);
  static const char *GetMarkerString(Marker_t code);

  uint32_t GetFrameSize() const { return mFrameSize; }
  uint16_t GetPpih() const { return mPpih; }
  uint16_t GetPlev() const { return mPlev; }
  uint16_t GetWf() const { return mWf; }
  uint16_t GetHf() const { return mHf; }
  uint8_t GetNc() const { return mNc; }
  uint16_t GetCw() const { return mCw; }
  uint16_t GetHsl() const { return mHsl; }
  uint32_t GetFrameWidth() const { return mFrameWidth; }
  uint32_t GetFrameHeight() const { return mFrameHeight; }
  uint32_t GetMaximumBitRate() const { return mMaximumBitRate; }
  // A complete CDT marker segment built from the parsed components.
  const ByteArray &GetComponentTable() const { return mComponentTable; }

 private:
  void ParsePictureHeader(const Marker &marker, uint32_t header_end, uint32_t data_size);
  void ParseComponentTable(const Marker &marker);

 private:
  uint32_t mFrameSize;
  uint16_t mPpih;
  uint16_t mPlev;
  uint16_t mWf;
  uint16_t mHf;
  uint8_t mNc;
  uint16_t mCw;
  uint16_t mHsl;
  uint32_t mFrameWidth;
  uint32_t mFrameHeight;
  uint32_t mMaximumBitRate;
  uint8_t mBitDepths[8];
  uint8_t mSamplingFactors[8];
  uint8_t mNumComponents;
  ByteArray mComponentTable;
};

}  // namespace kiv

#endif
