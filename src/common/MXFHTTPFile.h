#ifndef KIV_MXF_HTTP_FILE_H_
#define KIV_MXF_HTTP_FILE_H_

#include <cstdint>
#include <string>

#include "mxf/mxf_file.h"

namespace kiv {

// This build has no HTTP access: URLs are recognised so that they can be refused clearly.
bool mxf_http_is_supported();
// True for names beginning with "http://" or "https://" (exact bytes).
bool mxf_http_is_url(const std::string &name);
// Never returns: throws KIVException "HTTP file access is not supported in this build".
MXFFile *mxf_http_file_open_read(const std::string &url, uint32_t min_read_size, bool disable_seek);

}  // namespace kiv

#endif
