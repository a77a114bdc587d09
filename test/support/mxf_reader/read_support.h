#ifndef KIV_TEST_MXF_READER_READ_SUPPORT_H_
#define KIV_TEST_MXF_READER_READ_SUPPORT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"

namespace kiv_test {

// What a read delivered for one track.
struct ReadFrame {
  int64_t position;
  int64_t file_position;
  std::vector<uint8_t> bytes;
  bool operator==(const ReadFrame &other) const {
    return position == other.position && file_position == other.file_position && bytes == other.bytes;
  }
};

// One edit unit read through the reader from its current position: the frame of every track, or
// nothing when the read delivered no edit unit.
inline std::vector<ReadFrame> ReadOne(kiv::MXFReader *reader) {
  std::vector<ReadFrame> frames;
  if (reader->Read(1) != 1) return frames;
  for (size_t t = 0; t < reader->GetNumTrackReaders(); t++) {
    std::unique_ptr<kiv::Frame> frame(reader->GetTrackReader(t)->GetFrameBuffer()->GetLastFrame(true));
    if (!frame) {
      ADD_FAILURE() << "no frame for track " << t;
      continue;
    }
    frames.push_back({frame->position, frame->file_position,
                      std::vector<uint8_t>(frame->GetBytes(), frame->GetBytes() + frame->GetSize())});
  }
  return frames;
}

// Every edit unit, read one at a time until a read delivers none; a read error fails the test.
inline std::vector<std::vector<ReadFrame>> ReadAll(kiv::MXFReader *reader) {
  std::vector<std::vector<ReadFrame>> edit_units;
  while (true) {
    std::vector<ReadFrame> frames = ReadOne(reader);
    EXPECT_FALSE(reader->ReadError()) << reader->ReadErrorMessage();
    if (frames.empty()) break;
    edit_units.push_back(frames);
  }
  return edit_units;
}

inline std::vector<std::vector<ReadFrame>> ReadAll(const std::string &path) {
  kiv::MXFFileReader reader;
  EXPECT_EQ(reader.Open(path), kiv::MXFFileReader::MXF_RESULT_SUCCESS);
  return ReadAll(&reader);
}

}  // namespace kiv_test

#endif
