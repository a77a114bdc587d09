/*
 * Checks that CHNA audio identifiers keep their content between WaveCHNA objects and their text
 * form. Input text is written to a temporary file, parsed and flattened by describe into one
 * string, so a case is a plain string comparison, and a thrown failure comes back through the same
 * string. The writing test goes the other way, from objects built by make_id to file bytes, and
 * then reads the file back.
 */
#include "src/apps/CHNATextFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/common/Utils.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"

using namespace kiv;
using namespace std;

namespace {

void write_text(const string &path, const string &text) {
  kiv_test::WriteFileBytes(path, vector<unsigned char>(text.begin(), text.end()));
}

string read_text(const string &path) {
  vector<unsigned char> bytes = kiv_test::ReadFileBytes(path);
  return string(bytes.begin(), bytes.end());
}

// The fields have a fixed width and need no terminator, so strnlen limits each copy to the field
// size: a longer text is cut, and one that fills the field carries no zero.
WaveCHNA::AudioID make_id(uint16_t track_index, const char *uid, const char *track_ref, const char *pack_ref) {
  WaveCHNA::AudioID id;
  // The copies below bring over just the text, so the bytes after a short one must already be zero
  // for describe to stop there.
  memset(&id, 0, sizeof(id));
  id.track_index = track_index;
  memcpy(id.uid, uid, strnlen(uid, sizeof(id.uid)));
  memcpy(id.track_ref, track_ref, strnlen(track_ref, sizeof(id.track_ref)));
  memcpy(id.pack_ref, pack_ref, strnlen(pack_ref, sizeof(id.pack_ref)));
  return id;
}

string describe(const WaveCHNA &chna) {
  string result;
  for (const WaveCHNA::AudioID &id : chna.GetAudioIDs()) {
    // Giving the field size keeps the read inside a full field that has no terminator; c_str then
    // drops the zero padding of a shorter one.
    result += to_string(id.track_index) + "," + string(id.uid, sizeof(id.uid)).c_str() + "," +
              string(id.track_ref, sizeof(id.track_ref)).c_str() + "," +
              string(id.pack_ref, sizeof(id.pack_ref)).c_str() + ";";
  }
  return result;
}

// The identifiers parsed from the text, or the failure message.
string parse_text(const string &text) {
  string path = kiv_test::TempPath("chna.txt");
  write_text(path, text);
  string result;
  // result stays empty if the parser throws. The marker compared below is what failure_of returns
  // when nothing was thrown.
  string failure = kiv_test::failure_of([&] {
    unique_ptr<WaveCHNA> chna(parse_chna_text_file(path));
    result = describe(*chna);
  });
  return failure == "(no exception)" ? result : failure;
}

TEST(CHNATextFileTest, Parse) {
  // The same name as in parse_text, because the last case expects the message to contain that
  // path.
  const string path = kiv_test::TempPath("chna.txt");
  struct Case {
    const char *text;
    // Track index 0 marks a null identifier: on its own it fails with no audio IDs, but beside a
    // real track it is kept as "0,,,;".
    string expected;
  } cases[] = {
      {"track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n",
       "1,ATU_00000001,AT_00031001_01,AP_00031001;"},
      // Longer values are cut to their field, a repeated property keeps the later value, the
      // leading number is the index.
      {"# two tracks\ntrack_index: 2x\nuid: ATU_000000021234\nuid: ATU_00000002\n\ntrack_index:3\n"
       "pack_ref: AP_00031002_extra\n",
       "2,ATU_00000002,,;3,,,AP_00031002;"},
      // The text of a null identifier is ignored.
      {"track_index: 0\nuid: ATU_00000009\ntrack_index: 1\nuid: ATU_00000001\n", "0,,,;1,ATU_00000001,,;"},
      {"track_index: 65535\nuid: ATU_00000001\n", "65535,ATU_00000001,,;"},
      {"uid: ATU_00000001\ntrack_index: 1\n", "Missing chna track_index to start audio ID"},
      {"track_index: 0\n", "No audio IDs parsed"},
      {"# nothing\n", "No audio IDs parsed"},
      {"track_index: one\n", "Failed to parse chna track_index"},
      {"track_index:\n", "Failed to parse chna track_index"},
      {"track_index: -1\n", "Failed to parse chna track_index"},
      // Beyond the 16-bit index: refused rather than wrapped onto another track.
      {"track_index: 65537\nuid: ATU_00000001\n", "Failed to parse chna track_index"},
      // A malformed line fails the file rather than returning what was read before it.
      {"track_index: 1\nuid: ATU_00000001\nbroken line\n", "Failed to parse chna text file '" + path + "'"},
  };
  for (const Case &c : cases) EXPECT_EQ(parse_text(c.text), c.expected) << c.text;

  EXPECT_EQ(kiv_test::failure_of([] { parse_chna_text_file(kiv_test::TempDir() + "/missing.txt"); }),
            "Failed to open chna text file '" + kiv_test::TempDir() + "/missing.txt'");
}

TEST(CHNATextFileTest, Warnings) {
  testing::internal::CaptureStdout();
  // Neither problem fails the parse: the unknown property is skipped, and the second identifier is
  // dropped for its repeated UID although its track index differs.
  EXPECT_EQ(parse_text("track_index: 1\nuid: ATU_00000001\nformat: x\n\ntrack_index: 2\nuid: ATU_00000001\n"),
            "1,ATU_00000001,,;");
  string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Ignoring unknown property 'format' in chna text file\n"), string::npos) << out;
  EXPECT_NE(out.find("Ignoring audio ID that has a duplicate UID\n"), string::npos) << out;
}

TEST(CHNATextFileTest, WriteAndReadBack) {
  string path = kiv_test::TempPath("out.txt");
  WaveCHNA chna;
  chna.AppendAudioID(make_id(1, "ATU_00000001", "AT_00031001_01", "AP_00031001"));
  chna.AppendAudioID(make_id(2, "ATU_00000002", "", "AP_00031002"));
  // This one has a UID but index 0, so the writer is expected to put out its track_index line
  // alone.
  chna.AppendAudioID(make_id(0, "ATU_00000003", "", ""));
  write_text(path, "old content that must go away\n");
  write_chna_text_file(path, &chna);
  EXPECT_EQ(read_text(path),
            "track_index: 1\nuid: ATU_00000001\ntrack_ref: AT_00031001_01\npack_ref: AP_00031001\n"
            "\ntrack_index: 2\nuid: ATU_00000002\npack_ref: AP_00031002\n"
            "\ntrack_index: 0\n");
  // A null identifier comes back without its text.
  unique_ptr<WaveCHNA> back(parse_chna_text_file(path));
  EXPECT_EQ(describe(*back), "1,ATU_00000001,AT_00031001_01,AP_00031001;2,ATU_00000002,,AP_00031002;0,,,;");

  WaveCHNA empty;
  write_chna_text_file(path, &empty);
  EXPECT_EQ(read_text(path), "");

  // The directory does not exist, so opening fails with ENOENT and the message ends with the
  // system's text for that error.
  string bad = kiv_test::TempDir() + "/no_dir/out.txt";
  EXPECT_EQ(kiv_test::failure_of([&] { write_chna_text_file(bad, &chna); }),
            "Failed to open chna text file '" + bad + "' for writing: " + kiv_strerror(ENOENT));
}

}  // namespace
