#ifndef KIV_TEST_MXF_READER_ESSENCE_FILE_SUPPORT_H_
#define KIV_TEST_MXF_READER_ESSENCE_FILE_SUPPORT_H_

#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_essence_helper.h"
#include "mxf/mxf_file.h"
#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/common/ByteArray.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/st436/ST436Element.h"
#include "test/support/test_util.h"

namespace kiv_test {

// The byte at offset i of frame f of track t in the files written here.
inline uint8_t EssenceByte(uint32_t t, uint32_t f, uint32_t i) { return (uint8_t)(t * 64 + f * 7 + i * 13); }

// An OP-1A file as the wrapping program writes one from an uncompressed SD picture and two mono
// 16-bit PCM inputs at 25 Hz: frame-wrapped, or (with no picture) a clip of one PCM track. Each
// frame holds the EssenceByte pattern of its track.
struct OP1AFixture {
  uint32_t frames = 3;
  bool picture = true;
  uint32_t sound_tracks = 2;
  bool clip_wrapped = false;
  bool system_item = false;
  int flavour = kiv::OP1A_DEFAULT_FLAVOUR;
  int64_t partition_interval = 0;  // frames per body partition; 0: one
};

inline void WriteOP1AFile(const std::string &path, const OP1AFixture &fixture) {
  std::unique_ptr<kiv::ClipWriter> clip(
      kiv::ClipWriter::OpenNewOP1AClip(fixture.flavour, klvobj::File::openNew(path), {25, 1}));
  if (fixture.partition_interval > 0) clip->GetOP1AClip()->SetPartitionInterval(fixture.partition_interval);
  if (fixture.clip_wrapped) clip->GetOP1AClip()->SetClipWrapped(true);
  if (fixture.system_item) clip->GetOP1AClip()->SetAddSystemItem(true);
  std::vector<kiv::ClipWriterTrack *> tracks;
  if (fixture.picture) tracks.push_back(clip->CreateTrack(kiv::Unc_SD));
  for (uint32_t i = 0; i < fixture.sound_tracks; i++) {
    kiv::ClipWriterTrack *sound = clip->CreateTrack(kiv::WAVE_PCM);
    sound->SetSamplingRate({48000, 1});
    sound->SetChannelCount(1);
    sound->SetQuantizationBits(16);
    tracks.push_back(sound);
  }
  clip->PrepareHeaderMetadata();
  clip->PrepareWrite();
  for (uint32_t f = 0; f < fixture.frames; f++) {
    for (uint32_t t = 0; t < tracks.size(); t++) {
      bool is_picture = fixture.picture && t == 0;
      uint32_t num_samples = is_picture ? 1 : 1920;
      uint32_t size = is_picture ? tracks[t]->GetSampleSize() : 1920 * 2;
      std::vector<uint8_t> data(size);
      for (uint32_t i = 0; i < size; i++) data[i] = EssenceByte(t, f, i);
      clip->WriteSamples(t, data.data(), size, num_samples);
    }
  }
  clip->CompleteWrite();
}

// One top-level KLV of a file.
struct FileKLV {
  int64_t position;  // of the key
  mxfKey key;
  uint8_t llen;
  uint64_t len;
};

// Every top-level KLV of a file in order, walked by their lengths alone.
inline std::vector<FileKLV> ReadFileKLVs(const std::string &path) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openRead(path));
  std::vector<FileKLV> klvs;
  int64_t size = file->size();
  while (file->tell() < size) {
    FileKLV klv;
    klv.position = file->tell();
    file->readKL(&klv.key, &klv.llen, &klv.len);
    klvs.push_back(klv);
    file->skip(klv.len);
  }
  return klvs;
}

// The generic container essence elements of a file whose key ends in the track number, in
// order.
inline std::vector<FileKLV> FileElements(const std::vector<FileKLV> &klvs, uint32_t track_number) {
  std::vector<FileKLV> elements;
  for (const FileKLV &klv : klvs) {
    if (mxf_is_gc_essence_element(&klv.key) && mxf_get_track_number(&klv.key) == track_number) elements.push_back(klv);
  }
  return elements;
}

// The packets of a video-only file in stored order as ffprobe sees them: each one's
// presentation time stamp (in frames) and key frame flag, and the stored position of the picture
// shown at each display position.
struct ProbedPacketOrder {
  std::vector<int64_t> pts;
  std::vector<bool> key;
  std::map<int64_t, int64_t> stored_at;
};

// ffmpeg's MPEG-2 of one second of 25 Hz test video with two B frames in a GOP of 12, probed.
inline bool MakeLongGOPFile(const std::string &path, const std::string &size, const std::string &options,
                            ProbedPacketOrder *order) {
  std::string output;
  if (RunCommand("ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=25 -t 1 -c:v mpeg2video -bf 2 -g 12 " +
                     options + " -f mxf '" + path + "'",
                 &output) != 0 ||
      RunCommand("ffprobe -v error -show_entries packet=pts,flags -of csv=p=0 '" + path + "'", &output) != 0) {
    ADD_FAILURE() << output;
    return false;
  }
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    order->pts.push_back(std::stoll(line.substr(0, comma)));
    order->key.push_back(line[comma + 1] == 'K');
  }
  for (size_t i = 0; i < order->pts.size(); i++) order->stored_at[order->pts[i]] = (int64_t)i;
  return true;
}

struct AncPacket {
  uint16_t line;
  uint8_t did;
  uint8_t sdid;
};

// One frame's ST 436 element: each packet an 8-bit VANC line with its data identifiers and a
// two-byte payload.
inline std::vector<uint8_t> AncFrame(const std::vector<AncPacket> &packets) {
  kiv::ST436Element element(false);
  std::vector<std::vector<uint8_t>> payloads;
  payloads.reserve(packets.size());
  for (const AncPacket &packet : packets) {
    payloads.push_back({packet.did, packet.sdid, 2, 0x11, 0x22});
    kiv::ST436Line line(false);
    line.line_number = packet.line;
    line.wrapping_type = 1;
    line.payload_sample_coding = 4;
    line.payload_sample_count = (uint16_t)payloads.back().size();
    line.payload_data = payloads.back().data();
    line.payload_size = (uint32_t)payloads.back().size();
    element.lines.push_back(line);
  }
  kiv::ByteArray buffer;
  element.Construct(&buffer);
  return std::vector<uint8_t>(buffer.GetBytes(), buffer.GetBytes() + buffer.GetSize());
}

// Three frames: lines 9; 9 and 10; 12.
inline const std::vector<std::vector<AncPacket>> ANC_FRAMES = {
    {{9, 0x61, 0x01}},
    {{9, 0x61, 0x01}, {10, 0x41, 0x05}},
    {{12, 0x45, 0x04}},
};

// An OP-1A file of the first frames of ANC_FRAMES on one ANC data track at 25 Hz.
inline std::string WriteAncFile(const std::string &name, size_t num_frames) {
  std::string path = TempPath(name);
  std::unique_ptr<kiv::ClipWriter> clip(
      kiv::ClipWriter::OpenNewOP1AClip(kiv::OP1A_DEFAULT_FLAVOUR, klvobj::File::openNew(path), {25, 1}));
  clip->CreateTrack(kiv::ANC_Data);
  clip->PrepareWrite();
  for (size_t f = 0; f < num_frames; f++) {
    std::vector<uint8_t> frame = AncFrame(ANC_FRAMES[f]);
    clip->WriteSamples(0, frame.data(), (uint32_t)frame.size(), 1);
  }
  clip->CompleteWrite();
  return path;
}

}  // namespace kiv_test

#endif
