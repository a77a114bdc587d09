/*
 * Creates OP-1A writer files through a fixture and checks how the flavour, the frame rate and the
 * setters shape them, how tracks and wave chunks get their IDs, and which requests are refused.
 * Refusals are run inside failure_of, which hands back the failure text for an exact comparison,
 * so rewording a check in the writer breaks these tests. Settings such as clip wrapping come
 * before the first track. The last test goes the full way, from created track through
 * PrepareTracks and samples to WriteContentPackages, and compares the bytes that come out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "src/common/RateAndPosition.h"
#include "src/mxf_op1a/OP1APCMTrack.h"
#include "src/mxf_op1a/OP1AXMLTrack.h"
#include "src/wave/WaveChunkIDs.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_op1a/op1a_file_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::OP1AFileFixture;

namespace {

// The two rates with denominator 1001 are not whole numbers of frames per second, so intervals
// counted in seconds have to be rounded to whole frames.
const mxfRational k25 = {25, 1};
const mxfRational k2997 = {30000, 1001};
const mxfRational k50 = {50, 1};
const mxfRational k5994 = {60000, 1001};

// The array reference accepts only four characters plus the terminator, so a wrong-length literal
// does not compile. The result is a raw owning pointer: the caller either keeps it and passes
// false to AddWaveChunk, or hands it over with true.
WaveChunk *chunk(const char (&id)[5]) { return new WaveFileChunk(make_wave_chunk_id(id), nullptr, false, 0, 0); }

}  // namespace

// Picture, sound and data tracks count separately from 1001, 2001 and 3001, and the type number
// counts from 0 within each kind. ANC and VBI share the data sequence, so the VBI track becomes
// 3002 with type number 1. The track index ignores the kind and runs from 0 to 5 in creation
// order.
TEST(OP1AFileTest, TrackIdsInCreationOrder) {
  OP1AFileFixture file(0, k25);
  const struct {
    EssenceType type;
    uint32_t track_id;
    uint8_t type_number;
  } tracks[] = {
      {WAVE_PCM, 2001, 0}, {Unc_HD_1080i, 1001, 0}, {ANC_Data, 3001, 0},
      {WAVE_PCM, 2002, 1}, {Unc_HD_1080i, 1002, 1}, {VBI_Data, 3002, 1},
  };
  uint32_t index = 0;
  for (const auto &t : tracks) {
    OP1ATrack *track = file->CreateTrack(t.type);
    EXPECT_EQ(t.track_id, track->GetTrackId()) << index;
    EXPECT_EQ(t.type_number, track->GetTrackTypeNumber()) << index;
    EXPECT_EQ(index, track->GetTrackIndex());
    EXPECT_EQ(track, file->GetTrack(index));
    index++;
  }
  EXPECT_EQ(901u, file->GetTrackIdHelper()->GetId("TimecodeTrack"));
  EXPECT_EQ(1u, file->GetStreamIdHelper()->GetId("IndexStream"));
  EXPECT_EQ(2u, file->GetStreamIdHelper()->GetId("BodyStream"));
  // a frame-wrapped file keeps the frame rate whatever tracks it has
  EXPECT_EQ(k25, file->GetEditRate());
  // Six tracks have indexes 0 to 5, so 6 is the first index out of range.
  EXPECT_EQ("'track_index < mTracks.size()' assertion failed", failure_of([&] { file->GetTrack(6); }));
}

// The expected flavour is what the file reports after resolving the requested bits, which may add
// bits or leave some without effect. The IMF interval is one minute of whole frames: 25 * 60 =
// 1500, and 30000 * 60 / 1001 = 1798.2, cut to 1798. The larger reserves are 2 MiB and 4 MiB on
// top of the default 8192 bytes.
TEST(OP1AFileTest, ProfilesAndIntervals) {
  const struct {
    int flavour;
    mxfRational rate;
    int expected_flavour;
    int64_t interval;
    uint32_t reserve;
    uint32_t kag_size;
    bool system_item;
    bool timecode_track;
  } cases[] = {
      {0, k25, 0, 0, 8192, 1, false, true},
      {OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR, k25, 0x20c0, 238, 8192, 512, true, true},
      {OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR, k50, 0x20c0, 478, 8192, 512, true, true},
      {OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR, k2997, 0x20c0, 298, 8192, 512, true, true},
      {OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR, k5994, 0x20c0, 598, 8192, 512, true, true},
      {OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR, k25, 0x00c0, 0, 0x202000, 1, true, true},
      {OP1A_AS11_FLAVOUR | OP1A_SYSTEM_ITEM_FLAVOUR, k25, 0x0a00, 0, 0x402000, 1, false, true},
      {OP1A_IMF_FLAVOUR, k25, 0x1000, 1500, 8192, 1, false, false},
      {OP1A_IMF_FLAVOUR, k2997, 0x1000, 1798, 8192, 1, false, false},
      {OP1A_IMF_FLAVOUR | OP1A_SYSTEM_ITEM_FLAVOUR, k25, 0x1800, 1500, 8192, 1, false, false},
      {OP1A_SYSTEM_ITEM_FLAVOUR | OP1A_KAG_512_FLAVOUR, k25, 0x0802, 0, 8192, 512, true, true},
  };
  for (const auto &c : cases) {
    OP1AFileFixture file(c.flavour, c.rate);
    EXPECT_EQ(c.expected_flavour, file->GetFlavour()) << c.flavour;
    EXPECT_EQ(c.interval, file->GetPartitionInterval()) << c.flavour;
    EXPECT_EQ(c.reserve, file->GetReserveMinBytes()) << c.flavour;
    EXPECT_EQ(c.kag_size, file->GetKAGSize()) << c.flavour;
    EXPECT_EQ(c.system_item, file->HaveSystemItem()) << c.flavour;
    EXPECT_EQ(c.timecode_track, file->HaveAddTimecodeTrack()) << c.flavour;
    // The comparison is with the whole flavour value, not a bit test, so it holds for the rows
    // that ask for exactly this profile.
    EXPECT_EQ(c.flavour == OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR, file->IsSignalST3792()) << c.flavour;
    EXPECT_EQ((c.flavour & OP1A_IMF_FLAVOUR) != 0, file->IsPrimaryPackage() && file->IsIndexFollowsEssence());
  }

  // only the first profile bit applies; the system item is then a setting of its own
  OP1AFileFixture as11(OP1A_AS11_FLAVOUR | OP1A_SYSTEM_ITEM_FLAVOUR, k25);
  as11->SetAddSystemItem(true);
  EXPECT_TRUE(as11->HaveSystemItem());

  // about ten seconds of a rate below 6 frames per second is no interval at all
  EXPECT_EQ("'frame_count >= 0' check failed", failure_of([] {
              OP1AFileFixture file(OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR, {5, 1});
            }));
  // One bad rate for each way to fail the check: zero denominator, zero numerator, negative
  // numerator. The interval is computed from the rate, so construction itself fails.
  for (mxfRational rate : {mxfRational{25, 0}, mxfRational{0, 1}, mxfRational{-25, 1}}) {
    EXPECT_EQ("'frame_rate.numerator > 0 && frame_rate.denominator > 0' check failed",
              failure_of([&] { OP1AFileFixture file(OP1A_IMF_FLAVOUR, rate); }));
  }
  // a minute at a rate whose numerator times 60 overflows 32 bits
  OP1AFileFixture fast(OP1A_IMF_FLAVOUR, {120000000, 1001});
  // 120000000 * 60 is 7200000000, beyond 32 bits; divided by 1001 it gives 7192807.19, cut to
  // 7192807.
  EXPECT_EQ(7192807, fast->GetPartitionInterval());
}

TEST(OP1AFileTest, SettingChecks) {
  OP1AFileFixture file(0, k25);
  // Zero is allowed for the interval and for both offsets. The start offset counts upwards and the
  // end offset downwards, hence the opposite signs in their checks.
  EXPECT_EQ("'frame_count >= 0' check failed", failure_of([&] { file->SetPartitionInterval(-1); }));
  EXPECT_EQ("'offset >= 0' check failed", failure_of([&] { file->SetOutputStartOffset(-1); }));
  EXPECT_EQ("'offset <= 0' check failed", failure_of([&] { file->SetOutputEndOffset(1); }));
  file->SetOutputStartOffset(3);
  file->SetOutputEndOffset(-2);
  EXPECT_EQ(3, file->GetOutputStartOffset());
  EXPECT_EQ(-2, file->GetOutputEndOffset());
  // The value replaces the default of 8192 bytes; it is neither added to it nor held at that
  // minimum.
  file->ReserveHeaderMetadataSpace(100);
  EXPECT_EQ(100u, file->GetReserveMinBytes());

  // Clip wrapping must be chosen while the file has no tracks, because it decides which tracks may
  // be created.
  file->CreateTrack(WAVE_PCM);
  EXPECT_EQ("'mTracks.empty()' check failed", failure_of([&] { file->SetClipWrapped(true); }));

  // the content package manager refuses clip wrapping once a system item is registered
  OP1AFileFixture system_item(OP1A_SYSTEM_ITEM_FLAVOUR, k25);
  EXPECT_EQ("'!enable || !mHaveSystemItem' assertion failed", failure_of([&] { system_item->SetClipWrapped(true); }));
}

TEST(OP1AFileTest, TrackCreationRefusals) {
  const char *clip_text = "OP-1A clip wrapping only supported for a single sound track";
  {
    OP1AFileFixture file(0, k25);
    file->SetClipWrapped(true);
    // A refused track leaves nothing behind: the sound track can still be created afterwards, and
    // the count at the end of the block is 1.
    EXPECT_EQ(clip_text, failure_of([&] { file->CreateTrack(Unc_HD_1080i); }));
    OP1ATrack *sound = file->CreateTrack(WAVE_PCM);
    // the file takes the sound track's edit rate: one edit unit per sample
    EXPECT_EQ(SAMPLING_RATE_48K, sound->GetEditRate());
    EXPECT_EQ(SAMPLING_RATE_48K, file->GetEditRate());
    EXPECT_EQ(clip_text, failure_of([&] { file->CreateTrack(WAVE_PCM); }));
    EXPECT_EQ(clip_text, failure_of([&] { file->CreateTrack(ANC_Data); }));
    EXPECT_EQ(1u, file->GetNumTracks());
  }
  {
    OP1AFileFixture file(0, k25);
    // One ANC and one VBI track may stand side by side; the limit applies to each type separately.
    file->CreateTrack(ANC_Data);
    file->CreateTrack(VBI_Data);
    EXPECT_EQ("Only a single ST 436 ANC track is allowed", failure_of([&] { file->CreateTrack(ANC_Data); }));
    EXPECT_EQ("Only a single ST 436 VBI track is allowed", failure_of([&] { file->CreateTrack(VBI_Data); }));
    // kinds not built into the writer
    EXPECT_EQ("'false' assertion failed", failure_of([&] { file->CreateTrack(Avid_10b_Unc_SD); }));
    EXPECT_EQ("'false' assertion failed", failure_of([&] { file->CreateTrack(MJPEG_2_1); }));
  }
}

// Plain stream IDs, wave chunks and XML tracks draw from one counter per file that starts at 10.
// Registering two chunks with the same ID succeeds and gives both a stream ID; the ambiguity is
// reported only when that ID is looked up.
TEST(OP1AFileTest, WaveChunkRegistry) {
  OP1AFileFixture file(0, k25);
  EXPECT_EQ(10u, file->CreateStreamId());
  // This chunk is passed with false, so the unique_ptr stays its owner. The chunks passed with
  // true have no owner left in the test.
  std::unique_ptr<WaveChunk> kept(chunk("axml"));
  EXPECT_EQ(11u, file->AddWaveChunk(kept.get(), false));
  EXPECT_EQ(12u, file->AddADMWaveChunk(chunk("chna"), true, {g_Null_UL}));
  EXPECT_EQ(13u, file->AddWaveChunk(chunk("bxml"), true));
  EXPECT_EQ(14u, file->AddWaveChunk(chunk("bxml"), true));

  EXPECT_EQ(11u, file->GetWaveChunkStreamID(make_wave_chunk_id("axml")));

  // an XML track takes its generic stream id when it is created, in turn with the chunks
  OP1AFileFixture other(0, k25);
  // A second file starts at 10 again, which shows that the counter is not shared between files.
  EXPECT_EQ(10u, other->CreateXMLTrack()->GetStreamId());
  EXPECT_EQ(11u, other->AddWaveChunk(chunk("axml"), true));
  EXPECT_EQ(12u, file->GetADMWaveChunkStreamID(make_wave_chunk_id("chna")));
  EXPECT_EQ(
      "Wave chunk 'axml' is not identified as containing ADM audio metadata (using an "
      "ADMAudioMetadataSubDescriptor)",
      failure_of([&] { file->GetADMWaveChunkStreamID(make_wave_chunk_id("axml")); }));
  EXPECT_EQ("Multiple wave chunks with ID 'bxml' exist in OP1a output file",
            failure_of([&] { file->GetWaveChunkStreamID(make_wave_chunk_id("bxml")); }));
  // Asking for a chunk that was not added reports its absence, even through the ADM lookup, rather
  // than the missing ADM identification.
  EXPECT_EQ("Wave chunk 'sxml' does not exist in OP1a output file",
            failure_of([&] { file->GetADMWaveChunkStreamID(make_wave_chunk_id("sxml")); }));
}

// Both flavours must leave the written bytes unchanged. The expected output is a 16-byte key, the
// length 83 00 00 64, where 83 announces three length bytes and 0x64 is 100, and then the 100
// bytes of the frame.
TEST(OP1AFileTest, ChecksumLayerPassesWritesThrough) {
  for (int flavour : {(int)OP1A_FILE_MD5_FLAVOUR, (int)OP1A_SINGLE_PASS_WRITE_FLAVOUR}) {
    OP1AFileFixture file(flavour, k25);
    OP1ATrack *track = file->CreateTrack(ANC_Data);
    // The tracks must exist before they are prepared, and the samples must be written before the
    // content packages are.
    file.PrepareTracks();
    std::vector<uint8_t> frame(100, 0x44);
    track->WriteSamplesInt(frame.data(), 100, 1);
    file.WriteContentPackages();
    Bytes expected = kiv_test::Hex("06 0e 2b 34 01 02 01 01 0d 01 03 01 17 01 02 01  83 00 00 64");
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(expected, file.bytes()) << flavour;
  }
}
