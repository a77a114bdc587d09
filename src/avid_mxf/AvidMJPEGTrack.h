#ifndef KIV_AVID_MXF_AVID_MJPEG_TRACK_H_
#define KIV_AVID_MXF_AVID_MJPEG_TRACK_H_

#include "src/avid_mxf/AvidIndexTable.h"
#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/MJPEGMXFDescriptorHelper.h"

namespace kiv {

// Avid MJPEG frames, one per call, each with one index entry, and a last entry at the end.
class AvidMJPEGTrack : public AvidPictureTrack {
 public:
  AvidMJPEGTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidMJPEGTrack() override;

  bool IsSingleField() const override { return mMJPEGDescriptorHelper->IsSingleField(); }

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  bool HaveCBEIndexTable() override { return false; }

 protected:
  void WriteVBEIndexTable(klvobj::Partition *partition) override;
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  MJPEGMXFDescriptorHelper *mMJPEGDescriptorHelper;
  AvidIndexEntryArray mIndexSegment;
};

}  // namespace kiv

#endif
