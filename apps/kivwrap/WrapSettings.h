#ifndef KIV_APPS_KIVWRAP_WRAP_SETTINGS_H_
#define KIV_APPS_KIVWRAP_WRAP_SETTINGS_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_types.h"
#include "apps/writers/TrackMapper.h"
#include "src/apps/AS10Helper.h"
#include "src/apps/AS11Helper.h"
#include "src/apps/AVCIHeaderData.h"
#include "src/apps/AppTypes.h"
#include "src/as02/AS02MICType.h"
#include "src/as10/AS10Shims.h"
#include "src/avid_mxf/AvidColor.h"
#include "src/clip_writer/ClipWriterType.h"
#include "src/common/EssenceType.h"
#include "src/common/Logging.h"

#define ZUR_NAME "kivwrap"
#define DEFAULT_BEXT_ORIGINATOR "kiv"

// One document to embed as an XML track.
struct EmbedXMLInfo {
  mxfUL scheme_id = g_Null_UL;  // null: the track's default
  const char *language = nullptr;
  const char *filename = nullptr;
};

// One Avid locator; the position is parsed once the clip's frame rate is known.
struct LocatorOption {
  const char *position_text;
  int64_t position;
  kiv::Color color;
  std::string comment;
};

// A file whose content becomes a chunk of the output WAVE file.
struct WaveChunkData {
  const char *filename;
  mxfRIFFChunkIDType id;
};

// The settings of one run, as the command line gives them.
struct Settings {
  const char *log_filename = nullptr;
  kiv::LogLevel log_level = kiv::INFO_LOG_LEVEL;
  bool version_asked = false;
  kiv::ClipWriterType clip_type = kiv::OP1A_CLIP_TYPE;
  kiv::ClipSubType clip_sub_type = kiv::NO_CLIP_SUB_TYPE;
  const char *clip_type_name = "op1a";
  const char *output_name = "";
  std::map<kiv::EssenceType, std::string> essence_type_names;
  bool product_info_set = false;
  std::string company_name;
  std::string product_name;
  mxfProductVersion product_version = {0, 0, 0, 0, 0};
  std::string version_string;
  mxfUUID product_uid = g_Null_UUID;
  bool creation_date_set = false;
  mxfTimestamp creation_date = {0, 0, 0, 0, 0, 0, 0};
  bool frame_rate_set = false;
  mxfRational frame_rate = {25, 1};
  mxfRational default_frame_rate = {25, 1};
  const char *start_timecode_str = nullptr;
  const char *partition_interval_str = nullptr;
  const char *clip_name = nullptr;
  int64_t duration = -1;
  bool realtime = false;
  float rt_factor = 1.0f;
  std::vector<kiv::AVCIHeaderInput> avci_header_inputs;
  bool ps_avci_header = false;
  bool track_map_set = false;
  bool dump_track_map = false;
  bool dump_track_map_exit = false;
  int64_t regtest_end = -1;
  bool regtest_real = false;

  // MXF file options
  bool head_fill_set = false;
  uint32_t head_fill = 0;
  bool fixed_part = false;
  int64_t output_start_offset = 0;
  int64_t output_end_offset = 0;
  bool seq_off_set = false;
  uint8_t seq_off = 0;
  bool single_pass = false;
  bool file_md5 = false;
  bool no_tc_track = false;
  bool min_part = false;
  bool body_part = false;
  bool repeat_index = false;
  bool mp_track_num = false;
  bool aes_3 = false;
  bool kag_size_512 = false;
  bool primary_package = false;
  bool index_follows = false;
  bool st379_2 = false;
  bool clip_wrap = false;
  bool ard_zdf_hdf = false;
  bool ard_zdf_xdf = false;
  bool use_avc_subdesc = false;
  uint8_t d10_mute_flags = 0;
  uint8_t d10_invalid_flags = 0;
  bool mp_uid_set = false;
  mxfUMID mp_uid = g_Null_UMID;
  bool fp_uid_set = false;
  mxfUMID fp_uid = g_Null_UMID;

  // descriptive metadata, collected by the helpers that main owns
  kiv::AS11Helper *as11_helper = nullptr;
  kiv::AS10Helper *as10_helper = nullptr;
  kiv::TrackMapper *track_mapper = nullptr;  // main's, which "--track-map" configures
  const char *segmentation_filename = nullptr;
  std::vector<const char *> framework_filenames;  // "--dm-file", read with the options

  // AS-02 bundle; the shim name is also the AS-10 shim
  kiv::MICType mic_type = kiv::MD5_MIC_TYPE;
  bool mic_file = false;
  const char *shim_id = nullptr;
  const char *shim_annot = nullptr;

  // AS-10 checks
  const char *shim_name = nullptr;
  kiv::AS10Shim as10_shim = kiv::AS10_UNKNOWN_SHIM;
  const char *mpeg_checks_file = nullptr;
  bool print_checks = false;
  uint32_t max_same_warnings = 3;

  // MCA audio labels: the channel assignment of every sound track (null: none) and the label
  // files as (scheme, file name)
  mxfUL audio_layout = g_Null_UL;
  std::vector<std::pair<std::string, std::string>> track_mca_labels;

  // embedded XML: the pending record, completed by "--embed-xml"
  EmbedXMLInfo pending_xml;
  std::vector<EmbedXMLInfo> embed_xml;

  // Avid options
  const char *project_name = nullptr;
  const char *tape_name = nullptr;
  const char *import_name = nullptr;
  std::vector<std::string> aux_timecode_strs;
  std::vector<std::string> dropped_input_options;  // after the last input, so applying to none
  std::map<std::string, std::string> user_comments;
  std::vector<LocatorOption> locators;
  kiv::AvidUMIDType umid_type = kiv::AAFSDK_UMID_TYPE;
  bool mp_created_set = false;
  mxfTimestamp mp_created = {0, 0, 0, 0, 0, 0, 0};
  bool psp_uid_set = false;
  mxfUMID psp_uid = g_Null_UMID;
  bool psp_created_set = false;
  mxfTimestamp psp_created = {0, 0, 0, 0, 0, 0, 0};
  bool allow_no_avci_head = false;
  bool force_no_avci_head = false;
  bool avid_gf = false;
  int64_t avid_gf_duration = -1;

  // WAVE options
  const char *originator = DEFAULT_BEXT_ORIGINATOR;
  std::vector<WaveChunkData> wave_chunk_data;
  const char *chna_audio_ids_filename = nullptr;
};

#endif
