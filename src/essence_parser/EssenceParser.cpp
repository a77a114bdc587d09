#include "src/essence_parser/EssenceParser.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

inline bool is_valid_size(uint32_t size) { return size != 0 && size != ESSENCE_PARSER_NULL_OFFSET; }

#if defined(__x86_64__)
// 64 positions at a time with the wider vector unit, where the processor has it: moves *p to the
// 01 byte of the first prefix (true) or to where fewer than 64 bytes are left (false). p - 2 is in
// the data, so every load lies in it.
__attribute__((target("avx2"))) bool find_prefix_end_avx2(const uint8_t **p, const uint8_t *end) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i zeros = _mm256_setzero_si256();
  const uint8_t *q = *p;
  while (end - q >= 64) {
    __m256i low = _mm256_loadu_si256((const __m256i *)q);
    __m256i high = _mm256_loadu_si256((const __m256i *)(q + 32));
    __m256i low_before =
        _mm256_or_si256(_mm256_loadu_si256((const __m256i *)(q - 1)), _mm256_loadu_si256((const __m256i *)(q - 2)));
    __m256i high_before =
        _mm256_or_si256(_mm256_loadu_si256((const __m256i *)(q + 31)), _mm256_loadu_si256((const __m256i *)(q + 30)));
    uint32_t low_mask = (uint32_t)_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(low, ones), _mm256_cmpeq_epi8(low_before, zeros)));
    uint32_t high_mask = (uint32_t)_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(high, ones), _mm256_cmpeq_epi8(high_before, zeros)));
    uint64_t mask = low_mask | ((uint64_t)high_mask << 32);
    if (mask != 0) {
      *p = q + __builtin_ctzll(mask);
      return true;
    }
    q += 64;
  }
  *p = q;
  return false;
}

// set before main, so the processor's features are read first
const bool HAVE_AVX2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

}  // namespace

ParsedFrameSize::ParsedFrameSize() { Reset(); }

ParsedFrameSize::ParsedFrameSize(uint32_t frame_size) { SetSize(frame_size); }

ParsedFrameSize::ParsedFrameSize(std::pair<uint32_t, uint32_t> field_sizes) {
  Reset();
  SetFirstFieldSize(field_sizes.first);
  SetSecondFieldSize(field_sizes.second);
}

void ParsedFrameSize::Reset() {
  mIsFields = true;
  mFirstSize = ESSENCE_PARSER_NULL_OFFSET;
  mSecondSize = ESSENCE_PARSER_NULL_OFFSET;
}

void ParsedFrameSize::SetSize(uint32_t size) {
  mIsFields = false;
  mFirstSize = size;
  mSecondSize = 0;
}

void ParsedFrameSize::SetFirstFieldSize(uint32_t size) {
  KIV_CHECK(!HaveSecondField());
  mIsFields = true;
  mFirstSize = size;
  mSecondSize = ESSENCE_PARSER_NULL_OFFSET;
}

void ParsedFrameSize::SetSecondFieldSize(uint32_t size) {
  KIV_CHECK(HaveFirstField());
  mSecondSize = size;
}

bool ParsedFrameSize::IsUnknown() const {
  if (mIsFields) return mFirstSize == ESSENCE_PARSER_NULL_OFFSET || mSecondSize == ESSENCE_PARSER_NULL_OFFSET;
  return mFirstSize == ESSENCE_PARSER_NULL_OFFSET;
}

bool ParsedFrameSize::IsNull() const {
  if (mIsFields) return mFirstSize == 0 || mSecondSize == 0;
  return mFirstSize == 0;
}

bool ParsedFrameSize::IsComplete() const {
  if (mIsFields) return is_valid_size(mFirstSize) && is_valid_size(mSecondSize);
  return is_valid_size(mFirstSize);
}

bool ParsedFrameSize::HaveFirstField() const { return mIsFields && is_valid_size(mFirstSize); }

bool ParsedFrameSize::HaveSecondField() const { return mIsFields && is_valid_size(mSecondSize); }

bool ParsedFrameSize::HaveFirstFieldOrFrame() const { return is_valid_size(mFirstSize); }

uint32_t ParsedFrameSize::GetFirstFieldSize() const { return HaveFirstField() ? mFirstSize : 0; }

uint32_t ParsedFrameSize::GetSecondFieldSize() const { return HaveSecondField() ? mSecondSize : 0; }

std::pair<uint32_t, uint32_t> ParsedFrameSize::GetFieldSizes() const {
  if (mIsFields) {
    if (IsComplete()) return std::make_pair(mFirstSize, mSecondSize);
    return std::make_pair(0u, 0u);
  }
  return std::make_pair(is_valid_size(mFirstSize) ? mFirstSize : 0u, 0u);
}

uint32_t ParsedFrameSize::GetSize() const {
  if (!mIsFields) return is_valid_size(mFirstSize) ? mFirstSize : 0;
  if (!IsComplete()) return 0;
  uint64_t size = (uint64_t)mFirstSize + mSecondSize;
  KIV_CHECK(size < UINT32_MAX && size != ESSENCE_PARSER_NULL_OFFSET);
  return (uint32_t)size;
}

uint32_t ParsedFrameSize::GetFirstFieldOrFrameSize() const { return mIsFields ? GetFirstFieldSize() : GetSize(); }

bool ParsedFrameSize::CompleteSize(uint32_t size) {
  if (IsNull() || size == 0) return false;
  if (!mIsFields) {
    if (mFirstSize != ESSENCE_PARSER_NULL_OFFSET) return false;
    SetSize(size);
    return true;
  }
  if (mFirstSize == ESSENCE_PARSER_NULL_OFFSET) {
    // Nothing was known of the first field: all the data is taken as one frame
    SetSize(size);
    return true;
  }
  if (mSecondSize == ESSENCE_PARSER_NULL_OFFSET && size > mFirstSize) {
    mSecondSize = size - mFirstSize;
    return true;
  }
  return false;
}

uint32_t EssenceParser::ParseFrameSize(const uint8_t *data, uint32_t data_size) {
  (void)data;
  (void)data_size;
  KIV_ASSERT(false);
  return 0;
}

ParsedFrameSize EssenceParser::ParseFrameSize2(const uint8_t *data, uint32_t data_size) {
  return ParsedFrameSize(ParseFrameSize(data, data_size));
}

void EssenceParser::ParseFrameInfo(const uint8_t *data, uint32_t data_size) {
  (void)data;
  (void)data_size;
  KIV_ASSERT(false);
}

ParsedFrameSize EssenceParser::ParseFrameInfo2(const uint8_t *data, ParsedFrameSize frame_size) {
  ParseFrameInfo(data, frame_size.GetSize());
  return frame_size;
}

// The 0x01 bytes are found with memchr, so the bytes between them cost little; where the vector
// unit is there, 64 or 16 positions are tested at a time first: compressed pictures hold a 0x01
// every hundred bytes or so, and a memchr call for each costs more than the test.
uint32_t kiv::find_start_code_prefix(const uint8_t *data, uint32_t size, uint32_t offset, uint32_t *resume) {
  if (size >= 3 && offset <= size - 3) {
    const uint8_t *end = data + size;
    const uint8_t *p = data + offset + 2;
#if defined(__x86_64__)
    if (HAVE_AVX2 && find_prefix_end_avx2(&p, end)) return (uint32_t)(p - data) - 2;
#endif
#if defined(__SSE2__)
    // p - 2 is at or after offset, so every load lies in the data
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i zeros = _mm_setzero_si128();
    while (end - p >= 16) {
      __m128i value = _mm_loadu_si128((const __m128i *)p);
      __m128i before =
          _mm_or_si128(_mm_loadu_si128((const __m128i *)(p - 1)), _mm_loadu_si128((const __m128i *)(p - 2)));
      int mask = _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(value, ones), _mm_cmpeq_epi8(before, zeros)));
      if (mask != 0) return (uint32_t)(p - data) + (uint32_t)__builtin_ctz((unsigned)mask) - 2;
      p += 16;
    }
#endif
    while (p < end) {
      p = (const uint8_t *)memchr(p, 0x01, end - p);
      if (!p) break;
      if (p[-1] == 0x00 && p[-2] == 0x00) return (uint32_t)(p - data) - 2;
      // A prefix needs two zeros before its 0x01, so none ends in the next two bytes
      p += 3;
    }
  }
  if (resume) *resume = size >= 2 && size - 2 > offset ? size - 2 : offset;
  return ESSENCE_PARSER_NULL_OFFSET;
}

uint32_t kiv::get_bits(const uint8_t *data, uint32_t data_size, uint32_t in_bit_offset, uint8_t num_bits) {
  KIV_ASSERT(num_bits <= 32);
  // 64 bits so that an offset near the top of the range cannot wrap past the size check
  const uint64_t bit_offset = in_bit_offset;
  KIV_CHECK((bit_offset + num_bits + 7) / 8 <= data_size);
  if (num_bits == 0) return 0;

  uint64_t end_bit = bit_offset + num_bits;
  uint64_t byte = bit_offset / 8;
  uint64_t end_byte = (end_bit + 7) / 8;
  uint64_t acc = 0;
  // At most 5 bytes: num_bits <= 32 plus up to 7 leading bits
  if (end_byte - byte >= 4) {
    acc = ((uint64_t)data[byte] << 24) | ((uint64_t)data[byte + 1] << 16) | ((uint64_t)data[byte + 2] << 8) |
          data[byte + 3];
    byte += 4;
  }
  for (; byte < end_byte; byte++) acc = (acc << 8) | data[byte];

  acc >>= (8 - end_bit % 8) % 8;
  return (uint32_t)(acc & ((1ULL << num_bits) - 1));
}
