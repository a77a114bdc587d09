#ifndef KIVDUMP_DM_REPORT_SECTIONS_H_
#define KIVDUMP_DM_REPORT_SECTIONS_H_

#include "src/apps/ZurInfoWriter.h"

namespace kiv {
class MXFFileReader;

// The AS-10 and AS-11 descriptive metadata of a single input file. The register functions go
// before the file is opened, the write functions inside the report's "clip" section.
void as10_register_extensions(MXFFileReader *file_reader);
void as11_register_extensions(MXFFileReader *file_reader);
// Without metadata a warning and no section.
void as10_write_info(ZurInfoWriter *writer, MXFFileReader *file_reader);
// Throws KIVException for a file with a lead filler offset; a missing required item throws
// MXFException.
void as11_write_info(ZurInfoWriter *writer, MXFFileReader *file_reader);

}  // namespace kiv

#endif
