#include "src/essence_parser/SoundConversion.h"

#include <cstring>

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

const uint32_t AES3_HEADER_SIZE = 4;
const uint32_t AES3_CHANNELS = 8;
const uint32_t AES3_WORD_SIZE = 4;

inline uint32_t get_aes3_word(const uint8_t *aes3_data, uint32_t sample, uint32_t channel) {
  const uint8_t *p = aes3_data + AES3_HEADER_SIZE + (sample * AES3_CHANNELS + channel) * AES3_WORD_SIZE;
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void put_pcm_sample(uint32_t word, uint32_t bytes_per_sample, uint8_t *out) {
  if (bytes_per_sample == 3) {
    uint32_t sample = (word >> 4) & 0xFFFFFF;
    out[0] = (uint8_t)sample;
    out[1] = (uint8_t)(sample >> 8);
    out[2] = (uint8_t)(sample >> 16);
  } else {
    // The top 16 bits of the 24-bit sample
    uint32_t sample = (word >> 12) & 0xFFFF;
    out[0] = (uint8_t)sample;
    out[1] = (uint8_t)(sample >> 8);
  }
}

// Copies count samples of width bytes, from every in_step-th to every out_step-th position.
template <uint32_t W>
inline void copy_samples(const uint8_t *in, uint64_t in_step, uint8_t *out, uint64_t out_step, uint64_t count) {
  for (uint64_t i = 0; i < count; i++) {
    memcpy(out, in, W);
    in += in_step;
    out += out_step;
  }
}

// 24-bit samples into a packed output, each moved as one 4-byte word: the byte after a sample
// is read from the input (still inside it, as the step exceeds 3) and written over by the next
// sample; the last sample is copied alone, so that nothing is read or written past the ends.
void copy_packed_24_bit(const uint8_t *in, uint64_t in_step, uint8_t *out, uint64_t count) {
  if (count == 0) return;
  for (uint64_t i = 0; i + 1 < count; i++) {
    uint32_t word;
    memcpy(&word, in, 4);
    memcpy(out, &word, 4);
    in += in_step;
    out += 3;
  }
  memcpy(out, in, 3);
}

void copy_strided(const uint8_t *in, uint64_t in_step, uint8_t *out, uint64_t out_step, uint64_t width,
                  uint64_t count) {
  if (width == 3 && out_step == 3 && in_step > 3) {
    copy_packed_24_bit(in, in_step, out, count);
    return;
  }
  switch (width) {
    case 1:
      copy_samples<1>(in, in_step, out, out_step, count);
      break;
    case 2:
      copy_samples<2>(in, in_step, out, out_step, count);
      break;
    case 3:
      copy_samples<3>(in, in_step, out, out_step, count);
      break;
    case 4:
      copy_samples<4>(in, in_step, out, out_step, count);
      break;
    default:
      for (uint64_t i = 0; i < count; i++) memcpy(out + i * out_step, in + i * in_step, width);
      break;
  }
}

// The sample count and the valid flags (all set when they are ignored) of an element that
// holds that many samples.
uint16_t read_aes3_header(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                          uint8_t *valid_flags) {
  *valid_flags = get_aes3_channel_valid_flags(aes3_data, aes3_data_size);
  uint16_t sample_count = get_aes3_sample_count(aes3_data, aes3_data_size);
  if (ignore_valid_flags) *valid_flags = 0xFF;
  KIV_CHECK(sample_count <= (aes3_data_size - 4) / (8 * 4));
  return sample_count;
}

// The bytes of one sample of one channel, once the channel is known to be in the layout.
uint64_t get_interleaved_sample_width(uint32_t bits_per_sample, uint16_t channel_count, uint16_t channel_index) {
  KIV_CHECK(bits_per_sample >= 1);
  KIV_CHECK(channel_count >= 1);
  KIV_CHECK(channel_index < channel_count);
  return ((uint64_t)bits_per_sample + 7) / 8;
}

}  // namespace

uint16_t kiv::get_aes3_sample_count(const uint8_t *aes3_data, uint32_t aes3_data_size) {
  KIV_CHECK(aes3_data_size >= 3);
  return (uint16_t)(aes3_data[1] | (aes3_data[2] << 8));
}

uint8_t kiv::get_aes3_channel_valid_flags(const uint8_t *aes3_data, uint32_t aes3_data_size) {
  KIV_CHECK(aes3_data_size >= 4);
  return aes3_data[3];
}

uint32_t kiv::convert_aes3_to_pcm(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                                  uint32_t bits_per_sample, uint8_t channel_num, uint8_t *pcm_data,
                                  uint32_t pcm_data_size) {
  uint8_t valid_flags;
  uint16_t sample_count = read_aes3_header(aes3_data, aes3_data_size, ignore_valid_flags, &valid_flags);
  uint64_t block_align = ((uint64_t)bits_per_sample + 7) / 8;
  KIV_CHECK(block_align == 2 || block_align == 3);
  KIV_CHECK(channel_num < 8);
  KIV_CHECK(pcm_data_size >= block_align * sample_count);

  if (!(valid_flags & (1 << channel_num))) {
    memset(pcm_data, 0, block_align * sample_count);
  } else {
    uint8_t *out = pcm_data;
    for (uint32_t s = 0; s < sample_count; s++) {
      put_pcm_sample(get_aes3_word(aes3_data, s, channel_num), (uint32_t)block_align, out);
      out += block_align;
    }
  }

  return AES3_HEADER_SIZE + AES3_CHANNELS * AES3_WORD_SIZE * sample_count;
}

uint32_t kiv::convert_aes3_to_mc_pcm(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                                     uint32_t bits_per_sample, uint8_t channel_count, uint8_t *pcm_data,
                                     uint32_t pcm_data_size) {
  uint8_t valid_flags;
  uint16_t sample_count = read_aes3_header(aes3_data, aes3_data_size, ignore_valid_flags, &valid_flags);
  uint64_t bytes_per_sample = ((uint64_t)bits_per_sample + 7) / 8;
  KIV_CHECK(bytes_per_sample == 2 || bytes_per_sample == 3);
  KIV_CHECK(channel_count <= 8);
  KIV_CHECK(pcm_data_size >= channel_count * bytes_per_sample * sample_count);

  uint8_t *out = pcm_data;
  for (uint32_t s = 0; s < sample_count; s++) {
    for (uint32_t c = 0; c < channel_count; c++) {
      if (valid_flags & (1 << c))
        put_pcm_sample(get_aes3_word(aes3_data, s, c), (uint32_t)bytes_per_sample, out);
      else
        memset(out, 0, bytes_per_sample);
      out += bytes_per_sample;
    }
  }

  return AES3_HEADER_SIZE + AES3_CHANNELS * AES3_WORD_SIZE * sample_count;
}

void kiv::deinterleave_audio(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                             uint16_t channel_count, uint16_t channel_index, uint8_t *output_data,
                             uint32_t output_data_size) {
  uint64_t output_block_align = get_interleaved_sample_width(bits_per_sample, channel_count, channel_index);
  uint64_t input_block_align = channel_count * output_block_align;
  uint64_t sample_count = input_data_size / input_block_align;
  KIV_CHECK(output_data_size >= sample_count * output_block_align);

  copy_strided(input_data + channel_index * output_block_align, input_block_align, output_data, output_block_align,
               output_block_align, sample_count);
}

void kiv::interleave_audio(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                           uint16_t channel_count, uint16_t channel_index, uint8_t *output_data,
                           uint32_t output_data_size) {
  uint64_t input_block_align = get_interleaved_sample_width(bits_per_sample, channel_count, channel_index);
  uint64_t output_block_align = channel_count * input_block_align;
  uint64_t sample_count = input_data_size / input_block_align;
  KIV_CHECK(output_data_size >= sample_count * output_block_align);

  copy_strided(input_data, input_block_align, output_data + channel_index * input_block_align, output_block_align,
               input_block_align, sample_count);
}
