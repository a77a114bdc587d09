/*
 * Steps a run of static frames. For each frame the caller reads the frame count and the current
 * characters, uses them, then calls UpdateForNextStaticFrame; reading changes nothing, so it can
 * be repeated between two updates.
 */
#include "src/st436/RDD6MetadataSequence.h"

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

const uint8_t STX = 0x02;
const uint8_t ETX = 0x03;

}  // namespace

RDD6MetadataSequence::RDD6MetadataSequence() : start_frame_count(0), frame_count(0) {}

void RDD6MetadataSequence::Clear() {
  start_frame_count = 0;
  frame_count = 0;
  description_text.clear();
}

void RDD6MetadataSequence::AppendDescriptionText(const std::string &text) {
  KIV_ASSERT(description_text.size() < 8);
  description_text.push_back({text, -1});
}

std::vector<uint8_t> RDD6MetadataSequence::GetDescriptionTextChars() const {
  std::vector<uint8_t> chars;
  chars.reserve(description_text.size());
  for (const DescriptionText &entry : description_text) {
    if (entry.text.empty())
      chars.push_back(0);
    else if (entry.text_position < 0)
      chars.push_back(STX);
    else if ((size_t)entry.text_position < entry.text.size())
      chars.push_back((uint8_t)entry.text[entry.text_position]);
    else
      chars.push_back(ETX);
  }
  return chars;
}

// A text of n characters repeats every n + 2 frames: "AB" passes through positions -1, 0, 1, 2 and
// back to -1, giving STX, A, B, ETX. The frame count wraps from 65535 to 0.
void RDD6MetadataSequence::UpdateForNextStaticFrame() {
  frame_count = (uint16_t)(frame_count + 1);
  for (DescriptionText &entry : description_text) {
    if (entry.text.empty()) continue;
    if (entry.text_position < 0 || (size_t)entry.text_position < entry.text.size())
      entry.text_position++;
    else
      entry.text_position = -1;
  }
}
