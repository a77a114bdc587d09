#ifndef MXF_AVID_HEADER_METADATA_H_
#define MXF_AVID_HEADER_METADATA_H_

#include <stddef.h>
#include <stdint.h>

#include "mxf/mxf_types.h"
#include "mxf/mxf_file.h"
#include "mxf/mxf_partition.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_header_metadata_io.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The root set written ahead of the meta-dictionary: it points to the MetaDictionary, the
   Preface and the object directory. */
typedef struct {
  mxfUUID id;
  int64_t directoryOffset; /* 0 until the directory is written */
  uint32_t formatVersion;  /* always 8 */
  mxfUUID metaDictionaryInstanceUID;
  mxfUUID prefaceInstanceUID;
} MXFAvidMetadataRoot;

/* One set of the object directory: its InstanceUID and the file position of its key. */
typedef struct {
  mxfUUID instanceUID;
  uint64_t offset;
  uint8_t flags;
} MXFAvidObjectReference;

/* The directory's entries in the order they were added, in an array it owns. */
typedef struct {
  MXFAvidObjectReference *entries;
  size_t count;
  size_t capacity;
} MXFAvidObjectDirectory;

/* The read filter of an Avid header: the meta-dictionary and dictionary filters, and the filter
   handed to the reader, which asks them in turn. */
typedef struct {
  MXFReadFilter metaDictFilter;
  MXFReadFilter dictFilter;
  MXFReadFilter filter;
} MXFAvidReadFilter;

/* Writes, from the current position: the primer pack, fill to the partition's KAG, the root
   set, the MetaDictionary and the meta-definition sets, the Preface and every other set, and
   the object directory; then rewrites the root set with the directory's position, so the file
   must be seekable. Leaves the file after the directory; fill after it and the header byte
   count are the caller's. Fails before writing anything unless the header metadata has exactly
   one MetaDictionary and one Preface. */
int mxf_avid_write_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, MXFPartition *headerPartition);

/* As mxf_read_filtered_header_metadata, skipping the meta-dictionary, the Dictionary and the
   definition object sets; DataDefinition sets are kept unless skipDataDefs is set. The root set
   and the object directory are skipped as sets the data model does not define. */
int mxf_avid_read_filtered_header_metadata(MXFFile *mxfFile, int skipDataDefs, MXFHeaderMetadata *headerMetadata,
                                           uint64_t headerByteCount, const mxfKey *key, uint8_t llen, uint64_t len);

#ifdef __cplusplus
}
#endif

#endif
