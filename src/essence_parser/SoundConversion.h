#ifndef KIV_SOUND_CONVERSION_H_
#define KIV_SOUND_CONVERSION_H_

#include <cstdint>

namespace kiv {

// The D-10 AES3 sound element: a header byte, the sample count per channel (uint16 LE), the
// channel valid flags, then for each sample eight 32-bit LE words whose bits 4-27 hold the
// 24-bit samples of channels 0 to 7.
uint16_t get_aes3_sample_count(const uint8_t *aes3_data, uint32_t aes3_data_size);
uint8_t get_aes3_channel_valid_flags(const uint8_t *aes3_data, uint32_t aes3_data_size);

// Writes channel channel_num as 16- or 24-bit PCM (zeros when its valid flag is clear) and
// returns the element size that the sample count implies.
uint32_t convert_aes3_to_pcm(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                             uint32_t bits_per_sample, uint8_t channel_num, uint8_t *pcm_data, uint32_t pcm_data_size);
// Writes channels 0 to channel_count - 1 as interleaved PCM.
uint32_t convert_aes3_to_mc_pcm(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                                uint32_t bits_per_sample, uint8_t channel_count, uint8_t *pcm_data,
                                uint32_t pcm_data_size);

// Copies one channel out of interleaved PCM; a trailing partial block is ignored.
void deinterleave_audio(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                        uint16_t channel_count, uint16_t channel_index, uint8_t *output_data,
                        uint32_t output_data_size);
// Copies every channel of interleaved PCM in one pass, channel c to output_data[c], each output
// holding at least output_data_size bytes; a trailing partial block is ignored. 16- and 24-bit
// samples of 2, 4 or 8 channels are moved with vector shuffles where the processor has them.
void deinterleave_all_channels(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                               uint16_t channel_count, uint8_t *const *output_data, uint32_t output_data_size);
// The same with the vector units up to max_unit only (and those the processor has), so that
// tests can check each path against the portable copy.
enum class SplitVectorUnit { NONE, SSSE3, AVX2 };
void deinterleave_all_channels(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                               uint16_t channel_count, uint8_t *const *output_data, uint32_t output_data_size,
                               SplitVectorUnit max_unit);
// Copies one channel's samples into its place in interleaved PCM, leaving the other channels'
// bytes as they are.
void interleave_audio(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                      uint16_t channel_count, uint16_t channel_index, uint8_t *output_data, uint32_t output_data_size);

}  // namespace kiv

#endif
