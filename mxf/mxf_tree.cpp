/*
 * Implements a height-balanced binary search tree over caller-supplied data pointers, ordered by
 * the tree's compare function. Insertion and removal descend recursively, and each level returns
 * the root of its subtree, which the level above must store back because a rotation may have
 * replaced it. Heights are refreshed on the way back up, so a node is measured only after its
 * children are final. The tree frees data through its free function when one is set.
 */
#include "mxf/mxf_tree.h"

#include <stdlib.h>

#include "mxf/mxf_check.h"

static int node_height(const MXFTreeNode *node) { return node ? node->height : 0; }

static void update_height(MXFTreeNode *node) {
  int hl = node_height(node->left);
  int hr = node_height(node->right);
  node->height = (hl > hr ? hl : hr) + 1;
}

static MXFTreeNode *rebalance(MXFTreeNode *node);

/* A node moved down by a rotation may itself be out of balance after a removal, so it is
   rebalanced before its new parent is measured. */
static MXFTreeNode *rotate_left(MXFTreeNode *node) {
  // The height tests in rebalance guarantee this child: a difference below -1 needs a right height
  // of at least 2, and the inner rotation runs only when the right side is the taller one.
  MXFTreeNode *pivot = node->right;
  node->right = pivot->left;
  pivot->left = rebalance(node);
  update_height(pivot);
  return pivot;
}

static MXFTreeNode *rotate_right(MXFTreeNode *node) {
  MXFTreeNode *pivot = node->left;
  node->left = pivot->right;
  pivot->right = rebalance(node);
  update_height(pivot);
  return pivot;
}

static MXFTreeNode *rebalance(MXFTreeNode *node) {
  // One pass is enough after an insertion, but joining two subtrees on removal can leave a larger
  // difference, so the test repeats until the heights differ by at most 1.
  for (;;) {
    int diff = node_height(node->left) - node_height(node->right);
    if (diff < -1) {
      // When the inner grandchild is the taller one, a single rotation would only move the
      // imbalance to the other side. Inserting 1, 3, 2 gives 1 a right child 3 whose left child is
      // 2; turning 3 right first puts 2 above 3, and the left rotation then makes 2 the root.
      if (node_height(node->right->right) < node_height(node->right->left)) node->right = rotate_right(node->right);
      node = rotate_left(node);
    } else if (diff >= 2) {
      if (node_height(node->left->left) < node_height(node->left->right)) node->left = rotate_left(node->left);
      node = rotate_right(node);
    } else {
      break;
    }
  }
  update_height(node);
  return node;
}

static void free_nodes(MXFTreeNode *node, mxf_tree_free_func freeFunc) {
  while (node) {
    free_nodes(node->left, freeFunc);
    // The right link must be read before the node is freed. Only left subtrees recurse, right ones
    // continue the loop.
    MXFTreeNode *right = node->right;
    if (freeFunc) freeFunc(node->data);
    free(node);
    node = right;
  }
}

int mxf_tree_create(MXFTree **tree, int allowDuplicates, mxf_tree_compare_func compareFunc,
                    mxf_tree_free_func freeFunc) {
  MXFTree *newTree;
  MXF_MALLOC_OR_RETURN(newTree, MXFTree);
  mxf_tree_init(newTree, allowDuplicates, compareFunc, freeFunc);
  *tree = newTree;
  return 1;
}

void mxf_tree_init(MXFTree *tree, int allowDuplicates, mxf_tree_compare_func compareFunc, mxf_tree_free_func freeFunc) {
  // An existing root is overwritten, not freed, so a tree that already holds nodes needs
  // mxf_tree_clear first.
  tree->root = nullptr;
  tree->allowDuplicates = allowDuplicates;
  tree->compareFunc = compareFunc;
  tree->freeFunc = freeFunc;
}

void mxf_tree_free(MXFTree **tree) {
  if (!*tree) return;
  mxf_tree_clear(*tree);
  MXF_FREE(*tree);
}

void mxf_tree_clear(MXFTree *tree) {
  free_nodes(tree->root, tree->freeFunc);
  tree->root = nullptr;
}

/* Returns the new subtree root; *result is 1 when inserted, 0 for a refused duplicate. */
static MXFTreeNode *insert_node(MXFTree *tree, MXFTreeNode *subtree, MXFTreeNode *node, int *result) {
  if (!subtree) {
    *result = 1;
    return node;
  }
  int cmp = tree->compareFunc(subtree->data, node->data);
  if (cmp < 0) {
    subtree->right = insert_node(tree, subtree->right, node, result);
  } else if (cmp > 0 || tree->allowDuplicates) {
    subtree->left = insert_node(tree, subtree->left, node, result);
  } else {
    *result = 0;
    return subtree;
  }
  // A refused duplicate changed nothing below, so heights still hold and no rebalancing is needed.
  return *result ? rebalance(subtree) : subtree;
}

int mxf_tree_insert(MXFTree *tree, void *data) {
  MXFTreeNode *node;
  MXF_MALLOC_OR_RETURN(node, MXFTreeNode);
  node->left = nullptr;
  node->right = nullptr;
  node->height = 1;
  node->data = data;

  int result = 0;
  tree->root = insert_node(tree, tree->root, node, &result);
  if (!result) {
    mxf_log_error("Node with same key already exists in tree\n");
    // Only the node is freed; a refused data pointer still belongs to the caller.
    free(node);
    return 0;
  }
  return 1;
}

void *mxf_tree_find(MXFTree *tree, void *data) {
  MXFTreeNode *node = tree->root;
  while (node) {
    int cmp = tree->compareFunc(node->data, data);
    if (cmp < 0)
      node = node->right;
    else if (cmp > 0)
      node = node->left;
    else
      return node->data;
  }
  return nullptr;
}

/* Hangs subtree below the rightmost node of spine, rebalancing the nodes along that path. */
static MXFTreeNode *attach_rightmost(MXFTreeNode *spine, MXFTreeNode *subtree) {
  if (!spine) return subtree;
  spine->right = attach_rightmost(spine->right, subtree);
  return rebalance(spine);
}

static MXFTreeNode *remove_node(MXFTree *tree, MXFTreeNode *subtree, void *data, int *result) {
  if (!subtree) {
    *result = 0;
    return nullptr;
  }
  int cmp = tree->compareFunc(subtree->data, data);
  if (cmp < 0) {
    subtree->right = remove_node(tree, subtree->right, data, result);
  } else if (cmp > 0) {
    subtree->left = remove_node(tree, subtree->left, data, result);
  } else {
    // Everything on the left orders no later than everything on the right, so the right subtree
    // can hang below the left one's last node. Removing 2 from a root 2 with children 1 and 3
    // leaves 1 with right child 3.
    MXFTreeNode *replacement = attach_rightmost(subtree->left, subtree->right);
    if (tree->freeFunc) tree->freeFunc(subtree->data);
    free(subtree);
    *result = 1;
    return replacement;
  }
  // The argument is not read again after the match is freed, so it may be the stored pointer
  // itself.
  return *result ? rebalance(subtree) : subtree;
}

int mxf_tree_remove(MXFTree *tree, void *data) {
  int result = 0;
  tree->root = remove_node(tree, tree->root, data, &result);
  return result;
}

static int traverse_nodes(MXFTreeNode *node, mxf_tree_node_func nodeFunc, void *processData) {
  while (node) {
    // The node's links are read after the callback returns, so the callback must not remove nodes
    // from this tree.
    if (!nodeFunc(node->data, processData)) return 0;
    if (!traverse_nodes(node->left, nodeFunc, processData)) return 0;
    node = node->right;
  }
  return 1;
}

int mxf_tree_traverse(MXFTree *tree, mxf_tree_node_func nodeFunc, void *processData) {
  return traverse_nodes(tree->root, nodeFunc, processData);
}
