/*
 * Writes the start of an MXF file twice: first as an open, incomplete header with spare room
 * behind the metadata, then, once the footer exists, as a closed and complete one in the same
 * place. The end position reported by the first pass must be kept and given to the second, since
 * it fixes how much room the rewritten metadata may take.
 */
#include "src/as02/AS02FileLayout.h"

#include <cstring>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_partition.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "src/mxf_helper/HeaderMetadataHelper.h"
#include "src/writer_helper/WriterConstants.h"

namespace kiv {

namespace {

const uint8_t MIN_LLEN = 4;
// AS-02 aligns nothing, unlike the SDTI-CP kinds
const uint32_t AS02_KAG_SIZE = 1;

}  // namespace

// This overwrites a global of the MXF library, so it has to run before the first fill item that
// should carry the new key.
void use_compliant_fill_key() { memcpy(&g_KLVFill_key, &g_CompliantKLVFill_key, sizeof(g_KLVFill_key)); }

klvobj::Partition *start_header_partition(klvobj::File *file, const mxfUL &operational_pattern,
                                          const mxfUL *essence_container, klvobj::HeaderMetadata *header_metadata,
                                          uint32_t reserve_min_bytes, int64_t *header_metadata_end) {
  file->setMinLLen(MIN_LLEN);
  file->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);

  klvobj::Partition *header = file->createPartition();
  header->setKey(&g_OpenIncomplete_Header_pp_key);
  header->setVersion(1, 3);
  // Both stream identifiers are 0 because this partition carries metadata only, with no index
  // table or essence.
  header->setIndexSID(0);
  header->setBodySID(0);
  header->setKagSize(AS02_KAG_SIZE);
  header->setOperationalPattern(&operational_pattern);
  if (essence_container) header->addEssenceContainer(*essence_container);
  header->write(file);

  klvobj::KAGFillerWriter reserve_filler(header, reserve_min_bytes);
  header_metadata->write(file, header, &reserve_filler);
  *header_metadata_end = file->tell();
  return header;
}

void rewrite_header_partition(klvobj::File *file, klvobj::HeaderMetadata *header_metadata, int64_t header_metadata_end,
                              size_t last_partition) {
  // The footer must already be the last partition in the list, because its position goes into the
  // header pack below.
  const std::vector<klvobj::Partition *> &partitions = file->getPartitions();
  klvobj::Partition *header = partitions.front();
  klvobj::Partition *footer = partitions.back();

  file->seek(0, SEEK_SET);
  file->openMemoryFile(MEMORY_WRITE_CHUNK_SIZE);
  file->setMemoryPartitionIndexes(0, last_partition);

  header->setKey(&g_ClosedComplete_Header_pp_key);
  header->setFooterPartition(footer->getThisPartition());
  header->write(file);
  // Filling up to the old end keeps everything behind the header at its offset, so positions
  // already recorded in the file stay valid.
  ReservedSpaceFillerWriter reserved_filler(header_metadata_end);
  header_metadata->write(file, header, &reserved_filler);
}

}  // namespace kiv
