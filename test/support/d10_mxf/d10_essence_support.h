#ifndef KIV_TEST_SUPPORT_D10_MXF_D10_ESSENCE_SUPPORT_H_
#define KIV_TEST_SUPPORT_D10_MXF_D10_ESSENCE_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "src/common/EssenceType.h"
#include "mxf/mxf_types.h"
#include "test/support/test_util.h"

namespace kiv_test {

// One IMX kind at one rate: how ffmpeg makes it, what readers call it and what the writer's
// content packages measure.
struct D10Kind {
  mxfRational rate;
  kiv::EssenceType type;
  const char *size;
  const char *bit_rate;     // every frame is then the largest the kind allows
  const char *buffer_size;  // bits of the largest frame
  const char *name;
  uint32_t max_frame_size;
  uint32_t edit_unit_byte_count;
  uint32_t picture_item_size;
  uint8_t essence_container_byte;  // byte 15 of the essence container label
};

const D10Kind D10_KINDS[] = {
    {{25, 1}, kiv::D10_30, "720x608", "30M", "1200000", "IMX 30", 150000, 212992, 150528, 0x05},
    {{25, 1}, kiv::D10_40, "720x608", "40M", "1600000", "IMX 40", 200000, 262656, 200192, 0x03},
    {{25, 1}, kiv::D10_50, "720x608", "50M", "2000000", "IMX 50", 250000, 312832, 250368, 0x01},
    {{30000, 1001}, kiv::D10_30, "720x512", "30M", "1001000", "IMX 30", 125125, 177664, 125440, 0x06},
    {{30000, 1001}, kiv::D10_40, "720x512", "39999920", "1334664", "IMX 40", 166833, 219136, 166912, 0x04},
    {{30000, 1001}, kiv::D10_50, "720x512", "49999840", "1668328", "IMX 50", 208541, 261120, 208896, 0x02},
};

// D-10 MPEG-2 4:2:2 intra frames made by ffmpeg in dir, one file per frame: each of the kind's
// largest size, or, when short, at a lower bit rate and shorter than that.
inline std::vector<std::vector<uint8_t>> MakeD10Frames(const D10Kind &kind, uint32_t count, const std::string &dir,
                                                       bool short_frames = false) {
  std::string rates = short_frames ? std::string(" -b:v 20M -maxrate ") + kind.bit_rate
                                   : std::string(" -b:v ") + kind.bit_rate + " -minrate " + kind.bit_rate +
                                         " -maxrate " + kind.bit_rate;
  std::string command = std::string("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=") + kind.size +
                        ":rate=" + std::to_string(kind.rate.numerator) + "/" + std::to_string(kind.rate.denominator) +
                        " -frames:v " + std::to_string(count) + " -c:v mpeg2video -g 1 -pix_fmt yuv422p" + rates +
                        " -bufsize " + kind.buffer_size + " -rc_init_occupancy " + kind.buffer_size +
                        " -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
                        "-flags +ildct+low_delay -top 1 -f image2 '" +
                        dir + "/f%03d.m2v'";
  std::string output;
  std::vector<std::vector<uint8_t>> frames;
  if (RunCommand(command, &output) != 0) {
    ADD_FAILURE() << output;
    return frames;
  }
  for (uint32_t i = 1; i <= count; i++) {
    char name[32];
    snprintf(name, sizeof(name), "/f%03u.m2v", i);
    frames.push_back(ReadFileBytes(dir + name));
  }
  return frames;
}

}  // namespace kiv_test

#endif
