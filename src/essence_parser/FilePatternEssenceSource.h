#ifndef KIV_FILE_PATTERN_ESSENCE_SOURCE_H_
#define KIV_FILE_PATTERN_ESSENCE_SOURCE_H_

#include <map>
#include <string>
#include <vector>

#include "src/common/ByteArray.h"
#include "src/essence_parser/EssenceSource.h"

namespace kiv {

// A numbered sequence of files that together form one stream, named by a pattern whose file
// name part is a scanf format with one integer conversion (img%06d.j2c). A gap in the
// numbering can be filled by repeating the previous file.
class FilePatternEssenceSource : public EssenceSource {
 public:
  explicit FilePatternEssenceSource(bool fill_gaps);
  ~FilePatternEssenceSource() override;

  // False with an error logged when the pattern is not usable; a pattern that matches no
  // file opens an empty stream.
  bool Open(const std::string &pattern, int64_t start_offset);

  uint32_t Read(uint8_t *data, uint32_t size) override;
  bool SeekStart() override;
  bool Skip(int64_t offset) override;

  bool HaveError() const override { return mErrno != 0; }
  int GetErrno() const override { return mErrno; }
  std::string GetStrError() const override;

  // Whether the file name part of a pattern holds exactly one integer conversion and no other
  // conversion than %%; *conversion is the conversion character.
  static bool CheckFileNamePattern(const std::string &name_pattern, char *conversion);

  // The paths of the files that the pattern names, in number order, as Open finds them; none
  // when the pattern is not usable or its directory cannot be read.
  static std::vector<std::string> ListFilePaths(const std::string &pattern);

 private:
  // The directory's files whose whole name matches the pattern, by number; false with errno
  // set when the directory cannot be read.
  static bool FindFiles(const std::string &pattern, char conversion, std::string *directory,
                        std::map<int64_t, std::string> *files);

 private:
  int64_t ReadOrSkip(uint8_t *data, uint32_t size, int64_t skip);
  bool NextFile();
  bool BufferFile();
  std::string GetCurrentFilePath() const;

 private:
  bool mFillGaps;
  int64_t mStartOffset;
  int64_t mPosition;
  int mErrno;
  std::string mDirectory;
  std::map<int64_t, std::string> mFiles;
  std::map<int64_t, std::string>::const_iterator mNextFile;
  int64_t mCurrentNumber;
  std::string mCurrentFileName;
  ByteArray mFileBuffer;
  uint32_t mBufferOffset;
};

}  // namespace kiv

#endif
