/*
 * Keeps account of what a run may write and what it has written, so that a failed run can be
 * undone. Names are planned first and compared with the inputs; OutputFileFactory then refuses a
 * name outside the plan and records each file it opens. Removal of files works from that record,
 * not from the plan, so a planned file that was never opened is left alone. Directories already
 * present must be noted before the clip makes its own.
 */
#include "apps/kivwrap/OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "objects/File.h"
#include "objects/MXFException.h"
#include "src/common/FileIdentity.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

void OutputFiles::AddFile(const string &name) { mFiles.push_back(name); }

void OutputFiles::AddDirectory(const string &name) {
  mDirectories.push_back(name);
  // Kept in step with mDirectories by index. True until NoteExistingDirectories has looked, so a
  // directory that was not checked is not removed.
  mDirectoryExisted.push_back(true);
}

bool OutputFiles::CheckAgainstReadFiles(const vector<string> &read_files) const {
  vector<FileIdentity> read_identities;
  for (const string &name : read_files) read_identities.emplace_back(name);
  for (const string &name : mFiles) {
    FileIdentity output(name);
    for (const FileIdentity &input : read_identities) {
      if (output.IsSameFile(input)) {
        log_error("Output file '%s' is the input file '%s'; nothing was written\n", name.c_str(),
                  input.GetName().c_str());
        return false;
      }
    }
  }
  return true;
}

void OutputFiles::NoteExistingDirectories() {
  for (size_t i = 0; i < mDirectories.size(); i++) mDirectoryExisted[i] = check_is_dir(mDirectories[i]);
}

bool OutputFiles::IsPlanned(const string &name) const {
  string path = get_normalised_abs_path(name);
  return any_of(mFiles.begin(), mFiles.end(),
                [&path](const string &file) { return get_normalised_abs_path(file) == path; });
}

const string *OutputFiles::FindStandardOutput() const {
  for (const string &name : mFiles) {
    if (is_standard_output(name)) return &name;
  }
  return nullptr;
}

const string *OutputFiles::FindPipe() const {
  for (const string &name : mFiles) {
    struct stat info;
    // stat follows a symbolic link, so a link to a pipe counts; a name that does not exist yet is
    // passed over.
    if (stat(name.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) return &name;
  }
  return nullptr;
}

void OutputFiles::SetWritten(const string &name) {
  if (find(mWrittenFiles.begin(), mWrittenFiles.end(), name) == mWrittenFiles.end()) mWrittenFiles.push_back(name);
}

void OutputFiles::RemoveAfterFailure() { Remove(0); }

void OutputFiles::RemoveAfterInterruption(int signal) { Remove(signal); }

void OutputFiles::Remove(int signal) {
  bool removed = false;
  // what is said of each removal: a signal's run names it, a failed run says what kind it was
  auto note_removed = [&](const char *failure_words, const string &name) {
    removed = true;
    if (signal != 0)
      log_error("Interrupted (signal %d); removed the incomplete output '%s'\n", signal, name.c_str());
    else
      log_warn("Removed the incomplete %s '%s'\n", failure_words, name.c_str());
  };
  for (const string &name : mWrittenFiles) {
    struct stat info;
    // lstat looks at the link itself; stat would report the file it points to, and the link would
    // pass for a regular file.
    if (lstat(name.c_str(), &info) != 0) continue;  // never made, or gone already
    if (S_ISLNK(info.st_mode)) {
      log_warn("The incomplete output file '%s' is a symbolic link and is left in place\n", name.c_str());
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    if (remove(name.c_str()) == 0)
      note_removed("output file", name);
    else
      log_error("Failed to remove the incomplete output file '%s': %s\n", name.c_str(), strerror(errno));
  }
  mWrittenFiles.clear();
  // the media directory before the bundle directory that holds it
  for (size_t i = mDirectories.size(); i-- > 0;) {
    // With two directories i runs 1, then 0. rmdir takes only an empty directory, which is why the
    // files went first and why a directory holding anything else stays, with an error logged.
    if (mDirectoryExisted[i] || !check_is_dir(mDirectories[i])) continue;
    if (rmdir(mDirectories[i].c_str()) == 0)
      note_removed("bundle directory", mDirectories[i]);
    else
      log_error("Failed to remove the incomplete bundle directory '%s': %s\n", mDirectories[i].c_str(),
                strerror(errno));
  }
  if (signal != 0 && !removed) log_error("Interrupted (signal %d)\n", signal);
}

bool kiv::is_standard_output(const string &name) {
  struct stat output, standard_output;
  // Device and inode together identify a file whatever its name; a closed standard output or a
  // missing file gives false.
  return !name.empty() && fstat(STDOUT_FILENO, &standard_output) == 0 && stat(name.c_str(), &output) == 0 &&
         output.st_dev == standard_output.st_dev && output.st_ino == standard_output.st_ino;
}

klvobj::File *OutputFileFactory::OpenNew(string filename) {
  // every file opened here was compared with the inputs before the first one was
  KIV_CHECK(mFiles->IsPlanned(filename));
  klvobj::File *file;
  try {
    file = DefaultMXFFileFactory::OpenNew(filename);
  } catch (const klvobj::MXFException &) {
    // Copied first, since logging may change errno.
    int error = errno;
    log_error("Failed to open output file '%s' for writing: %s\n", filename.c_str(), strerror(error));
    throw LoggedFailure();
  }
  // Recorded only once the open has succeeded, so an older file that could not be opened is not
  // removed after the failure.
  mFiles->SetWritten(filename);
  return file;
}
