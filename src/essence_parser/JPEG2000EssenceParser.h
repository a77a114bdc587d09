#ifndef KIV_JPEG2000_ESSENCE_PARSER_H_
#define KIV_JPEG2000_ESSENCE_PARSER_H_

#include <cstdint>
#include <map>
#include <vector>

#include "src/common/ByteBuffer.h"
#include "src/essence_parser/EssenceParser.h"
#include "mxf/mxf_types.h"

namespace kiv {

// Walks a JPEG 2000 codestream from SOC to EOC, one codestream per frame, and keeps the main
// header values that the picture sub-descriptor needs. Tile data is skipped, not decoded.
class J2CEssenceParser : public EssenceParser {
 public:
  J2CEssenceParser();
  ~J2CEssenceParser() override;

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  // InsufficientBytes gives ESSENCE_PARSER_NULL_OFFSET, InvalidData 0.
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  // Throws InsufficientBytes or InvalidData.
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  // Markers without a segment.
  static bool IsMarkerOnly(uint16_t marker);

  uint16_t GetProfile() const;
  uint8_t GetMainLevel() const;
  uint8_t GetSubLevel() const;

  // Throw std::out_of_range for an index beyond the components.
  bool GetCompSigned(size_t index) const;
  uint8_t GetCompBitDepth(size_t index) const;

  // A layout for three components; false when none fits.
  bool GuessRGBALayout(bool is_cdci, bool is_rgba, bool pad_to_byte, mxfRGBALayout *layout) const;

  uint32_t GetFrameSize() const { return mFrameSize; }
  uint16_t GetRsiz() const { return mRsiz; }
  uint32_t GetXsiz() const { return mXsiz; }
  uint32_t GetYsiz() const { return mYsiz; }
  uint32_t GetXOsiz() const { return mXOsiz; }
  uint32_t GetYOsiz() const { return mYOsiz; }
  uint32_t GetXTsiz() const { return mXTsiz; }
  uint32_t GetYTsiz() const { return mYTsiz; }
  uint32_t GetXTOsiz() const { return mXTOsiz; }
  uint32_t GetYTOsiz() const { return mYTOsiz; }
  uint16_t GetCsiz() const { return mCsiz; }
  const std::vector<mxfJ2KComponentSizing> &GetComponentSizings() const { return mComponentSizings; }

  uint8_t GetScod() const { return mScod; }
  uint8_t GetProgressionOrder() const { return mProgressionOrder; }
  uint16_t GetNumberOfLayers() const { return mNumberOfLayers; }
  uint8_t GetMultipleComponentTransformation() const { return mMultipleComponentTransformation; }
  uint8_t GetNumberOfDecompositionLevels() const { return mNumberOfDecompositionLevels; }
  uint8_t GetCodeBlockWidthExponent() const { return mCodeBlockWidthExponent; }
  uint8_t GetCodeBlockHeightExponent() const { return mCodeBlockHeightExponent; }
  uint8_t GetCodeBlockStyle() const { return mCodeBlockStyle; }
  uint8_t GetWaveletTransformation() const { return mWaveletTransformation; }
  const std::vector<uint8_t> &GetPrecinctSizes() const { return mPrecinctSizes; }

  uint8_t GetSqcd() const { return mSqcd; }
  const std::vector<uint8_t> &GetSPqcd() const { return mSPqcd; }

 private:
  struct TilePartData {
    std::vector<uint16_t> ttlm;
    std::vector<uint32_t> ptlm;
  };

  void ClearValues();
  void ParseSIZ(ByteBuffer &buffer, uint32_t length);
  void ParseCOD(ByteBuffer &buffer, uint32_t length);
  void ParseQCD(ByteBuffer &buffer, uint32_t length);
  void ParseTLM(ByteBuffer &buffer, uint32_t length);
  void SkipTilePart(ByteBuffer &buffer, const uint8_t *data);
  uint32_t FindEOC(const uint8_t *data, uint32_t size, uint32_t start);

 private:
  uint32_t mFrameSize;
  uint16_t mRsiz;
  uint32_t mXsiz;
  uint32_t mYsiz;
  uint32_t mXOsiz;
  uint32_t mYOsiz;
  uint32_t mXTsiz;
  uint32_t mYTsiz;
  uint32_t mXTOsiz;
  uint32_t mYTOsiz;
  uint16_t mCsiz;
  std::vector<mxfJ2KComponentSizing> mComponentSizings;
  uint8_t mScod;
  uint8_t mProgressionOrder;
  uint16_t mNumberOfLayers;
  uint8_t mMultipleComponentTransformation;
  uint8_t mNumberOfDecompositionLevels;
  uint8_t mCodeBlockWidthExponent;
  uint8_t mCodeBlockHeightExponent;
  uint8_t mCodeBlockStyle;
  uint8_t mWaveletTransformation;
  std::vector<uint8_t> mPrecinctSizes;
  uint8_t mSqcd;
  std::vector<uint8_t> mSPqcd;

  // State of one parse
  std::map<uint8_t, TilePartData> mTLM;
  std::vector<uint32_t> mTilePartLengths;
  bool mTilePartLengthsDirty;
  uint32_t mTilePartCount;
  uint32_t mTilePartStart;
  uint32_t mPsot;

  // Where the EOC search of a last tile-part without a length stopped in the previous
  // ParseFrameSize call over the same, growing buffer
  bool mInParseFrameSize;
  bool mHaveEOCSearch;
  uint32_t mEOCSearchStart;
  uint32_t mEOCSearchEnd;
};

}  // namespace kiv

#endif
