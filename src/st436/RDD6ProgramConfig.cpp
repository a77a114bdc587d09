/*
 * Builds the program configuration table from the shared .def rows and looks up entries by value,
 * which works only while the rows stay in value order without gaps.
 */
#include "src/st436/RDD6ProgramConfig.h"

#include "src/common/KIVException.h"

namespace kiv {

const RDD6ProgramConfigInfo PROGRAM_CONFIG_INFO[] = {
#define KIV_RDD6_PROGRAM_CONFIG(value, name, programs, channels) {programs, channels},
#include "src/st436/rdd6_program_config.def"
};

const uint8_t PROGRAM_CONFIG_COUNT = (uint8_t)(sizeof(PROGRAM_CONFIG_INFO) / sizeof(PROGRAM_CONFIG_INFO[0]));

void get_program_config_info(uint8_t program_config, uint8_t *programs, uint8_t *channels) {
  // Tested before the outputs are written, so a failure leaves them unchanged.
  if (program_config >= PROGRAM_CONFIG_COUNT) KIV_THROW("Invalid program config %u", program_config);
  *programs = PROGRAM_CONFIG_INFO[program_config].programs;
  *channels = PROGRAM_CONFIG_INFO[program_config].channels;
}

}  // namespace kiv
