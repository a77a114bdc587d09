#ifndef KIV_APPS_CHNA_TEXT_FILE_H_
#define KIV_APPS_CHNA_TEXT_FILE_H_

#include <string>

#include "src/wave/WaveCHNA.h"

namespace kiv {

// Reads the audio identifiers of a CHNA text file: blocks of "track_index", "uid", "track_ref"
// and "pack_ref" properties. The caller owns the result; every failure throws KIVException.
WaveCHNA *parse_chna_text_file(const std::string &filename);

// Writes the chunk's audio identifiers as a CHNA text file, replacing an existing file.
void write_chna_text_file(const std::string &filename, const WaveCHNA *chna);

}  // namespace kiv

#endif
