#include "src/apps/CHNATextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "src/apps/PropertyFileParser.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

namespace {

// The leading decimal number of the text; false when there is none or it does not fit the
// 16-bit track index, so that a large index is refused rather than wrapped onto another track.
bool parse_track_index(const string &text, uint16_t *track_index) {
  const char *p = text.c_str();
  if (*p == '+') p++;
  if (*p < '0' || *p > '9') return false;
  uint32_t number = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    number = number * 10 + (uint32_t)(*p - '0');
    if (number > 0xffff) return false;
  }
  *track_index = (uint16_t)number;
  return true;
}

// Cut to the field's width or padded with zero bytes.
void set_text_field(char *field, size_t field_size, const string &value) {
  memset(field, 0, field_size);
  memcpy(field, value.data(), value.size() < field_size ? value.size() : field_size);
}

// The field up to its first zero byte.
string get_text_field(const char *field, size_t field_size) {
  size_t len = 0;
  while (len < field_size && field[len]) len++;
  return string(field, len);
}

}  // namespace

WaveCHNA *kiv::parse_chna_text_file(const string &filename) {
  PropertyFileParser parser;
  if (!parser.Open(filename)) KIV_THROW("Failed to open chna text file '%s'", filename.c_str());

  unique_ptr<WaveCHNA> chna(new WaveCHNA());
  WaveCHNA::AudioID audio_id;
  bool have_audio_id = false;
  string name;
  string value;
  while (parser.ParseNext(&name, &value)) {
    if (name == "track_index") {
      uint16_t track_index;
      if (!parse_track_index(value, &track_index)) KIV_THROW("Failed to parse chna track_index");
      if (have_audio_id) chna->AppendAudioID(audio_id);
      memset(&audio_id, 0, sizeof(audio_id));
      audio_id.track_index = track_index;
      have_audio_id = true;
    } else if (name == "uid" || name == "track_ref" || name == "pack_ref") {
      if (!have_audio_id) KIV_THROW("Missing chna track_index to start audio ID");
      if (audio_id.track_index == 0) continue;
      if (name == "uid")
        set_text_field(audio_id.uid, sizeof(audio_id.uid), value);
      else if (name == "track_ref")
        set_text_field(audio_id.track_ref, sizeof(audio_id.track_ref), value);
      else
        set_text_field(audio_id.pack_ref, sizeof(audio_id.pack_ref), value);
    } else {
      log_warn("Ignoring unknown property '%s' in chna text file\n", name.c_str());
    }
  }
  // The parser has printed the malformed line; the identifiers read before it are not the file.
  if (parser.HaveError()) KIV_THROW("Failed to parse chna text file '%s'", filename.c_str());
  if (have_audio_id) chna->AppendAudioID(audio_id);

  bool have_used = false;
  for (const WaveCHNA::AudioID &id : chna->GetAudioIDs()) {
    if (id.track_index != 0) {
      have_used = true;
      break;
    }
  }
  if (!have_used) KIV_THROW("No audio IDs parsed");

  return chna.release();
}

void kiv::write_chna_text_file(const string &filename, const WaveCHNA *chna) {
  FILE *file = fopen(filename.c_str(), "wb");
  if (!file) {
    KIV_THROW("Failed to open chna text file '%s' for writing: %s", filename.c_str(), kiv_strerror(errno).c_str());
  }

  string text;
  const vector<WaveCHNA::AudioID> &audio_ids = chna->GetAudioIDs();
  for (size_t i = 0; i < audio_ids.size(); i++) {
    const WaveCHNA::AudioID &id = audio_ids[i];
    if (i > 0) text += "\n";
    text += "track_index: " + to_string(id.track_index) + "\n";
    if (id.track_index == 0) continue;
    if (id.uid[0]) text += "uid: " + get_text_field(id.uid, sizeof(id.uid)) + "\n";
    if (id.track_ref[0]) text += "track_ref: " + get_text_field(id.track_ref, sizeof(id.track_ref)) + "\n";
    if (id.pack_ref[0]) text += "pack_ref: " + get_text_field(id.pack_ref, sizeof(id.pack_ref)) + "\n";
  }

  bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
  int write_errno = errno;
  if (fclose(file) != 0 && written) {
    written = false;
    write_errno = errno;
  }
  if (!written) {
    KIV_THROW("Failed to write chna text file '%s': %s", filename.c_str(), kiv_strerror_words(write_errno).c_str());
  }
}
