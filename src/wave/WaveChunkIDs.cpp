/*
 * Compares, orders and prints four-byte chunk ids and sorts them into two groups by searching
 * small tables. The groups overlap, since chna is in both, so belonging to one says nothing about
 * the other.
 */
#include "src/wave/WaveChunkIDs.h"

#include <cstring>

using namespace kiv;

namespace {

const mxfRIFFChunkIDType BUILTIN_CHUNK_IDS[] = {
    WAVE_CHUNK_ID_JUNK, WAVE_CHUNK_ID_ds64, WAVE_CHUNK_ID_fmt,  WAVE_CHUNK_ID_fact,
    WAVE_CHUNK_ID_bext, WAVE_CHUNK_ID_data, WAVE_CHUNK_ID_chna,
};

const mxfRIFFChunkIDType ADM_CHUNK_IDS[] = {
    WAVE_CHUNK_ID_chna,
    WAVE_CHUNK_ID_axml,
    WAVE_CHUNK_ID_bxml,
    WAVE_CHUNK_ID_sxml,
};

// N is deduced from the table, so a new entry needs no separate count.
template <size_t N>
bool is_in(const mxfRIFFChunkIDType (&ids)[N], mxfRIFFChunkIDType id) {
  for (const mxfRIFFChunkIDType &entry : ids) {
    if (entry == id) return true;
  }
  return false;
}

// "JUNK" gives 0x4A554E4B and "bext" 0x62657874, so "JUNK" sorts first. The casts keep a first
// byte of 0x80 or more from being shifted into the sign bit of an int.
uint32_t get_be_value(const mxfRIFFChunkIDType &id) {
  return ((uint32_t)id.id[0] << 24) | ((uint32_t)id.id[1] << 16) | ((uint32_t)id.id[2] << 8) | id.id[3];
}

}  // namespace

bool operator==(const mxfRIFFChunkIDType &left, const mxfRIFFChunkIDType &right) {
  return memcmp(left.id, right.id, sizeof(left.id)) == 0;
}

bool operator!=(const mxfRIFFChunkIDType &left, const mxfRIFFChunkIDType &right) { return !(left == right); }

bool operator<(const mxfRIFFChunkIDType &left, const mxfRIFFChunkIDType &right) {
  return get_be_value(left) < get_be_value(right);
}

bool operator==(const mxfRIFFChunkIDType &left, const char *right) {
  return memcmp(left.id, right, sizeof(left.id)) == 0;
}

bool operator!=(const mxfRIFFChunkIDType &left, const char *right) { return !(left == right); }

std::string kiv::get_wave_chunk_id_str(mxfRIFFChunkIDType id) {
  // The length is bounded because an id of four non-zero characters has no terminator.
  size_t len = 0;
  while (len < sizeof(id.id) && id.id[len] != 0) len++;
  return std::string((const char *)id.id, len);
}

bool kiv::is_builtin_wave_chunk(mxfRIFFChunkIDType id) { return is_in(BUILTIN_CHUNK_IDS, id); }

std::string kiv::get_builtin_wave_chunk_list_string() {
  std::string list;
  for (const mxfRIFFChunkIDType &id : BUILTIN_CHUNK_IDS) {
    if (!list.empty()) list += ", ";
    list += "<" + get_wave_chunk_id_str(id) + ">";
  }
  return list;
}

bool kiv::is_adm_wave_chunk(mxfRIFFChunkIDType id) { return is_in(ADM_CHUNK_IDS, id); }
