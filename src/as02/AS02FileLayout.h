#ifndef KIV_AS02_AS02_FILE_LAYOUT_H_
#define KIV_AS02_AS02_FILE_LAYOUT_H_

#include <cstddef>
#include <cstdint>

#include "mxf/mxf_types.h"

namespace klvobj {
class File;
class HeaderMetadata;
class Partition;
}  // namespace klvobj

namespace kiv {

// The header partition that every file of a bundle starts with and rewrites at completion.

// Every fill written from now on, by any writer of the process, uses the version-2 fill key.
void use_compliant_fill_key();

// In a memory file left open: the open incomplete header partition (KLV lengths of 4 bytes at
// least, KAG 1) with the operational pattern and the essence container label (none when null),
// the header metadata and a fill item of reserve_min_bytes, whose end goes to
// header_metadata_end. The caller adds its partitions, then updates them and closes the memory file.
klvobj::Partition *start_header_partition(klvobj::File *file, const mxfUL &operational_pattern,
                                          const mxfUL *essence_container, klvobj::HeaderMetadata *header_metadata,
                                          uint32_t reserve_min_bytes, int64_t *header_metadata_end);

// After the footer, in a memory file over partitions 0 to last_partition left open: the closed
// complete header partition pack pointing to the footer and the header metadata filled to its
// first end, refused before it reaches the file when it outgrew that space. The caller rewrites the
// partitions after it, then updates them and closes the memory file.
void rewrite_header_partition(klvobj::File *file, klvobj::HeaderMetadata *header_metadata, int64_t header_metadata_end,
                              size_t last_partition);

}  // namespace kiv

#endif
