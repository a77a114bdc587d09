#ifndef KIVDUMP_DUMP_RUN_H_
#define KIVDUMP_DUMP_RUN_H_

#include <vector>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/ReportSections.h"

namespace kiv {
class MXFReader;
}

// Opens the inputs, checks them, reads them and writes the report and the outputs; returns the
// exit code. Every failure is caught here.
int run_dump(const DumpOptions &options, bool do_report);

// The archive CRC-32 result over the tracks, logging each track's errors and gaps; the worst
// result wins (Failed over Missing over Passed) and errors set the exit code to 1.
int evaluate_crc32_check(const std::vector<CRC32Data> &crc32_data, int *exit_code);

// Disables the track readers named by index and those of the asked-for kinds.
void disable_tracks(kiv::MXFReader *reader, const std::set<size_t> &track_indexes, bool disable_audio,
                    bool disable_video, bool disable_data);

#endif
