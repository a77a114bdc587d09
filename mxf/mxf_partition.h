#ifndef MXF_PARTITION_H_
#define MXF_PARTITION_H_

#include "mxf/mxf_file.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest run-in that the header partition search skips */
#define MAX_RUNIN_LEN 65535

/* One partition pack. Offsets count from the end of the file's run-in. */
typedef struct {
  mxfKey key;
  uint16_t majorVersion;
  uint16_t minorVersion;
  uint32_t kagSize; /* 0, possible in a pack read from a file, aligns like 1 */
  uint64_t thisPartition;
  uint64_t previousPartition;
  uint64_t footerPartition;
  uint64_t headerByteCount;
  uint64_t indexByteCount;
  uint32_t indexSID;
  uint64_t bodyOffset;
  uint32_t bodySID;
  mxfUL operationalPattern;
  MXFList essenceContainers; /* owned mxfUL copies */

  int64_t headerMarkInPos; /* -1 when not marked */
  int64_t indexMarkInPos;

  /* Bytes of the pack as last written, or as read from a file; a rewrite in place must write
     exactly as many. 0 when not known. */
  uint64_t packSize;
} MXFPartition;

/* A file's partitions in file order; owns them. */
typedef MXFList MXFFilePartitions;

typedef struct {
  uint32_t bodySID;
  uint64_t thisPartition;
} MXFRIPEntry;

typedef struct {
  MXFList entries; /* owned MXFRIPEntry */
} MXFRIP;

/* Key tests */

int mxf_is_partition_pack(const mxfKey *key);
int mxf_is_header_partition_pack(const mxfKey *key);
int mxf_is_body_partition_pack(const mxfKey *key); /* generic stream partitions included */
int mxf_is_generic_stream_partition_pack(const mxfKey *key);
int mxf_is_footer_partition_pack(const mxfKey *key);
int mxf_partition_is_closed(const mxfKey *key);
int mxf_partition_is_complete(const mxfKey *key);
int mxf_partition_is_closed_and_complete(const mxfKey *key);

/* Fill with any registry version, and the primer pack */
int mxf_is_filler(const mxfKey *key);
int mxf_is_primer_pack(const mxfKey *key);

/* Partitions and partition lists */

int mxf_create_partition(MXFPartition **partition);
/* Copies version, KAG size, operational pattern and essence container labels only */
int mxf_create_from_partition(const MXFPartition *sourcePartition, MXFPartition **partition);
void mxf_free_partition(MXFPartition **partition);

void mxf_initialise_partition(MXFPartition *partition);
int mxf_initialise_with_partition(const MXFPartition *sourcePartition, MXFPartition *partition);
void mxf_clear_partition(MXFPartition *partition);

int mxf_append_partition_esscont_label(MXFPartition *partition, const mxfUL *label);

int mxf_create_file_partitions(MXFFilePartitions **partitions);
void mxf_free_file_partitions(MXFFilePartitions **partitions);
void mxf_initialise_file_partitions(MXFFilePartitions *partitions);
void mxf_clear_file_partitions(MXFFilePartitions *partitions);

/* The list takes ownership */
int mxf_append_partition(MXFFilePartitions *partitions, MXFPartition *partition);
int mxf_append_new_partition(MXFFilePartitions *partitions, MXFPartition **partition);
int mxf_append_new_from_partition(MXFFilePartitions *partitions, MXFPartition *sourcePartition,
                                  MXFPartition **partition);

/* Header metadata and index byte counts, measured between a start and an end mark */

int mxf_mark_header_start(MXFFile *mxfFile, MXFPartition *partition);
int mxf_mark_header_end(MXFFile *mxfFile, MXFPartition *partition);
int mxf_mark_index_start(MXFFile *mxfFile, MXFPartition *partition);
int mxf_mark_index_end(MXFFile *mxfFile, MXFPartition *partition);

/* Partition packs */

int mxf_write_partition(MXFFile *mxfFile, MXFPartition *partition);

/* Sets each pack's previous offset and, when the last pack is a footer, every footer offset */
int mxf_update_partitions_in_memory(MXFFilePartitions *partitions);
/* Writes every pack again at its own offset, then seeks to the end; a pack whose size changed
   since it was written or read is refused before anything of it is written */
int mxf_rewrite_partitions(MXFFile *mxfFile, MXFFilePartitions *partitions);
int mxf_update_partitions(MXFFile *mxfFile, MXFFilePartitions *partitions);

/* Reads the value of a pack whose key and length the caller has read */
int mxf_read_partition(MXFFile *mxfFile, const mxfKey *key, uint64_t len, MXFPartition **partition);

int mxf_read_header_pp_kl(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len);
/* Skips up to MAX_RUNIN_LEN bytes of run-in and records its length in the file */
int mxf_read_header_pp_kl_with_runin(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len);

/* Positions the file at the footer partition pack, searching back from the end */
int mxf_find_footer_partition(MXFFile *mxfFile);

int mxf_read_next_nonfiller_kl(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len);

/* KLV fill */

int mxf_fill_to_kag(MXFFile *mxfFile, MXFPartition *partition);
/* One fill of at least size bytes that ends on the partition's KAG grid */
int mxf_allocate_space_to_kag(MXFFile *mxfFile, MXFPartition *partition, uint32_t size);
/* One fill that ends exactly at the position */
int mxf_fill_to_position(MXFFile *mxfFile, uint64_t position);
/* One fill of exactly size bytes */
int mxf_allocate_space(MXFFile *mxfFile, uint32_t size);
int mxf_write_fill(MXFFile *mxfFile, uint32_t size);

/* Random index pack */

int mxf_write_rip(MXFFile *mxfFile, MXFFilePartitions *partitions);
/* Returns 0 without a message when the file ends without a random index pack */
int mxf_read_rip(MXFFile *mxfFile, MXFRIP *rip);
void mxf_clear_rip(MXFRIP *rip);

#ifdef __cplusplus
}
#endif

#endif
