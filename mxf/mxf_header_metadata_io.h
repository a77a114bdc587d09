#ifndef MXF_HEADER_METADATA_IO_H_
#define MXF_HEADER_METADATA_IO_H_

#include <stdint.h>

#include "mxf/mxf_file.h"
#include "mxf/mxf_header_metadata.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A caller's look at each set of a filtered read. Either callback may be NULL; a callback that
   returns 0 aborts the read. */
typedef struct {
  /* Called with the key and length of every KLV that is not fill, before its value is read;
     setting *skip skips the value. */
  int (*before_set_read)(void *privateData, MXFHeaderMetadata *headerMetadata, const mxfKey *key, uint8_t llen,
                         uint64_t len, int *skip);
  /* Called with every set read, before it is added; setting *skip discards it. */
  int (*after_set_read)(void *privateData, MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set, int *skip);
  void *privateData;
} MXFReadFilter;

/* The caller has read the key and length of the primer pack, the first KLV of the header
   metadata, and passes them with the partition's header byte count. The primer pack read
   replaces the header metadata's; the sets are added to those it holds. Sets whose keys the
   data model does not define are skipped, items of unknown tags are dropped with a warning,
   items outside their set's definition silently. A failed read leaves the sets read so far:
   callers discard the header metadata. */
int mxf_read_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, uint64_t headerByteCount,
                             const mxfKey *key, uint8_t llen, uint64_t len);
/* A NULL filter reads as above. */
int mxf_read_filtered_header_metadata(MXFFile *mxfFile, MXFReadFilter *filter, MXFHeaderMetadata *headerMetadata,
                                      uint64_t headerByteCount, const mxfKey *key, uint8_t llen, uint64_t len);

/* Reads the value of one set whose key and length were read. Returns 1 with the set, 2 when
   the data model has no definition for the key (the value is skipped and *set is NULL), 0 on
   failure. */
int mxf_read_and_return_set(MXFFile *mxfFile, const mxfKey *key, uint64_t len, MXFHeaderMetadata *headerMetadata,
                            int addToHeaderMetadata, MXFMetadataSet **set);
int mxf_read_set(MXFFile *mxfFile, const mxfKey *key, uint64_t len, MXFHeaderMetadata *headerMetadata,
                 int addToHeaderMetadata);
int mxf_read_item_tl(MXFFile *mxfFile, uint16_t *itemTag, uint16_t *itemLen);
int mxf_read_item(MXFFile *mxfFile, MXFMetadataItem *item, uint16_t len);

int mxf_write_header_primer_pack(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata);
/* The single Preface first, then the other sets in header order. */
int mxf_write_header_sets(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata);
int mxf_write_header_metadata(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata);
/* The set's length takes at least 4 bytes; a fixed space allocation is filled up with KLV fill. */
int mxf_write_set(MXFFile *mxfFile, MXFMetadataSet *set);
int mxf_write_item(MXFFile *mxfFile, MXFMetadataItem *item);

/* What mxf_write_set writes, fill included. */
uint64_t mxf_get_set_size(MXFFile *mxfFile, MXFMetadataSet *set);
/* The primer pack and every set, without fill between them. */
void mxf_get_header_metadata_size(MXFFile *mxfFile, MXFHeaderMetadata *headerMetadata, uint64_t *size);

#ifdef __cplusplus
}
#endif

#endif
