#include "objects/ObjectIterator.h"

#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_logging.h"
#include "objects/HeaderMetadata.h"
#include "objects/MetadataSet.h"

using namespace klvobj;

ReferencedObjectIterator::ReferencedObjectIterator(HeaderMetadata *headerMetadata, const MetadataSet *metadataSet,
                                                   const mxfKey *itemKey, bool strong)
    : _headerMetadata(headerMetadata),
      _strongRefSet(strong ? metadataSet->getCMetadataSet() : 0),
      _itemKey(*itemKey),
      _value(0),
      _length(0),
      _haveNext(true),
      _currentObject(0) {
  KLVOBJ_CHECK(headerMetadata != 0);
  mxf_initialise_sets_iter(headerMetadata->getCHeaderMetadata(), &_setsIter);
  KLVOBJ_CHECK(mxf_initialise_array_item_iterator(metadataSet->getCMetadataSet(), itemKey, &_arrayIter));
  // The count comes from the file and sizes the callers' vectors: an array whose value does not
  // hold exactly that many elements is malformed (a claim of 4 billion would be allocated).
  // clang-format off
  KLVOBJ_CHECK(_arrayIter.numElements == 0 ||
               (_arrayIter.elementLength > 0 &&
                8 + (uint64_t)_arrayIter.numElements * _arrayIter.elementLength == _arrayIter.item->length));
  // clang-format on
}

bool ReferencedObjectIterator::next() {
  _currentObject = 0;
  while (_haveNext) {
    _haveNext = mxf_next_array_item_element(&_arrayIter, &_value, &_length) != 0;
    if (!_haveNext) break;

    KLVOBJ_CHECK(_length == mxfUUID_extlen);
    MXFMetadataSet *cMetadataSet;
    if (mxf_get_strongref_s(_headerMetadata->getCHeaderMetadata(), &_setsIter, _value, &cMetadataSet)) {
      _currentObject = _headerMetadata->wrap(cMetadataSet);
      return true;
    }
    // a set of a class the data model does not know is in the file, only not read
    mxfUUID uid;
    mxf_get_uuid(_value, &uid);
    if (_strongRefSet && _headerMetadata->passOverSkippedSet(_strongRefSet, &_itemKey, &uid)) continue;

    char keyText[48];
    mxf_sprint_key(keyText, &_itemKey);
    mxf_log_warn("Failed to de-reference strong reference array element (item key = %s)\n", keyText);
    if (_strongRefSet) _headerMetadata->noteUnresolvedReference(_strongRefSet, &_itemKey);
  }
  return false;
}

MetadataSet *ReferencedObjectIterator::get() {
  if (!_currentObject) throw MXFException("Object reference iterator has no more objects to return");
  return _currentObject;
}

uint32_t ReferencedObjectIterator::size() { return _arrayIter.numElements; }
