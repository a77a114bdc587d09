#ifndef KLVOBJ_OBJECT_ITERATOR_H_
#define KLVOBJ_OBJECT_ITERATOR_H_

#include <cstdint>
#include <vector>

#include "mxf/mxf_header_metadata.h"
#include "objects/MXFException.h"

namespace klvobj {

class HeaderMetadata;
class MetadataSet;

// A forward walk over set wrappers, through which reference arrays are read and written.
class ObjectIterator {
 public:
  virtual ~ObjectIterator() {}

  // Moves to the next set; false when there is none.
  virtual bool next() = 0;
  // The set at the current position; throws when there is none.
  virtual MetadataSet *get() = 0;
  // How many elements the walk covers, an upper bound of what next() delivers.
  virtual uint32_t size() = 0;
};

// Walks a vector of wrappers that the caller keeps alive; nothing is copied.
template <class T>
class WrapObjectVectorIterator : public ObjectIterator {
 public:
  explicit WrapObjectVectorIterator(const std::vector<T *> &objects)
      : _objects(objects), _size((uint32_t)objects.size()), _pos(-1) {}
  ~WrapObjectVectorIterator() override {}

  bool next() override {
    if ((uint32_t)_pos < _size)
      _pos++;
    else if (_pos == -1)
      _pos = 0;
    return (uint32_t)_pos < _size;
  }

  MetadataSet *get() override {
    if (_pos == -1) throw MXFException("Must call next() before calling get() in object iterator");
    if ((uint32_t)_pos >= _size) throw MXFException("Object iterator has no more objects to return");
    return _objects.at(_pos);
  }

  uint32_t size() override { return _size; }

 private:
  const std::vector<T *> &_objects;
  uint32_t _size;
  int32_t _pos;
};

}  // namespace klvobj

// Resolves the elements of one strong or weak reference array item to wrappers. Elements that
// do not resolve are skipped with a warning; the header metadata notes those of a strong array.
// No set may leave the header metadata meanwhile.
class ReferencedObjectIterator : public klvobj::ObjectIterator {
 public:
  ReferencedObjectIterator(klvobj::HeaderMetadata *headerMetadata, const klvobj::MetadataSet *metadataSet,
                           const mxfKey *itemKey, bool strong);
  ~ReferencedObjectIterator() override {}

  bool next() override;
  klvobj::MetadataSet *get() override;
  // The element count of the array header, unresolvable elements included; the construction
  // makes sure the item's value holds that many elements.
  uint32_t size() override;

 private:
  klvobj::HeaderMetadata *_headerMetadata;
  MXFMetadataSet *_strongRefSet;  // null for a weak array
  mxfKey _itemKey;
  uint8_t *_value;
  uint32_t _length;
  MXFArrayItemIterator _arrayIter;
  // kept across elements, so that each search goes on from the set found last
  MXFListIterator _setsIter;
  bool _haveNext;
  klvobj::MetadataSet *_currentObject;
};

#endif
