#ifndef KIV_WRITER_HELPER_CONTENT_PACKAGE_QUEUE_H_
#define KIV_WRITER_HELPER_CONTENT_PACKAGE_QUEUE_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "src/common/KIVException.h"

namespace kiv {

// The content packages a writer buffers, oldest first, and the written ones kept for reuse, so
// that a long write allocates packages only while the queue grows. Tracks fill packages in any
// order and amount; packages are written from the front. A Package has Reset(int64_t position),
// which empties it for a new edit unit. The queue owns its packages. At most MAX_CONTENT_PACKAGES
// are buffered: a creation beyond that fails.
template <class Package, size_t MAX_CONTENT_PACKAGES>
class ContentPackageQueue {
 public:
  typedef typename std::deque<Package *>::const_iterator const_iterator;

  ContentPackageQueue() : mPosition(0) {}
  ~ContentPackageQueue() {
    for (Package *content_package : mContentPackages) delete content_package;
    for (Package *content_package : mFreeContentPackages) delete content_package;
  }

  ContentPackageQueue(const ContentPackageQueue &) = delete;
  ContentPackageQueue &operator=(const ContentPackageQueue &) = delete;

  size_t size() const { return mContentPackages.size(); }
  bool empty() const { return mContentPackages.empty(); }
  Package *operator[](size_t index) const { return mContentPackages[index]; }
  Package *front() const { return mContentPackages.front(); }
  const_iterator begin() const { return mContentPackages.begin(); }
  const_iterator end() const { return mContentPackages.end(); }

  // Packages written so far, which is the position of the front package.
  int64_t GetPosition() const { return mPosition; }

  // Appends a package for the next position: a written one reset, or a new one from
  // make(position). Returns its index.
  template <class Make>
  size_t Create(Make make) {
    int64_t position = mPosition + (int64_t)mContentPackages.size();
    if (!mFreeContentPackages.empty()) {
      Package *content_package = mFreeContentPackages.back();
      mFreeContentPackages.pop_back();
      content_package->Reset(position);
      mContentPackages.push_back(content_package);
    } else {
      KIV_CHECK(mContentPackages.size() < MAX_CONTENT_PACKAGES);
      mContentPackages.push_back(make(position));
    }
    return mContentPackages.size() - 1;
  }

  // The index of the first package for which done(package) is false; size() when there is none.
  template <class Done>
  size_t FindFirstNot(Done done) const {
    size_t index = 0;
    while (index < mContentPackages.size() && done(*mContentPackages[index])) index++;
    return index;
  }

  // Spreads num_samples over the packages from index on, calling create() whenever the index
  // reaches the end of the queue. take(package, samples placed so far, samples remaining) returns
  // the samples the package took. Without advance (a clip-wrapped element) every take goes to the
  // package at index. A take of more than remains, or of none without advance (which would never
  // end), fails.
  template <class CreateFn, class Take>
  void SpreadSamples(size_t index, uint32_t num_samples, bool advance, CreateFn create, Take take) {
    uint32_t num_remaining = num_samples;
    while (num_remaining > 0) {
      if (index >= mContentPackages.size()) create();
      uint32_t num_taken = take(*mContentPackages[index], num_samples - num_remaining, num_remaining);
      if (num_taken > num_remaining)
        KIV_THROW("A content package took %u samples where %u remained", num_taken, num_remaining);
      if (num_taken == 0 && !advance)
        KIV_THROW("A clip-wrapped element took none of the %u remaining samples", num_remaining);
      num_remaining -= num_taken;
      if (advance) index++;
    }
  }

  // Counts the written front package and moves it onto the free list.
  void PopWrittenFront() {
    mFreeContentPackages.push_back(mContentPackages.front());
    mContentPackages.pop_front();
    mPosition++;
  }

  // Counts the written front package, which stays in front: a clip-wrapped element keeps growing
  // in it.
  void CountWrittenFront() { mPosition++; }

 private:
  std::deque<Package *> mContentPackages;
  std::vector<Package *> mFreeContentPackages;
  int64_t mPosition;
};

}  // namespace kiv

#endif
