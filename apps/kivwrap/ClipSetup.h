#ifndef KIV_APPS_KIVWRAP_CLIP_SETUP_H_
#define KIV_APPS_KIVWRAP_CLIP_SETUP_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apps/kivwrap/OutputFiles.h"
#include "apps/kivwrap/RawInput.h"
#include "apps/kivwrap/WrapSettings.h"
#include "apps/writers/TrackMapper.h"
#include "mxf/mxf_types.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/MXFFileFactory.h"

// The package identifiers of the run: those the options give, and for an output name with
// pattern variables those made to name the file.
struct PackageUIDs {
  mxfUMID mp_uid;
  bool mp_uid_set;
  mxfUMID fp_uid;
  bool fp_uid_set;
};

// The options that take the clip's frame rate, parsed once it is known.
struct ClipTiming {
  kiv::Timecode start_timecode;
  std::vector<kiv::Timecode> aux_timecodes;
  int64_t partition_interval = 0;
  std::vector<LocatorOption> locators;
};

// The Avid physical source package's track references that the output tracks point to.
struct ClipSources {
  bool have_physical_source = false;
  std::vector<std::pair<mxfUMID, uint32_t>> picture_refs;
  std::vector<std::pair<mxfUMID, uint32_t>> sound_refs;
};

// The output name, with the file name pattern variables replaced.
std::string output_name_of(const Settings &settings, const std::vector<kiv::TrackMapper::OutputTrackMap> &maps,
                           PackageUIDs *uids);

// A D-10 content package holds the sound of every channel at one sample size, so inputs of
// different sizes are refused here rather than by the writer's internal check.
void check_d10_sample_sizes(const Settings &settings, const std::vector<RawInput> &inputs);

// A D-10 clip has one picture track and sound tracks whose channels fit the eight AES-3 channels
// of its sound element from their track number on; refused here, before any output exists,
// rather than by the writer's internal checks.
void check_d10_tracks(const Settings &settings, const std::vector<kiv::TrackMapper::OutputTrackMap> &maps,
                      const std::vector<RawInput> &inputs);

// Opens the clip of the kind through the clip writer facade; kinds whose writer the facade
// lacks are refused there.
kiv::ClipWriter *open_clip(const Settings &settings, const std::string &output_name, mxfRational frame_rate,
                           kiv::MXFFileFactory *file_factory, kiv::OutputFiles *outputs);

// The clip-wide settings, then those of the clip's kind. clip_wrap is the wrapping the run
// settled on; without an essence input the "--dur" value is the clip's duration.
ClipSources set_clip_properties(const Settings &settings, const ClipTiming &timing, const PackageUIDs &uids,
                                const std::string &output_name, bool clip_wrap, bool have_essence_input,
                                const std::vector<RawInput> &inputs, kiv::ClipWriter *clip);

// The AS-10 or AS-11 metadata and the MCA audio labels, once the header metadata is prepared.
void add_descriptive_metadata(const Settings &settings, kiv::ClipWriter *clip);

#endif
