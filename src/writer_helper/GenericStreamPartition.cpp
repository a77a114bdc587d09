/*
 * Writes the partition pack at once, so key and stream ids are set first; the returned partition
 * lets the caller finish it after the data.
 */
#include "src/writer_helper/GenericStreamPartition.h"

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/Partition.h"

namespace kiv {

klvobj::Partition *start_generic_stream_partition(klvobj::File *mxf_file, uint32_t stream_id) {
  klvobj::Partition *partition = mxf_file->createPartition();
  partition->setKey(&g_GenericStream_pp_key);
  partition->setIndexSID(0);
  partition->setBodySID(stream_id);
  partition->write(mxf_file);
  return partition;
}

}  // namespace kiv
