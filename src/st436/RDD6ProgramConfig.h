#ifndef KIV_RDD6_PROGRAM_CONFIG_H_
#define KIV_RDD6_PROGRAM_CONFIG_H_

#include <cstdint>

namespace kiv {

// The programs and channels of a Dolby E program configuration; the row index is the value.
struct RDD6ProgramConfigInfo {
  uint8_t programs;
  uint8_t channels;
};

extern const RDD6ProgramConfigInfo PROGRAM_CONFIG_INFO[];
extern const uint8_t PROGRAM_CONFIG_COUNT;

// A value without a row fails with "Invalid program config %u".
void get_program_config_info(uint8_t program_config, uint8_t *programs, uint8_t *channels);

}  // namespace kiv

#endif
