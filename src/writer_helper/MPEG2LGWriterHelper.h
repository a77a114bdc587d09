#ifndef KIV_MPEG2LG_WRITER_HELPER_H_
#define KIV_MPEG2LG_WRITER_HELPER_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "src/essence_parser/MPEGFrameType.h"

namespace klvobj {
class MPEGVideoDescriptor;
}  // namespace klvobj

namespace kiv {

class MPEG2EssenceParser;
class MPEG2LGMXFDescriptorHelper;

// Works out the index entry values of an MPEG-2 long GOP stream written in coding order: the
// temporal offset of each display position (some only known a few frames later, reported then
// for the earlier entry), the key frame offset and the flags; and gathers the statistics that
// the MPEG video descriptor records at completion. Its state is bounded: one GOP of at most 256
// frames, whose temporal references must stay below 256.
class MPEG2LGWriterHelper {
 public:
  enum Flavour {
    MPEG2LG_DEFAULT_FLAVOUR = 0,
    MPEG2LG_AVID_FLAVOUR = 1,
  };

 public:
  MPEG2LGWriterHelper();
  ~MPEG2LGWriterHelper();

  // Before the first frame; the descriptor helper gets the first frame's headers.
  void SetDescriptorHelper(MPEG2LGMXFDescriptorHelper *descriptor_helper) { mDescriptorHelper = descriptor_helper; }
  void SetFlavour(Flavour flavour) { mFlavour = flavour; }

  // One whole frame, in coding order.
  void ProcessFrame(const uint8_t *data, uint32_t size);

  // Whether every temporal offset up to end_offset frames past the current GOP's frames is known.
  bool CheckTemporalOffsetsComplete(int64_t end_offset) const;

  // The last frame's index entry values.
  bool HaveTemporalOffset() const { return mHaveTemporalOffset; }
  int8_t GetTemporalOffset() const { return mTemporalOffset; }
  // An earlier entry of the GOP, at GetPosition() - 1 - its offset, whose offset is now known.
  bool HavePrevTemporalOffset() const { return mHavePrevTemporalOffset; }
  int8_t GetPrevTemporalOffset() const { return mPrevTemporalOffset; }
  int8_t GetKeyFrameOffset() const { return mKeyFrameOffset; }
  uint8_t GetFlags() const { return mFlags; }
  bool HaveGOPHeader() const { return mHaveGOPHeader; }
  // The number of frames processed.
  int64_t GetPosition() const { return mPosition; }

  // The stream statistics.
  bool GetSingleSequence() const { return mSingleSequence; }
  bool GetConstantBFrames() const { return mConstantBFrames; }
  bool GetLowDelay() const { return mLowDelay; }
  bool GetClosedGOP() const { return mClosedGOP; }
  bool GetIdenticalGOP() const { return mIdenticalGOP; }
  // 0 when unknown or beyond 65535.
  uint16_t GetMaxGOP() const { return mMaxGOPUntracked ? 0 : mMaxGOP; }
  uint16_t GetMaxBPictureCount() const { return mMaxBPictureCount; }
  uint32_t GetBitRate() const { return mBitRate; }

  // The statistics into the descriptor at completion; the maximum GOP, B picture run and bit
  // rate only when known.
  void UpdateDescriptor(klvobj::MPEGVideoDescriptor *mpeg_descriptor) const;

 private:
  void UpdateStatistics(MPEGFrameType frame_type);
  void UpdateKeyFrameOffset(MPEGFrameType frame_type);
  void UpdateTemporalOffsets();
  void UpdateFlags(MPEGFrameType frame_type);

  MPEG2LGMXFDescriptorHelper *mDescriptorHelper;
  Flavour mFlavour;
  std::unique_ptr<MPEG2EssenceParser> mEssenceParser;

  int64_t mPosition;
  int64_t mPrevKeyFramePosition;
  int64_t mKeyFramePosition;
  uint8_t mKeyFrameTemporalReference;
  int8_t mGOPTemporalOffsets[256];
  int64_t mGOPStartPosition;
  bool mFirstGOP;
  std::vector<MPEGFrameType> mGOPStructure;

  uint32_t mTemporalReference;
  int8_t mTemporalOffset;
  bool mHaveTemporalOffset;
  int8_t mPrevTemporalOffset;
  bool mHavePrevTemporalOffset;
  int8_t mKeyFrameOffset;
  uint8_t mFlags;
  bool mHaveGOPHeader;

  bool mSingleSequence;
  uint16_t mBFrameCount;
  bool mConstantBFrames;
  bool mLowDelay;
  bool mClosedGOP;
  bool mCurrentGOPClosed;
  bool mIdenticalGOP;
  uint16_t mMaxGOP;
  bool mMaxGOPUntracked;
  uint16_t mMaxBPictureCount;
  uint32_t mBitRate;
};

}  // namespace kiv

#endif
