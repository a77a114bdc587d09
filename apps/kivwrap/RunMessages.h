#ifndef KIV_APPS_KIVWRAP_RUN_MESSAGES_H_
#define KIV_APPS_KIVWRAP_RUN_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/kivwrap/RawInput.h"
#include "src/common/Logging.h"

// A failure whose message is logged already: the run ends with exit code 1.
[[noreturn]] void fail_run(const char *format, ...) KIV_PRINTF_FORMAT(1, 2);

// The input's file name or file pattern, for messages.
const char *input_name(const RawInput &input);

// The system's error number of a file that cannot be opened for reading (a directory among
// them), 0 for one that can.
int read_open_error(const char *filename);

// The words for a file that cannot be opened: ": " and the system's reason, or nothing.
std::string open_error_words(const char *filename);

// A fault text from a parser or the element rules, without the line end some of them carry.
std::string fault_text(const char *text);

// An ANC or VBI element without the structure the frame loop checks ends the run.
[[noreturn]] void fail_data_element(size_t index, const RawInput &input, int64_t frame, const std::string &fault);

#endif
