/*
 * Tests the MXFTree container, a height-balanced binary tree that holds caller data behind void
 * pointers. A recursive checker walks the nodes directly to verify order, balance and stored
 * heights, and a std::set serves as the reference in the random test. Ownership is tracked through
 * a global counter in the free callback: a successful insert hands the item to the tree, a refused
 * one leaves it with the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

#include "mxf/mxf.h"

namespace {

struct Item {
  int key;
  int tag;
};

// Compares instead of subtracting, so keys far apart cannot overflow int and turn the order round.
int CompareItems(void *nodeData, void *otherData) {
  int a = static_cast<Item *>(nodeData)->key;
  int b = static_cast<Item *>(otherData)->key;
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Counts the items released by the tree. SetUp resets it, and a test that builds a second tree has
// to reset it itself.
int g_freed = 0;
void FreeItem(void *data) {
  g_freed++;
  delete static_cast<Item *>(data);
}

// Checks the order and AVL invariants and returns the subtree height.
int CheckNode(const MXFTreeNode *node, std::vector<int> *inOrder) {
  // An empty subtree has height 0, so a leaf must store 1, and a node with children of heights 2
  // and 1 must store 3.
  if (!node) return 0;
  int hl = CheckNode(node->left, inOrder);
  inOrder->push_back(static_cast<Item *>(node->data)->key);
  int hr = CheckNode(node->right, inOrder);
  EXPECT_LE(std::abs(hl - hr), 1) << "unbalanced at " << static_cast<Item *>(node->data)->key;
  EXPECT_EQ(node->height, std::max(hl, hr) + 1);
  return node->height;
}

std::vector<int> CheckTree(const MXFTree *tree) {
  std::vector<int> inOrder;
  CheckNode(tree->root, &inOrder);
  // is_sorted accepts equal neighbours, so the same check serves trees that allow duplicates.
  EXPECT_TRUE(std::is_sorted(inOrder.begin(), inOrder.end()));
  return inOrder;
}

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override { g_freed = 0; }
  void TearDown() override { mxf_tree_free(&tree); }
  MXFTree *tree = nullptr;
};

TEST_F(TreeTest, AscendingInsertsStayBalanced) {
  ASSERT_TRUE(mxf_tree_create(&tree, 0, CompareItems, FreeItem));
  for (int i = 1; i <= 1000; i++) ASSERT_TRUE(mxf_tree_insert(tree, new Item{i, 0}));
  EXPECT_EQ(CheckTree(tree).size(), 1000u);
  // 1000 nodes need at least 10 levels, since 2^10 - 1 = 1023, so this leaves one level to spare.
  // Without rotations, ascending keys would give a chain of 1000.
  EXPECT_LE(tree->root->height, 11);  // 1.44 log2(1000) bound
  // The step of 111 probes 1, 112, 223 and so on up to exactly 1000, so both ends of the key range
  // are covered.
  for (int i = 1; i <= 1000; i += 111) {
    Item probe{i, 0};
    Item *found = static_cast<Item *>(mxf_tree_find(tree, &probe));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->key, i);
  }
  Item missing{1001, 0};
  EXPECT_EQ(mxf_tree_find(tree, &missing), nullptr);
}

TEST_F(TreeTest, DuplicateRefusedUnlessAllowed) {
  ASSERT_TRUE(mxf_tree_create(&tree, 0, CompareItems, FreeItem));
  ASSERT_TRUE(mxf_tree_insert(tree, new Item{5, 1}));
  // Lives on the stack, so the tree must not pass it to FreeItem when it refuses the insert.
  Item duplicate{5, 2};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mxf_tree_insert(tree, &duplicate));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Node with same key already exists in tree\n");
  EXPECT_EQ(g_freed, 0);  // the caller keeps its data
  EXPECT_EQ(CheckTree(tree), std::vector<int>{5});
  mxf_tree_free(&tree);
  EXPECT_EQ(g_freed, 1);
  g_freed = 0;

  ASSERT_TRUE(mxf_tree_create(&tree, 1, CompareItems, FreeItem));
  ASSERT_TRUE(mxf_tree_insert(tree, new Item{5, 1}));
  ASSERT_TRUE(mxf_tree_insert(tree, new Item{5, 2}));
  ASSERT_TRUE(mxf_tree_insert(tree, new Item{3, 3}));
  EXPECT_EQ(CheckTree(tree), (std::vector<int>{3, 5, 5}));
  Item probe{5, 0};
  EXPECT_EQ(static_cast<Item *>(mxf_tree_find(tree, &probe))->key, 5);
  // Two removals use up the two items with key 5 one at a time, and the third finds none. The item
  // with key 3 stays for TearDown.
  EXPECT_TRUE(mxf_tree_remove(tree, &probe));
  EXPECT_TRUE(mxf_tree_remove(tree, &probe));
  EXPECT_FALSE(mxf_tree_remove(tree, &probe));
  EXPECT_EQ(g_freed, 2);
}

TEST_F(TreeTest, RandomInsertsAndRemovesKeepInvariants) {
  ASSERT_TRUE(mxf_tree_create(&tree, 0, CompareItems, FreeItem));
  // The fixed seed repeats the same steps in each run, so a reported step number can be
  // reproduced.
  std::mt19937 rng(7);
  std::set<int> model;
  for (int step = 0; step < 4000; step++) {
    // 600 possible keys over 4000 steps make repeated inserts and successful removals frequent.
    int key = (int)(rng() % 600);
    Item probe{key, 0};
    if (rng() % 3 != 0) {
      Item *item = new Item{key, step};
      int inserted;
      if (model.count(key)) {
        testing::internal::CaptureStderr();
        inserted = mxf_tree_insert(tree, item);
        testing::internal::GetCapturedStderr();
      } else {
        inserted = mxf_tree_insert(tree, item);
      }
      // Must come before model.insert, which would make the key look like a duplicate. A refused
      // item still belongs to the test and is deleted on the next line.
      EXPECT_EQ(inserted, model.count(key) ? 0 : 1);
      if (!inserted) delete item;
      model.insert(key);
    } else {
      EXPECT_EQ(mxf_tree_remove(tree, &probe), model.erase(key) ? 1 : 0);
    }
    if (step % 97 == 0) {
      std::vector<int> inOrder = CheckTree(tree);
      ASSERT_EQ(inOrder, std::vector<int>(model.begin(), model.end())) << "step " << step;
    }
  }
  EXPECT_EQ(CheckTree(tree), std::vector<int>(model.begin(), model.end()));

  // Removing everything in ascending order drains the tree through the reattachment path.
  for (int key : model) {
    Item probe{key, 0};
    ASSERT_TRUE(mxf_tree_remove(tree, &probe));
  }
  EXPECT_EQ(tree->root, nullptr);
}

int CollectKeys(void *nodeData, void *processData) {
  auto *keys = static_cast<std::vector<int> *>(processData);
  keys->push_back(static_cast<Item *>(nodeData)->key);
  return static_cast<Item *>(nodeData)->key != 99;
}

TEST_F(TreeTest, TraverseIsPreOrderAndStops) {
  ASSERT_TRUE(mxf_tree_create(&tree, 0, CompareItems, FreeItem));
  // Inserting 2 first makes it the root without a rotation. Pre-order then gives 2, 1, 3, where
  // in-order would give 1, 2, 3.
  for (int key : {2, 1, 3}) ASSERT_TRUE(mxf_tree_insert(tree, new Item{key, 0}));
  std::vector<int> keys;
  EXPECT_TRUE(mxf_tree_traverse(tree, CollectKeys, &keys));
  EXPECT_EQ(keys, (std::vector<int>{2, 1, 3}));

  ASSERT_TRUE(mxf_tree_insert(tree, new Item{99, 0}));
  keys.clear();
  // The callback returns 0 at key 99, and the traversal passes that on as its own result.
  EXPECT_FALSE(mxf_tree_traverse(tree, CollectKeys, &keys));
  EXPECT_EQ(keys.back(), 99);

  // Clearing frees the four items but keeps the tree itself usable, and traversing it while empty
  // counts as success.
  mxf_tree_clear(tree);
  EXPECT_EQ(g_freed, 4);
  EXPECT_EQ(tree->root, nullptr);
  keys.clear();
  EXPECT_TRUE(mxf_tree_traverse(tree, CollectKeys, &keys));
  EXPECT_TRUE(keys.empty());
}

}  // namespace
