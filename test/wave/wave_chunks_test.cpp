/*
 * Checks that the bext and chna chunks parse, hold and write their fields byte for byte. Expected
 * bytes are laid out by hand, then compared with what a chunk writes into a MemoryWaveIO, or fed
 * through one to a chunk's Read(). Bad input is checked through its log message when the chunk
 * tolerates it, and through failure_of() when it does not.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "test/support/common/failure_capture.h"
#include "src/wave/WaveBEXT.h"
#include "src/wave/WaveCHNA.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::get_le;
using kiv_test::get_text;
using kiv_test::LogCapture;
using kiv_test::MemoryWaveIO;
using kiv_test::put_le;
using kiv_test::put_text;

namespace {

// A bext chunk body as laid out on disk, for the given version.
Bytes bext_body(uint16_t version, const std::string &history = "") {
  // Texts are put at the start of their fields, and each resize pads with zeros up to the next
  // one: the originator starts at 256, its reference at 288 and the date at 320.
  Bytes b;
  std::string description = "A description";
  put_text(b, description);
  b.resize(256, 0);
  put_text(b, "Originator");
  b.resize(256 + 32, 0);
  put_text(b, "Ref-0001");
  b.resize(256 + 64, 0);
  // Date and time are 10 and 8 characters with nothing between them, which puts the time reference
  // at 338, the version at 346 and the UMID at 348.
  put_text(b, "2023-04-05");
  put_text(b, "06:07:08");
  put_le(b, 0x123456789ULL, 8);
  put_le(b, version, 2);
  if (version >= 1)
    for (int i = 0; i < 64; i++) b.push_back((uint8_t)(i < 32 ? i + 1 : 0));
  // Signed values go through uint16_t to keep two's complement: -2300 becomes 0xF704, stored as 04
  // F7. The order is loudness value, range, true peak, momentary and short-term maximum.
  if (version >= 2)
    for (int16_t v : {-2300, 500, -100, -1800, -1900}) put_le(b, (uint16_t)v, 2);
  // Fills whatever the version left out: from 348 for version 0, from 412 for version 1 and from
  // 422 for version 2.
  b.resize(602, 0);
  if (!history.empty()) {
    put_text(b, history);
    // The terminator belongs to the body and counts in the chunk size.
    b.push_back(0);
  }
  return b;
}

// Returns the 8-byte header as well, so body offsets are shifted by 8 in the tests. The chunk is
// not const because writing changes its state: it clears IsChanged() and fixes the size.
Bytes written(WaveBEXT &bext) {
  MemoryWaveIO io;
  bext.Write(&io);
  return io.data;
}

// The stream starts at the body, without id and size, so the size is handed to Read() separately.
WaveBEXT read_bext(const Bytes &body) {
  MemoryWaveIO io(body);
  WaveBEXT bext;
  bext.Read(&io, (uint32_t)body.size());
  return bext;
}

TEST(WaveBEXTTest, NewChunkIsVersion1WithUMIDAndCurrentTime) {
  // The second reading of the clock comes before the chunk is written, so the stamp has to date
  // from construction rather than from Write().
  time_t before = time(nullptr);
  WaveBEXT bext;
  time_t after = time(nullptr);
  EXPECT_FALSE(bext.IsChanged());
  Bytes b = written(bext);
  ASSERT_EQ(b.size(), 8u + 602u);
  EXPECT_EQ(get_text(b, 0, 4), "bext");
  EXPECT_EQ(get_le(b, 4, 4), 602u);
  EXPECT_EQ(get_le(b, 8 + 346, 2), 1u);
  EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 8 + 320), Bytes(320, 0));

  // The origination date and time lie between two readings of the clock, also across midnight.
  struct tm utc = {};
  std::string stamp = get_text(b, 8 + 320, 18);
  // Day and hour touch, as in "0506", so the width of 2 is what separates them.
  ASSERT_EQ(sscanf(stamp.c_str(), "%4d-%2d-%2d%2d:%2d:%2d", &utc.tm_year, &utc.tm_mon, &utc.tm_mday, &utc.tm_hour,
                   &utc.tm_min, &utc.tm_sec),
            6)
      << stamp;
  utc.tm_year -= 1900;
  utc.tm_mon -= 1;
  time_t stamped = timegm(&utc);
  EXPECT_GE(stamped, before) << stamp;
  EXPECT_LE(stamped, after) << stamp;
  // Formatting the time again also catches what sscanf lets through, such as a missing leading
  // zero.
  struct tm back;
  gmtime_r(&stamped, &back);
  char text[32];
  strftime(text, sizeof(text), "%Y-%m-%d%H:%M:%S", &back);
  EXPECT_EQ(stamp, text);
  // A basic UMID in the first half, zeros in the second.
  EXPECT_EQ(b[8 + 348], 0x06);
  EXPECT_EQ(b[8 + 348 + 3], 0x34);
  EXPECT_EQ(Bytes(b.begin() + 8 + 380, b.begin() + 8 + 412), Bytes(32, 0));
  // These 190 bytes are the 10 that version 2 uses for loudness and the 180 up to offset 602.
  EXPECT_EQ(Bytes(b.begin() + 8 + 412, b.end()), Bytes(190, 0));
}

// Each version read from its disk layout and written back gives the same bytes.
TEST(WaveBEXTTest, VersionsRoundTrip) {
  for (uint16_t version : {0, 1, 2}) {
    SCOPED_TRACE(version);
    // The history's 15 characters and its terminator make the body 618 bytes, an even size without
    // a pad byte.
    Bytes body = bext_body(version, "A=PCM,F=48000\r\n");
    WaveBEXT bext = read_bext(body);
    EXPECT_EQ(bext.GetVersion(), version);
    EXPECT_EQ(bext.GetDescription(), "A description");
    EXPECT_EQ(bext.GetOriginator(), "Originator");
    EXPECT_EQ(bext.GetOriginatorReference(), "Ref-0001");
    mxfTimestamp ts = bext.GetOriginatorTimestamp();
    EXPECT_EQ(ts.year, 2023);
    EXPECT_EQ(ts.month, 4);
    EXPECT_EQ(ts.day, 5);
    EXPECT_EQ(ts.hour, 6);
    EXPECT_EQ(ts.min, 7);
    EXPECT_EQ(ts.sec, 8);
    EXPECT_EQ(bext.GetTimeReference(), 0x123456789ULL);
    EXPECT_EQ(bext.GetCodingHistory(), "A=PCM,F=48000\r\n");
    if (version >= 2) {
      // The first and the last of the five loudness fields, so a shift in their order or width
      // would show.
      EXPECT_EQ(bext.GetLoudnessValue(), -2300);
      EXPECT_EQ(bext.GetMaxShortTermLoudness(), -1900);
    }

    Bytes expected = kiv_test::chunk("bext", body);
    EXPECT_EQ(written(bext), expected);
  }
}

// The fields of bext_body() through the setters.
void set_fields(WaveBEXT &bext) {
  mxfUMID umid;
  memset(&umid, 0, sizeof(umid));
  // Fills the UMID's 32 bytes with 1 to 32, the same values that bext_body() puts in the first
  // half of its UMID field.
  for (int i = 0; i < 32; i++) ((uint8_t *)&umid)[i] = (uint8_t)(i + 1);
  bext.SetUMID(umid);
  bext.SetDescription("A description");
  bext.SetOriginator("Originator");
  bext.SetOriginatorReference("Ref-0001");
  bext.SetOriginatorTimestamp({2023, 4, 5, 6, 7, 8, 0});
  bext.SetTimeReference(0x123456789ULL);
}

TEST(WaveBEXTTest, SettersBuildTheLayout) {
  WaveBEXT bext;
  set_fields(bext);
  EXPECT_TRUE(bext.IsChanged());
  EXPECT_EQ(written(bext), kiv_test::chunk("bext", bext_body(1)));
  // Writing clears the changed mark that the setters left.
  EXPECT_FALSE(bext.IsChanged());

  // Loudness makes it version 2 and keeps the UMID.
  WaveBEXT v2;
  set_fields(v2);
  v2.SetLoudnessValue(-2300);
  v2.SetLoudnessRange(500);
  v2.SetMaxTruePeakLevel(-100);
  v2.SetMaxMomentaryLoudness(-1800);
  v2.SetMaxShortTermLoudness(-1900);
  EXPECT_EQ(v2.GetVersion(), 2);
  EXPECT_EQ(written(v2), kiv_test::chunk("bext", bext_body(2)));
}

TEST(WaveBEXTTest, TextFields) {
  WaveBEXT bext;
  // A text that is too long is cut to its field: 256 of the 300 characters stay, with no room kept
  // for a terminator.
  bext.SetDescription(std::string(300, 'd'));
  EXPECT_EQ(bext.GetDescription(), std::string(256, 'd'));
  // A byte outside ASCII turns into one space, so the length stays the same.
  bext.SetOriginator("caf\xE9");
  EXPECT_EQ(bext.GetOriginator(), "caf ");
  // The explicit length carries the zero byte into the string; the chunk then ends the text there.
  bext.SetOriginatorReference(std::string("ab\0cd", 5));
  EXPECT_EQ(bext.GetOriginatorReference(), "ab");
  // The letter x ends the hex escape before it; a letter from a to f would be read as part of the
  // number.
  EXPECT_EQ(WaveBEXT::ConvertToASCII("\x80x\xFF"), " x ");
}

TEST(WaveBEXTTest, CodingHistoryFixesTheSize) {
  WaveBEXT bext;
  // The line end is added by the call: 13 characters become 15, and with the terminator the size
  // is 602 + 16 = 618.
  bext.AppendCodingHistory("A=PCM,F=48000");
  EXPECT_EQ(bext.GetCodingHistory(), "A=PCM,F=48000\r\n");
  EXPECT_EQ(bext.GetSize(), 618u);
  Bytes b = written(bext);
  EXPECT_EQ(b.size(), 8u + 618u);
  EXPECT_EQ(get_text(b, 8 + 602, 16), std::string("A=PCM,F=48000\r\n") + '\0');

  bext.SetTimeReference(5);  // same size: rewritable
  written(bext);
  // Six more bytes no longer fit the size fixed by the first write. The failure has to come before
  // any output, so that no half-written chunk is left.
  bext.AppendCodingHistory("more");
  MemoryWaveIO io;
  EXPECT_EQ(failure_of([&] { bext.Write(&io); }), "BEXT chunk size has changed");
  EXPECT_TRUE(io.data.empty());

  // An odd size gets a pad byte.
  WaveBEXT odd;
  // Pairs are joined to the same line that the string form above gives.
  odd.AppendCodingHistory(std::vector<std::pair<std::string, std::string>>{{"A", "PCM"}, {"F", "48000"}});
  EXPECT_EQ(odd.GetCodingHistory(), "A=PCM,F=48000\r\n");
  odd.AppendCodingHistory("x");
  // The first line takes 15 characters, "x" with its line end 3 and the terminator 1, so 621 in
  // all.
  EXPECT_EQ(odd.GetSize(), 602u + 18u + 1u);
  Bytes ob = written(odd);
  EXPECT_EQ(ob.size(), 8u + 621u + 1u);
  EXPECT_EQ(ob.back(), 0);
}

TEST(WaveBEXTTest, InvalidTimestampsAreIgnored) {
  // Each refused row has a single field just outside its range; the accepted rows are the lowest
  // and highest year, 0 and 9999.
  struct Case {
    mxfTimestamp ts;
    bool accepted;
  } cases[] = {
      {{2020, 13, 1, 0, 0, 0, 0}, false},    {{2020, 1, 0, 0, 0, 0, 0}, false},  {{2020, 1, 1, 24, 0, 0, 0}, false},
      {{10000, 1, 1, 0, 0, 0, 0}, false},    {{2020, 1, 1, 0, 60, 0, 0}, false}, {{0, 1, 1, 0, 0, 0, 0}, true},
      {{9999, 12, 31, 23, 59, 59, 0}, true},
  };
  for (const Case &c : cases) {
    WaveBEXT bext;
    // A valid stamp goes in first, so that a refused one shows by the year staying 2001. The log
    // capture starts after it and sees just the second call.
    bext.SetOriginatorTimestamp({2001, 2, 3, 4, 5, 6, 0});
    LogCapture log;
    bext.SetOriginatorTimestamp(c.ts);
    EXPECT_EQ(bext.GetOriginatorTimestamp().year, c.accepted ? c.ts.year : 2001);
    EXPECT_EQ(log.Has(WARN_LOG_LEVEL, "Ignoring invalid bext chunk origination date/time timestamp\n"), !c.accepted);
  }
}

TEST(WaveBEXTTest, BadBodies) {
  Bytes body = bext_body(1);
  // Nine letters over the ten-character date leave its final 5, hence "yesterday5" in the message.
  // The bad date is only warned about, and the version after it is still read.
  memcpy(&body[320], "yesterday", 9);
  LogCapture log;
  WaveBEXT bext = read_bext(body);
  EXPECT_TRUE(
      log.Has(WARN_LOG_LEVEL, "Failed to parse bext chunk's origination date + time value 'yesterday5 06:07:08'"));
  EXPECT_EQ(bext.GetVersion(), 1);

  // A version 2 body cut to the version 1 size reads past its end.
  Bytes short_body = bext_body(2);
  short_body.resize(602);
  MemoryWaveIO io(short_body);
  // The stream itself holds enough bytes, so the failure comes from the stated size: 420 ends
  // before the loudness fields do, at 422.
  io.data.resize(700, 0);
  WaveBEXT v2;
  EXPECT_EQ(failure_of([&] { v2.Read(&io, 420); }), "'bext_remainder >= 0' check failed");
}

// The texts fill their fields without a terminator, which is why the tests build strings from them
// with explicit lengths. The memset zeroes what the copies leave.
WaveCHNA::AudioID audio_id(uint16_t track, const char *uid) {
  WaveCHNA::AudioID id;
  memset(&id, 0, sizeof(id));
  id.track_index = track;
  memcpy(id.uid, uid, std::min<size_t>(strlen(uid), sizeof(id.uid)));
  memcpy(id.track_ref, "AT_00031001_01", 14);
  memcpy(id.pack_ref, "AP_00031001", 11);
  return id;
}

TEST(WaveCHNATest, AppendCountsAndDuplicates) {
  WaveCHNA chna;
  chna.AppendAudioID(audio_id(1, "ATU_00000001"));
  chna.AppendAudioID(audio_id(1, "ATU_00000002"));
  chna.AppendAudioID(audio_id(2, "ATU_00000003"));
  // Tracks are counted by distinct index, UIDs by entry: indices 1, 1 and 2 give 2 tracks and 3
  // UIDs.
  EXPECT_EQ(chna.GetNumTracks(), 2);
  EXPECT_EQ(chna.GetNumUIDs(), 3);
  {
    LogCapture log;
    // The UID alone decides: a new track number does not make the entry acceptable.
    chna.AppendAudioID(audio_id(3, "ATU_00000002"));
    EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Ignoring audio ID that has a duplicate UID\n"));
  }
  EXPECT_EQ(chna.GetAudioIDs().size(), 3u);

  // An unused entry is carried but neither counted nor compared.
  chna.AppendAudioID(audio_id(0, "ATU_00000009"));
  EXPECT_EQ(chna.GetAudioIDs().size(), 4u);
  EXPECT_EQ(chna.GetNumTracks(), 2);
  EXPECT_EQ(chna.GetNumUIDs(), 3);
  // Accepted although the entry with track index 0 holds the same UID.
  chna.AppendAudioID(audio_id(4, "ATU_00000009"));
  EXPECT_EQ(chna.GetNumUIDs(), 4);

  std::vector<WaveCHNA::AudioID> track1 = chna.GetAudioIDs(1);
  // Stops the test here on a wrong count, as the lines below index both entries.
  ASSERT_EQ(track1.size(), 2u);
  EXPECT_EQ(std::string(track1[0].uid, 12), "ATU_00000001");
  EXPECT_EQ(std::string(track1[1].uid, 12), "ATU_00000002");
  EXPECT_TRUE(chna.GetAudioIDs(5).empty());
}

TEST(WaveCHNATest, ChunkBytesAndReadBack) {
  WaveCHNA chna;
  chna.AppendAudioID(audio_id(1, "ATU_00000001"));
  chna.AppendAudioID(audio_id(2, "ATU_00000002"));
  // 4 bytes of counts and 40 for each of the two entries.
  EXPECT_EQ(chna.GetSize(), 84u);
  MemoryWaveIO io;
  chna.Write(&io);

  Bytes expected;
  put_text(expected, "chna");
  put_le(expected, 84, 4);
  put_le(expected, 2, 2);
  put_le(expected, 2, 2);
  // An entry is 2 + 12 + 14 + 11 bytes and a closing zero, 40 in all.
  for (int t = 1; t <= 2; t++) {
    put_le(expected, t, 2);
    put_text(expected, "ATU_0000000" + std::to_string(t));
    put_text(expected, "AT_00031001_01");
    put_text(expected, "AP_00031001");
    expected.push_back(0);
  }
  EXPECT_EQ(io.data, expected);

  // The stored counts are kept as they are, even when they disagree with the entries.
  Bytes body(expected.begin() + 8, expected.end());
  // The low byte of the track count, which now claims 7 tracks for two entries.
  body[0] = 7;
  // The body is now 85 bytes: after the counts, 81 hold two entries of 40 and one byte left over,
  // which must not become a third.
  body.push_back(0xEE);  // a stray byte after the last entry
  MemoryWaveIO in(body);
  WaveCHNA read;
  read.Read(&in, (uint32_t)body.size());
  EXPECT_EQ(read.GetNumTracks(), 7);
  EXPECT_EQ(read.GetNumUIDs(), 2);
  ASSERT_EQ(read.GetAudioIDs().size(), 2u);
  EXPECT_EQ(std::string(read.GetAudioIDs()[1].pack_ref, 11), "AP_00031001");
  EXPECT_EQ(read.GetAudioIDs()[1].track_index, 2);

  // Two bytes cannot hold the two counts, which take 4.
  MemoryWaveIO tiny(Bytes{1, 0});
  WaveCHNA bad;
  EXPECT_EQ(failure_of([&] { bad.Read(&tiny, 2); }), "'size >= 4' check failed");
}

}  // namespace
