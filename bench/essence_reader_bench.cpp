// Throughput of the essence reader over two complete OP-1A files: a 1 GiB frame-wrapped file of
// uncompressed HD pictures with two PCM tracks, read one edit unit at a time, and a 1 GiB
// clip-wrapped mono PCM file, read 48000 samples at a time. The files are made once in $TMPDIR
// (default /tmp) and kept for later runs; compare with
//   time cat $TMPDIR/kiv_essence_bench_frame.mxf > /dev/null
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "objects/File.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/clip_writer/ClipWriterTrack.h"
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/mxf_reader/EssenceReader.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;

namespace {

const uint64_t TARGET_SIZE = 1ULL << 30;

std::string bench_path(const char *name) {
  const char *dir = getenv("TMPDIR");
  return std::string(dir && dir[0] ? dir : "/tmp") + "/" + name;
}

bool have_file(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (uint64_t)st.st_size >= TARGET_SIZE;
}

int64_t file_size(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : 0;
}

void make_file(const std::string &path, bool clip_wrapped) {
  if (have_file(path)) return;
  std::unique_ptr<ClipWriter> clip(ClipWriter::OpenNewOP1AClip(0, klvobj::File::openNew(path), {25, 1}));
  if (clip_wrapped) clip->GetOP1AClip()->SetClipWrapped(true);
  std::vector<ClipWriterTrack *> tracks;
  if (!clip_wrapped) tracks.push_back(clip->CreateTrack(Unc_HD_1080i));
  for (int i = 0; i < (clip_wrapped ? 1 : 2); i++) {
    ClipWriterTrack *sound = clip->CreateTrack(WAVE_PCM);
    sound->SetSamplingRate({48000, 1});
    sound->SetChannelCount(1);
    sound->SetQuantizationBits(16);
    tracks.push_back(sound);
  }
  clip->PrepareHeaderMetadata();
  clip->PrepareWrite();
  std::vector<uint8_t> picture(clip_wrapped ? 0 : tracks[0]->GetSampleSize(), 0x5a);
  std::vector<uint8_t> sound(1920 * 2, 0x11);
  uint64_t written = 0;
  while (written < TARGET_SIZE) {
    size_t t = 0;
    if (!clip_wrapped) {
      clip->WriteSamples(t++, picture.data(), (uint32_t)picture.size(), 1);
      written += picture.size();
    }
    for (; t < tracks.size(); t++) {
      clip->WriteSamples((uint32_t)t, sound.data(), (uint32_t)sound.size(), 1920);
      written += sound.size();
    }
  }
  clip->CompleteWrite();
}

// Reads the whole essence container, num_samples edit units per read, dropping the frames.
void read_file(benchmark::State &state, const std::string &path, uint32_t num_samples) {
  int64_t bytes = 0;
  for (auto _ : state) {
    MXFFileReader reader;
    if (reader.Open(path) != MXFFileReader::MXF_RESULT_SUCCESS) {
      state.SkipWithError("open failed");
      return;
    }
    EssenceReader *essence = reader.GetEssenceReader();
    int64_t duration = essence->GetIndexedDuration();
    for (int64_t position = 0; position < duration; position += num_samples) {
      essence->Read(num_samples);
      for (size_t t = 0; t < reader.GetNumInternalTrackReaders(); t++)
        reader.GetInternalTrackReader(t)->GetFrameBuffer()->Clear(true);
    }
    bytes += file_size(path);
  }
  state.SetBytesProcessed(bytes);
}

void BM_FrameWrapped(benchmark::State &state) {
  std::string path = bench_path("kiv_essence_bench_frame.mxf");
  make_file(path, false);
  read_file(state, path, 1);
}

void BM_ClipWrappedPCM(benchmark::State &state) {
  std::string path = bench_path("kiv_essence_bench_clip.mxf");
  make_file(path, true);
  read_file(state, path, 48000);
}

}  // namespace

BENCHMARK(BM_FrameWrapped)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ClipWrappedPCM)->Unit(benchmark::kMillisecond)->MinTime(2.0);
