#ifndef KIV_MPEG2_ESSENCE_PARSER_H_
#define KIV_MPEG2_ESSENCE_PARSER_H_

#include <cstdint>

#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/MPEGFrameType.h"
#include "mxf/mxf_types.h"

namespace kiv {

// Start code values: the byte after the start code prefix 0x00 0x00 0x01.
constexpr uint8_t MPEG2_PICTURE_START_CODE = 0x00;
constexpr uint8_t MPEG2_FIRST_SLICE_START_CODE = 0x01;
constexpr uint8_t MPEG2_LAST_SLICE_START_CODE = 0xAF;
constexpr uint8_t MPEG2_SEQUENCE_HEADER_CODE = 0xB3;
constexpr uint8_t MPEG2_EXTENSION_START_CODE = 0xB5;
constexpr uint8_t MPEG2_GROUP_START_CODE = 0xB8;

// Splits an MPEG-2 video elementary stream into frames and reads the headers of one frame.
// A frame runs from its first sequence header, GOP header or picture start code to the next
// of those start codes that cannot belong to it.
class MPEG2EssenceParser : public EssenceParser {
 public:
  MPEG2EssenceParser();
  ~MPEG2EssenceParser() override;

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;

  // The headers up to and including the picture header.
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;
  // Every header and extension up to the first slice.
  virtual void ParseFrameAllInfo(const uint8_t *data, uint32_t data_size);

  bool HaveSequenceHeader() const { return mHaveSequenceHeader; }
  bool HaveSequenceExtension() const { return mHaveSequenceExtension; }
  bool HaveDisplayExtension() const { return mHaveDisplayExtension; }
  bool HavePictureCodingExtension() const { return mHavePictureCodingExtension; }
  bool HaveColorDescription() const { return mHaveColorDescription; }
  bool HaveGOPHeader() const { return mHaveGOPHeader; }

  uint32_t GetHorizontalSize() const { return mHorizontalSize; }
  uint32_t GetVerticalSize() const { return mVerticalSize; }
  bool HaveKnownAspectRatio() const { return mHaveKnownAspectRatio; }
  mxfRational GetAspectRatio() const { return mAspectRatio; }
  bool HaveKnownFrameRate() const { return mHaveKnownFrameRate; }
  mxfRational GetFrameRate() const { return mFrameRate; }
  // In units of 400 bit/s.
  uint32_t GetBitRate() const { return mBitRate; }
  uint8_t GetProfileAndLevel() const { return mProfileAndLevel; }
  bool IsProgressive() const { return mIsProgressive; }
  // 420, 422 or 444; 0 for the reserved code.
  uint32_t GetChromaFormat() const { return mChromaFormat; }
  bool IsLowDelay() const { return mLowDelay; }
  uint8_t GetVideoFormat() const { return mVideoFormat; }
  uint8_t GetColorPrimaries() const { return mColorPrimaries; }
  uint8_t GetTransferCharacteristics() const { return mTransferCharacteristics; }
  uint8_t GetMatrixCoefficients() const { return mMatrixCoefficients; }
  uint32_t GetDisplayHorizontalSize() const { return mDisplayHorizontalSize; }
  uint32_t GetDisplayVerticalSize() const { return mDisplayVerticalSize; }
  bool IsClosedGOP() const { return mClosedGOP; }
  MPEGFrameType GetFrameType() const { return mFrameType; }
  uint32_t GetTemporalReference() const { return mTemporalReference; }
  // -1 when the frame has no picture header.
  int32_t GetVBVDelay() const { return mVBVDelay; }
  bool IsTopFieldFirst() const { return mTopFieldFirst; }

 private:
  void ClearFrameValues();
  void ParseHeaders(const uint8_t *data, uint32_t data_size, bool all_info);
  void ParseSequenceHeader(const uint8_t *data, uint32_t size);
  void ParseSequenceExtension(const uint8_t *data, uint32_t size);
  void ParseDisplayExtension(const uint8_t *data, uint32_t size);
  void ParseGOPHeader(const uint8_t *data, uint32_t size);
  void ParsePictureHeader(const uint8_t *data, uint32_t size);
  void ParsePictureCodingExtension(const uint8_t *data, uint32_t size);

 private:
  // Frame-size scan state: the bytes before mOffset have been scanned
  uint32_t mOffset;
  bool mSequenceHeader;
  bool mGOPHeader;
  bool mPicture;

  bool mHaveSequenceHeader;
  bool mHaveSequenceExtension;
  bool mHaveDisplayExtension;
  bool mHavePictureCodingExtension;
  bool mHaveColorDescription;
  bool mHaveGOPHeader;
  uint32_t mHorizontalSize;
  uint32_t mVerticalSize;
  bool mHaveKnownAspectRatio;
  mxfRational mAspectRatio;
  bool mHaveKnownFrameRate;
  mxfRational mFrameRate;
  // the rate of the latest sequence header, before any extension
  mxfRational mSequenceFrameRate;
  uint32_t mBitRate;
  uint8_t mProfileAndLevel;
  bool mIsProgressive;
  uint32_t mChromaFormat;
  bool mLowDelay;
  uint8_t mVideoFormat;
  uint8_t mColorPrimaries;
  uint8_t mTransferCharacteristics;
  uint8_t mMatrixCoefficients;
  uint32_t mDisplayHorizontalSize;
  uint32_t mDisplayVerticalSize;
  bool mClosedGOP;
  MPEGFrameType mFrameType;
  uint32_t mTemporalReference;
  int32_t mVBVDelay;
  bool mTopFieldFirst;
};

}  // namespace kiv

#endif
