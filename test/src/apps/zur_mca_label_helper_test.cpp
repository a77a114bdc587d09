// The MCA label helper on its own: the dictionary, the audio layout names, the label properties,
// the label line scanner and the grouping of a label file's lines. Insertion into written clips
// and the errors a run reports are in the kivwrap tests.
#include "src/apps/ZurMCALabelHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mxf/mxf_labels_and_keys.h"
#include "mxf/mxf_utils.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_helper/descriptor_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

// Joins a line's scanned properties in the order they were written, each as name=[value] and a
// space. The brackets make an empty or padded value show in a failed comparison, and a line
// without properties gives an empty string.
string properties_text(const ZurMCALabelHelper::LabelLine &line) {
  string text;
  for (const auto &property : line.properties) text += property.first + "=[" + property.second + "] ";
  return text;
}

// Every table has a row here, and the numbered labels their first, a middle and their last.
TEST(ZurMCALabelHelperTest, DictionaryRows) {
  // Each row gives the entry expected for one tag symbol; dict_id is the 16-byte label as dotted
  // hex, the form kiv_test::LabelText returns.
  struct Case {
    const char *tag_symbol;
    const char *tag_name;
    MCALabelType type;
    const char *dict_id;
  };
  // The numbered source channels carry their number in the 14th label byte: chNSC005 has 05 there
  // and chNSC127 has 7f, which is 127 in hex.
  const Case cases[] = {
      {"chL", "Left", AUDIO_CHANNEL_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.01.01.00.00.00.00"},
      {"chVIN", "Visually Impaired Narrative", AUDIO_CHANNEL_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.01.0f.00.00.00.00"},
      {"sg51", "5.1", SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.02.01.00.00.00.00"},
      {"sgM", "Monoaural", SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.02.05.00.00.00.00"},
      {"chS", "Surround", AUDIO_CHANNEL_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.01.20.07.00.00.00"},
      {"sgST", "Standard Stereo", SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.02.20.01.00.00.00"},
      {"sgVA", "Visual Accessibility", SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.02.20.0c.00.00.00"},
      {"ggMPg", "Main Program", GROUP_OF_SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.03.20.01.00.00.00"},
      {"chADSSdc", "AD Studio Signal Data Channel", AUDIO_CHANNEL_LABEL,
       "06.0e.2b.34.04.01.01.01.0d.01.08.01.01.01.01.00"},
      {"sgADSS", "AD Studio Signal", SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.01.0d.01.08.01.01.02.01.00"},
      {"ggUnAu", "Unused Audio", GROUP_OF_SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.01.0d.01.08.01.01.03.05.00"},
      {"ADM", "ADM", SOUNDFIELD_GROUP_LABEL, "06.0e.2b.34.04.01.01.0d.03.02.02.23.00.00.00.00"},
      {"chNSC001", "Numbered Source Channel 001", AUDIO_CHANNEL_LABEL,
       "06.0e.2b.34.04.01.01.0d.03.02.01.20.08.01.00.00"},
      {"chNSC005", "Numbered Source Channel 005", AUDIO_CHANNEL_LABEL,
       "06.0e.2b.34.04.01.01.0d.03.02.01.20.08.05.00.00"},
      {"chNSC127", "Numbered Source Channel 127", AUDIO_CHANNEL_LABEL,
       "06.0e.2b.34.04.01.01.0d.03.02.01.20.08.7f.00.00"},
  };
  // The rows have to be found with the same content whichever flag the helper is built with, so
  // the whole table runs for both.
  for (bool as11 : {false, true}) {
    ZurMCALabelHelper helper(as11);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.tag_symbol);
      const MCALabelEntry *entry = helper.Find(c.tag_symbol);
      // An assertion rather than an expectation, since the lines below dereference the entry.
      ASSERT_TRUE(entry != nullptr);
      EXPECT_STREQ(c.tag_symbol, entry->tag_symbol);
      EXPECT_STREQ(c.tag_name, entry->tag_name);
      EXPECT_EQ(c.type, entry->type);
      EXPECT_EQ(c.dict_id, kiv_test::LabelText(entry->dict_id));
    }
    // tag symbols are exact
    for (const char *unknown : {"chl", "CHL", "chNSC000", "chNSC128", "chNSC5", "adm", ""})
      EXPECT_EQ(nullptr, helper.Find(unknown)) << unknown;
  }
}

// Without replace, IndexLabels works through the entries in order and stops at the first tag
// symbol it already holds. What came before the duplicate stays indexed, so a false return does
// not mean that nothing changed.
TEST(ZurMCALabelHelperTest, IndexWithoutReplace) {
  // A new helper already holds the built-in labels, which is why 'chL' below collides without
  // having been added first.
  ZurMCALabelHelper helper(false);
  // The order matters: a new symbol, then a duplicate, then another new symbol, so that both sides
  // of the stopping point can be looked up afterwards.
  const MCALabelEntry entries[] = {
      {AUDIO_CHANNEL_LABEL, "chNew", "New", g_Null_UL},
      {AUDIO_CHANNEL_LABEL, "chL", "Other Left", g_Null_UL},
      {AUDIO_CHANNEL_LABEL, "chAfter", "After", g_Null_UL},
  };
  testing::internal::CaptureStderr();
  EXPECT_FALSE(helper.IndexLabels(entries, 3, false));
  string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Duplicate audio label entry tag symbol 'chL'\n"), string::npos) << log;
  // Added before the duplicate was met, so it is found although the call as a whole failed.
  EXPECT_STREQ("New", helper.Find("chNew")->tag_name);
  // The entry held first keeps its name; the refused one has not overwritten it.
  EXPECT_STREQ("Left", helper.Find("chL")->tag_name);
  EXPECT_EQ(nullptr, helper.Find("chAfter"));
  // Passes just the duplicate row. With replace set the same collision succeeds, and the later
  // lookup gives the new name.
  EXPECT_TRUE(helper.IndexLabels(entries + 1, 1, true));
  EXPECT_STREQ("Other Left", helper.Find("chL")->tag_name);
}

TEST(ZurMCALabelHelperTest, AudioLayoutModes) {
  struct Case {
    const char *mode;
    // Held by address so that the named constant and the label parsed from the mode name can both
    // be compared with the same text.
    const mxfUL *constant;
    const char *label;
  };
  const Case cases[] = {
      {"as11-mode-0", &CONSTRAINED_MCA_LABEL_FRAMEWORK, "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.01.00.00"},
      {"as11-mode-1", &CONSTRAINED_MCA_LABEL_WITH_DEFAULT_LAYOUT_A, "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.02.00.00"},
      {"as11-mode-2", &DEFAULT_LAYOUT_A_WITHOUT_MCA_LABEL, "06.0e.2b.34.04.01.01.01.0d.01.08.01.02.03.00.00"},
      {"imf", &IMF_MCA_LABEL_FRAMEWORK, "06.0e.2b.34.04.01.01.0d.04.02.02.10.04.01.00.00"},
      {"adm", &ADM_MCA_LABEL_FRAMEWORK, "06.0e.2b.34.04.01.01.0d.04.02.02.10.05.01.00.00"},
  };
  for (const Case &c : cases) {
    // Reset for each row, so a label left over from the row before cannot satisfy the comparison.
    mxfUL label = g_Null_UL;
    EXPECT_TRUE(ZurMCALabelHelper::ParseAudioLayoutMode(c.mode, &label)) << c.mode;
    EXPECT_EQ(c.label, kiv_test::LabelText(label)) << c.mode;
    EXPECT_EQ(c.label, kiv_test::LabelText(*c.constant)) << c.mode;
  }
  // Mode names are matched exactly: upper case, a mode number past 2, a blank on either side and
  // the empty string are all refused.
  for (const char *other : {"IMF", "as11-mode-3", " imf", "imf ", ""}) {
    // Starts from a real label instead of the null one, so that a write on the failure path would
    // be noticed if it cleared the output. A refused name has to leave the caller's label as it
    // was.
    mxfUL label = IMF_MCA_LABEL_FRAMEWORK;
    EXPECT_FALSE(ZurMCALabelHelper::ParseAudioLayoutMode(other, &label)) << other;
    EXPECT_TRUE(mxf_equals_ul(&label, &IMF_MCA_LABEL_FRAMEWORK)) << other;
  }
}

// The property table through the helper's line functions and directly.
TEST(ZurMCALabelHelperTest, LabelProperties) {
  // Pins the number of property map entries. Adding or removing one fails here first, a reminder
  // to extend the checks below as well.
  ASSERT_EQ(20u, MCA_PROPERTY_MAP_SIZE);
  ZurMCALabelHelper helper(false);
  // The data model is declared before the header metadata built on it, and the metadata before the
  // descriptors created in it, so each outlives what refers to it.
  klvobj::DataModel data_model;
  klvobj::HeaderMetadata header_metadata(&data_model);
  auto *label = new klvobj::SoundfieldGroupLabelSubDescriptor(&header_metadata);

  // one item, two names; the later value stays
  ZurMCALabelHelper::LabelLine line = helper.ParseLabelLine("sgST, lang=en, RFC5646SpokenLanguage=de, title=T");
  // Properties are applied in line order. 'lang' and 'RFC5646SpokenLanguage' are separate map
  // entries that write the same item, so 'en' is set first and then overwritten by 'de'.
  helper.SetLabelProperties(label, &line);
  EXPECT_EQ("de", label->getRFC5646SpokenLanguage());
  EXPECT_EQ("T", label->getMCATitle());
  // A property that the line does not name leaves its item absent; it is not created empty.
  EXPECT_FALSE(label->haveMCAEpisode());
  // Each line is compared with the label filled above, which holds language 'de' and title 'T' and
  // nothing else.
  struct Check {
    const char *line;
    const char *failure;  // empty: equal
  };
  // Only properties named on the line are compared, so the bare 'sgST' passes although the label
  // has two items set. Values are case-sensitive: 'DE' differs from 'de'. In the episode row the
  // title matches first and the comparison then fails on the episode. The message gives the map
  // entry name, so 'episode' is reported as 'mcaepisode', while 'lang' has an entry of its own.
  const Check checks[] = {
      {"sgST, lang=de, rfc5646spokenlanguage=de", ""},
      {"sgST, mcatitle=T", ""},
      {"sgST", ""},
      {"sgST, lang=DE", "MCA label property with map entry name 'lang' differs"},
      {"sgST, title=T, episode=", "MCA label property with map entry name 'mcaepisode' differs"},  // absent item
      {"sgST, rfc5646spokenlanguage=en", "MCA label property with map entry name 'rfc5646spokenlanguage' differs"},
  };
  testing::internal::CaptureStdout();  // the empty value's warning
  for (const Check &check : checks) {
    ZurMCALabelHelper::LabelLine check_line = helper.ParseLabelLine(check.line);
    string failure = kiv_test::failure_of([&] { helper.CheckPropertiesEqual(label, &check_line); });
    // failure_of returns "(no exception)" when the call does not throw, so an empty failure column
    // is turned into that text.
    EXPECT_EQ(*check.failure ? check.failure : "(no exception)", failure) << check.line;
  }
  testing::internal::GetCapturedStdout();

  // An absent item is not equal to an empty value. Setting the empty string creates the item, and
  // only then does the same check pass.
  EXPECT_FALSE(MCAPropertyFunctions::CheckMCAContent(label, ""));
  MCAPropertyFunctions::SetMCAContent(label, "");
  EXPECT_TRUE(MCAPropertyFunctions::CheckMCAContent(label, ""));

  // the ADM items belong to ADM soundfield group labels
  auto *adm_label = new klvobj::ADMSoundfieldGroupLabelSubDescriptor(&header_metadata);
  MCAPropertyFunctions::SetADMAudioObjectID_ST2131(adm_label, "AO_1001");
  EXPECT_EQ("AO_1001", adm_label->getADMAudioObjectID_ST2131());
  EXPECT_TRUE(MCAPropertyFunctions::CheckADMAudioObjectID_ST2131(adm_label, "AO_1001"));
  // On an ADM label an item that was never set gives a plain false; the exceptions below are kept
  // for a descriptor of the wrong type.
  EXPECT_FALSE(MCAPropertyFunctions::CheckADMAudioProgrammeID_ST2131(adm_label, "AO_1001"));
  // The label here is an ordinary soundfield group label, so both setting and checking throw
  // instead of skipping the item. Code that applies ADM properties needs the ADM descriptor class
  // from the start.
  EXPECT_EQ("Can't set ADM SG label property on non-ADM SG label descriptor. Missing 'chunk_id'?",
            kiv_test::failure_of([&] { MCAPropertyFunctions::SetADMAudioObjectID_ST2131(label, "AO_1001"); }));
  EXPECT_EQ("Can't check ADM SG label property on non-ADM SG label descriptor. Missing 'chunk_id'?",
            kiv_test::failure_of([&] { MCAPropertyFunctions::CheckADMAudioContentID_ST2131(label, "x"); }));
}

// The scanner: label name, properties with their special names, quoting, escapes and comments.
TEST(ZurMCALabelHelperTest, LabelLineScanner) {
  // A line that gives nothing but a name has an empty id, no channel, repeat on, no chunk id and
  // no properties, which is why plain 'chL' reads "|none|1||".
  struct Case {
    // Quotes keep commas and '#' inside a value, and either kind can hold the other. A closing
    // quote ends the value: pre"quoted" ignored gives 'prequoted' and the rest up to the comma is
    // dropped. An unclosed quote takes the rest of the line, so "open, lang=en yields one title
    // and no language. Blanks are trimmed even inside quotes. A backslash turns n and t into
    // newline and tab, and makes a comma, '#', quote or backslash literal.
    const char *line;
    // A property name runs up to its '=', so 'a,b=1' is a single name 'a,b' and not two
    // properties. An unquoted '#' cuts the line before that: 'chan # 0' has lost its value and
    // fails as missing.
    const char *label;   // null: the line fails with the message
    // Repeat is switched off by exactly '0', 'false' or 'no' after trimming. Other spellings such
    // as 'False', 'NO' and 'off' are accepted without a failure and leave it on. A chunk id is
    // fitted to four characters: 'axm' is padded to 'axm ' and 'axmlx' is cut to 'axml'.
    const char *result;  // id|chan|repeat|chunk id|properties, or the failure
  };
  // Map property names ignore case and underscores and may omit the 'mca' prefix: MCA_Title, Title
  // and mcatitle all become 'mcatitle', and repeated ones are kept in order. The special names id,
  // chan, repeat and chunk_id are exact, so 'ID' is looked up in the map and fails. Special names
  // refuse an empty value, while a map property accepts one with a warning. A channel has to fit
  // 32 unsigned bits, so 4294967296 fails, and '1 2' is read as 1.
  const Case cases[] = {
      {"chL", "chL", "|none|1||"},
      {"  chL  ,  chan = 0  # left", "chL", "|0|1||"},
      {"chL, chan=1, id=x, repeat=no,", "chL", "x|1|0||"},
      {"chL,chan=1 2", "chL", "|1|1||"},
      {"sgST, id=sg1, lang=en", "sgST", "sg1|none|1||lang=[en] "},
      {"sgST, repeat=0", "sgST", "|none|0||"},
      {"sgST, repeat=false", "sgST", "|none|0||"},
      {"sgST, repeat=False", "sgST", "|none|1||"},
      {"sgST, repeat=NO", "sgST", "|none|1||"},
      {"sgST, repeat=off", "sgST", "|none|1||"},
      {"sgST, repeat= no ", "sgST", "|none|0||"},
      {"ADM, chunk_id=axm", "ADM", "|none|1|axm |"},
      {"ADM, chunk_id=axmlx", "ADM", "|none|1|axml|"},
      {"sgST, MCA_Title=a, Title=b, mcatitle=c, MCATitleVersion=1", "sgST",
       "|none|1||mcatitle=[a] mcatitle=[b] mcatitle=[c] mcatitleversion=[1] "},
      {"sgST, RFC5646_Spoken_Language=en, Lang=fr", "sgST", "|none|1||rfc5646spokenlanguage=[en] lang=[fr] "},
      {"sgST, title=\"a, b # c\", lang=en", "sgST", "|none|1||mcatitle=[a, b # c] lang=[en] "},
      {"sgST, title=\"it's\"", "sgST", "|none|1||mcatitle=[it's] "},
      {"sgST, title='say \"hi\"'", "sgST", "|none|1||mcatitle=[say \"hi\"] "},
      {"sgST, title=pre\"quoted\" ignored, lang=en", "sgST", "|none|1||mcatitle=[prequoted] lang=[en] "},
      {"sgST, title=\"open, lang=en", "sgST", "|none|1||mcatitle=[open, lang=en] "},
      {"sgST, title=a\\nb\\tc\\\\d\\,e\\#f\\\"g", "sgST", "|none|1||mcatitle=[a\nb\tc\\d,e#f\"g] "},
      {"sgST, title=\"  padded  \"", "sgST", "|none|1||mcatitle=[padded] "},
      {"sgST, title=", "sgST", "|none|1||mcatitle=[] "},
      {"sgST, a,b=1", nullptr, "Unknown MCA label property 'a,b'"},
      {"", nullptr, "Empty audio label name"},
      {"# note # more", nullptr, "Empty audio label name"},
      {" , chan=0", nullptr, "Empty audio label name"},
      {"chX, chan=0", nullptr, "Unknown audio label 'chX'"},
      {"chL, chan", nullptr, "Missing audio label property value"},
      {"chL, chan # 0", nullptr, "Missing audio label property value"},
      {"chL, =0", nullptr, "Empty audio label property name"},
      {"chL, chan=x", nullptr, "Failed to parse 'chan' value"},
      {"chL, chan=-1", nullptr, "Failed to parse 'chan' value"},
      {"chL, chan=4294967296", nullptr, "Failed to parse 'chan' value"},
      {"chL, id=", nullptr, "Empty audio label property value for 'id'"},
      {"chL, chan= ", nullptr, "Empty audio label property value for 'chan'"},
      {"chL, repeat=\"\"", nullptr, "Empty audio label property value for 'repeat'"},
      {"ADM, chunk_id=", nullptr, "Empty audio label property value for 'chunk_id'"},
      {"sgST, Spoken_Language=en", nullptr,
       "Unknown MCA label property 'Spoken_Language': no property map entry 'spokenlanguage' or "
       "'mcaspokenlanguage'"},
      {"sgST, ID=x", nullptr, "Unknown MCA label property 'ID'"},
  };
  ZurMCALabelHelper helper(false);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // A null label marks a row whose line has to throw; its result column then holds the message.
    if (!c.label) {
      string failure = kiv_test::failure_of([&] { helper.ParseLabelLine(c.line); });
      // Finding the text at position 0 makes it a prefix match, so a row can leave out the tail of
      // a message, such as the map entries that were tried for 'ID'.
      EXPECT_EQ(0u, failure.find(c.result)) << failure;
      continue;
    }
    testing::internal::CaptureStdout();  // warnings
    ZurMCALabelHelper::LabelLine line = helper.ParseLabelLine(c.line);
    string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(line.label != nullptr);
    EXPECT_STREQ(c.label, line.label->tag_symbol);
    // The chunk id is four bytes with no terminator, so the length is given. The flag tells a line
    // without a chunk id from one that has it.
    string chunk_id = line.chunk_id_set ? string((const char *)line.chunk_id.id, 4) : "";
    // UINT32_MAX is the channel index of a line without 'chan'.
    string chan = line.channel_index == UINT32_MAX ? "none" : to_string(line.channel_index);
    EXPECT_EQ(c.result,
              line.id + "|" + chan + "|" + to_string(line.repeat) + "|" + chunk_id + "|" + properties_text(line));
    // True just for the row 'sgST, title=', whose single property has an empty value. Rows with a
    // filled title also contain "title=" and are ruled out by the value.
    bool empty_property = string(c.line).find("title=") != string::npos && line.properties.size() == 1 &&
                          line.properties[0].second.empty();
    // Checks both directions: the warning has to appear for the empty title and must be missing
    // for the other rows. It names the property as the line spelled it, 'title', and not as the
    // map entry 'mcatitle'.
    EXPECT_EQ(empty_property, log.find("Empty audio label property value for 'title'\n") != string::npos) << log;
  }
}

// A file's lines into track groups: comments, blank lines, the grouping of channel lines into
// soundfield groups and of those into groups of soundfield groups.
TEST(ZurMCALabelHelperTest, TrackLabelGroups) {
  // A track starts with its index and ends at a blank line; "\r\n" and a line of blanks and tabs
  // count as blank. Channel lines collect until a soundfield group line closes them into a group.
  // Group-of-groups lines then apply to the soundfield groups labelled before them, and the next
  // channel line begins a new group.
  const string text =
      "# a label file\n"
      "0\n"
      "  # a comment inside a group does not end it\n"
      "chL, chan=0 # left\n"
      "chR, chan=1\r\n"
      "sgST, id=sg1, lang=en\n"
      "ggMPg, id=mp\n"
      "\r\n"
      "\n"
      "2 the rest of this line is ignored\n"
      "chC, chan=0\n"
      "chL, chan=1\n"
      "sg51, id=a\n"
      "ADM, chunk_id=axml\n"
      "ggMPg, id=mp\n"
      "ggDcm\n"
      "chLFE, chan=2\n"
      "chR, chan=3\n"
      " \t \n"
      "5\n";
  string path = kiv_test::TempPath("groups.txt");
  kiv_test::WriteFileBytes(path, vector<unsigned char>(text.begin(), text.end()));
  ZurMCALabelHelper helper(false);
  ASSERT_TRUE(helper.ParseTrackLabels(path));
  // The helper holds these tracks, so the checks on them come before the second parse below
  // replaces them.
  const vector<ZurMCALabelHelper::TrackLabels *> &tracks = helper.GetTrackLabels();
  ASSERT_EQ(3u, tracks.size());

  // Writes a group as "soundfield label: channels / groups of groups". The dash stands for a null
  // soundfield label, which occurs when channel lines have no group line after them.
  auto group_text = [](const ZurMCALabelHelper::SoundfieldGroup &group) {
    string text = group.sg_label_line.label ? group.sg_label_line.label->tag_symbol : "-";
    text += ":";
    for (const auto &line : group.channel_label_lines) text += string(" ") + line.label->tag_symbol;
    text += " /";
    for (const auto &line : group.gos_label_lines) text += string(" ") + line.label->tag_symbol;
    return text;
  };
  EXPECT_EQ(0u, tracks[0]->track_index);
  ASSERT_EQ(1u, tracks[0]->soundfield_groups.size());
  // The channels are written before the label that groups them, and chR parses normally although
  // its line ends in a carriage return.
  EXPECT_EQ("sgST: chL chR / ggMPg", group_text(tracks[0]->soundfield_groups[0]));
  EXPECT_EQ("lang=[en] ", properties_text(tracks[0]->soundfield_groups[0].sg_label_line));

  // The index is the number written in the file, not the position in the list: the second track
  // has index 2, and the words after that number are dropped.
  EXPECT_EQ(2u, tracks[1]->track_index);
  ASSERT_EQ(3u, tracks[1]->soundfield_groups.size());
  // Both group-of-groups lines come after sg51 and ADM, so each of the two groups gets both of
  // them.
  EXPECT_EQ("sg51: chC chL / ggMPg ggDcm", group_text(tracks[1]->soundfield_groups[0]));
  // The ADM line directly follows another soundfield group line, so it forms a group without any
  // channels.
  EXPECT_EQ("ADM: / ggMPg ggDcm", group_text(tracks[1]->soundfield_groups[1]));
  // These channels come after the ggDcm line. They start a group that neither takes the earlier
  // group-of-groups labels nor has a soundfield label, as the blank line ends the track first.
  EXPECT_EQ("-: chLFE chR /", group_text(tracks[1]->soundfield_groups[2]));

  EXPECT_EQ(5u, tracks[2]->track_index);
  // An index line with nothing after it is still kept as a track, just without groups.
  EXPECT_TRUE(tracks[2]->soundfield_groups.empty());

  // a new file replaces what was held
  string other = kiv_test::TempPath("other.txt");
  kiv_test::WriteFileBytes(other, {'7', '\n'});
  ASSERT_TRUE(helper.ParseTrackLabels(other));
  ASSERT_EQ(1u, helper.GetTrackLabels().size());
  EXPECT_EQ(7u, helper.GetTrackLabels()[0]->track_index);
}

}  // namespace
