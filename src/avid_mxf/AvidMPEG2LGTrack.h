#ifndef KIV_AVID_MXF_AVID_MPEG2LG_TRACK_H_
#define KIV_AVID_MXF_AVID_MPEG2LG_TRACK_H_

#include "src/avid_mxf/AvidIndexTable.h"
#include "src/avid_mxf/AvidPictureTrack.h"
#include "src/mxf_helper/MPEG2LGMXFDescriptorHelper.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"

namespace kiv {

// MPEG-2 long GOP frames in coding order, one per call. Each frame has two identical index
// entries, whose temporal offset is filled in when a later frame of the GOP reveals it, and a
// last entry marks the end of the essence.
class AvidMPEG2LGTrack : public AvidPictureTrack {
 public:
  AvidMPEG2LGTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index, EssenceType essence_type);
  ~AvidMPEG2LGTrack() override;

  bool SupportOutputStartOffset() override { return true; }
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  bool HaveCBEIndexTable() override { return false; }

 protected:
  void WriteVBEIndexTable(klvobj::Partition *partition) override;
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  MPEG2LGWriterHelper mWriterHelper;
  AvidIndexEntryArray mIndexSegment;
};

}  // namespace kiv

#endif
