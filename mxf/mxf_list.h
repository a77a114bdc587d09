#ifndef MXF_LIST_H_
#define MXF_LIST_H_

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* No index; a list holds at most MXF_LIST_NPOS - 1 elements. */
#define MXF_LIST_NPOS ((size_t)-1)

typedef void (*free_func_type)(void *data);
typedef int (*eq_func_type)(void *data, void *info);

typedef struct MXFListElement {
  struct MXFListElement *next;
  void *data;
} MXFListElement;

/* A singly linked list of element pointers that owns its elements through freeFunc. It never
   holds null data. */
typedef struct {
  MXFListElement *elements;
  MXFListElement *lastElement;
  size_t len;
  free_func_type freeFunc;
} MXFList;

typedef struct {
  MXFListElement *nextElement;
  void *data;
  size_t index;
} MXFListIterator;

int mxf_create_list(MXFList **list, free_func_type freeFunc);
void mxf_free_list(MXFList **list);
void mxf_initialise_list(MXFList *list, free_func_type freeFunc);
void mxf_clear_list(MXFList *list);

int mxf_append_list_element(MXFList *list, void *data);
int mxf_prepend_list_element(MXFList *list, void *data);
/* With before set the element gets the index (0 to len); otherwise it goes after the element at
   the index, which must exist. An empty list takes it whatever the index. */
int mxf_insert_list_element(MXFList *list, size_t index, int before, void *data);
/* Appends an element the caller made (with malloc, its data set), so that the element can share
   a block with what it holds: the list frees it like its own. */
int mxf_append_list_node(MXFList *list, MXFListElement *element);

size_t mxf_get_list_length(MXFList *list);
void *mxf_get_list_element(MXFList *list, size_t index);
void *mxf_get_first_list_element(MXFList *list);
void *mxf_get_last_list_element(MXFList *list);

void *mxf_find_list_element(MXFList *list, void *info, eq_func_type eqFunc);
/* Unlink and return the data without freeing it; null when there is no such element. */
void *mxf_remove_list_element(MXFList *list, void *info, eq_func_type eqFunc);
void *mxf_remove_list_element_at_index(MXFList *list, size_t index);
/* Unlinks the element and returns it, not freed; null when there is no such element. */
MXFListElement *mxf_unlink_list_node(MXFList *list, void *info, eq_func_type eqFunc);
void mxf_free_list_element_data(MXFList *list, void *data);

void mxf_initialise_list_iter(MXFListIterator *iter, const MXFList *list);
void mxf_initialise_list_iter_at(MXFListIterator *iter, const MXFList *list, size_t index);
int mxf_next_list_iter_element(MXFListIterator *iter);
void *mxf_get_iter_element(MXFListIterator *iter);
size_t mxf_get_list_iter_index(MXFListIterator *iter);
void mxf_copy_list_iter(const MXFListIterator *fromIter, MXFListIterator *toIter);

#ifdef __cplusplus
}
#endif

#endif
