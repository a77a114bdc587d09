#ifndef KIV_DV_ESSENCE_PARSER_H_
#define KIV_DV_ESSENCE_PARSER_H_

#include "src/essence_parser/EssenceParser.h"
#include "mxf/mxf_types.h"

// 150 DIF blocks of 80 bytes; the first one of a frame tells its kind and size.
#define DV_DIF_SEQUENCE_SIZE 12000

namespace kiv {

// DV frames (DV25, DV50, DV100) stored one after the other as DIF sequences.
class DVEssenceParser : public EssenceParser {
 public:
  enum DVEssenceType {
    UNKNOWN_DV = 0,
    IEC_DV25,
    DVBASED_DV25,
    DV50,
    DV100_1080I,
    DV100_720P,
  };

 public:
  DVEssenceParser();
  ~DVEssenceParser() override {}

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

  DVEssenceType GetEssenceType() const { return mEssenceType; }
  // 625-line (25 Hz) system; otherwise 525 lines (29.97 Hz)
  bool Is50Hz() const { return mIs50Hz; }
  uint32_t GetFrameSize() const { return mFrameSize; }
  // 0/1 when the frame does not say
  mxfRational GetAspectRatio() const { return mAspectRatio; }

 private:
  DVEssenceType mEssenceType;
  bool mIs50Hz;
  uint32_t mFrameSize;
  mxfRational mAspectRatio;
};

}  // namespace kiv

#endif
