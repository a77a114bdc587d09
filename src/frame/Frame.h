#ifndef KIV_FRAME_H_
#define KIV_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "src/common/ByteArray.h"
#include "src/frame/FrameMetadata.h"
#include "mxf/mxf_types.h"

namespace kiv {

typedef std::vector<FrameMetadata *> FrameMetadataList;

// The essence bytes that one read delivered for one track, with where they came from and the
// index entry values and frame metadata found with them.
class Frame {
 public:
  Frame();
  virtual ~Frame();

  virtual uint32_t GetSize() const = 0;
  virtual const uint8_t *GetBytes() const = 0;

  // Room for at least min_size more bytes.
  virtual void Grow(uint32_t min_size) = 0;
  virtual uint32_t GetSizeAvailable() const = 0;
  virtual uint8_t *GetBytesAvailable() const = 0;
  virtual void SetSize(uint32_t size) = 0;
  // Counts bytes written into the available space.
  virtual void IncrementSize(uint32_t inc) = 0;

  virtual Frame *Clone() const = 0;

  // The list filed under id, or null when there is none.
  const FrameMetadataList *GetMetadata(const std::string &id) const;
  // The frame takes ownership.
  void InsertMetadata(FrameMetadata *metadata);

 public:
  mxfRational edit_rate;
  int64_t position;
  mxfRational track_edit_rate;
  int64_t track_position;
  int64_t container_position;
  uint32_t requested_samples;
  uint32_t skipped_samples;
  uint32_t read_samples;
  int8_t temporal_reordering;
  int8_t temporal_offset;
  int8_t key_frame_offset;
  uint8_t flags;
  int64_t cp_file_position;
  int64_t file_position;
  uint8_t kl_size;
  size_t file_id;
  mxfUL element_key;

 protected:
  // Copies every field and clones every metadata entry.
  Frame(const Frame &from);

 private:
  Frame &operator=(const Frame &) = delete;
  void ClearMetadata();

  std::map<std::string, FrameMetadataList> mMetadata;
};

// A frame holding its bytes in one byte array.
class DefaultFrame : public Frame {
 public:
  DefaultFrame();
  ~DefaultFrame() override;

  uint32_t GetSize() const override;
  const uint8_t *GetBytes() const override;
  void Grow(uint32_t min_size) override;
  uint32_t GetSizeAvailable() const override;
  uint8_t *GetBytesAvailable() const override;
  void SetSize(uint32_t size) override;
  void IncrementSize(uint32_t inc) override;

  Frame *Clone() const override;

 protected:
  DefaultFrame(const DefaultFrame &from);

 private:
  ByteArray mData;
};

class FrameFactory {
 public:
  virtual ~FrameFactory() {}

  virtual Frame *CreateFrame() = 0;
};

class DefaultFrameFactory : public FrameFactory {
 public:
  ~DefaultFrameFactory() override {}

  Frame *CreateFrame() override;
};

}  // namespace kiv

#endif
