#ifndef KIV_APPS_KIVWRAP_RAW_INPUT_H_
#define KIV_APPS_KIVWRAP_RAW_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "mxf/mxf_types.h"
#include "src/apps/AppTypes.h"
#include "src/apps/TimedTextManifestParser.h"
#include "src/common/EssenceType.h"
#include "src/essence_parser/KLVEssenceReader.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "src/wave/WaveReader.h"

// One input of kivwrap: the input options given before its input type option, its readers and
// its audio sample sequence. Text fields point into argv. A "_set" flag says that its option
// was given; without it the value parsed from the essence or the writer's default applies.
struct RawInput {
  bool disabled;
  uint32_t essence_type_group;  // 0, or one of the input type option groups
  bool avci_guess_interlaced;
  bool avci_guess_progressive;
  kiv::EssenceType essence_type;
  bool is_wave;
  const char *filename;  // null for a numbered file sequence
  int64_t file_start_offset;
  int64_t max_length;
  bool parse_klv;
  mxfUL klv_key;
  uint32_t klv_track_num;
  const char *file_pattern;
  bool fill_pattern_gaps;
  int64_t output_start_offset;
  int64_t output_end_offset;
  const char *type_option;  // the input type option, as given

  kiv::RawEssenceReader *raw_reader;  // owned
  kiv::WaveReader *wave_reader;       // owned
  kiv::KLVEssenceReader *klv_reader;  // owned
  kiv::EssenceSource *klv_source;     // the source of klv_reader, which owns it

  uint32_t channel_count;
  uint32_t sample_sequence[32];
  size_t sample_sequence_size;
  size_t sample_sequence_offset;

  uint32_t track_number;
  bool track_number_set;
  bool set_bs_aspect_ratio;
  std::map<std::string, kiv::WaveChunkRef> *wave_chunk_refs;  // owned
  kiv::TimedTextManifestParser *timed_text_manifest_parser;   // owned
  bool no_chna_chunk;

  // picture
  mxfRational aspect_ratio;
  bool aspect_ratio_set;
  uint8_t afd;
  bool afd_set;
  uint32_t component_depth;
  bool component_depth_set;
  uint32_t input_height;
  uint32_t input_width;
  bool d10_fixed_frame_size;
  uint8_t signal_standard;
  bool signal_standard_set;
  uint8_t frame_layout;
  bool frame_layout_set;
  uint8_t field_dominance;
  bool field_dominance_set;
  mxfVideoLineMap video_line_map;
  bool video_line_map_set;
  mxfUL transfer_ch;
  bool transfer_ch_set;
  mxfUL coding_equations;
  bool coding_equations_set;
  mxfUL color_primaries;
  bool color_primaries_set;
  uint8_t color_siting;
  bool color_siting_set;
  uint32_t black_ref_level;
  bool black_ref_level_set;
  uint32_t white_ref_level;
  bool white_ref_level_set;
  uint32_t color_range;
  bool color_range_set;
  uint32_t component_max_ref;
  bool component_max_ref_set;
  uint32_t component_min_ref;
  bool component_min_ref_set;
  uint8_t scanning_direction;
  bool scanning_direction_set;
  mxfThreeColorPrimaries mastering_display_primaries;
  bool mastering_display_primaries_set;
  mxfColorPrimary mastering_display_white_point;
  bool mastering_display_white_point_set;
  uint32_t mastering_display_max_luminance;
  bool mastering_display_max_luminance_set;
  uint32_t mastering_display_min_luminance;
  bool mastering_display_min_luminance_set;
  int vc2_mode_flags;
  bool rdd36_opaque;
  bool rdd36_opaque_set;
  uint32_t active_width;
  bool active_width_set;
  uint32_t active_height;
  bool active_height_set;
  uint32_t active_x_offset;
  bool active_x_offset_set;
  uint32_t active_y_offset;
  bool active_y_offset_set;
  int32_t display_f2_offset;
  bool display_f2_offset_set;
  bool center_cut_4_3;
  bool center_cut_4_3_set;
  bool center_cut_14_9;
  bool center_cut_14_9_set;

  // sound
  mxfRational sampling_rate;
  uint32_t bits_per_sample;
  bool locked;
  bool locked_set;
  int8_t audio_ref_level;
  bool audio_ref_level_set;
  int8_t dial_norm;
  bool dial_norm_set;
  mxfRational ref_image_edit_rate;
  bool ref_image_edit_rate_set;
  int8_t ref_audio_align_level;
  bool ref_audio_align_level_set;

  // data
  uint32_t anc_const_size;
  uint32_t vbi_const_size;
};

// The essence type groups that the set-up resolves from the first frames.
enum EssenceTypeGroup : uint32_t {
  NO_ESSENCE_GROUP = 0,
  DV_ESSENCE_GROUP = 1,
  VC3_ESSENCE_GROUP = 2,
  MPEG2LG_ESSENCE_GROUP = 3,
  D10_ESSENCE_GROUP = 4,
  AVCI_ESSENCE_GROUP = 5,
  AVC_ESSENCE_GROUP = 6,
};

// Gives the record its defaults with new owned objects; it does not release the objects it held
// (the caller has passed them on or released them).
void init_input(RawInput *input);
// Deletes what the record owns.
void clear_input(RawInput *input);

#endif
