// Cost of writing an Avid clip through the clip writer facade: one DNxHD 1080p25 picture file
// (606208-byte frames) and eight mono 16-bit PCM files. The essence is read from
// $KIV_BENCH_DNXHD (raw DNxHD frames) and $KIV_BENCH_PCM (raw mono 48 kHz 16-bit samples, given
// to every sound track), or made up when they are not set ($KIV_BENCH_SECONDS, default 10). The
// files go to $KIV_BENCH_OUTPUT (a file name prefix, default avid_clip_bench in $TMPDIR or /tmp,
// removed afterwards). bench/kivwrap_clip_types.sh compares kivwrap's Avid clip with cp and
// ffmpeg. Counter: MB/s of essence bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/mxf_helper/MXFFileFactory.h"

using namespace kiv;

namespace {

const mxfRational FRAME_RATE = {25, 1};
const uint32_t DNXHD_FRAME_SIZE = 606208;
const uint32_t SOUND_SAMPLES = 1920;
const int SOUND_TRACKS = 8;

std::string env_or(const char *name, const char *fallback) {
  const char *value = getenv(name);
  return value && *value ? value : fallback;
}

std::vector<uint8_t> read_or_make(const char *env, size_t made_size, uint8_t fill) {
  std::string path = env_or(env, "");
  if (path.empty()) return std::vector<uint8_t>(made_size, fill);
  std::vector<uint8_t> data;
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return data;
  if (fseek(file, 0, SEEK_END) == 0) {
    long size = ftell(file);
    if (size > 0 && fseek(file, 0, SEEK_SET) == 0) {
      data.resize((size_t)size);
      data.resize(fread(data.data(), 1, data.size(), file));
    }
  }
  fclose(file);
  return data;
}

void BM_AvidDNxHDAndEightMonoPCM(benchmark::State &state) {
  std::string default_prefix = env_or("TMPDIR", "/tmp") + "/avid_clip_bench";
  std::string prefix = env_or("KIV_BENCH_OUTPUT", default_prefix.c_str());
  int64_t seconds = std::stoll(env_or("KIV_BENCH_SECONDS", "10"));
  std::vector<uint8_t> picture = read_or_make("KIV_BENCH_DNXHD", (size_t)seconds * 25 * DNXHD_FRAME_SIZE, 0x80);
  std::vector<uint8_t> sound = read_or_make("KIV_BENCH_PCM", (size_t)seconds * 48000 * 2, 0x11);
  int64_t frames = (int64_t)(picture.size() / DNXHD_FRAME_SIZE);
  if (frames == 0 || sound.size() < (size_t)frames * SOUND_SAMPLES * 2) {
    state.SkipWithError("no input");
    return;
  }
  std::vector<std::string> paths;
  struct RemoveDefault {
    const std::string &prefix, &default_prefix;
    std::vector<std::string> &paths;
    ~RemoveDefault() {
      if (prefix == default_prefix)
        for (const std::string &path : paths) remove(path.c_str());
    }
  } remove_default{prefix, default_prefix, paths};
  int64_t bytes = 0;

  for (auto _ : state) {
    std::unique_ptr<ClipWriter> clip(
        ClipWriter::OpenNewAvidClip(0, FRAME_RATE, new DefaultMXFFileFactory(), true, prefix));
    paths.clear();
    paths.push_back(prefix + "_v1.mxf");
    ClipWriterTrack *video = clip->CreateTrack(VC3_1080p_1237, paths.back());
    std::vector<ClipWriterTrack *> audio;
    for (int i = 0; i < SOUND_TRACKS; i++) {
      paths.push_back(prefix + "_a" + std::to_string(i + 1) + ".mxf");
      audio.push_back(clip->CreateTrack(WAVE_PCM, paths.back()));
    }
    clip->PrepareWrite();
    for (int64_t i = 0; i < frames; i++) {
      video->WriteSamples(&picture[(size_t)i * DNXHD_FRAME_SIZE], DNXHD_FRAME_SIZE, 1);
      for (ClipWriterTrack *track : audio)
        track->WriteSamples(&sound[(size_t)i * SOUND_SAMPLES * 2], SOUND_SAMPLES * 2, SOUND_SAMPLES);
    }
    clip->CompleteWrite();
    bytes += frames * (int64_t)(DNXHD_FRAME_SIZE + SOUND_TRACKS * SOUND_SAMPLES * 2);
  }
  state.counters["MB/s"] = benchmark::Counter((double)bytes / 1e6, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_AvidDNxHDAndEightMonoPCM)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
