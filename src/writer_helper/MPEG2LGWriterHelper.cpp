/*
 * Turns each coded MPEG-2 frame into index entry values and running stream statistics.
 * ProcessFrame parses the frame and then runs four update steps whose order matters: the flags
 * depend on the B frame run, the closed GOP state, the key frame offset and the temporal offset
 * that the earlier steps leave behind. The statistics step still needs the start of the previous
 * GOP, which the temporal step then moves. The key frame positions change last, so the steps see
 * the key frames that came before the current frame.
 */
#include "src/writer_helper/MPEG2LGWriterHelper.h"

#include <cstring>

#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"

namespace kiv {

namespace {

// A slot whose display position has not been seen yet.
const int8_t UNKNOWN_TEMPORAL_OFFSET = 127;

}  // namespace

MPEG2LGWriterHelper::MPEG2LGWriterHelper()
    : mDescriptorHelper(nullptr),
      mFlavour(MPEG2LG_DEFAULT_FLAVOUR),
      mEssenceParser(new MPEG2EssenceParser()),
      mPosition(0),
      mPrevKeyFramePosition(-1),
      mKeyFramePosition(-1),
      mKeyFrameTemporalReference(0),
      mGOPStartPosition(0),
      mFirstGOP(true),
      mTemporalReference(0),
      mTemporalOffset(UNKNOWN_TEMPORAL_OFFSET),
      mHaveTemporalOffset(false),
      mPrevTemporalOffset(UNKNOWN_TEMPORAL_OFFSET),
      mHavePrevTemporalOffset(false),
      mKeyFrameOffset(0),
      mFlags(0),
      mHaveGOPHeader(false),
      mSingleSequence(true),
      mBFrameCount(0),
      mConstantBFrames(true),
      mLowDelay(true),
      mClosedGOP(true),
      mCurrentGOPClosed(false),
      mIdenticalGOP(true),
      mMaxGOP(0),
      mMaxGOPUntracked(false),
      mMaxBPictureCount(0),
      mBitRate(0) {
  // A byte-wise fill works because the slots are int8_t; wider slots would not end up holding the
  // marker value.
  memset(mGOPTemporalOffsets, UNKNOWN_TEMPORAL_OFFSET, sizeof(mGOPTemporalOffsets));
}

MPEG2LGWriterHelper::~MPEG2LGWriterHelper() {}

void MPEG2LGWriterHelper::ProcessFrame(const uint8_t *data, uint32_t size) {
  mEssenceParser->ParseFrameInfo(data, size);

  MPEGFrameType frame_type = mEssenceParser->GetFrameType();
  KIV_CHECK(frame_type != UNKNOWN_FRAME_TYPE);
  KIV_CHECK(mPosition > 0 || frame_type == I_FRAME);

  mHaveGOPHeader = mEssenceParser->HaveGOPHeader();
  UpdateStatistics(frame_type);
  UpdateKeyFrameOffset(frame_type);
  UpdateTemporalOffsets();
  UpdateFlags(frame_type);

  if (frame_type == I_FRAME) {
    mPrevKeyFramePosition = mKeyFramePosition;
    mKeyFramePosition = mPosition;
    // The cast loses nothing: UpdateTemporalOffsets has already refused references of 256 or more.
    mKeyFrameTemporalReference = (uint8_t)mTemporalReference;
  }

  if (mPosition == 0 && mDescriptorHelper) mDescriptorHelper->UpdateFileDescriptor(mEssenceParser.get());

  mPosition++;
}

// Looks for unfilled display slots among the GOP's first count positions. For frames coded as I0
// P3 B1 B2 and an end_offset of 0, the answer after P3 is false, since two slots are checked and
// slot 1 is empty; after B2 all four are filled. A negative end_offset leaves out the newest
// positions.
bool MPEG2LGWriterHelper::CheckTemporalOffsetsComplete(int64_t end_offset) const {
  int64_t count = mPosition - mGOPStartPosition + end_offset;
  if (count <= 0) return true;
  if (count > (int64_t)sizeof(mGOPTemporalOffsets)) count = sizeof(mGOPTemporalOffsets);
  for (int64_t i = 0; i < count; i++) {
    if (mGOPTemporalOffsets[i] == UNKNOWN_TEMPORAL_OFFSET) return false;
  }
  return true;
}

void MPEG2LGWriterHelper::UpdateStatistics(MPEGFrameType frame_type) {
  bool have_sequence_header = mEssenceParser->HaveSequenceHeader();

  if (mPosition > 0 && have_sequence_header) mSingleSequence = false;

  if (mHaveGOPHeader) {
    if (!mEssenceParser->IsClosedGOP()) mClosedGOP = false;
    mCurrentGOPClosed = mEssenceParser->IsClosedGOP();
  }

  // a B frame run counts once it has ended
  if (frame_type == B_FRAME) {
    // Includes the current frame, so UpdateFlags can read it as the frame's one-based place in its
    // run.
    mBFrameCount++;
  } else if (mBFrameCount > 0) {
    // A maximum of 0 means that no run has ended yet, so the first run has nothing to differ from.
    if (mMaxBPictureCount != 0 && mMaxBPictureCount != mBFrameCount) mConstantBFrames = false;
    if (mBFrameCount > mMaxBPictureCount) mMaxBPictureCount = mBFrameCount;
    mBFrameCount = 0;
  }

  // a GOP is measured when the next one starts
  if (mHaveGOPHeader && !mMaxGOPUntracked) {
    // The start position is still that of the GOP now ending: headers at positions 0 and 15 give
    // 15. The very first header gives 0 and changes nothing.
    int64_t gop_size = mPosition - mGOPStartPosition;
    if (gop_size > UINT16_MAX) {
      mMaxGOPUntracked = true;
      mMaxGOP = 0;
    } else if (gop_size > mMaxGOP) {
      mMaxGOP = (uint16_t)gop_size;
    }
  }

  if (have_sequence_header) {
    if (!mEssenceParser->IsLowDelay()) mLowDelay = false;
    // in 64 bits: a bit rate value beyond the 32-bit item is written as its largest value
    uint64_t bit_rate = 400 * (uint64_t)mEssenceParser->GetBitRate();
    // The largest header value below the cap is 10737418, which gives 4294967200.
    mBitRate = bit_rate > UINT32_MAX ? UINT32_MAX : (uint32_t)bit_rate;
  }

  if (mIdenticalGOP) {
    // The second GOP header ends the recording of the pattern; from then on frames are compared
    // with it.
    if (mFirstGOP && mHaveGOPHeader && mPosition > 0) mFirstGOP = false;
    if (mFirstGOP) {
      mGOPStructure.push_back(frame_type);
      if (mGOPStructure.size() >= 256) {
        log_warn("Unexpected GOP size >= %zu\n", mGOPStructure.size());
        mIdenticalGOP = false;
      }
    } else {
      // A frame with a GOP header is index 0 by definition, because mGOPStartPosition does not yet
      // point to it.
      size_t gop_index = mHaveGOPHeader ? 0 : (size_t)(mPosition - mGOPStartPosition);
      if (gop_index >= mGOPStructure.size() || mGOPStructure[gop_index] != frame_type) mIdenticalGOP = false;
    }
  }
}

void MPEG2LGWriterHelper::UpdateKeyFrameOffset(MPEGFrameType frame_type) {
  if (frame_type == I_FRAME) {
    mKeyFrameOffset = 0;
  } else if (!mCurrentGOPClosed && mKeyFramePosition + mKeyFrameTemporalReference >= mPosition) {
    // a leading picture of an open GOP refers to the key frame before
    KIV_CHECK(mPrevKeyFramePosition - mPosition >= -128);
    // With key frames at positions 0 and 12, the latter with temporal reference 2, the B frames at
    // 13 and 14 meet 12 + 2 >= position and get -13 and -14. The P frame at 15 does not, and gets
    // -3.
    mKeyFrameOffset = (int8_t)(mPrevKeyFramePosition - mPosition);
  } else {
    KIV_CHECK(mKeyFramePosition - mPosition >= -128);
    mKeyFrameOffset = (int8_t)(mKeyFramePosition - mPosition);
  }
}

void MPEG2LGWriterHelper::UpdateTemporalOffsets() {
  if (mHaveGOPHeader) {
    mGOPStartPosition = mPosition;
    memset(mGOPTemporalOffsets, UNKNOWN_TEMPORAL_OFFSET, sizeof(mGOPTemporalOffsets));
  }

  // Keeps the frame's place in the GOP within the 256 slots, as it is used as an index below.
  KIV_CHECK(mPosition - mGOPStartPosition <= UINT8_MAX);
  int64_t gop_start_offset = mPosition - mGOPStartPosition;
  mTemporalReference = mEssenceParser->GetTemporalReference();
  KIV_CHECK(mTemporalReference < sizeof(mGOPTemporalOffsets));
  // clang-format off
  KIV_CHECK(gop_start_offset - (int64_t)mTemporalReference <= 127 && gop_start_offset - (int64_t)mTemporalReference >= -128);
  // clang-format on

  // the frame displayed at the GOP start plus its temporal reference is stored here
  mGOPTemporalOffsets[mTemporalReference] = (int8_t)(gop_start_offset - (int64_t)mTemporalReference);

  // For I0 P3 B1 B2, P3 stores 1 - 3 = -2 in slot 3 while its own slot 1 is still empty. B1 then
  // stores 2 - 1 = 1 in slot 1, which is reported as the previous offset for entry 1.
  mTemporalOffset = mGOPTemporalOffsets[gop_start_offset];
  mHaveTemporalOffset = mTemporalOffset != UNKNOWN_TEMPORAL_OFFSET;
  // Strictly less, because a reference equal to the frame's own place is already reported through
  // mTemporalOffset.
  mHavePrevTemporalOffset = (int64_t)mTemporalReference < gop_start_offset;
  mPrevTemporalOffset = mHavePrevTemporalOffset ? mGOPTemporalOffsets[mTemporalReference] : UNKNOWN_TEMPORAL_OFFSET;
}

void MPEG2LGWriterHelper::UpdateFlags(MPEGFrameType frame_type) {
  bool have_sequence_header = mEssenceParser->HaveSequenceHeader();
  switch (frame_type) {
    case I_FRAME:
      // Whatever the frame type, a sequence header puts 0x40 in the flags.
      if (!have_sequence_header)
        mFlags = 0x00;
      else if (mFlavour == MPEG2LG_AVID_FLAVOUR || (mHaveGOPHeader && mEssenceParser->IsClosedGOP()))
        mFlags = 0xc0;
      else
        mFlags = 0x40;
      break;
    case P_FRAME:
      mFlags = have_sequence_header ? 0x62 : 0x22;
      break;
    // The run count already includes this frame. In a closed GOP coded as I2 B0 B1 the references
    // 0 and 1 meet counts 1 and 2, so both B frames match.
    default:
      // a B frame that only refers forwards within a closed GOP
      if (mCurrentGOPClosed && mTemporalReference + 1 == mBFrameCount && mFlavour != MPEG2LG_AVID_FLAVOUR)
        mFlags = 0x13;
      else
        mFlags = 0x33;
      if (have_sequence_header) mFlags |= 0x40;
      break;
  }

  // A leading B frame of an open first GOP gets here: the previous key frame position is -1, so
  // the sum is -1. An unknown temporal offset is 127 and cannot make its sum negative.
  if (mPosition + mKeyFrameOffset < 0 || mPosition + mTemporalOffset < 0) mFlags |= 0x0b;
}

// Call it after the last frame, since the boolean statistics start out true and a later frame can
// still clear them.
void MPEG2LGWriterHelper::UpdateDescriptor(klvobj::MPEGVideoDescriptor *mpeg_descriptor) const {
  mpeg_descriptor->setSingleSequence(GetSingleSequence());
  mpeg_descriptor->setConstantBFrames(GetConstantBFrames());
  mpeg_descriptor->setLowDelay(GetLowDelay());
  mpeg_descriptor->setClosedGOP(GetClosedGOP());
  mpeg_descriptor->setIdenticalGOP(GetIdenticalGOP());
  if (GetMaxGOP() > 0) mpeg_descriptor->setMaxGOP(GetMaxGOP());
  if (GetMaxBPictureCount() > 0) mpeg_descriptor->setMaxBPictureCount(GetMaxBPictureCount());
  if (GetBitRate() > 0) mpeg_descriptor->setBitRate(GetBitRate());
}

}  // namespace kiv
