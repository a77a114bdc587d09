#ifndef KIV_APPS_ZUR_MCA_LABEL_HELPER_H_
#define KIV_APPS_ZUR_MCA_LABEL_HELPER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/apps/MCALabelProperties.h"

namespace kiv {

class ClipWriter;

enum MCALabelType {
  AUDIO_CHANNEL_LABEL = 0,
  SOUNDFIELD_GROUP_LABEL = 1,
  GROUP_OF_SOUNDFIELD_GROUP_LABEL = 2,
};

// A row of the MCA label dictionary.
struct MCALabelEntry {
  MCALabelType type;
  const char *tag_symbol;
  const char *tag_name;
  mxfUL dict_id;
};

// A dictionary row made at run time, holding its own texts.
class GeneratedMCALabelEntry : public MCALabelEntry {
 public:
  GeneratedMCALabelEntry(MCALabelType type, const std::string &tag_symbol, const std::string &tag_name,
                         const mxfUL &dict_id);
  GeneratedMCALabelEntry(const GeneratedMCALabelEntry &) = delete;
  GeneratedMCALabelEntry &operator=(const GeneratedMCALabelEntry &) = delete;

 private:
  std::string mTagSymbol;
  std::string mTagName;
};

// The channel assignment labels of the audio layout names.
#define KIV_AUDIO_LAYOUT(name, constant, ...) extern const mxfUL constant;
#include "src/apps/mca_labels.def"

// Gives the PCM tracks of an OP-1A or RDD 9 clip their MCA labels from a label file: one group
// of lines per track, channel labels grouped into soundfield groups and those into groups of
// soundfield groups, a label given the same id on several tracks shared between them.
// Parsing reports by result after logging; insertion throws KIVException after logging.
class ZurMCALabelHelper {
 public:
  struct LabelLine {
    const MCALabelEntry *label = nullptr;
    std::string id;
    uint32_t channel_index = UINT32_MAX;  // UINT32_MAX: not given
    bool repeat = true;
    std::vector<std::pair<std::string, std::string>> properties;  // (map entry name, value)
    bool chunk_id_set = false;
    mxfRIFFChunkIDType chunk_id = {{0, 0, 0, 0}};

    void Reset() { *this = LabelLine(); }
  };

  struct SoundfieldGroup {
    LabelLine sg_label_line;  // its label is null for channels without a soundfield group line
    std::vector<LabelLine> channel_label_lines;
    std::vector<LabelLine> gos_label_lines;

    void Reset() { *this = SoundfieldGroup(); }
  };

  struct TrackLabels {
    uint32_t track_index = 0;
    std::vector<SoundfieldGroup> soundfield_groups;
  };

 public:
  // The channel assignment label of an audio layout name (exact, case-sensitive); false and
  // the label untouched for any other text.
  static bool ParseAudioLayoutMode(const std::string &mode, mxfUL *label);

 public:
  // index_as11_labels: the label file is of the AS-11 scheme.
  explicit ZurMCALabelHelper(bool index_as11_labels);
  ~ZurMCALabelHelper();
  ZurMCALabelHelper(const ZurMCALabelHelper &) = delete;
  ZurMCALabelHelper &operator=(const ZurMCALabelHelper &) = delete;

  // Without replace, a tag symbol already indexed is logged and gives false.
  bool IndexLabels(const MCALabelEntry *entries, size_t count, bool replace);
  // Takes ownership of the entry when it is indexed.
  bool IndexGeneratedLabel(GeneratedMCALabelEntry *entry, bool replace);

  const MCALabelEntry *Find(const std::string &tag_symbol) const;

  // Replaces the track labels held; false after logging when the file cannot be read or parsed
  // (the groups before a failing one stay).
  bool ParseTrackLabels(const std::string &filename);
  // These throw KIVException with the message alone.
  void ParseTrackLines(const std::vector<std::string> &lines);
  LabelLine ParseLabelLine(const std::string &line);

  void InsertTrackLabels(ClipWriter *clip);

  void ClearTrackLabels();

  const std::vector<TrackLabels *> &GetTrackLabels() const { return mTrackLabels; }

  // The line's properties in order, through the registered functions.
  void SetLabelProperties(klvobj::MCALabelSubDescriptor *descriptor, const LabelLine *line);
  // Throws KIVException naming the first property the descriptor does not hold as the line gives it.
  void CheckPropertiesEqual(klvobj::MCALabelSubDescriptor *descriptor, const LabelLine *line);

 private:
  bool IndexLabel(const MCALabelEntry *entry, bool replace);
  void HandleProperty(const std::string &name, const std::string &value, LabelLine *label_line);
  // A label met again by its id must have the line's dictionary id and properties; the formats
  // take the id, and the second the property message as well.
  void CheckRepeatedLabel(klvobj::MCALabelSubDescriptor *existing, const LabelLine &line,
                          const char *different_label_format, const char *different_property_format);
  static std::string DifferentPropertyMessage(const std::string &map_name);
  // The map entry name of the first property that differs; empty when all agree.
  std::string FindDifferentProperty(klvobj::MCALabelSubDescriptor *descriptor, const LabelLine &line);

  std::map<std::string, const MCALabelEntry *> mLabelIndex;
  std::vector<GeneratedMCALabelEntry *> mGeneratedLabels;
  std::vector<TrackLabels *> mTrackLabels;
  std::map<uint32_t, TrackLabels *> mTrackLabelsByIndex;
  std::map<std::string, MCAPropertySetFunction> mPropertySetFunctions;
  std::map<std::string, MCAPropertyCheckFunction> mPropertyCheckFunctions;
};

}  // namespace kiv

#endif
