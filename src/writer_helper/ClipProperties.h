#ifndef KIV_WRITER_HELPER_CLIP_PROPERTIES_H_
#define KIV_WRITER_HELPER_CLIP_PROPERTIES_H_

#include <cstdint>
#include <string>

#include "src/common/ByteArray.h"
#include "src/common/Timecode.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class File;
}  // namespace klvobj

namespace kiv {

struct MXFChecksumFile;

// The clip-wide settings that every file writer kind takes alike: the clip name, the start
// timecode, the Identification values, the creation date, the generation and package UIDs and
// the header metadata reserve. Each kind generates its own UIDs and date in its constructor (the
// order of those calls fixes the identifiers of a regression run), and a kind without a package
// or a reserve of its own leaves those fields unused and their setters unpublished.
class ClipProperties {
 public:
  virtual ~ClipProperties() = default;

  void SetClipName(const std::string &name) { mClipName = name; }
  virtual void SetStartTimecode(Timecode start_timecode) { mStartTimecode = start_timecode; }
  void SetProductInfo(const std::string &company_name, const std::string &product_name,
                      mxfProductVersion product_version, const std::string &version, mxfUUID product_uid);
  virtual void SetCreationDate(mxfTimestamp creation_date) { mCreationDate = creation_date; }
  void SetGenerationUID(mxfUUID generation_uid) { mGenerationUID = generation_uid; }

  // Lowercase hexadecimal; empty unless the kind wrote through an MD5 layer and completed.
  const std::string &GetMD5Digest() const { return mMD5DigestStr; }

 protected:
  // Starts with the toolkit's own Identification values and a non-drop start timecode at the
  // frame rate.
  ClipProperties(mxfRational frame_rate, uint32_t reserve_min_bytes);

  // A new UMID of the kind the writer generates; a kind with packages of its own publishes it.
  static mxfUMID CreatePackageUID();
  // The creation date, the generation UID, the material and the file source package UIDs, in this
  // order: the package writers call it where their own identifiers' order wants it.
  void GenerateDateAndPackageIdentifiers();

  void SetMaterialPackageUID(mxfUMID package_uid) { mMaterialPackageUID = package_uid; }
  void SetFileSourcePackageUID(mxfUMID package_uid) { mFileSourcePackageUID = package_uid; }
  // Replaces the kind's default reserve.
  void ReserveHeaderMetadataSpace(uint32_t min_bytes) { mReserveMinBytes = min_bytes; }
  // The edit units of the container that the output leaves out: leading ones (>= 0) and trailing
  // ones (<= 0), for the kinds that write a range of what they are given.
  void SetOutputStartOffset(int64_t offset);
  void SetOutputEndOffset(int64_t offset);
  int64_t GetOutputStartOffset() const { return mOutputStartOffset; }
  int64_t GetOutputEndOffset() const { return mOutputEndOffset; }
  // The container duration less the offsets, never below zero.
  int64_t GetOutputDuration(int64_t container_duration) const;
  // A body partition every frame_count content packages; 0 for none.
  void SetPartitionInterval(int64_t frame_count);
  int64_t GetPartitionInterval() const { return mPartitionInterval; }

  // Puts an MD5 layer under the file, which then owns it.
  void OpenMD5Layer(klvobj::File *mxf_file);
  // Takes the layer's digest once the file is complete and lets the layer go with the file, which
  // the caller deletes next; nothing without a layer.
  void CompleteMD5Digest();

  // A write of null data or no bytes does nothing; bytes that hold no samples fail the check.
  static bool HaveSamplesToWrite(const uint8_t *data, uint32_t size, uint32_t num_samples);

  std::string mClipName;
  Timecode mStartTimecode;
  std::string mCompanyName;
  std::string mProductName;
  mxfProductVersion mProductVersion = {};
  std::string mVersionString;
  mxfUUID mProductUID = {};
  mxfTimestamp mCreationDate = {};
  mxfUUID mGenerationUID = {};
  mxfUMID mMaterialPackageUID = {};
  mxfUMID mFileSourcePackageUID = {};
  uint32_t mReserveMinBytes;
  int64_t mOutputStartOffset = 0;
  int64_t mOutputEndOffset = 0;
  int64_t mPartitionInterval = 0;
  std::string mMD5DigestStr;
  MXFChecksumFile *mMXFChecksumFile = nullptr;
  // freed frames' blocks are kept for the next frames while the writer is open
  ByteArrayCacheUse mByteArrayCacheUse;
};

}  // namespace kiv

#endif
