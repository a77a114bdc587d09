#ifndef KIV_KIV_FILE_IO_H_
#define KIV_KIV_FILE_IO_H_

#include <string>

#include "src/common/KIVIO.h"

namespace kiv {

// A byte stream over a stdio file, which it owns.
class KIVFileIO : public virtual KIVIO {
 public:
  static KIVFileIO *OpenRead(const std::string &filename);
  static KIVFileIO *OpenNew(const std::string &filename);

  KIVFileIO(FILE *file, bool read_only);
  ~KIVFileIO() override;

  using KIVIO::Read;
  using KIVIO::Write;

  uint32_t Read(uint8_t *data, uint32_t size) override;
  uint32_t Write(const uint8_t *data, uint32_t size) override;
  bool Seek(int64_t offset, int whence) override;
  int64_t Tell() override;
  int64_t Size() override;
  bool Flush() override;
  // Flushes and closes the file; false with errno set when a byte written to it did not go out.
  bool Close();

 protected:
  // A failed write or flush: the message, and the note of the output's failure.
  void ReportWriteFailure(const std::string &what);

  FILE *mFile;
  bool mReadOnly;
  std::string mName;  // of a file opened by name, for the note of a failed write
};

}  // namespace kiv

#endif
