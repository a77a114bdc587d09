#ifndef KIV_TEST_J2K_CODESTREAM_SUPPORT_H_
#define KIV_TEST_J2K_CODESTREAM_SUPPORT_H_

// A hand-made JPEG 2000 codestream: SIZ, COD and QCD of choice and tile-parts of filler.
#include <cstdint>
#include <vector>

#include "test/support/essence_parser/coded_stream_support.h"
#include "mxf/mxf_types.h"

namespace coded_stream_test {

struct TilePart {
  std::vector<uint8_t> header;  // marker segments between SOT and SOD
  std::vector<uint8_t> data;
  int64_t psot = -1;  // -1: the tile-part's real length
};

struct J2KCodestream {
  uint16_t rsiz = 0;
  uint32_t siz[8] = {1920, 1080, 0, 0, 1920, 1080, 0, 0};
  std::vector<mxfJ2KComponentSizing> components = {{9, 1, 1}, {9, 2, 1}, {9, 2, 1}};
  // Scod, progression, layers (2), MCT, levels, cb width, cb height, cb style, wavelet, precincts
  std::vector<uint8_t> cod = {0x01, 0x02, 0x00, 0x03, 0x00, 0x05, 0x04, 0x04, 0x00, 0x01, 0x77, 0x88};
  std::vector<uint8_t> qcd = {0x22, 0x7F, 0x20, 0x7E};
  std::vector<uint8_t> main_header;  // further main header segments (TLM, COM)
  std::vector<TilePart> tile_parts = {TilePart{{}, tile_data(100, 0)}};

  static std::vector<uint8_t> tile_data(size_t size, uint8_t seed) {
    // Entropy-coded data never holds 0xFF followed by 0x90 or more
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; i++) data[i] = (uint8_t)((i * 7 + seed) % 0xFF);
    if (size > 10) {
      data[5] = 0xFF;
      data[6] = 0x12;
    }
    return data;
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> bytes = {0xFF, 0x4F};
    std::vector<uint8_t> siz_payload;
    put_be16(&siz_payload, rsiz);
    for (uint32_t value : siz) put_be32(&siz_payload, value);
    put_be16(&siz_payload, (uint32_t)components.size());
    for (const mxfJ2KComponentSizing &component : components) {
      siz_payload.push_back(component.Ssiz);
      siz_payload.push_back(component.XRsiz);
      siz_payload.push_back(component.YRsiz);
    }
    for (const std::vector<uint8_t> &part :
         {marker_segment(0xFF51, siz_payload), marker_segment(0xFF52, cod), marker_segment(0xFF5C, qcd), main_header})
      bytes.insert(bytes.end(), part.begin(), part.end());
    uint32_t index = 0;
    for (const TilePart &tile_part : tile_parts) {
      uint32_t length = 12 + (uint32_t)tile_part.header.size() + 2 + (uint32_t)tile_part.data.size();
      std::vector<uint8_t> sot;
      put_be16(&sot, index++);
      put_be32(&sot, tile_part.psot >= 0 ? (uint32_t)tile_part.psot : length);
      sot.push_back(0);
      sot.push_back(1);
      for (const std::vector<uint8_t> &part :
           {marker_segment(0xFF90, sot), tile_part.header, std::vector<uint8_t>{0xFF, 0x93}, tile_part.data})
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    return bytes;
  }
};

}  // namespace coded_stream_test

#endif
