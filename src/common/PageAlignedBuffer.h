#ifndef KIV_PAGE_ALIGNED_BUFFER_H_
#define KIV_PAGE_ALIGNED_BUFFER_H_

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace kiv {

// Buffers that essence is read into and written from start on a memory page. The kernel's copy
// to and from the page cache runs several times slower on some processors when the destination
// lies 1 to 31 bytes past the source within a page, which a buffer from the heap (16 bytes past a
// page, or anywhere) does for file offsets on a page: a page-aligned buffer keeps the two
// congruent for such offsets.
const size_t MEMORY_PAGE_SIZE = 4096;

struct FreeDeleter {
  void operator()(void *bytes) const { free(bytes); }
};
using PageAlignedBuffer = std::unique_ptr<char[], FreeDeleter>;

// size bytes starting on a page, freed with free(); null when the memory is not there.
void *allocate_page_aligned(size_t size);
PageAlignedBuffer make_page_aligned_buffer(size_t size);

}  // namespace kiv

#endif
