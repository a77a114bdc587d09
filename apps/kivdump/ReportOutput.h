#ifndef KIVDUMP_REPORT_OUTPUT_H_
#define KIVDUMP_REPORT_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "apps/kivdump/CheckedOutput.h"
#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/ReportSections.h"
#include "apps/kivdump/RunChecks.h"
#include "src/apps/ZurInfoWriter.h"
#include "src/common/Checksum.h"

namespace kiv {
class Frame;
class MXFReader;
class ZurMXFFileFactory;
}  // namespace kiv
class ZELInfoOutput;

// The info file (or standard output) and the report writer on it, when a report is asked for.
void start_report_writer(const DumpOptions &options, bool do_report, CheckedOutput *report,
                         std::unique_ptr<kiv::ZurInfoWriter> *writer);
// The names and the creation time that open the report.
void start_report(kiv::ZurInfoWriter *writer, mxfRational clip_edit_rate);

// One frame's element of the "index_tables" section; frame_number counts the edit units read.
void write_index_entry(kiv::ZurInfoWriter *writer, int64_t frame_number, size_t track_index, const kiv::Frame *frame);

// The report's sections after the read: application, files, clip, checks and the log messages.
void write_report(kiv::ZurInfoWriter *writer, const DumpOptions &options, kiv::MXFReader *reader, bool single_reader,
                  const kiv::ZurMXFFileFactory *factory, ZELInfoOutput *zel_output,
                  const std::vector<std::vector<kiv::Checksum>> &track_checksums,
                  const std::vector<CRC32Data> &crc32_data, const RunChecks &checks);

#endif
