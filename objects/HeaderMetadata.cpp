/*
 * Registers one C++ wrapper per instance UID over the core metadata sets, and reads or writes
 * those sets as one block of a partition. Core sets come in through read or createCSet and get a
 * wrapper when wrap is asked for one; wrap picks its class from the factory map, which the
 * constructors fill first. While a generation UID is enabled, wrap and add also set it on what
 * they register. The clear method releases factories, wrappers and an owned core header metadata
 * together.
 */
#include "objects/HeaderMetadata.h"

#include "mxf/mxf_header_metadata_io.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"
#include "mxf/mxf_version.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/MXFException.h"
#include "objects/MetadataSet.h"

using namespace klvobj;

HeaderMetadata::HeaderMetadata(DataModel *dataModel)
    : _dataModel(0),
      _cHeaderMetadata(0),
      _ownCHeaderMetadata(true),
      _initGenerationUID(false),
      _generationUID(g_Null_UUID) {
  // An object whose constructor throws gets no destructor call, so whatever was made up to that
  // point is released here before the exception goes on.
  try {
    initialiseObjectFactory();
    KLVOBJ_CHECK(mxf_create_header_metadata(&_cHeaderMetadata, dataModel->getCDataModel()));
    _dataModel = new DataModel(_cHeaderMetadata->dataModel, false);
  } catch (...) {
    clear();
    throw;
  }
}

HeaderMetadata::HeaderMetadata(MXFHeaderMetadata *cHeaderMetadata, bool takeOwnership)
    : _dataModel(0),
      _cHeaderMetadata(cHeaderMetadata),
      _ownCHeaderMetadata(takeOwnership),
      _initGenerationUID(false),
      _generationUID(g_Null_UUID) {
  // With takeOwnership set, a failure here frees the core header metadata as well, so the caller
  // must not free it again after an exception.
  try {
    initialiseObjectFactory();
    _dataModel = new DataModel(_cHeaderMetadata->dataModel, false);
  } catch (...) {
    clear();
    throw;
  }
}

HeaderMetadata::~HeaderMetadata() { clear(); }

// The constructors' catch blocks call this too, so it has to cope with a half-built object: the
// maps may be empty and _dataModel still null, which delete accepts.
void HeaderMetadata::clear() {
  for (auto &entry : _objectFactory) delete entry.second;
  _objectFactory.clear();

  // The wrappers must not call back into remove while the directory is walked; their core
  // sets stay with the core header metadata.
  for (auto &entry : _objectDirectory) {
    entry.second->_headerMetadata = 0;
    delete entry.second;
  }
  _objectDirectory.clear();

  // The wrappers point into the core sets, so the core header metadata goes only after the
  // wrappers are deleted.
  if (_ownCHeaderMetadata) mxf_free_header_metadata(&_cHeaderMetadata);
  delete _dataModel;
  _dataModel = 0;
}

void HeaderMetadata::read(File *file, Partition *partition, const mxfUL *key, uint8_t llen, uint64_t len) {
  KLVOBJ_CHECK(mxf_read_header_metadata(file->getCFile(), _cHeaderMetadata, partition->getCPartition()->headerByteCount,
                                        key, llen, len));
}

void HeaderMetadata::write(File *file, Partition *partition, FillerWriter *filler) {
  // The header byte count comes from what writeCounted sees, so every part of the header metadata
  // has to be written inside the lambda or by the filler.
  partition->writeCounted(file, Partition::HEADER_METADATA_BYTES, filler, [&] {
    KLVOBJ_CHECK(mxf_write_header_primer_pack(file->getCFile(), _cHeaderMetadata));
    // Starts the first set on the partition's KAG grid instead of directly behind the primer pack.
    partition->fillToKag(file);
    KLVOBJ_CHECK(mxf_write_header_sets(file->getCFile(), _cHeaderMetadata));
  });
}

// Builds a text from class and item names, for example "a reference of the Preface set's
// ContentStorage item names no set in the file". A key that the data model does not define appears
// as "unknown".
void HeaderMetadata::noteUnresolvedReference(const MXFMetadataSet *cMetadataSet, const mxfKey *itemKey) {
  MXFSetDef *setDef = 0;
  MXFItemDef *itemDef = 0;
  std::string text = "a reference of the ";
  text += mxf_find_set_def(_cHeaderMetadata->dataModel, &cMetadataSet->key, &setDef) ? setDef->name : "unknown";
  text += " set's ";
  text += mxf_find_item_def(_cHeaderMetadata->dataModel, itemKey, &itemDef) ? itemDef->name : "unknown";
  text += " item names no set in the file";
  // The whole text is the duplicate key: two sets of one class with the same dangling item give
  // one entry. The set answers whether a text is new, the vector keeps the order.
  if (_unresolvedReferenceSet.insert(text).second) _unresolvedReferences.push_back(text);
}

bool HeaderMetadata::passOverSkippedSet(const MXFMetadataSet *cMetadataSet, const mxfKey *itemKey,
                                        const mxfUUID *instanceUID) {
  mxfKey key;
  if (!mxf_find_skipped_set(_cHeaderMetadata, instanceUID, &key)) return false;
  // Keyed by the class of the skipped set, not by the reference. If two different items name
  // skipped sets of one class, only the first is logged, yet both calls return true.
  if (_passedOverClasses.insert(key).second) {
    MXFSetDef *setDef = 0;
    MXFItemDef *itemDef = 0;
    char keyText[48];
    mxf_sprint_key(keyText, &key);
    mxf_log_warn(
        "A reference of the %s set's %s item names a set of a class the data model does not know (key %s), "
        "which is skipped\n",
        mxf_find_set_def(_cHeaderMetadata->dataModel, &cMetadataSet->key, &setDef) ? setDef->name : "unknown",
        mxf_find_item_def(_cHeaderMetadata->dataModel, itemKey, &itemDef) ? itemDef->name : "unknown", keyText);
  }
  return true;
}

bool HeaderMetadata::isHeaderMetadata(const mxfUL *key) { return mxf_is_header_metadata(key) != 0; }

mxfProductVersion HeaderMetadata::getToolkitVersion() { return *mxf_get_version(); }

std::string HeaderMetadata::getPlatform() { return mxf_get_platform_string(); }

void HeaderMetadata::registerObjectFactory(const mxfUL *key, AbsMetadataSetFactory *factory) {
  KLVOBJ_CHECK(factory != 0);
  // Replacing a factory deletes it, so a factory held already must not come in again: it would
  // be deleted while it stays registered.
  for (const auto &entry : _objectFactory) {
    if (entry.second == factory) return;
  }

  // The constructors have registered the built-in factories by now, so a caller's factory for the
  // same key lands in the first branch and replaces the built-in one. Wrappers made earlier keep
  // their class.
  auto found = _objectFactory.find(*key);
  if (found != _objectFactory.end()) {
    delete found->second;
    found->second = factory;
  } else {
    _objectFactory.insert(std::make_pair(*key, factory));
  }
}

// This writes into the core set, so the first wrap of a set read from a file replaces the
// GenerationUID it came with. A later wrap that finds the wrapper in the directory does not come
// here.
void HeaderMetadata::initGenerationUID(MetadataSet *set) {
  if (!_initGenerationUID) return;
  // told apart by the data model: every interchange object has the item, and Identification
  // sets keep their own ThisGenerationUID as generation
  MXFDataModel *cDataModel = _cHeaderMetadata->dataModel;
  if (!mxf_is_subclass_of(cDataModel, set->getKey(), &MXF_SET_K(InterchangeObject)) ||
      mxf_is_subclass_of(cDataModel, set->getKey(), &MXF_SET_K(Identification)))
    return;
  set->setUUIDItem(&MXF_ITEM_K(InterchangeObject, GenerationUID), _generationUID);
}

MetadataSet *HeaderMetadata::wrap(MXFMetadataSet *cMetadataSet) {
  KLVOBJ_CHECK(cMetadataSet->headerMetadata == _cHeaderMetadata);
  // The instance UID is the directory key; sets with a null UID would all share one entry and so
  // one wrapper.
  KLVOBJ_CHECK(!mxf_equals_uuid(&cMetadataSet->instanceUID, &g_Null_UUID));

  auto found = _objectDirectory.find(cMetadataSet->instanceUID);
  if (found != _objectDirectory.end()) {
    MetadataSet *set = found->second;
    if (set->_cMetadataSet != cMetadataSet) {
      mxf_log(MXF_WLOG,
              "Metadata set with same instance UUID found when creating C++ object. "
              "Changing wrapped C metadata set.\n");
      // The directory holds one wrapper per UID, so the existing one is pointed at the new core
      // set. Everyone who already holds this wrapper sees the new set's items from now on.
      set->_cMetadataSet = cMetadataSet;
    }
    return set;
  }

  MXFSetDef *setDef;
  KLVOBJ_CHECK(mxf_find_set_def(_cHeaderMetadata->dataModel, &cMetadataSet->key, &setDef));

  // the nearest registered set key up the definition chain decides the wrapper's class
  for (; setDef; setDef = setDef->parentSetDef) {
    // If a set's class has no factory but its parent class has one, the first pass continues and
    // the second creates the parent's wrapper. A key without a definition fails the check above
    // and never gets here.
    auto factory = _objectFactory.find(setDef->key);
    if (factory == _objectFactory.end()) continue;

    MetadataSet *set = factory->second->create(this, cMetadataSet);
    if (!set) throw MXFException("Could not create C++ object for metadata set");
    // Registered before the generation UID is set: should that step throw, the directory already
    // owns the wrapper and clear deletes it.
    _objectDirectory.insert(std::make_pair(cMetadataSet->instanceUID, set));
    initGenerationUID(set);
    return set;
  }
  // Reached when neither the class nor an ancestor has a factory.
  throw MXFException("Could not create C++ object for metadata set");
}

// The insert leaves an existing entry alone, so the wrapper becomes owned here only if its
// instance UID is not registered yet.
void HeaderMetadata::add(MetadataSet *set) {
  _objectDirectory.insert(std::make_pair(set->getCMetadataSet()->instanceUID, set));
  initGenerationUID(set);
}

MXFMetadataSet *HeaderMetadata::createCSet(const mxfUL *key) {
  MXFMetadataSet *cMetadataSet;
  KLVOBJ_CHECK(mxf_create_set(_cHeaderMetadata, key, &cMetadataSet));
  return cMetadataSet;
}

MetadataSet *HeaderMetadata::createAndWrap(const mxfUL *key) { return wrap(createCSet(key)); }

// The order of the core list is the order of writing, so the set is taken out and added again at
// its end. A wrapper without header metadata is in no list yet and is only added.
void HeaderMetadata::moveToEnd(MetadataSet *set) {
  if (set->getHeaderMetadata()) {
    // A set can be moved only within its own core header metadata; one that belongs to another is
    // refused before anything changes.
    KLVOBJ_CHECK(_cHeaderMetadata == set->getHeaderMetadata()->_cHeaderMetadata);
    KLVOBJ_CHECK(mxf_remove_set(_cHeaderMetadata, set->getCMetadataSet()));
  }
  KLVOBJ_CHECK(mxf_add_set(_cHeaderMetadata, set->getCMetadataSet()));
  // For a wrapper that is already registered the insert does nothing and the back pointer stays. A
  // newly entered one gets the pointer, through which its destructor finds remove.
  if (_objectDirectory.insert(std::make_pair(set->getCMetadataSet()->instanceUID, set)).second)
    set->_headerMetadata = this;
}

void HeaderMetadata::remove(MetadataSet *set) {
  // Only the wrapper's own entry goes: a second wrapper of the same set (a copy) must not take
  // the registered one out, which would then never be deleted.
  if (!set->getCMetadataSet()) return;
  auto found = _objectDirectory.find(set->getCMetadataSet()->instanceUID);
  if (found != _objectDirectory.end() && found->second == set) _objectDirectory.erase(found);
}

void HeaderMetadata::enableGenerationUIDInit(mxfUUID generationUID) {
  _initGenerationUID = true;
  _generationUID = generationUID;
}

// Sets that have received the UID keep it.
void HeaderMetadata::disableGenerationUIDInit() { _initGenerationUID = false; }

void HeaderMetadata::registerPrimerEntry(const mxfUL *itemKey, uint16_t newTag, uint16_t *assignedTag) {
  KLVOBJ_CHECK(mxf_register_primer_entry(_cHeaderMetadata->primerPack, itemKey, newTag, assignedTag));
}
