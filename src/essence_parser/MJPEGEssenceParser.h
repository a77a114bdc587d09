#ifndef KIV_MJPEG_ESSENCE_PARSER_H_
#define KIV_MJPEG_ESSENCE_PARSER_H_

#include "src/essence_parser/EssenceParser.h"

namespace kiv {

// Avid MJPEG: a frame is one JPEG image, or two (one per field) back to back. The end of a
// frame is found by walking the marker structure; the walk resumes where the previous call
// over the same frame start stopped, so that every byte is looked at once.
class MJPEGEssenceParser : public EssenceParser {
 public:
  explicit MJPEGEssenceParser(bool single_field);
  ~MJPEGEssenceParser() override {}

  uint32_t ParseFrameStart(const uint8_t *data, uint32_t data_size) override;
  void ResetParseFrameSize() override;
  uint32_t ParseFrameSize(const uint8_t *data, uint32_t data_size) override;
  void ParseFrameInfo(const uint8_t *data, uint32_t data_size) override;

 private:
  bool mSingleField;
  uint32_t mOffset;
  int mState;
  bool mHaveLenByte1;
  bool mHaveLenByte2;
  uint32_t mSkipCount;
  int mEndOfField;
};

}  // namespace kiv

#endif
