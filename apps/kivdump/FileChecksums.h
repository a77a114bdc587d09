#ifndef KIVDUMP_FILE_CHECKSUMS_H_
#define KIVDUMP_FILE_CHECKSUMS_H_

#include <vector>

#include "src/common/Checksum.h"

// Prints the checksums of whole files in the form of the common checksum tools ("%s  %s\n";
// with several types "%s: %s  %s\n" per type). The empty name is standard input, printed "-".
// A file that cannot be read is logged and ends the list with a thrown false.
void calc_file_checksums(const std::vector<const char *> &inputs, const std::vector<kiv::ChecksumType> &types);

// calc_file_checksums under its own handler; returns the exit code.
int run_file_checksums_only(const std::vector<const char *> &inputs, const std::vector<kiv::ChecksumType> &types);

#endif
