#ifndef KIV_APPS_KIVWRAP_OUTPUT_PLAN_H_
#define KIV_APPS_KIVWRAP_OUTPUT_PLAN_H_

#include <string>
#include <vector>

#include "apps/kivwrap/OutputFiles.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"
#include "src/clip_writer/ClipWriter.h"

// The output files: named in full before any is opened, so that none of them is an input, and
// removed again by a run that fails.

// Every file the run reads or has read: the essence inputs (each file of a numbered sequence),
// the timed text documents and resources of parsed manifests, and the files that options name.
std::vector<std::string> read_file_names(const Settings &settings, const std::vector<RawInput> &inputs);

// The log file is opened first of all: an input it names would be lost before anything else.
bool check_log_file(const Settings &settings, const std::vector<RawInput> &inputs);

// The files the clip writers will open for the output tracks, named as they name them: the
// file of OP-1A, D-10, RDD 9 and WAVE, each Avid track's file ("-o" value, letter, count per
// letter), or the AS-02 bundle's version file, media files, shim and manifest.
void plan_output_files(const Settings &settings, const std::vector<kiv::TrackMapper::OutputTrackMap> &maps,
                       const std::string &output_name, kiv::OutputFiles *outputs);

// The bundle's shim and manifest are written by the clip's completion, not through the factory.
void note_bundle_documents_written(kiv::ClipWriter *clip, kiv::OutputFiles *outputs);

#endif
