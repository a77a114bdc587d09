#ifndef KIV_AVID_MXF_AVID_AVCI_TRACK_H_
#define KIV_AVID_MXF_AVID_AVCI_TRACK_H_

#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/AVCIMXFDescriptorHelper.h"
#include "src/writer_helper/AVCIWriterHelper.h"

namespace kiv {

enum AvidAVCIMode {
  // every frame as the first: with its header when the first had one, else without
  AVID_AVCI_NO_OR_ALL_FRAME_HEADER_MODE = 0,
  AVID_AVCI_NO_FRAME_HEADER_MODE = 1,
  AVID_AVCI_ALL_FRAME_HEADER_MODE = 2,
};

// AVC-Intra frames of constant size; the size of the first frame as written is the size indexed.
class AvidAVCITrack : public AvidPictureTrack, public AVCITrackCapability {
 public:
  AvidAVCITrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidAVCITrack() override;

  // Values other than the three modes change nothing.
  void SetMode(AvidAVCIMode mode);
  bool SelectAVCIMode(AVCIMode mode) override;
  void SetHeader(const uint8_t *data, uint32_t size) override;

  uint32_t GetSampleWithoutHeaderSize() const override;

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  AVCIMXFDescriptorHelper *mAVCIDescriptorHelper;
  AVCIWriterHelper mWriterHelper;
};

}  // namespace kiv

#endif
