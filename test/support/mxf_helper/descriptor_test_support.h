/*
 * Lets descriptors be created in one header metadata, written to memory as a header partition and
 * read back into a separate model and header metadata, so that tests see what the bytes carry and
 * not the original objects. HeaderMetadataFixture owns both sides, and RoundTrip fills the reading
 * side. The free functions convert labels to and from text and look for quoted expressions in
 * failure messages.
 */
#ifndef KIV_TEST_MXF_HELPER_DESCRIPTOR_TEST_SUPPORT_H_
#define KIV_TEST_MXF_HELPER_DESCRIPTOR_TEST_SUPPORT_H_

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/common/KIVException.h"
#include "test/support/common/failure_capture.h"
#include "mxf/mxf_header_metadata.h"
#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_memory_file.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/Partition.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"

namespace kiv_test {

// A label from its 16 bytes written as text ("06.0e.2b.34...").
inline mxfUL Label(const char *text) {
  mxfUL label;
  uint8_t *bytes = (uint8_t *)&label;
  // Each byte takes three characters, two digits and a separator that is not checked: byte 2 of
  // "06.0e.2b" starts at offset 6 and gives 0x2b. The text needs at least 47 characters, and stoul
  // throws where no hex digit is found.
  for (int i = 0; i < 16; i++) bytes[i] = (uint8_t)std::stoul(std::string(text + i * 3, 2), nullptr, 16);
  return label;
}

// Reverses Label, in lower case with dots, so a label given in upper case comes back in lower
// case.
inline std::string LabelText(const mxfUL &label) {
  const uint8_t *bytes = (const uint8_t *)&label;
  std::string text;
  char hex[4];
  for (int i = 0; i < 16; i++) {
    snprintf(hex, sizeof(hex), i ? ".%02x" : "%02x", bytes[i]);
    text += hex;
  }
  return text;
}

// True when a failure message names the assertion or check expression.
inline bool NamesExpression(const std::string &message, const std::string &expression) {
  // The quotes are part of the search, so "a" does not match a message that names 'a && b'.
  return message.find("'" + expression + "'") != std::string::npos;
}

// One header metadata, plain or with the Avid extensions, that the helpers create their
// descriptors in.
class HeaderMetadataFixture {
 public:
  explicit HeaderMetadataFixture(bool avid = false) : data_model_(new klvobj::DataModel()) {
    if (avid)
      header_metadata_.reset(new klvobj::AvidHeaderMetadata(data_model_.get()));
    else
      header_metadata_.reset(new klvobj::HeaderMetadata(data_model_.get()));
    // header metadata is written from its Preface
    new klvobj::Preface(header_metadata_.get());
  }

  klvobj::HeaderMetadata *get() { return header_metadata_.get(); }

  // The header metadata written as a header partition in memory and read back into a new one;
  // returns the one set of the descriptor's key there.
  klvobj::FileDescriptor *RoundTrip(klvobj::FileDescriptor *descriptor) {
    std::vector<uint8_t> bytes;
    {
      MXFMemoryFile *memory_file;
      EXPECT_TRUE(mxf_mem_file_open_new(0, 0, &memory_file));
      klvobj::File file(mxf_mem_file_get_file(memory_file));
      klvobj::Partition *partition = file.createPartition();
      partition->setKey(&g_ClosedComplete_Header_pp_key);
      partition->setVersion(1, 3);
      partition->write(&file);
      // The pack is written before the metadata, whose size is not known at that point;
      // updatePartitions has to come after this and before the chunks are copied.
      header_metadata_->write(&file, partition, nullptr);
      file.updatePartitions();
      for (size_t i = 0; i < mxf_mem_file_get_num_chunks(memory_file); i++) {
        const uint8_t *data = mxf_mem_file_get_chunk_data(memory_file, i);
        bytes.insert(bytes.end(), data, data + mxf_mem_file_get_chunk_size(memory_file, i));
      }
    }
    // The bytes live in a member because the memory file is opened on their address and read_file_
    // remains open after this call returns.
    read_bytes_ = bytes;

    MXFMemoryFile *memory_file;
    EXPECT_TRUE(mxf_mem_file_open_read(read_bytes_.data(), (int64_t)read_bytes_.size(), 0, &memory_file));
    read_file_.reset(new klvobj::File(mxf_mem_file_get_file(memory_file)));
    read_model_.reset(new klvobj::DataModel());
    // The reading side is a plain HeaderMetadata even when the fixture was built with the Avid
    // extensions.
    read_header_metadata_.reset(new klvobj::HeaderMetadata(read_model_.get()));
    EXPECT_TRUE(read_file_->readHeaderPartition());
    mxfKey key;
    uint8_t llen;
    uint64_t len;
    // Moves past the pack and any filler to the first metadata key; read() takes this key and
    // length because the file position is already behind them.
    read_file_->readNextNonFillerKL(&key, &llen, &len);
    read_header_metadata_->read(read_file_.get(), read_file_->getPartition(0), &key, llen, len);
    MXFMetadataSet *set;
    // The lookup wants a single set with this key, so a second descriptor of the same class in the
    // fixture makes it fail.
    EXPECT_TRUE(mxf_find_singular_set_by_key(read_header_metadata_->getCHeaderMetadata(), descriptor->getKey(), &set));
    // The result wraps a set held by read_header_metadata_, which the next RoundTrip replaces, so
    // use it before then. It is null if the wrapped object is not a FileDescriptor.
    return dynamic_cast<klvobj::FileDescriptor *>(read_header_metadata_->wrap(set));
  }

 private:
  // Members are destroyed in reverse order, so each header metadata, declared after its model,
  // goes before the model it points to.
  std::unique_ptr<klvobj::DataModel> data_model_;
  std::unique_ptr<klvobj::HeaderMetadata> header_metadata_;
  std::vector<uint8_t> read_bytes_;
  std::unique_ptr<klvobj::File> read_file_;
  std::unique_ptr<klvobj::DataModel> read_model_;
  std::unique_ptr<klvobj::HeaderMetadata> read_header_metadata_;
};

}  // namespace kiv_test

#endif
