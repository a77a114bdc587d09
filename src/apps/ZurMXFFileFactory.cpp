/*
 * Opens MXF files for reading and writing and wraps each in the layers asked for, ending in a
 * klvobj::File handed to the caller. On input, checksum layers sit directly on the source and the
 * interleaver goes outside them. The settings are read at each open, so they must be made
 * beforehand. An input opened with checksum types adds a record, and the digest methods find it by
 * its position among such inputs, in order of opening.
 */
#include "src/apps/ZurMXFFileFactory.h"

#include "mxf/mxf_file.h"
#include "objects/File.h"
#include "src/common/KIVException.h"
#include "src/common/MXFHTTPFile.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

ZurMXFFileFactory::ZurMXFFileFactory()
    : mInputFlags(0), mRWInterleaver(nullptr), mHTTPMinReadSize(1048576), mHTTPEnableSeek(true) {}

ZurMXFFileFactory::~ZurMXFFileFactory() { mxf_free_rw_intl(&mRWInterleaver); }

// The result is 2 MiB up to that size and twice the size above it: 1048576 gives 2097152, and
// 3145728 gives 6291456.
uint32_t ZurMXFFileFactory::GetRWInterleaveCacheSize(uint32_t rw_interleave_size) {
  return rw_interleave_size <= 2097152 ? 2097152 : 2 * rw_interleave_size;
}

// Takes over mxf_file and closes it when a step fails. The variable moves on to the interleaved
// file only after that layer has opened, so the handler closes the outermost layer that exists.
klvobj::File *ZurMXFFileFactory::OpenWriter(MXFFile *mxf_file) {
  try {
    if (mRWInterleaver) {
      MXFFile *intl_mxf_file = nullptr;
      KIV_CHECK(mxf_rw_intl_open(mRWInterleaver, mxf_file, 1, &intl_mxf_file));
      mxf_file = intl_mxf_file;
    }
    return new klvobj::File(mxf_file);
  } catch (...) {
    mxf_file_close(&mxf_file);
    throw;
  }
}

void ZurMXFFileFactory::SetRWInterleave(uint32_t rw_interleave_size) {
  mxf_free_rw_intl(&mRWInterleaver);
  // This must precede the cache size calculation, which doubles the value: the largest size
  // accepted, 2147483646, gives 4294967292 and still fits 32 bits.
  KIV_CHECK(rw_interleave_size < UINT32_MAX / 2);
  uint32_t cache_size = GetRWInterleaveCacheSize(rw_interleave_size);
  KIV_CHECK(mxf_create_rw_intl(rw_interleave_size, cache_size, &mRWInterleaver));
}

klvobj::File *ZurMXFFileFactory::OpenNew(string filename) {
  if (mxf_http_is_url(filename)) KIV_THROW("HTTP file access is not supported for writing new files");
  MXFFile *mxf_file = nullptr;
  KIV_CHECK(mxf_disk_file_open_new(filename.c_str(), &mxf_file));
  return OpenWriter(mxf_file);
}

klvobj::File *ZurMXFFileFactory::OpenModify(string filename) {
  if (mxf_http_is_url(filename)) KIV_THROW("HTTP file access is not supported for updating files");
  MXFFile *mxf_file = nullptr;
  KIV_CHECK(mxf_disk_file_open_modify(filename.c_str(), &mxf_file));
  return OpenWriter(mxf_file);
}

klvobj::File *ZurMXFFileFactory::OpenRead(string filename) {
  MXFFile *mxf_file = nullptr;
  // Remembered so that a failed open can remove a record it has already added, which keeps the
  // file indexes in step with the successful opens.
  size_t num_entries = mInputChecksumFiles.size();
  try {
    // An empty name selects standard input, which has no path to resolve and so gets a fixed URI
    // in its record.
    if (filename.empty()) {
      KIV_CHECK(mxf_stdin_wrap_read(&mxf_file));
    } else if (mxf_http_is_url(filename)) {
      mxf_file = mxf_http_file_open_read(filename, mHTTPMinReadSize, !mHTTPEnableSeek);
    } else {
      KIV_CHECK(mxf_disk_file_open_read(filename.c_str(), &mxf_file));
    }

    if (!mInputChecksumTypes.empty()) {
      InputChecksumFile entry;
      entry.filename = filename;
      if (filename.empty()) {
        entry.abs_uri.Parse("stdin:");
      } else {
        URI abs_uri;
        KIV_CHECK(abs_uri.ParseFilename(filename));
        // A relative name is resolved against the current directory at the time of opening, so a
        // later change of directory does not alter the recorded URI.
        if (abs_uri.IsRelative()) {
          URI base_uri;
          KIV_CHECK(base_uri.ParseDirectory(get_cwd()));
          abs_uri.MakeAbsolute(base_uri);
        }
        entry.abs_uri = abs_uri;
      }
      // Each layer wraps the one before: types A and B give B over A over the source. mxf_file
      // follows the outermost layer, so a later failure closes the chain from there.
      for (ChecksumType type : mInputChecksumTypes) {
        MXFChecksumFile *checksum_file = mxf_checksum_file_open(mxf_file, type);
        entry.checksum_files.emplace_back(type, checksum_file);
        mxf_file = mxf_checksum_file_get_file(checksum_file);
      }
      mInputChecksumFiles.push_back(entry);
    }

    if (mRWInterleaver) {
      MXFFile *intl_mxf_file = nullptr;
      KIV_CHECK(mxf_rw_intl_open(mRWInterleaver, mxf_file, 0, &intl_mxf_file));
      mxf_file = intl_mxf_file;
    }

    return new klvobj::File(mxf_file);
  } catch (...) {
    // The layers of a failed open close with its file chain.
    mInputChecksumFiles.resize(num_entries);
    mxf_file_close(&mxf_file);
    throw;
  }
}

void ZurMXFFileFactory::ForceInputChecksumUpdate() {
  for (InputChecksumFile &entry : mInputChecksumFiles) {
    // Layers are recorded from the inside out, so the last is the outermost.
    if (!entry.checksum_files.empty()) mxf_checksum_file_force_update(entry.checksum_files.back().second);
  }
}

void ZurMXFFileFactory::FinalizeInputChecksum() {
  for (size_t i = 0; i < mInputChecksumFiles.size(); i++) {
    for (size_t j = 0; j < mInputChecksumFiles[i].checksum_files.size(); j++)
      KIV_CHECK(mxf_checksum_file_final(mInputChecksumFiles[i].checksum_files[j].second));
  }
}

string ZurMXFFileFactory::GetInputChecksumFilename(size_t file_index) const {
  KIV_ASSERT(file_index < mInputChecksumFiles.size());
  return mInputChecksumFiles[file_index].filename;
}

URI ZurMXFFileFactory::GetInputChecksumAbsURI(size_t file_index) const {
  KIV_ASSERT(file_index < mInputChecksumFiles.size());
  return mInputChecksumFiles[file_index].abs_uri;
}

vector<ChecksumType> ZurMXFFileFactory::GetInputChecksumTypes(size_t file_index) const {
  KIV_ASSERT(file_index < mInputChecksumFiles.size());
  vector<ChecksumType> types;
  for (const auto &layer : mInputChecksumFiles[file_index].checksum_files) types.push_back(layer.first);
  return types;
}

// The type must be one the input was opened with; a type or file index without a record fails an
// assertion.
MXFChecksumFile *ZurMXFFileFactory::GetChecksumFile(size_t file_index, ChecksumType type) const {
  KIV_ASSERT(file_index < mInputChecksumFiles.size());
  MXFChecksumFile *checksum_file = nullptr;
  for (const auto &layer : mInputChecksumFiles[file_index].checksum_files) {
    if (layer.first == type) {
      checksum_file = layer.second;
      break;
    }
  }
  KIV_ASSERT(checksum_file);
  return checksum_file;
}

size_t ZurMXFFileFactory::GetInputChecksumDigestSize(size_t file_index, ChecksumType type) const {
  return mxf_checksum_file_digest_size(GetChecksumFile(file_index, type));
}

void ZurMXFFileFactory::GetInputChecksumDigest(size_t file_index, ChecksumType type, uint8_t *digest,
                                               size_t size) const {
  mxf_checksum_file_digest(GetChecksumFile(file_index, type), digest, size);
}

string ZurMXFFileFactory::GetInputChecksumDigestString(size_t file_index, ChecksumType type) const {
  return mxf_checksum_file_digest_str(GetChecksumFile(file_index, type));
}
