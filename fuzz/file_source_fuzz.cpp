// The raw essence file source against a plain model of a file: the input is a script of reads,
// skips and rewinds followed by the file's bytes, written to a file of this process's own (gone
// once it is open). Every read must give the model's bytes, every skip its answer, whatever the
// read-ahead holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/essence_parser/FileEssenceSource.h"
#include "fuzz/fuzz_support.h"

namespace {

// A step is 4 bytes: its kind, then 3 bytes of size.
const size_t STEP_SIZE = 4;
const size_t MAX_STEPS = 32;
// Sizes reach past the 64 KiB read-ahead on either side.
const uint32_t SIZE_RANGE = 3 * 65536 + 100;

std::string FilePath() { return "/tmp/kiv_file_source_fuzz_" + std::to_string(getpid()) + ".raw"; }

bool WriteFile(const std::string &path, const uint8_t *data, size_t size) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = fwrite(data, 1, size, file) == size;
  return fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  kiv_fuzz::QuietLogging();
  size_t steps = data[0] % MAX_STEPS + 1;
  size_t script_size = 2 + steps * STEP_SIZE;
  if (size < script_size) return 0;
  const uint8_t *content = data + script_size;
  int64_t length = (int64_t)(size - script_size);
  int64_t start = data[1] % (length + 3);  // at, before or past the end
  if (!WriteFile(FilePath(), content, (size_t)length)) abort();

  kiv::FileEssenceSource source;
  if (!source.Open(FilePath(), start)) abort();
  remove(FilePath().c_str());  // the open source still reads it
  int64_t position = start;
  std::vector<uint8_t> buffer;
  for (size_t i = 0; i < steps; i++) {
    const uint8_t *step = data + 2 + i * STEP_SIZE;
    uint32_t amount = (((uint32_t)step[1] << 16) | ((uint32_t)step[2] << 8) | step[3]) % SIZE_RANGE;
    switch (step[0] % 4) {
      case 0:
      case 1: {
        buffer.assign(amount, 0);
        uint32_t num_read = source.Read(buffer.data(), amount);
        int64_t available = position < length ? length - position : 0;
        uint32_t expected = (uint32_t)(available < amount ? available : amount);
        if (num_read != expected || source.HaveError()) abort();
        if (expected > 0 && memcmp(buffer.data(), content + position, expected) != 0) abort();
        position += expected;
        break;
      }
      case 2: {
        int64_t offset = (int64_t)amount - SIZE_RANGE / 2;
        bool ok = source.Skip(offset);
        if (ok != (position + offset >= 0)) abort();
        if (ok) position += offset;
        break;
      }
      default:
        if (!source.SeekStart()) abort();
        position = start;
        break;
    }
  }
  return 0;
}
