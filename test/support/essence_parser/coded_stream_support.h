#ifndef KIV_TEST_CODED_STREAM_SUPPORT_H_
#define KIV_TEST_CODED_STREAM_SUPPORT_H_

// Fixture helpers for the parsers of coded picture streams: ffmpeg and ffprobe runs, and
// splitting a stream into frames the way a wrapping input does.

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/ByteBuffer.h"
#include "src/essence_parser/EssenceParser.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "test/support/essence_parser/essence_test_support.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/test_util.h"

namespace coded_stream_test {

typedef std::map<std::string, std::string> ProbeEntry;

// A case of a table-driven test
struct NamedBytes {
  const char *name;
  std::vector<uint8_t> bytes;
};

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
  if (kiv_test::RunCommand("ffprobe -v error -show_entries " + entries + " -of compact=p=0 '" + path + "'", &output) !=
      0) {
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
      if (eq != std::string::npos) entry[field.substr(0, eq)] = field.substr(eq + 1);
    }
    if (!entry.empty()) result.push_back(entry);
  }
  return result;
}

inline std::vector<uint32_t> probe_packet_sizes(const std::string &path) {
  std::vector<uint32_t> sizes;
  for (const ProbeEntry &entry : probe(path, "packet=size")) sizes.push_back((uint32_t)std::stoul(entry.at("size")));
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

using raw_fixture::frame_sizes;

// The frame size that a fresh parser finds at the start of the first size bytes (all of them
// for SIZE_MAX)
template <class Parser>
uint32_t parse_frame_size(const std::vector<uint8_t> &bytes, size_t size) {
  Parser parser;
  parser.ResetParseFrameSize();
  return parser.ParseFrameSize(bytes.data(), (uint32_t)std::min(size, bytes.size()));
}

// Data that is no frame: size 0 from ParseFrameSize, InvalidData from ParseFrameInfo
template <class Parser>
void expect_invalid(const std::vector<uint8_t> &bytes) {
  EXPECT_EQ(0u, parse_frame_size<Parser>(bytes, SIZE_MAX));
  Parser parser;
  EXPECT_THROW(parser.ParseFrameInfo(bytes.data(), (uint32_t)bytes.size()), InvalidData);
}

inline void put_be16(std::vector<uint8_t> *bytes, uint32_t value) {
  bytes->push_back((uint8_t)(value >> 8));
  bytes->push_back((uint8_t)value);
}

inline void put_be32(std::vector<uint8_t> *bytes, uint32_t value) {
  put_be16(bytes, value >> 16);
  put_be16(bytes, value & 0xFFFF);
}

// A codestream marker segment: the marker, a length that counts itself, the payload
inline std::vector<uint8_t> marker_segment(uint16_t marker, const std::vector<uint8_t> &payload) {
  std::vector<uint8_t> bytes;
  put_be16(&bytes, marker);
  put_be16(&bytes, (uint32_t)payload.size() + 2);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

inline std::vector<uint8_t> read_file(const std::string &path) {
  std::vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> concat(const std::vector<std::vector<uint8_t>> &parts) {
  std::vector<uint8_t> bytes;
  for (const auto &part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

}  // namespace coded_stream_test

#endif
