#ifndef MXF_ESSENCE_HELPER_H_
#define MXF_ESSENCE_HELPER_H_

#include "mxf/mxf_file.h"
#include "mxf/mxf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One essence element KLV. For writing, startFilePos is where the key was written; for reading,
   where the value starts. */
typedef struct {
  mxfKey key;
  uint8_t llen;
  int64_t startFilePos;
  uint64_t totalLen;
  int64_t currentFilePos;
} MXFEssenceElement;

/* Generic container essence element keys; byte 4 may be 01 or 02 */
int mxf_is_gc_essence_element(const mxfKey *key);

/* A track number packs item type, element count, element type and element number from the most
   significant byte down, as bytes 12 to 15 of an element key */
uint32_t mxf_get_track_number(const mxfKey *key);
uint8_t mxf_get_essence_element_item_type(uint32_t trackNum);
uint8_t mxf_get_essence_element_count(uint32_t trackNum);
uint8_t mxf_get_essence_element_type(uint32_t trackNum);
uint8_t mxf_get_essence_element_number(uint32_t trackNum);

/* Writing an element whose length is known at the end only: open with the length size that the
   final length needs, write the data, finalise to rewrite the length */
int mxf_open_essence_element_write(MXFFile *mxfFile, const mxfKey *key, uint8_t llen, uint64_t len,
                                   MXFEssenceElement **essenceElement);
int mxf_write_essence_element_data(MXFFile *mxfFile, MXFEssenceElement *essenceElement, const uint8_t *data,
                                   uint32_t len);
int mxf_finalize_essence_element_write(MXFFile *mxfFile, MXFEssenceElement *essenceElement);

/* Reading an element whose key and length the caller has read */
int mxf_open_essence_element_read(MXFFile *mxfFile, const mxfKey *key, uint8_t llen, uint64_t len,
                                  MXFEssenceElement **essenceElement);
/* Reads up to numRead bytes, never beyond the value; numReadOut is 0 once it is used up */
int mxf_read_essence_element_data(MXFFile *mxfFile, MXFEssenceElement *essenceElement, uint32_t numRead, uint8_t *data,
                                  uint32_t *numReadOut);

uint64_t mxf_get_essence_element_size(MXFEssenceElement *essenceElement);
void mxf_close_essence_element(MXFEssenceElement **essenceElement);

#ifdef __cplusplus
}
#endif

#endif
