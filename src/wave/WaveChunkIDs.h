#ifndef KIV_WAVE_CHUNK_IDS_H_
#define KIV_WAVE_CHUNK_IDS_H_

#include <cstdint>
#include <string>

#include "mxf/mxf_types.h"

// Chunk ids compare as their four bytes; they order as a big-endian number, which is the order
// of their characters ("JUNK" < "bext" < "data"). The operators live beside the core type so
// that standard containers find them.
bool operator==(const mxfRIFFChunkIDType &left, const mxfRIFFChunkIDType &right);
bool operator!=(const mxfRIFFChunkIDType &left, const mxfRIFFChunkIDType &right);
bool operator<(const mxfRIFFChunkIDType &left, const mxfRIFFChunkIDType &right);
// Compare with the first four bytes of a string of at least four characters.
bool operator==(const mxfRIFFChunkIDType &left, const char *right);
bool operator!=(const mxfRIFFChunkIDType &left, const char *right);

namespace kiv {

constexpr mxfRIFFChunkIDType make_wave_chunk_id(const char (&text)[5]) {
  return {{(uint8_t)text[0], (uint8_t)text[1], (uint8_t)text[2], (uint8_t)text[3]}};
}

// Every chunk and form id that the reader and writer handle themselves.
#define KIV_WAVE_CHUNK_ID(name, text) constexpr mxfRIFFChunkIDType WAVE_CHUNK_ID_##name = make_wave_chunk_id(text);
#include "src/wave/wave_chunk_ids.def"

// Format tags of the fmt chunk.
constexpr uint16_t WAVE_FORMAT_PCM = 0x0001;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// The id's characters up to the first zero byte.
std::string get_wave_chunk_id_str(mxfRIFFChunkIDType id);

// The chunks that the reader interprets or skips and the writer makes itself.
bool is_builtin_wave_chunk(mxfRIFFChunkIDType id);
// "<JUNK>, <ds64>, ..." in table order.
std::string get_builtin_wave_chunk_list_string();

// The chunks of the ADM form (BW64 without bext and fact).
bool is_adm_wave_chunk(mxfRIFFChunkIDType id);

}  // namespace kiv

#endif
