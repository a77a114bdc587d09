/*
 * Turns AES3 elements into packed little-endian PCM, and moves PCM between interleaved frames and
 * one buffer per channel. The AES3 conversions take the sample count and valid flags from a 4-byte
 * header, then pick the audio bits out of the 4-byte words after it. Single-channel moves are
 * strided copies, while a split of all channels first offers the block to a vector kernel chosen
 * by sample width, channel count and processor, then has the portable copy finish from the sample
 * where the kernel stopped. The public functions check sizes before any data is moved; the helpers
 * and kernels take their counts on trust, so those checks must stay ahead of them.
 */
#include "src/essence_parser/SoundConversion.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

// Header byte 0 is not read here, bytes 1 and 2 hold the sample count and byte 3 the valid flags.
// Eight words follow for each sample, whether or not their channels are flagged valid.
const uint32_t AES3_HEADER_SIZE = 4;
const uint32_t AES3_CHANNELS = 8;
const uint32_t AES3_WORD_SIZE = 4;

// Sample 2 of channel 3 starts at byte 4 + (2 * 8 + 3) * 4 = 80. Building the word from single
// bytes makes the result independent of alignment and host byte order. There is no bounds check:
// the sample must be below the count that read_aes3_header has checked.
inline uint32_t get_aes3_word(const uint8_t *aes3_data, uint32_t sample, uint32_t channel) {
  const uint8_t *p = aes3_data + AES3_HEADER_SIZE + (sample * AES3_CHANNELS + channel) * AES3_WORD_SIZE;
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// The audio is in bits 4 to 27 of the word; the 4 bits on either side are dropped. The word
// 0x51234563 gives the 24-bit sample 0x123456, stored as 56 34 12. Any size other than 3 is
// written as 2 bytes, so callers must admit only 2 and 3.
inline void put_pcm_sample(uint32_t word, uint32_t bytes_per_sample, uint8_t *out) {
  if (bytes_per_sample == 3) {
    uint32_t sample = (word >> 4) & 0xFFFFFF;
    out[0] = (uint8_t)sample;
    out[1] = (uint8_t)(sample >> 8);
    out[2] = (uint8_t)(sample >> 16);
  } else {
    // The top 16 bits of the 24-bit sample
    uint32_t sample = (word >> 12) & 0xFFFF;
    // The lower 8 bits are cut off without rounding: 0x123456 becomes 0x1234, stored as 34 12.
    out[0] = (uint8_t)sample;
    out[1] = (uint8_t)(sample >> 8);
  }
}

// Copies count samples of width bytes, from every in_step-th to every out_step-th position.
template <uint32_t W>
inline void copy_samples(const uint8_t *in, uint64_t in_step, uint8_t *out, uint64_t out_step, uint64_t count) {
  for (uint64_t i = 0; i < count; i++) {
    // The size is a template constant, so the compiler can make this a plain load and store, and
    // memcpy puts no alignment demand on either pointer.
    memcpy(out, in, W);
    in += in_step;
    out += out_step;
  }
}

// 24-bit samples into a packed output, each moved as one 4-byte word: the byte after a sample
// is read from the input (still inside it, as the step exceeds 3) and written over by the next
// sample; the last sample is copied alone, so that nothing is read or written past the ends.
void copy_packed_24_bit(const uint8_t *in, uint64_t in_step, uint8_t *out, uint64_t count) {
  // Without this the copy after the loop would move a sample that does not exist.
  if (count == 0) return;
  // Written as i + 1 < count so that the last sample is left out. For three samples the word
  // stores at 0 and 3 cover bytes 0 to 6 and the final copy bytes 6 to 8, exactly 9 bytes.
  for (uint64_t i = 0; i + 1 < count; i++) {
    uint32_t word;
    memcpy(&word, in, 4);
    memcpy(out, &word, 4);
    in += in_step;
    out += 3;
  }
  memcpy(out, in, 3);
}

// The word-sized path needs an output step of 3. With a larger step, as when interleaving, the
// fourth byte stored would land in the neighbouring channel and no later store of this copy would
// repair it.
void copy_strided(const uint8_t *in, uint64_t in_step, uint8_t *out, uint64_t out_step, uint64_t width,
                  uint64_t count) {
  if (width == 3 && out_step == 3 && in_step > 3) {
    copy_packed_24_bit(in, in_step, out, count);
    return;
  }
  // Turns the run-time width into a template constant for the common sizes. Wider samples, such as
  // 5 bytes for 33 bits, take the general copy.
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

// The samples from first to count - 1 of every channel, a piece that stays in the first-level
// cache at a time, channel after channel, so that each strided copy keeps its output in a register.
void split_portable(const uint8_t *in, uint64_t width, uint64_t channel_count, uint64_t first, uint64_t count,
                    uint8_t *const *out) {
  // For 8 channels of 24 bits a frame is 24 bytes, so a piece is 16384 / 24 = 682 frames, or 16368
  // bytes of input.
  uint64_t block_align = width * channel_count;
  uint64_t piece_samples = 16384 / block_align;
  // A frame larger than 16384 bytes gives a quotient of 0, and the loop below would then not
  // advance.
  if (piece_samples == 0) piece_samples = 1;
  // When a kernel has taken every sample, first equals count and nothing is copied.
  for (uint64_t start = first; start < count; start += piece_samples) {
    uint64_t n = count - start < piece_samples ? count - start : piece_samples;
    const uint8_t *piece = in + start * block_align;
    // Each channel passes over the same piece of input, starting c samples into its first frame
    // and stepping by whole frames.
    for (uint64_t c = 0; c < channel_count; c++)
      copy_strided(piece + c * width, block_align, out[c] + start * width, width, width, n);
  }
}

// A vector split of the first samples of a block: it returns how many it took, the rest being
// left to the portable copy. None reads or writes outside the count samples. Their loops over
// registers are unrolled so that the registers are not kept in memory.
using SplitKernel = uint64_t (*)(const uint8_t *in, uint64_t count, uint8_t *const *out);

#if defined(__x86_64__) && defined(__GNUC__)

// Lets one function use instructions beyond those the build enables for the rest of the code. Such
// a function may run only on a processor that has them, which find_split_kernel checks.
#define KIV_TARGET(name) __attribute__((target(name)))

// The unaligned forms are needed because frames and output positions can start at any byte
// address, for example at multiples of 3.
inline __m128i load_128(const uint8_t *p) { return _mm_loadu_si128((const __m128i *)p); }
inline void store_128(uint8_t *p, __m128i v) { _mm_storeu_si128((__m128i *)p, v); }

// Rows of four 32-bit words become columns.
inline void transpose_4x32(__m128i *r0, __m128i *r1, __m128i *r2, __m128i *r3) {
  // With rows a, b, c and d, t0 is a0 b0 a1 b1 and t2 is c0 d0 c1 d1; joining their low halves
  // gives the first column, a0 b0 c0 d0.
  __m128i t0 = _mm_unpacklo_epi32(*r0, *r1);
  __m128i t1 = _mm_unpackhi_epi32(*r0, *r1);
  __m128i t2 = _mm_unpacklo_epi32(*r2, *r3);
  __m128i t3 = _mm_unpackhi_epi32(*r2, *r3);
  *r0 = _mm_unpacklo_epi64(t0, t2);
  *r1 = _mm_unpackhi_epi64(t0, t2);
  *r2 = _mm_unpacklo_epi64(t1, t3);
  *r3 = _mm_unpackhi_epi64(t1, t3);
}

// The 12 low bytes: with wide, as 16 bytes whose last 4 the next store for the channel covers.
inline void store_96(uint8_t *p, __m128i v, bool wide) {
  if (wide) {
    store_128(p, v);
  } else {
    // Writes 8 bytes, then bytes 8 to 11 after shifting them down to the low word, so nothing past
    // the 12 bytes is touched at the end of a buffer.
    _mm_storel_epi64((__m128i *)p, v);
    uint32_t last = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    memcpy(p + 8, &last, 4);
  }
}

// 16 bits, 8 channels: a frame per register, transposed as 8 by 8 words. SSE2 is the baseline.
uint64_t split_16_8_sse2(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  // Only whole groups of 8 frames are taken. The returned s is a multiple of 8, and up to 7 frames
  // are left over.
  uint64_t s = 0;
  for (; s + 8 <= count; s += 8) {
    const uint8_t *p = in + s * 16;
    __m128i r[8];
#pragma GCC unroll 8
    for (int f = 0; f < 8; f++) r[f] = load_128(p + f * 16);
    __m128i a[8], b[8];
#pragma GCC unroll 8
    // After this step a[f] holds channels 0 to 3 of frames f and f + 1 with the two frames
    // alternating, and a[f + 1] holds channels 4 to 7 likewise.
    for (int f = 0; f < 8; f += 2) {
      a[f] = _mm_unpacklo_epi16(r[f], r[f + 1]);
      a[f + 1] = _mm_unpackhi_epi16(r[f], r[f + 1]);
    }
    // channel pairs (0, 1), (2, 3), (4, 5), (6, 7) of frames 0-3 then 4-7
    b[0] = _mm_unpacklo_epi32(a[0], a[2]);
    b[1] = _mm_unpacklo_epi32(a[4], a[6]);
    b[2] = _mm_unpackhi_epi32(a[0], a[2]);
    b[3] = _mm_unpackhi_epi32(a[4], a[6]);
    b[4] = _mm_unpacklo_epi32(a[1], a[3]);
    b[5] = _mm_unpacklo_epi32(a[5], a[7]);
    b[6] = _mm_unpackhi_epi32(a[1], a[3]);
    b[7] = _mm_unpackhi_epi32(a[5], a[7]);
#pragma GCC unroll 8
    for (int c = 0; c < 4; c++) {
      // The low halves of both registers belong to channel 2c and the high halves to channel 2c +
      // 1, for frames 0-3 and 4-7. Joining like halves puts eight samples of one channel in frame
      // order.
      store_128(out[2 * c] + s * 2, _mm_unpacklo_epi64(b[2 * c], b[2 * c + 1]));
      store_128(out[2 * c + 1] + s * 2, _mm_unpackhi_epi64(b[2 * c], b[2 * c + 1]));
    }
  }
  return s;
}

KIV_TARGET("ssse3") uint64_t split_16_2_ssse3(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  // Gathers the four samples of channel 0 into the low 8 bytes and those of channel 1 into the
  // high 8, so that joining like halves of two registers gives eight samples per channel.
  const __m128i pick = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
  uint64_t s = 0;
  for (; s + 8 <= count; s += 8) {
    __m128i a = _mm_shuffle_epi8(load_128(in + s * 4), pick);
    __m128i b = _mm_shuffle_epi8(load_128(in + s * 4 + 16), pick);
    store_128(out[0] + s * 2, _mm_unpacklo_epi64(a, b));
    store_128(out[1] + s * 2, _mm_unpackhi_epi64(a, b));
  }
  return s;
}

// Two frames per register, gathered into a word per channel, then transposed.
KIV_TARGET("ssse3") uint64_t split_16_4_ssse3(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  // A frame is 8 bytes, so channel c is at bytes 2c and 2c + 8 of the register. The shuffle puts
  // both in word c: channel 1 comes from bytes 2, 3, 10 and 11.
  const __m128i pick = _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  uint64_t s = 0;
  for (; s + 8 <= count; s += 8) {
    const uint8_t *p = in + s * 8;
    __m128i r[4];
#pragma GCC unroll 8
    for (int i = 0; i < 4; i++) r[i] = _mm_shuffle_epi8(load_128(p + i * 16), pick);
    // Register i goes in with frames 2i and 2i + 1, and r[c] comes out with all eight samples of
    // channel c in order.
    transpose_4x32(&r[0], &r[1], &r[2], &r[3]);
#pragma GCC unroll 8
    for (int c = 0; c < 4; c++) store_128(out[c] + s * 2, r[c]);
  }
  return s;
}

// 24-bit samples widened to 32-bit words, from the first 12 bytes or from bytes 4 to 15.
#define KIV_WIDEN_24 _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)
// An index of -1 makes the shuffle write a zero byte. This form serves 16-byte loads that start 4
// bytes before their 12 bytes of samples, so that the load ends where the samples end.
#define KIV_WIDEN_24_AT_4 _mm_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1)
// Four 32-bit words narrowed back to 24-bit samples in the 12 low bytes.
#define KIV_NARROW_24 _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)

KIV_TARGET("ssse3") uint64_t split_24_2_ssse3(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  // four frames are 24 bytes, in two loads overlapping by 8
  const __m128i first_0 = _mm_setr_epi8(0, 1, 2, 6, 7, 8, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1);
  // The fourth sample of channel 0 is at bytes 18 to 20 of the group, which are bytes 10 to 12 of
  // the load that starts at 8.
  const __m128i second_0 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 11, 12, -1, -1, -1, -1);
  const __m128i first_1 = _mm_setr_epi8(3, 4, 5, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  // The third sample of channel 1 is at bytes 15 to 17 and crosses the end of the first load, so
  // it is taken whole from the second, at 7 to 9.
  const __m128i second_1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 7, 8, 9, 13, 14, 15, -1, -1, -1, -1);
  uint64_t s = 0;
  for (; s + 4 <= count; s += 4) {
    __m128i a = load_128(in + s * 6);
    __m128i b = load_128(in + s * 6 + 8);
    // A 16-byte store at s * 3 needs 6 samples left in the channel: 5 leave only 15 bytes, 6 leave
    // 18. The 4 excess bytes it writes belong to later samples, which the next group or the
    // portable copy then fills in. That is why the remainder must be copied after the kernel, not
    // before.
    bool wide = s + 6 <= count;
    // Each shuffle zeroes the bytes that the other supplies, so the OR merges them into 12 packed
    // bytes.
    store_96(out[0] + s * 3, _mm_or_si128(_mm_shuffle_epi8(a, first_0), _mm_shuffle_epi8(b, second_0)), wide);
    store_96(out[1] + s * 3, _mm_or_si128(_mm_shuffle_epi8(a, first_1), _mm_shuffle_epi8(b, second_1)), wide);
  }
  return s;
}

KIV_TARGET("ssse3") uint64_t split_24_4_ssse3(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  const __m128i widen = KIV_WIDEN_24;
  const __m128i widen_at_4 = KIV_WIDEN_24_AT_4;
  const __m128i narrow = KIV_NARROW_24;
  uint64_t s = 0;
  for (; s + 4 <= count; s += 4) {
    // frames of 12 bytes; the last is loaded from 4 bytes before it, to end with the group
    const uint8_t *p = in + s * 12;
    __m128i r[4];
    r[0] = _mm_shuffle_epi8(load_128(p), widen);
    r[1] = _mm_shuffle_epi8(load_128(p + 12), widen);
    r[2] = _mm_shuffle_epi8(load_128(p + 24), widen);
    r[3] = _mm_shuffle_epi8(load_128(p + 32), widen_at_4);
    // Each r[c] now holds four samples of channel c, one per word with a zero top byte, which the
    // narrowing shuffle removes.
    transpose_4x32(&r[0], &r[1], &r[2], &r[3]);
    bool wide = s + 6 <= count;
#pragma GCC unroll 8
    for (int c = 0; c < 4; c++) store_96(out[c] + s * 3, _mm_shuffle_epi8(r[c], narrow), wide);
  }
  return s;
}

KIV_TARGET("ssse3") uint64_t split_24_8_ssse3(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  const __m128i widen = KIV_WIDEN_24;
  const __m128i widen_at_4 = KIV_WIDEN_24_AT_4;
  const __m128i narrow = KIV_NARROW_24;
  uint64_t s = 0;
  for (; s + 4 <= count; s += 4) {
    // a frame of 24 bytes as channels 0-3 from its start and 4-7 from 8 bytes in
    const uint8_t *p = in + s * 24;
    __m128i lo[4], hi[4];
#pragma GCC unroll 8
    for (int f = 0; f < 4; f++) {
      lo[f] = _mm_shuffle_epi8(load_128(p + f * 24), widen);
      // The load covers bytes 8 to 23 and so ends exactly with the frame. Channels 4 to 7 start at
      // byte 12 of the frame, which is byte 4 of this load.
      hi[f] = _mm_shuffle_epi8(load_128(p + f * 24 + 8), widen_at_4);
    }
    transpose_4x32(&lo[0], &lo[1], &lo[2], &lo[3]);
    transpose_4x32(&hi[0], &hi[1], &hi[2], &hi[3]);
    bool wide = s + 6 <= count;
#pragma GCC unroll 8
    for (int c = 0; c < 4; c++) {
      store_96(out[c] + s * 3, _mm_shuffle_epi8(lo[c], narrow), wide);
      store_96(out[c + 4] + s * 3, _mm_shuffle_epi8(hi[c], narrow), wide);
    }
  }
  return s;
}

// The first pointer fills the low 128-bit lane and the second the high lane. The AVX2 unpacks and
// byte shuffles work within each lane, so the callers choose what shares a register by this order.
KIV_TARGET("avx2") inline __m256i load_2x128(const uint8_t *lo, const uint8_t *hi) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(load_128(lo)), load_128(hi), 1);
}

// 16 bits, 8 channels, 16 frames: frames f and f + 8 share a register, so that the in-lane
// transpose leaves each channel's 16 samples in order.
KIV_TARGET("avx2") uint64_t split_16_8_avx2(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  uint64_t s = 0;
  for (; s + 16 <= count; s += 16) {
    const uint8_t *p = in + s * 16;
    __m256i r[8];
#pragma GCC unroll 8
    for (int f = 0; f < 8; f++) r[f] = load_2x128(p + f * 16, p + (f + 8) * 16);
    __m256i a[8], b[8];
#pragma GCC unroll 8
    // These are the steps of the SSE2 split done twice at once: the low lanes carry frames 0 to 7
    // and the high lanes frames 8 to 15.
    for (int f = 0; f < 8; f += 2) {
      a[f] = _mm256_unpacklo_epi16(r[f], r[f + 1]);
      a[f + 1] = _mm256_unpackhi_epi16(r[f], r[f + 1]);
    }
    // channel pairs (0, 1), (2, 3), (4, 5), (6, 7) of frames 0-3 then 4-7
    b[0] = _mm256_unpacklo_epi32(a[0], a[2]);
    b[1] = _mm256_unpacklo_epi32(a[4], a[6]);
    b[2] = _mm256_unpackhi_epi32(a[0], a[2]);
    b[3] = _mm256_unpackhi_epi32(a[4], a[6]);
    b[4] = _mm256_unpacklo_epi32(a[1], a[3]);
    b[5] = _mm256_unpacklo_epi32(a[5], a[7]);
    b[6] = _mm256_unpackhi_epi32(a[1], a[3]);
    b[7] = _mm256_unpackhi_epi32(a[5], a[7]);
#pragma GCC unroll 8
    for (int c = 0; c < 4; c++) {
      // A register is exactly 16 samples of 2 bytes, so no separate store is needed for the end of
      // the buffer.
      _mm256_storeu_si256((__m256i *)(out[2 * c] + s * 2), _mm256_unpacklo_epi64(b[2 * c], b[2 * c + 1]));
      _mm256_storeu_si256((__m256i *)(out[2 * c + 1] + s * 2), _mm256_unpackhi_epi64(b[2 * c], b[2 * c + 1]));
    }
  }
  return s;
}

// 24 bits, 8 channels, 8 frames: a frame widened to one register of 8 words, the 8 by 8 words
// transposed, and each channel narrowed to 24 contiguous bytes.
KIV_TARGET("avx2") uint64_t split_24_8_avx2(const uint8_t *in, uint64_t count, uint8_t *const *out) {
  const __m256i widen = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                         4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  const __m256i narrow = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  // Narrowing leaves 12 bytes in each lane, as words 0-2 and 4-6, with a gap between them. This
  // order closes the gap across the lanes and moves the two zero words to the end.
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  uint64_t s = 0;
  for (; s + 8 <= count; s += 8) {
    const uint8_t *p = in + s * 24;
    __m256i r[8];
#pragma GCC unroll 8
    for (int f = 0; f < 8; f++) r[f] = _mm256_shuffle_epi8(load_2x128(p + f * 24, p + f * 24 + 8), widen);
    __m256i t[8], u[8];
#pragma GCC unroll 8
    for (int f = 0; f < 8; f += 2) {
      t[f] = _mm256_unpacklo_epi32(r[f], r[f + 1]);
      t[f + 1] = _mm256_unpackhi_epi32(r[f], r[f + 1]);
    }
#pragma GCC unroll 8
    // For each half of four frames, u[h + c] ends up with channel c in its low lane and channel c
    // + 4 in its high lane.
    for (int h = 0; h < 8; h += 4) {
      u[h] = _mm256_unpacklo_epi64(t[h], t[h + 2]);  // channels 0 | 4 of four frames
      u[h + 1] = _mm256_unpackhi_epi64(t[h], t[h + 2]);
      u[h + 2] = _mm256_unpacklo_epi64(t[h + 1], t[h + 3]);
      u[h + 3] = _mm256_unpackhi_epi64(t[h + 1], t[h + 3]);
    }
    // A 32-byte store at s * 3 needs 11 samples left: 10 leave 30 bytes, 11 leave 33. The 8 excess
    // bytes are filled in by later samples.
    bool wide = s + 11 <= count;
#pragma GCC unroll 8
    for (int c = 0; c < 4; c++) {
      // Selector 0x20 joins the two low lanes, giving channel c of frames 0-3 and 4-7; 0x31 joins
      // the high lanes, giving channel c + 4.
      __m256i low = _mm256_permute2x128_si256(u[c], u[c + 4], 0x20);
      __m256i high = _mm256_permute2x128_si256(u[c], u[c + 4], 0x31);
      __m256i v[2] = {low, high};
#pragma GCC unroll 8
      for (int k = 0; k < 2; k++) {
        __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v[k], narrow), join);
        uint8_t *o = out[c + 4 * k] + s * 3;
        if (wide) {
          _mm256_storeu_si256((__m256i *)o, packed);
        } else {
          // 16 bytes and then 8 make the exact 24 bytes of eight samples.
          store_128(o, _mm256_castsi256_si128(packed));
          _mm_storel_epi64((__m128i *)(o + 16), _mm256_extracti128_si256(packed, 1));
        }
      }
    }
  }
  return s;
}

// Picks the widest kernel that both the processor and max_unit allow, or null when the portable
// copy must do it all. The processor is asked once, on the first call. The comparisons depend on
// the enumerators of SplitVectorUnit being declared in rising order of capability.
SplitKernel find_split_kernel(uint64_t width, uint64_t channel_count, SplitVectorUnit max_unit) {
  static const bool cpu_ssse3 = __builtin_cpu_supports("ssse3");
  static const bool cpu_avx2 = __builtin_cpu_supports("avx2");
  bool have_ssse3 = cpu_ssse3 && max_unit >= SplitVectorUnit::SSSE3;
  bool have_avx2 = cpu_avx2 && max_unit >= SplitVectorUnit::AVX2;
  if (max_unit == SplitVectorUnit::NONE) return nullptr;
  // This layout comes before the SSSE3 test because its fallback needs only SSE2, which every
  // x86-64 processor has.
  if (width == 2 && channel_count == 8) return have_avx2 ? split_16_8_avx2 : split_16_8_sse2;
  if (width == 3 && channel_count == 8 && have_avx2) return split_24_8_avx2;
  if (!have_ssse3) return nullptr;
  if (width == 2 && channel_count == 2) return split_16_2_ssse3;
  if (width == 2 && channel_count == 4) return split_16_4_ssse3;
  if (width == 3 && channel_count == 2) return split_24_2_ssse3;
  if (width == 3 && channel_count == 4) return split_24_4_ssse3;
  if (width == 3 && channel_count == 8) return split_24_8_ssse3;
  return nullptr;
}

#else

// With no kernel, the portable copy starts at sample 0.
SplitKernel find_split_kernel(uint64_t, uint64_t, SplitVectorUnit) { return nullptr; }

#endif

// The sample count and the valid flags (all set when they are ignored) of an element that
// holds that many samples.
uint16_t read_aes3_header(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                          uint8_t *valid_flags) {
  *valid_flags = get_aes3_channel_valid_flags(aes3_data, aes3_data_size);
  // Reading the flags first has already required 4 bytes, which also keeps the subtraction of 4
  // below from wrapping.
  uint16_t sample_count = get_aes3_sample_count(aes3_data, aes3_data_size);
  if (ignore_valid_flags) *valid_flags = 0xFF;
  // Guards every later word read. An element of 68 bytes has room for (68 - 4) / 32 = 2 samples; a
  // larger element than the count needs is accepted.
  KIV_CHECK(sample_count <= (aes3_data_size - 4) / (8 * 4));
  return sample_count;
}

// The bytes of one sample of one channel, once the channel is known to be in the layout.
uint64_t get_interleaved_sample_width(uint32_t bits_per_sample, uint16_t channel_count, uint16_t channel_index) {
  // Zero bits or zero channels would make the frame size 0, and the callers divide by it.
  KIV_CHECK(bits_per_sample >= 1);
  KIV_CHECK(channel_count >= 1);
  KIV_CHECK(channel_index < channel_count);
  // Rounds up to whole bytes: 16 bits take 2 and 20 bits take 3. Widening before the addition
  // keeps a very large bit count from wrapping.
  return ((uint64_t)bits_per_sample + 7) / 8;
}

}  // namespace

// The count is little-endian: bytes 0x20 0x03 give 0x0320, or 800 samples.
uint16_t kiv::get_aes3_sample_count(const uint8_t *aes3_data, uint32_t aes3_data_size) {
  KIV_CHECK(aes3_data_size >= 3);
  return (uint16_t)(aes3_data[1] | (aes3_data[2] << 8));
}

uint8_t kiv::get_aes3_channel_valid_flags(const uint8_t *aes3_data, uint32_t aes3_data_size) {
  KIV_CHECK(aes3_data_size >= 4);
  // Bit c stands for channel c, the lowest bit being channel 0.
  return aes3_data[3];
}

// Extracts one channel and returns the number of AES3 bytes its samples span, header included, not
// the number of PCM bytes written. Two samples give 4 + 8 * 4 * 2 = 68, whichever channel is asked
// for.
uint32_t kiv::convert_aes3_to_pcm(const uint8_t *aes3_data, uint32_t aes3_data_size, bool ignore_valid_flags,
                                  uint32_t bits_per_sample, uint8_t channel_num, uint8_t *pcm_data,
                                  uint32_t pcm_data_size) {
  uint8_t valid_flags;
  uint16_t sample_count = read_aes3_header(aes3_data, aes3_data_size, ignore_valid_flags, &valid_flags);
  uint64_t block_align = ((uint64_t)bits_per_sample + 7) / 8;
  // Admits depths of 9 to 24 bits, the two sizes put_pcm_sample can write.
  KIV_CHECK(block_align == 2 || block_align == 3);
  KIV_CHECK(channel_num < 8);
  KIV_CHECK(pcm_data_size >= block_align * sample_count);

  // A channel not flagged valid becomes silence of the same length, so it stays in step with the
  // others.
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

// Writes the first channel_count channels as interleaved frames and returns the AES3 bytes
// spanned, as the single-channel conversion does. A channel_count of 0 passes the checks: nothing
// is written and the size is still returned.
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
      // Advances for silent channels too, which keeps every later sample in its place in the
      // frame.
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
  // The division drops a partial frame at the end: 22 bytes of 16-bit stereo are 5 frames, and the
  // last 2 bytes are ignored.
  uint64_t sample_count = input_data_size / input_block_align;
  KIV_CHECK(output_data_size >= sample_count * output_block_align);
  if (sample_count == 0) return;  // the data may be null then

  // Channel 1 of 4 at 24 bits starts at byte 3 and repeats every 12 bytes.
  copy_strided(input_data + channel_index * output_block_align, input_block_align, output_data, output_block_align,
               output_block_align, sample_count);
}

void kiv::deinterleave_all_channels(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                                    uint16_t channel_count, uint8_t *const *output_data, uint32_t output_data_size) {
  // AVX2 is the highest unit find_split_kernel tests for, so passing it leaves the choice to the
  // processor alone.
  deinterleave_all_channels(input_data, input_data_size, bits_per_sample, channel_count, output_data, output_data_size,
                            SplitVectorUnit::AVX2);
}

void kiv::deinterleave_all_channels(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                                    uint16_t channel_count, uint8_t *const *output_data, uint32_t output_data_size,
                                    SplitVectorUnit max_unit) {
  KIV_CHECK(bits_per_sample >= 1);
  KIV_CHECK(channel_count >= 1);
  uint64_t width = ((uint64_t)bits_per_sample + 7) / 8;
  uint64_t sample_count = input_data_size / (channel_count * width);
  // The size is that of each channel's buffer, not of all together. All channel_count pointers are
  // written through, so none may be null once there is a sample.
  KIV_CHECK(output_data_size >= sample_count * width);
  if (sample_count == 0) return;  // the data may be null then

  uint64_t done = 0;
  SplitKernel kernel = find_split_kernel(width, channel_count, max_unit);
  // For 11 frames of 8 channels at 16 bits, the SSE2 kernel takes 8 and the portable copy does
  // frames 8 to 10.
  if (kernel) done = kernel(input_data, sample_count, output_data);
  split_portable(input_data, width, channel_count, done, sample_count, output_data);
}

// Places one channel into the frames and leaves the bytes of the other channels as they were, so a
// full set of frames takes one call per channel with the same output.
void kiv::interleave_audio(const uint8_t *input_data, uint32_t input_data_size, uint32_t bits_per_sample,
                           uint16_t channel_count, uint16_t channel_index, uint8_t *output_data,
                           uint32_t output_data_size) {
  uint64_t input_block_align = get_interleaved_sample_width(bits_per_sample, channel_count, channel_index);
  uint64_t output_block_align = channel_count * input_block_align;
  // The input holds a single channel, so its size alone sets the number of frames, and the output
  // must have room for that many whole frames even though only one channel is written.
  uint64_t sample_count = input_data_size / input_block_align;
  KIV_CHECK(output_data_size >= sample_count * output_block_align);
  if (sample_count == 0) return;  // the data may be null then

  copy_strided(input_data, input_block_align, output_data + channel_index * input_block_align, output_block_align,
               input_block_align, sample_count);
}
