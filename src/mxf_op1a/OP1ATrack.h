#ifndef KIV_OP1A_TRACK_H_
#define KIV_OP1A_TRACK_H_

#include <cstdint>
#include <string>

#include "src/common/CDataBuffer.h"
#include "src/common/EssenceType.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/writer_helper/EssenceTrackBase.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class GenericPackage;
class HeaderMetadata;
class MaterialPackage;
class Sequence;
class SourcePackage;
class Track;
}  // namespace klvobj

namespace kiv {

class OP1AContentPackageManager;
class OP1AFile;
class OP1AIndexTable;

// The base of every essence track of an OP-1A file: which essence types and edit rates the file
// supports, the kind made for each type, and what the kinds share beyond the writers' common
// essence track: the element key's form, the descriptor's flavour and the package tracks, with a
// lower-level source package. Four numbers differ: the track type number (0-based per data
// definition, the element number), the output track number (1-based, in track names and material
// track numbers), the track number of the element key and the track id. Failures throw
// KIVException after logging.
class OP1ATrack : public EssenceTrackBase {
 public:
  static bool IsSupported(EssenceType essence_type, mxfRational edit_rate);
  // The kind for the essence type; the file owns it.
  static OP1ATrack *Create(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                           mxfRational edit_rate, EssenceType essence_type);

 public:
  // Once; the file source package track's clip references the package's track.
  void SetLowerLevelSourcePackage(klvobj::SourcePackage *package, uint32_t track_id, std::string uri);
  void SetLowerLevelSourcePackage(mxfUMID package_uid, uint32_t track_id);

  // The material and file source package tracks and the file descriptor.
  virtual void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                                 klvobj::SourcePackage *file_source_package);
  // Completes the element key and track number (track_count: the file's tracks of this data
  // definition) and registers the element with the content package manager and index table.
  virtual void PrepareWrite(uint8_t track_count) = 0;

  // Passes samples to the content package manager, pointers and sizes only.
  virtual void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples);
  virtual void WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size);
  virtual void CompleteWrite() {}

  mxfRational GetEditRate() const { return mEditRate; }
  uint8_t GetTrackTypeNumber() const { return mTrackTypeNumber; }
  OP1AFile *GetOP1AFile() const { return mOP1AFile; }

 protected:
  OP1ATrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number, mxfRational edit_rate,
            EssenceType essence_type);

  // The key 06.0e.2b.34.01.02.01.01.0d.01.03.01.ii.cc.tt.nn and track number ii.cc.tt.nn.
  void SetElementKeyAndTrackNumber(uint8_t item_type, uint8_t element_count, uint8_t element_type,
                                   uint8_t element_number);
  // The element count and number: track_count and the track type number.
  void CompleteEssenceKeyAndTrackNum(uint8_t track_count);

  // A track of the package named and numbered as this one, at the track's edit rate, with an
  // empty sequence of the data definition and duration; returns the track.
  klvobj::Track *AppendPackageTrack(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                                    uint32_t track_number, int64_t origin, const mxfUL &data_def_ul, int64_t duration);
  // A SourceClip from position 0 appended to the track's sequence.
  static void AppendSourceClip(klvobj::HeaderMetadata *header_metadata, klvobj::Track *track, const mxfUL &data_def_ul,
                               int64_t duration, mxfUMID package_uid, uint32_t track_id);

  OP1AFile *mOP1AFile;
  OP1AContentPackageManager *mCPManager;
  OP1AIndexTable *mIndexTable;
  uint8_t mTrackTypeNumber;
  bool mHaveLowerLevelSourcePackage;
  mxfUMID mLowerLevelSourcePackageUID;
  uint32_t mLowerLevelTrackId;
  std::string mLowerLevelURI;
};

}  // namespace kiv

#endif
