#ifndef KIV_APPS_KIVWRAP_INPUT_KINDS_H_
#define KIV_APPS_KIVWRAP_INPUT_KINDS_H_

#include "apps/kivwrap/RawInput.h"
#include "src/common/EssenceType.h"

// The essence type ranges that the set-up and the frame loop tell apart.

inline bool in_range(kiv::EssenceType type, kiv::EssenceType first, kiv::EssenceType last) {
  return type >= first && type <= last;
}

inline bool is_avci_type(kiv::EssenceType type) { return in_range(type, kiv::AVCI_200_1080i, kiv::AVCI_50_720p); }

// Timed text is read by its track, not by the frame loop.
inline bool is_timed_text(const RawInput &input) { return input.essence_type == kiv::Timed_Text; }

#endif
