/*
 * Checks frames and the frame buffer mainly by who deletes what: a frame owns its metadata, and a
 * buffer owns its queued frames and, if told so, its factory. The test types count their live
 * instances in static counters, while the factory numbers its frames from 1 so that queue order
 * can be read from the tags. The counters are shared by the tests in this program, so each test
 * has to delete all it creates, or the exact counts in a later one fail.
 */
#include "src/frame/Frame.h"
#include "src/frame/FrameBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace kiv;

namespace {

// Counts live instances so that ownership mistakes show up as leaks or double deletes.
struct TestMetadata : public FrameMetadata {
  static int live;
  int value;
  explicit TestMetadata(const char *id, int v) : FrameMetadata(id), value(v) { live++; }
  // Clones come through here. A generated copy constructor would not count them, while the
  // destructor would still subtract one for each.
  TestMetadata(const TestMetadata &other) : FrameMetadata(other), value(other.value) { live++; }
  ~TestMetadata() override { live--; }
  // Copies the full derived object, value included; whoever receives the pointer has to delete it.
  FrameMetadata *Clone() const override { return new TestMetadata(*this); }
};
int TestMetadata::live = 0;

struct TestFrame : public DefaultFrame {
  static int live;
  int tag;
  explicit TestFrame(int t = 0) : tag(t) { live++; }
  ~TestFrame() override { live--; }
};
int TestFrame::live = 0;

struct TestFrameFactory : public FrameFactory {
  static int live;
  // Goes up with each frame created, whether or not the frame is ever queued.
  int next_tag = 1;
  TestFrameFactory() { live++; }
  ~TestFrameFactory() override { live--; }
  Frame *CreateFrame() override { return new TestFrame(next_tag++); }
};
int TestFrameFactory::live = 0;

// Gives -1 for a null frame, so an empty queue fails a comparison instead of crashing. The cast is
// unchecked: the frame must be a TestFrame.
int tag_of(Frame *frame) { return frame ? static_cast<TestFrame *>(frame)->tag : -1; }

TEST(FrameTest, InitialValues) {
  DefaultFrameFactory factory;
  Frame *frame = factory.CreateFrame();
  EXPECT_EQ(frame->edit_rate.numerator, 0);
  EXPECT_EQ(frame->edit_rate.denominator, 1);
  EXPECT_EQ(frame->track_edit_rate.numerator, 0);
  EXPECT_EQ(frame->track_edit_rate.denominator, 1);
  // INT64_MIN marks a position as not set, since 0 is itself a usable position.
  EXPECT_EQ(frame->position, INT64_MIN);
  EXPECT_EQ(frame->track_position, INT64_MIN);
  EXPECT_EQ(frame->container_position, INT64_MIN);
  EXPECT_EQ(frame->requested_samples, 0u);
  EXPECT_EQ(frame->read_samples, 0u);
  EXPECT_EQ(frame->file_position, 0);
  EXPECT_EQ(frame->kl_size, 0);
  EXPECT_EQ(frame->file_id, (size_t)-1);
  const uint8_t zero_key[16] = {0};
  EXPECT_EQ(memcmp(&frame->element_key, zero_key, 16), 0);
  EXPECT_EQ(frame->GetSize(), 0u);
  // An id without metadata gives a null pointer, not an empty list, so callers must test it before
  // use.
  EXPECT_EQ(frame->GetMetadata("any"), nullptr);
  delete frame;
}

TEST(FrameTest, BytesAndDeepClone) {
  DefaultFrame frame;
  // Grow only makes room. The bytes count towards the size after IncrementSize, which therefore
  // follows the copy.
  frame.Grow(10);
  ASSERT_GE(frame.GetSizeAvailable(), 10u);
  memcpy(frame.GetBytesAvailable(), "0123456789", 10);
  frame.IncrementSize(10);
  frame.position = 42;
  frame.temporal_offset = -2;
  const uint8_t key[16] = {0x06, 0x0e, 0x2b, 0x34, 1, 2, 1, 1, 0x0d, 1, 3, 1, 0x15, 1, 5, 0};
  memcpy(&frame.element_key, key, 16);
  // The frame takes over these pointers. The two entries with id "A" share one list in the order
  // of insertion, and "B" gets its own.
  frame.InsertMetadata(new TestMetadata("A", 1));
  frame.InsertMetadata(new TestMetadata("A", 2));
  frame.InsertMetadata(new TestMetadata("B", 3));
  EXPECT_EQ(TestMetadata::live, 3);

  Frame *clone = frame.Clone();
  // Three originals and three copies: the clone duplicates the metadata rather than sharing it.
  EXPECT_EQ(TestMetadata::live, 6);
  ASSERT_EQ(clone->GetSize(), 10u);
  EXPECT_NE(clone->GetBytes(), frame.GetBytes());
  EXPECT_EQ(memcmp(clone->GetBytes(), "0123456789", 10), 0);
  EXPECT_EQ(clone->position, 42);
  EXPECT_EQ(clone->temporal_offset, -2);
  EXPECT_EQ(memcmp(&clone->element_key, key, 16), 0);

  const FrameMetadataList *original_a = frame.GetMetadata("A");
  const FrameMetadataList *clone_a = clone->GetMetadata("A");
  ASSERT_TRUE(original_a && clone_a);
  ASSERT_EQ(clone_a->size(), 2u);
  for (size_t i = 0; i < 2; i++) {
    EXPECT_NE((*clone_a)[i], (*original_a)[i]);
    EXPECT_EQ(static_cast<TestMetadata *>((*clone_a)[i])->value, (int)i + 1);  // order kept
  }
  ASSERT_TRUE(clone->GetMetadata("B"));
  EXPECT_EQ(clone->GetMetadata("B")->size(), 1u);

  delete clone;
  // Deleting the clone removes just its own three objects, so original_a still points to a valid
  // list.
  EXPECT_EQ(TestMetadata::live, 3);
  EXPECT_EQ(static_cast<TestMetadata *>((*original_a)[1])->value, 2);

  frame.SetSize(4);
  EXPECT_EQ(frame.GetSize(), 4u);
}

TEST(FrameTest, FrameDeletesItsMetadata) {
  {
    // The inner block ends the frame's life before the counter is read.
    DefaultFrame frame;
    frame.InsertMetadata(new TestMetadata("A", 1));
    frame.InsertMetadata(new TestMetadata("C", 2));
  }
  EXPECT_EQ(TestMetadata::live, 0);
}

TEST(FrameBufferTest, QueueOrderAndOwnership) {
  {
    // Passing true hands the factory to the buffer, which deletes it in its destructor.
    DefaultFrameBuffer buffer(new TestFrameFactory(), true);
    EXPECT_EQ(buffer.GetLastFrame(false), nullptr);
    buffer.PopFrame(true);  // empty: nothing happens
    // CreateFrame does not queue the frame; until PushFrame it belongs to the caller.
    Frame *a = buffer.CreateFrame();
    Frame *b = buffer.CreateFrame();
    buffer.PushFrame(a);
    buffer.PushFrame(b);
    EXPECT_EQ(buffer.GetNumFrames(), 2u);

    EXPECT_EQ(buffer.GetLastFrame(false), a);  // the oldest, kept
    EXPECT_EQ(buffer.GetNumFrames(), 2u);
    // With true the frame leaves the queue and the caller must delete it; with false the buffer
    // keeps it.
    Frame *taken = buffer.GetLastFrame(true);  // the oldest, handed over
    EXPECT_EQ(taken, a);
    EXPECT_EQ(buffer.GetNumFrames(), 1u);
    EXPECT_EQ(buffer.GetLastFrame(false), b);
    delete taken;

    buffer.PushFrame(buffer.CreateFrame());
    buffer.PopFrame(true);  // deletes b
    EXPECT_EQ(tag_of(buffer.GetLastFrame(false)), 3);
    // The frames tagged 1 and 2 are gone, so only the one tagged 3 is alive.
    EXPECT_EQ(TestFrame::live, 1);

    // The pointer is fetched before the pop, because afterwards the queue no longer leads to the
    // frame and it would leak.
    Frame *kept = buffer.GetLastFrame(false);
    buffer.PopFrame(false);  // removed, not deleted
    EXPECT_EQ(TestFrame::live, 1);
    delete kept;

    buffer.PushFrame(buffer.CreateFrame());
    buffer.PushFrame(buffer.CreateFrame());
    buffer.Clear(true);
    EXPECT_EQ(buffer.GetNumFrames(), 0u);
    EXPECT_EQ(TestFrame::live, 0);

    buffer.PushFrame(buffer.CreateFrame());  // left for the destructor
  }
  EXPECT_EQ(TestFrame::live, 0);
  EXPECT_EQ(TestFrameFactory::live, 0);
}

TEST(FrameBufferTest, AbortReadDropsOnlyFramesOfThatRead) {
  DefaultFrameBuffer buffer(new TestFrameFactory(), true);
  buffer.PushFrame(buffer.CreateFrame());
  buffer.PushFrame(buffer.CreateFrame());

  buffer.AbortRead();  // no read in progress: nothing happens
  EXPECT_EQ(buffer.GetNumFrames(), 2u);

  buffer.StartRead();
  buffer.PushFrame(buffer.CreateFrame());
  buffer.PushFrame(buffer.CreateFrame());
  buffer.AbortRead();
  // Frames 3 and 4 came after StartRead and are deleted; 1 and 2 were queued before it and stay.
  EXPECT_EQ(buffer.GetNumFrames(), 2u);
  EXPECT_EQ(TestFrame::live, 2);
  EXPECT_EQ(tag_of(buffer.GetLastFrame(false)), 1);

  buffer.StartRead();
  buffer.PushFrame(buffer.CreateFrame());
  buffer.CompleteRead();
  buffer.AbortRead();  // the completed read is kept
  EXPECT_EQ(buffer.GetNumFrames(), 3u);

  // Clear ends a read in progress.
  buffer.StartRead();
  buffer.Clear(true);
  buffer.PushFrame(buffer.CreateFrame());
  // If Clear had left the read open, this call would drop the frame just pushed and the count
  // would be 0.
  buffer.AbortRead();
  EXPECT_EQ(buffer.GetNumFrames(), 1u);
}

TEST(FrameBufferTest, FrameFactoryOwnership) {
  // Created outside the block so that it outlives the buffer, which only borrows it.
  TestFrameFactory *unowned = new TestFrameFactory();
  {
    DefaultFrameBuffer buffer;  // starts with a default factory of its own
    Frame *frame = buffer.CreateFrame();
    EXPECT_NE(dynamic_cast<DefaultFrame *>(frame), nullptr);
    delete frame;

    TestFrameFactory *owned = new TestFrameFactory();
    buffer.SetFrameFactory(owned, true);
    // Deleting the old factory without comparing the pointers would leave the buffer with a
    // dangling one.
    buffer.SetFrameFactory(owned, true);  // the same factory again is kept, not deleted
    frame = buffer.CreateFrame();
    EXPECT_EQ(tag_of(frame), 1);
    delete frame;
    // Counts the factory the buffer owns and the unowned one.
    EXPECT_EQ(TestFrameFactory::live, 2);
    buffer.SetFrameFactory(unowned, false);  // the owned one is deleted
    EXPECT_EQ(TestFrameFactory::live, 1);
  }
  // The buffer's destructor has left the borrowed factory alone, so the test deletes it.
  EXPECT_EQ(TestFrameFactory::live, 1);
  delete unowned;
}

}  // namespace
