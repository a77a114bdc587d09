#ifndef KIV_COMMON_MXF_CODING_H_
#define KIV_COMMON_MXF_CODING_H_

#include <cstdint>
#include <string>

#include "src/common/Timecode.h"
#include "mxf/mxf_types.h"

namespace kiv {

constexpr mxfRational ASPECT_RATIO_16_9 = {16, 9};
constexpr mxfRational ASPECT_RATIO_4_3 = {4, 3};

// An offset counted at frame_rate expressed at the timecode base.
int64_t convert_tc_offset(mxfRational frame_rate, int64_t offset, uint16_t tc_base);

// The data definition letter followed by the number: V1, A2, T1, D1, M1, X1.
std::string get_track_name(MXFDataDefEnum data_def, uint32_t track_number);

// Active Format Description item of a picture descriptor: the older bare 4-bit code, or
// the newer layout with the code in bits 6 to 3 and bit 2 set for 16:9 (aspect ratio 0/1
// when the value does not tell). aspect_ratio may be null.
void decode_afd(uint8_t afd, uint16_t mxf_version, uint8_t *code, mxfRational *aspect_ratio);
// The older form for a zero aspect ratio, else the newer one.
uint8_t encode_afd(uint8_t code, mxfRational aspect_ratio);

// UTF-8 of UTF-16 code units; the empty string for a broken surrogate sequence.
std::string convert_utf16_string(const mxfUTF16Char *utf16_string);
// UTF-8 of a header metadata string item value (big-endian UTF-16, null optional).
std::string convert_utf16_string(const uint8_t *item_data, uint16_t item_size);

// The SDTI-CP content package rate byte: (rate code << 1) | 1.001 flag, 0 when unknown.
uint8_t get_system_item_cp_rate(mxfRational frame_rate);

// Size of the KLV fill that brings klv_size to the next KAG boundary, leaving room for the
// fill key and a length of min_llen bytes; 0 when already aligned.
uint32_t get_kag_fill_size(int64_t klv_size, uint32_t kag_size, uint8_t min_llen);
int64_t get_kag_aligned_size(int64_t data_size, uint32_t kag_size, uint8_t min_llen);

// SMPTE 12M timecode bytes as system items carry them (frames, seconds, minutes, hours, in
// BCD). Above base 30 the frame digits count frame pairs and the field mark tells which.
void decode_smpte_timecode(mxfRational frame_rate, const uint8_t *bytes, uint32_t size, Timecode *timecode,
                           bool *field_mark);
Timecode decode_smpte_timecode(mxfRational frame_rate, const uint8_t *bytes, uint32_t size);
// Writes 4 bytes and zeroes the rest of size.
void encode_smpte_timecode(Timecode timecode, bool field_mark, uint8_t *bytes, uint32_t size);

// True when every byte after check_size is zero (padding a D-10 frame may carry).
bool check_excess_d10_padding(const uint8_t *data, uint32_t data_size, uint32_t check_size);

}  // namespace kiv

#endif
