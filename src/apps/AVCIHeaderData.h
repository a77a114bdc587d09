#ifndef KIV_APPS_AVCI_HEADER_DATA_H_
#define KIV_APPS_AVCI_HEADER_DATA_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"

namespace kiv {

struct AVCIHeaderFormat {
  EssenceType essence_type;
  mxfRational frame_rate;
};

// One header file: the header of formats[k] lies at offset + 512 * k.
struct AVCIHeaderInput {
  std::vector<AVCIHeaderFormat> formats;
  const char *filename;  // not owned: the command-line argument
  int64_t offset;
};

size_t get_num_avci_header_formats();
const char *get_avci_header_format_string(size_t index);
size_t get_num_ps_avci_header_formats();
const char *get_ps_avci_header_format_string(size_t index);

// Appends the entry of a "<format list or all> <file> <offset>" triple; false, appending nothing,
// when a value is invalid.
bool parse_avci_header(const char *format_str, const char *filename, const char *offset_str,
                       std::vector<AVCIHeaderInput> *inputs);

// The first entry's format of the essence type and rate decides; the buffer may be null for
// the question only. Reading fails, with a logged error, when the file cannot give the 512 bytes.
bool have_avci_header_data(EssenceType essence_type, mxfRational frame_rate,
                           const std::vector<AVCIHeaderInput> &inputs);
bool read_avci_header_data(EssenceType essence_type, mxfRational frame_rate, const std::vector<AVCIHeaderInput> &inputs,
                           unsigned char *buffer, size_t buffer_size);

// The built-in 512-byte header of the essence type and rate; false when there is none.
bool have_ps_avci_header_data(EssenceType essence_type, mxfRational frame_rate);
bool get_ps_avci_header_data(EssenceType essence_type, mxfRational frame_rate, unsigned char *buffer,
                             size_t buffer_size);

// Compares two headers: missing_stop_bit when the second only adds the stop bit that ends the
// first's sequence parameter set, other_difference for any other difference.
void check_avid_avci_stop_bit(const unsigned char *first, const unsigned char *second, size_t size,
                              bool *missing_stop_bit, bool *other_difference);

}  // namespace kiv

#endif
