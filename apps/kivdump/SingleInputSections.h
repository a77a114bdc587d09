#ifndef KIVDUMP_SINGLE_INPUT_SECTIONS_H_
#define KIVDUMP_SINGLE_INPUT_SECTIONS_H_

#include "apps/kivdump/CommandLine.h"
#include "src/apps/ZurInfoWriter.h"

namespace kiv {
class MXFFileReader;
}
class ZELInfoOutput;

// The metadata extensions that the options ask for, registered before the single input is opened.
void register_single_input_extensions(const DumpOptions &options, kiv::MXFFileReader *file_reader,
                                      ZELInfoOutput *zel_output);
// The sections of a single input that the options ask for, inside the report's "clip" section.
void write_single_input_sections(kiv::ZurInfoWriter *writer, const DumpOptions &options,
                                 kiv::MXFFileReader *file_reader, ZELInfoOutput *zel_output);

#endif
