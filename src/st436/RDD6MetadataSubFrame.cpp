/*
 * Parses and builds one subframe in its 8-bit form and writes it as XML: a sync segment, then data
 * segments up to an end id. The segments are heap objects owned through data_segments, so they are
 * deleted before each parse and in the destructor. Work on payloads is passed on to the segments,
 * and the description text calls go only to the first one with the Dolby E complete id.
 */
#include "src/st436/RDD6MetadataSubFrame.h"

#include <memory>

#include "src/common/KIVException.h"
#include "src/st436/RDD6XMLValues.h"

using namespace kiv;

// The values are given in the class; these definitions supply the storage needed where a constant
// is used by address or bound to a reference.
const uint16_t RDD6MetadataSubFrame::FIRST_SYNC_WORD;
const uint16_t RDD6MetadataSubFrame::SECOND_SYNC_WORD;

// sync_spare is not part of the XML form.
const RDD6XMLItem<RDD6MetadataSubFrame> RDD6MetadataSubFrame::SYNC_XML_ITEMS[] = {
    {"rev_id", RDD6_XML_HEX_UINT8, nullptr, nullptr, KIV_RDD6_XML_FIELD(RDD6MetadataSubFrame, rev_id), nullptr},
    {"orig_id", RDD6_XML_HEX_UINT8, nullptr, nullptr, KIV_RDD6_XML_FIELD(RDD6MetadataSubFrame, orig_id), nullptr},
    {"orig_addr", RDD6_XML_HEX_UINT16, nullptr, nullptr, KIV_RDD6_XML_FIELD(RDD6MetadataSubFrame, orig_addr),
     [](const RDD6MetadataSubFrame &s) { return s.orig_id != 0; }, RDD6_XML_READ_IF_WRITTEN},
    {"frame_count", RDD6_XML_UINT16, nullptr, nullptr, KIV_RDD6_XML_FIELD(RDD6MetadataSubFrame, frame_count), nullptr},
    {nullptr, RDD6_XML_INT, nullptr, nullptr, nullptr, nullptr, nullptr},
};

// orig_id starts at 1 rather than 0, so the XML form of a new subframe includes orig_addr, which
// is written only for a nonzero orig_id.
RDD6MetadataSubFrame::RDD6MetadataSubFrame(bool first)
    : sync_word(first ? FIRST_SYNC_WORD : SECOND_SYNC_WORD),
      rev_id(0),
      orig_id(1),
      orig_addr(0),
      frame_count(0),
      sync_spare(0) {}

RDD6MetadataSubFrame::~RDD6MetadataSubFrame() { ClearDataSegments(); }

void RDD6MetadataSubFrame::ClearDataSegments() {
  for (RDD6DataSegment *segment : data_segments) delete segment;
  data_segments.clear();
}

void RDD6MetadataSubFrame::Parse8Bit(RDD6GetBitBuffer *buffer) {
  ClearDataSegments();

  uint32_t rem_size = buffer->GetRemSize();
  // The fields below take 4 + 8 + 16 + 16 + 12 = 56 bits, which is 7 bytes. The sync word was
  // consumed before this call and is not counted.
  if (rem_size < 7) KIV_THROW("Data size (%u) too small for RDD6 metadata sub-frame sync segment", rem_size);
  // The 7 bytes are there: none of these reads can fail.
  buffer->GetBits(4, &rev_id);
  buffer->GetBits(8, &orig_id);
  buffer->GetBits(16, &orig_addr);
  buffer->GetBits(16, &frame_count);
  buffer->GetBits(12, &sync_spare);

  while (true) {
    uint8_t segment_id;
    // The end id is required even when there are no data segments, so the shortest accepted input
    // is 8 bytes: the sync segment and one end byte.
    if (!buffer->GetUInt8(&segment_id)) KIV_THROW("Missing data segment identifier byte in RDD6 metadata sub-frame");
    if (segment_id == DS_END) break;

    // The unique_ptr deletes the segment if its parsing throws; only a fully parsed segment is
    // added to the list.
    std::unique_ptr<RDD6DataSegment> segment(new RDD6DataSegment());
    segment->id = segment_id;
    segment->Parse8Bit(buffer);
    data_segments.push_back(segment.release());
  }
}

// Field order and widths must match Parse8Bit. With the sync word the header is 72 bits, so the
// first data segment starts on a byte boundary if the subframe did.
void RDD6MetadataSubFrame::Construct8Bit(PutBitBuffer *buffer) const {
  buffer->PutBits(16, sync_word);
  buffer->PutBits(4, rev_id);
  buffer->PutBits(8, orig_id);
  buffer->PutBits(16, orig_addr);
  buffer->PutBits(16, frame_count);
  buffer->PutBits(12, sync_spare);
  for (const RDD6DataSegment *segment : data_segments) segment->Construct8Bit(buffer);
  buffer->PutBits(8, (uint8_t)DS_END);
}

void RDD6MetadataSubFrame::UnparseXML(XMLWriter *writer) const {
  // The element name follows from sync_word: a value other than FIRST_SYNC_WORD gives
  // second_subframe.
  writer->WriteElementStart(RDD6_NAMESPACE, IsFirst() ? "first_subframe" : "second_subframe");
  writer->WriteElementStart(RDD6_NAMESPACE, "sync");
  unparse_xml_items(writer, *this, SYNC_XML_ITEMS);
  writer->WriteElementEnd();
  for (const RDD6DataSegment *segment : data_segments) segment->UnparseXML(writer);
  writer->WriteElementEnd();
}

void RDD6MetadataSubFrame::UpdateStatic(const std::vector<uint8_t> &description_text_chars, uint16_t new_frame_count) {
  frame_count = new_frame_count;
  for (RDD6DataSegment *segment : data_segments) segment->UpdateStatic(description_text_chars);
}

void RDD6MetadataSubFrame::GetDescriptionTextChars(std::vector<uint8_t> *chars) const {
  RDD6DataSegment *segment = GetDataSegment(DS_DOLBY_E_COMPLETE);
  if (segment) segment->GetDescriptionTextChars(chars);
}

void RDD6MetadataSubFrame::SetCumulativeDescriptionTextChars(const std::vector<std::string> &cumulative_desc_chars) {
  RDD6DataSegment *segment = GetDataSegment(DS_DOLBY_E_COMPLETE);
  if (segment) segment->SetCumulativeDescriptionTextChars(cumulative_desc_chars);
}

void RDD6MetadataSubFrame::BufferPayloads() {
  for (RDD6DataSegment *segment : data_segments) segment->BufferPayload();
}

// The subframe keeps ownership of the returned segment, so the pointer is invalid after
// ClearDataSegments or another Parse8Bit.
RDD6DataSegment *RDD6MetadataSubFrame::GetDataSegment(uint8_t segment_id) const {
  for (RDD6DataSegment *segment : data_segments) {
    if (segment->id == segment_id) return segment;
  }
  return nullptr;
}
