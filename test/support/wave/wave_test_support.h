/*
 * Lets the wave tests run without files: builders compose chunks and whole forms as byte vectors,
 * and MemoryWaveIO plays such bytes as a stream or collects what is written. MemoryChunk is a
 * chunk source to copy from, and LogCapture records log messages by replacing the global log
 * function. The builders nest, with chunk() wrapping a body such as that of fmt_body(), and form()
 * joining finished chunks.
 */
#ifndef KIV_TEST_WAVE_TEST_SUPPORT_H_
#define KIV_TEST_WAVE_TEST_SUPPORT_H_

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Logging.h"
#include "src/wave/WaveChunk.h"
#include "src/wave/WaveIO.h"

namespace kiv_test {

typedef std::vector<uint8_t> Bytes;

// A WAVE stream in memory.
class MemoryWaveIO : public kiv::WaveIO {
 public:
  explicit MemoryWaveIO(Bytes data = {}) : data(std::move(data)) {}

  using kiv::KIVIO::Read;
  using kiv::KIVIO::Write;

  // Gives a short count near the end and 0 at or past it: a request for 4 bytes with 2 left
  // returns 2 and moves pos by 2.
  uint32_t Read(uint8_t *dest, uint32_t size) override {
    reads++;
    if (pos >= (int64_t)data.size()) return 0;
    uint32_t n = (uint32_t)std::min<int64_t>(size, (int64_t)data.size() - pos);
    if (n) memcpy(dest, data.data() + pos, n);
    pos += n;
    return n;
  }
  // Overwrites from pos and grows data when needed; after a seek past the end, resize fills the
  // gap with zeros.
  uint32_t Write(const uint8_t *src, uint32_t size) override {
    if (pos + size > (int64_t)data.size()) data.resize(pos + size);
    if (size) memcpy(data.data() + pos, src, size);
    pos += size;
    return size;
  }
  // A target past the end is allowed, one before the start is refused and leaves pos where it was.
  bool Seek(int64_t offset, int whence) override {
    seeks++;
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos : (int64_t)data.size();
    if (base + offset < 0) return false;
    pos = base + offset;
    return true;
  }
  int64_t Tell() override { return pos; }
  int64_t Size() override { return (int64_t)data.size(); }
  // The byte comes back as 0 to 255, so 0xFF stays distinct from EOF; the call also counts in
  // reads.
  int GetChar() override {
    uint8_t c;
    return Read(&c, 1) == 1 ? c : EOF;
  }
  int PutChar(int c) override {
    uint8_t b = (uint8_t)c;
    Write(&b, 1);
    return c;
  }

  Bytes data;
  int64_t pos = 0;
  int reads = 0;  // calls of Read and Seek, by the reader and the test alike
  int seeks = 0;
};

// Collects the toolkit's log messages while it lives.
class LogCapture {
 public:
  // The log hook is a plain function without a context argument, so Capture finds its object
  // through sCurrent. Keep one capture alive at a time, as the destructor resets sCurrent to null.
  LogCapture() : mOld(kiv::vlog2) {
    sCurrent = this;
    kiv::vlog2 = Capture;
  }
  ~LogCapture() {
    kiv::vlog2 = mOld;
    sCurrent = nullptr;
  }
  // The level has to match exactly, while the text may be any part of a message.
  bool Has(kiv::LogLevel level, const std::string &text) const {
    for (const auto &m : messages)
      if (m.first == level && m.second.find(text) != std::string::npos) return true;
    return false;
  }
  std::string All() const {
    std::string all;
    for (const auto &m : messages) all += m.second;
    return all;
  }

  std::vector<std::pair<kiv::LogLevel, std::string>> messages;

 private:
  static void Capture(kiv::LogLevel level, const char *, const char *format, va_list args) {
    char buffer[2048];
    // Longer messages are cut to 2047 characters.
    vsnprintf(buffer, sizeof(buffer), format, args);
    if (sCurrent) sCurrent->messages.emplace_back(level, buffer);
  }
  kiv::vlog2_func mOld;
  static inline LogCapture *sCurrent = nullptr;
};

// Copies four bytes and no terminator, so the text needs at least four characters, as in "fmt "
// with its space.
inline mxfRIFFChunkIDType id_of(const char *text) {
  mxfRIFFChunkIDType id;
  memcpy(id.id, text, 4);
  return id;
}

// A chunk held in memory; deleted, when given, is set by its destructor.
class MemoryChunk : public kiv::WaveChunk {
 public:
  MemoryChunk(const char *id, Bytes bytes, bool *deleted = nullptr)
      : WaveChunk(id_of(id)), mBytes(std::move(bytes)), mDeleted(deleted) {}
  ~MemoryChunk() override {
    if (mDeleted) *mDeleted = true;
  }
  using kiv::WaveChunk::Read;
  // mPos never passes the size, so the subtraction cannot wrap. Nothing rewinds it: the bytes can
  // be read once.
  uint32_t Read(uint8_t *data, uint32_t size) override {
    uint32_t n = (uint32_t)std::min<size_t>(size, mBytes.size() - mPos);
    memcpy(data, mBytes.data() + mPos, n);
    mPos += n;
    return n;
  }
  int64_t Tell() override { return (int64_t)mPos; }
  int64_t Size() override { return (int64_t)mBytes.size(); }

 private:
  Bytes mBytes;
  size_t mPos = 0;
  bool *mDeleted;
};

// Lowest byte first: 0x1234 in 2 bytes gives 34 12. Bits above the size are dropped.
inline void put_le(Bytes &b, uint64_t value, int size) {
  for (int i = 0; i < size; i++) b.push_back((uint8_t)(value >> (8 * i)));
}
// resize + memcpy rather than a range insert, which g++ 12 flags with a false -Warray-bounds.
inline void put_text(Bytes &b, const std::string &text) {
  size_t old_size = b.size();
  b.resize(old_size + text.size());
  if (!text.empty()) std::memcpy(b.data() + old_size, text.data(), text.size());
}
// Goes from the highest byte down: 34 12 gives 0x12, then 0x1234. An offset past the end throws
// from at().
inline uint64_t get_le(const Bytes &b, size_t offset, int size) {
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; i--) value = (value << 8) | b.at(offset + i);
  return value;
}
inline std::string get_text(const Bytes &b, size_t offset, size_t size) {
  return std::string(b.begin() + offset, b.begin() + offset + size);
}

// A chunk with its header and pad byte; size_override replaces the stored size.
inline Bytes chunk(const std::string &id, const Bytes &body, int64_t size_override = -1) {
  // The pad byte is not counted in the size: a 5-byte body stores 5 and takes 14 bytes. An
  // override of 0 is used as given, since only negative values mean none.
  Bytes b;
  put_text(b, id);
  put_le(b, size_override >= 0 ? (uint64_t)size_override : body.size(), 4);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

// The 16 bytes of a plain fmt body; the byte rate is derived, so 48000 with a block of 6 stores
// 288000.
inline Bytes fmt_body(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t block_align, uint16_t bits) {
  Bytes b;
  put_le(b, tag, 2);
  put_le(b, channels, 2);
  put_le(b, rate, 4);
  put_le(b, (uint64_t)rate * block_align, 4);
  put_le(b, block_align, 2);
  put_le(b, bits, 2);
  return b;
}

// A form of the given id with the chunks; the form size is what follows the size field.
inline Bytes form(const std::string &form_id, const std::vector<Bytes> &chunks, int64_t size_override = -1) {
  // The size covers "WAVE" too: one 14-byte chunk gives 18.
  Bytes body;
  put_text(body, "WAVE");
  for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  put_text(b, form_id);
  put_le(b, size_override >= 0 ? (uint64_t)size_override : body.size(), 4);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Sample bytes where each byte tells its sample, channel and byte: distinct across channels.
inline Bytes pattern_samples(uint32_t num_samples, uint16_t channels, uint16_t bytes_per_sample) {
  // Sample 1, channel 1, byte 2 gives 7 + 31 + 6 = 44; larger sums wrap at 256.
  Bytes b;
  for (uint32_t s = 0; s < num_samples; s++)
    for (uint16_t c = 0; c < channels; c++)
      for (uint16_t i = 0; i < bytes_per_sample; i++) b.push_back((uint8_t)(s * 7 + c * 31 + i * 3));
  return b;
}

}  // namespace kiv_test

#endif
