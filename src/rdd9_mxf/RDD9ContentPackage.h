#ifndef KIV_RDD9_MXF_RDD9_CONTENT_PACKAGE_H_
#define KIV_RDD9_MXF_RDD9_CONTENT_PACKAGE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/ByteArray.h"
#include "src/common/Timecode.h"
#include "src/writer_helper/ContentPackageQueue.h"
#include "src/writer_helper/SystemItemWriter.h"

namespace klvobj {
class File;
}  // namespace klvobj

namespace kiv {

class RDD9IndexTable;

// One track's element: its key, its size rule on the 512-byte KAG and its samples per package.
class RDD9ContentPackageElement {
 public:
  enum ElementType {
    PICTURE_ELEMENT = 0,
    SOUND_ELEMENT = 1,
    DATA_ELEMENT = 2,
  };

  RDD9ContentPackageElement(uint32_t track_index_, mxfUL element_key_, ElementType element_type_);

  uint32_t GetNumSamples(int64_t position) const;
  bool CheckValidSampleCount(uint32_t count) const;
  uint32_t GetElementSize(uint32_t data_size) const;
  void SetSoundSequenceOffset(uint8_t offset);
  // The package's position names the edit unit of a failed write.
  void Write(klvobj::File *mxf_file, const uint8_t *data, uint32_t size, int64_t position) const;

  static uint32_t GetKAGAlignedSize(uint32_t size);

  uint32_t track_index;
  mxfUL element_key;
  ElementType element_type;
  std::vector<uint32_t> sample_sequence;
  uint32_t sample_size;
  uint32_t fixed_element_size;
  uint8_t first_sample_sequence_offset;
  bool offset_set;
};

// One element's data in one content package.
class RDD9ContentPackageElementData {
 public:
  RDD9ContentPackageElementData(RDD9ContentPackageElement *element, int64_t position);

  uint32_t WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);
  bool IsComplete() const { return mNumSamplesWritten > 0 && mNumSamplesWritten >= mNumSamples; }
  uint32_t GetElementSize() const { return mElement->GetElementSize(mData.GetSize()); }
  void Write(klvobj::File *mxf_file, int64_t position) const {
    mElement->Write(mxf_file, mData.GetBytes(), mData.GetSize(), position);
  }
  void Reset(int64_t position);

  RDD9ContentPackageElement *GetElement() const { return mElement; }
  uint32_t GetNumSamplesWritten() const { return mNumSamplesWritten; }

 private:
  RDD9ContentPackageElement *mElement;
  ByteArray mData;
  uint32_t mNumSamples;
  uint32_t mNumSamplesWritten;
};

// One buffered content package: the 512-byte system item and the elements in element order.
class RDD9ContentPackage {
 public:
  // The package keeps a copy of the system item.
  RDD9ContentPackage(klvobj::File *mxf_file, RDD9IndexTable *index_table, bool have_input_user_timecode,
                     const SystemItemWriter &system_item, const std::vector<RDD9ContentPackageElement *> &elements,
                     int64_t position);
  ~RDD9ContentPackage();

  RDD9ContentPackage(const RDD9ContentPackage &) = delete;
  RDD9ContentPackage &operator=(const RDD9ContentPackage &) = delete;

  uint32_t WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  bool IsComplete() const;
  bool IsComplete(uint32_t track_index) const;
  void WriteUserTimecode(Timecode user_timecode);
  bool HaveUserTimecode() const { return mUserTimecodeSet; }
  // The smallest count among the sound elements; 0 when one has none or there is no sound.
  uint32_t GetSoundSampleCount() const;

  void UpdateIndexTable();
  void Write();
  void Reset(int64_t position);

 private:
  void WriteSystemItem();

  klvobj::File *mMXFFile;
  RDD9IndexTable *mIndexTable;
  bool mHaveInputUserTimecode;
  SystemItemWriter mSystemItem;
  int64_t mPosition;
  std::vector<RDD9ContentPackageElementData *> mElementData;
  std::map<uint32_t, RDD9ContentPackageElementData *> mElementTrackIndexMap;
  Timecode mUserTimecode;
  bool mUserTimecodeSet;
  bool mHaveUpdatedIndexTable;
  std::vector<uint32_t> mElementSizes;
};

// Distributes the tracks' samples over buffered content packages, settles where in the sound
// sample sequence the sound starts, and writes each package once complete. Failures throw
// KIVException.
class RDD9ContentPackageManager {
 public:
  RDD9ContentPackageManager(klvobj::File *mxf_file, RDD9IndexTable *index_table, mxfRational frame_rate);
  ~RDD9ContentPackageManager();

  RDD9ContentPackageManager(const RDD9ContentPackageManager &) = delete;
  RDD9ContentPackageManager &operator=(const RDD9ContentPackageManager &) = delete;

  void SetHaveInputUserTimecode(bool enable) { mHaveInputUserTimecode = enable; }
  void SetStartTimecode(Timecode start_timecode);
  void SetSoundSequenceOffset(uint8_t offset);

  void RegisterPictureTrackElement(uint32_t track_index, mxfUL element_key);
  void RegisterSoundTrackElement(uint32_t track_index, mxfUL element_key, const std::vector<uint32_t> &sample_sequence,
                                 uint32_t sample_size);
  void RegisterDataTrackElement(uint32_t track_index, mxfUL element_key, uint32_t constant_data_size,
                                uint32_t max_data_size);

  void PrepareWrite();

  uint32_t WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteUserTimecode(Timecode user_timecode);

  bool HaveContentPackage(bool flush);
  void WriteNextContentPackage();

  size_t GetCurrentContentPackage(uint32_t track_index) const;
  bool HaveSoundSequenceOffset() const { return mSoundSequenceOffsetSet; }
  uint8_t GetSoundSequenceOffset() const { return mSoundSequenceOffset; }
  uint32_t GetFixedElementSize(uint32_t track_index) const;

  static constexpr size_t MAX_CONTENT_PACKAGES = 250;

 private:
  void AddElement(RDD9ContentPackageElement *element);
  RDD9ContentPackageElement *GetElement(uint32_t track_index) const;
  void CreateContentPackage();
  void CalcSoundSequenceOffset(bool final);

  klvobj::File *mMXFFile;
  RDD9IndexTable *mIndexTable;
  bool mHaveInputUserTimecode;
  // the element flags, the start timecode and the KAG of every package's system item
  SystemItemWriter mSystemItem;
  std::vector<uint32_t> mSoundSampleSequence;
  std::vector<RDD9ContentPackageElement *> mElements;
  std::map<uint32_t, RDD9ContentPackageElement *> mElementTrackIndexMap;
  bool mSoundSequenceOffsetSet;
  uint8_t mSoundSequenceOffset;
  ContentPackageQueue<RDD9ContentPackage, MAX_CONTENT_PACKAGES> mContentPackages;
};

}  // namespace kiv

#endif
