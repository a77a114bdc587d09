#ifndef KIVDUMP_DUMP_RUN_H_
#define KIVDUMP_DUMP_RUN_H_

#include <cstddef>
#include <set>

#include "apps/kivdump/CommandLine.h"

namespace kiv {
class MXFReader;
}

// Opens the inputs, checks them, reads them and writes the report and the outputs; returns the
// exit code. Every failure is caught here.
int run_dump(const DumpOptions &options, bool do_report);

// Disables the track readers named by index and those of the asked-for kinds.
void disable_tracks(kiv::MXFReader *reader, const std::set<size_t> &track_indexes, bool disable_audio,
                    bool disable_video, bool disable_data);

#endif
