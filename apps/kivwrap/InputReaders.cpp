#include "apps/kivwrap/InputReaders.h"

#include <sys/stat.h>

#include <cerrno>

#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/essence_parser/AVCIRawEssenceReader.h"
#include "src/essence_parser/D10RawEssenceReader.h"
#include "src/essence_parser/FileEssenceSource.h"
#include "src/essence_parser/FilePatternEssenceSource.h"
#include "src/wave/WaveFileIO.h"

using namespace std;
using namespace kiv;

namespace {

// A KLV-wrapped input starts with a packet: a 16-byte key and a BER length whose long form takes
// at most 8 bytes. An input too short for a key and a length is left to the reads to tell.
bool starts_unlike_klv(EssenceSource *source) {
  uint8_t key_and_length[16 + 1];
  return source->Read(key_and_length, sizeof(key_and_length)) == sizeof(key_and_length) &&
         key_and_length[16] > 0x80 + 8;
}

}  // namespace

EssenceSource *open_essence_source(const RawInput *input) {
  EssenceSource *source;
  if (input->filename) {
    // a directory opens as a stream whose first read fails
    if (check_is_dir(input->filename)) {
      log_error("Failed to open input file '%s' at start offset %lld: %s\n", input->filename,
                (long long)input->file_start_offset, kiv_strerror_words(EISDIR).c_str());
      return nullptr;
    }
    FileEssenceSource *file_source = new FileEssenceSource();
    if (!file_source->Open(input->filename, input->file_start_offset)) {
      log_error("Failed to open input file '%s' at start offset %lld: %s\n", input->filename,
                (long long)input->file_start_offset, kiv_strerror_words(file_source->GetErrno()).c_str());
      delete file_source;
      return nullptr;
    }
    source = file_source;
  } else {
    KIV_ASSERT(input->filename || input->file_pattern);
    FilePatternEssenceSource *pattern_source = new FilePatternEssenceSource(input->fill_pattern_gaps);
    if (!pattern_source->Open(input->file_pattern, input->file_start_offset)) {
      log_error("Failed to open file pattern '%s' at start offset %lld: %s\n", input->file_pattern,
                (long long)input->file_start_offset, kiv_strerror_words(pattern_source->GetErrno()).c_str());
      delete pattern_source;
      return nullptr;
    }
    source = pattern_source;
  }

  if (input->parse_klv) {
    bool unlike = starts_unlike_klv(source);
    if (!source->SeekStart()) {
      log_error("Failed to rewind input '%s' to its start offset %lld: %s\n", input_name(*input),
                (long long)input->file_start_offset, source->GetStrError().c_str());
      delete source;
      return nullptr;
    }
    if (unlike) {
      log_error(
          "Input '%s' does not start with a KLV packet at start offset %lld, as '--klv' says it does: "
          "leave '--klv' out for an input that is not KLV-wrapped\n",
          input_name(*input), (long long)input->file_start_offset);
      delete source;
      return nullptr;
    }
    if (input->klv_track_num != 0)
      source = new KLVEssenceSource(source, input->klv_track_num);
    else
      source = new KLVEssenceSource(source, &input->klv_key);
  }
  return source;
}

bool open_raw_reader(RawInput *input) {
  if (input->raw_reader) {
    input->raw_reader->Reset();
    return true;
  }

  EssenceSource *source = open_essence_source(input);
  if (!source) return false;

  const InputReaderKind READERS[] = {
#define KIV_INPUT_KIND(group, first, last, reader, first_check, detect, samples, parser, limit, data_end_ends_frame, \
                       read_block, frame_start_check, picture, track)                                                \
  reader,
#include "apps/kivwrap/input_kinds.def"
  };
  size_t kind = input_kind_of(*input);
  InputReaderKind reader = kind == NO_INPUT_KIND ? PLAIN_READER : READERS[kind];
  if (reader == AVCI_READER && is_avci_type(input->essence_type)) {
    input->raw_reader = new AVCIRawEssenceReader(source);
  } else if (reader == D10_READER) {
    input->raw_reader = new D10RawEssenceReader(source);
  } else if (reader == ST436_READER && input->parse_klv) {
    // a new reader starts again at the beginning
    delete input->klv_reader;
    input->klv_reader = new KLVEssenceReader((KLVEssenceSource *)source);
    input->klv_source = source;
  } else {
    input->raw_reader = new RawEssenceReader(source);
  }
  if (input->max_length > 0 && input->raw_reader) input->raw_reader->SetMaxReadLength(input->max_length);
  return true;
}

WaveReader *open_wave_reader(RawInput *input) {
  KIV_ASSERT(!input->wave_reader);
  // The reader seeks past the data chunk to the chunks after it and back to the samples, and
  // reads the chunks it passes on later: a stream that only goes forward cannot be read so.
  // Refused before it is opened, where a FIFO would wait for its writer.
  struct stat info;
  if (stat(input->filename, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))) {
    log_error(
        "Wave file '%s' is a pipe or socket, which cannot be read by seeking as a WAVE input is: give a "
        "regular file\n",
        input->filename);
    throw LoggedFailure();
  }
  WaveFileIO *io = WaveFileIO::OpenRead(input->filename);
  string fault;
  WaveReader *reader = WaveReader::Open(io, true, &fault);
  if (!reader) {
    log_error("Failed to parse wave file '%s': %s\n", input->filename, fault.c_str());
    KIV_THROW("Failed to parse wave file '%s': %s", input->filename, fault.c_str());
  }
  return reader;
}
