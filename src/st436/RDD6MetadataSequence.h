#ifndef KIV_RDD6_METADATA_SEQUENCE_H_
#define KIV_RDD6_METADATA_SEQUENCE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

// A run of static frames made from one frame: they differ in frame count and in the description
// character that each Dolby E program carries, which cycles STX, the text's characters, ETX.
class RDD6MetadataSequence {
 public:
  struct DescriptionText {
    std::string text;
    int32_t text_position;  // -1: STX is next
  };

 public:
  RDD6MetadataSequence();

  void Clear();
  // At most 8 entries, one per Dolby E program.
  void AppendDescriptionText(const std::string &text);

  // One character per entry for the current frame: 0 for an empty text.
  std::vector<uint8_t> GetDescriptionTextChars() const;
  void UpdateForNextStaticFrame();

 public:
  uint16_t start_frame_count;
  uint16_t frame_count;
  std::vector<DescriptionText> description_text;
};

}  // namespace kiv

#endif
