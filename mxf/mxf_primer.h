#ifndef MXF_PRIMER_H_
#define MXF_PRIMER_H_

#include <stdint.h>

#include "mxf/mxf_types.h"
#include "mxf/mxf_list.h"
#include "mxf/mxf_file.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint16_t localTag;
  mxfUID uid; /* the item key */
} MXFPrimerPackEntry;

/* Look-up tables by tag and by key over the entries; private to mxf_primer.cpp. */
typedef struct MXFPrimerPackIndex MXFPrimerPackIndex;

/* The local tag to item key table of one header metadata. Registration keeps one entry per key
   and one per tag; a pack read from a file may hold duplicates, and every look-up answers with
   the first matching entry in list order. */
typedef struct {
  uint16_t nextTag; /* the next dynamic tag to try, counting down from 0xffff */
  MXFList entries;  /* MXFPrimerPackEntry, registration or file order; owned */
  MXFPrimerPackIndex *index;
} MXFPrimerPack;

int mxf_create_primer_pack(MXFPrimerPack **primerPack);
void mxf_free_primer_pack(MXFPrimerPack **primerPack);

/* newTag 0 asks for a dynamic tag (0xffff downwards, never below 0x8000). A key registered
   before keeps its tag whatever newTag is. */
int mxf_register_primer_entry(MXFPrimerPack *primerPack, const mxfUID *itemKey, uint16_t newTag, uint16_t *assignedTag);
int mxf_create_item_tag(MXFPrimerPack *primerPack, uint16_t *tag);

/* Silent 0 when there is no entry. */
int mxf_get_item_key(MXFPrimerPack *primerPack, uint16_t localTag, mxfKey *key);
int mxf_get_item_tag(MXFPrimerPack *primerPack, const mxfKey *key, uint16_t *localTag);

/* Reads the value of a primer pack whose key and length (len) were read by the caller. The
   entries are read as 18 bytes whatever entry length the pack declares; bytes of the value
   beyond them are skipped, so the file ends up at the end of the value. */
int mxf_read_primer_pack(MXFFile *mxfFile, MXFPrimerPack **primerPack, uint64_t len);
int mxf_write_primer_pack(MXFFile *mxfFile, MXFPrimerPack *primerPack);
void mxf_get_primer_pack_size(MXFFile *mxfFile, MXFPrimerPack *primerPack, uint64_t *size);

#ifdef __cplusplus
}
#endif

#endif
