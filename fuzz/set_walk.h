/*
 * Walks a parsed header's metadata sets for their side effects: the values read are dropped, and
 * just the set pointers among them are kept, as more work. Walk fills a queue from the header's
 * set list and the preface, then takes sets off it one by one. Visit runs the getters through
 * Call, which passes each result to Follow, and Follow returns newly met sets to the queue. The
 * walk ends when the queue is empty, which the record of sets already met ensures even for
 * circular references.
 */
#ifndef KIV_FUZZ_SET_WALK_H_
#define KIV_FUZZ_SET_WALK_H_

#include <deque>
#include <set>
#include <type_traits>
#include <vector>

#include "src/common/KIVException.h"
#include "objects/HeaderMetadata.h"
#include "objects/MXFException.h"
#include "objects/extensions/TaggedValue.h"
#include "objects/metadata/SetClasses.h"

namespace kiv_fuzz {

// Calls every getter of every set class that a set belongs to (generated from the set class
// table) and follows each reference that a getter gives to the target's getters in turn.
// Only the library's own exception types are expected: anything else reaches the fuzzer.
class SetWalk {
 public:
  // The record of met sets is not cleared here, so a second Walk on the same object skips the sets
  // that the first one visited.
  void Walk(klvobj::HeaderMetadata *headerMetadata) {
    MXFListIterator iter;
    mxf_initialise_sets_iter(headerMetadata->getCHeaderMetadata(), &iter);
    while (mxf_next_list_iter_element(&iter)) {
      // Queuing the whole list also covers sets that no reference leads to.
      Queue(headerMetadata->wrap((MXFMetadataSet *)mxf_get_iter_element(&iter)));
    }
    Call([&] { return headerMetadata->getPreface(); });
    // A worklist, not recursion: a long reference chain must not exhaust the stack.
    while (!pending_.empty()) {
      klvobj::MetadataSet *set = pending_.front();
      pending_.pop_front();
      Visit(set);
    }
  }

 private:
  void Queue(klvobj::MetadataSet *set) {
    // insert gives true just for a new pointer, so if A refers to B and B back to A, each is
    // queued once. Null references stop here too.
    if (set && seen_.insert(set).second) pending_.push_back(set);
  }

  template <class T>
  void Follow(const T &value) {
    if constexpr (std::is_pointer_v<T>) Queue(value);
  }
  template <class T>
  void Follow(const std::vector<T> &values) {
    // Partial ordering picks this overload for vectors; a vector of set pointers queues each
    // target, while a vector of numbers queues nothing.
    for (const T &value : values) Follow(value);
  }

  template <class F>
  void Call(F getter) {
    // The catch surrounds a single getter, so one that throws does not keep the set's remaining
    // getters from running.
    try {
      // A void result cannot be passed to Follow, so the two cases must be split at compile time.
      if constexpr (std::is_void_v<decltype(getter())>) {
        getter();
      } else {
        Follow(getter());
      }
    } catch (const klvobj::MXFException &) {
    } catch (const kiv::KIVException &) {
    }
  }

  void Visit(klvobj::MetadataSet *set);

  std::set<klvobj::MetadataSet *> seen_;
  std::deque<klvobj::MetadataSet *> pending_;
};

#define KIV_FUZZ_HAVE_Have(obj, item) Call([&] { return obj->have##item(); });
#define KIV_FUZZ_HAVE_NoHave(obj, item)
#define KIV_FUZZ_GET_Plain(obj, item) Call([&] { return obj->get##item(); });
#define KIV_FUZZ_GET_ConstRefString(obj, item) KIV_FUZZ_GET_Plain(obj, item)
#define KIV_FUZZ_GET_TrackNumberDefault(obj, item) KIV_FUZZ_GET_Plain(obj, item)
#define KIV_FUZZ_GET_ArrayAsRawBytes(obj, item) KIV_FUZZ_GET_Plain(obj, item)
// This kind has two getters for one item, and both are called.
#define KIV_FUZZ_GET_VideoLineMap(obj, item) \
  KIV_FUZZ_GET_Plain(obj, item) Call([&] { return obj->get##item##Struct(); });
#define KIV_FUZZ_GET_NoAccessor(obj, item)

inline void SetWalk::Visit(klvobj::MetadataSet *set) {
  using namespace klvobj;
// Each class row of the table opens a block that its end row closes, with the item rows expanding
// inside it. A set that passes the cast for several classes runs each of those blocks.
#define KLVOBJ_SET_CLASS(name, parentClass, members) if (name##Base *obj_##name = dynamic_cast<name##Base *>(set)) {
#define KLVOBJ_SET_ITEM(className, itemName, accessorType, targetClass, have, quirk) \
  KIV_FUZZ_HAVE_##have(obj_##className, itemName) KIV_FUZZ_GET_##quirk(obj_##className, itemName)
#define KLVOBJ_SET_CLASS_END(name, members) }
#include "objects/metadata/set_classes.def"

  // The hand-written members that read.
  if (Preface *preface = dynamic_cast<Preface *>(set)) {
    Call([&] { return preface->findMaterialPackage(); });
    Call([&] { return preface->findFileSourcePackages(); });
    Call([&] { return preface->getDMSchemes(true); });
    Call([&] {
      MaterialPackage *material = preface->findMaterialPackage();
      return material ? preface->findPackage(material->getPackageUID()) : nullptr;
    });
  }
  if (GenericPackage *package = dynamic_cast<GenericPackage *>(set)) {
    Call([&] { return package->findTrack(1); });
    Call([&] { return package->getAvidAttributes(); });
    Call([&] { return package->getAvidUserComments(); });
  }
  if (SourcePackage *package = dynamic_cast<SourcePackage *>(set)) {
    Call([&] { return package->getDescriptorLight(); });
  }
  if (DMSegment *segment = dynamic_cast<DMSegment *>(set)) {
    Call([&] { return segment->getDMFrameworkLight(); });
  }
  if (TaggedValue *value = dynamic_cast<TaggedValue *>(set)) {
    Call([&] { return value->getName(); });
    Call([&] { return value->getValueType(); });
    Call([&] { return value->getStringValue(); });
    Call([&] { return value->getInt32Value(); });
    Call([&] { return value->getAvidAttributes(); });
  }
}

#undef KIV_FUZZ_HAVE_Have
#undef KIV_FUZZ_HAVE_NoHave
#undef KIV_FUZZ_GET_Plain
#undef KIV_FUZZ_GET_ConstRefString
#undef KIV_FUZZ_GET_TrackNumberDefault
#undef KIV_FUZZ_GET_ArrayAsRawBytes
#undef KIV_FUZZ_GET_VideoLineMap
#undef KIV_FUZZ_GET_NoAccessor

}  // namespace kiv_fuzz

#endif
