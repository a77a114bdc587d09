/*
 * Joins coded pictures into whole frames: one frame picture, or two field pictures of opposite
 * parity. A single coded picture parser is run over each field in turn, so the first field's
 * values are copied out before the second overwrites them. The first picture met settles the
 * coding mode and field order, and ParseFrameInfo2 throws if a later frame departs from them.
 * DecodePOC works from the snapshots left by ParseFrameInfo2, which must therefore run first.
 */
#include "src/essence_parser/AVCEssenceParser.h"

#include "src/common/KIVException.h"

using namespace kiv;

AVCEssenceParser::AVCEssenceParser() {
  // -1 means not yet known, 0 frame pictures and 1 separate field pictures. ResetFrameInfo leaves
  // this and the field order alone because they hold for the stream, not for one frame.
  mSeparateFieldPicture = -1;
  mBottomFieldFirst = false;
  ResetFrameInfo();
}

AVCEssenceParser::~AVCEssenceParser() {}

uint32_t AVCEssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  mParsedFrameSize.Reset();
  return mCodedPictureParser.ParseFrameStart(data, data_size);
}

void AVCEssenceParser::ResetParseFrameSize() {
  mCodedPictureParser.ResetParseFrameSize();
  mParsedFrameSize.Reset();
}

ParsedFrameSize AVCEssenceParser::ParseFrameSize2(const uint8_t *data, uint32_t data_size) {
  // A complete size belongs to the frame already returned, so this call begins a new one.
  if (mParsedFrameSize.IsComplete()) ResetParseFrameSize();

  if (!mParsedFrameSize.HaveFirstField()) {
    uint32_t size = mCodedPictureParser.ParseFrameSize(data, data_size);
    mParsedFrameSize.SetFirstFieldSize(size);
    // No usable size yet, so the coding mode can't be probed; the result is passed on as it is.
    if (size == 0 || size == ESSENCE_PARSER_NULL_OFFSET) return mParsedFrameSize;
    if (mSeparateFieldPicture < 0) {
      mCodedPictureParser.ParseFrameInfo(data, size);
      mSeparateFieldPicture = mCodedPictureParser.IsFieldPicture() ? 1 : 0;
      // Set here too, so that a parser that sized the stream also checks its field order
      mBottomFieldFirst = mCodedPictureParser.IsFieldPicture() && mCodedPictureParser.IsBottomField();
    }
    if (mSeparateFieldPicture == 0) {
      mParsedFrameSize.SetSize(size);
      return mParsedFrameSize;
    }
    // The data may hold the second field already, and a reader at the end of its input
    // will not ask again
    if (data_size == size) return mParsedFrameSize;
  }

  // The caller must still pass data from the start of the frame, not from the second field. With a
  // first field of 60000 bytes and 90000 available, the picture parser gets 30000 bytes from
  // offset 60000.
  KIV_CHECK(data_size >= mParsedFrameSize.GetFirstFieldSize());
  KIV_CHECK(mSeparateFieldPicture > 0);
  uint32_t first_field_size = mParsedFrameSize.GetFirstFieldSize();
  uint32_t second_field_size =
      mCodedPictureParser.ParseFrameSize(data + first_field_size, data_size - first_field_size);
  mParsedFrameSize.SetSecondFieldSize(second_field_size);
  return mParsedFrameSize;
}

// Must run while the picture parser still holds the first picture, before the second field is
// parsed.
void AVCEssenceParser::SetFirstPictureInfo(bool field_coding) {
  mIDRFrame = mCodedPictureParser.IsIDRFrame();
  mFirstFrameType = mCodedPictureParser.GetFrameType();
  mFrameRate = mCodedPictureParser.GetFrameRate();
  // For field coding the picture parser's rate is halved to give frames. An even numerator is
  // divided, 50/1 becoming 25/1; an odd one would lose its remainder, so 25/1 becomes 25/2
  // instead. Zero, meaning no rate, is left alone.
  if (field_coding && mFrameRate.numerator != 0) {
    if (mFrameRate.numerator % 2 == 0) {
      mFrameRate.numerator /= 2;
    } else {
      // Keeps the doubling below from overflowing a signed 32-bit denominator.
      KIV_CHECK(mFrameRate.denominator <= INT32_MAX / 2);
      mFrameRate.denominator *= 2;
    }
  }
  mFrameMBSOnly = mCodedPictureParser.IsFrameMBSOnly();
  mMBAdaptiveFF = mCodedPictureParser.IsMBAdaptiveFF();
  mHaveFirstActiveSPS = mCodedPictureParser.HaveActiveSPSInFrame();
  mHaveFirstActivePPS = mCodedPictureParser.HaveActivePPSInFrame();
  mSPSDataConstant = mCodedPictureParser.IsActiveSPSDataConstant();
  mPPSDataConstant = mCodedPictureParser.IsActivePPSDataConstant();
  mPOCInfo1.reset(new AVCCodedPictureEssenceParser::POCInfo(&mCodedPictureParser));
}

// Returns the size it was given, or for field pictures passed with just a frame size, one split
// into the two fields.
ParsedFrameSize AVCEssenceParser::ParseFrameInfo2(const uint8_t *data, ParsedFrameSize frame_size) {
  ResetFrameInfo();
  mCodedPictureParser.ParseFrameInfo(data, frame_size.GetFirstFieldOrFrameSize());

  bool field_picture = mCodedPictureParser.IsFieldPicture();
  bool bottom_field = mCodedPictureParser.IsBottomField();
  // Still undecided when ParseFrameSize2 hasn't probed a picture, as when the caller knows the
  // frame sizes already.
  if (mSeparateFieldPicture < 0) {
    mSeparateFieldPicture = field_picture ? 1 : 0;
    if (field_picture) mBottomFieldFirst = bottom_field;
  } else {
    if (field_picture != (mSeparateFieldPicture == 1))
      KIV_THROW("AVC picture coding changed to %s coded picture\n", field_picture ? "field" : "frame");
    if (field_picture && bottom_field != mBottomFieldFirst)
      KIV_THROW("AVC field order changed to %s field first\n", bottom_field ? "bottom" : "top");
  }

  if (!field_picture) {
    SetFirstPictureInfo(false);
    return frame_size;
  }

  // Saved now because parsing the second field replaces it in the picture parser.
  uint64_t first_frame_num = mCodedPictureParser.GetFrameNum();
  if (frame_size.IsFrame()) {
    // Only the whole frame's size is known: find where the second field starts
    uint32_t frame_data_size = frame_size.GetSize();
    ResetParseFrameSize();
    ParsedFrameSize field_sizes = ParseFrameSize2(data, frame_data_size);
    // The data stops with the second field, so no following picture marks its end; the known frame
    // size supplies it.
    if (field_sizes.IsUnknown()) field_sizes.CompleteSize(frame_data_size);
    if (!field_sizes.IsComplete()) KIV_THROW("Failed to parse AVC field coded pictures from data\n");
    if (!field_sizes.IsFields()) KIV_THROW("Failed to parse AVC field coded picture, got frame coded picture\n");
    frame_size = field_sizes;
    // The parse above ran over both fields; the first field's values are its own alone
    mCodedPictureParser.ParseFrameInfo(data, frame_size.GetFirstFieldSize());
  }
  SetFirstPictureInfo(true);

  if (!frame_size.HaveSecondField()) KIV_THROW("No data for the second field\n");
  mCodedPictureParser.ParseFrameInfo(data + frame_size.GetFirstFieldSize(), frame_size.GetSecondFieldSize());
  if (!mCodedPictureParser.IsFieldPicture()) KIV_THROW("Expecting second field but got frame coded picture\n");
  if (!bottom_field && !mCodedPictureParser.IsBottomField())
    KIV_THROW("Expecting bottom field as second field but got top field\n");
  if (bottom_field && mCodedPictureParser.IsBottomField())
    KIV_THROW("Expecting top field as second field but got bottom field\n");
  // H.264 gives both fields of a frame the same frame_num, so a difference means that these two
  // pictures don't belong together.
  if (mCodedPictureParser.GetFrameNum() != first_frame_num) {
    KIV_THROW("Frame number differs from first field %llu to second field %llu\n", (unsigned long long)first_frame_num,
              (unsigned long long)mCodedPictureParser.GetFrameNum());
  }

  mSecondFrameType = mCodedPictureParser.GetFrameType();
  // Flags for the frame combine both fields: frame-only macroblocks and constant parameter sets
  // must hold in both, adaptive coding in either. The IDR flag and frame rate stay those of the
  // first field.
  mFrameMBSOnly = mFrameMBSOnly && mCodedPictureParser.IsFrameMBSOnly();
  mMBAdaptiveFF = mMBAdaptiveFF || mCodedPictureParser.IsMBAdaptiveFF();
  mHaveSecondActiveSPS = mCodedPictureParser.HaveActiveSPSInFrame();
  mHaveSecondActivePPS = mCodedPictureParser.HaveActivePPSInFrame();
  mSPSDataConstant = mSPSDataConstant && mCodedPictureParser.IsActiveSPSDataConstant();
  mPPSDataConstant = mPPSDataConstant && mCodedPictureParser.IsActivePPSDataConstant();
  mPOCInfo2.reset(new AVCCodedPictureEssenceParser::POCInfo(&mCodedPictureParser));
  return frame_size;
}

// Yields the count of the first field, or of the frame picture. Call it once per frame in decoding
// order, because state carries over to the next call.
void AVCEssenceParser::DecodePOC(POCState *state, int32_t *poc) const {
  KIV_CHECK(mPOCInfo1);
  mCodedPictureParser.DecodePOC(state, mPOCInfo1.get(), poc);
  if (mSeparateFieldPicture == 1) {
    KIV_CHECK(mPOCInfo2);
    int32_t second_poc;
    // Decoded for its effect on state, which the next frame depends on; the value itself is
    // dropped.
    mCodedPictureParser.DecodePOC(state, mPOCInfo2.get(), &second_poc);
  }
}

void AVCEssenceParser::ResetFrameInfo() {
  mIDRFrame = false;
  mFrameRate.numerator = 0;
  // 0/1 stands for an unknown rate and avoids a zero denominator.
  mFrameRate.denominator = 1;
  mFirstFrameType = UNKNOWN_FRAME_TYPE;
  mSecondFrameType = UNKNOWN_FRAME_TYPE;
  mFrameMBSOnly = true;
  mMBAdaptiveFF = false;
  mHaveFirstActiveSPS = false;
  mHaveFirstActivePPS = false;
  mHaveSecondActiveSPS = false;
  mHaveSecondActivePPS = false;
  mSPSDataConstant = false;
  mPPSDataConstant = false;
  mPOCInfo1.reset();
  mPOCInfo2.reset();
}
