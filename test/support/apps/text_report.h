#ifndef KIV_TEST_TEXT_REPORT_H_
#define KIV_TEST_TEXT_REPORT_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/apps/ZurTextInfoWriter.h"

namespace kiv_test {

// A text report writer over a memory stream; Text() gives what it wrote so far.
class TextReport {
 public:
  TextReport() : mFile(open_memstream(&mBuffer, &mSize)), mWriter(new kiv::ZurTextInfoWriter(mFile)) {}
  ~TextReport() {
    delete mWriter;  // closes the stream
    free(mBuffer);
  }
  TextReport(const TextReport &) = delete;
  TextReport &operator=(const TextReport &) = delete;

  kiv::ZurTextInfoWriter *operator->() { return mWriter; }
  kiv::ZurTextInfoWriter *Get() { return mWriter; }
  std::string Text() {
    fflush(mFile);
    return std::string(mBuffer, mSize);
  }

 private:
  char *mBuffer = nullptr;
  size_t mSize = 0;
  FILE *mFile;
  kiv::ZurTextInfoWriter *mWriter;
};

}  // namespace kiv_test

#endif
