/*
 * Supplies tests with repeatable bytes, a recorder for log messages and two inputs for code that
 * reads through kiv::EssenceSource. MemorySource is such a source itself and can pretend not to
 * seek, while PipeWriter feeds a real FIFO that the test opens by path. LogCapture swaps the
 * global kiv::vlog2 hook for its lifetime, so its scope decides which messages are recorded.
 */
#ifndef KIV_TEST_ESSENCE_TEST_SUPPORT_H_
#define KIV_TEST_ESSENCE_TEST_SUPPORT_H_

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/KIVException.h"
#include "common/Logging.h"
#include "essence_parser/EssenceSource.h"

namespace essence_test {

// A linear congruential generator: the same seed gives the same bytes. Bits 16 to 23 are taken
// because the low bits of such a generator repeat quickly. Seed 1 makes x 0x41C67EA6, so the first
// byte is 0xC6.
inline std::vector<uint8_t> pattern_bytes(size_t size, uint32_t seed = 1) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed;
  for (size_t i = 0; i < size; i++) {
    x = x * 1103515245 + 12345;
    bytes[i] = (uint8_t)(x >> 16);
  }
  return bytes;
}

inline std::vector<uint8_t> slice(const std::vector<uint8_t> &bytes, size_t start, size_t size) {
  return std::vector<uint8_t>(bytes.begin() + start, bytes.begin() + start + size);
}

inline void append(std::vector<uint8_t> *to, const std::vector<uint8_t> &bytes) {
  to->insert(to->end(), bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> read_bytes(kiv::EssenceSource *source, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  bytes.resize(source->Read(bytes.data(), size));
  return bytes;
}

// An empty result means that nothing was thrown; exceptions of other types pass through to the
// test.
inline std::string failure_text(const std::function<void()> &f) {
  try {
    f();
  } catch (const kiv::KIVException &ex) {
    return ex.what();
  }
  return "";
}

// Collects the messages logged while it exists instead of writing them.
class LogCapture {
 public:
  LogCapture() {
    mPrevious = kiv::vlog2;
    // The hook is a plain function without an object, so Capture finds its target through
    // Instance(). That allows one LogCapture at a time.
    Instance() = this;
    kiv::vlog2 = Capture;
  }
  ~LogCapture() {
    kiv::vlog2 = mPrevious;
    Instance() = nullptr;
  }
  bool Has(kiv::LogLevel level, const std::string &text) const {
    for (const auto &m : mMessages)
      if (m.first == level && m.second == text) return true;
    return false;
  }
  size_t Count(kiv::LogLevel level) const {
    return std::count_if(mMessages.begin(), mMessages.end(), [&](const auto &m) { return m.first == level; });
  }
  std::vector<std::pair<kiv::LogLevel, std::string>> mMessages;

 private:
  static LogCapture *&Instance() {
    static LogCapture *instance = nullptr;
    return instance;
  }
  static void Capture(kiv::LogLevel level, const char *, const char *format, va_list args) {
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    Instance()->mMessages.emplace_back(level, buffer);
  }
  kiv::vlog2_func mPrevious;
};

// A source over bytes in memory that records the size of every read request.
class MemorySource : public kiv::EssenceSource {
 public:
  explicit MemorySource(const std::vector<uint8_t> &bytes) : mBytes(bytes) {}
  uint32_t Read(uint8_t *data, uint32_t size) override {
    mRequests.push_back(size);
    // The inner min keeps the subtraction from wrapping once Skip has moved past the end. With 10
    // bytes, position 8 and a request for 5, n is 2; at position 12 it is 0.
    uint32_t n = (uint32_t)std::min<uint64_t>(size, mBytes.size() - std::min<uint64_t>(mPos, mBytes.size()));
    if (n > 0) memcpy(data, &mBytes[mPos], n);
    mPos += n;
    return n;
  }
  bool SeekStart() override {
    mPos = 0;
    return mCanSeek;
  }
  bool Skip(int64_t offset) override {
    mPos += offset;
    return true;
  }
  bool HaveError() const override { return false; }
  int GetErrno() const override { return 0; }
  std::string GetStrError() const override { return "error code 0"; }

  std::vector<uint8_t> mBytes;
  uint64_t mPos = 0;
  bool mCanSeek = true;
  std::vector<uint32_t> mRequests;
};

// A named pipe fed from a thread, so that a source sees a real FIFO.
class PipeWriter {
 public:
  PipeWriter(const std::string &path, const std::vector<uint8_t> &bytes) : mPath(path) {
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(0, mkfifo(path.c_str(), 0600));
    // Opening a FIFO for writing blocks until a reader opens it, hence the thread. The destructor
    // joins it, so a test has to open the path for reading or it hangs there.
    mThread = std::thread([this, bytes] {
      FILE *file = fopen(mPath.c_str(), "wb");
      if (!file) return;
      fwrite(bytes.data(), 1, bytes.size(), file);  // a reader that closes early ends this with EPIPE
      fclose(file);
    });
  }
  ~PipeWriter() { mThread.join(); }

 private:
  std::string mPath;
  std::thread mThread;
};

}  // namespace essence_test

#endif
