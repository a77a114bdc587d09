#ifndef KIV_CLIP_WRITER_CLIP_WRITER_H_
#define KIV_CLIP_WRITER_CLIP_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriterTrack.h"
#include "src/clip_writer/ClipWriterType.h"
#include "src/common/EssenceType.h"
#include "src/common/Timecode.h"
#include "src/wave/WaveChunk.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class DataModel;
class File;
class HeaderMetadata;
}  // namespace klvobj

namespace kiv {

class AS02Bundle;
class AS02Clip;
class D10File;
class AvidClip;
class ClipProperties;
class MXFFileFactory;
class OP1AFile;
class RDD9File;
class UniqueIdHelper;
class WaveIO;
class WaveWriter;

// The one object through which a program writes an output clip of any kind once it is opened.
// It owns the kind's writer and every track wrapper it hands out; operations a kind does not
// have are ignored or refused.
class ClipWriter {
 public:
  // The caller owns (and deletes) the clip writer returned. A klvobj::File given here is the
  // clip's from the call on, also when opening throws, and is closed and deleted with it. A file
  // factory is the clip's only with take_factory_ownership; otherwise it must outlive the clip.
  static ClipWriter *OpenNewAS02Clip(std::string bundle_name, bool create_bundle_dir, mxfRational frame_rate,
                                     MXFFileFactory *file_factory, bool take_factory_ownership);
  static ClipWriter *OpenNewOP1AClip(int flavour, klvobj::File *file, mxfRational frame_rate);
  static ClipWriter *OpenNewAvidClip(int flavour, mxfRational frame_rate, MXFFileFactory *file_factory,
                                     bool take_factory_ownership, std::string filename_prefix);
  static ClipWriter *OpenNewD10Clip(int flavour, klvobj::File *file, mxfRational frame_rate);
  static ClipWriter *OpenNewRDD9Clip(int flavour, klvobj::File *file, mxfRational frame_rate);
  // Owns the output.
  static ClipWriter *OpenNewWaveClip(WaveIO *output);

 public:
  // Each takes ownership of the writer; the AS-02 kind of the bundle and its version file.
  ClipWriter(AS02Bundle *bundle, AS02Clip *clip);
  explicit ClipWriter(OP1AFile *clip);
  explicit ClipWriter(D10File *clip);
  explicit ClipWriter(AvidClip *clip);
  explicit ClipWriter(RDD9File *clip);
  explicit ClipWriter(WaveWriter *clip);
  ~ClipWriter();
  ClipWriter(const ClipWriter &) = delete;
  ClipWriter &operator=(const ClipWriter &) = delete;

  void SetClipName(const std::string &name);
  void SetStartTimecode(Timecode start_timecode);
  void SetAuxiliaryTimecodes(const std::vector<Timecode> &aux_timecodes);
  void SetProductInfo(std::string company_name, std::string product_name, mxfProductVersion product_version,
                      std::string version, mxfUUID product_uid);
  void SetCreationDate(mxfTimestamp creation_date);
  void ReserveHeaderMetadataSpace(uint32_t min_bytes);
  void ForceWriteCBEDuration0(bool force);
  void AddWaveChunk(WaveChunk *chunk, bool take_ownership);
  void AddADMWaveChunk(WaveChunk *chunk, bool take_ownership, const std::vector<mxfUL> &profile_and_level_labels);

  // The filename is for the kinds that write a file per track. The track wrapper is the clip
  // writer's and lives as long as it.
  ClipWriterTrack *CreateTrack(EssenceType essence_type, std::string filename = "");
  ClipWriterTrack *CreateXMLTrack();

  void PrepareHeaderMetadata();
  void PrepareWrite();
  // track_index is the creation index. The data stays the caller's: it is copied or written
  // before the call returns.
  void WriteSamples(uint32_t track_index, const uint8_t *data, uint32_t size, uint32_t num_samples);
  void CompleteWrite();

  ClipWriterType GetType() const { return mType; }
  AS02Clip *GetAS02Clip() const { return mAS02Clip; }
  OP1AFile *GetOP1AClip() const { return mOP1AClip; }
  D10File *GetD10Clip() const { return mD10Clip; }
  AvidClip *GetAvidClip() const { return mAvidClip; }
  RDD9File *GetRDD9Clip() const { return mRDD9Clip; }
  WaveWriter *GetWaveClip() const { return mWaveClip; }
  // The clip-wide settings of the MXF kinds; null for WAVE.
  ClipProperties *GetClipProperties() const { return mProperties; }

  klvobj::HeaderMetadata *GetHeaderMetadata() const;
  klvobj::DataModel *GetDataModel() const;
  UniqueIdHelper *GetTrackIdHelper();
  UniqueIdHelper *GetStreamIdHelper();
  mxfRational GetFrameRate() const;
  Timecode GetStartTimecode() const;
  int64_t GetDuration() const;
  int64_t GetInputDuration() const;
  uint32_t GetWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const;
  uint32_t GetADMWaveChunkStreamID(mxfRIFFChunkIDType chunk_id) const;

  uint32_t GetNumTracks() const { return (uint32_t)mTracks.size(); }
  ClipWriterTrack *GetTrack(uint32_t track_index) const;

 private:
  // The OP-1A file, or null where the kind ignores the file's settings (the Avid clip takes
  // some of them itself); refuses the invalid kind.
  OP1AFile *OP1AFileOrIgnored() const;

  ClipWriterType mType;
  AS02Bundle *mAS02Bundle = nullptr;
  AS02Clip *mAS02Clip = nullptr;
  OP1AFile *mOP1AClip = nullptr;
  D10File *mD10Clip = nullptr;
  AvidClip *mAvidClip = nullptr;
  RDD9File *mRDD9Clip = nullptr;
  WaveWriter *mWaveClip = nullptr;
  ClipProperties *mProperties = nullptr;
  std::vector<ClipWriterTrack *> mTracks;
};

}  // namespace kiv

#endif
