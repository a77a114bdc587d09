#ifndef KIV_TEST_MXF_READER_PARTITION_FILE_SUPPORT_H_
#define KIV_TEST_MXF_READER_PARTITION_FILE_SUPPORT_H_

#include <memory>
#include <string>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/IndexTable.h"
#include "objects/Partition.h"
#include "test/support/mxf_reader/reader_test_support.h"

namespace kiv_test {

// The picture element key of the one file track that PictureHeader makes (track number 0x15010500).
const mxfKey TEST_PICTURE_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01,
                                 0x0d, 0x01, 0x03, 0x01, 0x15, 0x01, 0x05, 0x00};

// A material track playing one picture file track of the duration (body SID 1, index SID 2).
inline void PictureHeader(HeaderBuilder *builder, int64_t duration) {
  builder->AddFileTrack(MXF_PICTURE_DDEF, 1, 0x15010500, duration);
  builder->AddPlayedTrack(MXF_PICTURE_DDEF, 2, 1, 1, duration);
}

// A partition pack after the previous one, KAG 1.
inline klvobj::Partition *WritePartitionPack(klvobj::File *file, const mxfKey *key, uint32_t body_sid,
                                             uint32_t index_sid, uint64_t body_offset = 0) {
  klvobj::Partition *partition = file->createPartition();
  partition->setKey(key);
  partition->setVersion(1, 3);
  partition->setKagSize(1);
  partition->setOperationalPattern(&g_MultiTrack_Stream_Internal_op_1a_label);
  partition->setBodySID(body_sid);
  partition->setIndexSID(index_sid);
  partition->setBodyOffset(body_offset);
  partition->write(file);
  return partition;
}

// A new file with the header partition and its metadata; the caller adds partitions and ends it
// with FinishPartitionFile.
inline std::unique_ptr<klvobj::File> StartPartitionFile(const std::string &path, HeaderBuilder *builder) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openNew(path));
  klvobj::Partition *header = WritePartitionPack(file.get(), &g_ClosedComplete_Header_pp_key, 0, 0);
  builder->get()->write(file.get(), header, nullptr);
  return file;
}

// A constant edit unit size index segment at 25 Hz of index SID 2 for body SID 1.
inline void WriteCBESegment(klvobj::File *file, klvobj::Partition *partition, uint32_t edit_unit_size,
                            int64_t duration) {
  klvobj::IndexTableSegment cbe;
  cbe.setIndexEditRate({25, 1});
  cbe.setIndexDuration(duration);
  cbe.setEditUnitByteCount(edit_unit_size);
  cbe.setIndexSID(2);
  cbe.setBodySID(1);
  cbe.write(file, partition, nullptr);
}

// The random index pack, and the packs rewritten with their offsets.
inline void FinishPartitionFile(klvobj::File *file) {
  file->writeRIP();
  file->updatePartitions();
}

}  // namespace kiv_test

#endif
