/*
 * Owns the raw essence files of a run and writes frames into them, with helpers for KLV wrapping
 * and for WAVE chunk files. AddTrackFile opens the files of a track and stores them by track index
 * and then by child key: a channel number, a timed text stream id or MAIN_FILE_KEY. WriteFrame
 * finds them by the same keys, so a track must be added before its frames arrive and the
 * deinterleave setting must not change in between. CloseFiles ends a normal run; the destructor
 * only cleans up. Failed opens and frame writes are logged, then thrown as LoggedFailure.
 */
#include "apps/kivdump/OutputFileManager.h"

#include <cerrno>
#include <memory>

#include "apps/kivdump/CheckedOutput.h"
#include "src/apps/AppUtils.h"
#include "src/common/KIVException.h"
#include "src/common/KIVFileIO.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/essence_parser/SoundConversion.h"
#include "src/frame/Frame.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFWaveChunk.h"
#include "src/wave/WaveChunkIDs.h"

using namespace kiv;
using namespace std;

OutputFileManager::OutputFileManager() : mSoundDeinterleave(false) {}

// Closes what CloseFiles did not reach, as when an exception ends the run, and ignores the
// results. The stdio buffers belong to the map entries, which are destroyed only after this body,
// so they are still there when fclose flushes.
OutputFileManager::~OutputFileManager() {
  for (auto &track : mTrackFiles) {
    for (auto &child : track.second) {
      if (child.second.file) fclose(child.second.file);
    }
  }
}

void OutputFileManager::CloseFiles() {
  for (auto &track : mTrackFiles) {
    for (auto &child : track.second) {
      FILE *file = child.second.file;
      if (!file) continue;
      // Cleared first, so that if finish_output throws, the destructor does not close the same
      // file a second time.
      child.second.file = nullptr;
      finish_output(file, true, "essence", "raw file '" + child.second.name + "'");
    }
  }
}

// With deinterleaving on, stereo PCM is split and mono PCM is not, while a D10 AES3 track is split
// even with one channel. A track that is not sound fails the cast and stays whole.
bool OutputFileManager::IsDeinterleaved(const MXFTrackInfo *info) const {
  const MXFSoundTrackInfo *sound = dynamic_cast<const MXFSoundTrackInfo *>(info);
  if (!sound || !mSoundDeinterleave) return false;
  // an AES3 element is split into PCM however few channels it carries
  if (sound->essence_type == D10_AES3_PCM) return sound->channel_count >= 1;
  return sound->channel_count >= 2 && sound->essence_type != MGA && sound->essence_type != MGA_SADM;
}

void OutputFileManager::OpenFile(TrackFileInfo *track_files, uint32_t child, const string &name) {
  FILE *file = fopen(name.c_str(), "wb");
  if (!file) {
    log_error("Failed to open raw file '%s': %s\n", name.c_str(), kiv_strerror_words(errno).c_str());
    throw LoggedFailure();
  }
  FileInfo &info = (*track_files)[child];
  // Frames arrive a few KB at a time (1920 samples of sound): gather them into larger writes
  // (64 KiB measured fastest here; a buffer past the CPU cache makes the copies slower).
  const size_t buffer_size = 64 * 1024;
  info.buffer = make_page_aligned_buffer(buffer_size);
  // setvbuf must come before any other operation on the stream, and the buffer must outlive it,
  // which is why FileInfo keeps it. If the allocation failed, the stream keeps its default
  // buffering.
  if (info.buffer) setvbuf(file, info.buffer.get(), _IOFBF, buffer_size);
  info.name = name;
  info.file = file;
}

void OutputFileManager::AddTrackFile(size_t track_index, const MXFTrackInfo *info, bool wrap_klv) {
  const char *letter = get_track_letter(info->data_def);
  // Numbers run per data kind in the order tracks are added, not by track index: the second sound
  // track added gets 1 wherever it stands in the file.
  uint32_t count = mKindCounts[info->data_def];
  const char *suffix = wrap_klv ? ".klv" : ".raw";
  TrackFileInfo &track_files = mTrackFiles[track_index];
  char buffer[64];

  if (IsDeinterleaved(info)) {
    const MXFSoundTrackInfo *sound = dynamic_cast<const MXFSoundTrackInfo *>(info);
    // The channel number is also the child key that WriteFrame looks up. With prefix "out", letter
    // "a" and count 0, a stereo track gives out_a0_0.raw and out_a0_1.raw.
    for (uint32_t c = 0; c < sound->channel_count; c++) {
      snprintf(buffer, sizeof(buffer), "_%s%u_%u%s", letter, count, c, suffix);
      OpenFile(&track_files, c, mPrefix + buffer);
    }
  } else if (info->essence_type == Timed_Text) {
    // The document goes into the main file after reading; resources each into their own.
    snprintf(buffer, sizeof(buffer), "_%s%u.xml", letter, count);
    OpenFile(&track_files, MAIN_FILE_KEY, mPrefix + buffer);
    const MXFDataTrackInfo *data = dynamic_cast<const MXFDataTrackInfo *>(info);
    if (data && data->timed_text_manifest) {
      for (const TimedTextAncillaryResource &resource : data->timed_text_manifest->ancillary_resources) {
        // A stream listed twice is one file; the main file's key cannot name a resource too.
        if (track_files.count(resource.stream_id)) {
          if (resource.stream_id == MAIN_FILE_KEY)
            log_warn("Ignoring timed text ancillary resource with stream id %u\n", resource.stream_id);
          continue;
        }
        snprintf(buffer, sizeof(buffer), "_%s%u_%u.raw", letter, count, resource.stream_id);
        OpenFile(&track_files, resource.stream_id, mPrefix + buffer);
      }
    }
  } else {
    snprintf(buffer, sizeof(buffer), "_%s%u%s", letter, count, suffix);
    OpenFile(&track_files, MAIN_FILE_KEY, mPrefix + buffer);
  }
  // Raised once per track, so that all files of one track share its number.
  mKindCounts[info->data_def] = count + 1;
}

void OutputFileManager::GetTrackFile(size_t track_index, FILE **file, string *name) {
  GetTrackFile(track_index, MAIN_FILE_KEY, file, name);
}

void OutputFileManager::GetTrackFile(size_t track_index, uint32_t child, FILE **file, string *name) {
  // at() throws for a track or child that was never added, where operator[] would insert an entry
  // without a file.
  const FileInfo &info = mTrackFiles.at(track_index).at(child);
  *file = info.file;
  *name = info.name;
}

vector<string> OutputFileManager::GetFileNames() const {
  vector<string> names;
  for (const auto &track : mTrackFiles) {
    for (const auto &child : track.second) names.push_back(child.second.name);
  }
  return names;
}

void OutputFileManager::WriteFrame(size_t track_index, const MXFTrackInfo *info, const Frame *frame, bool wrap_klv) {
  if (info->essence_type == Timed_Text) return;

  FILE *file;
  string name;
  if (!IsDeinterleaved(info)) {
    GetTrackFile(track_index, &file, &name);
    write_data(file, name, frame->GetBytes(), frame->GetSize(), wrap_klv, &frame->element_key);
    return;
  }

  const MXFSoundTrackInfo *sound = dynamic_cast<const MXFSoundTrackInfo *>(info);
  mChannelBuffer.Allocate(frame->GetSize());
  bool is_aes3 = sound->essence_type == D10_AES3_PCM;
  // interleaved PCM is split in one pass, channel c to the c-th slice of the buffer
  uint32_t slice_size = sound->channel_count > 0 ? frame->GetSize() / sound->channel_count : 0;
  if (!is_aes3 && sound->channel_count > 0) {
    mChannelOutputs.resize(sound->channel_count);
    for (uint32_t c = 0; c < sound->channel_count; c++) mChannelOutputs[c] = mChannelBuffer.GetBytes() + c * slice_size;
    deinterleave_all_channels(frame->GetBytes(), frame->GetSize(), sound->bits_per_sample,
                              (uint16_t)sound->channel_count, mChannelOutputs.data(), slice_size);
  }
  for (uint32_t c = 0; c < sound->channel_count; c++) {
    const uint8_t *channel_data = mChannelBuffer.GetBytes();
    uint32_t channel_size;
    if (is_aes3) {
      // Each pass puts its channel at the start of the same buffer, over the one before, so a
      // channel must be written out before the next is converted.
      convert_aes3_to_pcm(frame->GetBytes(), frame->GetSize(), false, sound->bits_per_sample, (uint8_t)c,
                          mChannelBuffer.GetBytes(), mChannelBuffer.GetAllocatedSize());
      // block_align spans one sample of every channel, so the division gives the bytes per sample:
      // 24 / 8 = 3, and 1920 samples make 5760 bytes.
      channel_size = (sound->block_align / sound->channel_count) *
                     (uint32_t)get_aes3_sample_count(frame->GetBytes(), frame->GetSize());
    } else {
      channel_data = mChannelOutputs[c];
      channel_size = slice_size;
    }
    GetTrackFile(track_index, c, &file, &name);
    // When wrapping, each channel becomes a KLV packet of its own, with the source element's key
    // and the length of that channel's data.
    write_data(file, name, channel_data, channel_size, wrap_klv, &frame->element_key);
  }
}

static void checked_write(FILE *file, const string &name, const void *data, size_t size) {
  // The data may only reach the stdio buffer here, so a full disk can show up at a later write or
  // at the close.
  if (fwrite(data, 1, size, file) != size) {
    log_error("Failed to write to raw file '%s': %s\n", name.c_str(), kiv_strerror_words(errno).c_str());
    throw LoggedFailure();
  }
}

void write_data(FILE *file, const string &name, const uint8_t *data, uint32_t size, bool wrap_klv, const mxfUL *key) {
  // Wrapping puts 24 bytes before the data, a 16-byte key and an 8-byte length. A size of 76800
  // (0x12C00) is stored as 87 00 00 00 00 01 2C 00.
  if (wrap_klv) {
    // BER long form with seven length bytes: the size fits the last four.
    uint8_t length[8] = {0x87,         0, 0, 0, (uint8_t)(size >> 24), (uint8_t)(size >> 16), (uint8_t)(size >> 8),
                         (uint8_t)size};
    checked_write(file, name, key, 16);
    checked_write(file, name, length, sizeof(length));
  }
  checked_write(file, name, data, size);
}

string wave_chunk_file_name(const MXFWaveChunk *chunk, const string &prefix) {
  char suffix[32];
  // The stream id keeps chunks of the same kind apart: prefix "out", id string "axml" and stream 5
  // give out_axml_5.
  snprintf(suffix, sizeof(suffix), "_%u", chunk->GetStreamId());
  return prefix + "_" + get_wave_chunk_id_str(chunk->Id()) + suffix;
}

void write_wave_chunk(MXFWaveChunk *chunk, const string &prefix) {
  string name = wave_chunk_file_name(chunk, prefix);
  unique_ptr<KIVFileIO> output(KIVFileIO::OpenNew(name));
  try {
    output->Write(chunk);
  } catch (...) {
    // The incomplete file is left in place, and the exception goes on unchanged to the caller.
    log_warn("Wave chunk output '%s' is partial\n", name.c_str());
    throw;
  }
  finish_wave_chunk(output.get(), name);
}

void finish_wave_chunk(KIVFileIO *output, const string &name) {
  // Buffered data can still fail to be written at the close, so success is logged only after it.
  if (!output->Close()) fail_output("wave chunk", "'" + name + "'", errno);
  log_info("Extracted wave chunk to '%s'\n", name.c_str());
}
