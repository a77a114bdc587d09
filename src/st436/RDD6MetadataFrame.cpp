/*
 * Converts an RDD 6 frame between its 8-bit form, ST 2020 packets and XML. Parsing strips the
 * packet headers, joins the two spans into one bit stream and hunts for sync words, each of which
 * decides which subframe is built next. Construction goes the other way, adding the end sync word
 * after the second subframe. The frame owns both subframes; either may be null, and the methods
 * test for that. The static sequence methods carry frame counts and description texts from one
 * frame to later ones.
 */
#include "src/st436/RDD6MetadataFrame.h"

#include <exception>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6MetadataExpat.h"
#include "src/st436/RDD6XMLValues.h"

using namespace kiv;

namespace {

const uint8_t ST2020_DID = 0x45;
const uint8_t ST2020_MAX_SDID = 9;
const uint32_t ST2020_HEADER_SIZE = 3;
// The count is a single byte in the header, so a larger subframe cannot be expressed.
const uint32_t ST2020_MAX_COUNT = 255;

// Reads on to the next sync word of either subframe or of the frame's end and returns it; 0 when
// the bytes run out first. The window starts afresh at every call.
uint16_t read_to_sync_word(RDD6GetBitBuffer *buffer) {
  uint16_t window = 0;
  uint8_t byte;
  while (buffer->GetUInt8(&byte)) {
    // Shifting one byte at a time finds a sync word at any byte offset: after 0x12 and 0x34 the
    // window is 0x1234, and after 0x56 it is 0x3456.
    window = (uint16_t)((window << 8) | byte);
    if (window == RDD6MetadataSubFrame::FIRST_SYNC_WORD || window == RDD6MetadataSubFrame::SECOND_SYNC_WORD ||
        window == RDD6MetadataFrame::END_FRAME_SYNC_WORD) {
      return window;
    }
  }
  return 0;
}

// The second subframe ends the frame.
void construct_sub_frame(const RDD6MetadataSubFrame *sub_frame, bool second, PutBitBuffer *buffer) {
  sub_frame->Construct8Bit(buffer);
  if (second) buffer->PutBits(16, RDD6MetadataFrame::END_FRAME_SYNC_WORD);
}

}  // namespace

// The class declaration gives the value; this definition gives the constant storage, for uses by
// reference or address.
const uint16_t RDD6MetadataFrame::END_FRAME_SYNC_WORD;

void RDD6MetadataFrame::ParseST2020Header(const uint8_t *data, uint32_t size, const uint8_t **out, uint32_t *out_size) {
  *out = nullptr;
  *out_size = 0;
  // Too short for a header and one byte of data: this is no error, and the outputs stay null and
  // 0, which the readers treat as an empty span.
  if (!data || size < 4) return;

  if (data[0] != ST2020_DID) KIV_THROW("ST-2020 RDD-6 subframe DID 0x%02x does not equal 0x45", data[0]);
  if (data[1] < 1 || data[1] > ST2020_MAX_SDID) KIV_THROW("ST-2020 RDD-6 subframe SDID 0x%02x is invalid", data[1]);
  // The size is at least 4 here, so the subtraction cannot wrap. With 10 bytes available a count
  // of 7 fits and 8 fails. Bytes after the count are left out of the span.
  if (data[2] > size - ST2020_HEADER_SIZE) {
    KIV_THROW("ST-2020 RDD-6 subframe size %u extends beyond available size %u", data[2], size - ST2020_HEADER_SIZE);
  }
  if (data[2] > 0) {
    *out = &data[ST2020_HEADER_SIZE];
    *out_size = data[2];
  }
}

bool RDD6MetadataFrame::GetST2020SubFrameIndex(const uint8_t *data, uint32_t size, bool *first) {
  const uint8_t *span;
  uint32_t span_size;
  ParseST2020Header(data, size, &span, &span_size);

  RDD6GetBitBuffer buffer(span, span_size, nullptr, 0);
  uint16_t sync_word = read_to_sync_word(&buffer);
  // An end sync word found first gives false too, and so does running out of bytes. In these cases
  // the caller's value is left unchanged.
  if (sync_word != RDD6MetadataSubFrame::FIRST_SYNC_WORD && sync_word != RDD6MetadataSubFrame::SECOND_SYNC_WORD)
    return false;
  *first = (sync_word == RDD6MetadataSubFrame::FIRST_SYNC_WORD);
  return true;
}

RDD6MetadataFrame::RDD6MetadataFrame() : first_sub_frame(nullptr), second_sub_frame(nullptr), end_frame_sync(0) {}

RDD6MetadataFrame::~RDD6MetadataFrame() { Reset(); }

void RDD6MetadataFrame::ParseST2020(const uint8_t *data_a, uint32_t size_a, const uint8_t *data_b, uint32_t size_b) {
  const uint8_t *span_a, *span_b;
  uint32_t span_a_size, span_b_size;
  ParseST2020Header(data_a, size_a, &span_a, &span_a_size);
  ParseST2020Header(data_b, size_b, &span_b, &span_b_size);
  Parse8Bit(span_a, span_a_size, span_b, span_b_size);
}

void RDD6MetadataFrame::Parse8Bit(const uint8_t *data_a, uint32_t size_a, const uint8_t *data_b, uint32_t size_b) {
  RDD6GetBitBuffer buffer(data_a, size_a, data_b, size_b);
  Parse8Bit(&buffer);
}

void RDD6MetadataFrame::Parse8Bit(RDD6GetBitBuffer *buffer) {
  bool found_sub_frame = false;
  uint16_t sync_word;
  // The search resumes where the last subframe stopped reading, so stray bytes between subframes
  // are skipped. The loop ends at the end sync word or when the bytes run out.
  while ((sync_word = read_to_sync_word(buffer)) != 0 && sync_word != END_FRAME_SYNC_WORD) {
    // The subframe joins the frame before it parses, so that a failure leaves what was parsed.
    if (sync_word == RDD6MetadataSubFrame::FIRST_SYNC_WORD) {
      // The old second subframe goes as well, so that a new first subframe is not paired with one
      // from an earlier frame.
      delete first_sub_frame;
      first_sub_frame = nullptr;
      delete second_sub_frame;
      second_sub_frame = nullptr;
      first_sub_frame = new RDD6MetadataSubFrame(true);
      first_sub_frame->Parse8Bit(buffer);
    } else {
      delete second_sub_frame;
      second_sub_frame = new RDD6MetadataSubFrame(false);
      second_sub_frame->Parse8Bit(buffer);
    }
    found_sub_frame = true;
  }

  // The end sync word follows the second subframe, so its absence is worth a warning only when
  // there is one.
  if (sync_word == 0 && second_sub_frame) log_warn("Missing RDD6 metadata end frame sync word\n");
  if (!found_sub_frame) log_warn("Failed to find first or second RDD6 metadata subframe\n");
}

void RDD6MetadataFrame::ConstructST2020(ByteArray *out, uint8_t sdid, bool first) const {
  KIV_CHECK((first && first_sub_frame) || (!first && second_sub_frame));

  // A failure leaves no partial packet behind.
  uint32_t start = out->GetSize();
  uint32_t count;
  try {
    // The count byte starts as 0, because the size is known only once the subframe has been built
    // behind it.
    const uint8_t header[ST2020_HEADER_SIZE] = {ST2020_DID, sdid, 0};
    out->Append(header, ST2020_HEADER_SIZE);
    PutBitBuffer buffer(out);
    construct_sub_frame(first ? first_sub_frame : second_sub_frame, !first, &buffer);
    // The output may already hold other data, so its start is taken off: from 10 bytes to 73 gives
    // 73 - 10 - 3 = 60.
    count = out->GetSize() - start - ST2020_HEADER_SIZE;
    if (count > ST2020_MAX_COUNT)
      KIV_THROW("ST-2020 RDD-6 subframe size %u exceeds the maximum size %u", count, ST2020_MAX_COUNT);
  } catch (...) {
    out->SetSize(start);
    throw;
  }

  // The output may have grown since the header went in: the count goes into its current bytes.
  out->GetBytes()[start + 2] = (uint8_t)count;
}

void RDD6MetadataFrame::Construct8Bit(ByteArray *out, uint32_t *first_size) const {
  PutBitBuffer buffer(out);
  Construct8Bit(&buffer, first_size);
}

void RDD6MetadataFrame::Construct8Bit(PutBitBuffer *buffer, uint32_t *first_size) const {
  if (first_sub_frame) construct_sub_frame(first_sub_frame, false, buffer);
  // Taken between the two writes, so it is the buffer's size just before the second subframe goes
  // in.
  if (first_size) *first_size = buffer->GetSize();
  if (second_sub_frame) construct_sub_frame(second_sub_frame, true, buffer);
}

bool RDD6MetadataFrame::UnparseXML(XMLWriter *writer) const {
  try {
    writer->WriteDocumentStart();
    writer->WriteElementStart(RDD6_NAMESPACE, "rdd6");
    // The namespace is declared with an empty prefix, making it the default for the elements
    // inside.
    writer->DeclareNamespace(RDD6_NAMESPACE, "");
    if (first_sub_frame) first_sub_frame->UnparseXML(writer);
    if (second_sub_frame) second_sub_frame->UnparseXML(writer);
    writer->WriteElementEnd();
    writer->WriteDocumentEnd();
    return true;
  } catch (const std::exception &) {
    return false;
  }
}

bool RDD6MetadataFrame::UnparseXML(const std::string &filename) const {
  XMLWriter *writer = XMLWriter::Open(filename);
  if (!writer) return false;
  bool result = UnparseXML(writer);
  // The writer is deleted whether writing succeeded or not, as it belongs to this call.
  delete writer;
  return result;
}

bool RDD6MetadataFrame::ParseXML(const std::string &filename) {
  // The frame is emptied before reading and again on failure. The reader alone would leave the
  // subframes read so far, but callers of this method get a whole result or an empty frame.
  Reset();
  RDD6MetadataExpat reader(this);
  if (reader.ParseXML(filename)) return true;
  Reset();
  return false;
}

void RDD6MetadataFrame::Reset() {
  delete first_sub_frame;
  first_sub_frame = nullptr;
  delete second_sub_frame;
  second_sub_frame = nullptr;
  end_frame_sync = 0;
}

void RDD6MetadataFrame::BufferPayloads() {
  if (first_sub_frame) first_sub_frame->BufferPayloads();
  if (second_sub_frame) second_sub_frame->BufferPayloads();
}

void RDD6MetadataFrame::GetDescriptionTextChars(std::vector<uint8_t> *chars) const {
  // The texts come from the first subframe only, as they do when a sequence is started.
  if (first_sub_frame) first_sub_frame->GetDescriptionTextChars(chars);
}

void RDD6MetadataFrame::SetCumulativeDescriptionTextChars(const std::vector<std::string> &cumulative_desc_chars) {
  if (first_sub_frame) first_sub_frame->SetCumulativeDescriptionTextChars(cumulative_desc_chars);
}

void RDD6MetadataFrame::InitStaticSequence(RDD6MetadataSequence *sequence) const {
  sequence->Clear();
  // The first subframe is preferred. With only a second one, the sequence gets its frame count but
  // no description texts.
  if (first_sub_frame) {
    sequence->start_frame_count = first_sub_frame->frame_count;
    sequence->frame_count = first_sub_frame->frame_count;
    const RDD6DataSegment *segment = first_sub_frame->GetDataSegment(DS_DOLBY_E_COMPLETE);
    if (segment) {
      uint8_t programs, channels;
      RDD6DolbyEComplete::GetProgramConfigInfo(segment->payload, segment->size, &programs, &channels);
      // Only the programs of the configuration are taken, though the segment has room for 8 texts:
      // with 2 programs, entries 0 and 1 are appended.
      for (uint8_t p = 0; p < programs; p++) sequence->AppendDescriptionText(segment->cumulative_description_text[p]);
    }
  } else if (second_sub_frame) {
    sequence->start_frame_count = second_sub_frame->frame_count;
    sequence->frame_count = second_sub_frame->frame_count;
  }
}

void RDD6MetadataFrame::UpdateStaticFrame(const RDD6MetadataSequence *sequence) {
  // Both subframes get the same characters and the same frame count, which keeps them in step.
  std::vector<uint8_t> chars = sequence->GetDescriptionTextChars();
  if (first_sub_frame) first_sub_frame->UpdateStatic(chars, sequence->frame_count);
  if (second_sub_frame) second_sub_frame->UpdateStatic(chars, sequence->frame_count);
}

void RDD6MetadataFrame::UpdateStaticFrameForXML(const RDD6MetadataSequence *sequence) {
  // Runs first to set the counts and single characters; the XML form also needs the full text of
  // each program, which is filled in below.
  UpdateStaticFrame(sequence);
  RDD6DataSegment *segment = first_sub_frame ? first_sub_frame->GetDataSegment(DS_DOLBY_E_COMPLETE) : nullptr;
  if (!segment) return;
  // All 8 entries are written, so that none keeps an old text: with 2 descriptions, entries 0 and
  // 1 are set and 2 to 7 are cleared.
  for (size_t i = 0; i < 8; i++) {
    if (i < sequence->description_text.size())
      segment->cumulative_description_text[i] = sequence->description_text[i].text;
    else
      segment->cumulative_description_text[i].clear();
  }
}
