#ifndef KIV_WRITER_HELPER_TRACK_CAPABILITIES_H_
#define KIV_WRITER_HELPER_TRACK_CAPABILITIES_H_

#include <cstdint>
#include <vector>

#include "src/wave/WaveCHNA.h"
#include "src/writer_helper/AVCIWriterHelper.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class ADMSoundfieldGroupLabelSubDescriptor;
class AudioChannelLabelSubDescriptor;
class GroupOfSoundfieldGroupsLabelSubDescriptor;
class SoundfieldGroupLabelSubDescriptor;
}  // namespace klvobj

namespace kiv {

// What the clip writer facade asks of a track, by capability rather than by clip kind. Each kind's
// track classes implement the capabilities they have. A setting that only some kinds' tracks take
// has an empty default here, so that the facade forwards every setting once and a track without
// it ignores it.

class PictureTrackCapability {
 public:
  virtual ~PictureTrackCapability() {}

  virtual void SetAspectRatio(mxfRational aspect_ratio) = 0;
  virtual void SetAFD(uint8_t afd) { (void)afd; }
  virtual void SetComponentDepth(uint32_t depth) { (void)depth; }
  virtual void SetInputHeight(uint32_t height) { (void)height; }
  // The bytes of one input frame where the track takes input frames of another height than it
  // stores, known once the settings are made; 0 where an input frame is one stored sample.
  virtual uint32_t GetInputSampleSize() const { return 0; }
  virtual void SetVC2ModeFlags(int flags) { (void)flags; }
  virtual bool IsSingleField() const { return false; }
};

class PCMTrackCapability {
 public:
  virtual ~PCMTrackCapability() {}

  virtual void SetSamplingRate(mxfRational sampling_rate) = 0;
  virtual void SetQuantizationBits(uint32_t bits) = 0;
  virtual void SetChannelCount(uint32_t count) = 0;
  virtual void SetLocked(bool locked) = 0;
  virtual void SetAudioRefLevel(int8_t level) = 0;
  virtual void SetDialNorm(int8_t dial_norm) = 0;
  virtual void SetSequenceOffset(uint8_t offset) = 0;
  virtual std::vector<uint32_t> GetShiftedSampleSequence() const = 0;
  virtual uint32_t GetChannelCount() const = 0;

  virtual void SetChannelAssignment(mxfUL label) { (void)label; }
  virtual void SetAES3Mapping(bool enable) { (void)enable; }
  virtual void AddADMAudioID(const WaveCHNA::AudioID &audio_id) { (void)audio_id; }
  virtual void AddWaveChunkReference(uint32_t stream_id) { (void)stream_id; }
  // The label the track added, or null where the kind takes no audio labels.
  virtual klvobj::AudioChannelLabelSubDescriptor *AddAudioChannelLabel(
      klvobj::AudioChannelLabelSubDescriptor *copy_from) {
    (void)copy_from;
    return nullptr;
  }
  virtual klvobj::SoundfieldGroupLabelSubDescriptor *AddSoundfieldGroupLabel(
      klvobj::SoundfieldGroupLabelSubDescriptor *copy_from) {
    (void)copy_from;
    return nullptr;
  }
  virtual klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *AddGroupOfSoundfieldGroupLabel(
      klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *copy_from) {
    (void)copy_from;
    return nullptr;
  }
  virtual klvobj::ADMSoundfieldGroupLabelSubDescriptor *AddADMSoundfieldGroupLabel(
      klvobj::ADMSoundfieldGroupLabelSubDescriptor *copy_from) {
    (void)copy_from;
    return nullptr;
  }
};

class AVCITrackCapability {
 public:
  virtual ~AVCITrackCapability() {}

  // Sets the kind's own mode that the program's mode maps to (avci_modes.def); false, changing
  // nothing, where the kind has none for it.
  virtual bool SelectAVCIMode(AVCIMode mode) = 0;
  virtual void SetHeader(const uint8_t *data, uint32_t size) = 0;
  virtual uint32_t GetSampleWithoutHeaderSize() const = 0;

  virtual void SetReplaceHeader(bool enable) { (void)enable; }
  virtual void SetUseAVCSubDescriptor(bool enable) { (void)enable; }
};

class DataTrackCapability {
 public:
  virtual ~DataTrackCapability() {}

  virtual void SetConstantDataSize(uint32_t size) = 0;
  virtual void SetMaxDataSize(uint32_t size) = 0;
};

}  // namespace kiv

#endif
