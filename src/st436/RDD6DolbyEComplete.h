#ifndef KIV_RDD6_DOLBY_E_COMPLETE_H_
#define KIV_RDD6_DOLBY_E_COMPLETE_H_

#include <cstdint>
#include <vector>

namespace kiv {

// Dolby E complete payloads (data segment id 1). These operations work on the payload bytes
// themselves; each refuses a payload too short for the bits it reads or writes.
class RDD6DolbyEComplete {
 public:
  // The programs and channels of the payload's program configuration (its first 6 bits).
  static void GetProgramConfigInfo(const uint8_t *payload, uint32_t size, uint8_t *programs, uint8_t *channels);
  // One description text character per program; an entry whose bits lie beyond the payload
  // keeps its value (new entries 0).
  static void GetDescriptionTextChars(const uint8_t *payload, uint32_t size, std::vector<uint8_t> *chars);
  // In place: the time code becomes the value that marks an absent time code and program i's
  // description character becomes description_text_chars[i]; all other bits stay.
  static void UpdateStatic(uint8_t *payload, uint32_t size, const std::vector<uint8_t> &description_text_chars);
};

}  // namespace kiv

#endif
