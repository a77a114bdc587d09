/*
 * Reads and writes the partition packs, fill items and random index pack of an MXF file. One field
 * table drives both the encoding and the decoding of a pack. Writing a pack stores its own offset
 * and size in the MXFPartition, and the later steps build on these: the previous and footer
 * offsets are derived from the stored offsets, the packs are rewritten in place, and the random
 * index pack lists them. So packs are written or read first, linked in memory next and rewritten
 * last. Partition offsets leave out the run-in, whereas seeks and mxf_fill_to_position use raw
 * file positions. Functions that can fail return 0 on failure, and list elements are owned by
 * their list.
 */
#include "mxf/mxf_partition.h"

#include <inttypes.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "mxf/mxf_check.h"
#include "mxf/mxf_item_values.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

namespace {

/* Bytes of a pack value up to the labels: the fixed fields and the label batch header */
const uint32_t PACK_FIXED_LEN = 88;
/* Bytes shared by every partition pack key; byte 13 is the kind, byte 14 the status */
const size_t PP_PREFIX_LEN = 13;
/* A run-in never holds these first bytes of a partition pack key */
const size_t RUNIN_KEY_PREFIX_LEN = 11;

// The footer search covers at most 250 blocks of 32768 bytes, that is the last 8,192,000 bytes of
// a file.
const uint32_t FOOTER_BLOCK_SIZE = 32768;
const uint32_t FOOTER_MAX_BLOCKS = 250;
/* Bytes of the previous block kept behind the next one, for a key prefix that straddles them */
const uint32_t FOOTER_BLOCK_OVERLAP = 15;

const uint8_t *bytes(const mxfKey *key) { return &key->octet0; }

// The header key merely supplies the 13 shared bytes; the kind and status bytes are left to the
// caller, so body and footer keys match too.
int has_pp_prefix(const mxfKey *key) {
  return mxf_equals_key_prefix(key, &g_OpenIncomplete_Header_pp_key, PP_PREFIX_LEN);
}

// Kind 02 is a header, 03 a body and 04 a footer partition. Other pack keys can share the 13-byte
// prefix, so the range test is needed as well.
int pp_kind_in_range(const mxfKey *key) { return has_pp_prefix(key) && key->octet13 >= 0x02 && key->octet13 <= 0x04; }

/* The pack value before the labels, one row per field: where it stands, its size and the
   MXFPartition member that holds it. The writer and the reader both walk it. */
struct PackField {
  uint32_t offset;
  uint32_t size;
  size_t member;
};

// The size is taken from the struct member, so a changed member type shifts the sums in
// pack_fields_are_contiguous and stops the build instead of changing the file layout.
#define PACK_FIELD(offset, field) \
  { offset, sizeof(MXFPartition::field), offsetof(MXFPartition, field) }

// Rows must stay in file order without gaps, since the check below adds up the sizes as it goes.
// The sizes also choose the conversion: 2, 4 and 8 are integers, while the 16-byte label is copied
// as raw bytes.
constexpr PackField PACK_FIELDS[] = {
    PACK_FIELD(0, majorVersion),     PACK_FIELD(2, minorVersion),       PACK_FIELD(4, kagSize),
    PACK_FIELD(8, thisPartition),    PACK_FIELD(16, previousPartition), PACK_FIELD(24, footerPartition),
    PACK_FIELD(32, headerByteCount), PACK_FIELD(40, indexByteCount),    PACK_FIELD(48, indexSID),
    PACK_FIELD(52, bodyOffset),      PACK_FIELD(60, bodySID),           PACK_FIELD(64, operationalPattern),
};

/* The label batch header follows the fields: the label count, then the label length */
const uint32_t PACK_LABEL_COUNT_OFFSET = 80;
const uint32_t PACK_LABEL_LEN_OFFSET = 84;

// Evaluated at compile time. Each row must start where the one before it ended: bodyOffset at 52
// with 8 bytes leads to bodySID at 60, and the label at 64 with 16 bytes ends at 80, where the
// label count begins.
constexpr bool pack_fields_are_contiguous() {
  uint32_t next = 0;
  for (const PackField &field : PACK_FIELDS) {
    if (field.offset != next) return false;
    next += field.size;
  }
  return next == PACK_LABEL_COUNT_OFFSET && PACK_LABEL_LEN_OFFSET + 4 == PACK_FIXED_LEN;
}
static_assert(pack_fields_are_contiguous(), "pack fields overlap or leave a gap");

// Fills bytes 0 to 79 of value; the label count and label length are left to the caller. Members
// are reached by byte offset, so each goes through memcpy into a local of its own width before it
// is converted to the byte order of the file.
void encode_pack_fields(const MXFPartition *partition, uint8_t *value) {
  for (const PackField &field : PACK_FIELDS) {
    const uint8_t *member = reinterpret_cast<const uint8_t *>(partition) + field.member;
    uint8_t *dest = &value[field.offset];
    uint16_t v16;
    uint32_t v32;
    uint64_t v64;
    switch (field.size) {
      case 2:
        memcpy(&v16, member, 2);
        mxf_set_uint16(v16, dest);
        break;
      case 4:
        memcpy(&v32, member, 4);
        mxf_set_uint32(v32, dest);
        break;
      case 8:
        memcpy(&v64, member, 8);
        mxf_set_uint64(v64, dest);
        break;
      default: /* the operational pattern label, as it stands */
        memcpy(dest, member, field.size);
        break;
    }
  }
}

// The reverse of encode_pack_fields, from the same rows. It sets just the members in the table, so
// the key, labels, marks and packSize keep what they had.
void decode_pack_fields(const uint8_t *value, MXFPartition *partition) {
  for (const PackField &field : PACK_FIELDS) {
    uint8_t *member = reinterpret_cast<uint8_t *>(partition) + field.member;
    const uint8_t *src = &value[field.offset];
    uint16_t v16;
    uint32_t v32;
    uint64_t v64;
    switch (field.size) {
      case 2:
        mxf_get_uint16(src, &v16);
        memcpy(member, &v16, 2);
        break;
      case 4:
        mxf_get_uint32(src, &v32);
        memcpy(member, &v32, 4);
        break;
      case 8:
        mxf_get_uint64(src, &v64);
        memcpy(member, &v64, 8);
        break;
      default:
        memcpy(member, src, field.size);
        break;
    }
  }
}

// With two labels of 16 bytes the value takes 88 + 2 * 16 = 120 bytes. The product is formed in 64
// bits so that a long label list can't wrap it.
uint64_t pack_value_len(const MXFPartition *partition) {
  return PACK_FIXED_LEN + (uint64_t)mxfUL_extlen * partition->essenceContainers.len;
}

/* Key, length and value of the pack as mxf_write_partition writes it in this file */
uint64_t pack_size(MXFFile *mxfFile, const MXFPartition *partition) {
  // The size of the length field depends on the file's settings, hence the mxfFile argument. A
  // 120-byte value with a 4-byte length gives 16 + 4 + 120 = 140.
  uint64_t len = pack_value_len(partition);
  return mxfKey_extlen + mxf_get_llen(mxfFile, len) + len;
}

// Adapter for the list's free callback, which passes the element itself while mxf_free_partition
// wants the address of a pointer. The local copy serves as that pointer.
void free_partition_in_list(void *data) {
  MXFPartition *partition = (MXFPartition *)data;
  mxf_free_partition(&partition);
}

// Appends to the labels already there. A failure part way leaves the labels copied so far in the
// destination, which the caller has to clear.
int copy_labels(const MXFPartition *sourcePartition, MXFPartition *partition) {
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &sourcePartition->essenceContainers);
  while (mxf_next_list_iter_element(&iter))
    MXF_CHECK_RETURN(mxf_append_partition_esscont_label(partition, (const mxfUL *)mxf_get_iter_element(&iter)));
  return 1;
}

/* The file position counted from the end of the run-in, the origin of partition offsets */
int get_partition_relative_pos(MXFFile *mxfFile, int64_t *pos) {
  int64_t filePos = mxf_file_tell(mxfFile);
  // The run-in length is cast to a signed type so that a negative position, from a failed tell, is
  // refused here as well.
  MXF_CHECK_RETURN(filePos >= (int64_t)mxf_get_runin_len(mxfFile));
  *pos = filePos - mxf_get_runin_len(mxfFile);
  return 1;
}

/* One fill KLV of 16 + valueLen bytes whose length field takes exactly llen bytes */
int write_fill_kl(MXFFile *mxfFile, uint8_t llen, uint64_t fillLen) {
  MXF_CHECK_RETURN(mxf_write_k(mxfFile, &g_KLVFill_key));
  // The caller has already counted llen bytes in the total, so the length must be written with
  // that exact size; a shorter encoding would end the fill before its intended position. fillLen
  // counts the value bytes alone.
  MXF_CHECK_RETURN(mxf_write_fixed_l(mxfFile, llen, fillLen));
  MXF_CHECK_RETURN(mxf_write_zeros(mxfFile, fillLen));
  return 1;
}

/* The bytes that a pack read from a file takes there, from its key at its own offset to the end
   of its value: a rewrite in place must write as many. 0 (not checked) when the pack does not lie
   where its offset says or the position is unknown. */
uint64_t read_pack_size(MXFFile *mxfFile, const MXFPartition *partition, int64_t valueStart, uint64_t len) {
  // This bound keeps the sum on the next line within the range of a signed file position.
  if (valueStart < 0 || partition->thisPartition > (uint64_t)INT64_MAX - mxf_get_runin_len(mxfFile)) return 0;
  uint64_t packStart = partition->thisPartition + mxf_get_runin_len(mxfFile);
  // The subtraction wraps when the value starts before the pack's own offset; the next line tests
  // for that first, so a wrapped result isn't used.
  uint64_t klLen = (uint64_t)valueStart - packStart;
  // Between the pack start and its value lie a 16-byte key and a length field of 1 to 9 bytes, so
  // 17 to 25 bytes. For a pack at 0 whose value starts at 20 and has 120 bytes, the result is 20 +
  // 120 = 140.
  if ((uint64_t)valueStart < packStart || klLen < mxfKey_extlen + 1 || klLen > mxfKey_extlen + 9) return 0;
  return klLen + len;
}

// Stores the raw file position. The run-in needs no correction because mark_end takes the
// difference of two such positions.
int mark_start(MXFFile *mxfFile, int64_t *markInPos) {
  int64_t filePos;
  MXF_CHECK_RETURN((filePos = mxf_file_tell(mxfFile)) >= 0);
  *markInPos = filePos;
  return 1;
}

// Needs an earlier mark_start on the same mark: -1 fails the first check. Resetting the mark on
// success means that a second end without a new start fails too. Marks at 1000 and 5096 give a
// count of 4096.
int mark_end(MXFFile *mxfFile, int64_t *markInPos, uint64_t *byteCount) {
  int64_t filePos;
  MXF_CHECK_RETURN(*markInPos >= 0);
  MXF_CHECK_RETURN((filePos = mxf_file_tell(mxfFile)) >= 0);
  MXF_CHECK_RETURN(filePos >= *markInPos);
  *byteCount = (uint64_t)(filePos - *markInPos);
  *markInPos = -1;
  return 1;
}

}  // namespace

int mxf_is_partition_pack(const mxfKey *key) { return pp_kind_in_range(key); }

int mxf_is_header_partition_pack(const mxfKey *key) { return has_pp_prefix(key) && key->octet13 == 0x02; }

int mxf_is_body_partition_pack(const mxfKey *key) { return has_pp_prefix(key) && key->octet13 == 0x03; }

// A generic stream partition is a body partition with status 11, so mxf_is_body_partition_pack
// accepts it as well; test for this kind first where the two need different handling.
int mxf_is_generic_stream_partition_pack(const mxfKey *key) {
  return has_pp_prefix(key) && key->octet13 == 0x03 && key->octet14 == 0x11;
}

int mxf_is_footer_partition_pack(const mxfKey *key) { return has_pp_prefix(key) && key->octet13 == 0x04; }

// Status 02 is closed and incomplete, 03 open and complete, 04 closed and complete. Status 11 of a
// generic stream partition counts as neither closed nor complete.
int mxf_partition_is_closed(const mxfKey *key) {
  return pp_kind_in_range(key) && (key->octet14 == 0x02 || key->octet14 == 0x04);
}

int mxf_partition_is_complete(const mxfKey *key) {
  return pp_kind_in_range(key) && (key->octet14 == 0x03 || key->octet14 == 0x04);
}

int mxf_partition_is_closed_and_complete(const mxfKey *key) { return pp_kind_in_range(key) && key->octet14 == 0x04; }

int mxf_is_filler(const mxfKey *key) { return mxf_equals_key_mod_regver(key, &g_KLVFill_key); }

int mxf_is_primer_pack(const mxfKey *key) { return mxf_equals_key(key, &g_PrimerPack_key); }

// The output pointer is set once the partition is ready, so a failed allocation leaves the
// caller's pointer as it was. The caller owns the result until it is appended to a list.
int mxf_create_partition(MXFPartition **partition) {
  MXFPartition *newPartition;
  MXF_MALLOC_OR_RETURN(newPartition, MXFPartition);
  mxf_initialise_partition(newPartition);
  *partition = newPartition;
  return 1;
}

int mxf_create_from_partition(const MXFPartition *sourcePartition, MXFPartition **partition) {
  MXFPartition *newPartition;
  MXF_MALLOC_OR_RETURN(newPartition, MXFPartition);
  // On failure the label list has already been cleared when mxf_free_partition clears it again, so
  // mxf_clear_list has to accept an emptied list.
  MXF_CHECK_FAIL(mxf_initialise_with_partition(sourcePartition, newPartition));
  *partition = newPartition;
  return 1;

fail:
  mxf_free_partition(&newPartition);
  return 0;
}

// Accepts a pointer that holds null, but not a null argument. The labels are released first
// because their list lives inside the struct.
void mxf_free_partition(MXFPartition **partition) {
  if (!*partition) return;
  mxf_clear_partition(*partition);
  MXF_FREE(*partition);
}

// Overwrites the whole struct without releasing anything, so a partition that already holds labels
// must be cleared first. A packSize of 0 turns off the size check in mxf_rewrite_partitions.
void mxf_initialise_partition(MXFPartition *partition) {
  memset(partition, 0, sizeof(*partition));
  partition->majorVersion = 0x0001;
  partition->minorVersion = 0x0002;
  partition->kagSize = 1;
  // Zero is a valid file position, so the unmarked state needs a negative value.
  partition->headerMarkInPos = -1;
  partition->indexMarkInPos = -1;
  mxf_initialise_list(&partition->essenceContainers, free);
}

// The key, offsets, SIDs and byte counts keep their initial values, so the caller has to set the
// key before writing. Source and destination must be different objects, because the destination is
// wiped before the source is read.
int mxf_initialise_with_partition(const MXFPartition *sourcePartition, MXFPartition *partition) {
  mxf_initialise_partition(partition);
  partition->majorVersion = sourcePartition->majorVersion;
  partition->minorVersion = sourcePartition->minorVersion;
  partition->kagSize = sourcePartition->kagSize;
  partition->operationalPattern = sourcePartition->operationalPattern;
  MXF_CHECK_FAIL(copy_labels(sourcePartition, partition));
  return 1;

fail:
  mxf_clear_partition(partition);
  return 0;
}

void mxf_clear_partition(MXFPartition *partition) {
  if (!partition) return;
  mxf_clear_list(&partition->essenceContainers);
}

// Stores a heap copy, which the list releases with free. Duplicates aren't filtered out: a label
// appended twice is written twice and counted twice.
int mxf_append_partition_esscont_label(MXFPartition *partition, const mxfUL *label) {
  mxfUL *newLabel;
  MXF_MALLOC_OR_RETURN(newLabel, mxfUL);
  *newLabel = *label;
  MXF_CHECK_FAIL(mxf_append_list_element(&partition->essenceContainers, newLabel));
  return 1;

fail:
  // The append failed, so the list didn't take the copy and it is still owned here.
  free(newLabel);
  return 0;
}

// The callback ties the lifetime of the partitions to the list: freeing or clearing it releases
// every partition with its labels, and pointers handed out earlier become invalid.
int mxf_create_file_partitions(MXFFilePartitions **partitions) {
  return mxf_create_list(partitions, free_partition_in_list);
}

void mxf_free_file_partitions(MXFFilePartitions **partitions) { mxf_free_list(partitions); }

void mxf_initialise_file_partitions(MXFFilePartitions *partitions) {
  mxf_initialise_list(partitions, free_partition_in_list);
}

void mxf_clear_file_partitions(MXFFilePartitions *partitions) { mxf_clear_list(partitions); }

// Append in file order, as the links between packs and the random index pack follow the list
// order. When this fails the partition still belongs to the caller.
int mxf_append_partition(MXFFilePartitions *partitions, MXFPartition *partition) {
  return mxf_append_list_element(partitions, partition);
}

// The pointer given back is borrowed from the list; the caller must not free it.
int mxf_append_new_partition(MXFFilePartitions *partitions, MXFPartition **partition) {
  MXFPartition *newPartition;
  MXF_CHECK_RETURN(mxf_create_partition(&newPartition));
  MXF_CHECK_FAIL(mxf_append_partition(partitions, newPartition));
  *partition = newPartition;
  return 1;

fail:
  mxf_free_partition(&newPartition);
  return 0;
}

// As with mxf_append_new_partition, the list owns the result. The source is copied, labels
// included, and needn't be in the list itself.
int mxf_append_new_from_partition(MXFFilePartitions *partitions, MXFPartition *sourcePartition,
                                  MXFPartition **partition) {
  MXFPartition *newPartition;
  MXF_CHECK_RETURN(mxf_create_from_partition(sourcePartition, &newPartition));
  MXF_CHECK_FAIL(mxf_append_partition(partitions, newPartition));
  *partition = newPartition;
  return 1;

fail:
  mxf_free_partition(&newPartition);
  return 0;
}

// Call at the first byte to be counted and mxf_mark_header_end after the last one. The count
// reaches the file when the pack is written again, since the pack stands before the bytes that it
// counts.
int mxf_mark_header_start(MXFFile *mxfFile, MXFPartition *partition) {
  return mark_start(mxfFile, &partition->headerMarkInPos);
}

int mxf_mark_header_end(MXFFile *mxfFile, MXFPartition *partition) {
  return mark_end(mxfFile, &partition->headerMarkInPos, &partition->headerByteCount);
}

int mxf_mark_index_start(MXFFile *mxfFile, MXFPartition *partition) {
  return mark_start(mxfFile, &partition->indexMarkInPos);
}

int mxf_mark_index_end(MXFFile *mxfFile, MXFPartition *partition) {
  return mark_end(mxfFile, &partition->indexMarkInPos, &partition->indexByteCount);
}

// Writes the pack at the current position, which then becomes the partition's offset. The offset
// must be set before the fields are encoded, as it is one of them.
int mxf_write_partition(MXFFile *mxfFile, MXFPartition *partition) {
  int64_t relPos;
  MXF_CHECK_RETURN(get_partition_relative_pos(mxfFile, &relPos));
  partition->thisPartition = (uint64_t)relPos;
  // A footer names itself as the footer partition, so its own pack is right in this respect on the
  // first write. Earlier packs get the offset from mxf_update_partitions_in_memory.
  if (mxf_is_footer_partition_pack(&partition->key)) partition->footerPartition = partition->thisPartition;

  size_t numLabels = mxf_get_list_length(&partition->essenceContainers);
  // The label count has just 32 bits in the pack.
  MXF_CHECK_RETURN(numLabels <= UINT32_MAX);
  uint64_t len = pack_value_len(partition);

  uint8_t value[PACK_FIXED_LEN];
  // The table covers bytes 0 to 79 and the next two calls bytes 80 to 87, so the whole buffer is
  // set before it is written. The label length is written even when there are no labels.
  encode_pack_fields(partition, value);
  mxf_set_uint32((uint32_t)numLabels, &value[PACK_LABEL_COUNT_OFFSET]);
  mxf_set_uint32(mxfUL_extlen, &value[PACK_LABEL_LEN_OFFSET]);

  MXF_CHECK_RETURN(mxf_write_kl(mxfFile, &partition->key, len));
  MXF_CHECK_RETURN(mxf_file_write(mxfFile, value, PACK_FIXED_LEN) == PACK_FIXED_LEN);
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, &partition->essenceContainers);
  while (mxf_next_list_iter_element(&iter))
    MXF_CHECK_RETURN(mxf_write_ul(mxfFile, (const mxfUL *)mxf_get_iter_element(&iter)));

  // Recorded after the last label is out, so a write that fails part way leaves the previous size
  // in place.
  partition->packSize = pack_size(mxfFile, partition);
  return 1;
}

// Relies on thisPartition, so each pack must have been written or read before. Packs at 0, 1000
// and 5000, the last a footer, get previous offsets 0 and 1000 for the second and third, and
// footer offset 5000 for all three. The first pack's previous offset isn't touched, and an empty
// list succeeds.
int mxf_update_partitions_in_memory(MXFFilePartitions *partitions) {
  MXFPartition *footer = (MXFPartition *)mxf_get_last_list_element(partitions);
  if (!footer) return 1;
  // Without a footer at the end of the list, the footer offsets stay as they are.
  if (!mxf_is_footer_partition_pack(&footer->key)) footer = nullptr;

  MXFPartition *previous = nullptr;
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, partitions);
  while (mxf_next_list_iter_element(&iter)) {
    MXFPartition *partition = (MXFPartition *)mxf_get_iter_element(&iter);
    if (previous) partition->previousPartition = previous->thisPartition;
    if (footer) partition->footerPartition = footer->thisPartition;
    previous = partition;
  }
  return 1;
}

int mxf_rewrite_partitions(MXFFile *mxfFile, MXFFilePartitions *partitions) {
  uint16_t runinLen = mxf_get_runin_len(mxfFile);
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, partitions);
  while (mxf_next_list_iter_element(&iter)) {
    MXFPartition *partition = (MXFPartition *)mxf_get_iter_element(&iter);

    /* A pack of another size (labels added, another length size) would overwrite the start of
       the KLV that follows it or leave a gap of stale bytes */
    uint64_t newSize = pack_size(mxfFile, partition);
    // A packSize of 0 means that the size is unknown, and the pack is rewritten unchecked. The
    // test is made pack by pack, so packs earlier in the list have already been rewritten when one
    // is refused.
    if (partition->packSize != 0 && newSize != partition->packSize) {
      mxf_log_error("Partition pack at offset 0x%" PRIx64 " would be rewritten with %" PRIu64
                    " bytes instead of %" PRIu64 ", in %s:%d\n",
                    partition->thisPartition, newSize, partition->packSize, __FILE__, __LINE__);
      return 0;
    }

    // Keeps the offset plus run-in within a signed 64-bit position for the seek below.
    MXF_CHECK_RETURN(partition->thisPartition <= (uint64_t)(INT64_MAX - runinLen));
    MXF_CHECK_RETURN(mxf_file_seek(mxfFile, (int64_t)(partition->thisPartition + runinLen), SEEK_SET));
    // mxf_write_partition derives thisPartition again from the position just sought, which yields
    // the same offset.
    MXF_CHECK_RETURN(mxf_write_partition(mxfFile, partition));
  }
  // Leaves the file at its end, so that writing can go on there after the update.
  MXF_CHECK_RETURN(mxf_file_seek(mxfFile, 0, SEEK_END));
  return 1;
}

int mxf_update_partitions(MXFFile *mxfFile, MXFFilePartitions *partitions) {
  MXF_CHECK_RETURN(mxf_update_partitions_in_memory(partitions));
  MXF_CHECK_RETURN(mxf_rewrite_partitions(mxfFile, partitions));
  return 1;
}

// The file must stand at the first value byte, and on success it is left just after the value,
// whatever len was. The caller owns the new partition.
int mxf_read_partition(MXFFile *mxfFile, const mxfKey *key, uint64_t len, MXFPartition **partition) {
  MXFPartition *newPartition = nullptr;
  uint8_t value[PACK_FIXED_LEN];
  uint32_t numLabels;
  uint32_t labelLen;
  uint64_t expectedLen;

  // The upper limit lets the surplus at the end be cast to a signed seek distance.
  MXF_CHECK_RETURN(len >= PACK_FIXED_LEN && len <= (uint64_t)INT64_MAX);
  // Must be taken before the value is read, since read_pack_size derives the pack size from it. A
  // failed tell isn't an error here; it makes the size unknown.
  int64_t valueStart = mxf_file_tell(mxfFile);
  MXF_CHECK_RETURN(mxf_file_read(mxfFile, value, PACK_FIXED_LEN) == PACK_FIXED_LEN);

  mxf_get_uint32(&value[PACK_LABEL_COUNT_OFFSET], &numLabels);
  mxf_get_uint32(&value[PACK_LABEL_LEN_OFFSET], &labelLen);
  // The label length has no effect when there are no labels, so it is then accepted with any
  // value.
  MXF_CHECK_RETURN(numLabels == 0 || labelLen == mxfUL_extlen);
  /* both factors are below 2^32: no overflow in 64 bits */
  expectedLen = PACK_FIXED_LEN + (uint64_t)numLabels * labelLen;
  // Ties the label count to the pack's length before anything is allocated: 100 labels need a len
  // of at least 88 + 1600 = 1688.
  MXF_CHECK_RETURN(len >= expectedLen);

  MXF_CHECK_RETURN(mxf_create_partition(&newPartition));
  newPartition->key = *key;
  decode_pack_fields(value, newPartition);
  // Takes len rather than expectedLen, so surplus bytes after the labels count towards the size
  // that a rewrite has to match.
  newPartition->packSize = read_pack_size(mxfFile, newPartition, valueStart, len);

  for (uint32_t i = 0; i < numLabels; i++) {
    mxfUL label;
    MXF_CHECK_FAIL(mxf_read_ul(mxfFile, &label));
    MXF_CHECK_FAIL(mxf_append_partition_esscont_label(newPartition, &label));
  }

  if (len > expectedLen) {
    mxf_log_warn("Partition pack len %" PRIu64 " is larger than expected len %" PRIu64 "\n", len, expectedLen);
    // Skips the surplus so that the next read starts at the following KLV. With two labels and a
    // len of 140, the expected 120 bytes have been read and 20 are skipped.
    MXF_CHECK_FAIL(mxf_file_seek(mxfFile, (int64_t)(len - expectedLen), SEEK_CUR));
  }

  *partition = newPartition;
  return 1;

fail:
  mxf_free_partition(&newPartition);
  return 0;
}

// For a file without a run-in: the key must begin at the current position. On success the file
// stands at the pack value, ready for mxf_read_partition.
int mxf_read_header_pp_kl(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len) {
  MXF_CHECK_RETURN(mxf_read_k(mxfFile, key));
  MXF_CHECK_RETURN(mxf_is_header_partition_pack(key));
  MXF_CHECK_RETURN(mxf_read_l(mxfFile, llen, len));
  return 1;
}

// Call with the file at its very start, because the run-in length is the number of bytes passed
// over from here.
int mxf_read_header_pp_kl_with_runin(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len) {
  const uint8_t *prefix = bytes(&g_OpenIncomplete_Header_pp_key);
  uint32_t runinCheckCount = 0;
  size_t matched = 0;
  int c;

  /* The prefix byte 06 occurs only at its start, so a byte that breaks a match is the only byte
     of the broken match that can begin the key: it is tested again as a first byte. A run-in
     that ends in 06, or 06 0e, is thus no longer taken for the start of the key. */
  while (matched < RUNIN_KEY_PREFIX_LEN) {
    MXF_CHECK_RETURN((c = mxf_file_getc(mxfFile)) != EOF);
    if (c == prefix[matched]) {
      matched++;
      continue;
    }
    // The bytes of the broken match belong to the run-in. For 06 0e 06 0e 2b, the second 06 breaks
    // a match of two bytes: the count grows by 2 and the match restarts at 1 with that 06.
    runinCheckCount += (uint32_t)matched;
    matched = 0;
    if (c == prefix[0])
      matched = 1;
    else
      runinCheckCount++;
    MXF_CHECK_RETURN(runinCheckCount <= MAX_RUNIN_LEN);
  }

  uint8_t *keyBytes = &key->octet0;
  // The search has already consumed these bytes, so they come from the known prefix and just the
  // remaining 5 are read from the file.
  memcpy(keyBytes, prefix, RUNIN_KEY_PREFIX_LEN);
  MXF_CHECK_RETURN(mxf_file_read(mxfFile, &keyBytes[RUNIN_KEY_PREFIX_LEN], mxfKey_extlen - RUNIN_KEY_PREFIX_LEN) ==
                   mxfKey_extlen - RUNIN_KEY_PREFIX_LEN);
  // The search stops at the first prefix match. If the rest isn't a header partition key the call
  // fails; it doesn't look further.
  MXF_CHECK_RETURN(mxf_is_header_partition_pack(key));
  MXF_CHECK_RETURN(mxf_read_l(mxfFile, llen, len));

  // Set after the key and length are accepted, so a failed call leaves the file's run-in length
  // alone. The limit checked in the loop makes the count fit 16 bits.
  mxf_set_runin_len(mxfFile, (uint16_t)runinCheckCount);
  return 1;
}

int mxf_find_footer_partition(MXFFile *mxfFile) {
  const uint8_t *prefix = bytes(&g_OpenIncomplete_Header_pp_key);
  uint8_t *buffer = nullptr;
  int64_t fileSize;
  int64_t blockStart;
  uint32_t blockLen = 0;
  uint32_t numBlocks = 0;
  int result = 0;

  MXF_MALLOC_ARRAY_OR_RETURN(buffer, uint8_t, FOOTER_BLOCK_SIZE + FOOTER_BLOCK_OVERLAP);
  MXF_CHECK_FAIL(mxf_file_seek(mxfFile, 0, SEEK_END));
  MXF_CHECK_FAIL((fileSize = mxf_file_tell(mxfFile)) >= 0);
  if (fileSize < 17) goto fail; /* too short to hold a footer */

  /* Blocks are read backwards from the end, each scanned in memory with the first bytes of the
     block after it kept behind it */
  blockStart = fileSize;
  while (blockStart >= 17 && numBlocks < FOOTER_MAX_BLOCKS) {
    // Uses the length of the block read in the previous round, so it has to come before blockLen
    // is reassigned. In a file of 40000 bytes the first block covers 7232 to 39999; the second
    // covers 0 to 7231 with 15 carried bytes behind it, 7247 in all.
    uint32_t carry = (numBlocks == 0 ? 0 : (blockLen < FOOTER_BLOCK_OVERLAP ? blockLen : FOOTER_BLOCK_OVERLAP));
    blockLen = (uint32_t)(blockStart < FOOTER_BLOCK_SIZE ? blockStart : FOOTER_BLOCK_SIZE);
    blockStart -= blockLen;

    // Must precede the read, which overwrites the start of the buffer where the carried bytes
    // still lie. Moved behind the new block, they continue it as they do in the file.
    if (carry > 0) memmove(&buffer[blockLen], buffer, carry);
    MXF_CHECK_FAIL(mxf_file_seek(mxfFile, blockStart, SEEK_SET));
    MXF_CHECK_FAIL(mxf_file_read(mxfFile, buffer, blockLen) == blockLen);
    numBlocks++;

    /* a candidate needs the prefix and the kind byte */
    uint32_t dataLen = blockLen + carry;
    int haveOtherPartition = 0;
    const uint8_t *p = buffer;
    const uint8_t *end = buffer + dataLen;
    while (end - p >= (ptrdiff_t)(PP_PREFIX_LEN + 1)) {
      // The last 13 bytes are left out of the search, so any hit has the full prefix and the kind
      // byte within the data. With 14 bytes left, just one position is tried.
      p = (const uint8_t *)memchr(p, prefix[0], (size_t)(end - p) - PP_PREFIX_LEN);
      if (!p) break;
      if (memcmp(p, prefix, PP_PREFIX_LEN) == 0) {
        uint8_t kind = p[PP_PREFIX_LEN];
        if (kind == 0x04) {
          // Carried bytes follow the block without a gap, so the buffer index plus blockStart is
          // the raw file position of the key. The result of the seek is the result of the search.
          result = mxf_file_seek(mxfFile, blockStart + (p - buffer), SEEK_SET);
          goto done;
        }
        // Only noted, not acted on yet: a footer can still follow later in this same block, so the
        // whole block is scanned before the search is given up.
        if (kind == 0x02 || kind == 0x03) haveOtherPartition = 1;
      }
      p++;
    }
    /* the footer would lie before a header or body partition: there is none */
    if (haveOtherPartition) break;
  }

done:
  free(buffer);
  return result;

fail:
  free(buffer);
  return 0;
}

// Works on local copies, so the outputs change only when a key other than fill was read. The file
// is then left at the start of that item's value.
int mxf_read_next_nonfiller_kl(MXFFile *mxfFile, mxfKey *key, uint8_t *llen, uint64_t *len) {
  mxfKey localKey;
  uint8_t localLlen;
  uint64_t localLen;

  MXF_CHECK_RETURN(mxf_read_kl(mxfFile, &localKey, &localLlen, &localLen));
  while (mxf_is_filler(&localKey)) {
    MXF_CHECK_RETURN(mxf_skip(mxfFile, localLen));
    MXF_CHECK_RETURN(mxf_read_kl(mxfFile, &localKey, &localLlen, &localLen));
  }
  *key = localKey;
  *llen = localLlen;
  *len = localLen;
  return 1;
}

int mxf_fill_to_kag(MXFFile *mxfFile, MXFPartition *partition) {
  return mxf_allocate_space_to_kag(mxfFile, partition, 0);
}

int mxf_allocate_space_to_kag(MXFFile *mxfFile, MXFPartition *partition, uint32_t size) {
  /* A KAG size of 0 is possible in a pack read from a file; it aligns like 1 */
  int64_t kagSize = (partition->kagSize == 0 ? 1 : partition->kagSize);
  int64_t relPos;
  int64_t fillLen;
  uint8_t llen;

  // With a grid of 1 every position is aligned, so there is nothing to fill unless the caller asks
  // for space.
  if (size == 0 && kagSize == 1) return 1;

  /* The grid starts at the partition pack. thisPartition counts from the end of the run-in, so
     the file position is taken from there too: with a run-in, the file position itself would
     shift the grid by the run-in length */
  MXF_CHECK_RETURN(get_partition_relative_pos(mxfFile, &relPos));
  // The position must lie beyond the start of the partition, whose thisPartition has to be set by
  // then.
  MXF_CHECK_RETURN((uint64_t)relPos > partition->thisPartition);
  // The distance from the pack to the end of the requested space. With size 0 it is the current
  // distance, and nothing is written if that is on the grid.
  int64_t rel = relPos + size - (int64_t)partition->thisPartition;
  if (size == 0 && rel % kagSize == 0) return 1;

  // From here on fillLen counts the length field and the value, without the key. With a KAG of 512
  // at distance 140 and size 0 it is -16 + 372 = 356; a 4-byte length leaves 352 zeros, and the
  // fill ends at 512.
  fillLen = (int64_t)size - mxfKey_extlen;
  // When rel is already on the grid this adds a whole KAG, so a nonzero size then ends one grid
  // step further on.
  if (kagSize > 1) fillLen += kagSize - rel % kagSize;
  llen = (fillLen < 0 ? 0 : mxf_get_llen(mxfFile, (uint64_t)fillLen));
  // The gap may be too small for a key and length, so whole grid steps are added until they fit.
  // With a KAG of 512 at distance 500, fillLen starts at 12 - 16 = -4 and becomes 508, and the
  // fill ends at 1024.
  while (fillLen < llen) {
    fillLen += kagSize;
    llen = (fillLen < 0 ? 0 : mxf_get_llen(mxfFile, (uint64_t)fillLen));
  }

  return write_fill_kl(mxfFile, llen, (uint64_t)(fillLen - llen));
}

// The position is a raw file position with the run-in included, unlike the offsets in
// MXFPartition. Being there already succeeds and writes nothing.
int mxf_fill_to_position(MXFFile *mxfFile, uint64_t position) {
  int64_t filePos;
  MXF_CHECK_RETURN((filePos = mxf_file_tell(mxfFile)) >= 0);
  if ((uint64_t)filePos == position) return 1;

  // Positions behind the current one fail, and so do gaps too short for a key and the smallest
  // length field. With a 4-byte minimum, going from 1000 to 1010 fails, while 1100 gives 16 + 4 +
  // 80 bytes.
  MXF_CHECK_RETURN(position > (uint64_t)filePos &&
                   position - (uint64_t)filePos >= (uint64_t)(mxfKey_extlen + mxf_get_min_llen(mxfFile)));
  uint64_t fillLen = position - (uint64_t)filePos - mxfKey_extlen;
  uint8_t llen = mxf_get_llen(mxfFile, fillLen);
  return write_fill_kl(mxfFile, llen, fillLen - llen);
}

int mxf_allocate_space(MXFFile *mxfFile, uint32_t size) {
  // The size includes the key and length, so this check also keeps the subtraction below from
  // wrapping.
  MXF_CHECK_RETURN(size >= (uint32_t)(mxf_get_min_llen(mxfFile) + mxfKey_extlen));
  uint64_t fillLen = size - mxfKey_extlen;
  // The length field is chosen for length and value together, which is more than the value alone,
  // so the value length that remains fits in it.
  uint8_t llen = mxf_get_llen(mxfFile, fillLen);
  return write_fill_kl(mxfFile, llen, fillLen - llen);
}

int mxf_write_fill(MXFFile *mxfFile, uint32_t size) { return mxf_allocate_space(mxfFile, size); }

// Takes offsets and body SIDs from the list in its order, so call it after all the packs have been
// written. Three partitions give a len of 3 * 12 + 4 = 40.
int mxf_write_rip(MXFFile *mxfFile, MXFFilePartitions *partitions) {
  uint64_t numPartitions = mxf_get_list_length(partitions);
  uint64_t len = 12 * numPartitions + 4;
  uint8_t llen;
  uint8_t entry[12];

  /* the pack ends with its own size, by which readers find it from the end of the file */
  MXF_CHECK_RETURN(mxfKey_extlen + mxf_get_llen(mxfFile, len) + len <= UINT32_MAX);
  MXF_CHECK_RETURN(mxf_write_k(mxfFile, &g_RandomIndexPack_key));
  MXF_CHECK_RETURN((llen = mxf_write_l(mxfFile, len)) != 0);

  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, partitions);
  while (mxf_next_list_iter_element(&iter)) {
    const MXFPartition *partition = (const MXFPartition *)mxf_get_iter_element(&iter);
    mxf_set_uint32(partition->bodySID, &entry[0]);
    mxf_set_uint64(partition->thisPartition, &entry[4]);
    MXF_CHECK_RETURN(mxf_file_write(mxfFile, entry, sizeof(entry)) == sizeof(entry));
  }
  // Adds the size of the length field actually written, so that seeking back by this number from
  // the end lands on the key: 16 + 4 + 40 = 60 for three partitions and a 4-byte length.
  MXF_CHECK_RETURN(mxf_write_uint32(mxfFile, (uint32_t)(mxfKey_extlen + llen + len)));
  return 1;
}

int mxf_read_rip(MXFFile *mxfFile, MXFRIP *rip) {
  uint32_t size;
  mxfKey key;
  uint8_t llen;
  uint64_t len;

  // Done before the first return, so mxf_clear_rip can be called whatever the result. Entries
  // already in rip aren't released; clear it before using it again.
  mxf_initialise_list(&rip->entries, free);

  // A pack with one entry takes at least 16 + 1 + 12 + 4 = 33 bytes, so a smaller size is refused.
  if (!mxf_file_seek(mxfFile, -4, SEEK_END) || !mxf_read_uint32(mxfFile, &size) || size < 33) return 0;
  // The last four bytes of a file without this pack can be any number, so the key found at that
  // distance decides.
  if (!mxf_file_seek(mxfFile, -(int64_t)size, SEEK_END) || !mxf_read_kl(mxfFile, &key, &llen, &len) ||
      !mxf_equals_key(&key, &g_RandomIndexPack_key))
    return 0;

  /* the entries and the trailing size must lie within the size that the pack gives itself */
  MXF_CHECK_RETURN(len >= 4 && len <= (uint64_t)size - mxfKey_extlen - llen);
  // The value without its 4-byte size must consist of whole entries: a len of 40 gives 36 / 12 =
  // 3.
  MXF_CHECK_RETURN((len - 4) % 12 == 0);

  uint64_t numEntries = (len - 4) / 12;
  uint8_t entry[12];
  MXFRIPEntry *newEntry = nullptr;
  for (uint64_t i = 0; i < numEntries; i++) {
    MXF_CHECK_FAIL(mxf_file_read(mxfFile, entry, sizeof(entry)) == sizeof(entry));
    MXF_MALLOC_OR_FAIL(newEntry, MXFRIPEntry);
    mxf_get_uint32(&entry[0], &newEntry->bodySID);
    mxf_get_uint64(&entry[4], &newEntry->thisPartition);
    MXF_CHECK_FAIL(mxf_append_list_element(&rip->entries, newEntry));
    // The list owns the entry now; without the reset, a failure in a later round would free it
    // here and again with the list.
    newEntry = nullptr;
  }
  return 1;

fail:
  free(newEntry);
  mxf_clear_list(&rip->entries);
  return 0;
}

// Releases the entries but not the struct itself, which belongs to the caller. A null argument is
// ignored.
void mxf_clear_rip(MXFRIP *rip) {
  if (!rip) return;
  mxf_clear_list(&rip->entries);
}
