#ifndef KIV_OP1A_TIMED_TEXT_TRACK_H_
#define KIV_OP1A_TIMED_TEXT_TRACK_H_

#include <string>
#include <vector>

#include "src/mxf_helper/TimedTextMXFDescriptorHelper.h"
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_op1a/OP1ATrack.h"

namespace klvobj {
class File;
class Partition;
class Track;
}  // namespace klvobj

namespace kiv {

// One timed text document and its ancillary resources. It takes no samples: the file writes the
// document as one element in a body partition of its own with a one-entry index table of its
// own, and each resource in a generic stream partition of its own; the track gives the stream
// ids, its source package tracks and the data.
class OP1ATimedTextTrack : public OP1ATrack {
 public:
  OP1ATimedTextTrack(OP1AFile *file, uint32_t track_index, uint32_t track_id, uint8_t track_type_number,
                     mxfRational frame_rate, EssenceType essence_type);
  ~OP1ATimedTextTrack() override;

  // The resources get new stream ids; the manifest's ids only find them in a resource provider.
  void SetSource(const TimedTextManifest *manifest);
  // Owns the provider; the document and resources are then read from it instead of from files.
  void SetResourceProvider(TimedTextMXFResourceProvider *provider);
  // The material package duration when it is known before the header metadata.
  void SetDuration(int64_t duration) { mDuration = duration; }

  uint32_t GetBodySID() const { return mBodySID; }
  uint32_t GetIndexSID() const { return mIndexSID; }
  int64_t GetStart() const { return mStart; }
  size_t GetNumAncillaryResources() const { return mAncillaryResources.size(); }
  uint32_t GetAncillaryResourceStreamId(size_t index) const;

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package,
                         klvobj::SourcePackage *file_source_package) override;
  void PrepareWrite(uint8_t track_count) override { (void)track_count; }
  void UpdateTrackMetadata(int64_t mp_duration);

  void WriteIndexTable(klvobj::File *mxf_file, klvobj::Partition *partition);
  void WriteEssenceContainer(klvobj::File *mxf_file, klvobj::Partition *partition);
  void WriteAncillaryResource(klvobj::File *mxf_file, klvobj::Partition *partition, size_t index);

  // Refused: the track has no content package element.
  void WriteSamplesInt(const uint8_t *data, uint32_t size, uint32_t num_samples) override;
  void WriteSampleInt(const CDataBuffer *data_array, uint32_t array_size) override;

 private:
  void WriteFileData(klvobj::File *mxf_file, const mxfKey *key, const std::string &filename);
  // The provider's open resource of the size as one element.
  void WriteProviderData(klvobj::File *mxf_file, const mxfKey *key, int64_t size);

  TimedTextMXFDescriptorHelper *mTimedTextDescriptorHelper;
  uint32_t mBodySID;
  uint32_t mIndexSID;
  int64_t mDuration;
  int64_t mStart;
  klvobj::SourcePackage *mFileSourcePackage;
  klvobj::Track *mMaterialTrack;
  klvobj::Track *mFileSourceTrack;
  std::string mTimedTextFilename;
  TimedTextManifest mManifest;
  std::vector<TimedTextAncillaryResource> mAncillaryResources;
  std::vector<uint32_t> mResourceIds;
  TimedTextMXFResourceProvider *mResourceProvider;
};

}  // namespace kiv

#endif
