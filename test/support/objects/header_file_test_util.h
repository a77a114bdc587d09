#ifndef KIV_TEST_OBJECTS_HEADER_FILE_TEST_UTIL_H_
#define KIV_TEST_OBJECTS_HEADER_FILE_TEST_UTIL_H_

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "test/support/test_util.h"

namespace kiv_test {

// A file of a closed complete header partition holding the header metadata (fill to the KAG
// after it), a footer partition and the random index pack. Returns where the header ended.
inline int64_t WriteHeaderFile(const std::string &path, klvobj::HeaderMetadata *headerMetadata, uint32_t kagSize,
                               const mxfUL *operationalPattern) {
  std::unique_ptr<klvobj::File> file(klvobj::File::openNew(path));
  klvobj::Partition *header = file->createPartition();
  header->setKey(&g_ClosedComplete_Header_pp_key);
  header->setVersion(1, 2);
  header->setKagSize(kagSize);
  header->setOperationalPattern(operationalPattern);
  header->write(file.get());
  headerMetadata->write(file.get(), header, 0);
  int64_t headerEnd = file->tell();
  klvobj::Partition *footer = file->createPartition();
  footer->setKey(&g_ClosedComplete_Footer_pp_key);
  footer->write(file.get());
  file->writeRIP();
  file->updatePartitions();
  return headerEnd;
}

// Reads the header metadata after the header partition pack at the start of the file.
inline void ReadHeaderMetadata(klvobj::File *file, klvobj::HeaderMetadata *headerMetadata) {
  ASSERT_TRUE(file->readHeaderPartition());
  mxfKey key;
  uint8_t llen;
  uint64_t len;
  file->readNextNonFillerKL(&key, &llen, &len);
  ASSERT_TRUE(klvobj::HeaderMetadata::isHeaderMetadata(&key));
  headerMetadata->read(file, file->getPartition(0), &key, llen, len);
}

// One second of MPEG-2 video (320x240, 25 Hz) and mono 16-bit PCM in OP-1A, made by ffmpeg.
inline bool MakeFfmpegMxf(const std::string &path) {
  return RunCommand(
             "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi "
             "-i sine=sample_rate=48000 -t 1 -c:v mpeg2video -c:a pcm_s16le '" +
             path + "'") == 0;
}

}  // namespace kiv_test

#endif
