/*
 * Stubs out HTTP access: URLs can be told from file names, but opening one throws.
 */
#include "src/common/MXFHTTPFile.h"

#include "src/common/KIVException.h"

namespace kiv {

bool mxf_http_is_supported() { return false; }

bool mxf_http_is_url(const std::string &name) {
  // compare stops at the name's end, so a shorter or empty name is simply unequal.
  return name.compare(0, 7, "http://") == 0 || name.compare(0, 8, "https://") == 0;
}

MXFFile *mxf_http_file_open_read(const std::string &url, uint32_t min_read_size, bool disable_seek) {
  (void)url;
  (void)min_read_size;
  (void)disable_seek;
  KIV_THROW("HTTP file access is not supported in this build");
}

}  // namespace kiv
