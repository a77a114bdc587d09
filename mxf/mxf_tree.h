#ifndef MXF_TREE_H_
#define MXF_TREE_H_

#ifdef __cplusplus
extern "C" {
#endif

/* Negative when nodeData orders before otherData, 0 when equal, positive after. */
typedef int (*mxf_tree_compare_func)(void *nodeData, void *otherData);
typedef void (*mxf_tree_free_func)(void *data);
/* Returning 0 stops a traversal. */
typedef int (*mxf_tree_node_func)(void *nodeData, void *processData);

typedef struct MXFTreeNode {
  struct MXFTreeNode *left;
  struct MXFTreeNode *right;
  int height; /* an empty subtree counts 0 */
  void *data;
} MXFTreeNode;

/* A self-balancing (AVL) binary search tree. Data that compare equal (when allowed) lie in the
   left subtree. */
typedef struct {
  MXFTreeNode *root;
  int allowDuplicates;
  mxf_tree_compare_func compareFunc;
  mxf_tree_free_func freeFunc;
} MXFTree;

int mxf_tree_create(MXFTree **tree, int allowDuplicates, mxf_tree_compare_func compareFunc,
                    mxf_tree_free_func freeFunc);
void mxf_tree_init(MXFTree *tree, int allowDuplicates, mxf_tree_compare_func compareFunc, mxf_tree_free_func freeFunc);
void mxf_tree_free(MXFTree **tree);
void mxf_tree_clear(MXFTree *tree);

int mxf_tree_insert(MXFTree *tree, void *data);
void *mxf_tree_find(MXFTree *tree, void *data);
/* Removes one node that compares equal and frees its data; 0 when none matched. */
int mxf_tree_remove(MXFTree *tree, void *data);
/* Visits each node before its left subtree and the left subtree before the right one. */
int mxf_tree_traverse(MXFTree *tree, mxf_tree_node_func nodeFunc, void *processData);

#ifdef __cplusplus
}
#endif

#endif
