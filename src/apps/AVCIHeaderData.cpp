/*
 * Supplies the 512-byte AVC-Intra header for an essence type and frame rate, either from files
 * named by the user or from a built-in table. parse_avci_header records which formats a file holds
 * and where they start, and read_avci_header_data later looks up the format in those records and
 * reads its block. The built-in headers are assembled in memory by get_ps_avci_header_data. Both
 * sources use a null buffer to mean a query for availability. A separate check compares two
 * headers and recognises a difference of one stop bit.
 */
#include "src/apps/AVCIHeaderData.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/RateAndPosition.h"
#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

namespace {

struct AVCIHeaderFormatInfo {
  const char *name;
  AVCIHeaderFormat format;
};

// The position in this table is the index that parse_avci_header accepts. For "all" it is also the
// order in which the file must hold its headers, so reordering entries changes how existing files
// are read.
const AVCIHeaderFormatInfo AVCI_HEADER_FORMAT_INFO[] = {
#define KIV_AVCI_HEADER_FORMAT(name, type, rate) {name, {type, rate}},
#include "src/apps/avci_header_formats.def"
};

// The parameter sets reach the table macro as parenthesised lists, so that their commas do not
// split the arguments. Placing this name before such a list turns it into a braced initialiser.
#define KIV_BYTE_LIST(...) \
  { __VA_ARGS__ }

struct PSAVCIHeader {
  EssenceType essence_type;
  mxfRational frame_rate;
  const char *name;
  unsigned char sps[88];
  unsigned char pps[9];
};

const PSAVCIHeader PS_AVCI_HEADER_DATA[] = {
#define KIV_PS_AVCI_HEADER(type, rate, name, sps, pps) {type, rate, name, KIV_BYTE_LIST sps, KIV_BYTE_LIST pps},
#include "src/apps/ps_avci_headers.def"
};

const unsigned char AVCI_ACCESS_UNIT_DELIMITER[] = {0x00, 0x00, 0x00, 0x01, 0x09, 0x10};
const size_t AVCI_HEADER_SIZE = 512;
// Directly after the 6 bytes of the delimiter. The 88 bytes of the sequence parameter set then end
// before position 94, well clear of the picture parameter set at 256.
const size_t AVCI_SPS_POS = 6;
const size_t AVCI_PPS_POS = 256;

// Compares the terms without reducing them, so 50/2 does not equal 25/1.
bool rates_equal(mxfRational a, mxfRational b) { return a.numerator == b.numerator && a.denominator == b.denominator; }

const PSAVCIHeader *find_ps_header(EssenceType essence_type, mxfRational frame_rate) {
  for (const PSAVCIHeader &header : PS_AVCI_HEADER_DATA) {
    if (header.essence_type == essence_type && rates_equal(header.frame_rate, frame_rate)) return &header;
  }
  return nullptr;
}

// The entry and format position of the first match.
bool find_header_input(EssenceType essence_type, mxfRational frame_rate, const vector<AVCIHeaderInput> &inputs,
                       const AVCIHeaderInput **input_out, size_t *position) {
  // Inputs are searched in the order they were added, so an earlier file wins when two cover the
  // same format.
  for (const AVCIHeaderInput &input : inputs) {
    for (size_t i = 0; i < input.formats.size(); i++) {
      if (input.formats[i].essence_type == essence_type && rates_equal(input.formats[i].frame_rate, frame_rate)) {
        *input_out = &input;
        *position = i;
        return true;
      }
    }
  }
  return false;
}

// True when the bytes after pos, in the header, are zeros ending in 00 00 01 and then a picture
// parameter set's NAL unit type.
bool pps_follows(const unsigned char *data, size_t size, size_t pos) {
  size_t i = pos + 1;
  while (i < size && data[i] == 0) i++;
  // At least two zeros before the 01.
  if (i >= size || data[i] != 0x01 || i < pos + 3) return false;
  // The low five bits of the byte after the start code hold the NAL unit type; 0x68, for example,
  // gives 8.
  return i + 1 < size && (data[i + 1] & 0x1f) == 8;
}

}  // namespace

size_t kiv::get_num_avci_header_formats() {
  return sizeof(AVCI_HEADER_FORMAT_INFO) / sizeof(AVCI_HEADER_FORMAT_INFO[0]);
}

const char *kiv::get_avci_header_format_string(size_t index) {
  KIV_ASSERT(index < get_num_avci_header_formats());
  return AVCI_HEADER_FORMAT_INFO[index].name;
}

size_t kiv::get_num_ps_avci_header_formats() { return sizeof(PS_AVCI_HEADER_DATA) / sizeof(PS_AVCI_HEADER_DATA[0]); }

const char *kiv::get_ps_avci_header_format_string(size_t index) {
  KIV_ASSERT(index < get_num_ps_avci_header_formats());
  return PS_AVCI_HEADER_DATA[index].name;
}

// Adds one input, or leaves the list unchanged and returns false if the formats or the offset do
// not parse. The input keeps the filename pointer, so the caller's text must stay valid until the
// header is read.
bool kiv::parse_avci_header(const char *format_str, const char *filename, const char *offset_str,
                            vector<AVCIHeaderInput> *inputs) {
  AVCIHeaderInput input;
  if (strcmp(format_str, "all") == 0) {
    for (const AVCIHeaderFormatInfo &info : AVCI_HEADER_FORMAT_INFO) input.formats.push_back(info.format);
  } else {
    for (const string &item : split_string(format_str, ',', false, true)) {
      size_t index;
      int end;
      // Comparing the end position with the length rejects trailing text: "3x" converts one
      // character of two. The sign is tested because %zu accepts a minus and turns the value into
      // a large unsigned one.
      if (sscanf(item.c_str(), "%zu%n", &index, &end) != 1 || (size_t)end != item.size() || item[0] == '-' ||
          index >= get_num_avci_header_formats()) {
        return false;
      }
      input.formats.push_back(AVCI_HEADER_FORMAT_INFO[index].format);
    }
  }

  long long offset;
  int end;
  if (sscanf(offset_str, "%lld%n", &offset, &end) != 1 || (size_t)end != strlen(offset_str)) return false;
  // A negative offset names no position in the file.
  if (offset < 0) return false;

  input.filename = filename;
  input.offset = offset;
  inputs->push_back(input);
  return true;
}

// The null buffer stops the call after the lookup, so true means that an input lists the format,
// not that its file can be read.
bool kiv::have_avci_header_data(EssenceType essence_type, mxfRational frame_rate,
                                const vector<AVCIHeaderInput> &inputs) {
  return read_avci_header_data(essence_type, frame_rate, inputs, nullptr, 0);
}

// Returns false without a message when no input lists the format, and with a logged error when the
// file fails. After a short read the buffer may already be partly overwritten.
bool kiv::read_avci_header_data(EssenceType essence_type, mxfRational frame_rate, const vector<AVCIHeaderInput> &inputs,
                                unsigned char *buffer, size_t buffer_size) {
  const AVCIHeaderInput *input;
  size_t position;
  if (!find_header_input(essence_type, frame_rate, inputs, &input, &position)) return false;
  if (!buffer) return true;
  KIV_ASSERT(buffer_size >= 512);

  FILE *file = fopen(input->filename, "rb");
  if (!file) {
    log_error("Failed to open AVC-Intra header data input file '%s': %s\n", input->filename,
              kiv_strerror(errno).c_str());
    return false;
  }
  // The offset was checked non-negative; the format position is below 36.
  long long offset = input->offset + (long long)(AVCI_HEADER_SIZE * position);
  if (offset < input->offset || fseeko(file, (off_t)offset, SEEK_SET) != 0) {
    log_error("Failed to seek to offset %lld in AVC-Intra header data input file '%s': %s\n", offset, input->filename,
              kiv_strerror(errno).c_str());
    fclose(file);
    return false;
  }
  size_t num_read = fread(buffer, 1, AVCI_HEADER_SIZE, file);
  if (num_read != AVCI_HEADER_SIZE) {
    log_error("Failed to read 512 bytes from AVC-Intra header data input file '%s' at offset %lld: %s\n",
              input->filename, offset, ferror(file) ? "read error" : "end of file");
    fclose(file);
    return false;
  }
  fclose(file);
  return true;
}

bool kiv::have_ps_avci_header_data(EssenceType essence_type, mxfRational frame_rate) {
  return get_ps_avci_header_data(essence_type, frame_rate, nullptr, 0);
}

bool kiv::get_ps_avci_header_data(EssenceType essence_type, mxfRational frame_rate, unsigned char *buffer,
                                  size_t buffer_size) {
  const PSAVCIHeader *header = find_ps_header(essence_type, frame_rate);
  if (!header) return false;
  if (!buffer) return true;
  KIV_ASSERT(buffer_size >= 512);

  // The bytes between and after the parameter sets stay zero, so the whole block is defined
  // whatever the buffer held.
  memset(buffer, 0, AVCI_HEADER_SIZE);
  memcpy(buffer, AVCI_ACCESS_UNIT_DELIMITER, sizeof(AVCI_ACCESS_UNIT_DELIMITER));
  memcpy(&buffer[AVCI_SPS_POS], header->sps, sizeof(header->sps));
  memcpy(&buffer[AVCI_PPS_POS], header->pps, sizeof(header->pps));
  return true;
}

// Compares the first 512 bytes, whatever larger size is given. Both results are false for equal
// headers; otherwise exactly one is true. The order of the arguments matters: the stop bit is
// looked for as missing from the first header and present in the second.
void kiv::check_avid_avci_stop_bit(const unsigned char *first, const unsigned char *second, size_t size,
                                   bool *missing_stop_bit, bool *other_difference) {
  KIV_ASSERT(size >= 512);
  *missing_stop_bit = false;
  *other_difference = false;

  size_t diff_pos = AVCI_HEADER_SIZE;
  size_t num_diffs = 0;
  for (size_t i = 0; i < AVCI_HEADER_SIZE; i++) {
    if (first[i] != second[i]) {
      if (num_diffs == 0) diff_pos = i;
      num_diffs++;
    }
  }
  if (num_diffs == 0) return;

  bool stop_bit = false;
  if (num_diffs == 1) {
    unsigned char diff = first[diff_pos] ^ second[diff_pos];
    // The difference is not zero here, so this holds for exactly one changed bit: 0x80 & 0x7f is
    // 0, while 0xc0 & 0xbf leaves 0x80.
    bool single_bit = (diff & (diff - 1)) == 0;
    // The changed bit must be clear in the first header, and the byte must be the last one before
    // the zeros and start code that lead to the picture parameter set. A single changed bit
    // elsewhere counts as another difference.
    stop_bit = single_bit && (first[diff_pos] & diff) == 0 && pps_follows(first, AVCI_HEADER_SIZE, diff_pos);
  }
  *missing_stop_bit = stop_bit;
  *other_difference = !stop_bit;
}
