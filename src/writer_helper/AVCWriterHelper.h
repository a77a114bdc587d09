#ifndef KIV_AVC_WRITER_HELPER_H_
#define KIV_AVC_WRITER_HELPER_H_

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/MPEGFrameType.h"

namespace kiv {

class AVCMXFDescriptorHelper;

// Works out the index entry of every long GOP AVC frame that a track writes: the picture order
// count gives the display order once the frames around a frame are seen, so frames wait in a
// reorder buffer of at most 16 until the frame with the lowest count can be output; entries
// come out complete in stored order. It also gathers the GOP, parameter set and coding
// statistics, has the descriptor helper fill the descriptor from the first frame and
// completes the AVC sub-descriptor and picture layout at the end.
//
// Per frame: ProcessFrame, then TakeCompleteIndexEntry until it fails or gives the frame just
// processed, and GetIncompleteIndexEntry for that frame when it did not; at the end
// CompleteProcess and TakeCompleteIndexEntry until it fails. Failures throw KIVException.
class AVCWriterHelper {
 public:
  struct IndexedFrame {
    bool have_temporal_offset = false;
    bool have_key_frame_offset = false;
    int64_t position = 0;
    MPEGFrameType frame_type = UNKNOWN_FRAME_TYPE;
    int32_t poc = 0;
    int64_t display_offset = 0;
    int64_t key_frame_offset = 0;
    int64_t temporal_offset = 0;
    uint8_t flags = 0;
  };

 public:
  AVCWriterHelper();
  ~AVCWriterHelper();

  // Before the first frame; the helper must create its descriptor with the AVC sub-descriptor.
  void SetDescriptorHelper(AVCMXFDescriptorHelper *descriptor_helper) { mDescriptorHelper = descriptor_helper; }
  // Parameter sets from outside the stream: the SPS and PPS NAL units of the data are taken.
  void SetHeader(const uint8_t *data, uint32_t size);
  void SetSPS(const uint8_t *data, uint32_t size) { mEssenceParser.SetSPS(data, size); }
  void SetPPS(const uint8_t *data, uint32_t size) { mEssenceParser.SetPPS(data, size); }

  // One whole frame (both fields for field coding).
  void ProcessFrame(const uint8_t *data, uint32_t size);

  // False when no entry is complete; the outputs are untouched then.
  bool TakeCompleteIndexEntry(int64_t *position, int8_t *temporal_offset, int8_t *key_frame_offset, uint8_t *flags,
                              MPEGFrameType *frame_type);
  // The entry of the frame just processed with the values known so far.
  void GetIncompleteIndexEntry(int64_t *position, int8_t *temporal_offset, int8_t *key_frame_offset, uint8_t *flags,
                               MPEGFrameType *frame_type);

  // After the last frame: every entry becomes complete and the descriptor gets its final values.
  void CompleteProcess();

  uint8_t GetSPSFlag() const;
  uint8_t GetPPSFlag() const;

 private:
  void PopDecodedFrame();
  void PopAllDecodedFrames();
  void SetIndexResult(const IndexedFrame &frame, int64_t *position, int8_t *temporal_offset, int8_t *key_frame_offset,
                      uint8_t *flags, MPEGFrameType *frame_type) const;
  void CountBPicture(MPEGFrameType frame_type);
  void MeasureGOP(int64_t gop_size);
  void CompareFrameTypes(size_t index, MPEGFrameType first_type, MPEGFrameType second_type, bool field_coding);

 private:
  AVCMXFDescriptorHelper *mDescriptorHelper;
  AVCEssenceParser mEssenceParser;
  int64_t mPosition;
  POCState mPOCState;
  std::map<int64_t, IndexedFrame> mProcessedFrames;
  std::map<int32_t, int64_t> mReorderBuffer;
  std::map<int64_t, IndexedFrame> mDisplayedFrames;
  std::map<int64_t, IndexedFrame> mIndexFrames;
  std::deque<IndexedFrame> mCompleteIndexFrames;
  int64_t mNextIndexPosition;
  int64_t mNextCompletePosition;
  int64_t mKeyFramePosition;
  int64_t mIDRPosition;
  uint8_t mMaxDecodingDelay;
  uint16_t mBPictureRun;
  uint16_t mMaxBPictureCount;
  bool mConstantBPicture;
  int32_t mPictureCoding;
  int32_t mCodedContent;
  bool mClosedGOP;
  int64_t mGOPStartPosition;
  bool mMaxGOPSizeOverflow;
  uint16_t mMaxGOPSize;
  bool mStartsWithIFrame;
  bool mIdenticalGOP;
  bool mFirstGOP;
  std::vector<int32_t> mFirstGOPFrameTypes;
  uint32_t mMaxBitRate;
  uint8_t mMaxNumRefFrames;
  bool mSPSConstant;
  bool mSPSFirstAUOnly;
  bool mSPSEveryAU;
  bool mSPSEveryIFrame;
  bool mPPSConstant;
  bool mPPSFirstAUOnly;
  bool mPPSEveryAU;
  bool mPPSEveryIFrame;
};

}  // namespace kiv

#endif
