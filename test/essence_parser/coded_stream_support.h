#ifndef KIV_TEST_CODED_STREAM_SUPPORT_H_
#define KIV_TEST_CODED_STREAM_SUPPORT_H_

// Fixture helpers for the parsers of coded picture streams: ffmpeg and ffprobe runs, and
// splitting a stream into frames the way a wrapping input does.

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "essence_parser/EssenceParser.h"
#include "essence_parser/RawEssenceReader.h"
#include "essence_test_support.h"
#include "support/test_util.h"

namespace coded_stream_test {

typedef std::map<std::string, std::string> ProbeEntry;

// ffmpeg with the given arguments, quiet and overwriting; false (and a test failure) on error.
inline bool run_ffmpeg(const std::string &args) {
  std::string output;
  if (kiv_test::RunCommand("ffmpeg -hide_banner -loglevel error -nostdin -y " + args, &output) != 0) {
    ADD_FAILURE() << "ffmpeg " << args << "\n" << output;
    return false;
  }
  return true;
}

// One key/value map per section that ffprobe prints for the entries, such as
// "packet=pos,size" or "frame=pkt_pos,pict_type".
inline std::vector<ProbeEntry> probe(const std::string &path, const std::string &entries) {
  std::string output;
  std::vector<ProbeEntry> result;
  if (kiv_test::RunCommand("ffprobe -v error -show_entries " + entries + " -of compact=p=0 '" + path + "'",
                           &output) != 0) {
    ADD_FAILURE() << "ffprobe " << path << "\n" << output;
    return result;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    ProbeEntry entry;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '|')) {
      size_t eq = field.find('=');
      if (eq != std::string::npos)
        entry[field.substr(0, eq)] = field.substr(eq + 1);
    }
    if (!entry.empty())
      result.push_back(entry);
  }
  return result;
}

inline std::vector<uint32_t> probe_packet_sizes(const std::string &path) {
  std::vector<uint32_t> sizes;
  for (const ProbeEntry &entry : probe(path, "packet=size"))
    sizes.push_back((uint32_t)std::stoul(entry.at("size")));
  return sizes;
}

// The frames that a raw essence reader driven by the parser (which it takes over) cuts out of
// the bytes, read in blocks of read_block_size.
inline std::vector<std::vector<uint8_t>> split_frames(kiv::EssenceParser *parser, const std::vector<uint8_t> &bytes,
                                                      uint32_t read_block_size = 8192) {
  kiv::RawEssenceReader reader(new essence_test::MemorySource(bytes));
  reader.SetEssenceParser(parser);
  reader.SetReadBlockSize(read_block_size);
  std::vector<std::vector<uint8_t>> frames;
  while (reader.ReadSamples(1) == 1) {
    const uint8_t *data = reader.GetSampleData();
    frames.emplace_back(data, data + reader.GetSampleDataSize());
  }
  return frames;
}

inline std::vector<uint32_t> frame_sizes(const std::vector<std::vector<uint8_t>> &frames) {
  std::vector<uint32_t> sizes;
  for (const auto &frame : frames)
    sizes.push_back((uint32_t)frame.size());
  return sizes;
}

inline std::vector<uint8_t> read_file(const std::string &path) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>> &parts) {
  std::vector<uint8_t> bytes;
  for (const auto &part : parts)
    bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

}  // namespace coded_stream_test

#endif
