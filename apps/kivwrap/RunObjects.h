#ifndef KIV_APPS_KIVWRAP_RUN_OBJECTS_H_
#define KIV_APPS_KIVWRAP_RUN_OBJECTS_H_

#include <vector>

#include "apps/kivwrap/RawInputTrack.h"
#include "apps/writers/OutputTrack.h"
#include "src/clip_writer/ClipWriter.h"

// What the run owns beyond the input records; released on every path, the clip writer last.
struct RunObjects {
  RunObjects() = default;
  RunObjects(const RunObjects &) = delete;
  RunObjects &operator=(const RunObjects &) = delete;
  ~RunObjects() {
    for (kiv::OutputTrack *track : output_tracks) delete track;
    for (kiv::RawInputTrack *track : input_tracks) delete track;
    delete clip;
  }

  kiv::ClipWriter *clip = nullptr;
  std::vector<kiv::OutputTrack *> output_tracks;
  std::vector<kiv::RawInputTrack *> input_tracks;
};

#endif
