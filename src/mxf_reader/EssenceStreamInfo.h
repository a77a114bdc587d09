#ifndef KIV_ESSENCE_STREAM_INFO_H_
#define KIV_ESSENCE_STREAM_INFO_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "mxf/mxf_label_helper.h"
#include "mxf/mxf_types.h"

namespace klvobj {
class AvidHeaderMetadata;
class File;
}  // namespace klvobj

namespace kiv {

class MXFFrameBuffer;
class MXFTrackReader;

// One internal track as the essence layer reads it: the reader gives its track information, file
// descriptor and whether it is enabled, the frame buffer takes its frames.
struct EssenceStreamTrack {
  MXFTrackReader *reader = nullptr;
  uint32_t number = 0;  // the file track number of its essence element keys
  MXFFrameBuffer *frame_buffer = nullptr;
};

// What the essence layer is told of a file's internal essence container when it is made: the file
// and its header metadata, the stream ids, the wrapping, the edit rate and the internal tracks in
// track index order. The essence layer settles a wrapping that the labels left unknown here.
struct EssenceStreamInfo {
  klvobj::File *file = nullptr;
  klvobj::AvidHeaderMetadata *header_metadata = nullptr;
  size_t file_id = 0;
  uint16_t mxf_version = 0;
  mxfUL op_label = {};
  uint32_t body_sid = 0;
  uint32_t index_sid = 0;
  mxfRational edit_rate = {0, 1};
  // the essence position of the tracks' position 0 (the file package tracks' origin)
  int64_t origin = 0;
  MXFEssenceWrappingType wrapping = MXF_UNKNOWN_WRAPPING_TYPE;
  // what an unknown wrapping becomes when the essence does not tell
  MXFEssenceWrappingType guessed_wrapping = MXF_FRAME_WRAPPED;
  std::vector<EssenceStreamTrack> tracks;
  // the index in tracks by track number; a number used twice names its last track
  std::map<uint32_t, size_t> track_numbers;

  // Null when no internal track has the number.
  const EssenceStreamTrack *GetTrackByNumber(uint32_t number) const {
    auto found = track_numbers.find(number);
    return found == track_numbers.end() ? nullptr : &tracks[found->second];
  }
};

}  // namespace kiv

#endif
