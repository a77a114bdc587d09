/*
 * Implements the records that describe picture, sound and data tracks, and the manifest entries
 * that list the VBI and ANC lines of a data track. Each IsCompatible override first checks that
 * the other record has its own class, then applies the base test and, for picture and sound, its
 * format fields. Clone copies through the concrete class, so a copy passes those class checks as
 * well. Manifest entries are filled by Parse from one ST 436 line and then appended, with
 * operator== deciding what counts as a duplicate.
 */
#include "src/mxf_reader/MXFTrackInfo.h"

#include <algorithm>

#include "objects/ValueOperators.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/st436/ST436Element.h"
#include "mxf/mxf_labels_and_keys.h"

using namespace kiv;

MXFTrackInfo::MXFTrackInfo()
    : data_def(MXF_UNKNOWN_DDEF),
      essence_type(Unknown),
      essence_container_label(g_Null_UL),
      material_package_uid(g_Null_UMID),
      material_track_id(0),
      material_track_number(0),
      file_package_uid(g_Null_UMID),
      edit_rate({0, 1}),
      duration(0),
      lead_filler_offset(0),
      file_track_id(0),
      file_track_number(0) {}

// Packages, track ids, durations and the essence container label are not compared, so tracks of
// different files and lengths can match. Null is never compatible.
bool MXFTrackInfo::IsCompatible(const MXFTrackInfo *other) const {
  return other && essence_type == other->essence_type && edit_rate == other->edit_rate;
}

// frame_layout and color_siting start at 255 and not 0, so an untouched field differs from one set
// to 0. is_cdci starts true, which brings the component fields into the comparison.
MXFPictureTrackInfo::MXFPictureTrackInfo()
    : is_cdci(true),
      picture_essence_coding_label(g_Null_UL),
      signal_standard(0),
      stored_width(0),
      stored_height(0),
      display_width(0),
      display_height(0),
      display_x_offset(0),
      have_display_x_offset(false),
      display_y_offset(0),
      have_display_y_offset(false),
      aspect_ratio({0, 1}),
      frame_layout(255),
      afd(0),
      component_depth(0),
      horiz_subsampling(0),
      vert_subsampling(1),
      color_siting(255),
      have_avci_header(false) {
  // Set in the body because a constructor cannot initialize a base class member in its own
  // initializer list.
  data_def = MXF_PICTURE_DDEF;
}

bool MXFPictureTrackInfo::IsCompatible(const MXFTrackInfo *other) const {
  // The cast gives null for a null pointer as well as for another class, so this one test covers
  // both.
  const MXFPictureTrackInfo *picture = dynamic_cast<const MXFPictureTrackInfo *>(other);
  if (!picture || !MXFTrackInfo::IsCompatible(other)) return false;

  // the presence flags of the display offsets are not part of what a decoder sees
  if (is_cdci != picture->is_cdci || picture_essence_coding_label != picture->picture_essence_coding_label ||
      signal_standard != picture->signal_standard || stored_width != picture->stored_width ||
      stored_height != picture->stored_height || display_width != picture->display_width ||
      display_height != picture->display_height || display_x_offset != picture->display_x_offset ||
      display_y_offset != picture->display_y_offset || aspect_ratio != picture->aspect_ratio ||
      frame_layout != picture->frame_layout || afd != picture->afd)
    return false;

  // The component fields and the AVCI header flag count for CDCI pictures alone: two other
  // pictures with component depths 8 and 10 are still compatible.
  return !is_cdci || (component_depth == picture->component_depth && horiz_subsampling == picture->horiz_subsampling &&
                      vert_subsampling == picture->vert_subsampling && color_siting == picture->color_siting &&
                      have_avci_header == picture->have_avci_header);
}

// The caller owns the new object.
MXFTrackInfo *MXFPictureTrackInfo::Clone() const { return new MXFPictureTrackInfo(*this); }

MXFSoundTrackInfo::MXFSoundTrackInfo()
    : sampling_rate({0, 1}),
      bits_per_sample(0),
      block_align(0),
      channel_count(0),
      d10_aes3_valid_flags(0),
      sequence_offset(0),
      locked(false),
      have_locked(false),
      audio_ref_level(0),
      have_audio_ref_level(false),
      dial_norm(0),
      have_dial_norm(false),
      channel_assignment(g_Null_UL) {
  data_def = MXF_SOUND_DDEF;
}

// The sampling rate is tested besides the edit rate of the base class. sequence_offset counts too,
// so two tracks with the same sample format but different offsets do not match.
bool MXFSoundTrackInfo::IsCompatible(const MXFTrackInfo *other) const {
  const MXFSoundTrackInfo *sound = dynamic_cast<const MXFSoundTrackInfo *>(other);
  if (!sound || !MXFTrackInfo::IsCompatible(other)) return false;

  // levels, locking and audio labels describe the sound without changing its samples
  return sampling_rate == sound->sampling_rate && bits_per_sample == sound->bits_per_sample &&
         block_align == sound->block_align && channel_count == sound->channel_count &&
         d10_aes3_valid_flags == sound->d10_aes3_valid_flags && sequence_offset == sound->sequence_offset &&
         channel_assignment == sound->channel_assignment;
}

// the labels stay with the header metadata: the copy points at the same ones
MXFTrackInfo *MXFSoundTrackInfo::Clone() const { return new MXFSoundTrackInfo(*this); }

// The line must be a VBI line. Its payload is not kept, so lines that differ in content alone give
// equal elements.
void VBIManifestElement::Parse(const ST436Line *line) {
  KIV_CHECK(line->is_vbi);
  line_number = line->line_number;
  wrapping_type = line->wrapping_type;
  sample_coding = line->payload_sample_coding;
}

bool VBIManifestElement::operator==(const VBIManifestElement &right) const {
  return line_number == right.line_number && wrapping_type == right.wrapping_type &&
         sample_coding == right.sample_coding;
}

// Needs a line that is not VBI. Both identifiers are reset first, so an element can be parsed into
// again without keeping old values, and a payload that is too short leaves them 0.
void ANCManifestElement::Parse(const ST436Line *line) {
  KIV_CHECK(!line->is_vbi);
  line_number = line->line_number;
  wrapping_type = line->wrapping_type;
  sample_coding = line->payload_sample_coding;
  did = 0;
  sdid = 0;

  const uint8_t *payload = line->payload_data;
  uint32_t size = line->payload_size;
  switch (sample_coding) {
    // 8-bit samples, one per byte
    case 4:
    case 5:
    case 6:
    case 10:
    case 11:
    case 12:
      if (size >= 1) did = payload[0];
      // A did of 0 leaves sdid at 0 even when a second byte is present.
      if (did != 0 && size >= 2) sdid = payload[1];
      break;
    // three 10-bit samples per big-endian 32-bit word, most significant first; the data
    // identifiers are the low 8 bits of the first two samples
    case 7:
    case 8:
    case 9:
      // The bytes 0x58 0x50 0x10 show the unpacking: 0x58 << 2 | 0x50 >> 6 is 0x161, so did is
      // 0x61; 0x50 << 4 | 0x10 >> 4 is 0x501, so sdid is 0x01. The first sample reaches into the
      // second byte and the second sample into the third, hence the size limits of 2 and 3.
      if (size >= 2) did = (uint8_t)(((payload[0] << 2) | (payload[1] >> 6)) & 0xff);
      if (did != 0 && size >= 3) sdid = (uint8_t)(((payload[1] << 4) | (payload[2] >> 4)) & 0xff);
      break;
    // Not an error: the element keeps its line number, wrapping and coding, with both identifiers
    // 0.
    default:
      log_debug("Unsupported sample coding %u for ANC data manifest extraction\n", sample_coding);
      break;
  }
}

// The identifiers take part, so one line number that carries two kinds of ANC packet yields two
// manifest entries.
bool ANCManifestElement::operator==(const ANCManifestElement &right) const {
  return line_number == right.line_number && wrapping_type == right.wrapping_type &&
         sample_coding == right.sample_coding && did == right.did && sdid == right.sdid;
}

MXFDataTrackInfo::MXFDataTrackInfo() : timed_text_manifest(nullptr) { data_def = MXF_DATA_DDEF; }

// The manifest is duplicated because each record deletes its own in the destructor; a copied
// pointer would be deleted twice. Clone depends on this.
MXFDataTrackInfo::MXFDataTrackInfo(const MXFDataTrackInfo &other)
    : MXFTrackInfo(other),
      vbi_manifest(other.vbi_manifest),
      anc_manifest(other.anc_manifest),
      timed_text_manifest(other.timed_text_manifest ? new TimedTextManifest(*other.timed_text_manifest) : nullptr) {}

MXFDataTrackInfo::~MXFDataTrackInfo() { delete timed_text_manifest; }

// The manifests are left out of the test, so data tracks that carry different VBI or ANC lines can
// still be compatible.
bool MXFDataTrackInfo::IsCompatible(const MXFTrackInfo *other) const {
  return dynamic_cast<const MXFDataTrackInfo *>(other) && MXFTrackInfo::IsCompatible(other);
}

MXFTrackInfo *MXFDataTrackInfo::Clone() const { return new MXFDataTrackInfo(*this); }

void MXFDataTrackInfo::AppendUniqueVBIElement(const VBIManifestElement &element) {
  if (std::find(vbi_manifest.begin(), vbi_manifest.end(), element) == vbi_manifest.end())
    vbi_manifest.push_back(element);
}

// Safe to call for the lines of frame after frame, as the list grows only when a new combination
// of the five compared fields turns up.
void MXFDataTrackInfo::AppendUniqueANCElement(const ANCManifestElement &element) {
  if (std::find(anc_manifest.begin(), anc_manifest.end(), element) == anc_manifest.end())
    anc_manifest.push_back(element);
}
