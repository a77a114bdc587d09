#ifndef KIV_TEST_SUPPORT_APPS_WAVE_CHUNK_FIXTURES_H_
#define KIV_TEST_SUPPORT_APPS_WAVE_CHUNK_FIXTURES_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// WAVE inputs with chunks beyond the sound, shared by the tests that carry chunks into MXF and
// those that extract them again.

namespace kiv_test {

// ffmpeg arguments of a stereo tone whose title makes a LIST chunk.
const char *const TITLED_TONE_WAVE =
    "-f lavfi -i sine=frequency=440:sample_rate=48000 -ac 2 -t 0.2 -metadata title='Tone title' -c:a pcm_s16le "
    "tone.wav";

// A CHNA text of two channels' ADM audio identifiers.
const char *const TWO_CHANNEL_CHNA_TEXT =
    "track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n\n"
    "track_index: 2\nuid: ATU_00000002\ntrack_ref: AT_00031002_01\npack_ref: AP_00031001\n";

// The top-level chunks of a RIFF file, by id, with their bodies (pad bytes left out).
inline std::vector<std::pair<std::string, std::vector<unsigned char>>> RiffChunks(
    const std::vector<unsigned char> &file) {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> chunks;
  for (size_t pos = 12; pos + 8 <= file.size();) {
    uint32_t size = file[pos + 4] | file[pos + 5] << 8 | file[pos + 6] << 16 | (uint32_t)file[pos + 7] << 24;
    if (pos + 8 + (uint64_t)size > file.size()) break;
    chunks.push_back({std::string(file.begin() + pos, file.begin() + pos + 4),
                      std::vector<unsigned char>(file.begin() + pos + 8, file.begin() + pos + 8 + size)});
    pos += 8 + (size_t)size + (size & 1);
  }
  return chunks;
}

}  // namespace kiv_test

#endif
