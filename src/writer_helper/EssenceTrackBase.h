#ifndef KIV_WRITER_HELPER_ESSENCE_TRACK_BASE_H_
#define KIV_WRITER_HELPER_ESSENCE_TRACK_BASE_H_

#include <cstdint>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/writer_helper/EssenceTrackFile.h"

namespace kiv {

// What an essence track of the OP-1A and RDD 9 writers is apart from its file: its index among the
// file's tracks, its track id, the output track number of its name, its data definition, frame and
// edit rates, the track number and key of its essence element, and the descriptor helper it owns.
// Each kind sets the key and how the descriptor is flavoured. Samples and durations go through the
// file.
class EssenceTrackBase {
 public:
  virtual ~EssenceTrackBase();

  EssenceTrackBase(const EssenceTrackBase &) = delete;
  EssenceTrackBase &operator=(const EssenceTrackBase &) = delete;

  void SetOutputTrackNumber(uint32_t track_number);

  // Hands samples to the file, which also writes the content packages they complete.
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);
  int64_t GetDuration() const { return mTrackFile->GetDuration(); }
  int64_t GetContainerDuration() const { return mTrackFile->GetContainerDuration(); }

  mxfUL GetEssenceContainerUL() const;
  uint32_t GetSampleSize() const;

  uint32_t GetTrackIndex() const { return mTrackIndex; }
  uint32_t GetTrackId() const { return mTrackId; }
  uint32_t GetOutputTrackNumber() const { return mOutputTrackNumber; }
  bool IsOutputTrackNumberSet() const { return mOutputTrackNumberSet; }
  MXFDataDefEnum GetDataDef() const { return mDataDef; }
  EssenceType GetEssenceType() const { return mEssenceType; }
  uint32_t GetTrackNumber() const { return mTrackNumber; }
  mxfKey GetEssenceElementKey() const { return mEssenceElementKey; }
  MXFDescriptorHelper *GetMXFDescriptorHelper() const { return mDescriptorHelper; }

 protected:
  // The descriptor helper of the essence type, with the kind's flavour bits and wrapping, at the
  // rate.
  EssenceTrackBase(EssenceTrackFile *file, uint32_t track_index, uint32_t track_id, mxfRational frame_rate,
                   EssenceType essence_type, int descriptor_flavour, bool frame_wrapped);

  EssenceTrackFile *mTrackFile;
  uint32_t mTrackIndex;
  uint32_t mTrackId;
  uint32_t mOutputTrackNumber;
  bool mOutputTrackNumberSet;
  MXFDataDefEnum mDataDef;
  mxfRational mFrameRate;
  mxfRational mEditRate;
  uint32_t mTrackNumber;
  mxfKey mEssenceElementKey;
  EssenceType mEssenceType;
  MXFDescriptorHelper *mDescriptorHelper;
};

}  // namespace kiv

#endif
