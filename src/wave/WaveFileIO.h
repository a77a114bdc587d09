#ifndef KIV_WAVE_FILE_IO_H_
#define KIV_WAVE_FILE_IO_H_

#include <cstdio>
#include <memory>
#include <string>

#include "src/common/KIVFileIO.h"
#include "src/common/PageAlignedBuffer.h"
#include "src/wave/WaveIO.h"

namespace kiv {

// A WAVE file: the stdio stream with the RIFF coding on top.
class WaveFileIO : public KIVFileIO, public WaveIO {
 public:
  static WaveFileIO *OpenRead(const std::string &filename);
  static WaveFileIO *OpenNew(const std::string &filename);

  WaveFileIO(FILE *file, bool read_only);
  ~WaveFileIO() override;

  int GetChar() override;
  int PutChar(int c) override;

 private:
  // the written file's stream buffer; the stream is closed before it goes
  PageAlignedBuffer mWriteBuffer;
};

}  // namespace kiv

#endif
