/*
 * Turns a text file of audio label lines into label descriptors on a clip's PCM tracks. The
 * constructor fills an index from tag symbol to dictionary entry, and a label must be in it before
 * a line naming it is parsed. Parsing builds a list of soundfield groups for each track without
 * needing a clip; insertion then walks those lists, adds descriptors and links them by id. Parsed
 * lines hold pointers to the indexed entries, so entries supplied by a caller must outlive them.
 */
#include "src/apps/ZurMCALabelHelper.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

#include "mxf/mxf_utils.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/clip_writer/ClipWriter.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"

using namespace std;

namespace kiv {

// The header's extern declaration has to be seen before this, because a const at namespace scope
// would otherwise be local to this file.
#define KIV_AUDIO_LAYOUT(name, constant, ...) const mxfUL constant = {__VA_ARGS__};
#include "src/apps/mca_labels.def"

namespace {

enum MCALabelTable {
  DC_TABLE,
  IMF_TABLE,
  AS11_TABLE,
  AS11_OVERRIDE_TABLE,
  ADM_TABLE,
};

// The dictionary rows and, beside them, the table of each; a table's rows stand together.
const MCALabelEntry DICTIONARY[] = {
#define KIV_MCA_LABEL(table, type, tag_symbol, tag_name, ...) {type, tag_symbol, tag_name, {__VA_ARGS__}},
#include "src/apps/mca_labels.def"
};
// Expands the same rows in the same order as DICTIONARY, so index i means the same row in both
// arrays.
const MCALabelTable DICTIONARY_TABLES[] = {
#define KIV_MCA_LABEL(table, type, tag_symbol, tag_name, ...) table##_TABLE,
#include "src/apps/mca_labels.def"
};
const size_t DICTIONARY_SIZE = sizeof(DICTIONARY) / sizeof(DICTIONARY[0]);

struct LabelCopy {
  MCALabelTable table;
  MCALabelTable source_table;
  const char *tag_symbol;
};
const LabelCopy LABEL_COPIES[] = {
#define KIV_MCA_LABEL_COPY(table, source_table, tag_symbol) {table##_TABLE, source_table##_TABLE, tag_symbol},
#include "src/apps/mca_labels.def"
};

struct AudioLayout {
  const char *name;
  const mxfUL *label;
};
const AudioLayout AUDIO_LAYOUTS[] = {
#define KIV_AUDIO_LAYOUT(name, constant, ...) {name, &constant},
#include "src/apps/mca_labels.def"
};

// The rows of a table, in table order: its own rows, then those it copies from another.
vector<const MCALabelEntry *> table_rows(MCALabelTable table) {
  vector<const MCALabelEntry *> rows;
  for (size_t i = 0; i < DICTIONARY_SIZE; i++) {
    if (DICTIONARY_TABLES[i] == table) rows.push_back(&DICTIONARY[i]);
  }
  // Copied rows come last, so under replacement they win over the table's own rows of the same
  // symbol. A copy can also bring back an earlier row: if tables A, B and C are indexed in turn, A
  // and B both define x and C copies x from A, the index ends with A's row.
  for (const LabelCopy &copy : LABEL_COPIES) {
    if (copy.table != table) continue;
    for (size_t i = 0; i < DICTIONARY_SIZE; i++) {
      if (DICTIONARY_TABLES[i] == copy.source_table && strcmp(DICTIONARY[i].tag_symbol, copy.tag_symbol) == 0)
        rows.push_back(&DICTIONARY[i]);
    }
  }
  return rows;
}

// A "%u" number at the start of the text (blanks before it, anything after it ignored) that
// fits 32 bits; a minus sign, which the formatted conversion would wrap, is refused.
bool parse_leading_uint32(const string &text, uint32_t *value) {
  const char *p = text.c_str();
  while (isspace((unsigned char)*p)) p++;
  if (*p == '+') p++;
  if (!isdigit((unsigned char)*p)) return false;
  // The limit is tested after each digit, so before a step the result is at most 4294967295 and
  // the next step cannot wrap 64 bits. For the text 4294967296 the last digit takes 429496729 to
  // 4294967296, which is refused with the caller's value untouched.
  uint64_t result = 0;
  for (; isdigit((unsigned char)*p); p++) {
    result = result * 10 + (uint64_t)(*p - '0');
    if (result > UINT32_MAX) return false;
  }
  *value = (uint32_t)result;
  return true;
}

void set_dictionary_items(klvobj::MCALabelSubDescriptor *descriptor, const MCALabelEntry *entry) {
  descriptor->setMCALabelDictionaryID(entry->dict_id);
  descriptor->setMCATagSymbol(entry->tag_symbol);
  if (entry->tag_name && entry->tag_name[0]) descriptor->setMCATagName(entry->tag_name);
}

// A clip track may lack one of the two track kinds; dynamic_cast turns a null pointer into null,
// so both can be asked in turn.
bool is_pcm_track(const ClipWriterTrack *track) {
  return dynamic_cast<OP1APCMTrack *>(track->GetOP1ATrack()) || dynamic_cast<RDD9PCMTrack *>(track->GetRDD9Track());
}

}  // namespace

// The base part is built before the string members, so its text pointers start as null and are set
// in the body, once the strings exist. They point into this object itself, so a plain copy would
// refer to the other object's texts.
GeneratedMCALabelEntry::GeneratedMCALabelEntry(MCALabelType type_in, const string &tag_symbol_in,
                                               const string &tag_name_in, const mxfUL &dict_id_in)
    : MCALabelEntry{type_in, nullptr, nullptr, dict_id_in}, mTagSymbol(tag_symbol_in), mTagName(tag_name_in) {
  tag_symbol = mTagSymbol.c_str();
  tag_name = mTagName.c_str();
}

bool ZurMCALabelHelper::ParseAudioLayoutMode(const string &mode, mxfUL *label) {
  for (const AudioLayout &layout : AUDIO_LAYOUTS) {
    if (mode == layout.name) {
      *label = *layout.label;
      return true;
    }
  }
  return false;
}

// Indexes the tables in a fixed order with replacement on, so a tag symbol found in several tables
// ends with the row indexed last. The override table can replace rows of the three before it, the
// ADM table comes after it, and the numbered labels come last of all.
ZurMCALabelHelper::ZurMCALabelHelper(bool index_as11_labels) {
  const MCALabelTable tables[] = {DC_TABLE, IMF_TABLE, AS11_TABLE, AS11_OVERRIDE_TABLE, ADM_TABLE};
  for (MCALabelTable table : tables) {
    if (table == AS11_OVERRIDE_TABLE && !index_as11_labels) continue;
    for (const MCALabelEntry *entry : table_rows(table)) IndexLabel(entry, true);
  }

// Makes one entry for each number from first to last, both included. The dictionary id is the
// given bytes with the one at byte_index replaced: a range of 1 to 3 gives three ids that differ
// in that byte alone. The number is cast to eight bits, so last must not exceed 255. The entry
// copies the two local texts, and as replacement is on, indexing does not refuse it and
// mGeneratedLabels takes it over.
#define KIV_MCA_NUMBERED_LABELS(type, tag_symbol_format, tag_name_format, first, last, byte_index, ...) \
  for (int n = first; n <= last; n++) {                                                                 \
    mxfUL dict_id = {__VA_ARGS__};                                                                      \
    ((uint8_t *)&dict_id)[byte_index] = (uint8_t)n;                                                     \
    char tag_symbol[32];                                                                                \
    char tag_name[64];                                                                                  \
    snprintf(tag_symbol, sizeof(tag_symbol), tag_symbol_format, n);                                     \
    snprintf(tag_name, sizeof(tag_name), tag_name_format, n);                                           \
    IndexGeneratedLabel(new GeneratedMCALabelEntry(type, tag_symbol, tag_name, dict_id), true);         \
  }
#include "src/apps/mca_labels.def"

  // HandleProperty looks names up in lower case without underscores, so a map entry name in
  // another form could not be reached from a label file. Both maps get the same keys, so a name
  // accepted from the first is also in the second.
  for (size_t i = 0; i < MCA_PROPERTY_MAP_SIZE; i++) {
    mPropertySetFunctions[MCAPropertyMap[i].name] = MCAPropertyMap[i].set_function;
    mPropertyCheckFunctions[MCAPropertyMap[i].name] = MCAPropertyMap[i].check_function;
  }
}

ZurMCALabelHelper::~ZurMCALabelHelper() {
  ClearTrackLabels();
  // Deleting through this list and not through the index also frees entries that were replaced
  // there, and leaves the static dictionary rows alone.
  for (GeneratedMCALabelEntry *entry : mGeneratedLabels) delete entry;
}

// Stops at the first refused entry, with those before it still indexed. Pointers are stored, not
// rows, so the array must outlive the use of the index.
bool ZurMCALabelHelper::IndexLabels(const MCALabelEntry *entries, size_t count, bool replace) {
  for (size_t i = 0; i < count; i++) {
    if (!IndexLabel(&entries[i], replace)) return false;
  }
  return true;
}

// On false the caller still owns the entry. One that is replaced later stays in the list, since
// parsed lines may still point to it.
bool ZurMCALabelHelper::IndexGeneratedLabel(GeneratedMCALabelEntry *entry, bool replace) {
  if (!IndexLabel(entry, replace)) return false;
  mGeneratedLabels.push_back(entry);
  return true;
}

bool ZurMCALabelHelper::IndexLabel(const MCALabelEntry *entry, bool replace) {
  auto result = mLabelIndex.insert(make_pair(string(entry->tag_symbol), entry));
  if (!result.second) {
    if (!replace) {
      log_error("Duplicate audio label entry tag symbol '%s'\n", entry->tag_symbol);
      return false;
    }
    result.first->second = entry;
  }
  return true;
}

const MCALabelEntry *ZurMCALabelHelper::Find(const string &tag_symbol) const {
  auto it = mLabelIndex.find(tag_symbol);
  return it == mLabelIndex.end() ? nullptr : it->second;
}

// Collects lines until a blank line or the end of the file closes the group, then hands the group
// to ParseTrackLines. The old labels are dropped first, so they are gone even when the file does
// not open.
bool ZurMCALabelHelper::ParseTrackLabels(const string &filename) {
  ClearTrackLabels();

  // a folder opens as a stream that reads nothing
  ifstream file(filename.c_str());
  if (!file.is_open() || check_is_dir(filename)) {
    log_error("Failed to open track labels file\n");
    return false;
  }

  vector<string> lines;
  int line_count = 0;
  int group_end = 0;
  try {
    string line;
    while (getline(file, line)) {
      line_count++;
      // A line whose text before its last '#' is blank is a comment and leaves the group as it is.
      size_t last_hash = line.rfind('#');
      if (last_hash != string::npos && trim_string(line.substr(0, last_hash)).empty()) continue;

      string trimmed = trim_string(line);
      if (trimmed.empty()) {
        if (!lines.empty()) {
          group_end = line_count - 1;
          ParseTrackLines(lines);
          lines.clear();
        }
        continue;
      }
      lines.push_back(trimmed);
    }
    if (!lines.empty()) {
      group_end = line_count;
      ParseTrackLines(lines);
    }
  } catch (const KIVException &ex) {
    log_error("%s\n", ex.what());
    log_error("Failed to parse track labels, in label group ending at line %d\n", group_end);
    return false;
  } catch (...) {
    log_error("Failed to parse track labels, in label group ending at line %d\n", group_end);
    return false;
  }
  return true;
}

// The first line gives the track index; the rest run from the bottom up: channels, the soundfield
// group line that closes them, then lines for groups of soundfield groups. With channels A, B and
// C, the lines A, B, S, G, C, T give two groups: S with A and B, under G, and T with C and nothing
// above. The track is stored after its last line has parsed, so a bad line leaves the earlier
// tracks as they were.
void ZurMCALabelHelper::ParseTrackLines(const vector<string> &lines) {
  KIV_ASSERT(!lines.empty());

  uint32_t track_index;
  if (!parse_leading_uint32(lines[0], &track_index))
    throw KIVException("Failed to parse audio track index from '%s'", lines[0].c_str());
  if (mTrackLabelsByIndex.count(track_index)) throw KIVException("Duplicate audio track index %u", track_index);

  unique_ptr<TrackLabels> track_labels(new TrackLabels());
  track_labels->track_index = track_index;
  SoundfieldGroup current;
  vector<SoundfieldGroup> pending;  // closed by a soundfield group line since the last channel line
  for (size_t i = 1; i < lines.size(); i++) {
    LabelLine label_line = ParseLabelLine(lines[i]);
    switch (label_line.label->type) {
      case AUDIO_CHANNEL_LABEL:
        // A channel line starts the next group, so the pending ones can take no more lines and
        // move to the result.
        track_labels->soundfield_groups.insert(track_labels->soundfield_groups.end(), pending.begin(), pending.end());
        pending.clear();
        current.channel_label_lines.push_back(label_line);
        break;
      case SOUNDFIELD_GROUP_LABEL:
        // an ADM soundfield group (one with a chunk id) may have no channels of its own
        if (!label_line.chunk_id_set) {
          if (current.channel_label_lines.empty())
            throw KIVException("No channels in non-ADM soundfield group. Missing 'chunk_id'?");
          if (!pending.empty())
            throw KIVException("Multiple soundfield group labels with non-ADM soundfield group. Missing 'chunk_id'?");
        }
        current.sg_label_line = label_line;
        pending.push_back(current);
        current.Reset();
        break;
      case GROUP_OF_SOUNDFIELD_GROUP_LABEL:
        if (pending.empty()) throw KIVException("No soundfield group label before group of soundfield groups label");
        // One line covers all pending groups, so ADM groups S1 and S2 followed by G both get G.
        for (SoundfieldGroup &group : pending) group.gos_label_lines.push_back(label_line);
        break;
    }
  }
  // Channels after the last soundfield group line form a group with a null label;
  // InsertTrackLabels adds them without a soundfield group link.
  if (!current.channel_label_lines.empty()) pending.push_back(current);
  track_labels->soundfield_groups.insert(track_labels->soundfield_groups.end(), pending.begin(), pending.end());

  mTrackLabels.push_back(track_labels.get());
  mTrackLabelsByIndex[track_index] = track_labels.release();
}

// Scans character by character through the label name and the name=value pairs after it. If X is
// an indexed symbol, the line X, chan=0, title='a, b' # note gives label X, channel index 0 and a
// title of a, b: the quotes protect the comma, and the text from # on is dropped. A returned line
// has a non-null label, because an empty or unknown name throws.
ZurMCALabelHelper::LabelLine ZurMCALabelHelper::ParseLabelLine(const string &line) {
  enum State {
    LABEL_NAME,
    PROPERTY_NAME,
    PROPERTY_VALUE,
    AFTER_QUOTED_VALUE,
    END,
  };

  LabelLine label_line;
  string label_name;
  string name;
  string value;
  char quote = 0;
  bool escaped = false;
  State state = LABEL_NAME;
  // The line's own end and an embedded null character both end the scan, as at a C string's end.
  for (size_t i = 0; state != END; i++) {
    char c = i < line.size() ? line[i] : '\0';
    switch (state) {
      case LABEL_NAME:
        if (c == '\0' || c == '#' || c == ',') {
          label_name = trim_string(label_name);
          if (label_name.empty()) throw KIVException("Empty audio label name");
          label_line.label = Find(label_name);
          if (!label_line.label) throw KIVException("Unknown audio label '%s'", label_name.c_str());
          state = (c == ',' ? PROPERTY_NAME : END);
        } else {
          label_name += c;
        }
        break;
      case PROPERTY_NAME:
        if (c == '\0' || c == '#' || c == '=') {
          name = trim_string(name);
          if (c == '=') {
            if (name.empty()) throw KIVException("Empty audio label property name");
            // A quoted value leaves quote set when it ends; without clearing it, the next value
            // would be read as if already inside quotes.
            value.clear();
            quote = 0;
            escaped = false;
            state = PROPERTY_VALUE;
          } else {
            // an empty name at the end allows a trailing comma
            if (!name.empty()) throw KIVException("Missing audio label property value");
            state = END;
          }
        } else {
          name += c;
        }
        break;
      case PROPERTY_VALUE:
        if (c == '\0') {
          HandleProperty(name, value, &label_line);
          state = END;
        } else if (escaped) {
          // Escapes work in quoted and plain values alike. Apart from n, r and t, an escaped
          // character stands for itself, so a backslash keeps a comma, a quote or a # in the
          // value.
          value += (c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
          escaped = false;
        } else if (c == '\\') {
          escaped = true;
        } else if (quote) {
          if (c == quote) {
            HandleProperty(name, value, &label_line);
            state = AFTER_QUOTED_VALUE;
          } else {
            value += c;
          }
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == ',' || c == '#') {
          HandleProperty(name, value, &label_line);
          name.clear();
          state = (c == ',' ? PROPERTY_NAME : END);
        } else {
          value += c;
        }
        break;
      case AFTER_QUOTED_VALUE:
        if (c == ',') {
          name.clear();
          state = PROPERTY_NAME;
        } else if (c == '\0' || c == '#') {
          state = END;
        }
        break;
      case END:
        break;
    }
  }
  return label_line;
}

// Sorts a pair into the line's own fields or its list of descriptor properties. The four field
// names are matched exactly, so Chan would be looked up as a property instead. The value is
// trimmed after unquoting, so quotes do not keep blanks at its ends.
void ZurMCALabelHelper::HandleProperty(const string &name, const string &value_in, LabelLine *label_line) {
  string value = trim_string(value_in);
  if (name == "id" || name == "chan" || name == "repeat" || name == "chunk_id") {
    if (value.empty()) throw KIVException("Empty audio label property value for '%s'", name.c_str());
    if (name == "id") {
      label_line->id = value;
    } else if (name == "chan") {
      if (!parse_leading_uint32(value, &label_line->channel_index)) throw KIVException("Failed to parse 'chan' value");
    } else if (name == "repeat") {
      // Only these exact texts turn repeating off; any other value, No included, leaves it on.
      label_line->repeat = !(value == "0" || value == "no" || value == "false");
    } else {
      // The id is filled with spaces or cut to the four bytes of the field: ab gets two spaces
      // after it, and abcde becomes abcd.
      memset(label_line->chunk_id.id, ' ', sizeof(label_line->chunk_id.id));
      memcpy(label_line->chunk_id.id, value.data(), min(value.size(), sizeof(label_line->chunk_id.id)));
      label_line->chunk_id_set = true;
    }
    return;
  }

  // MCA_Title, Title and mcatitle are one name
  string map_name;
  for (char c : name) {
    if (c != '_') map_name += (char)tolower((unsigned char)c);
  }
  if (!mPropertySetFunctions.count(map_name)) {
    // The name that was found is the one stored, so setting and comparing properties later need no
    // second attempt with the prefix.
    string prefixed_name = "mca" + map_name;
    if (!mPropertySetFunctions.count(prefixed_name)) {
      throw KIVException("Unknown MCA label property '%s': no property map entry '%s' or '%s'", name.c_str(),
                         map_name.c_str(), prefixed_name.c_str());
    }
    map_name = prefixed_name;
  }
  if (value.empty()) log_warn("Empty audio label property value for '%s'\n", name.c_str());
  label_line->properties.push_back(make_pair(map_name, value));
}

// Works from the top level down, because each level stores the link ids of the one above: groups
// of soundfield groups, then the soundfield group, then its channels. Descriptors are added on the
// way and not taken back, so a throw can leave the clip with part of its labels.
void ZurMCALabelHelper::InsertTrackLabels(ClipWriter *clip) {
  KIV_CHECK(clip->GetOP1AClip() || clip->GetRDD9Clip());

  // Track indexes in the file count PCM tracks alone: in a clip with one video track followed by
  // two PCM tracks, index 0 is the clip's second track.
  vector<ClipWriterTrack *> pcm_tracks;
  for (uint32_t i = 0; i < clip->GetNumTracks(); i++) {
    ClipWriterTrack *track = clip->GetTrack(i);
    if (is_pcm_track(track)) pcm_tracks.push_back(track);
  }

  // labels by id over the whole file, so that later tracks share them
  map<string, klvobj::SoundfieldGroupLabelSubDescriptor *> sg_labels;
  map<string, klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *> gos_labels;
  for (const TrackLabels *track_labels : mTrackLabels) {
    if (track_labels->soundfield_groups.empty()) continue;
    if (track_labels->track_index >= pcm_tracks.size())
      KIV_THROW("PCM (only) output track index %u does not exist", track_labels->track_index);
    ClipWriterTrack *track = pcm_tracks[track_labels->track_index];
    // These two maps start empty for each track and keep a label with an id from being added to
    // the same track twice when several groups name it.
    map<string, klvobj::SoundfieldGroupLabelSubDescriptor *> track_sg_labels;
    map<string, klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *> track_gos_labels;

    for (const SoundfieldGroup &group : track_labels->soundfield_groups) {
      set<mxfUUID> link_ids;  // byte order

      for (const LabelLine &line : group.gos_label_lines) {
        const char *id = line.id.c_str();
        klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *label;
        auto existing = line.id.empty() ? gos_labels.end() : gos_labels.find(line.id);
        if (existing != gos_labels.end()) {
          label = existing->second;
          CheckRepeatedLabel(label, line, "Different group of soundfield group labels are using the same label id '%s'",
                             "Group of soundfield group label with id '%s' has different property value: %s");
          // A label known from an earlier track is added to this one once. With repeat off, this
          // track gets no descriptor for it, but its link id is still used for the soundfield
          // group below.
          if (line.repeat && !track_gos_labels.count(line.id)) {
            label = track->AddGroupOfSoundfieldGroupLabel(label);
            track_gos_labels[line.id] = label;
          }
        } else {
          if (!line.repeat)
            log_warn(
                "Ignoring 'repeat' false attribute on first occurance of group of soundfield group label with "
                "id '%s'\n",
                id);
          label = track->AddGroupOfSoundfieldGroupLabel(nullptr);
          set_dictionary_items(label, line.label);
          SetLabelProperties(label, &line);
          if (!line.id.empty()) {
            gos_labels[line.id] = label;
            track_gos_labels[line.id] = label;
          }
        }
        link_ids.insert(label->getMCALinkID());
      }

      klvobj::SoundfieldGroupLabelSubDescriptor *sg_label = nullptr;
      if (group.sg_label_line.label) {
        const LabelLine &line = group.sg_label_line;
        const char *id = line.id.c_str();
        auto existing = line.id.empty() ? sg_labels.end() : sg_labels.find(line.id);
        if (existing != sg_labels.end()) {
          sg_label = existing->second;
          CheckRepeatedLabel(sg_label, line, "Different soundfield group labels are using the same label id '%s'",
                             "Soundfield group label with id '%s' has different property value: %s");
          // A repeated soundfield group may leave out its groups of soundfield groups. If it names
          // some, they must be the same set as at the first occurrence; since the existing list
          // was filled from a set, equal sizes and each id being found prove that.
          if (!link_ids.empty()) {
            // a first occurrence without groups of soundfield groups has no list: none to match
            vector<mxfUUID> existing_links;
            if (sg_label->haveGroupOfSoundfieldGroupsLinkID())
              existing_links = sg_label->getGroupOfSoundfieldGroupsLinkID();
            if (existing_links.size() != link_ids.size())
              KIV_THROW("Different link id counts for same soundfield group labels with id '%s'", id);
            for (const mxfUUID &link_id : existing_links) {
              if (!link_ids.count(link_id))
                KIV_THROW("Different link ids for same soundfield group labels with id '%s'", id);
            }
          }
          if (line.repeat && !track_sg_labels.count(line.id)) {
            sg_label = track->AddSoundfieldGroupLabel(sg_label);
            track_sg_labels[line.id] = sg_label;
          }
        } else {
          if (!line.repeat)
            log_warn("Ignoring 'repeat' false attribute on first occurance of soundfield group label with id '%s'\n",
                     id);
          if (line.chunk_id_set) {
            uint32_t stream_id = clip->GetADMWaveChunkStreamID(line.chunk_id);
            klvobj::ADMSoundfieldGroupLabelSubDescriptor *adm_label = track->AddADMSoundfieldGroupLabel(nullptr);
            adm_label->setRIFFChunkStreamID_link2(stream_id);
            sg_label = adm_label;
          } else {
            sg_label = track->AddSoundfieldGroupLabel(nullptr);
          }
          set_dictionary_items(sg_label, line.label);
          SetLabelProperties(sg_label, &line);
          for (const mxfUUID &link_id : link_ids) sg_label->appendGroupOfSoundfieldGroupsLinkID(link_id);
          if (!line.id.empty()) {
            sg_labels[line.id] = sg_label;
            track_sg_labels[line.id] = sg_label;
          }
        }
      }

      // channel labels have no identity: every line is a new label
      uint32_t channel_count = track->GetChannelCount();
      for (const LabelLine &line : group.channel_label_lines) {
        // The channel index may be left out only in a track of one channel, where there is no
        // choice to make; the channel id then stays unset.
        if (line.channel_index == UINT32_MAX) {
          if (channel_count != 1)
            KIV_THROW("Missing channel label channel index in track with %u channels", channel_count);
        } else if (line.channel_index >= channel_count) {
          KIV_THROW("Channel label channel index %u >= track channel count %u", line.channel_index, channel_count);
        }
        klvobj::AudioChannelLabelSubDescriptor *label = track->AddAudioChannelLabel(nullptr);
        // The file counts channels from 0 and the descriptor from 1, so chan=0 is stored as 1.
        if (line.channel_index != UINT32_MAX) label->setMCAChannelID(line.channel_index + 1);
        set_dictionary_items(label, line.label);
        SetLabelProperties(label, &line);
        if (sg_label) label->setSoundfieldGroupLinkID(sg_label->getMCALinkID());
      }
    }
  }
}

void ZurMCALabelHelper::ClearTrackLabels() {
  // The map holds the same pointers as the vector, so the objects are deleted through the vector
  // alone.
  for (TrackLabels *track_labels : mTrackLabels) delete track_labels;
  mTrackLabels.clear();
  mTrackLabelsByIndex.clear();
}

void ZurMCALabelHelper::SetLabelProperties(klvobj::MCALabelSubDescriptor *descriptor, const LabelLine *line) {
  for (const auto &property : line->properties) {
    auto it = mPropertySetFunctions.find(property.first);
    // HandleProperty has already refused unknown names, so a missing function means the line was
    // not made by this class's parser.
    KIV_ASSERT(it != mPropertySetFunctions.end());
    it->second(descriptor, property.second);
  }
}

void ZurMCALabelHelper::CheckRepeatedLabel(klvobj::MCALabelSubDescriptor *existing, const LabelLine &line,
                                           const char *different_label_format, const char *different_property_format) {
  mxfUL dict_id = existing->getMCALabelDictionaryID();
  // Dictionary ids are compared first, so two different labels under one id are reported as that
  // and not as a property difference.
  if (!mxf_equals_ul(&dict_id, &line.label->dict_id)) KIV_THROW(different_label_format, line.id.c_str());
  string differs = FindDifferentProperty(existing, line);
  if (!differs.empty()) {
    KIV_THROW(different_property_format, line.id.c_str(), DifferentPropertyMessage(differs).c_str());
  }
}

string ZurMCALabelHelper::DifferentPropertyMessage(const string &map_name) {
  return "MCA label property with map entry name '" + map_name + "' differs";
}

void ZurMCALabelHelper::CheckPropertiesEqual(klvobj::MCALabelSubDescriptor *descriptor, const LabelLine *line) {
  string differs = FindDifferentProperty(descriptor, *line);
  if (!differs.empty()) throw KIVException(DifferentPropertyMessage(differs));
}

// Compares just the properties the line gives. A repeated label may therefore be written with its
// id alone: a property set at the first occurrence and absent here does not count as a difference.
string ZurMCALabelHelper::FindDifferentProperty(klvobj::MCALabelSubDescriptor *descriptor, const LabelLine &line) {
  for (const auto &property : line.properties) {
    auto it = mPropertyCheckFunctions.find(property.first);
    KIV_ASSERT(it != mPropertyCheckFunctions.end());
    if (!it->second(descriptor, property.second)) return property.first;
  }
  return "";
}

}  // namespace kiv
