#ifndef KIV_CLIP_WRITER_CLIP_WRITER_TRACK_H_
#define KIV_CLIP_WRITER_CLIP_WRITER_TRACK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriterType.h"
#include "src/common/EssenceType.h"
#include "src/wave/WaveCHNA.h"
#include "src/writer_helper/AVCIWriterHelper.h"
#include "src/writer_helper/TrackCapabilities.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class ADMSoundfieldGroupLabelSubDescriptor;
class AudioChannelLabelSubDescriptor;
class GroupOfSoundfieldGroupsLabelSubDescriptor;
class SoundfieldGroupLabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

class AS02Track;
class D10Track;
class D10XMLTrack;
class EmbeddedXMLTrack;
class AvidTrack;
class MXFDescriptorHelper;
class OP1ATrack;
class TimedTextManifest;
class TimedTextMXFResourceProvider;
class OP1AXMLTrack;
class RDD9Track;
class RDD9XMLTrack;
class WaveTrackWriter;

// The one track type a program sees whatever the clip kind. It forwards each setting once, to the
// capability of the wrapped track that takes it (picture, PCM sound, AVC-Intra, data), and
// ignores it where the track has none, so that every option can be applied to every track. It never owns the wrapped
// track. An XML track wrapper refuses the essence track operations.
class ClipWriterTrack {
 public:
  static bool IsSupported(ClipWriterType clip_type, EssenceType essence_type, mxfRational rate);
  // The kind's own AVC-Intra mode number; -1 where the kind has none for the mode.
  static int MapAVCIMode(ClipWriterType clip_type, AVCIMode mode);

 public:
  ClipWriterTrack(EssenceType essence_type, AS02Track *track);
  ClipWriterTrack(EssenceType essence_type, OP1ATrack *track);
  ClipWriterTrack(EssenceType essence_type, D10Track *track);
  ClipWriterTrack(EssenceType essence_type, AvidTrack *track);
  ClipWriterTrack(EssenceType essence_type, RDD9Track *track);
  ClipWriterTrack(EssenceType essence_type, WaveTrackWriter *track);
  explicit ClipWriterTrack(OP1AXMLTrack *track);
  explicit ClipWriterTrack(D10XMLTrack *track);
  explicit ClipWriterTrack(RDD9XMLTrack *track);
  virtual ~ClipWriterTrack();
  ClipWriterTrack(const ClipWriterTrack &) = delete;
  ClipWriterTrack &operator=(const ClipWriterTrack &) = delete;

  void SetOutputTrackNumber(uint32_t track_number);
  void SetAspectRatio(mxfRational aspect_ratio);
  void SetComponentDepth(uint32_t depth);
  // A mode the track's kind has no mode for logs a warning and changes nothing.
  void SetAVCIMode(AVCIMode mode);
  void SetAVCIHeader(const uint8_t *data, uint32_t size);
  void SetReplaceAVCIHeader(bool enable);
  void SetUseAVCSubDescriptor(bool enable);
  void SetAFD(uint8_t afd);
  void SetInputHeight(uint32_t height);
  void SetVC2ModeFlags(int flags);
  void SetAES3Mapping(bool enable);
  void SetSamplingRate(mxfRational sampling_rate);
  void SetQuantizationBits(uint32_t bits);
  void SetChannelCount(uint32_t count);
  void SetLocked(bool locked);
  void SetAudioRefLevel(int8_t level);
  void SetDialNorm(int8_t dial_norm);
  void SetSequenceOffset(uint8_t offset);
  void SetChannelAssignment(mxfUL label);
  // The label the track added, or null when ignored.
  klvobj::AudioChannelLabelSubDescriptor *AddAudioChannelLabel(klvobj::AudioChannelLabelSubDescriptor *copy_from);
  klvobj::SoundfieldGroupLabelSubDescriptor *AddSoundfieldGroupLabel(
      klvobj::SoundfieldGroupLabelSubDescriptor *copy_from);
  klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *AddGroupOfSoundfieldGroupLabel(
      klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from);
  klvobj::ADMSoundfieldGroupLabelSubDescriptor *AddADMSoundfieldGroupLabel(
      klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from);
  void AddADMAudioID(const WaveCHNA::AudioID &audio_id);
  void AddWaveChunkReference(uint32_t stream_id);
  void SetConstantDataSize(uint32_t size);
  void SetMaxDataSize(uint32_t size);
  void SetXMLSource(const std::string &filename);
  void SetXMLSchemeId(mxfUL id);
  void SetXMLLanguageCode(const std::string &code);
  void SetTimedTextSource(const TimedTextManifest *manifest);
  // Takes ownership: a track that has no use for the provider deletes it at once.
  void SetTimedTextResourceProvider(TimedTextMXFResourceProvider *provider);

  MXFDescriptorHelper *GetMXFDescriptorHelper() const;
  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples);
  bool IsPicture() const;
  uint32_t GetSampleSize() const;
  uint32_t GetInputSampleSize() const;
  uint32_t GetAVCISampleWithoutHeaderSize() const;
  bool IsSingleField() const;
  std::vector<uint32_t> GetShiftedSampleSequence() const;
  uint32_t GetChannelCount() const;
  int64_t GetDuration() const;
  int64_t GetContainerDuration() const;

  ClipWriterType GetClipType() const { return mClipType; }
  EssenceType GetEssenceType() const { return mEssenceType; }
  AS02Track *GetAS02Track() const { return mAS02Track; }
  OP1ATrack *GetOP1ATrack() const { return mOP1ATrack; }
  D10Track *GetD10Track() const { return mD10Track; }
  AvidTrack *GetAvidTrack() const { return mAvidTrack; }
  RDD9Track *GetRDD9Track() const { return mRDD9Track; }
  WaveTrackWriter *GetWaveTrack() const { return mWaveTrack; }
  OP1AXMLTrack *GetOP1AXMLTrack() const { return mOP1AXMLTrack; }
  D10XMLTrack *GetD10XMLTrack() const { return mD10XMLTrack; }
  RDD9XMLTrack *GetRDD9XMLTrack() const { return mRDD9XMLTrack; }

 private:
  template <class Track>
  void FindCapabilities(Track *track);
  void CheckEssenceTrack() const;
  // Every kind's XML track is the OP-1A one underneath; null for an essence track.
  EmbeddedXMLTrack *XMLTrack() const;

  ClipWriterType mClipType;
  EssenceType mEssenceType;
  AS02Track *mAS02Track = nullptr;
  OP1ATrack *mOP1ATrack = nullptr;
  D10Track *mD10Track = nullptr;
  AvidTrack *mAvidTrack = nullptr;
  RDD9Track *mRDD9Track = nullptr;
  WaveTrackWriter *mWaveTrack = nullptr;
  OP1AXMLTrack *mOP1AXMLTrack = nullptr;
  D10XMLTrack *mD10XMLTrack = nullptr;
  RDD9XMLTrack *mRDD9XMLTrack = nullptr;
  // the wrapped essence track's capabilities; null where it has none
  PictureTrackCapability *mPicture = nullptr;
  PCMTrackCapability *mPCM = nullptr;
  AVCITrackCapability *mAVCI = nullptr;
  DataTrackCapability *mData = nullptr;
};

}  // namespace kiv

#endif
