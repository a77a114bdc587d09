#ifndef KLVOBJ_HEADER_METADATA_H_
#define KLVOBJ_HEADER_METADATA_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "mxf/mxf_header_metadata.h"
#include "objects/DataModel.h"
#include "objects/ValueOperators.h"

namespace klvobj {

class File;
class FillerWriter;
class HeaderMetadata;
class MetadataSet;
class Partition;
class Preface;

// Makes the wrapper of a core set; one factory is registered per set key.
class AbsMetadataSetFactory {
 public:
  virtual ~AbsMetadataSetFactory() {}

  virtual MetadataSet *create(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet) = 0;
};

// The factory of a wrapper class T, made with T's wrapping constructor.
template <class T>
class MetadataSetFactory : public AbsMetadataSetFactory {
 public:
  ~MetadataSetFactory() override {}

  MetadataSet *create(HeaderMetadata *headerMetadata, MXFMetadataSet *cMetadataSet) override {
    return new T(headerMetadata, cMetadataSet);
  }
};

// One file's header metadata with one wrapper per core set that anyone asked for, found by the
// set's instance UID. Wrappers come from the factory of the set's key or of its nearest
// ancestor in the data model that has one. The header metadata owns its factories and every
// wrapper it hands out.
class HeaderMetadata {
 public:
  // A new core header metadata over the data model's core model, which must outlive it.
  explicit HeaderMetadata(DataModel *dataModel);
  HeaderMetadata(MXFHeaderMetadata *cHeaderMetadata, bool takeOwnership);
  virtual ~HeaderMetadata();

  HeaderMetadata(const HeaderMetadata &) = delete;
  HeaderMetadata &operator=(const HeaderMetadata &) = delete;

  // The caller has read the first KL (normally the primer pack's) and passes it; the partition's
  // header byte count bounds the read. No wrappers are made.
  virtual void read(File *file, Partition *partition, const mxfUL *key, uint8_t llen, uint64_t len);
  // Primer pack, fill to the KAG, the sets, then the filler writer's fill (KAG fill without
  // one); the partition's header byte count covers all of it.
  virtual void write(File *file, Partition *partition, FillerWriter *filler);

  static bool isHeaderMetadata(const mxfUL *key);
  static mxfProductVersion getToolkitVersion();
  static std::string getPlatform();

  DataModel *getDataModel() const { return _dataModel; }
  MXFHeaderMetadata *getCHeaderMetadata() const { return _cHeaderMetadata; }

  // Takes ownership; an earlier factory of the key is deleted. A factory that is registered
  // already (for any key) is left as it is.
  void registerObjectFactory(const mxfUL *key, AbsMetadataSetFactory *factory);

  // The wrapper of a core set of this header metadata, made when there is none yet; never null.
  MetadataSet *wrap(MXFMetadataSet *cMetadataSet);
  // Records a wrapper that its constructor made together with a new core set.
  void add(MetadataSet *set);
  MXFMetadataSet *createCSet(const mxfUL *key);
  MetadataSet *createAndWrap(const mxfUL *key);
  // Makes the set the last one written.
  void moveToEnd(MetadataSet *set);
  // Forgets the wrapper (its destructor calls this); deletes nothing.
  void remove(MetadataSet *set);

  // Wrappers made or added from now on get this GenerationUID (Identification sets excepted).
  void enableGenerationUIDInit(mxfUUID generationUID);
  void disableGenerationUIDInit();

  void registerPrimerEntry(const mxfUL *itemKey, uint16_t newTag, uint16_t *assignedTag);

  // The wrapper of the one Preface set; throws when there is not exactly one.
  Preface *getPreface();

  // A strong reference of the set's item that was followed and named no set here: the header
  // metadata is damaged. Each reference kind (set and item) is kept once, in the order found.
  void noteUnresolvedReference(const MXFMetadataSet *cMetadataSet, const mxfKey *itemKey);
  const std::vector<std::string> &getUnresolvedReferences() const { return _unresolvedReferences; }
  // Whether a strong reference of the set's item names a set of a class the data model does not
  // know, which the read skipped: the reference is passed over, with a warning once per class.
  bool passOverSkippedSet(const MXFMetadataSet *cMetadataSet, const mxfKey *itemKey, const mxfUUID *instanceUID);

 protected:
  // The built-in factories, registered by both constructors.
  void initialiseObjectFactory();

 private:
  void initGenerationUID(MetadataSet *set);
  void clear();

  DataModel *_dataModel;
  std::map<mxfUL, AbsMetadataSetFactory *> _objectFactory;
  MXFHeaderMetadata *_cHeaderMetadata;
  bool _ownCHeaderMetadata;
  std::map<mxfUUID, MetadataSet *> _objectDirectory;
  bool _initGenerationUID;
  mxfUUID _generationUID;
  std::vector<std::string> _unresolvedReferences;
  std::set<std::string> _unresolvedReferenceSet;
  std::set<mxfKey> _passedOverClasses;
};

}  // namespace klvobj

#endif
