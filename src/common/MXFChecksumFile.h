#ifndef KIV_MXF_CHECKSUM_FILE_H_
#define KIV_MXF_CHECKSUM_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "src/common/Checksum.h"
#include "mxf/mxf_file.h"

namespace kiv {

// A core file kind over another MXFFile that computes one checksum of the whole underlying file,
// from byte 0 in file order, while it is read or written through the layer. Writes must continue
// exactly where the checksum ends; bytes that reads skip are filled in when forced or finalised.
struct MXFChecksumFile;

// The layer starts at the wrapped file's position with nothing checksummed. A failure throws and
// leaves the wrapped file untouched.
MXFChecksumFile *mxf_checksum_file_open(MXFFile *file, ChecksumType type);

// The layer's own file, used in place of the wrapped one. Closing it closes the wrapped file and
// frees the layer.
MXFFile *mxf_checksum_file_get_file(MXFChecksumFile *checksum_file);

// From now on reads and seeks first bring the checksum up to the position they start from.
void mxf_checksum_file_force_update(MXFChecksumFile *checksum_file);

// Checksums the rest of the file and completes the digest; false when a read or seek failed or
// the digest could not cover the whole file. Later calls return true and do nothing.
bool mxf_checksum_file_final(MXFChecksumFile *checksum_file);

size_t mxf_checksum_file_digest_size(const MXFChecksumFile *checksum_file);
void mxf_checksum_file_digest(const MXFChecksumFile *checksum_file, uint8_t *digest, size_t size);
std::string mxf_checksum_file_digest_str(const MXFChecksumFile *checksum_file);

}  // namespace kiv

#endif
