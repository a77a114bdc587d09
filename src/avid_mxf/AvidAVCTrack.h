#ifndef KIV_AVID_MXF_AVID_AVC_TRACK_H_
#define KIV_AVID_MXF_AVID_AVC_TRACK_H_

#include "src/avid_mxf/AvidIndexTable.h"
#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/AVCMXFDescriptorHelper.h"
#include "src/writer_helper/AVCWriterHelper.h"

namespace kiv {

// AVC frames of any size, one per call, with a variable-size index whose offsets the writer
// helper completes as later frames arrive.
class AvidAVCTrack : public AvidPictureTrack {
 public:
  AvidAVCTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidAVCTrack() override;

  void SetHeader(const uint8_t *data, uint32_t size);
  void SetSPS(const uint8_t *data, uint32_t size);
  void SetPPS(const uint8_t *data, uint32_t size);

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  bool HaveCBEIndexTable() override { return false; }

 protected:
  void WriteVBEIndexTable(klvobj::Partition *partition) override;
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  AVCMXFDescriptorHelper *mAVCDescriptorHelper;
  AVCWriterHelper mWriterHelper;
  AvidIndexTable mIndexTable;
  int64_t mNumFrames = 0;
};

}  // namespace kiv

#endif
