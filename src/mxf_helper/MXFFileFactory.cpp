/*
 * Opens MXF files and picks the source from the filename alone: creating and modifying refuse HTTP
 * URLs, while reading also takes a URL or, for an empty name, standard input.
 */
#include "src/mxf_helper/MXFFileFactory.h"

#include "mxf/mxf_file.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/MXFHTTPFile.h"

using namespace kiv;

// The core file is closed when the wrapper cannot be made.
static klvobj::File *wrap_core_file(MXFFile *mxf_file) {
  try {
    return new klvobj::File(mxf_file);
  } catch (...) {
    // Allocation and the constructor can both throw, and then no wrapper exists to close the file.
    // The rethrow passes the original exception on.
    mxf_file_close(&mxf_file);
    throw;
  }
}

klvobj::File *DefaultMXFFileFactory::OpenNew(std::string filename) {
  if (mxf_http_is_url(filename)) KIV_THROW("HTTP file access is not supported for writing new files");
  return klvobj::File::openNew(filename);
}

klvobj::File *DefaultMXFFileFactory::OpenRead(std::string filename) {
  if (filename.empty()) {
    MXFFile *mxf_file = nullptr;
    KIV_CHECK(mxf_stdin_wrap_read(&mxf_file));
    return wrap_core_file(mxf_file);
  }
  if (mxf_http_is_url(filename)) return wrap_core_file(mxf_http_file_open_read(filename, 1048576, true));
  return klvobj::File::openRead(filename);
}

klvobj::File *DefaultMXFFileFactory::OpenModify(std::string filename) {
  if (mxf_http_is_url(filename)) KIV_THROW("HTTP file access is not supported for modifying files");
  return klvobj::File::openModify(filename);
}
