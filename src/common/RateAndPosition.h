#ifndef KIV_COMMON_RATE_AND_POSITION_H_
#define KIV_COMMON_RATE_AND_POSITION_H_

#include <cstdint>
#include <vector>

#include "mxf/mxf_types.h"

namespace kiv {

enum Rounding {
  ROUNDING_AUTO = 0,  // positions: up to a lower rate, else down; durations: the reverse
  ROUNDING_DOWN,
  ROUNDING_UP,
  ROUNDING_NEAREST,  // an exact half rounds up
};

constexpr mxfRational FRAME_RATE_23976 = {24000, 1001};
constexpr mxfRational FRAME_RATE_24 = {24, 1};
constexpr mxfRational FRAME_RATE_25 = {25, 1};
constexpr mxfRational FRAME_RATE_2997 = {30000, 1001};
constexpr mxfRational FRAME_RATE_30 = {30, 1};
constexpr mxfRational FRAME_RATE_50 = {50, 1};
constexpr mxfRational FRAME_RATE_5994 = {60000, 1001};
constexpr mxfRational SAMPLING_RATE_48K = {48000, 1};

// in_position x factor_top / factor_bottom, exact for any 64-bit position.
int64_t convert_position(int64_t in_position, int64_t factor_top, int64_t factor_bottom, Rounding rounding);
int64_t convert_position(mxfRational in_edit_rate, int64_t in_position, mxfRational out_edit_rate, Rounding rounding);
// As convert_position, but 0 for a duration of 0 or less and with the duration sense of
// ROUNDING_AUTO.
int64_t convert_duration(int64_t in_duration, int64_t factor_top, int64_t factor_bottom, Rounding rounding);
int64_t convert_duration(mxfRational in_edit_rate, int64_t in_duration, mxfRational out_edit_rate, Rounding rounding);

// Appends the higher-rate units per lower-rate edit unit of one cycle; false when nothing is
// known for the pair (and the vector was empty).
bool get_sample_sequence(mxfRational lower_edit_rate, mxfRational higher_edit_rate,
                         std::vector<uint32_t> *sample_sequence);
int64_t get_sequence_size(const std::vector<uint32_t> &sample_sequence);
// Rotates the cycle so that entry (offset modulo its length) comes first.
void offset_sample_sequence(std::vector<uint32_t> &sample_sequence, uint8_t offset);

// Walks of a sample sequence; a sequence_size of 0 or less means "the sum of the sequence".
int64_t convert_position_lower(int64_t position, const std::vector<uint32_t> &sequence, int64_t sequence_size);
int64_t convert_position_higher(int64_t position, const std::vector<uint32_t> &sequence, int64_t sequence_size);
int64_t convert_duration_lower(int64_t duration, const std::vector<uint32_t> &sequence, int64_t sequence_size);
int64_t convert_duration_lower(int64_t duration, int64_t position, const std::vector<uint32_t> &sequence,
                               int64_t sequence_size);
int64_t convert_duration_higher(int64_t duration, const std::vector<uint32_t> &sequence, int64_t sequence_size);
int64_t convert_duration_higher(int64_t duration, int64_t position, const std::vector<uint32_t> &sequence,
                                int64_t sequence_size);

// The rate rounded to whole frames per second; 0 for a zero denominator.
uint16_t get_rounded_tc_base(mxfRational rate);

mxfRational convert_int_to_rational(int value);
mxfRational reduce_rational(mxfRational rate);
// Lowest terms, with the common truncated forms of the 1001 rates mapped onto them.
mxfRational normalize_rate(mxfRational rate);

}  // namespace kiv

#endif
