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
#define KIV_WAVE_CHUNK_ID_TABLE(X) \
  X(RIFF, "RIFF")                  \
  X(RF64, "RF64")                  \
  X(BW64, "BW64")                  \
  X(WAVE, "WAVE")                  \
  X(JUNK, "JUNK")                  \
  X(ds64, "ds64")                  \
  X(fmt, "fmt ")                   \
  X(fact, "fact")                  \
  X(bext, "bext")                  \
  X(data, "data")                  \
  X(chna, "chna")                  \
  X(axml, "axml")                  \
  X(bxml, "bxml")                  \
  X(sxml, "sxml")

#define KIV_WAVE_CHUNK_ID_CONSTANT(name, text) \
  constexpr mxfRIFFChunkIDType WAVE_CHUNK_ID_##name = make_wave_chunk_id(text);
KIV_WAVE_CHUNK_ID_TABLE(KIV_WAVE_CHUNK_ID_CONSTANT)
#undef KIV_WAVE_CHUNK_ID_CONSTANT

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
