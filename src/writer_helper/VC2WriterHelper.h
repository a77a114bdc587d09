#ifndef KIV_VC2_WRITER_HELPER_H_
#define KIV_VC2_WRITER_HELPER_H_

#include <cstdint>
#include <set>
#include <vector>

#include "src/common/CDataBuffer.h"
#include "src/essence_parser/VC2EssenceParser.h"
#include "src/mxf_helper/VC2MXFDescriptorHelper.h"

namespace kiv {

// Rebuilds every VC-2 frame so that it decodes by itself: the current sequence header in
// front, the input's own sequence headers dropped, auxiliary and padding units optionally
// dropped, an end of sequence optionally added, every parse info rewritten with offsets that
// chain across frames and pictures numbered consecutively. The frame comes back as pieces
// that point into the input and into a bounded workspace; picture data is never copied.
// Failures throw KIVException after logging.
class VC2WriterHelper {
 public:
  enum {
    VC2_REMOVE_AUX_PADDING_FLAG = 0x1,
    VC2_COMPLETE_SEQUENCE_FLAG = 0x2,
  };

 public:
  VC2WriterHelper();
  ~VC2WriterHelper();

  void SetDescriptorHelper(VC2MXFDescriptorHelper *descriptor_helper);
  // Both only before the first frame. The sequence header is one delivered apart from the
  // essence, for streams whose frames carry none.
  void SetModeFlags(int flags);
  void SetSequenceHeader(const uint8_t *data, uint32_t size);

  // The rebuilt frame's size; the pieces stay valid until the next call.
  uint32_t ProcessFrame(const uint8_t *data, uint32_t size, const CDataBuffer **pieces, uint32_t *num_pieces);
  // Hands the first sequence header, the wavelet filters and the sequence flags to the
  // descriptor helper, and warns when the stream is not one complete sequence per frame.
  void CompleteProcess();

 private:
  uint32_t WriteParseInfo();
  uint32_t WritePictureHeader(uint32_t number);
  void AddPiece(const uint8_t *data, uint32_t size);
  void StoreSequenceHeader(const uint8_t *data, uint32_t size);

 private:
  VC2MXFDescriptorHelper *mDescriptorHelper;
  VC2EssenceParser mParser;
  int mModeFlags;
  uint64_t mFrameCount;
  std::vector<uint8_t> mSequenceHeaderBytes;
  bool mHaveSequenceHeader;
  bool mFirstFrame;
  uint32_t mLastPictureNumber;
  bool mRenumberWarned;

  uint8_t mNextParseCode;
  uint32_t mNextParseOffset;
  uint32_t mPrevParseOffset;

  VC2EssenceParser::SequenceHeader mFirstSequenceHeader;
  VC2EssenceParser::SequenceHeader mSequenceHeader;
  std::set<uint8_t> mWaveletFilters;
  bool mIdenticalSequence;
  bool mCompleteSequence;

  std::vector<CDataBuffer> mPieces;
  uint8_t *mWorkspace;
  uint32_t mWorkspaceSize;
};

}  // namespace kiv

#endif
