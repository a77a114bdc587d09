#ifndef KIV_APPS_KIVWRAP_OUTPUT_FILES_H_
#define KIV_APPS_KIVWRAP_OUTPUT_FILES_H_

#include <string>
#include <vector>

#include "src/mxf_helper/MXFFileFactory.h"

namespace kiv {

// The files one kivwrap run writes: all named before the first is opened, compared with every
// file the run reads, and removed again when the run fails, so that a failed run neither
// destroys an input nor leaves a file that looks like a finished clip.
class OutputFiles {
 public:
  // A file the run will write; a directory it makes when missing (the AS-02 bundle and its media
  // directory, parents first).
  void AddFile(const std::string &name);
  void AddDirectory(const std::string &name);

  // Logs an error naming both files, and gives false, when a file to write is one of the files
  // read; run before anything is opened for writing.
  bool CheckAgainstReadFiles(const std::vector<std::string> &read_files) const;

  // Remembers which directories exist before the clip is opened: only the others are the run's.
  void NoteExistingDirectories();

  bool IsPlanned(const std::string &name) const;
  // The first file to write that is the process's standard output, or null.
  const std::string *FindStandardOutput() const;
  // The first file to write that is a pipe or a socket, or null: one that cannot be rewound.
  const std::string *FindPipe() const;
  // The file was opened for writing (created, or an older one truncated): it is the run's now.
  void SetWritten(const std::string &name);

  // After a failed run, with every output closed: removes the files written and then the
  // directories made, saying so. Only regular files are removed; a device such as /dev/null,
  // or a symbolic link, stays.
  void RemoveAfterFailure();
  // The same after a run that a signal stopped, each removal told with the signal; a run
  // stopped before it wrote anything says that it was interrupted.
  void RemoveAfterInterruption(int signal);

 private:
  void Remove(int signal);

  std::vector<std::string> mFiles;
  std::vector<std::string> mDirectories;
  std::vector<bool> mDirectoryExisted;
  std::vector<std::string> mWrittenFiles;
};

// True when the name is the file that standard output writes to (/dev/stdout, /proc/self/fd/1,
// or that file by any other name).
bool is_standard_output(const std::string &name);

// The default factory over the run's planned output files: a file that is not planned is
// refused, each file created is recorded, and a file that cannot be created is named with the
// system's reason.
class OutputFileFactory : public DefaultMXFFileFactory {
 public:
  explicit OutputFileFactory(OutputFiles *files) : mFiles(files) {}

  klvobj::File *OpenNew(std::string filename) override;

 private:
  OutputFiles *mFiles;
};

}  // namespace kiv

#endif
