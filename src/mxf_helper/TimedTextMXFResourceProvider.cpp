/*
 * Serves a resource scattered over several file ranges as one continuous stream. The Add methods
 * record ranges, an Open method copies the chosen list and seeks to its first range, and Read then
 * walks the list, keeping its place in mRangeIndex, mRangeRemSize and mRemSize. Seeks happen only
 * where a range begins, so nothing else may move the file's position between reads.
 */
#include "src/mxf_helper/TimedTextMXFResourceProvider.h"

#include <algorithm>
#include <cstdio>

#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

namespace {

int64_t total_size(const TimedTextMXFResourceProvider::Ranges &ranges) {
  int64_t size = 0;
  for (const auto &range : ranges) size += range.second;
  return size;
}

}  // namespace

TimedTextMXFResourceProvider::TimedTextMXFResourceProvider(klvobj::File *mxf_file)
    : mMXFFile(mxf_file), mRemSize(0), mRangeIndex(0), mRangeRemSize(0) {}

TimedTextMXFResourceProvider::~TimedTextMXFResourceProvider() { delete mMXFFile; }

int64_t TimedTextMXFResourceProvider::GetTimedTextResourceSize() const { return total_size(mTimedTextRanges); }

int64_t TimedTextMXFResourceProvider::GetAncillaryResourceSize(uint32_t stream_id) const {
  return total_size(mAncillaryRanges.at(stream_id));
}

void TimedTextMXFResourceProvider::OpenTimedTextResource() { Open(mTimedTextRanges); }

void TimedTextMXFResourceProvider::OpenAncillaryResource(uint32_t stream_id) { Open(mAncillaryRanges.at(stream_id)); }

void TimedTextMXFResourceProvider::Open(const Ranges &ranges) {
  mOpenRanges = ranges;
  mRemSize = total_size(ranges);
  mRangeIndex = 0;
  mRangeRemSize = 0;
  if (!mOpenRanges.empty()) {
    mRangeRemSize = mOpenRanges[0].second;
    mMXFFile->seek(mOpenRanges[0].first, SEEK_SET);
  }
}

// With ranges (100, 10) and (500, 6), a read of 12 takes 10 bytes at 100 and 2 at 500; the next
// read of 12 returns the last 4.
size_t TimedTextMXFResourceProvider::Read(uint8_t *data, size_t size) {
  size_t total = (size_t)std::min<int64_t>((int64_t)size, mRemSize);
  size_t done = 0;
  while (done < total) {
    if (mRangeRemSize <= 0) {
      mRangeIndex++;
      KIV_ASSERT(mRangeIndex < mOpenRanges.size());
      mRangeRemSize = mOpenRanges[mRangeIndex].second;
      mMXFFile->seek(mOpenRanges[mRangeIndex].first, SEEK_SET);
      // Going round again lets a range of size zero be skipped.
      continue;
    }
    // The file's read is given a 32-bit count, so larger requests are split into chunks.
    int64_t to_read = std::min<int64_t>((int64_t)(total - done), std::min<int64_t>(mRangeRemSize, 0xFFFFFFFF));
    KIV_ASSERT(to_read <= mRemSize);
    KIV_ASSERT(to_read > 0);
    if (mMXFFile->read(data + done, (uint32_t)to_read) != (uint32_t)to_read)
      KIV_THROW("Failed to read timed text resource data");
    done += (size_t)to_read;
    mRemSize -= to_read;
    mRangeRemSize -= to_read;
  }
  return done;
}

}  // namespace kiv
