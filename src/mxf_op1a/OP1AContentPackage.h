#ifndef KIV_MXF_OP1A_CONTENT_PACKAGE_H_
#define KIV_MXF_OP1A_CONTENT_PACKAGE_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "src/common/ByteArray.h"
#include "src/common/Timecode.h"
#include "src/writer_helper/ContentPackageQueue.h"
#include "src/writer_helper/SystemItemWriter.h"
#include "src/common/CDataBuffer.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class File;
}  // namespace klvobj

namespace kiv {

class OP1AIndexTable;

// The static description of one track's essence element: its key, how its KLV is sized to the
// KAG, and how many samples each content package holds.
class OP1AContentPackageElement {
 public:
  // The order of the elements inside a content package (after the system item).
  enum ElementType {
    DATA_ELEMENT = 0,
    PICTURE_ELEMENT = 1,
    SOUND_ELEMENT = 2,
  };

  OP1AContentPackageElement(uint32_t track_index_, ElementType element_type_, mxfUL element_key_, uint32_t kag_size_,
                            uint8_t min_llen_);

  void SetSampleSequence(const std::vector<uint32_t> &sequence, uint32_t sample_size_);
  void SetConstantEssenceLen(uint32_t len);
  void SetMaxEssenceLen(uint32_t len);

  int64_t GetKAGAlignedSize(int64_t size) const;
  uint32_t GetKAGFillSize(int64_t size) const;
  uint32_t GetNumSamples(int64_t position) const;
  // The length field of a value of len bytes: essence_llen bytes, more when the value needs them.
  uint8_t GetLLen(uint64_t len) const;

  void WriteKL(klvobj::File *mxf_file, uint64_t len) const;
  // The KLV fill that brings a value of len bytes, with its key and length, to the KAG.
  void WriteFill(klvobj::File *mxf_file, uint64_t len) const;

  uint32_t track_index;
  ElementType element_type;
  mxfUL element_key;
  uint32_t kag_size;
  uint8_t min_llen;
  uint8_t essence_llen;
  bool is_cbe;
  bool is_frame_wrapped;
  uint32_t fixed_element_size;
  std::vector<uint32_t> sample_sequence;
  uint32_t sample_size;
  uint32_t first_sample_size;
  uint32_t nonfirst_sample_size;

 private:
  // The KAG-aligned size of a KLV of the value length, which must fit the 32-bit sizes.
  uint32_t GetAlignedKLVSize(uint64_t len) const;
};

// One element's data in one content package. Frame-wrapped data is buffered until the package is
// written; clip-wrapped data is buffered only until the first write and then goes straight to the
// file.
class OP1AContentPackageElementData {
 public:
  OP1AContentPackageElementData(klvobj::File *mxf_file, OP1AIndexTable *index_table, OP1AContentPackageElement *element,
                                int64_t position);

  OP1AContentPackageElementData(const OP1AContentPackageElementData &) = delete;
  OP1AContentPackageElementData &operator=(const OP1AContentPackageElementData &) = delete;

  // The samples taken.
  uint32_t WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSample(const CDataBuffer *data_array, uint32_t array_size);

  bool IsReady() const;
  uint32_t GetWriteSize() const;
  // The package's position names the edit unit of a failed write.
  uint32_t Write(int64_t position);
  void CompleteWrite();
  void Reset(int64_t position);

  const OP1AContentPackageElement *GetElement() const { return mElement; }
  uint32_t GetNumSamplesWritten() const { return mNumSamplesWritten; }

 private:
  void CheckClipWrappedSize(uint64_t size) const;

  klvobj::File *mMXFFile;
  OP1AIndexTable *mIndexTable;
  OP1AContentPackageElement *mElement;
  ByteArray mData;
  uint32_t mNumSamples;
  uint32_t mNumSamplesWritten;
  int64_t mTotalWriteSize;
  int64_t mElementFilePosition;
};

// One edit unit: the optional system item and one element data per element, in element order.
class OP1AContentPackage {
 public:
  OP1AContentPackage(klvobj::File *mxf_file, OP1AIndexTable *index_table, uint32_t kag_size, uint8_t min_llen,
                     bool have_system_item, bool have_input_user_timecode, mxfRational frame_rate,
                     uint8_t element_type_bits, const std::vector<OP1AContentPackageElement *> &elements,
                     int64_t position, Timecode start_timecode, bool field_mark);
  ~OP1AContentPackage();

  OP1AContentPackage(const OP1AContentPackage &) = delete;
  OP1AContentPackage &operator=(const OP1AContentPackage &) = delete;

  void Reset(int64_t position);

  // SYSTEM_ITEM_TRACK_INDEX asks for the system item's user timecode.
  bool IsReady(uint32_t track_index) const;
  bool IsReady() const;

  void WriteUserTimecode(Timecode timecode);
  uint32_t WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size);

  void UpdateIndexTable();
  uint32_t Write();
  void CompleteWrite();

  bool HaveUpdatedIndexTable() const { return mHaveUpdatedIndexTable; }
  bool IsUserTimecodeSet() const { return mUserTimecodeSet; }

  static constexpr uint32_t SYSTEM_ITEM_TRACK_INDEX = 0xffffffff;

 private:
  OP1AContentPackageElementData *GetElementData(uint32_t track_index) const;
  void WriteSystemItem();

  klvobj::File *mMXFFile;
  OP1AIndexTable *mIndexTable;
  bool mFrameWrapped;
  // none without a system item
  std::optional<SystemItemWriter> mSystemItem;
  bool mHaveInputUserTimecode;
  std::vector<OP1AContentPackageElementData *> mElementData;
  std::map<uint32_t, OP1AContentPackageElementData *> mElementTrackIndexMap;
  int64_t mPosition;
  bool mHaveUpdatedIndexTable;
  Timecode mUserTimecode;
  bool mUserTimecodeSet;
  // reused for every report to the index table
  std::vector<uint32_t> mElementSizes;
};

// Buffers the content packages of an OP-1A essence container until every element of a package
// has its data, reports their sizes to the index table and writes them in order. Failures throw
// KIVException.
class OP1AContentPackageManager {
 public:
  OP1AContentPackageManager(klvobj::File *mxf_file, OP1AIndexTable *index_table, mxfRational frame_rate,
                            uint32_t kag_size, uint8_t min_llen);
  ~OP1AContentPackageManager();

  OP1AContentPackageManager(const OP1AContentPackageManager &) = delete;
  OP1AContentPackageManager &operator=(const OP1AContentPackageManager &) = delete;

  void SetHaveInputUserTimecode(bool enable) { mHaveInputUserTimecode = enable; }
  void SetStartTimecode(Timecode start_timecode);
  void SetClipWrapped(bool enable);
  void SetFieldMark(bool enable) { mFieldMark = enable; }

  void RegisterSystemItem();
  void RegisterPictureTrackElement(uint32_t track_index, mxfKey element_key, bool is_cbe);
  void RegisterPictureTrackElement(uint32_t track_index, mxfKey element_key, bool is_cbe, uint8_t essence_llen);
  void RegisterAVCITrackElement(uint32_t track_index, mxfKey element_key, uint32_t first_sample_size,
                                uint32_t nonfirst_sample_size);
  void RegisterSoundTrackElement(uint32_t track_index, mxfKey element_key, const std::vector<uint32_t> &sample_sequence,
                                 uint32_t sample_size);
  void RegisterSoundTrackElement(uint32_t track_index, mxfKey element_key, uint8_t essence_llen);
  // 0 for a length that is not given.
  void RegisterDataTrackElement(uint32_t track_index, mxfKey element_key, uint32_t constant_essence_len,
                                uint32_t max_essence_len);

  void PrepareWrite();

  void WriteUserTimecode(Timecode timecode);
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void WriteSample(uint32_t track_index, const CDataBuffer *data_array, uint32_t array_size);

  bool HaveContentPackage() const;
  bool HaveContentPackages(size_t num) const;
  void UpdateIndexTable(size_t num_content_packages);
  void WriteNextContentPackage();

  void CompleteWrite();

  size_t GetCurrentContentPackage(uint32_t track_index) const;
  // Packages written so far.
  int64_t GetPosition() const { return mContentPackages.GetPosition(); }

  static constexpr size_t MAX_CONTENT_PACKAGES = 250;

 private:
  OP1AContentPackageElement *CreateElement(uint32_t track_index, OP1AContentPackageElement::ElementType element_type,
                                           mxfKey element_key, uint8_t essence_llen, bool is_cbe);
  size_t CreateContentPackage();

  klvobj::File *mMXFFile;
  OP1AIndexTable *mIndexTable;
  mxfRational mFrameRate;
  uint32_t mKAGSize;
  uint8_t mMinLLen;
  bool mFrameWrapped;
  bool mHaveSystemItem;
  bool mHaveInputUserTimecode;
  Timecode mStartTimecode;
  uint8_t mElementTypeBits;
  bool mFieldMark;
  std::vector<OP1AContentPackageElement *> mElements;
  std::map<uint32_t, OP1AContentPackageElement *> mElementTrackIndexMap;
  ContentPackageQueue<OP1AContentPackage, MAX_CONTENT_PACKAGES> mContentPackages;
};

}  // namespace kiv

#endif
