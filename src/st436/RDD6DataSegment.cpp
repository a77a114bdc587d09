/*
 * Reads one RDD 6 data segment from bits, writes it back, and passes its payload to and from the
 * payload classes and XML. The caller reads the id first, then Parse8Bit fills size, payload and
 * checksum. The payload pointer may refer to the source bytes or to payload_buffer, and
 * UpdateStatic accepts only the second, so BufferPayload comes before it. CalcChecksum reads size
 * and payload, so it runs after both are set.
 */
#include "src/st436/RDD6DataSegment.h"

#include <memory>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/st436/RDD6DolbyDigital.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6ParsedPayload.h"
#include "src/st436/RDD6XMLValues.h"

using namespace kiv;

namespace {

const char STX = 0x02;

bool is_printable_ascii(char c) { return (unsigned char)c >= 0x20 && (unsigned char)c <= 0x7e; }

}  // namespace

RDD6DataSegment::RDD6DataSegment() : id(0), size(0), payload(nullptr), checksum(0) {}

void RDD6DataSegment::Parse8Bit(RDD6GetBitBuffer *buffer) {
  uint32_t rem_size = buffer->GetRemSize();
  if (rem_size < 2) KIV_THROW("RDD6 data segment size (%u) too small", rem_size);

  uint8_t size_byte = 0;
  buffer->GetUInt8(&size_byte);
  // A size byte of 0 stands for the largest payload.
  uint32_t payload_size = size_byte == 0 ? 256 : size_byte;
  if (payload_size > rem_size - 1)
    KIV_THROW("RDD6 data segment payload size %u exceeds available size %u", payload_size, rem_size - 1);
  size = (uint16_t)payload_size;

  payload_buffer.SetSize(0);
  const uint8_t *data_a, *data_b;
  uint32_t size_a, size_b;
  buffer->GetBytes(size, &data_a, &size_a, &data_b, &size_b);
  if (size_a > 0 && size_b > 0) {
    // Straddles the two packets: only a copy holds the payload as one run of bytes.
    payload_buffer.Append(data_a, size_a);
    payload_buffer.Append(data_b, size_b);
    payload = payload_buffer.GetBytes();
  } else {
    // payload_buffer stays empty here, which is how UpdateStatic can tell that the payload is not
    // yet the segment's own.
    payload = size_a > 0 ? data_a : data_b;
  }

  buffer->GetUInt8(&checksum);
  uint8_t calc_checksum = CalcChecksum();
  // The byte read stays in checksum, so Construct8Bit writes a mismatching value back unchanged.
  if (checksum != calc_checksum) {
    log_warn("RDD6 data segment checksum 0x%02x differs from calculated checksum 0x%02x\n", checksum, calc_checksum);
  }
}

void RDD6DataSegment::Construct8Bit(PutBitBuffer *buffer) const {
  // A size of 0 cannot be written, because its size byte would read back as 256.
  KIV_CHECK(size > 0 && size <= 256);
  buffer->PutBits(8, id);
  buffer->PutBits(8, (uint8_t)(size & 0xff));
  buffer->PutBytes(payload, size);
  buffer->PutBits(8, checksum);
}

uint8_t RDD6DataSegment::CalcChecksum() const {
  KIV_CHECK(size <= 256);
  if (size == 0) return 0;
  uint32_t sum = size & 0xff;
  for (uint16_t i = 0; i < size; i++) sum += payload[i];
  // Size byte, payload and checksum add up to 0 modulo 256: size 2 with bytes 0x10 and 0x20 sums
  // to 0x32 and gives 0xce.
  return (uint8_t)(0x100 - (sum & 0xff));
}

// The id is left alone, since the Dolby Digital classes set it before they write their fields.
void RDD6DataSegment::PrepareConstruct8BitPayload() {
  payload_buffer.SetSize(0);
  payload = nullptr;
  size = 0;
  checksum = 0;
}

void RDD6DataSegment::CompleteConstruct8BitPayload() {
  KIV_ASSERT(payload_buffer.GetSize() > 0 && payload_buffer.GetSize() <= 256);
  // Taken only after the last write, so the pointer never refers to a buffer that may still grow.
  payload = payload_buffer.GetBytes();
  size = (uint16_t)payload_buffer.GetSize();
  checksum = CalcChecksum();
}

void RDD6DataSegment::Construct8BitPayload(const RDD6ParsedPayload *parsed_payload) {
  parsed_payload->Construct8BitPayload(this);
}

void RDD6DataSegment::Parse8BitPayload(RDD6ParsedPayload *parsed_payload) const {
  parsed_payload->Parse8BitPayload(this);
}

void RDD6DataSegment::UnparseXML(XMLWriter *writer) const {
  if (id == DS_END) return;

  std::unique_ptr<RDD6ParsedPayload> parsed_payload(RDD6ParsedPayload::Create(*this));
  if (parsed_payload) {
    Parse8BitPayload(parsed_payload.get());
    parsed_payload->UnparseXML(writer);
    return;
  }

  writer->WriteElementStart(RDD6_NAMESPACE, "segment");
  writer->WriteAttribute("", "id", unparse_xml_int(id));
  std::string text = unparse_xml_bytes(payload, size);
  if (!text.empty()) writer->WriteElementContent(text);
  writer->WriteElementEnd();
}

void RDD6DataSegment::UpdateStatic(const std::vector<uint8_t> &description_text_chars) {
  if (id != DS_DOLBY_E_COMPLETE && id != DS_DOLBY_DIGITAL_COMPLETE) return;

  // The update edits the bytes in place, so they must be the segment's own and not the parsed
  // source.
  KIV_CHECK(payload_buffer.GetSize() > 0 && payload_buffer.GetBytes() == payload);
  if (id == DS_DOLBY_E_COMPLETE)
    RDD6DolbyEComplete::UpdateStatic(payload_buffer.GetBytes(), size, description_text_chars);
  else
    RDD6DolbyDigitalComplete::UpdateStatic(payload_buffer.GetBytes(), size);
  checksum = CalcChecksum();
}

void RDD6DataSegment::GetDescriptionTextChars(std::vector<uint8_t> *chars) const {
  KIV_ASSERT(id == DS_DOLBY_E_COMPLETE);
  RDD6DolbyEComplete::GetDescriptionTextChars(payload, size, chars);
}

void RDD6DataSegment::SetCumulativeDescriptionTextChars(const std::vector<std::string> &cumulative_desc_chars) {
  KIV_ASSERT(id == DS_DOLBY_E_COMPLETE);
  KIV_ASSERT(cumulative_desc_chars.size() <= 8);

  for (size_t i = 0; i < 8; i++) {
    cumulative_description_text[i].clear();
    if (i >= cumulative_desc_chars.size()) continue;

    const std::string &chars = cumulative_desc_chars[i];
    size_t start = chars.find(STX);
    // Without an STX the text stays empty, as cleared above; STX, "News" and a byte 0x03 give
    // "News".
    if (start == std::string::npos) continue;
    size_t end = start + 1;
    while (end < chars.size() && is_printable_ascii(chars[end])) end++;
    cumulative_description_text[i] = chars.substr(start + 1, end - start - 1);
  }
}

// A second call does nothing, and neither does a call after a straddled parse, whose payload is
// already in the buffer.
void RDD6DataSegment::BufferPayload() {
  if (!payload || payload == payload_buffer.GetBytes()) return;
  payload_buffer.CopyBytes(payload, size);
  payload = payload_buffer.GetBytes();
}
