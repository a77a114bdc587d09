/*
 * Tests and splits essence element keys, and moves an element's value between a file and memory
 * with a running byte count. Each open call allocates a record that the read, write and finalise
 * calls share, and closing frees only that record. The count advances with the transfers made here
 * and not with the file's own position, so data calls must follow one another with the file left
 * where the last one ended.
 */
#include "mxf/mxf_essence_helper.h"

#include <stdlib.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_item_values.h"

int mxf_is_gc_essence_element(const mxfKey *key) {
  // Octets 5 and 7 are not compared, so keys that differ only there give the same result.
  return key->octet0 == 0x06 && key->octet1 == 0x0e && key->octet2 == 0x2b && key->octet3 == 0x34 &&
         (key->octet4 == 0x01 || key->octet4 == 0x02) && key->octet6 == 0x01 && key->octet8 == 0x0d &&
         key->octet9 == 0x01 && key->octet10 == 0x03 && key->octet11 == 0x01;
}

uint32_t mxf_get_track_number(const mxfKey *key) {
  uint32_t trackNum;
  // Bytes 15 01 05 02 (hex) give 0x15010502: item type 0x15, count 1, type 5, number 2.
  mxf_get_uint32((const uint8_t *)key + 12, &trackNum);
  return trackNum;
}

uint8_t mxf_get_essence_element_item_type(uint32_t trackNum) { return (uint8_t)(trackNum >> 24); }

uint8_t mxf_get_essence_element_count(uint32_t trackNum) { return (uint8_t)(trackNum >> 16); }

uint8_t mxf_get_essence_element_type(uint32_t trackNum) { return (uint8_t)(trackNum >> 8); }

uint8_t mxf_get_essence_element_number(uint32_t trackNum) { return (uint8_t)trackNum; }

int mxf_open_essence_element_write(MXFFile *mxfFile, const mxfKey *key, uint8_t llen, uint64_t len,
                                   MXFEssenceElement **essenceElement) {
  MXFEssenceElement *newElement;
  int64_t filePos;

  MXF_MALLOC_OR_RETURN(newElement, MXFEssenceElement);
  newElement->key = *key;
  newElement->llen = llen;
  // The count starts at zero whatever len is; len only fills the length field until finalising.
  newElement->totalLen = 0;

  MXF_CHECK_FAIL((filePos = mxf_file_tell(mxfFile)) >= 0);
  MXF_CHECK_FAIL(mxf_write_k(mxfFile, key));
  // Fails when len does not fit: an llen of 4 leaves three bytes, at most 0xffffff.
  MXF_CHECK_FAIL(mxf_write_fixed_l(mxfFile, llen, len));
  newElement->startFilePos = filePos;
  newElement->currentFilePos = filePos + mxfKey_extlen + llen;

  *essenceElement = newElement;
  return 1;

fail:
  free(newElement);
  return 0;
}

int mxf_write_essence_element_data(MXFFile *mxfFile, MXFEssenceElement *essenceElement, const uint8_t *data,
                                   uint32_t len) {
  uint32_t numWritten = mxf_file_write(mxfFile, data, len);
  // Counted before the check, so a short write still adds the bytes reported as written.
  essenceElement->totalLen += numWritten;
  essenceElement->currentFilePos += numWritten;
  MXF_CHECK_RETURN(numWritten == len);
  return 1;
}

int mxf_finalize_essence_element_write(MXFFile *mxfFile, MXFEssenceElement *essenceElement) {
  int64_t filePos;
  MXF_CHECK_RETURN((filePos = mxf_file_tell(mxfFile)) >= 0);
  // Needs a backward seek, which a forward-only stream refuses. The same llen is used again, so
  // the value stays in place.
  MXF_CHECK_RETURN(mxf_file_seek(mxfFile, essenceElement->startFilePos + mxfKey_extlen, SEEK_SET));
  MXF_CHECK_RETURN(mxf_write_fixed_l(mxfFile, essenceElement->llen, essenceElement->totalLen));
  MXF_CHECK_RETURN(mxf_file_seek(mxfFile, filePos, SEEK_SET));
  return 1;
}

int mxf_open_essence_element_read(MXFFile *mxfFile, const mxfKey *key, uint8_t llen, uint64_t len,
                                  MXFEssenceElement **essenceElement) {
  MXFEssenceElement *newElement;
  int64_t filePos;

  MXF_CHECK_RETURN((filePos = mxf_file_tell(mxfFile)) >= 0);
  MXF_MALLOC_OR_RETURN(newElement, MXFEssenceElement);
  newElement->key = *key;
  newElement->llen = llen;
  newElement->totalLen = len;
  newElement->startFilePos = filePos;
  newElement->currentFilePos = filePos;

  *essenceElement = newElement;
  return 1;
}

int mxf_read_essence_element_data(MXFFile *mxfFile, MXFEssenceElement *essenceElement, uint32_t numRead, uint8_t *data,
                                  uint32_t *numReadOut) {
  uint64_t consumed = (uint64_t)(essenceElement->currentFilePos - essenceElement->startFilePos);
  // With 1000 bytes in total and 900 consumed, a request for 512 reads 100. The comparison keeps
  // the unsigned subtraction from wrapping.
  uint64_t remaining = (consumed < essenceElement->totalLen ? essenceElement->totalLen - consumed : 0);
  uint32_t actualLen = (remaining < numRead ? (uint32_t)remaining : numRead);
  uint32_t actualNumRead = 0;

  if (actualLen > 0) {
    actualNumRead = mxf_file_read(mxfFile, data, actualLen);
    essenceElement->currentFilePos += actualNumRead;
    // On a short read numReadOut is left unset.
    MXF_CHECK_RETURN(actualNumRead == actualLen);
  }
  *numReadOut = actualNumRead;
  return 1;
}

uint64_t mxf_get_essence_element_size(MXFEssenceElement *essenceElement) { return essenceElement->totalLen; }

void mxf_close_essence_element(MXFEssenceElement **essenceElement) {
  if (!*essenceElement) return;
  MXF_FREE(*essenceElement);
}
