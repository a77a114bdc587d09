/*
 * Assembles a JPEG XS codestream in memory from fields that a test can change one by one. Build
 * lays out the segments around filler slice data and passes the total length to Pih, which writes
 * it ahead of the picture fields. Nothing cross-checks the fields, so a header can disagree with
 * the bytes around it.
 */
#ifndef KIV_TEST_JXS_CODESTREAM_SUPPORT_H_
#define KIV_TEST_JXS_CODESTREAM_SUPPORT_H_

#include <cstdint>
#include <vector>

#include "test/support/essence_parser/coded_stream_support.h"

namespace coded_stream_test {

// A hand-made codestream: no encoder is at hand, and only the main header matters here
struct JXSCodestream {
  int64_t lcod = -1;  // -1: the codestream's real size
  uint16_t ppih = 0x1500;
  uint16_t plev = 0x2040;
  uint16_t wf = 1920;
  uint16_t hf = 1080;
  uint16_t cw = 0;
  uint16_t hsl = 16;
  uint8_t nc = 3;
  uint8_t ng = 4;
  uint8_t ss = 8;
  uint8_t nlx_nly = 0x51;
  // Two bytes per component, bit depth then sampling factors; 0x21 halves the chroma horizontally.
  // Changing nc does not resize this list.
  std::vector<uint8_t> components = {10, 0x11, 10, 0x21, 10, 0x21};
  std::vector<uint8_t> before_pih = marker_segment(0xFF50, {0x00, 0x00});                   // CAP
  std::vector<uint8_t> after_cdt = marker_segment(0xFF14, std::vector<uint8_t>(10, 0x33));  // WGT
  size_t slice_data = 200;

  std::vector<uint8_t> Pih(uint32_t size) const {
    std::vector<uint8_t> payload;
    put_be16(&payload, size >> 16);
    put_be16(&payload, size & 0xFFFF);
    for (uint16_t value : {ppih, plev, wf, hf, cw, hsl}) put_be16(&payload, value);
    payload.insert(payload.end(), {nc, ng, ss, 20, 0x00, 0x00, nlx_nly, 0x00});
    return marker_segment(0xFF12, payload);
  }

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> head = concat({{0xFF, 0x10}, before_pih});
    std::vector<uint8_t> tail = concat({marker_segment(0xFF13, components),
                                        after_cdt,
                                        {0xFF, 0x20, 0x00, 0x04, 0x00, 0x00},
                                        std::vector<uint8_t>(slice_data, 0x5A),
                                        {0xFF, 0x11}});
    // The size field always takes four bytes, so Pih(0) is as long as the final segment: by
    // default 8 + 28 + 232 = 268 bytes.
    uint32_t size = (uint32_t)(head.size() + Pih(0).size() + tail.size());
    return concat({head, Pih(lcod >= 0 ? (uint32_t)lcod : size), tail});
  }
};

}  // namespace coded_stream_test

#endif
