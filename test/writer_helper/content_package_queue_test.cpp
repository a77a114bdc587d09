#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "src/writer_helper/ContentPackageQueue.h"
#include "test/support/common/failure_capture.h"

using namespace kiv;
using kiv_test::failure_of;

namespace {

// A package that holds up to its capacity of samples and counts the live packages.
struct Package {
  Package(int64_t position_, int *live_) : position(position_), live(live_) { (*live)++; }
  ~Package() { (*live)--; }
  void Reset(int64_t position_) {
    position = position_;
    resets++;
    samples.clear();
  }
  uint32_t Take(uint32_t first, uint32_t num_samples) {
    uint32_t num_taken = std::min(capacity - (uint32_t)samples.size(), num_samples);
    for (uint32_t i = 0; i < num_taken; i++) samples.push_back(first + i);
    return num_taken;
  }

  int64_t position;
  int *live;
  int resets = 0;
  uint32_t capacity = 4;
  std::vector<uint32_t> samples;
};

typedef ContentPackageQueue<Package, 3> Queue;

}  // namespace

// Written packages come back reset for the next position; new ones only up to the limit.
TEST(ContentPackageQueueTest, ReuseAndLimit) {
  int live = 0;
  {
    Queue queue;
    int made = 0;
    auto make = [&](int64_t position) {
      made++;
      return new Package(position, &live);
    };
    EXPECT_EQ(0u, queue.Create(make));
    EXPECT_EQ(1u, queue.Create(make));
    EXPECT_EQ(2u, queue.Create(make));
    EXPECT_EQ(3, made);
    EXPECT_EQ("'mContentPackages.size() < MAX_CONTENT_PACKAGES' check failed", failure_of([&] { queue.Create(make); }));
    EXPECT_EQ(3, made);

    Package *first = queue.front();
    queue.PopWrittenFront();
    EXPECT_EQ(1, queue.GetPosition());
    EXPECT_EQ(2u, queue.size());
    EXPECT_EQ(1, queue.front()->position);

    // the free package is reused even with the queue one short of the limit
    EXPECT_EQ(2u, queue.Create(make));
    EXPECT_EQ(3, made);
    EXPECT_EQ(first, queue[2]);
    EXPECT_EQ(3, first->position);
    EXPECT_EQ(1, first->resets);

    // a package kept in front still counts as written
    queue.CountWrittenFront();
    EXPECT_EQ(2, queue.GetPosition());
    EXPECT_EQ(3u, queue.size());
    EXPECT_EQ(3, live);
  }
  EXPECT_EQ(0, live);
}

// Free packages are deleted with the queue too.
TEST(ContentPackageQueueTest, DeletesFreePackages) {
  int live = 0;
  {
    Queue queue;
    auto make = [&](int64_t position) { return new Package(position, &live); };
    queue.Create(make);
    queue.Create(make);
    queue.PopWrittenFront();
    queue.PopWrittenFront();
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(2, live);
  }
  EXPECT_EQ(0, live);
}

// A block of samples fills the current package and spills into new ones; without advance every
// take goes to the one package.
TEST(ContentPackageQueueTest, SpreadSamples) {
  int live = 0;
  ContentPackageQueue<Package, 10> queue;
  auto make = [&](int64_t position) { return new Package(position, &live); };
  auto create = [&] { queue.Create(make); };
  auto take = [](Package &package, uint32_t num_done, uint32_t num_remaining) {
    return package.Take(num_done, num_remaining);
  };
  auto full = [](const Package &package) { return package.samples.size() == package.capacity; };

  queue.SpreadSamples(queue.FindFirstNot(full), 3, true, create, take);
  queue.SpreadSamples(queue.FindFirstNot(full), 7, true, create, take);
  ASSERT_EQ(3u, queue.size());
  EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 0}), queue[0]->samples);
  EXPECT_EQ(std::vector<uint32_t>({1, 2, 3, 4}), queue[1]->samples);
  EXPECT_EQ(std::vector<uint32_t>({5, 6}), queue[2]->samples);
  EXPECT_EQ(2u, queue.FindFirstNot(full));
  EXPECT_EQ(2, queue[2]->position);

  ContentPackageQueue<Package, 10> clip;
  clip.SpreadSamples(
      0, 3, false, [&] { clip.Create(make); },
      [](Package &package, uint32_t num_done, uint32_t num) {
        package.samples.push_back(num_done);
        return num < 2 ? num : 2;
      });
  ASSERT_EQ(1u, clip.size());
  EXPECT_EQ(std::vector<uint32_t>({0, 2}), clip[0]->samples);
}

// A take of more samples than remain, or of none where every take goes to one package, fails
// instead of wrapping the count or never ending; a take of none moves on to the next package.
TEST(ContentPackageQueueTest, SpreadSamplesChecksTakes) {
  int live = 0;
  auto make = [&](int64_t position) { return new Package(position, &live); };
  struct Case {
    bool advance;
    uint32_t taken;
    const char *failure;
  };
  const Case cases[] = {
      {true, 6, "A content package took 6 samples where 5 remained"},
      {false, 6, "A content package took 6 samples where 5 remained"},
      {false, 0, "A clip-wrapped element took none of the 5 remaining samples"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.advance);
    ContentPackageQueue<Package, 10> queue;
    int takes = 0;
    EXPECT_EQ(c.failure, failure_of([&] {
                queue.SpreadSamples(
                    0, 5, c.advance, [&] { queue.Create(make); },
                    [&](Package &, uint32_t, uint32_t) {
                      takes++;
                      return c.taken;
                    });
              }));
    EXPECT_EQ(1, takes);
  }

  // a full package takes none and the samples go on into the next
  ContentPackageQueue<Package, 10> queue;
  queue.Create(make);
  queue[0]->capacity = 0;
  queue.SpreadSamples(
      0, 5, true, [&] { queue.Create(make); },
      [](Package &package, uint32_t num_done, uint32_t num_remaining) {
        return package.Take(num_done, num_remaining);
      });
  ASSERT_EQ(3u, queue.size());
  EXPECT_TRUE(queue[0]->samples.empty());
  EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 3}), queue[1]->samples);
  EXPECT_EQ(std::vector<uint32_t>({4}), queue[2]->samples);
}
