#ifndef KIV_APPS_KIVWRAP_TRACK_SETUP_H_
#define KIV_APPS_KIVWRAP_TRACK_SETUP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "apps/kivwrap/ClipSetup.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/RunObjects.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"
#include "mxf/mxf_types.h"
#include "src/clip_writer/ClipWriter.h"

// The sound inputs' channels onto output tracks by the track map; every other input gets a
// track of its own. Inputs left out are disabled.
std::vector<kiv::TrackMapper::OutputTrackMap> map_tracks(const Settings &settings, std::vector<RawInput> &inputs,
                                                         kiv::TrackMapper *track_mapper);

// One output track per map over a clip writer track, linked channel by channel with the
// input tracks, made on first use.
void create_tracks(const std::vector<kiv::TrackMapper::OutputTrackMap> &maps, std::vector<RawInput> &inputs,
                   const std::string &output_name, RunObjects *run);

// The settings that each output track's first input asks for, on its clip writer track and
// its descriptor helper.
void apply_track_settings(const Settings &settings, mxfRational frame_rate, int64_t partition_interval,
                          const ClipSources &sources, RunObjects *run);

// One XML track per document to embed.
void add_xml_tracks(const std::vector<EmbedXMLInfo> &embed_xml, kiv::ClipWriter *clip);

// The WAVE chunks of the WAVE inputs that the output tracks carry, referenced from those
// tracks in OP-1A; their ADM audio identifiers moved to the output channels; for a WAVE clip the
// chunks read from files.
void add_wave_chunks(const Settings &settings, RunObjects *run);

#endif
