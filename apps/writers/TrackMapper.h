#ifndef KIV_APPS_WRITERS_TRACK_MAPPER_H_
#define KIV_APPS_WRITERS_TRACK_MAPPER_H_

#include <cstdio>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EssenceType.h"

namespace kiv {

// Groups the channels of the PCM inputs into output tracks: one track per channel ("mono"),
// channel pairs ("stereo"), one track of every channel ("singlemca"), or a definition that names
// input channels by number. Input channels are numbered from 0 over the WAVE_PCM inputs in order.
class TrackMapper {
 public:
  // A silence element ("s<count>") asks for at most this many channels.
  static const uint32_t MAX_SILENCE_CHANNELS = 1024;

  class InputTrackInfo {
   public:
    uint32_t input_index = 0;
    MXFDataDefEnum data_def = MXF_UNKNOWN_DDEF;
    EssenceType essence_type = Unknown;
    uint32_t bits_per_sample = 0;
    uint32_t channel_count = 1;
  };

  class TrackChannelMap {
   public:
    bool have_input = false;  // false for a silence channel
    uint32_t input_index = 0;
    uint32_t input_track_number = 0;  // the position of the input in the list given to the mapper
    uint32_t input_channel_index = 0;
    uint32_t output_channel_index = 0;
  };

  class OutputTrackMap {
   public:
    void Reset();

    EssenceType essence_type = Unknown;
    MXFDataDefEnum data_def = MXF_UNKNOWN_DDEF;
    uint32_t bits_per_sample = 0;
    std::vector<TrackChannelMap> channel_maps;
  };

  enum MapType {
    DEFINITION_MAP = 0,
    MONO_AUDIO_MAP = 1,
    STEREO_AUDIO_MAP = 2,
    SINGLE_MC_AUDIO_MAP = 3,
  };

  class ParsedElement {
   public:
    virtual ~ParsedElement() {}
  };
  class ParsedInput : public ParsedElement {
   public:
    explicit ParsedInput(uint32_t index_) : index(index_) {}
    uint32_t index;
  };
  class ParsedInputRange : public ParsedElement {
   public:
    ParsedInputRange(uint32_t first_, uint32_t last_) : first(first_), last(last_) {}
    uint32_t first;
    uint32_t last;
  };
  class ParsedSilenceChannels : public ParsedElement {
   public:
    explicit ParsedSilenceChannels(uint32_t count_) : count(count_) {}
    uint32_t count;
  };
  class ParsedRemainderRange : public ParsedElement {};

  class ParsedGroup {
   public:
    ParsedGroup() = default;
    ParsedGroup(const ParsedGroup &) = delete;
    ParsedGroup &operator=(const ParsedGroup &) = delete;
    virtual ~ParsedGroup();
    // Throws on a malformed group.
    void Parse(const std::string &group_str);

    bool one_track = true;  // false for an 'm' group: one output track per channel
    std::vector<ParsedElement *> elements;
  };

  class ParsedDefinition {
   public:
    ParsedDefinition() = default;
    ParsedDefinition(const ParsedDefinition &) = delete;
    ParsedDefinition &operator=(const ParsedDefinition &) = delete;
    virtual ~ParsedDefinition();
    // Throws on a malformed definition.
    void Parse(const std::string &def_str);

    std::vector<ParsedGroup *> groups;
  };

 public:
  static bool IsMonoOutputTrackMap(const std::vector<OutputTrackMap> &output_track_maps);
  static void DumpOutputTrackMap(FILE *file, const std::vector<InputTrackInfo> &input_tracks,
                                 const std::vector<OutputTrackMap> &output_track_maps);
  // Logs and returns false when an output PCM track mixes bits per sample.
  static bool CheckCompatibleAudio(const std::vector<InputTrackInfo> &input_tracks,
                                   std::vector<OutputTrackMap> &output_track_maps);

 public:
  TrackMapper();
  ~TrackMapper();
  TrackMapper(const TrackMapper &) = delete;
  TrackMapper &operator=(const TrackMapper &) = delete;

  // "mono", "stereo" and "singlemca" (blanks around them ignored) select a fixed map; anything
  // else is a definition. False when the definition does not parse.
  bool ParseMapDef(const std::string &def);
  void SetMapType(MapType type);
  void ClearDefinition();
  MapType GetMapType() const { return mMapType; }

  // Throws when an output PCM track would mix bits per sample.
  std::vector<OutputTrackMap> MapTracks(const std::vector<InputTrackInfo> &input_tracks,
                                        std::vector<InputTrackInfo> *unused_input_tracks);

 private:
  std::vector<OutputTrackMap> DefinitionMapTracks(const std::vector<InputTrackInfo> &input_tracks,
                                                  std::vector<InputTrackInfo> *unused_input_tracks);
  std::vector<OutputTrackMap> MonoAudioMapTracks(const std::vector<InputTrackInfo> &input_tracks);
  std::vector<OutputTrackMap> StereoAudioMapTracks(const std::vector<InputTrackInfo> &input_tracks);
  std::vector<OutputTrackMap> SingleMCAudioMapTracks(const std::vector<InputTrackInfo> &input_tracks);

 private:
  MapType mMapType;
  ParsedDefinition *mDefinition;
};

}  // namespace kiv

#endif
