#include "src/essence_parser/MJPEGEssenceParser.h"

#include <cstring>

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

enum ScanState {
  SOI_MARKER_FF = 0,  // expecting the 0xFF of an SOI
  SOI_MARKER_D8,      // after that 0xFF
  IMAGE_DATA,         // looking for the next 0xFF
  MARKER_CODE,        // the byte after a 0xFF inside the image
  MARKER_SEGMENT,     // passing over a marker segment
};

}  // namespace

MJPEGEssenceParser::MJPEGEssenceParser(bool single_field) {
  mSingleField = single_field;
  ResetParseFrameSize();
}

uint32_t MJPEGEssenceParser::ParseFrameStart(const uint8_t *data, uint32_t data_size) {
  (void)data;
  KIV_CHECK(data_size != ESSENCE_PARSER_NULL_OFFSET);
  return 0;
}

void MJPEGEssenceParser::ResetParseFrameSize() {
  mOffset = 0;
  mState = SOI_MARKER_FF;
  mHaveLenByte1 = false;
  mHaveLenByte2 = false;
  mSkipCount = 0;
  mEndOfField = 0;
}

uint32_t MJPEGEssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  while (mOffset < data_size) {
    uint8_t byte = data[mOffset];
    switch (mState) {
      case SOI_MARKER_FF:
        if (byte != 0xff) {
          ResetParseFrameSize();
          return 0;
        }
        mState = SOI_MARKER_D8;
        mOffset++;
        break;

      case SOI_MARKER_D8:
        if (byte == 0xd8)
          mState = IMAGE_DATA;
        else if (byte != 0xff)
          mState = SOI_MARKER_FF;
        mOffset++;
        break;

      case IMAGE_DATA: {
        // Entropy-coded data is the bulk of an image: jump to its next 0xFF
        const void *ff = memchr(data + mOffset, 0xff, data_size - mOffset);
        if (!ff) {
          mOffset = data_size;
          break;
        }
        mOffset = (uint32_t)((const uint8_t *)ff - data) + 1;
        mState = MARKER_CODE;
        break;
      }

      case MARKER_CODE:
        mOffset++;
        if (byte == 0xd9) {
          if (mSingleField || mEndOfField > 0) {
            uint32_t frame_size = mOffset;
            ResetParseFrameSize();
            return frame_size;
          }
          mEndOfField++;
          mState = SOI_MARKER_FF;
        } else if ((byte >= 0xd0 && byte <= 0xd7) || byte == 0x00 || byte == 0x01) {
          // Restart markers, stuffing and TEM carry no segment
          mState = IMAGE_DATA;
        } else if (byte != 0xff) {
          // 0xFF is fill before a marker code; anything else starts a segment
          mState = MARKER_SEGMENT;
          mHaveLenByte1 = false;
          mHaveLenByte2 = false;
          mSkipCount = 0;
        }
        break;

      case MARKER_SEGMENT:
        if (!mHaveLenByte1) {
          mSkipCount = (uint32_t)byte << 8;
          mHaveLenByte1 = true;
          mOffset++;
        } else if (!mHaveLenByte2) {
          // The length counts its own two bytes: a value below 2 is no JPEG data
          uint32_t length = mSkipCount + byte;
          if (length < 2) {
            ResetParseFrameSize();
            return 0;
          }
          mSkipCount = length - 2;
          mHaveLenByte2 = true;
          mOffset++;
          if (mSkipCount == 0) mState = IMAGE_DATA;
        } else {
          uint32_t skip = data_size - mOffset;
          if (skip > mSkipCount) skip = mSkipCount;
          mOffset += skip;
          mSkipCount -= skip;
          if (mSkipCount == 0) mState = IMAGE_DATA;
        }
        break;

      default:
        KIV_ASSERT(false);
    }
  }

  return ESSENCE_PARSER_NULL_OFFSET;
}

void MJPEGEssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  (void)data;
  (void)data_size;
}
