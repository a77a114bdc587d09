#ifndef KIV_APPS_KIVWRAP_INPUT_KINDS_H_
#define KIV_APPS_KIVWRAP_INPUT_KINDS_H_

#include <cstddef>
#include <cstdint>

#include "apps/kivwrap/RawInput.h"
#include "src/common/EssenceType.h"

// The essence type ranges that the set-up and the frame loop tell apart.

inline bool in_range(kiv::EssenceType type, kiv::EssenceType first, kiv::EssenceType last) {
  return type >= first && type <= last;
}

inline bool is_avci_type(kiv::EssenceType type) { return in_range(type, kiv::AVCI_200_1080i, kiv::AVCI_50_720p); }

// Timed text is read by its track, not by the frame loop.
inline bool is_timed_text(const RawInput &input) { return input.essence_type == kiv::Timed_Text; }

// The reader that open_raw_reader makes for an input of the kind.
enum InputReaderKind {
  PLAIN_READER,
  AVCI_READER,   // for an exact AVC-Intra type; a group input is read plainly until its type is known
  D10_READER,    // finds each frame's size itself
  ST436_READER,  // a KLV reader with "--klv", else plain
  NO_READER,     // read by its track
};

// How the configured reader splits the input's bytes into samples.
enum SampleSizeRule {
  TRACK_SIZE,      // the clip track's input sample size, unless the first frame gave one
  D10_FIXED_SIZE,  // the track's size only in regression-test mode or with "--fixed-size"
  PARSED_SIZE,     // each frame as the kind's parser finds it
  PCM_SIZE,        // one sample of every channel
  ST436_SIZE,      // "--anc-const" or "--vbi-const", or one KLV value
  NO_SIZE,
};

// The picture properties of the input that its clip track takes.
enum PictureSettings : uint32_t {
  NO_PICTURE_SETTINGS = 0,
  PICTURE_ASPECT_RATIO = 1,
  PICTURE_GIVEN_ASPECT_RATIO = 2,  // only when "-a" gave it
  PICTURE_AFD = 4,
  PICTURE_DEPTH = 8,
  PICTURE_HEIGHT = 16,
};

// The columns that every step looks a row up by.
struct InputKindRange {
  uint32_t group;
  kiv::EssenceType first;
  kiv::EssenceType last;
};
inline const InputKindRange INPUT_KIND_RANGES[] = {
#define KIV_INPUT_KIND(group, first, last, reader, first_check, detect, samples, parser, limit, data_end_ends_frame, \
                       read_block, frame_start_check, picture, track)                                                \
  {group, kiv::first, kiv::last},
#include "apps/kivwrap/input_kinds.def"
};
constexpr size_t INPUT_KIND_COUNT = sizeof(INPUT_KIND_RANGES) / sizeof(INPUT_KIND_RANGES[0]);
constexpr size_t NO_INPUT_KIND = INPUT_KIND_COUNT;

// The row of the essence type; NO_INPUT_KIND for a type that no input takes.
inline size_t input_kind_of_type(kiv::EssenceType type) {
  for (size_t i = 0; i < INPUT_KIND_COUNT; i++) {
    if (in_range(type, INPUT_KIND_RANGES[i].first, INPUT_KIND_RANGES[i].last)) return i;
  }
  return NO_INPUT_KIND;
}

// The row of the input's essence type, or while a group option leaves the type open the first
// row of its group.
inline size_t input_kind_of(const RawInput &input) {
  size_t kind = input_kind_of_type(input.essence_type);
  if (kind != NO_INPUT_KIND || input.essence_type_group == NO_ESSENCE_GROUP) return kind;
  for (size_t i = 0; i < INPUT_KIND_COUNT; i++) {
    if (INPUT_KIND_RANGES[i].group == input.essence_type_group) return i;
  }
  return NO_INPUT_KIND;
}

#endif
