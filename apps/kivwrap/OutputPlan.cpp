/*
 * Works out from the settings and inputs which files a run reads and which it will write. The
 * planned names have to agree with those the clip later opens through OutputFileFactory, which
 * refuses any other. The read names serve the log file check here and have the form that
 * OutputFiles::CheckAgainstReadFiles takes. The two documents of an AS-02 bundle are marked as
 * written in a step of their own, once the clip exists.
 */
#include "apps/kivwrap/OutputPlan.h"

#include <map>
#include <string>
#include <vector>

#include "src/apps/AppUtils.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Clip.h"
#include "src/common/FileIdentity.h"
#include "src/common/Utils.h"
#include "src/essence_parser/FilePatternEssenceSource.h"

using namespace std;
using namespace kiv;

vector<string> read_file_names(const Settings &settings, const vector<RawInput> &inputs) {
  vector<string> names;
  for (const RawInput &input : inputs) {
    if (input.filename) {
      names.push_back(input.filename);
    } else if (input.file_pattern) {
      // Listed one by one, so that a comparison meets each file behind the pattern and not the
      // pattern's text.
      vector<string> paths = FilePatternEssenceSource::ListFilePaths(input.file_pattern);
      names.insert(names.end(), paths.begin(), paths.end());
    }
    if (const TimedTextManifestParser *manifest = input.timed_text_manifest_parser) {
      if (!manifest->filename.empty()) names.push_back(manifest->filename);
      for (const TimedTextAncillaryResource &resource : manifest->ancillary_resources) {
        if (!resource.filename.empty()) names.push_back(resource.filename);
      }
    }
  }
  for (const AVCIHeaderInput &header : settings.avci_header_inputs) names.push_back(header.filename);
  if (settings.segmentation_filename) names.push_back(settings.segmentation_filename);
  if (settings.mpeg_checks_file) names.push_back(settings.mpeg_checks_file);
  for (const char *name : settings.framework_filenames) names.push_back(name);
  for (const auto &labels_file : settings.track_mca_labels) names.push_back(labels_file.second);
  for (const EmbedXMLInfo &info : settings.embed_xml) names.push_back(info.filename);
  for (const WaveChunkData &data : settings.wave_chunk_data) names.push_back(data.filename);
  if (settings.chna_audio_ids_filename) names.push_back(settings.chna_audio_ids_filename);
  return names;
}

bool check_log_file(const Settings &settings, const vector<RawInput> &inputs) {
  if (!settings.log_filename) return true;
  // Compared by file identity, not by spelling, and of use only before the log file is opened for
  // writing, which could already destroy the input.
  FileIdentity log_file(settings.log_filename);
  for (const string &name : read_file_names(settings, inputs)) {
    if (log_file.IsSameFile(FileIdentity(name))) {
      log_error("Log file '%s' is the input file '%s'; nothing was written\n", settings.log_filename, name.c_str());
      return false;
    }
  }
  return true;
}

void plan_output_files(const Settings &settings, const vector<TrackMapper::OutputTrackMap> &maps,
                       const string &output_name, OutputFiles *outputs) {
  if (settings.clip_type == AVID_CLIP_TYPE) {
    // Tracks are numbered from 1 within each data definition: one picture and two sound maps ask
    // for picture 1, sound 1 and sound 2.
    map<MXFDataDefEnum, uint32_t> count_by_data_def;
    for (const TrackMapper::OutputTrackMap &track_map : maps)
      outputs->AddFile(
          create_mxf_track_filename(output_name.c_str(), ++count_by_data_def[track_map.data_def], track_map.data_def));
  } else if (settings.clip_type == AS02_CLIP_TYPE) {
    string root = output_name;
    // Dropped so that strip_path finds the directory's own name: run from /data, "clips/show/"
    // gives the root /data/clips/show and the version file show.mxf inside it.
    if (root.size() > 1 && check_ends_with_dir_separator(root)) root.pop_back();
    root = get_abs_filename(get_cwd(), root);
    string version_filename = strip_path(root) + ".mxf";
    string media = root + "/" + AS02Bundle::MEDIA_SUBDIR_NAME;
    // Parent first, because removal goes through the list backwards and a directory must be empty
    // to go.
    outputs->AddDirectory(root);
    outputs->AddDirectory(media);
    outputs->AddFile(root + "/" + version_filename);
    uint32_t picture_count = 0, sound_count = 0;
    for (const TrackMapper::OutputTrackMap &track_map : maps) {
      // Anything but WAVE_PCM counts as picture. Numbers start at 0 here: one picture and two PCM
      // maps in a bundle named show give show_v0.mxf, show_a0.mxf and show_a1.mxf.
      bool is_picture = track_map.essence_type != WAVE_PCM;
      uint32_t number = is_picture ? picture_count++ : sound_count++;
      outputs->AddFile(media + "/" + strip_suffix(version_filename) + (is_picture ? "_v" : "_a") + to_string(number) +
                       ".mxf");
    }
    outputs->AddFile(root + "/" + AS02Bundle::SHIM_NAME);
    outputs->AddFile(root + "/" + AS02Bundle::MANIFEST_NAME);
  } else {
    outputs->AddFile(output_name);
  }
}

void note_bundle_documents_written(ClipWriter *clip, OutputFiles *outputs) {
  // Null leaves nothing to mark. A document marked here but not on disk is skipped at removal,
  // where lstat does not find it.
  if (AS02Clip *as02 = clip->GetAS02Clip()) {
    const string &root = as02->GetBundle()->GetRootDirectory();
    outputs->SetWritten(root + "/" + AS02Bundle::SHIM_NAME);
    outputs->SetWritten(root + "/" + AS02Bundle::MANIFEST_NAME);
  }
}
