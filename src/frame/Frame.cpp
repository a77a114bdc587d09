/*
 * Implements the base frame, which carries position and index values plus owned metadata, and a
 * concrete frame that keeps its bytes in a byte array. Metadata is grouped in lists by identifier,
 * and the frame deletes the entries when it is destroyed. Cloning goes through the protected copy
 * constructors, so a copy has its own metadata objects and can outlive the source.
 */
#include "src/frame/Frame.h"

#include <cstring>

namespace kiv {

Frame::Frame() {
  edit_rate.numerator = 0;
  edit_rate.denominator = 1;
  // Positions start at the lowest 64-bit value because 0 is a usable position, and file_id starts
  // at the largest size_t for the same reason.
  position = INT64_MIN;
  track_edit_rate = edit_rate;
  track_position = INT64_MIN;
  container_position = INT64_MIN;
  requested_samples = 0;
  skipped_samples = 0;
  read_samples = 0;
  temporal_reordering = 0;
  temporal_offset = 0;
  key_frame_offset = 0;
  flags = 0;
  cp_file_position = 0;
  file_position = 0;
  kl_size = 0;
  file_id = (size_t)(-1);
  memset(&element_key, 0, sizeof(element_key));
}

Frame::Frame(const Frame &from)
    : edit_rate(from.edit_rate),
      position(from.position),
      track_edit_rate(from.track_edit_rate),
      track_position(from.track_position),
      container_position(from.container_position),
      requested_samples(from.requested_samples),
      skipped_samples(from.skipped_samples),
      read_samples(from.read_samples),
      temporal_reordering(from.temporal_reordering),
      temporal_offset(from.temporal_offset),
      key_frame_offset(from.key_frame_offset),
      flags(from.flags),
      cp_file_position(from.cp_file_position),
      file_position(from.file_position),
      kl_size(from.kl_size),
      file_id(from.file_id),
      element_key(from.element_key) {
  // A constructor that throws never reaches its destructor, and the map would free only the
  // pointers, so clones already made are deleted here before rethrowing.
  try {
    for (const auto &entry : from.mMetadata) {
      FrameMetadataList &list = mMetadata[entry.first];
      // With the space reserved, push_back cannot fail on allocation and lose a clone that no list
      // holds yet.
      list.reserve(entry.second.size());
      for (FrameMetadata *metadata : entry.second) list.push_back(metadata->Clone());
    }
  } catch (...) {
    ClearMetadata();
    throw;
  }
}

Frame::~Frame() { ClearMetadata(); }

const FrameMetadataList *Frame::GetMetadata(const std::string &id) const {
  // Uses find because operator[] would add an empty list for an unknown id.
  auto iter = mMetadata.find(id);
  return iter == mMetadata.end() ? nullptr : &iter->second;
}

// Entries with the same id are kept side by side in insertion order; none replaces another.
void Frame::InsertMetadata(FrameMetadata *metadata) { mMetadata[metadata->GetId()].push_back(metadata); }

void Frame::ClearMetadata() {
  for (auto &entry : mMetadata) {
    for (FrameMetadata *metadata : entry.second) delete metadata;
  }
  mMetadata.clear();
}

DefaultFrame::DefaultFrame() {}

DefaultFrame::DefaultFrame(const DefaultFrame &from) : Frame(from), mData(from.mData) {}

DefaultFrame::~DefaultFrame() {}

uint32_t DefaultFrame::GetSize() const { return mData.GetSize(); }

const uint8_t *DefaultFrame::GetBytes() const { return mData.GetBytes(); }

void DefaultFrame::Grow(uint32_t min_size) { mData.Grow(min_size); }

uint32_t DefaultFrame::GetSizeAvailable() const { return mData.GetSizeAvailable(); }

uint8_t *DefaultFrame::GetBytesAvailable() const { return mData.GetBytesAvailable(); }

void DefaultFrame::SetSize(uint32_t size) { mData.SetSize(size); }

void DefaultFrame::IncrementSize(uint32_t inc) { mData.IncrementSize(inc); }

Frame *DefaultFrame::Clone() const { return new DefaultFrame(*this); }

Frame *DefaultFrameFactory::CreateFrame() { return new DefaultFrame(); }

}  // namespace kiv
