#ifndef KIV_AS02_AS02_AVCI_TRACK_H_
#define KIV_AS02_AS02_AVCI_TRACK_H_

#include <cstdint>

#include "src/as02/AS02PictureTrack.h"
#include "src/writer_helper/AVCIWriterHelper.h"

namespace kiv {

class AVCIMXFDescriptorHelper;

enum AS02AVCIMode {
  AS02_AVCI_FIRST_OR_ALL_FRAME_HEADER_MODE = 0,
  AS02_AVCI_FIRST_FRAME_HEADER_MODE = 1,
  AS02_AVCI_ALL_FRAME_HEADER_MODE = 2,
};

// AVC-Intra class 50, 100 and 200 with the 512-byte header in every frame by default. When only
// the first frame keeps the header the CBE index has two segments: that frame, then the rest.
class AS02AVCITrack : public AS02PictureTrack, public AVCITrackCapability {
 public:
  static const mxfKey VIDEO_ELEMENT_KEY;

 public:
  AS02AVCITrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                const std::string &rel_uri);
  ~AS02AVCITrack() override;

  // Values beyond the enumeration are ignored.
  void SetMode(AS02AVCIMode mode);
  bool SelectAVCIMode(AVCIMode mode) override;
  void SetHeader(const uint8_t *data, uint32_t size) override;
  void SetUseAVCSubDescriptor(bool enable) override;

  uint32_t GetSampleWithoutHeaderSize() const override;

  // Frames of the full size or of the size without header.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  bool HaveCBEIndexTable() override { return true; }
  void WriteCBEIndexTable(klvobj::Partition *partition) override;
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  AVCIMXFDescriptorHelper *mAVCIDescriptorHelper;
  AVCIWriterHelper mWriterHelper;
  bool mFirstFrameHeaderOnly;
  klvobj::IndexTableSegment *mIndexSegment1;
  klvobj::IndexTableSegment *mIndexSegment2;
  int64_t mIndexReserveEndPos;
};

}  // namespace kiv

#endif
