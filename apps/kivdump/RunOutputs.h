#ifndef KIVDUMP_RUN_OUTPUTS_H_
#define KIVDUMP_RUN_OUTPUTS_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/kivdump/CheckedOutput.h"
#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/ReportSections.h"
#include "src/common/Checksum.h"
#include "src/common/KIVFileIO.h"

namespace kiv {
class Frame;
class MXFWaveChunk;
class MXFReader;
class MXFTrackReader;
}  // namespace kiv
class OutputFileManager;
class ZELInfoOutput;

// A side file of the read loop, closed however the run ends.
struct SideFile {
  std::string name;
  FILE *file = nullptr;
  CheckedOutput output;

  void Open(const std::string &filename, const char *failure);
  // what names the content in a failure text; done is logged with the name.
  void Close(const char *what, const char *done);
};

// The text objects and WAVE chunks of an input that cannot seek whose generic streams its walk
// copies: their files are opened before the first read, which may pass the streams.
struct WalkedSideFiles {
  struct ChunkFile {
    const kiv::MXFWaveChunk *chunk;
    std::unique_ptr<kiv::KIVFileIO> output;
    std::string name;
  };

  bool added = false;
  std::map<size_t, std::unique_ptr<SideFile>> text_files;  // by text object index
  std::vector<ChunkFile> chunk_files;
};

// The checksums, CRC-32 records, side files and essence outputs that the read fills.
struct ReadOutputs {
  std::vector<std::vector<kiv::Checksum>> track_checksums;
  std::vector<CRC32Data> crc32_data;
  SideFile zel_crc32_file;
  SideFile zel_tc_file;
  SideFile all_tc_file;
  // Owned by the run, which closes it before the reader goes.
  OutputFileManager *output_manager = nullptr;
  // Set when the archive events take their timecodes from the frames read.
  ZELInfoOutput *zel_events = nullptr;
  // The essence read was partial, which the outputs were said to be.
  bool partial = false;
  WalkedSideFiles walked;
};

// What one read of edit units has given the side files so far: each takes its line from the
// first frame that has what it shows.
struct ReadMarks {
  std::vector<int64_t> zel_crc32_values;  // -1: none seen
  bool have_zel_tc = false;
  bool have_all_tc = false;
};

// Opens what the options ask the read to fill; the essence outputs go to *output_manager.
void prepare_read_outputs(const DumpOptions &options, kiv::MXFReader *reader, bool single_input,
                          std::unique_ptr<OutputFileManager> *output_manager, ReadOutputs *outputs);

// The checksums, CRC-32 counts and timecode lines that one frame of a track gives.
void collect_frame(ReadOutputs *outputs, const DumpOptions &options, kiv::MXFReader *reader, mxfRational clip_edit_rate,
                   size_t track_index, const kiv::Frame *frame, ReadMarks *marks);
// The frame into its track's essence output, when there are essence outputs.
void write_frame_output(ReadOutputs *outputs, const DumpOptions &options, size_t track_index,
                        kiv::MXFTrackReader *track_reader, const kiv::Frame *frame);
// The CRC-32 line of one read of edit units, when the file is asked for.
void write_zel_crc32_line(ReadOutputs *outputs, int64_t position, const ReadMarks &marks);

// For a single input that cannot seek: the timed text, text object and WAVE chunk files go to the
// walk of its generic streams, which the essence read feeds, before the read. Once only.
void walk_side_streams(const DumpOptions &options, kiv::MXFReader *reader, ReadOutputs *outputs);
// A partial read: the track checksums are left out and the essence outputs are said partial.
void leave_out_partial(ReadOutputs *outputs);
void finish_track_checksums(ReadOutputs *outputs, kiv::MXFReader *reader);
void close_side_files(ReadOutputs *outputs);

// Text objects, WAVE chunks, CHNA texts and timed text, after reading; a read of them, or a walk
// of the generic streams, that fails says its files partial (the timed text's unless the essence
// read has).
void write_objects(const DumpOptions &options, kiv::MXFReader *reader, ReadOutputs *outputs);

#endif
