#include "mxf/mxf_set_cloning.h"

#include "mxf/mxf_check.h"
#include "mxf/mxf_header_metadata_internal.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"

/* Strong references form trees a few levels deep; a chain far deeper than any real structure
   comes from a damaged or hostile file and would exhaust the stack. */
#define MAX_CLONE_DEPTH 1000

namespace {

/* The sets of one top-level clone. A tree of strong references copies each set of the source
   once; sets that several references share (a diamond) are copied once per path, which doubles
   with every level of such a file, so the copies are bounded by the sets the source holds. */
struct CloneWork {
  size_t count;
  size_t limit;
};

/* The sets being cloned from the top-level set down to the current one. */
struct ClonePath {
  const MXFMetadataSet *set;
  const ClonePath *parent;
  int depth;
  CloneWork *work;
};

int on_path(const ClonePath *path, const MXFMetadataSet *set) {
  for (; path; path = path->parent)
    if (path->set == set) return 1;
  return 0;
}

int clone_set(MXFMetadataSet *fromSet, MXFHeaderMetadata *toHeaderMetadata, MXFMetadataSet **clonedSetOut,
              const ClonePath *parentPath);

/* Clones the set that a strong reference of the set on `path` points at. */
int clone_ref_set(MXFMetadataSet *fromRefSet, MXFHeaderMetadata *toHeaderMetadata, MXFMetadataSet **toRefSet,
                  const ClonePath *path) {
  if (on_path(path, fromRefSet)) {
    mxf_log_error("Strong reference cycle: a set refers to a set that it is itself referenced from, in %s:%d\n",
                  __FILE__, __LINE__);
    return 0;
  }
  if (path->depth + 1 >= MAX_CLONE_DEPTH) {
    mxf_log_error("Strong references nested deeper than %d sets, in %s:%d\n", MAX_CLONE_DEPTH, __FILE__, __LINE__);
    return 0;
  }
  if (path->work->count >= path->work->limit) {
    mxf_log_error(
        "Strong references reach more sets than the %zu of the header metadata: sets shared by several "
        "references, in %s:%d\n",
        path->work->limit - 1, __FILE__, __LINE__);
    return 0;
  }
  MXF_CHECK_RETURN(clone_set(fromRefSet, toHeaderMetadata, toRefSet, path));
  return 1;
}

int clone_set(MXFMetadataSet *fromSet, MXFHeaderMetadata *toHeaderMetadata, MXFMetadataSet **clonedSetOut,
              const ClonePath *parentPath) {
  MXFSetDef *fromSetDef;
  MXFSetDef *toSetDef;
  MXFItemDef *toItemDef;
  MXFMetadataSet *clonedSet = nullptr;
  MXFMetadataSet *fromRefSet;
  MXFMetadataSet *toRefSet;
  MXFMetadataItem *toItem;
  MXFListIterator fromSetsIter;
  CloneWork work = {0, 0};
  ClonePath path = {fromSet, parentPath, parentPath ? parentPath->depth + 1 : 0, parentPath ? parentPath->work : &work};

  MXF_CHECK_RETURN(fromSet->headerMetadata != NULL);
  /* the top-level set need not be listed in its header metadata */
  if (!parentPath) work.limit = mxf_get_list_length(&fromSet->headerMetadata->sets) + 1;
  path.work->count++;
  MXF_CHECK_RETURN(mxf_find_set_def(fromSet->headerMetadata->dataModel, &fromSet->key, &fromSetDef));
  MXF_CHECK_RETURN(
      mxf_clone_set_def(fromSet->headerMetadata->dataModel, fromSetDef, toHeaderMetadata->dataModel, &toSetDef));
  MXF_CHECK_RETURN(mxf_create_set(toHeaderMetadata, &fromSet->key, &clonedSet));

  mxf_initialise_sets_iter(fromSet->headerMetadata, &fromSetsIter);

  for (MXFListElement *element = fromSet->items.elements; element; element = element->next) {
    MXFMetadataItem *fromItem = (MXFMetadataItem *)element->data;
    MXF_CHECK_FAIL(mxf_find_item_def_in_set_def(&fromItem->key, toSetDef, &toItemDef));

    switch (toItemDef->typeId) {
      case MXF_WEAKREF_TYPE:
      case MXF_WEAKREFARRAY_TYPE:
      case MXF_WEAKREFBATCH_TYPE:
        mxf_log_warn("Not cloning item because weak reference clones are not yet supported, in %s:%d\n", __FILE__,
                     __LINE__);
        break;

      case MXF_STRONGREF_TYPE:
        MXF_CHECK_FAIL(fromItem->length == mxfUUID_extlen);
        MXF_CHECK_FAIL(mxf_get_strongref_s(fromSet->headerMetadata, &fromSetsIter, fromItem->value, &fromRefSet));
        if (!clone_ref_set(fromRefSet, toHeaderMetadata, &toRefSet, &path)) {
          /* a fixed text that callers match: the clone is reported as mxf_clone_set */
          MXF_LOG_CHECK_FAILED("mxf_clone_set(fromRefSet, toHeaderMetadata, &toRefSet)");
          goto fail;
        }
        MXF_CHECK_FAIL(mxf_set_strongref_item(clonedSet, &fromItem->key, toRefSet));
        break;

      case MXF_STRONGREFARRAY_TYPE:
      case MXF_STRONGREFBATCH_TYPE: {
        uint32_t count;
        uint32_t elementLen;
        uint8_t *toElements;
        MXF_CHECK_FAIL(fromItem->length >= 8);
        mxf_get_array_header(fromItem->value, &count, &elementLen);
        /* the header may come from a file: only whole 16-byte references inside the value */
        MXF_CHECK_FAIL(elementLen == mxfUUID_extlen);
        MXF_CHECK_FAIL(8 + (uint64_t)count * mxfUUID_extlen <= fromItem->length);
        MXF_CHECK_FAIL(mxf_alloc_array_item_elements(clonedSet, &fromItem->key, mxfUUID_extlen, count, &toElements));
        MXF_CHECK_FAIL(mxf_get_item(clonedSet, &fromItem->key, &toItem));
        for (uint32_t i = 0; i < count; i++) {
          const uint8_t *fromUUIDElement = fromItem->value + 8 + (size_t)i * mxfUUID_extlen;
          MXF_CHECK_FAIL(mxf_get_strongref_s(fromSet->headerMetadata, &fromSetsIter, fromUUIDElement, &fromRefSet));
          if (!clone_ref_set(fromRefSet, toHeaderMetadata, &toRefSet, &path)) {
            /* a fixed text that callers match: the clone is reported as mxf_clone_set */
            MXF_LOG_CHECK_FAILED("mxf_clone_set(fromRefSet, toHeaderMetadata, &toRefSet)");
            goto fail;
          }
          mxf_set_strongref(toRefSet, toItem->value + 8 + (size_t)i * mxfUUID_extlen);
        }
        break;
      }

      default:
        /* the clone has the instance UID it was created with, and no generation */
        if (mxf_equals_key(&fromItem->key, &MXF_ITEM_K(InterchangeObject, InstanceUID)) ||
            mxf_equals_key(&fromItem->key, &MXF_ITEM_K(InterchangeObject, GenerationUID)))
          break;
        MXF_CHECK_FAIL(get_or_create_set_item(toHeaderMetadata, clonedSet, &fromItem->key, &toItem));
        MXF_CHECK_FAIL(mxf_set_item_value(toItem, fromItem->value, fromItem->length));
        break;
    }
  }

  *clonedSetOut = clonedSet;
  return 1;

fail:
  mxf_remove_set(toHeaderMetadata, clonedSet);
  mxf_free_set(&clonedSet);
  return 0;
}

}  // namespace

int mxf_clone_set(MXFMetadataSet *fromSet, MXFHeaderMetadata *toHeaderMetadata, MXFMetadataSet **clonedSet) {
  return clone_set(fromSet, toHeaderMetadata, clonedSet, nullptr);
}
