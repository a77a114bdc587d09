#ifndef KIV_TEST_ESSENCE_TEST_SUPPORT_H_
#define KIV_TEST_ESSENCE_TEST_SUPPORT_H_

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/essence_parser/EssenceSource.h"
#include "test/support/test_util.h"

namespace essence_test {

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

inline std::string failure_text(const std::function<void()> &f) {
  try {
    f();
  } catch (const kiv::KIVException &ex) {
    return ex.what();
  }
  return "";
}

// Keeps the failure reports of expected throws out of the test output.
class QuietLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mLevel = kiv::LOG_LEVEL;
    kiv::LOG_LEVEL = (kiv::LogLevel)(kiv::ERROR_LOG_LEVEL + 1);
  }
  void TearDown() override { kiv::LOG_LEVEL = mLevel; }
  kiv::LogLevel mLevel;
};

// Collects the messages logged while it exists instead of writing them.
class LogCapture {
 public:
  LogCapture() {
    mPrevious = kiv::vlog2;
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

// A source over bytes in memory that records the size of every read request. With mErrorAt
// set, reads stop there with the system error EIO, as a failing disk would.
class MemorySource : public kiv::EssenceSource {
 public:
  explicit MemorySource(const std::vector<uint8_t> &bytes) : mBytes(bytes) {}
  uint32_t Read(uint8_t *data, uint32_t size) override {
    mRequests.push_back(size);
    uint64_t end = std::min<uint64_t>(mBytes.size(), mErrorAt);
    uint32_t n = (uint32_t)std::min<uint64_t>(size, end - std::min<uint64_t>(mPos, end));
    if (n > 0) memcpy(data, &mBytes[mPos], n);
    mPos += n;
    if (n < size && mPos >= mErrorAt) mErrno = EIO;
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
  bool HaveError() const override { return mErrno != 0; }
  int GetErrno() const override { return mErrno; }
  std::string GetStrError() const override { return "error code " + std::to_string(mErrno); }

  std::vector<uint8_t> mBytes;
  uint64_t mErrorAt = UINT64_MAX;
  int mErrno = 0;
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
    mThread = std::thread([this, bytes] {
      FILE *file = fopen(mPath.c_str(), "wb");
      if (!file) return;
      fwrite(bytes.data(), 1, bytes.size(), file);  // a reader that closes early ends this with EPIPE
      fclose(file);
    });
  }
  // A writer still waiting in fopen for a reader (a test that failed before its source opened
  // the FIFO) is released by a reader that comes and goes at once; its write then fails.
  ~PipeWriter() {
    int fd = open(mPath.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    mThread.join();
  }

 private:
  std::string mPath;
  std::thread mThread;
};

// Makes a D-10 MXF file of 5 frames (0.2 s at 25 Hz) with two distinct sine channels in the
// 8-channel AES3 sound element, and the same sound as raw interleaved PCM for comparison.
// pcm_codec is pcm_s16le or pcm_s24le; raw_format s16le or s24le.
inline bool make_d10_fixture(const std::string &mxf_path, const std::string &pcm_codec, const std::string &raw_path,
                             const std::string &raw_format) {
  const std::string sound =
      "sine=frequency=1000:sample_rate=48000[a0];sine=frequency=440:sample_rate=48000[a1];"
      "[a0][a1]amerge=inputs=2[a]";
  std::string mxf_command =
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=720x608:rate=25 "
      "-filter_complex '" +
      sound +
      "' -map 0:v -map '[a]' -t 0.2 "
      "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 2000000 "
      "-rc_init_occupancy 2000000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
      "-flags +ildct+low_delay -top 1 -c:a " +
      pcm_codec +
      " -ar 48000 -d10_channelcount 8 "
      "-f mxf_d10 '" +
      mxf_path + "'";
  std::string raw_command = "ffmpeg -hide_banner -loglevel error -y -filter_complex '" + sound +
                            "' -map '[a]' -t 0.2 -f " + raw_format + " '" + raw_path + "'";
  std::string output;
  if (kiv_test::RunCommand(mxf_command, &output) != 0 || kiv_test::RunCommand(raw_command, &output) != 0) {
    ADD_FAILURE() << output;
    return false;
  }
  return true;
}

}  // namespace essence_test

#endif
