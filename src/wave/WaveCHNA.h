#ifndef KIV_WAVE_CHNA_H_
#define KIV_WAVE_CHNA_H_

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "src/wave/WaveIO.h"

namespace kiv {

// The ADM channel allocation chunk: audio identifiers per track.
class WaveCHNA {
 public:
  // The text fields are fixed-width and carry no terminating zero when full.
  struct AudioID {
    uint16_t track_index;  // 1-based; 0 marks an unused entry
    char uid[12];
    char track_ref[14];
    char pack_ref[11];
  };

 public:
  WaveCHNA();

  // Appends the identifier unless an earlier used entry has the same UID, then recounts.
  void AppendAudioID(const AudioID &audio_id);

  std::vector<AudioID> GetAudioIDs(uint16_t track_index) const;
  const std::vector<AudioID> &GetAudioIDs() const { return mAudioIDs; }
  uint16_t GetNumTracks() const { return mNumTracks; }
  uint16_t GetNumUIDs() const { return mNumUIDs; }

  uint32_t GetSize() const;
  void Write(WaveIO *output);
  // Reads a chunk body of the given size (at least 4, checked) from the stream's position.
  void Read(WaveIO *input, uint32_t size);

 private:
  void IndexAudioID(const AudioID &audio_id);

  uint16_t mNumTracks;
  uint16_t mNumUIDs;
  std::vector<AudioID> mAudioIDs;

  // Look-ups over the used entries, so that appending stays cheap for long lists.
  std::set<std::string> mUsedUIDs;
  std::set<uint16_t> mUsedTrackIndexes;
  uint32_t mNumUsedEntries;
};

}  // namespace kiv

#endif
