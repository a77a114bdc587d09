/*
 * Reads and builds the element that carries a frame's ANC or VBI lines: a 16-bit line count, then
 * for each line a 14-byte header and a payload, with big-endian numbers. Parse and Check share
 * read_element and read_line, which report a fault as text; Parse throws it and Check hands it
 * back, so both apply the same rules. Reading copies no payload bytes, so the parsed buffer must
 * outlive the lines. Construct goes the other way and appends to a ByteArray.
 */
#include "src/st436/ST436Element.h"

#include <cstdio>

#include "src/common/KIVException.h"

using namespace kiv;
using namespace std;

// line number, wrapping type, sample coding, sample count and the payload array header
static const uint32_t LINE_HEADER_SIZE = 14;
// The largest count that the element's 16-bit count field can hold.
static const uint32_t MAX_LINES = 65535;

static uint16_t get_uint16(const uint8_t *data) { return (uint16_t)((data[0] << 8) | data[1]); }

static uint32_t get_uint32(const uint8_t *data) {
  // The casts come before the shifts because a byte of 0x80 or more, moved up 24 bits, does not
  // fit a signed int.
  return ((uint32_t)data[0] << 24) | ((uint32_t)data[1] << 16) | ((uint32_t)data[2] << 8) | data[3];
}

static void put_uint16(uint8_t *data, uint16_t value) {
  data[0] = (uint8_t)(value >> 8);
  data[1] = (uint8_t)value;
}

static void put_uint32(uint8_t *data, uint32_t value) {
  for (int i = 0; i < 4; i++) data[i] = (uint8_t)(value >> (24 - 8 * i));
}

ST436Line::ST436Line(bool is_vbi_)
    : line_number(0),
      wrapping_type(0),
      payload_sample_coding(0),
      payload_sample_count(0),
      payload_data(nullptr),
      payload_size(0),
      is_vbi(is_vbi_) {}

// Reads the line at data into *line; the fault, in the words Parse reports it, when the line
// does not fit the *size bytes available.
static bool read_line(const uint8_t *data, uint64_t *size, ST436Line *line, uint32_t *consumed, string *fault) {
  char text[128];
  if (*size < LINE_HEADER_SIZE) {
    snprintf(text, sizeof(text), "ST 436 line size %llu is insufficient to contain the header %u",
             (unsigned long long)*size, LINE_HEADER_SIZE);
    *fault = text;
    return false;
  }

  line->line_number = get_uint16(data);
  line->wrapping_type = data[2];
  line->payload_sample_coding = data[3];
  line->payload_sample_count = get_uint16(&data[4]);
  uint32_t array_count = get_uint32(&data[6]);
  uint32_t array_item_length = get_uint32(&data[10]);

  // An empty payload is accepted whatever its item length says.
  if (array_count == 0) {
    line->payload_data = nullptr;
    line->payload_size = 0;
    *size -= LINE_HEADER_SIZE;
    *consumed = LINE_HEADER_SIZE;
    return true;
  }

  if (array_item_length != 1) {
    snprintf(text, sizeof(text), "Invalid ST 436 line payload byte array item length %u\n", array_item_length);
    *fault = text;
    return false;
  }
  // The header test above keeps this subtraction from wrapping. *size and *consumed change only
  // when the whole line fits.
  if (array_count > *size - LINE_HEADER_SIZE) {
    snprintf(text, sizeof(text), "ST 436 line payload byte array size %u exceeds available size %llu\n", array_count,
             (unsigned long long)(*size - LINE_HEADER_SIZE));
    *fault = text;
    return false;
  }

  line->payload_data = &data[LINE_HEADER_SIZE];
  line->payload_size = array_count;
  *size -= LINE_HEADER_SIZE + (uint64_t)array_count;
  *consumed = LINE_HEADER_SIZE + array_count;
  return true;
}

// Reads the element's lines; the fault and the lines read before it when it does not fit.
static bool read_element(const uint8_t *data, uint64_t size, bool is_vbi, vector<ST436Line> *lines, string *fault) {
  lines->clear();
  // No data at all counts as an element without lines, but a single byte cannot hold the line
  // count.
  if (size == 0) return true;
  if (size == 1) {
    char text[64];
    snprintf(text, sizeof(text), "ST 436 element data size %llu is too small", (unsigned long long)size);
    *fault = text;
    return false;
  }

  uint16_t num_lines = get_uint16(data);
  uint64_t remaining = size - 2;
  for (uint16_t i = 0; i < num_lines; i++) {
    ST436Line line(is_vbi);
    uint32_t consumed;
    // size - remaining is the offset of the next line. It starts at 2, and after a line with an
    // 8-byte payload it is 2 + 14 + 8 = 24. Bytes after the last counted line are ignored.
    if (!read_line(&data[size - remaining], &remaining, &line, &consumed, fault)) return false;
    lines->push_back(line);
  }
  return true;
}

// On a throw *size is as it was, but header fields of this line may already be overwritten.
uint32_t ST436Line::Parse(const uint8_t *data, uint64_t *size) {
  uint32_t consumed = 0;
  string fault;
  if (!read_line(data, size, this, &consumed, &fault)) KIV_THROW("%s", fault.c_str());
  return consumed;
}

void ST436Line::Construct(ByteArray *buffer) {
  // a payload within 32 bits leaves room for the header and the padding in the 64-bit sum
  uint64_t padded_size = ((uint64_t)payload_size + 3) / 4 * 4;
  KIV_CHECK(LINE_HEADER_SIZE + padded_size <= UINT32_MAX - buffer->GetSize());

  buffer->Grow((uint32_t)(LINE_HEADER_SIZE + padded_size));
  uint8_t *bytes = buffer->GetBytesAvailable();
  put_uint16(bytes, line_number);
  bytes[2] = wrapping_type;
  bytes[3] = payload_sample_coding;
  put_uint16(&bytes[4], payload_sample_count);
  // The stored array size includes the padding: a 5-byte payload is written as 8 with three zero
  // bytes, and reads back with a payload_size of 8.
  put_uint32(&bytes[6], (uint32_t)padded_size);
  put_uint32(&bytes[10], 1);
  buffer->IncrementSize(LINE_HEADER_SIZE);

  if (payload_size > 0) buffer->Append(payload_data, payload_size);
  uint32_t padding = (uint32_t)(padded_size - payload_size);
  if (padding > 0) {
    static const uint8_t zeros[4] = {0, 0, 0, 0};
    buffer->Append(zeros, padding);
  }
}

ST436Element::ST436Element(bool is_vbi_) : is_vbi(is_vbi_) {}

void ST436Element::Parse(const uint8_t *data, uint64_t size) {
  string fault;
  if (!read_element(data, size, is_vbi, &lines, &fault)) KIV_THROW("%s", fault.c_str());
}

bool ST436Element::Check(const uint8_t *data, uint64_t size, bool is_vbi, string *fault) {
  vector<ST436Line> lines;
  return read_element(data, size, is_vbi, &lines, fault);
}

void ST436Element::Construct(ByteArray *buffer) {
  // Tested before anything is appended; a larger count would lose its high bits in the cast below.
  if (lines.size() > MAX_LINES) KIV_THROW("Number of ST 436 lines %zu exceeds maximum %u", lines.size(), MAX_LINES);

  uint8_t count[2];
  put_uint16(count, (uint16_t)lines.size());
  buffer->Append(count, 2);
  for (ST436Line &line : lines) line.Construct(buffer);
}
