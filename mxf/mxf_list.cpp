/*
 * Implements a singly linked list with a tail pointer, and a forward iterator over it. Appending
 * and reading the last element take constant time, while searches and access by index walk from
 * the head. Insertion at either end goes through the append and prepend functions, which keep the
 * head, tail and length in step. Removal hands the data back to the caller, whereas clearing or
 * freeing the list passes it to freeFunc. A list must be created or initialised before any other
 * call.
 */
#include "mxf/mxf_list.h"

#include <stdlib.h>

#include "mxf/mxf_check.h"

int mxf_create_list(MXFList **list, free_func_type freeFunc) {
  MXFList *newList;
  MXF_MALLOC_OR_RETURN(newList, MXFList);
  mxf_initialise_list(newList, freeFunc);
  *list = newList;
  return 1;
}

// For lists from mxf_create_list; one set up in place by mxf_initialise_list is emptied with
// mxf_clear_list, since its structure was not allocated here.
void mxf_free_list(MXFList **list) {
  if (!*list) return;
  mxf_clear_list(*list);
  MXF_FREE(*list);
}

void mxf_initialise_list(MXFList *list, free_func_type freeFunc) {
  list->elements = nullptr;
  list->lastElement = nullptr;
  list->len = 0;
  list->freeFunc = freeFunc;
}

void mxf_clear_list(MXFList *list) {
  if (!list) return;

  MXFListElement *element = list->elements;
  while (element) {
    MXFListElement *next = element->next;
    // The node is released after its data because the data may lie in the node's block
    // (mxf_append_list_node), and next is read before either goes.
    if (list->freeFunc) list->freeFunc(element->data);
    free(element);
    element = next;
  }
  list->elements = nullptr;
  list->lastElement = nullptr;
  list->len = 0;
}

static int create_element(MXFList *list, void *data, MXFListElement **element) {
  MXF_CHECK_RETURN(list->len + 1 != MXF_LIST_NPOS);
  MXFListElement *newElement;
  MXF_MALLOC_OR_RETURN(newElement, MXFListElement);
  newElement->next = nullptr;
  newElement->data = data;
  *element = newElement;
  return 1;
}

int mxf_append_list_element(MXFList *list, void *data) {
  MXFListElement *element;
  MXF_CHECK_RETURN(create_element(list, data, &element));
  // create_element has already made the same length check, so this call cannot fail and lose the
  // new element.
  return mxf_append_list_node(list, element);
}

int mxf_append_list_node(MXFList *list, MXFListElement *element) {
  // On failure the node is not linked and still belongs to the caller.
  MXF_CHECK_RETURN(list->len + 1 != MXF_LIST_NPOS);
  element->next = nullptr;
  if (list->lastElement)
    list->lastElement->next = element;
  else
    list->elements = element;
  list->lastElement = element;
  list->len++;
  return 1;
}

int mxf_prepend_list_element(MXFList *list, void *data) {
  MXFListElement *element;
  MXF_CHECK_RETURN(create_element(list, data, &element));

  element->next = list->elements;
  list->elements = element;
  if (!list->lastElement) list->lastElement = element;
  list->len++;
  return 1;
}

int mxf_insert_list_element(MXFList *list, size_t index, int before, void *data) {
  if (index == MXF_LIST_NPOS) return 0;

  if (list->len == 0) return mxf_append_list_element(list, data);

  /* prevIndex is the index of the element that the new one follows; MXF_LIST_NPOS puts it first */
  size_t prevIndex;
  if (before) {
    if (index > list->len) return 0;
    if (index == 0) return mxf_prepend_list_element(list, data);
    prevIndex = index - 1;
  } else {
    if (index >= list->len) return 0;
    prevIndex = index;
  }
  // Covers before with index equal to len as well as after the last element. Appending moves
  // lastElement, so the code below does not have to.
  if (prevIndex == list->len - 1) return mxf_append_list_element(list, data);

  MXFListElement *element;
  MXF_CHECK_RETURN(create_element(list, data, &element));
  MXFListElement *prev = list->elements;
  // Inserting before index 2 gives prevIndex 1: one step reaches that element, and the new one
  // follows it.
  for (size_t i = 0; i < prevIndex; i++) prev = prev->next;
  element->next = prev->next;
  prev->next = element;
  list->len++;
  return 1;
}

size_t mxf_get_list_length(MXFList *list) { return list->len; }

void *mxf_get_list_element(MXFList *list, size_t index) {
  // An empty list stops here, so len - 1 below cannot wrap.
  if (index == MXF_LIST_NPOS || index >= list->len) return nullptr;
  if (index == list->len - 1) return list->lastElement->data;

  MXFListElement *element = list->elements;
  for (size_t i = 0; i < index; i++) element = element->next;
  return element->data;
}

void *mxf_get_first_list_element(MXFList *list) { return list->elements ? list->elements->data : nullptr; }

void *mxf_get_last_list_element(MXFList *list) { return list->lastElement ? list->lastElement->data : nullptr; }

void *mxf_find_list_element(MXFList *list, void *info, eq_func_type eqFunc) {
  for (MXFListElement *element = list->elements; element; element = element->next) {
    if (eqFunc(element->data, info)) return element->data;
  }
  return nullptr;
}

static void detach_element(MXFList *list, MXFListElement *prev, MXFListElement *element) {
  if (prev)
    prev->next = element->next;
  else
    list->elements = element->next;
  // Removing the only element sets lastElement to null, which the next append relies on to set the
  // head.
  if (list->lastElement == element) list->lastElement = prev;
  list->len--;
  element->next = nullptr;
}

static void *unlink_element(MXFList *list, MXFListElement *prev, MXFListElement *element) {
  detach_element(list, prev, element);
  void *data = element->data;
  free(element);
  return data;
}

MXFListElement *mxf_unlink_list_node(MXFList *list, void *info, eq_func_type eqFunc) {
  MXFListElement *prev = nullptr;
  for (MXFListElement *element = list->elements; element; element = element->next) {
    if (eqFunc(element->data, info)) {
      detach_element(list, prev, element);
      return element;
    }
    prev = element;
  }
  return nullptr;
}

void *mxf_remove_list_element(MXFList *list, void *info, eq_func_type eqFunc) {
  MXFListElement *element = mxf_unlink_list_node(list, info, eqFunc);
  if (!element) return nullptr;
  void *data = element->data;
  // The node goes before the data is returned, so data that shares the node's block needs
  // mxf_unlink_list_node instead.
  free(element);
  return data;
}

void *mxf_remove_list_element_at_index(MXFList *list, size_t index) {
  if (index == MXF_LIST_NPOS || index >= list->len) return nullptr;

  MXFListElement *prev = nullptr;
  MXFListElement *element = list->elements;
  for (size_t i = 0; i < index; i++) {
    prev = element;
    element = element->next;
  }
  return unlink_element(list, prev, element);
}

// Meant for data already taken out of the list: nothing is unlinked here, and without a freeFunc
// the call does nothing.
void mxf_free_list_element_data(MXFList *list, void *data) {
  if (list->freeFunc) list->freeFunc(data);
}

void mxf_initialise_list_iter(MXFListIterator *iter, const MXFList *list) {
  iter->nextElement = list->elements;
  iter->data = nullptr;
  iter->index = MXF_LIST_NPOS;
}

void mxf_initialise_list_iter_at(MXFListIterator *iter, const MXFList *list, size_t index) {
  mxf_initialise_list_iter(iter, list);
  if (index == MXF_LIST_NPOS) return;

  /* index stays one below the next element's, so that the next advance reports the index */
  size_t i = 0;
  while (i < index && iter->nextElement) {
    iter->nextElement = iter->nextElement->next;
    i++;
  }
  // Index 0 wraps to MXF_LIST_NPOS here and back to 0 on the next advance. For an index past the
  // end, nextElement is null and that advance resets the index.
  iter->index = index - 1;
}

int mxf_next_list_iter_element(MXFListIterator *iter) {
  // Null data ends the iteration just as the end of the list does. nextElement stays put, so a
  // further call returns 0 again.
  if (!iter->nextElement || !iter->nextElement->data) {
    iter->data = nullptr;
    iter->index = MXF_LIST_NPOS;
    return 0;
  }
  iter->data = iter->nextElement->data;
  // The iterator is already past the element it reports, so a loop may remove that element;
  // removing and freeing the following one would leave nextElement dangling.
  iter->nextElement = iter->nextElement->next;
  iter->index++;
  return 1;
}

void *mxf_get_iter_element(MXFListIterator *iter) { return iter->data; }

size_t mxf_get_list_iter_index(MXFListIterator *iter) { return iter->index; }

void mxf_copy_list_iter(const MXFListIterator *fromIter, MXFListIterator *toIter) { *toIter = *fromIter; }
