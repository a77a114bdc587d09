#ifndef KIV_AVC_ESSENCE_PARSER_H_
#define KIV_AVC_ESSENCE_PARSER_H_

#include <memory>
#include <vector>

#include "src/essence_parser/AVCCodedPictureEssenceParser.h"

namespace kiv {

// Splits and parses H.264 (and AVC-Intra) essence in frames: a frame coded as two field
// pictures comes as a pair of field sizes, and its fields must pair up. Use the "2" forms of
// the frame size and frame information operations.
class AVCEssenceParser : public EssenceParser {
 public:
  AVCEssenceParser();
  ~AVCEssenceParser() override;

  void SetSPS(const uint8_t *data, uint32_t size) { mCodedPictureParser.SetSPS(data, size); }
  void SetPPS(const uint8_t *data, uint32_t size) { mCodedPictureParser.SetPPS(data, size); }
  void ParseNALUnits(const uint8_t *data, uint32_t size, std::vector<NALReference> *nal_units) const {
    mCodedPictureParser.ParseNALUnits(data, size, nal_units);
  }
  bool CheckFrameHasAVCIHeader(const uint8_t *data, uint32_t size) const {
    return mCodedPictureParser.CheckFrameHasAVCIHeader(data, size);
  }

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  ParsedFrameSize ParseFrameSize2(const uint8_t *data, uint32_t data_size) override;
  ParsedFrameSize ParseFrameInfo2(const uint8_t *data, ParsedFrameSize frame_size) override;

  // The count of the first field or frame of the last frame parsed; the second field's is
  // decoded too, to keep the state going.
  void DecodePOC(POCState *state, int32_t *poc) const;

  void ResetFrameInfo();

  // Frame information of the last ParseFrameInfo2
  bool IsIDRFrame() const { return mIDRFrame; }
  mxfRational GetFrameRate() const { return mFrameRate; }
  bool IsFrameMBSOnly() const { return mFrameMBSOnly; }
  bool IsMBAdaptiveFF() const { return mMBAdaptiveFF; }
  MPEGFrameType GetFirstFrameType() const { return mFirstFrameType; }
  MPEGFrameType GetSecondFrameType() const { return mSecondFrameType; }
  bool IsSeparateFieldPicture() const { return mSeparateFieldPicture == 1; }
  bool IsBottomFieldFirst() const { return mBottomFieldFirst; }
  bool HaveFirstActiveSPS() const { return mHaveFirstActiveSPS; }
  bool HaveSecondActiveSPS() const { return mHaveSecondActiveSPS; }
  bool HaveFirstActivePPS() const { return mHaveFirstActivePPS; }
  bool HaveSecondActivePPS() const { return mHaveSecondActivePPS; }
  bool IsSPSDataConstant() const { return mSPSDataConstant; }
  bool IsPPSDataConstant() const { return mPPSDataConstant; }

  // The other frame information: of the last coded picture parsed (for a field pair, the
  // second field).
  const AVCCodedPictureEssenceParser *GetCodedPictureParser() const { return &mCodedPictureParser; }
  AVCCodedPictureEssenceParser *GetCodedPictureParser() { return &mCodedPictureParser; }

 private:
  void SetFirstPictureInfo(bool field_coding);

 private:
  AVCCodedPictureEssenceParser mCodedPictureParser;
  ParsedFrameSize mParsedFrameSize;
  int32_t mSeparateFieldPicture;  // -1 unknown, 0 frame pictures, 1 field pictures
  bool mBottomFieldFirst;

  bool mIDRFrame;
  mxfRational mFrameRate;
  MPEGFrameType mFirstFrameType;
  MPEGFrameType mSecondFrameType;
  bool mFrameMBSOnly;
  bool mMBAdaptiveFF;
  bool mHaveFirstActiveSPS;
  bool mHaveFirstActivePPS;
  bool mHaveSecondActiveSPS;
  bool mHaveSecondActivePPS;
  bool mSPSDataConstant;
  bool mPPSDataConstant;
  std::unique_ptr<AVCCodedPictureEssenceParser::POCInfo> mPOCInfo1;
  std::unique_ptr<AVCCodedPictureEssenceParser::POCInfo> mPOCInfo2;
};

}  // namespace kiv

#endif
