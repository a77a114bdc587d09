/*
 * Joins the files whose names match a numbered pattern into one continuous byte stream, holding at
 * most one file in memory. Open checks the pattern, collects the matching files in a map ordered
 * by number and moves to the start offset through SeekStart. Read and Skip share one loop,
 * ReadOrSkip, which uses up the buffered file, steps on with NextFile and loads with BufferFile.
 * An empty buffer tells that loop that the current file has not been loaded, so each change of
 * file has to empty it.
 */
#include "src/essence_parser/FilePatternEssenceSource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;

namespace {

const uint32_t FILE_READ_BLOCK_SIZE = 8192;

// Lets a unique_ptr close the stream on each way out of BufferFile; unique_ptr does not call it
// for a null pointer.
struct FileCloser {
  void operator()(FILE *file) const { fclose(file); }
};

// scanf stores these conversions through an unsigned int pointer, and d and i through an int
// pointer, so the caller picks its variable by this.
bool is_unsigned_conversion(char conversion) {
  return conversion == 'u' || conversion == 'o' || conversion == 'x' || conversion == 'X';
}

// Matches the whole name: the trailing %c must meet the newline appended to it.
bool match_file_name(const std::string &format, char conversion, const char *name, int64_t *number) {
  // With the format "img%06d.j2c%c", the name img000012.j2c gives 12 and the newline. For
  // img000012.j2c.bak the %c meets the second dot instead, and the name is refused.
  std::string line = std::string(name) + "\n";
  char end = 0;
  if (is_unsigned_conversion(conversion)) {
    unsigned int value = 0;
    if (sscanf(line.c_str(), format.c_str(), &value, &end) != 2 || end != '\n') return false;
    *number = value;
  } else {
    int value = 0;
    if (sscanf(line.c_str(), format.c_str(), &value, &end) != 2 || end != '\n') return false;
    *number = value;
  }
  return true;
}

}  // namespace

FilePatternEssenceSource::FilePatternEssenceSource(bool fill_gaps) {
  mFillGaps = fill_gaps;
  mStartOffset = 0;
  mPosition = 0;
  mErrno = 0;
  mNextFile = mFiles.end();
  mCurrentNumber = 0;
  mBufferOffset = 0;
}

FilePatternEssenceSource::~FilePatternEssenceSource() {}

// Walks the name once, stepping over %% pairs and counting real conversions: "a%%b%04d.j2c" gives
// a count of 1 and 'd'. *conversion may have been written even when the result is false.
bool FilePatternEssenceSource::CheckFileNamePattern(const std::string &name_pattern, char *conversion) {
  size_t count = 0;
  size_t i = 0;
  while (i < name_pattern.size()) {
    if (name_pattern[i++] != '%') continue;
    if (i < name_pattern.size() && name_pattern[i] == '%') {
      i++;
      continue;
    }
    // An optional field width, then the conversion itself: no assignment suppression, no
    // length modifier, since the number is read into an int
    size_t width_start = i;
    while (i < name_pattern.size() && name_pattern[i] >= '0' && name_pattern[i] <= '9') i++;
    // scanf requires a field width above zero, so "%0d" is refused while "%06d" has the width 6.
    if (i > width_start && strtol(name_pattern.substr(width_start, i - width_start).c_str(), 0, 10) == 0) return false;
    if (i >= name_pattern.size() || !strchr("diuoxX", name_pattern[i])) return false;
    *conversion = name_pattern[i++];
    count++;
  }
  // Without a conversion there is no number to order the files by, and with two the matching code
  // would pass scanf too few pointers.
  return count == 1;
}

bool FilePatternEssenceSource::Open(const std::string &pattern, int64_t start_offset) {
  mStartOffset = start_offset;
  mErrno = 0;
  // Clearing the map invalidates an iterator to one of its elements, so mNextFile is set again at
  // once.
  mFiles.clear();
  mNextFile = mFiles.end();
  mCurrentFileName.clear();
  mFileBuffer.SetSize(0);

  // The pattern comes from the user and is used as a scanf format
  char conversion = 0;
  // Only the file name part becomes a scanf format; a % in the directory part is taken literally.
  if (!CheckFileNamePattern(strip_path(pattern), &conversion)) {
    log_error(
        "File pattern '%s' must hold exactly one integer conversion (such as %%d or %%06d) "
        "in its file name and no other conversion than %%%%\n",
        pattern.c_str());
    mErrno = EINVAL;
    return false;
  }

  if (!FindFiles(pattern, conversion, &mDirectory, &mFiles)) {
    mErrno = errno;
    return false;
  }
  if (mFiles.empty()) log_warn("No files found for file pattern\n");

  return SeekStart();
}

bool FilePatternEssenceSource::FindFiles(const std::string &pattern, char conversion, std::string *directory,
                                         std::map<int64_t, std::string> *files) {
  std::string abs_pattern = get_abs_filename(get_cwd(), pattern);
  *directory = strip_name(abs_pattern);
  // The added %c receives the newline that match_file_name puts after each name.
  std::string format = strip_path(abs_pattern) + "%c";

  DIR *dir = opendir(directory->c_str());
  if (!dir) return false;
  struct dirent *entry;
  // readdir gives no useful order; the map sorts by number. Names with the same number, such as
  // img1.j2c and img01.j2c under %d, share one entry, and the one read last stays.
  while ((entry = readdir(dir)) != 0) {
    int64_t number;
    if (match_file_name(format, conversion, entry->d_name, &number)) (*files)[number] = entry->d_name;
  }
  closedir(dir);
  return true;
}

std::vector<std::string> FilePatternEssenceSource::ListFilePaths(const std::string &pattern) {
  std::vector<std::string> paths;
  char conversion = 0;
  std::string directory;
  std::map<int64_t, std::string> files;
  if (!CheckFileNamePattern(strip_path(pattern), &conversion) || !FindFiles(pattern, conversion, &directory, &files))
    return paths;
  for (const auto &file : files) paths.push_back(directory + "/" + file.second);
  return paths;
}

uint32_t FilePatternEssenceSource::Read(uint8_t *data, uint32_t size) {
  mErrno = 0;
  // The cast loses nothing, as a read never delivers more than size bytes.
  return (uint32_t)ReadOrSkip(data, size, 0);
}

bool FilePatternEssenceSource::SeekStart() {
  mErrno = 0;
  // An empty stream counts as rewound whatever the start offset is.
  if (mFiles.empty()) return true;

  mNextFile = mFiles.begin();
  mCurrentNumber = mNextFile->first;
  mCurrentFileName = mNextFile->second;
  ++mNextFile;
  mPosition = 0;
  mBufferOffset = 0;
  mFileBuffer.SetSize(0);

  // Fails when the files together are shorter than the start offset.
  return Skip(mStartOffset);
}

bool FilePatternEssenceSource::Skip(int64_t offset) {
  mErrno = 0;
  // A skip that reaches the end early returns false with mErrno still 0, and the position stays
  // where the skip stopped. A negative offset moves nothing and also returns false.
  return ReadOrSkip(0, 0, offset) == offset;
}

std::string FilePatternEssenceSource::GetStrError() const { return kiv_strerror(mErrno); }

// A null data pointer selects skipping by skip bytes; otherwise size bytes are copied. Returns the
// bytes passed, which are fewer at the end of the stream or on an error.
int64_t FilePatternEssenceSource::ReadOrSkip(uint8_t *data, uint32_t size, int64_t skip) {
  if (mFiles.empty() || (!data && skip <= 0)) return 0;

  int64_t remaining = data ? size : skip;
  int64_t done = 0;
  try {
    while (remaining > 0) {
      // Each pass finds one of three states: bytes left in the buffer, a buffer used up, or a
      // current file not yet loaded.
      if (mFileBuffer.GetSize() > 0 && mBufferOffset < mFileBuffer.GetSize()) {
        uint32_t count = (uint32_t)std::min<int64_t>(remaining, mFileBuffer.GetSize() - mBufferOffset);
        if (data) memcpy(data + done, mFileBuffer.GetBytes() + mBufferOffset, count);
        mBufferOffset += count;
        done += count;
        remaining -= count;
        mPosition += count;
      } else if (mFileBuffer.GetSize() > 0) {
        if (!NextFile()) break;
      } else {
        if (!data) {
          // Whole files are skipped without reading them
          int64_t file_size = get_file_size(GetCurrentFilePath());
          if (file_size == 0) break;
          // With files of 100 bytes, a skip of 250 passes two files by their size alone, then
          // loads the third and moves 50 bytes into it.
          if (file_size <= remaining) {
            done += file_size;
            remaining -= file_size;
            mPosition += file_size;
            if (!NextFile()) break;
            continue;
          }
        }
        if (!BufferFile() || mFileBuffer.GetSize() == 0) break;
      }
    }
  } catch (const KIVIOException &ex) {
    // The bytes handled before the failure are still returned; the caller learns of the error from
    // HaveError.
    mErrno = ex.GetErrno();
  }

  return done;
}

bool FilePatternEssenceSource::NextFile() {
  // With files 1 and 4, the numbers 2 and 3 replay file 1. The buffer is kept, so a loaded file is
  // replayed from memory; one skipped unread is looked up again under its unchanged name.
  if (mFillGaps && mNextFile != mFiles.end() && mCurrentNumber + 1 < mNextFile->first) {
    // A missing number repeats the previous file
    mCurrentNumber++;
    mBufferOffset = 0;
    return true;
  }
  if (mNextFile == mFiles.end()) return false;

  mCurrentNumber = mNextFile->first;
  mCurrentFileName = mNextFile->second;
  ++mNextFile;
  // The empty buffer makes ReadOrSkip load or measure the new file.
  mFileBuffer.SetSize(0);
  mBufferOffset = 0;
  return true;
}

bool FilePatternEssenceSource::BufferFile() {
  mFileBuffer.SetSize(0);
  mBufferOffset = 0;

  std::unique_ptr<FILE, FileCloser> file(fopen(GetCurrentFilePath().c_str(), "rb"));
  if (!file) {
    mErrno = errno;
    return false;
  }

  int64_t file_size;
  try {
    file_size = get_file_size(file.get());
  } catch (const KIVIOException &ex) {
    mErrno = ex.GetErrno();
    return false;
  }
  // The buffer's sizes and offsets are 32-bit.
  KIV_CHECK(file_size <= UINT32_MAX);

  mFileBuffer.Allocate((uint32_t)file_size);
  // The allocation leaves room past the size, so a file that grew since it was measured
  // ends with a short read or a full buffer
  while (mFileBuffer.GetSizeAvailable() > 0) {
    uint32_t count = std::min(FILE_READ_BLOCK_SIZE, mFileBuffer.GetSizeAvailable());
    size_t num_read = fread(mFileBuffer.GetBytesAvailable(), 1, count, file.get());
    mFileBuffer.IncrementSize((uint32_t)num_read);
    // A short count means either the end of the file or a failure, and ferror tells them apart.
    if (num_read < count) {
      if (ferror(file.get())) mErrno = errno;
      break;
    }
  }

  // Read and Skip clear mErrno on entry, so a value here comes from this load.
  return mErrno == 0;
}

std::string FilePatternEssenceSource::GetCurrentFilePath() const { return mDirectory + "/" + mCurrentFileName; }
