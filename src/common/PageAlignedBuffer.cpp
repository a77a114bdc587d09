/*
 * Allocates page-aligned memory and wraps it in an owner that frees it.
 */
#include "src/common/PageAlignedBuffer.h"

using namespace kiv;

void *kiv::allocate_page_aligned(size_t size) {
  void *bytes = nullptr;
  // A zero size asks for one byte, since posix_memalign may give null for zero.
  if (posix_memalign(&bytes, MEMORY_PAGE_SIZE, size ? size : 1) != 0) return nullptr;
  return bytes;
}

PageAlignedBuffer kiv::make_page_aligned_buffer(size_t size) {
  return PageAlignedBuffer((char *)allocate_page_aligned(size));
}
