#ifndef KIV_OP1A_AVCI_TRACK_H_
#define KIV_OP1A_AVCI_TRACK_H_

#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/mxf_op1a/OP1APictureTrack.h"
#include "src/writer_helper/AVCIWriterHelper.h"

namespace kiv {

enum OP1AAVCIMode {
  OP1A_AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE = 0,
  OP1A_AVCI_FIRST_FRAME_HEADER_MODE = 1,
  OP1A_AVCI_ALL_FRAME_HEADER_MODE = 2,
  OP1A_AVCI_NO_OR_ALL_FRAME_HEADER_MODE = 3,
  OP1A_AVCI_NO_FRAME_HEADER_MODE = 4,
};

// AVC-Intra class 50, 100 and 200: frames of the type's size with or without the 512-byte
// SPS+PPS header; the writer helper adds, keeps or strips the header as the mode asks.
class OP1AAVCITrack : public OP1APictureTrack, public AVCITrackCapability {
 public:
  OP1AAVCITrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                mxfRational frame_rate, EssenceType essence_type);
  ~OP1AAVCITrack() override;

  void SetMode(OP1AAVCIMode mode);
  bool SelectAVCIMode(AVCIMode mode) override;
  void SetHeader(const uint8_t *data, uint32_t size) override;
  void SetReplaceHeader(bool enable) override;
  void SetUseAVCSubDescriptor(bool enable) override;

  uint32_t GetSampleWithoutHeaderSize() const override;

  void PrepareWrite(uint8_t track_count) override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void CompleteWrite() override;

 private:
  AVCIMXFDescriptorHelper *mAVCIDescriptorHelper;
  AVCIWriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
