#ifndef KIVDUMP_OUTPUT_FILE_MANAGER_H_
#define KIVDUMP_OUTPUT_FILE_MANAGER_H_

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/ByteArray.h"
#include "src/common/PageAlignedBuffer.h"

namespace kiv {
class Frame;
class KIVFileIO;
class MXFTrackInfo;
class MXFWaveChunk;
}  // namespace kiv

// The essence files of the enabled tracks: one file per track, or per channel for
// de-interleaved sound, named after the prefix, the kind letter and a count per kind.
class OutputFileManager {
 public:
  struct FileInfo {
    std::string name;
    FILE *file = nullptr;
    kiv::PageAlignedBuffer buffer;  // the stream's buffer, alive until the stream is closed
  };
  // By child key: the channel index, a resource's stream id, or MAIN_FILE_KEY.
  typedef std::map<uint32_t, FileInfo> TrackFileInfo;
  static const uint32_t MAIN_FILE_KEY = UINT32_MAX;

 public:
  OutputFileManager();
  ~OutputFileManager();

  void SetPrefix(const std::string &prefix) { mPrefix = prefix; }
  void SetSoundDeinterleave(bool enable) { mSoundDeinterleave = enable; }

  // A file that cannot be opened is logged and throws LoggedFailure.
  void AddTrackFile(size_t track_index, const kiv::MXFTrackInfo *info, bool wrap_klv);
  // Both throw std::out_of_range for a missing track or child.
  void GetTrackFile(size_t track_index, FILE **file, std::string *name);
  void GetTrackFile(size_t track_index, uint32_t child, FILE **file, std::string *name);

  // The names of the files opened so far, in track and child order.
  std::vector<std::string> GetFileNames() const;

  // Flushes and closes every file, checked: a failure logs "Failed to write essence to raw file '<name>':
  // <reason>" and throws LoggedFailure.
  void CloseFiles();

  // One frame of the track, per channel when its sound is de-interleaved.
  void WriteFrame(size_t track_index, const kiv::MXFTrackInfo *info, const kiv::Frame *frame, bool wrap_klv);

 private:
  bool IsDeinterleaved(const kiv::MXFTrackInfo *info) const;
  void OpenFile(TrackFileInfo *track_files, uint32_t child, const std::string &name);

  std::string mPrefix;
  bool mSoundDeinterleave;
  std::map<size_t, TrackFileInfo> mTrackFiles;
  std::map<int, uint32_t> mKindCounts;
  kiv::ByteArray mChannelBuffer;
  std::vector<uint8_t *> mChannelOutputs;
};

// Appends one frame, after its key and an 8-byte length when wrapped. A short write is logged
// and throws LoggedFailure.
void write_data(FILE *file, const std::string &name, const uint8_t *data, uint32_t size, bool wrap_klv,
                const mxfUL *key);

// The chunk into the file prefix + "_<chunk id>_<generic stream id>". Throws KIVException.
void write_wave_chunk(kiv::MXFWaveChunk *chunk, const std::string &prefix);
// <prefix>_<chunk id>_<stream id>
std::string wave_chunk_file_name(const kiv::MXFWaveChunk *chunk, const std::string &prefix);
// Closes the file that a chunk was written to, checked, and says so.
void finish_wave_chunk(kiv::KIVFileIO *output, const std::string &name);

#endif
