#ifndef KIV_RDD9_MXF_RDD9_TRACK_H_
#define KIV_RDD9_MXF_RDD9_TRACK_H_

#include <cstdint>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/writer_helper/EssenceTrackBase.h"

namespace klvobj {
class HeaderMetadata;
class MaterialPackage;
class SourcePackage;
}  // namespace klvobj

namespace kiv {

class RDD9ContentPackageManager;
class RDD9File;
class RDD9IndexTable;

// The base of the essence tracks of an RDD 9 file: the essence types and rates the file takes,
// the kind made for each, and what the kinds share beyond the writers' common essence track: the
// completion of the element key, the descriptor's flavour and the package tracks. The element
// number is the track's 0-based position among the file's tracks of its data definition. Failures
// throw KIVException after logging.
class RDD9Track : public EssenceTrackBase {
 public:
  static bool IsSupported(EssenceType essence_type, mxfRational rate);
  // The kind for the essence type; the file owns it.
  static RDD9Track *Create(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number,
                           mxfRational frame_rate, EssenceType essence_type);

 public:
  // The material and file source package tracks and the file descriptor in the multiple one.
  virtual void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                                 klvobj::SourcePackage *file_source_package);
  // Registers the element with the content package manager and index table; track_count is the
  // file's number of tracks of this data definition.
  virtual void PrepareWrite(uint8_t track_count) = 0;
  virtual void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples);
  virtual void CompleteWrite() {}

  bool IsPicture() const { return mDataDef == MXF_PICTURE_DDEF; }
  uint8_t GetElementNumber() const { return mElementNumber; }

 protected:
  RDD9Track(RDD9File *file, uint32_t track_index, uint32_t track_id, uint8_t element_number, mxfRational frame_rate,
            EssenceType essence_type);

  // Key byte 13 and the count byte of the track number become track_count, byte 15 and the
  // last track number byte the element number.
  void CompleteEssenceKeyAndTrackNum(uint8_t track_count);

  RDD9File *mRDD9File;
  RDD9ContentPackageManager *mCPManager;
  RDD9IndexTable *mIndexTable;
  uint8_t mElementNumber;
};

}  // namespace kiv

#endif
