/*
 * Drives the mxf list and its iterators through growth, lookup, removal and clearing, with most
 * effort on both ends and on indexes out of range. The fixture builds a new list for each test and
 * gives it a free function that just counts, so a test can tell an element that was handed back
 * from one that was released. Elements are pointers into one static array, which lets checks
 * compare addresses as well as numbers. Contents reads the list through an iterator, so the order
 * checks depend on iteration working too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "mxf/mxf.h"

namespace {

int g_freed = 0;
// Counts instead of freeing, because the elements point into a static array that must not reach
// free().
void CountFree(void *) { g_freed++; }
// Compares the pointed-to ints, so a local variable holding 2 matches the element &values[2]
// although the addresses differ.
int EqualsInt(void *data, void *info) { return *static_cast<int *>(data) == *static_cast<int *>(info); }

// Each value equals its index, so {7, 0, 1, 2} also tells which array slots the list points to.
int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};

std::vector<int> Contents(MXFList *list) {
  std::vector<int> out;
  MXFListIterator iter;
  // A new iterator stands before the first element, so it has to be advanced before anything is
  // read. An empty list gives an empty vector.
  mxf_initialise_list_iter(&iter, list);
  while (mxf_next_list_iter_element(&iter)) out.push_back(*static_cast<int *>(mxf_get_iter_element(&iter)));
  return out;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_freed = 0;
    ASSERT_TRUE(mxf_create_list(&list, CountFree));
  }
  // Also runs after a test that has freed the list itself, so the free must leave a null pointer
  // behind and accept one.
  void TearDown() override { mxf_free_list(&list); }
  void Fill3() {
    for (int i = 0; i < 3; i++) ASSERT_TRUE(mxf_append_list_element(list, &values[i]));
  }
  MXFList *list = nullptr;
};

TEST_F(ListTest, AppendPrependAndIndexAccess) {
  Fill3();
  ASSERT_TRUE(mxf_prepend_list_element(list, &values[7]));
  EXPECT_EQ(Contents(list), (std::vector<int>{7, 0, 1, 2}));
  EXPECT_EQ(mxf_get_list_length(list), 4u);
  EXPECT_EQ(mxf_get_list_element(list, 1), &values[0]);
  EXPECT_EQ(mxf_get_list_element(list, 3), &values[2]);
  // Four elements end at index 3, so 4 is the first index to give null.
  EXPECT_EQ(mxf_get_list_element(list, 4), nullptr);
  EXPECT_EQ(mxf_get_list_element(list, MXF_LIST_NPOS), nullptr);
  EXPECT_EQ(mxf_get_first_list_element(list), &values[7]);
  EXPECT_EQ(mxf_get_last_list_element(list), &values[2]);
}

TEST_F(ListTest, InsertByPosition) {
  struct Case {
    size_t index;
    // Nonzero puts the new element in front of the one at index, zero puts it behind.
    int before;
    int ok;
    std::vector<int> contents;
  };
  // With {0, 1, 2}, index 3 with before set means the end and works like an append. Index 3 with
  // before unset is refused, since there is no element 3 to go behind.
  const Case cases[] = {
      {0, 1, 1, {5, 0, 1, 2}}, {1, 1, 1, {0, 5, 1, 2}}, {3, 1, 1, {0, 1, 2, 5}}, {4, 1, 0, {0, 1, 2}},
      {0, 0, 1, {0, 5, 1, 2}}, {2, 0, 1, {0, 1, 2, 5}}, {3, 0, 0, {0, 1, 2}},    {MXF_LIST_NPOS, 1, 0, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " before " << c.before);
    mxf_clear_list(list);
    Fill3();
    EXPECT_EQ(mxf_insert_list_element(list, c.index, c.before, &values[5]), c.ok);
    EXPECT_EQ(Contents(list), c.contents);
    EXPECT_EQ(mxf_get_list_length(list), c.contents.size());
    // The tail must follow, so appending still lands last.
    ASSERT_TRUE(mxf_append_list_element(list, &values[6]));
    EXPECT_EQ(mxf_get_last_list_element(list), &values[6]);
    // The appended element's index is the length before the append: 4 after a successful insert, 3
    // after a refused one.
    EXPECT_EQ(mxf_get_list_element(list, c.contents.size()), &values[6]);
  }
}

TEST_F(ListTest, InsertIntoEmptyListIgnoresIndex) {
  // Index 5 would be refused in a list of three, but here the element simply becomes both first
  // and last.
  EXPECT_TRUE(mxf_insert_list_element(list, 5, 0, &values[4]));
  EXPECT_EQ(Contents(list), (std::vector<int>{4}));
  EXPECT_EQ(mxf_get_last_list_element(list), &values[4]);
}

// Elements the caller made go last and are freed by the list; an unlinked one is handed back
// whole, the rest of the list in order.
TEST_F(ListTest, CallerMadeNodes) {
  Fill3();
  // Comes from malloc because the list releases the node itself when it is freed.
  MXFListElement *node = static_cast<MXFListElement *>(malloc(sizeof(MXFListElement)));
  // A node linked to itself would make every walk endless if the append kept this value.
  node->next = node;  // whatever the caller left there
  node->data = &values[5];
  ASSERT_TRUE(mxf_append_list_node(list, node));
  EXPECT_EQ(Contents(list), (std::vector<int>{0, 1, 2, 5}));
  EXPECT_EQ(mxf_get_last_list_element(list), &values[5]);

  int one = 1, five = 5, nine = 9;
  // Unlinking passes ownership of the node to the caller, even for a node the list allocated, so
  // it is freed below.
  MXFListElement *unlinked = mxf_unlink_list_node(list, &one, EqualsInt);
  ASSERT_NE(unlinked, nullptr);
  EXPECT_EQ(unlinked->data, &values[1]);
  EXPECT_EQ(unlinked->next, nullptr);
  free(unlinked);
  EXPECT_EQ(mxf_unlink_list_node(list, &nine, EqualsInt), nullptr);
  EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 5}));
  // Taking the last node must move the tail back to values[2], or the append below would link onto
  // a node no longer in the list.
  unlinked = mxf_unlink_list_node(list, &five, EqualsInt);
  ASSERT_EQ(unlinked, node);
  EXPECT_EQ(mxf_get_last_list_element(list), &values[2]);
  ASSERT_TRUE(mxf_append_list_node(list, node));  // the list frees it at the end
  EXPECT_EQ(Contents(list), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(mxf_get_list_length(list), 3u);
  EXPECT_EQ(g_freed, 0);
}

TEST_F(ListTest, FindAndRemoveDoNotFree) {
  Fill3();
  int two = 2, nine = 9;
  EXPECT_EQ(mxf_find_list_element(list, &two, EqualsInt), &values[2]);
  EXPECT_EQ(mxf_find_list_element(list, &nine, EqualsInt), nullptr);

  EXPECT_EQ(mxf_remove_list_element(list, &two, EqualsInt), &values[2]);
  EXPECT_EQ(g_freed, 0);
  EXPECT_EQ(mxf_get_last_list_element(list), &values[1]);
  EXPECT_EQ(mxf_remove_list_element(list, &nine, EqualsInt), nullptr);

  // Two elements are left, so index 2 is one past the end.
  EXPECT_EQ(mxf_remove_list_element_at_index(list, 2), nullptr);
  EXPECT_EQ(mxf_remove_list_element_at_index(list, 0), &values[0]);
  // Index 0 again, because the remaining element moved down.
  EXPECT_EQ(mxf_remove_list_element_at_index(list, 0), &values[1]);
  EXPECT_EQ(mxf_get_list_length(list), 0u);
  EXPECT_EQ(mxf_get_first_list_element(list), nullptr);
  EXPECT_EQ(mxf_get_last_list_element(list), nullptr);
  // An append after emptying shows that both ends were reset.
  ASSERT_TRUE(mxf_append_list_element(list, &values[3]));
  EXPECT_EQ(Contents(list), (std::vector<int>{3}));
  EXPECT_EQ(g_freed, 0);
  // The pointer need not be in the list: values[0] was removed above.
  mxf_free_list_element_data(list, &values[0]);
  EXPECT_EQ(g_freed, 1);
}

TEST_F(ListTest, ClearAndFreeHandEveryElementToFreeFunc) {
  Fill3();
  mxf_clear_list(list);
  EXPECT_EQ(g_freed, 3);
  EXPECT_EQ(mxf_get_list_length(list), 0u);
  Fill3();
  mxf_free_list(&list);
  EXPECT_EQ(g_freed, 6);
  EXPECT_EQ(list, nullptr);
  mxf_free_list(&list);
  mxf_clear_list(nullptr);
}

TEST_F(ListTest, Iterators) {
  MXFListIterator iter;
  mxf_initialise_list_iter(&iter, list);
  EXPECT_EQ(mxf_get_list_iter_index(&iter), MXF_LIST_NPOS);
  EXPECT_FALSE(mxf_next_list_iter_element(&iter));
  EXPECT_EQ(mxf_get_list_iter_index(&iter), MXF_LIST_NPOS);

  for (int i = 0; i < 5; i++) ASSERT_TRUE(mxf_append_list_element(list, &values[i]));
  // Places the iterator just before element 2, so the first advance lands on it.
  mxf_initialise_list_iter_at(&iter, list, 2);
  ASSERT_TRUE(mxf_next_list_iter_element(&iter));
  EXPECT_EQ(mxf_get_iter_element(&iter), &values[2]);
  EXPECT_EQ(mxf_get_list_iter_index(&iter), 2u);

  MXFListIterator saved;
  // The source comes first. The copy stays at index 2 while the original moves on to 4.
  mxf_copy_list_iter(&iter, &saved);
  ASSERT_TRUE(mxf_next_list_iter_element(&iter));
  ASSERT_TRUE(mxf_next_list_iter_element(&iter));
  EXPECT_EQ(mxf_get_list_iter_index(&iter), 4u);
  EXPECT_FALSE(mxf_next_list_iter_element(&iter));
  EXPECT_EQ(mxf_get_list_iter_index(&iter), MXF_LIST_NPOS);

  ASSERT_TRUE(mxf_next_list_iter_element(&saved));
  EXPECT_EQ(mxf_get_iter_element(&saved), &values[3]);

  // As a start position, MXF_LIST_NPOS means before the first element.
  mxf_initialise_list_iter_at(&iter, list, MXF_LIST_NPOS);
  ASSERT_TRUE(mxf_next_list_iter_element(&iter));
  EXPECT_EQ(mxf_get_list_iter_index(&iter), 0u);
  mxf_initialise_list_iter_at(&iter, list, 0);
  ASSERT_TRUE(mxf_next_list_iter_element(&iter));
  EXPECT_EQ(mxf_get_iter_element(&iter), &values[0]);
  EXPECT_EQ(mxf_get_list_iter_index(&iter), 0u);
}

TEST(List, CallerOwnedList) {
  MXFList list;
  // The list struct lives on the stack, so it is emptied with mxf_clear_list and not passed to
  // mxf_free_list.
  mxf_initialise_list(&list, nullptr);
  ASSERT_TRUE(mxf_append_list_element(&list, &values[1]));
  EXPECT_EQ(mxf_get_list_length(&list), 1u);
  mxf_clear_list(&list);
  EXPECT_EQ(mxf_get_list_length(&list), 0u);
}

}  // namespace
