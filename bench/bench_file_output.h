#ifndef KIV_BENCH_BENCH_FILE_OUTPUT_H_
#define KIV_BENCH_BENCH_FILE_OUTPUT_H_

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// The file a whole-file benchmark writes: $KIV_BENCH_OUTPUT, else the given name in $TMPDIR or
// /tmp. The default output is ours to remove whatever happens, a full disk included, so it goes
// with this object; a named one is left for the caller.
class BenchFileOutput {
 public:
  explicit BenchFileOutput(const std::string &default_name)
      : mDefaultPath(EnvOr("TMPDIR", "/tmp") + "/" + default_name), mPath(EnvOr("KIV_BENCH_OUTPUT", mDefaultPath)) {}
  ~BenchFileOutput() {
    if (mPath == mDefaultPath) remove(mPath.c_str());
  }
  BenchFileOutput(const BenchFileOutput &) = delete;
  BenchFileOutput &operator=(const BenchFileOutput &) = delete;

  const std::string &Path() const { return mPath; }

  // The frames of $KIV_BENCH_SECONDS (default 10) at 25 Hz.
  static int64_t Frames25() { return std::stoll(EnvOr("KIV_BENCH_SECONDS", "10")) * 25; }

 private:
  static std::string EnvOr(const char *name, const std::string &fallback) {
    const char *value = getenv(name);
    return value && *value ? value : fallback;
  }

  std::string mDefaultPath;
  std::string mPath;
};

#endif
