#ifndef KIV_TEST_RAW_FIXTURE_SUPPORT_H_
#define KIV_TEST_RAW_FIXTURE_SUPPORT_H_

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "test/support/test_util.h"

namespace raw_fixture {

// A raw elementary stream made by ffmpeg and the size, presentation time and key flag of every
// packet its encoder gave, in coding order.
struct RawFixture {
  std::string path;
  std::vector<uint32_t> packet_sizes;
  std::vector<int64_t> packet_pts;
  std::vector<bool> packet_keys;
};

// Encodes num_frames frames of a lavfi source with the codec options into a raw stream; the
// tee muxer writes a framecrc list of the same packets alongside.
inline bool make_raw_fixture(const std::string &name, const std::string &source, int num_frames,
                             const std::string &codec_options, RawFixture *fixture) {
  fixture->path = kiv_test::TempPath(name);
  fixture->packet_sizes.clear();
  fixture->packet_pts.clear();
  fixture->packet_keys.clear();
  std::string crc_path = fixture->path + ".crc";
  std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i " + source + " -frames:v " +
                        std::to_string(num_frames) + " -map 0:v " + codec_options + " -threads 1 -f tee '[f=rawvideo]" +
                        fixture->path + "|[f=framecrc]" + crc_path + "'";
  std::string output;
  if (kiv_test::RunCommand(command, &output) != 0) {
    ADD_FAILURE() << command << "\n" << output;
    return false;
  }

  // Packet lines: stream index, dts, pts, duration, size, checksum
  std::vector<unsigned char> crc = kiv_test::ReadFileBytes(crc_path);
  std::string text(crc.begin(), crc.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    unsigned stream, size;
    long long dts, pts, duration;
    if (line.empty() || line[0] == '#') continue;
    if (sscanf(line.c_str(), "%u, %lld, %lld, %lld, %u", &stream, &dts, &pts, &duration, &size) == 5) {
      fixture->packet_sizes.push_back(size);
      fixture->packet_pts.push_back(pts);
      // packets that are not key frames carry the flags 0
      fixture->packet_keys.push_back(line.find("F=0x0") == std::string::npos);
    }
  }
  if (fixture->packet_sizes.size() != (size_t)num_frames) {
    ADD_FAILURE() << "unexpected packet list for " << name << ":\n" << text;
    return false;
  }
  return true;
}

// The frames that a raw essence reader with the parser (which it takes) cuts from the file.
inline std::vector<std::vector<uint8_t>> read_frames(const std::string &path, kiv::EssenceParser *parser) {
  std::vector<std::vector<uint8_t>> frames;
  kiv::FileEssenceSource *source = new kiv::FileEssenceSource();
  kiv::RawEssenceReader reader(source);
  reader.SetEssenceParser(parser);
  if (!source->Open(path, 0)) {
    ADD_FAILURE() << "failed to open " << path;
    return frames;
  }
  while (reader.ReadSamples(1) == 1)
    frames.emplace_back(reader.GetSampleData(), reader.GetSampleData() + reader.GetSampleDataSize());
  return frames;
}

inline std::vector<uint32_t> frame_sizes(const std::vector<std::vector<uint8_t>> &frames) {
  std::vector<uint32_t> sizes;
  for (const auto &frame : frames) sizes.push_back((uint32_t)frame.size());
  return sizes;
}

}  // namespace raw_fixture

#endif
