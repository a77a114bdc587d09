/*
 * Puts header metadata into the Avid layout by handing the core's Avid calls the C structures
 * behind the data model, sets, file and partition. A failed core call is raised as an exception by
 * KLVOBJ_CHECK. Construction prepares the data model, the two create methods add definition sets,
 * and read and write move the whole to and from a partition.
 */
#include "objects/AvidHeaderMetadata.h"

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_avid_dictionary.h"
#include "mxf/mxf_avid_header_metadata.h"
#include "mxf/mxf_avid_metadictionary.h"
#include "objects/File.h"
#include "objects/FillerWriter.h"
#include "objects/MXFException.h"
#include "objects/Partition.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

AvidHeaderMetadata::AvidHeaderMetadata(DataModel *dataModel) : HeaderMetadata(dataModel) {
  KLVOBJ_CHECK(mxf_avid_load_extensions(dataModel->getCDataModel()));
  dataModel->finalise();
}

AvidHeaderMetadata::AvidHeaderMetadata(DataModel *dataModel, ExtendedDataModel) : HeaderMetadata(dataModel) {}

AvidHeaderMetadata::~AvidHeaderMetadata() {}

void AvidHeaderMetadata::createDefaultMetaDictionary() {
  MXFMetadataSet *metaDictSet;
  KLVOBJ_CHECK(mxf_avid_create_default_metadictionary(getCHeaderMetadata(), &metaDictSet));
}

void AvidHeaderMetadata::createDefaultDictionary(Preface *preface) {
  MXFMetadataSet *dictSet;
  KLVOBJ_CHECK(mxf_avid_create_default_dictionary(getCHeaderMetadata(), &dictSet));
  KLVOBJ_CHECK(mxf_set_strongref_item(preface->getCMetadataSet(), &MXF_ITEM_K(Preface, Dictionary), dictSet));
}

void AvidHeaderMetadata::read(File *file, Partition *partition, const mxfUL *key, uint8_t llen, uint64_t len) {
  // The byte count comes from the partition pack, so the pack must have been read first. key, llen
  // and len describe the KL the caller has already consumed.
  KLVOBJ_CHECK(mxf_avid_read_filtered_header_metadata(file->getCFile(), 0, getCHeaderMetadata(),
                                                      partition->getCPartition()->headerByteCount, key, llen, len));
}

void AvidHeaderMetadata::write(File *file, Partition *partition, FillerWriter *filler) {
  // The core call runs as a callback inside writeCounted, which ties the bytes written to the
  // partition's header metadata count.
  partition->writeCounted(file, Partition::HEADER_METADATA_BYTES, filler, [&] {
    KLVOBJ_CHECK(mxf_avid_write_header_metadata(file->getCFile(), getCHeaderMetadata(), partition->getCPartition()));
  });
}
