#ifndef MXF_HEADER_METADATA_INTERNAL_H_
#define MXF_HEADER_METADATA_INTERNAL_H_

/* Shared by the header metadata sources of the core library; not for its users. */

#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_logging.h"

/* A failed look-up by key: "'<expression>' for <kind> key '<key>' failed". */
#define MXF_LOG_KEY_CHECK_FAILED(cond_text, kind, key)                                                      \
  do {                                                                                                      \
    char keyStr_[48];                                                                                       \
    mxf_sprint_key(keyStr_, key);                                                                           \
    mxf_log_error("'%s' for " kind " key '%s' failed, in %s:%d\n", cond_text, keyStr_, __FILE__, __LINE__); \
  } while (0)

#define MXF_CHECK_ITEM_KEY_RETURN(cond, key)        \
  do {                                              \
    if (!(cond)) {                                  \
      MXF_LOG_KEY_CHECK_FAILED(#cond, "item", key); \
      return 0;                                     \
    }                                               \
  } while (0)

/* Items are made with room for a value of up to this many bytes after them, which a value that
   fits takes instead of a buffer of its own: most values are identifiers, numbers and short
   names, and a header metadata holds thousands of them. */
#define ITEM_INLINE_VALUE_LEN 32

uint8_t *item_inline_value(MXFMetadataItem *item);
/* Frees the value unless it lives in the item, and leaves the item without one. */
void release_item_value(MXFMetadataItem *item);

/* A set of that key with a null instance UID, no items and no header metadata. */
int create_empty_set(const mxfKey *key, MXFMetadataSet **set);

/* The item of that key in the set, created (and its key registered in the header metadata's
   primer pack) when the set has none. */
int get_or_create_set_item(MXFHeaderMetadata *headerMetadata, MXFMetadataSet *set, const mxfKey *itemKey,
                           MXFMetadataItem **item);

#endif
