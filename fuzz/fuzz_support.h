#ifndef KIV_FUZZ_FUZZ_SUPPORT_H_
#define KIV_FUZZ_FUZZ_SUPPORT_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "src/common/Logging.h"
#include "mxf/mxf.h"
#include "mxf/mxf_memory_file.h"

namespace kiv_fuzz {

// Messages are still formatted, so that a format that does not match its arguments is caught,
// but nothing is printed: the fuzzer's own output stays readable and fast.
inline void FormatCoreMessage(MXFLogLevel, const char *format, va_list args) {
  char buf[512];
  vsnprintf(buf, sizeof(buf), format, args);
}
inline void FormatCoreMessage2(MXFLogLevel level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  FormatCoreMessage(level, format, args);
  va_end(args);
}
inline void FormatToolkitMessage(kiv::LogLevel, const char *format, va_list args) {
  char buf[512];
  vsnprintf(buf, sizeof(buf), format, args);
}
inline void FormatToolkitMessage2(kiv::LogLevel level, const char *, const char *format, va_list args) {
  FormatToolkitMessage(level, format, args);
}
inline void FormatToolkitMessage3(kiv::LogLevel level, const char *format, ...) {
  va_list args;
  va_start(args, format);
  FormatToolkitMessage(level, format, args);
  va_end(args);
}

inline void QuietLogging() {
  mxf_vlog = FormatCoreMessage;
  mxf_log = FormatCoreMessage2;
  kiv::log = FormatToolkitMessage3;
  kiv::vlog = FormatToolkitMessage;
  kiv::vlog2 = FormatToolkitMessage2;
}

// The input as a read-only core file; null when it cannot be opened.
inline MXFFile *OpenMemoryFile(const uint8_t *data, size_t size) {
  MXFMemoryFile *memFile = nullptr;
  if (!mxf_mem_file_open_read(data, (int64_t)size, 0, &memFile)) return nullptr;
  return mxf_mem_file_get_file(memFile);
}

// Every item of every set read the ways a reader would: validation, array elements, strong
// references, UTF-16 strings, and a clone of the set.
inline void UseEverySet(MXFHeaderMetadata *headerMetadata, MXFHeaderMetadata *cloneTarget) {
  MXFListIterator iter;
  mxf_initialise_sets_iter(headerMetadata, &iter);
  while (mxf_next_list_iter_element(&iter)) {
    MXFMetadataSet *set = (MXFMetadataSet *)mxf_get_iter_element(&iter);
    mxf_validate_set(set, 0);
    for (MXFListElement *e = set->items.elements; e; e = e->next) {
      MXFMetadataItem *item = (MXFMetadataItem *)e->data;
      MXFArrayItemIterator arrayIter;
      uint8_t *element;
      uint32_t length;
      MXFMetadataSet *target;
      if (mxf_initialise_array_item_iterator(set, &item->key, &arrayIter)) {
        while (mxf_next_array_item_element(&arrayIter, &element, &length)) {
          if (length == 16) mxf_get_strongref(headerMetadata, element, &target);
        }
        uint32_t count = 0;
        if (mxf_get_array_item_count(set, &item->key, &count)) {
          for (uint32_t i = 0; i < count && i < 64; i++) mxf_get_array_item_element(set, &item->key, i, &element);
        }
      }
      uint16_t size = 0;
      if (mxf_get_utf16string_item_size(set, &item->key, &size)) {
        std::vector<mxfUTF16Char> text(size ? size : 1);
        mxf_get_utf16string_item(set, &item->key, text.data());
      }
      mxf_get_strongref_item_light(set, &item->key, &target);
      mxf_get_weakref_item_light(set, &item->key, &target);
    }
    MXFMetadataSet *clone;
    mxf_clone_set(set, cloneTarget, &clone);
  }
}

// Positions the file after the header partition pack behind any run-in and reads the KL after
// it; false when there is no header metadata there.
inline bool StartHeaderMetadata(MXFFile *file, uint64_t *headerByteCount, mxfKey *key, uint8_t *llen, uint64_t *len) {
  MXFPartition *header = nullptr;
  if (!mxf_file_seek(file, 0, SEEK_SET) || !mxf_read_header_pp_kl_with_runin(file, key, llen, len) ||
      !mxf_read_partition(file, key, *len, &header))
    return false;
  *headerByteCount = header->headerByteCount;
  mxf_free_partition(&header);
  return mxf_read_next_nonfiller_kl(file, key, llen, len) && mxf_is_header_metadata(key);
}

// Reads the header metadata whose first KL was just read and uses every set of it.
inline void ReadAndUseHeaderMetadata(MXFFile *file, MXFDataModel *model, uint64_t headerByteCount, const mxfKey *key,
                                     uint8_t llen, uint64_t len) {
  MXFHeaderMetadata *headerMetadata = nullptr;
  MXFHeaderMetadata *clones = nullptr;
  if (mxf_create_header_metadata(&headerMetadata, model) && mxf_create_header_metadata(&clones, model) &&
      mxf_read_header_metadata(file, headerMetadata, headerByteCount, key, llen, len)) {
    UseEverySet(headerMetadata, clones);
  }
  mxf_free_header_metadata(&clones);
  mxf_free_header_metadata(&headerMetadata);
}

// The header metadata after the header partition pack, read whole and every set of it used.
inline void ReadAndUseHeader(MXFFile *file, MXFDataModel *model) {
  uint64_t headerByteCount;
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  if (StartHeaderMetadata(file, &headerByteCount, &key, &llen, &len)) {
    ReadAndUseHeaderMetadata(file, model, headerByteCount, &key, llen, len);
  }
}

// The built-in data model, with the Avid extensions or without; loaded once per process.
inline MXFDataModel *LoadDataModel(bool avidExtensions) {
  MXFDataModel *model = nullptr;
  if (!mxf_load_data_model(&model) || (avidExtensions && !mxf_avid_load_extensions(model)) ||
      !mxf_finalise_data_model(model))
    abort();
  return model;
}

}  // namespace kiv_fuzz

#endif
