#ifndef KIV_AVID_MXF_AVID_CLIP_H_
#define KIV_AVID_MXF_AVID_CLIP_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/avid_mxf/AvidColor.h"
#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/UniqueIdHelper.h"
#include "src/writer_helper/ClipProperties.h"

namespace klvobj {
class AvidHeaderMetadata;
class ContentStorage;
class DataModel;
class GenericPackage;
class HeaderMetadata;
class MaterialPackage;
class SourcePackage;
class Track;
}  // namespace klvobj

namespace kiv {

class AvidTrack;
class MXFFileFactory;

struct AvidLocator {
  int64_t position = 0;  // clip edit units from the start of the clip
  Color color = COLOR_WHITE;
  std::string comment;
};

// One clip written as Avid OP-Atom files, one per track. The clip builds the material package
// and an optional physical source package once, in a header metadata of its own that no file
// receives; each track copies them into its own file, and at completion the clip adds the user
// comments and locators to every copy and fixes the durations. Failures throw KIVException.
class AvidClip : public ClipProperties {
 public:
  static const int AVID_GROWING_FILE_FLAVOUR = 0x1;
  static const uint32_t MAX_LOCATORS = 4095;

  // The factory opens every track's file; it is the clip's with take_factory_ownership, else it
  // must outlive the clip.
  AvidClip(int flavour, mxfRational frame_rate, MXFFileFactory *file_factory, bool take_factory_ownership,
           std::string filename_prefix);
  ~AvidClip();
  AvidClip(const AvidClip &) = delete;
  AvidClip &operator=(const AvidClip &) = delete;

  void SetProjectName(std::string name) { mProjectName = name; }
  // Also marks it as given: only then may the material package carry a timecode track of its own.
  void SetStartTimecode(Timecode start_timecode) override;
  void SetAuxiliaryTimecodes(const std::vector<Timecode> &aux_timecodes) { mAuxTimecodes = aux_timecodes; }
  // Also the material package creation date unless that was set itself.
  void SetCreationDate(mxfTimestamp creation_date) override;
  using ClipProperties::SetMaterialPackageUID;
  // Only in the growing-file flavour; ignored otherwise.
  void SetGrowingDuration(int64_t duration);
  void SetMaterialPackageCreationDate(mxfTimestamp creation_date);
  // A second value for a name replaces the first.
  void SetUserComment(std::string name, std::string value) { mUserComments[name] = value; }
  // Beyond MAX_LOCATORS the first one dropped warns, later ones are dropped silently.
  void AddLocator(AvidLocator locator);

  // Each returns the new package, owned by the clip's header metadata, which becomes the
  // clip's physical source; the package takes the settings made so far.
  klvobj::SourcePackage *CreateDefaultTapeSource(std::string name, uint32_t num_video_tracks,
                                                 uint32_t num_audio_tracks);
  klvobj::SourcePackage *CreateDefaultImportSource(std::string uri, std::string name, uint32_t num_video_tracks,
                                                   uint32_t num_audio_tracks);
  klvobj::SourcePackage *RegisterPhysicalSource(klvobj::SourcePackage *package);
  // The package's tracks of the kind, in track order, as (package UID, track id).
  std::vector<std::pair<mxfUMID, uint32_t>> GetSourceReferences(klvobj::SourcePackage *package,
                                                                MXFDataDefEnum data_def);

  // Tracks are owned by the clip. The first form names the file from the prefix.
  AvidTrack *CreateTrack(EssenceType essence_type);
  AvidTrack *CreateTrack(EssenceType essence_type, std::string filename);

  void PrepareHeaderMetadata();
  // Refuses, before any file is written, a header metadata that would not fit its space once
  // the user comments and locators are added at completion.
  void PrepareWrite();
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void CompleteWrite();

  // The shortest track in whole clip edit units; 0 without tracks.
  int64_t GetDuration() const;
  int64_t GetFilePosition(uint32_t track_index) const;
  AvidTrack *GetTrack(uint32_t track_index) const;
  uint32_t GetNumTracks() const { return static_cast<uint32_t>(mTracks.size()); }
  mxfRational GetFrameRate() const { return mClipFrameRate; }
  UniqueIdHelper *GetTrackIdHelper() { return &mTrackIdHelper; }
  UniqueIdHelper *GetStreamIdHelper() { return &mStreamIdHelper; }
  const std::vector<AvidLocator> &GetLocators() const { return mLocators; }
  klvobj::MaterialPackage *GetMaterialPackage() const { return mMaterialPackage; }
  klvobj::SourcePackage *GetPhysicalSourcePackage() const { return mPhysicalSourcePackage; }
  // The data model, with the Avid extensions, that the clip and every track file's header
  // metadata share.
  klvobj::DataModel *GetDataModel() const { return mDataModel.get(); }

 public:
  // The settings that every track file copies.
  int mFlavour;
  std::string mProjectName;
  mxfRational mClipFrameRate;
  int64_t mGrowingDuration = -1;
  using ClipProperties::mCompanyName;
  using ClipProperties::mCreationDate;
  using ClipProperties::mGenerationUID;
  using ClipProperties::mMaterialPackageUID;
  using ClipProperties::mProductName;
  using ClipProperties::mProductUID;
  using ClipProperties::mProductVersion;
  using ClipProperties::mVersionString;
  // owned by the clip's own header metadata
  klvobj::MaterialPackage *mMaterialPackage = nullptr;
  klvobj::SourcePackage *mPhysicalSourcePackage = nullptr;
  using ClipProperties::mStartTimecode;

 private:
  klvobj::SourcePackage *CreateDefaultPhysicalSource(bool tape, std::string uri, std::string name,
                                                     uint32_t num_video_tracks, uint32_t num_audio_tracks);
  void CreateMaterialPackage();
  // The user comments and the locator event track on a track file's material package copy.
  void AddCommentsAndLocators(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package);
  void CheckCompletedHeaderMetadataFits(AvidTrack *track);
  void UpdateTrackDurations(klvobj::HeaderMetadata *header_metadata, klvobj::Track *track, bool force, mxfRational rate,
                            int64_t duration);
  void UpdateTimecodeTrackDurations(klvobj::HeaderMetadata *header_metadata, klvobj::GenericPackage *package,
                                    bool force, mxfRational rate);

  MXFFileFactory *mFileFactory;
  bool mOwnFileFactory;
  std::string mFilenamePrefix;
  bool mStartTimecodeSet = false;
  std::vector<Timecode> mAuxTimecodes;
  std::map<std::string, std::string> mUserComments;
  std::vector<AvidLocator> mLocators;
  bool mLocatorsExceeded = false;
  mxfTimestamp mMaterialPackageCreationDate = {};
  bool mMaterialPackageCreationDateSet = false;
  std::unique_ptr<klvobj::DataModel> mDataModel;
  std::unique_ptr<klvobj::AvidHeaderMetadata> mHeaderMetadata;
  klvobj::ContentStorage *mContentStorage = nullptr;
  bool mPhysicalSourceHasTimecodeTrack = false;
  bool mHeaderMetadataPrepared = false;
  uint32_t mLocatorReferenceId = 0;
  std::vector<AvidTrack *> mTracks;
  UniqueIdHelper mTrackIdHelper;
  UniqueIdHelper mStreamIdHelper;
};

}  // namespace kiv

#endif
