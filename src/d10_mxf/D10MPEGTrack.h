/*
 * Declares the picture track, which joins the D10Track write path with the picture settings of
 * PictureTrackCapability.
 */
#ifndef KIV_D10_MPEG_TRACK_H_
#define KIV_D10_MPEG_TRACK_H_

#include "src/d10_mxf/D10Track.h"
#include "src/mxf_helper/D10MXFDescriptorHelper.h"
#include "src/writer_helper/D10WriterHelper.h"
#include "src/writer_helper/TrackCapabilities.h"

namespace kiv {

class D10MPEGTrack : public D10Track, public PictureTrackCapability {
 public:
  D10MPEGTrack(D10File *file, uint32_t track_index, mxfRational frame_rate, EssenceType essence_type);
  ~D10MPEGTrack() override {}

  void SetOutputTrackNumber(uint32_t track_number) override;
  void SetAspectRatio(mxfRational aspect_ratio) override;
  void SetAFD(uint8_t afd) override;

  klvobj::FileDescriptor *CreateFileDescriptor(klvobj::HeaderMetadata *header_metadata);

 protected:
  void PrepareWrite() override;
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 private:
  D10WriterHelper mWriterHelper;
  // The same object as the base class's mDescriptorHelper, already cast to the D-10 type. D10Track
  // deletes it, so this class must not.
  D10MXFDescriptorHelper *mD10DescriptorHelper;
};

}  // namespace kiv

#endif
