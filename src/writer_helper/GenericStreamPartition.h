#ifndef KIV_WRITER_HELPER_GENERIC_STREAM_PARTITION_H_
#define KIV_WRITER_HELPER_GENERIC_STREAM_PARTITION_H_

#include <cstdint>

namespace klvobj {
class File;
class Partition;
}  // namespace klvobj

namespace kiv {

// Writes the pack of a generic stream partition that holds the stream: no index, the stream id as
// its body SID. The caller writes the stream's data and fills the partition to its KAG.
klvobj::Partition *start_generic_stream_partition(klvobj::File *mxf_file, uint32_t stream_id);

}  // namespace kiv

#endif
