#ifndef KLVOBJ_AVID_HEADER_METADATA_H_
#define KLVOBJ_AVID_HEADER_METADATA_H_

#include "objects/HeaderMetadata.h"

namespace klvobj {

class Preface;

// Header metadata in the Avid layout: a metadata root set, the meta-dictionary and an object
// directory around the sets, with the Avid extensions in the data model.
class AvidHeaderMetadata : public HeaderMetadata {
 public:
  // Adds the Avid extensions to the caller's data model, which must not have them yet, and
  // finalises it.
  explicit AvidHeaderMetadata(DataModel *dataModel);
  // Uses a data model that another Avid header metadata's construction extended and finalised,
  // so that many header metadata share one.
  struct ExtendedDataModel {};
  AvidHeaderMetadata(DataModel *dataModel, ExtendedDataModel);
  ~AvidHeaderMetadata() override;

  // The class, property and type definitions that Avid files carry; found by the writer itself.
  void createDefaultMetaDictionary();
  // The default dictionary, referred to by the Preface's Dictionary item.
  void createDefaultDictionary(Preface *preface);

  // Reads with the meta-dictionary and dictionary filtered out (data definitions kept).
  void read(File *file, Partition *partition, const mxfUL *key, uint8_t llen, uint64_t len) override;
  // The core writes the primer pack, the root set, the sets and the object directory; then the
  // filler writer's fill, or fill to the KAG without one.
  void write(File *file, Partition *partition, FillerWriter *filler) override;
};

}  // namespace klvobj

#endif
