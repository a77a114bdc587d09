/*
 * Keeps a list of audio identifiers and codes it to and from chunk bytes: a 4-byte header holding
 * two counts, then 40-byte entries. Entries come singly by appending or in bulk by reading, and
 * both paths feed the same look-ups, which cover entries with a non-zero track index. Appending
 * derives the two counts from those look-ups, while reading takes them from the header as stored.
 */
#include "src/wave/WaveCHNA.h"

#include <cstring>

#include "src/common/ByteArray.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"

using namespace kiv;

namespace {

const uint32_t HEADER_SIZE = 4;
const uint32_t ENTRY_SIZE = 40;
const uint32_t MAX_COUNT = 0xFFFF;

std::string get_uid_key(const WaveCHNA::AudioID &audio_id) { return std::string(audio_id.uid, sizeof(audio_id.uid)); }

}  // namespace

WaveCHNA::WaveCHNA() : mNumTracks(0), mNumUIDs(0), mNumUsedEntries(0) {}

void WaveCHNA::IndexAudioID(const AudioID &audio_id) {
  // Unused entries stay out of the look-ups, so several may share one UID and none adds to the
  // counts.
  if (audio_id.track_index == 0) return;
  mUsedUIDs.insert(get_uid_key(audio_id));
  mUsedTrackIndexes.insert(audio_id.track_index);
  mNumUsedEntries++;
}

void WaveCHNA::AppendAudioID(const AudioID &audio_id) {
  if (mUsedUIDs.count(get_uid_key(audio_id))) {
    log_warn("Ignoring audio ID that has a duplicate UID\n");
    return;
  }
  // The counts are 16-bit in the chunk.
  if (audio_id.track_index != 0) KIV_CHECK(mNumUsedEntries < MAX_COUNT);

  mAudioIDs.push_back(audio_id);
  IndexAudioID(audio_id);
  mNumUIDs = (uint16_t)mNumUsedEntries;
  mNumTracks = (uint16_t)mUsedTrackIndexes.size();
}

std::vector<WaveCHNA::AudioID> WaveCHNA::GetAudioIDs(uint16_t track_index) const {
  std::vector<AudioID> audio_ids;
  for (const AudioID &audio_id : mAudioIDs) {
    if (audio_id.track_index == track_index) audio_ids.push_back(audio_id);
  }
  return audio_ids;
}

// Unused entries count too: two entries give 4 + 40 * 2 = 84. The result is always even, so Write
// needs no pad byte.
uint32_t WaveCHNA::GetSize() const { return HEADER_SIZE + ENTRY_SIZE * (uint32_t)mAudioIDs.size(); }

void WaveCHNA::Write(WaveIO *output) {
  output->WriteId(WAVE_CHUNK_ID_chna);
  output->WriteUInt32(GetSize());
  output->WriteUInt16(mNumTracks);
  output->WriteUInt16(mNumUIDs);

  ByteArray entries(ENTRY_SIZE * (uint32_t)mAudioIDs.size());
  uint8_t *entry = entries.GetBytes();
  for (const AudioID &audio_id : mAudioIDs) {
    // Read uses the same offsets. The fields take 2 + 12 + 14 + 11 = 39 bytes and the zero at
    // offset 39 completes the entry.
    entry[0] = (uint8_t)audio_id.track_index;
    entry[1] = (uint8_t)(audio_id.track_index >> 8);
    memcpy(&entry[2], audio_id.uid, sizeof(audio_id.uid));
    memcpy(&entry[14], audio_id.track_ref, sizeof(audio_id.track_ref));
    memcpy(&entry[28], audio_id.pack_ref, sizeof(audio_id.pack_ref));
    entry[39] = 0;
    entry += ENTRY_SIZE;
  }
  output->Write(entries.GetBytes(), ENTRY_SIZE * (uint32_t)mAudioIDs.size());
}

void WaveCHNA::Read(WaveIO *input, uint32_t size) {
  KIV_CHECK(size >= 4);
  mNumTracks = input->ReadUInt16();
  mNumUIDs = input->ReadUInt16();

  // The caller has checked the size against the bytes left in the file.
  uint32_t count = (size - HEADER_SIZE) / ENTRY_SIZE;
  // A remainder shorter than an entry stays unread: size 90 gives (90 - 4) / 40 = 2 entries and 6
  // bytes over.
  ByteArray entries(ENTRY_SIZE * count);
  KIV_CHECK(input->Read(entries.GetBytes(), ENTRY_SIZE * count) == ENTRY_SIZE * count);
  const uint8_t *entry = entries.GetBytes();
  for (uint32_t i = 0; i < count; i++) {
    AudioID audio_id;
    audio_id.track_index = (uint16_t)(entry[0] | (entry[1] << 8));
    memcpy(audio_id.uid, &entry[2], sizeof(audio_id.uid));
    memcpy(audio_id.track_ref, &entry[14], sizeof(audio_id.track_ref));
    memcpy(audio_id.pack_ref, &entry[28], sizeof(audio_id.pack_ref));
    mAudioIDs.push_back(audio_id);
    IndexAudioID(audio_id);
    entry += ENTRY_SIZE;
  }
}
