#ifndef KIV_MXF_TRACK_INFO_H_
#define KIV_MXF_TRACK_INFO_H_

#include <cstdint>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"

namespace klvobj {
class MCALabelSubDescriptor;
}

namespace kiv {

class ST436Line;
class TimedTextManifest;

// What a track reader tells about its track: where it comes from, its essence and, per kind, the
// properties from the descriptor and the first frames. The track reader owns its record.
class MXFTrackInfo {
 public:
  MXFTrackInfo();
  virtual ~MXFTrackInfo() {}

  // Equal essence types and edit rates; the kinds compare more.
  virtual bool IsCompatible(const MXFTrackInfo *other) const;
  // A new record of the same kind that the caller owns.
  virtual MXFTrackInfo *Clone() const = 0;

  MXFDataDefEnum data_def;
  EssenceType essence_type;
  mxfUL essence_container_label;
  mxfUMID material_package_uid;
  uint32_t material_track_id;
  uint32_t material_track_number;
  mxfUMID file_package_uid;
  mxfRational edit_rate;
  int64_t duration;
  int64_t lead_filler_offset;
  uint32_t file_track_id;
  uint32_t file_track_number;
};

class MXFPictureTrackInfo : public MXFTrackInfo {
 public:
  MXFPictureTrackInfo();

  bool IsCompatible(const MXFTrackInfo *other) const override;
  MXFTrackInfo *Clone() const override;

  bool is_cdci;
  mxfUL picture_essence_coding_label;
  uint8_t signal_standard;
  uint32_t stored_width;
  uint32_t stored_height;
  uint32_t display_width;
  uint32_t display_height;
  int32_t display_x_offset;
  bool have_display_x_offset;
  int32_t display_y_offset;
  bool have_display_y_offset;
  mxfRational aspect_ratio;
  uint8_t frame_layout;  // 255: not known
  uint8_t afd;
  uint32_t component_depth;
  uint32_t horiz_subsampling;
  uint32_t vert_subsampling;
  uint8_t color_siting;  // 255: not known
  bool have_avci_header;
};

class MXFSoundTrackInfo : public MXFTrackInfo {
 public:
  MXFSoundTrackInfo();
  ~MXFSoundTrackInfo() override {}

  bool IsCompatible(const MXFTrackInfo *other) const override;
  MXFTrackInfo *Clone() const override;

  mxfRational sampling_rate;
  uint32_t bits_per_sample;
  uint16_t block_align;
  uint32_t channel_count;
  uint8_t d10_aes3_valid_flags;
  uint8_t sequence_offset;
  bool locked;
  bool have_locked;
  int8_t audio_ref_level;
  bool have_audio_ref_level;
  int8_t dial_norm;
  bool have_dial_norm;
  mxfUL channel_assignment;
  // owned by the header metadata
  std::vector<klvobj::MCALabelSubDescriptor *> mca_labels;
};

// One distinct VBI line of the first frames.
class VBIManifestElement {
 public:
  VBIManifestElement() : line_number(0), wrapping_type(0), sample_coding(0) {}

  // Throws KIVException for an ANC line.
  void Parse(const ST436Line *line);

  bool operator==(const VBIManifestElement &right) const;

  uint16_t line_number;
  uint8_t wrapping_type;
  uint8_t sample_coding;
};

// One distinct ANC packet of the first frames, with its data identifiers.
class ANCManifestElement {
 public:
  ANCManifestElement() : line_number(0), wrapping_type(0), sample_coding(0), did(0), sdid(0) {}

  // Throws KIVException for a VBI line.
  void Parse(const ST436Line *line);

  bool operator==(const ANCManifestElement &right) const;

  uint16_t line_number;
  uint8_t wrapping_type;
  uint8_t sample_coding;
  uint8_t did;
  uint8_t sdid;
};

class MXFDataTrackInfo : public MXFTrackInfo {
 public:
  MXFDataTrackInfo();
  // The copy has its own timed text manifest.
  MXFDataTrackInfo(const MXFDataTrackInfo &other);
  ~MXFDataTrackInfo() override;
  MXFDataTrackInfo &operator=(const MXFDataTrackInfo &) = delete;

  bool IsCompatible(const MXFTrackInfo *other) const override;
  MXFTrackInfo *Clone() const override;

  // Each appends unless an equal element is there already, so a manifest lists distinct
  // elements in order of first appearance.
  void AppendUniqueVBIElement(const VBIManifestElement &element);
  void AppendUniqueANCElement(const ANCManifestElement &element);

  std::vector<VBIManifestElement> vbi_manifest;
  std::vector<ANCManifestElement> anc_manifest;
  // From a timed text descriptor; owned.
  TimedTextManifest *timed_text_manifest;
};

}  // namespace kiv

#endif
