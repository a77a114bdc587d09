/*
 * Drives WaveWriter into memory streams and temporary files and checks the resulting bytes at
 * computed offsets, by reading them back with WaveReader, or with ffprobe and ffmpeg. The calls
 * follow one order: create tracks and set their format, add chunks, PrepareWrite for the header,
 * WriteSamples per track, and CompleteWrite, which settles what is still open in header and data.
 * Tracks share one interleaved data chunk, so several tests watch when samples reach the stream
 * and what happens if one track runs ahead. Others cover the change from RIFF to a 64-bit form.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "src/common/RateAndPosition.h"
#include "src/common/Timecode.h"
#include "test/support/common/failure_capture.h"
#include "test/support/test_util.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveReader.h"
#include "src/wave/WaveWriter.h"
#include "test/support/wave/wave_test_support.h"

using namespace kiv;
using kiv_test::Bytes;
using kiv_test::failure_of;
using kiv_test::get_le;
using kiv_test::get_text;
using kiv_test::id_of;
using kiv_test::LogCapture;
using kiv_test::MemoryChunk;
using kiv_test::MemoryWaveIO;
using kiv_test::pattern_samples;

namespace {

// Offsets in a file written outside the ADM form: form, JUNK/ds64, bext, fmt, fact, data.
const size_t DS64_POS = 12;
// 12 bytes of form header plus 8 + 28 of the JUNK or ds64 chunk. The following offsets come to 658
// for fmt, 682 for fact and 694 for data. They hold as long as the coding history is empty and no
// further chunk is added in front of the data.
const size_t BEXT_POS = 48;
const size_t FMT_POS = BEXT_POS + 8 + 602;
const size_t FACT_POS = FMT_POS + 24;
const size_t DATA_POS = FACT_POS + 12;

// Keeps the bytes of the first part of the file only; later writes just move the end, so a
// file can grow past 4 GiB without being stored.
class SparseWaveIO : public MemoryWaveIO {
 public:
  // 1 MiB is far more than the header needs, so a header rewritten at completion still lands in
  // the stored part.
  static const int64_t KEEP = 1 << 20;
  using MemoryWaveIO::Read;
  using MemoryWaveIO::Write;
  // Stores the part of a write that lies below KEEP. A write of 300 bytes at KEEP - 100 stores
  // 100, and one that starts beyond KEEP stores none, as the inner max turns the negative distance
  // into 0. The position and the end advance by the whole size, and the full size is returned so
  // that the writer sees a complete write.
  uint32_t Write(const uint8_t *src, uint32_t size) override {
    int64_t kept = std::min<int64_t>(size, std::max<int64_t>(0, KEEP - pos));
    if (kept > 0) {
      if (pos + kept > (int64_t)data.size()) data.resize(pos + kept);
      memcpy(data.data() + pos, src, kept);
    }
    pos += size;
    end = std::max(end, pos);
    return size;
  }
  // Seeks from the end have to use the counted length, because the stored bytes stop at KEEP.
  bool Seek(int64_t offset, int whence) override {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? pos : end;
    pos = base + offset;
    return true;
  }
  int64_t Size() override { return end; }
  // Length of the pretended file. It only grows: rewriting the header moves the position back but
  // leaves this value alone.
  int64_t end = 0;
};

// The stream stays with the caller, so a test can look at its bytes after completion. It has to
// outlive the writer that is returned.
std::unique_ptr<WaveWriter> stereo_writer(MemoryWaveIO *io, uint16_t bits = 16) {
  std::unique_ptr<WaveWriter> writer(new WaveWriter(io, false));
  WaveTrackWriter *track = writer->CreateTrack();
  track->SetSamplingRate(SAMPLING_RATE_48K);
  track->SetQuantizationBits(bits);
  track->SetChannelCount(2);
  return writer;
}

// Without an announced count the sizes in the header are 0 until CompleteWrite fills them in. The
// JUNK chunk of 28 zero bytes holds the place for a ds64 chunk of the same size, so a file that
// grows too large can be changed without moving anything.
TEST(WaveWriterTest, SizesFilledInAtCompletion) {
  MemoryWaveIO io;
  std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
  writer->PrepareWrite();
  // A reference, so the checks after completion see the grown file and not the header as it was
  // here.
  const Bytes &b = io.data;
  ASSERT_EQ(b.size(), DATA_POS + 8);
  EXPECT_EQ(get_text(b, 0, 4), "RIFF");
  EXPECT_EQ(get_le(b, 4, 4), 0u);
  EXPECT_EQ(get_text(b, 8, 4), "WAVE");
  EXPECT_EQ(get_text(b, DS64_POS, 4), "JUNK");
  EXPECT_EQ(get_le(b, DS64_POS + 4, 4), 28u);
  EXPECT_EQ(Bytes(b.begin() + DS64_POS + 8, b.begin() + BEXT_POS), Bytes(28, 0));
  EXPECT_EQ(get_text(b, BEXT_POS, 4), "bext");
  EXPECT_EQ(get_le(b, BEXT_POS + 4, 4), 602u);
  EXPECT_EQ(get_text(b, FMT_POS, 4), "fmt ");
  EXPECT_EQ(get_le(b, FMT_POS + 4, 4), 16u);
  EXPECT_EQ(get_le(b, FMT_POS + 8, 2), 1u);
  EXPECT_EQ(get_le(b, FMT_POS + 10, 2), 2u);
  EXPECT_EQ(get_le(b, FMT_POS + 12, 4), 48000u);
  EXPECT_EQ(get_le(b, FMT_POS + 16, 4), 4u * 48000u);
  EXPECT_EQ(get_le(b, FMT_POS + 20, 2), 4u);
  EXPECT_EQ(get_le(b, FMT_POS + 22, 2), 16u);
  EXPECT_EQ(get_text(b, FACT_POS, 4), "fact");
  EXPECT_EQ(get_le(b, FACT_POS + 8, 4), 0u);
  EXPECT_EQ(get_text(b, DATA_POS, 4), "data");
  EXPECT_EQ(get_le(b, DATA_POS + 4, 4), 0u);

  Bytes samples = pattern_samples(1000, 2, 2);
  writer->GetTrack(0)->WriteSamples(samples.data(), (uint32_t)samples.size(), 1000);
  writer->CompleteWrite();
  EXPECT_EQ(b.size(), DATA_POS + 8 + 4000);
  EXPECT_EQ(get_le(b, 4, 4), b.size() - 8);
  EXPECT_EQ(get_le(b, DATA_POS + 4, 4), 4000u);
  EXPECT_EQ(get_le(b, FACT_POS + 8, 4), 1000u);
  EXPECT_EQ(Bytes(b.begin() + DATA_POS + 8, b.end()), samples);
  EXPECT_EQ(writer->GetDuration(), 1000);
  EXPECT_EQ(writer->GetTrack(0)->GetDuration(), 1000);
}

// With the count known, 1000 samples of 4 bytes, the sizes are right from the first write, and
// completion must leave every header byte alone. That suits a stream whose start can't be
// rewritten later.
TEST(WaveWriterTest, AnnouncedCountGivesFinalHeaderUpFront) {
  MemoryWaveIO io;
  std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
  writer->SetSampleCount(1000);
  writer->SetStartTimecode(Timecode(FRAME_RATE_25, false, 10, 0, 0, 0));
  writer->PrepareWrite();
  Bytes header = io.data;
  EXPECT_EQ(get_le(header, 4, 4), DATA_POS + 8 + 4000 - 8);
  EXPECT_EQ(get_le(header, DATA_POS + 4, 4), 4000u);
  EXPECT_EQ(get_le(header, FACT_POS + 8, 4), 1000u);
  // 10 hours at 25 Hz as 48 kHz samples.
  EXPECT_EQ(get_le(header, BEXT_POS + 8 + 338, 8), 36000ULL * 48000ULL);

  Bytes samples = pattern_samples(1000, 2, 2);
  writer->GetTrack(0)->WriteSamples(samples.data(), (uint32_t)samples.size(), 1000);
  writer->CompleteWrite();
  EXPECT_EQ(Bytes(io.data.begin(), io.data.begin() + header.size()), header);
}

// The pad byte belongs to the RIFF size but not to the data chunk's own size. 1001 bytes of
// samples give a file of 694 + 8 + 1001 + 1 = 1704 bytes, a RIFF size of 1696 and a data size of
// 1001.
TEST(WaveWriterTest, OddDataSizeGetsACountedPadByte) {
  MemoryWaveIO io;
  WaveWriter writer(&io, false);
  WaveTrackWriter *track = writer.CreateTrack();
  track->SetQuantizationBits(8);
  writer.PrepareWrite();
  Bytes samples = pattern_samples(1001, 1, 1);
  track->WriteSamples(samples.data(), (uint32_t)samples.size(), 1001);
  writer.CompleteWrite();
  EXPECT_EQ(io.data.size(), DATA_POS + 8 + 1001 + 1);
  EXPECT_EQ(io.data.back(), 0);
  EXPECT_EQ(get_le(io.data, DATA_POS + 4, 4), 1001u);
  EXPECT_EQ(get_le(io.data, 4, 4), io.data.size() - 8);

  // Announced up front, the header already counts the pad byte and is not rewritten.
  MemoryWaveIO io2;
  WaveWriter announced(&io2, false);
  announced.CreateTrack()->SetQuantizationBits(8);
  announced.SetSampleCount(1001);
  announced.PrepareWrite();
  EXPECT_EQ(get_le(io2.data, 4, 4), io.data.size() - 8);
  announced.GetTrack(0)->WriteSamples(samples.data(), (uint32_t)samples.size(), 1001);
  announced.CompleteWrite();
  ASSERT_EQ(io2.data.size(), io.data.size());
  // The bext chunks differ (UMID, time); everything else is the same.
  EXPECT_EQ(Bytes(io2.data.begin(), io2.data.begin() + BEXT_POS), Bytes(io.data.begin(), io.data.begin() + BEXT_POS));
  EXPECT_EQ(Bytes(io2.data.begin() + FMT_POS, io2.data.end()), Bytes(io.data.begin() + FMT_POS, io.data.end()));
}

// A chna object or an axml chunk is enough to switch the layout. As bext and fact are missing, fmt
// moves up to offset 48 and the next chunk to 72, so the offset constants for the later chunks
// don't apply here.
TEST(WaveWriterTest, ADMFormLeavesOutBextAndFact) {
  for (bool use_chna_object : {true, false}) {
    SCOPED_TRACE(use_chna_object);
    MemoryWaveIO io;
    std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
    if (use_chna_object) {
      WaveCHNA::AudioID id;
      // The text fields have a fixed width and are filled with memcpy, without a terminator.
      // Clearing the struct first gives the fields that are not set a defined content.
      memset(&id, 0, sizeof(id));
      id.track_index = 1;
      memcpy(id.uid, "ATU_00000001", 12);
      writer->GetTrack(0)->AddADMAudioID(id);
    } else {
      writer->AddChunk(new MemoryChunk("axml", Bytes{'<', 'a', '/', '>', '\n'}), true);
    }
    writer->PrepareWrite();
    Bytes samples = pattern_samples(10, 2, 2);
    writer->GetTrack(0)->WriteSamples(samples.data(), (uint32_t)samples.size(), 10);
    writer->CompleteWrite();

    const Bytes &b = io.data;
    EXPECT_EQ(get_text(b, 0, 4), "RIFF");
    EXPECT_EQ(get_text(b, DS64_POS, 4), "JUNK");
    EXPECT_EQ(get_text(b, 48, 4), "fmt ");
    std::string next = use_chna_object ? "chna" : "axml";
    EXPECT_EQ(get_text(b, 72, 4), next);
    // A chna body with one entry takes 4 + 40 bytes. The 5 bytes of axml are odd and need a pad
    // byte, so the data starts at 124 or at 86.
    size_t data_pos = 72 + (use_chna_object ? 8 + 44 : 8 + 5 + 1);
    EXPECT_EQ(get_text(b, data_pos, 4), "data");
    EXPECT_EQ(get_le(b, data_pos + 4, 4), 40u);
    EXPECT_EQ(get_le(b, 4, 4), b.size() - 8);

    std::unique_ptr<WaveReader> reader(WaveReader::Open(new MemoryWaveIO(b), true));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->GetDuration(), 10);
    EXPECT_EQ(reader->GetBEXT(), nullptr);
    EXPECT_EQ(reader->GetCHNA() != nullptr, use_chna_object);
  }
}

// What the writer puts in bext and chna is what the reader finds.
TEST(WaveWriterTest, BextAndChnaRoundTrip) {
  for (bool loudness : {false, true}) {
    SCOPED_TRACE(loudness);
    MemoryWaveIO io;
    std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
    WaveBEXT *bext = writer->GetBEXT();
    bext->SetDescription("Round trip");
    bext->SetOriginator("kiv tests");
    bext->SetOriginatorTimestamp({2024, 2, 29, 23, 59, 58, 0});
    bext->AppendCodingHistory("A=PCM,F=48000,W=16,M=stereo");
    if (loudness) {
      bext->SetLoudnessValue(-2300);
      bext->SetMaxTruePeakLevel(-150);
    }
    writer->PrepareWrite();
    // A change of the same size after the header is written is rewritten in place.
    bext->SetTimeReference(123456789);
    Bytes samples = pattern_samples(10, 2, 2);
    writer->GetTrack(0)->WriteSamples(samples.data(), (uint32_t)samples.size(), 10);
    writer->CompleteWrite();

    std::unique_ptr<WaveReader> reader(WaveReader::Open(new MemoryWaveIO(io.data), true));
    ASSERT_TRUE(reader);
    WaveBEXT *read = reader->GetBEXT();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetVersion(), loudness ? 2 : 1);
    EXPECT_EQ(read->GetDescription(), "Round trip");
    EXPECT_EQ(read->GetOriginator(), "kiv tests");
    EXPECT_EQ(read->GetOriginatorTimestamp().day, 29);
    EXPECT_EQ(read->GetOriginatorTimestamp().sec, 58);
    EXPECT_EQ(read->GetTimeReference(), 123456789u);
    EXPECT_EQ(memcmp(read->GetUMID(), bext->GetUMID(), 64), 0);
    EXPECT_EQ(read->GetLoudnessValue(), loudness ? -2300 : 0);
    EXPECT_EQ(read->GetMaxTruePeakLevel(), loudness ? -150 : 0);
    EXPECT_EQ(read->GetCodingHistory(), "A=PCM,F=48000,W=16,M=stereo\r\n");
    EXPECT_EQ(reader->GetDuration(), 10);
  }

  MemoryWaveIO io;
  std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
  // Channel counts are brought up to date first because the audio ids of a track are placed by its
  // channel offset in the file.
  writer->UpdateChannelCounts();
  for (uint16_t channel : {1, 2}) {
    WaveCHNA::AudioID id;
    memset(&id, 0, sizeof(id));
    id.track_index = channel;
    memcpy(id.uid, channel == 1 ? "ATU_00000001" : "ATU_00000002", 12);
    memcpy(id.track_ref, "AT_00010001_01", 14);
    memcpy(id.pack_ref, "AP_00010002", 11);
    writer->GetTrack(0)->AddADMAudioID(id);
  }
  writer->PrepareWrite();
  // No samples were written. Completion still leaves a file that opens, with an empty data chunk.
  writer->CompleteWrite();
  std::unique_ptr<WaveReader> reader(WaveReader::Open(new MemoryWaveIO(io.data), true));
  ASSERT_TRUE(reader);
  WaveCHNA *chna = reader->GetCHNA();
  ASSERT_NE(chna, nullptr);
  EXPECT_EQ(chna->GetNumTracks(), 2);
  EXPECT_EQ(chna->GetNumUIDs(), 2);
  ASSERT_EQ(chna->GetAudioIDs(2).size(), 1u);
  // The stored fields have no terminator of their own, so the length has to be given when a string
  // is made from them.
  EXPECT_EQ(std::string(chna->GetAudioIDs(2)[0].uid, 12), "ATU_00000002");
  EXPECT_EQ(std::string(chna->GetAudioIDs(2)[0].track_ref, 14), "AT_00010001_01");
  EXPECT_EQ(std::string(chna->GetAudioIDs(2)[0].pack_ref, 11), "AP_00010002");
}

// A chunk replaces an earlier one with the same id, and the writer deletes the old one if it owned
// it. AAAA is added last but written first. It takes 8 + 1 bytes and a pad byte, so LIST starts 10
// bytes further; that takes 8 + 5 + 1, which puts the data chunk at 24.
TEST(WaveWriterTest, PassThroughChunksInIdOrder) {
  MemoryWaveIO io;
  std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
  bool first_deleted = false;
  writer->AddChunk(new MemoryChunk("LIST", Bytes{1, 2, 3}, &first_deleted), true);
  MemoryChunk kept("LIST", Bytes{4, 5, 6, 7, 8});
  // This chunk lives on the stack, so the writer must not own it.
  writer->AddChunk(&kept, false);
  EXPECT_TRUE(first_deleted);
  writer->AddChunk(new MemoryChunk("AAAA", Bytes{9}), true);
  // Built-in ids other than chna are never written.
  writer->AddChunk(new MemoryChunk("fmt ", Bytes{0, 0}), true);
  EXPECT_TRUE(writer->HaveChunk(id_of("LIST")));
  EXPECT_FALSE(writer->HaveChunk(id_of("ZZZZ")));
  writer->PrepareWrite();
  writer->CompleteWrite();

  const Bytes &b = io.data;
  EXPECT_EQ(get_text(b, DATA_POS, 4), "AAAA");
  EXPECT_EQ(Bytes(b.begin() + DATA_POS + 8, b.begin() + DATA_POS + 10), (Bytes{9, 0}));
  EXPECT_EQ(get_text(b, DATA_POS + 10, 4), "LIST");
  EXPECT_EQ(get_le(b, DATA_POS + 14, 4), 5u);
  EXPECT_EQ(get_text(b, DATA_POS + 24, 4), "data");
  EXPECT_EQ(b.size(), DATA_POS + 32);
}

// The writer can hold its chna content as an object or as a ready chunk, but not as both, since a
// file would then have two. Adding the chunk drops the object; HaveChunk answers for either form,
// and after the removal neither is left.
TEST(WaveWriterTest, CHNAObjectAndChunkReplaceEachOther) {
  MemoryWaveIO io;
  WaveWriter writer(&io, false);
  writer.AddCHNA(new WaveCHNA(), true);
  EXPECT_TRUE(writer.HaveChunk(WAVE_CHUNK_ID_chna));
  ASSERT_NE(writer.GetCHNA(), nullptr);
  writer.AddChunk(new MemoryChunk("chna", Bytes(4, 0)), true);
  EXPECT_EQ(writer.GetCHNA(), nullptr);
  EXPECT_TRUE(writer.HaveChunk(WAVE_CHUNK_ID_chna));
  writer.RemoveChunk(WAVE_CHUNK_ID_chna);
  EXPECT_FALSE(writer.HaveChunk(WAVE_CHUNK_ID_chna));
}

TEST(WaveWriterTest, ChannelOffsetsAndAudioIDs) {
  MemoryWaveIO io;
  WaveWriter writer(&io, false);
  WaveTrackWriter *mono = writer.CreateTrack();
  WaveTrackWriter *stereo = writer.CreateTrack();
  stereo->SetChannelCount(2);
  // Offsets are worked out from the tracks before it: the mono track fills channel 0, so the
  // stereo track starts at 1 and the file has 3 channels.
  writer.UpdateChannelCounts();
  EXPECT_EQ(stereo->GetChannelOffset(), 1);
  EXPECT_EQ(writer.GetChannelCount(), 3);
  EXPECT_EQ(stereo->GetSampleSize(), 4u);
  EXPECT_EQ(mono->GetTrackIndex(), 0u);
  WaveCHNA::AudioID id;
  memset(&id, 0, sizeof(id));
  // The index counts from 1 within the track. Its first channel is the second of the file, so the
  // entry is found under 2 in the chna object.
  id.track_index = 1;
  memcpy(id.uid, "ATU_00000001", 12);
  stereo->AddADMAudioID(id);
  ASSERT_NE(writer.GetCHNA(), nullptr);
  EXPECT_EQ(writer.GetCHNA()->GetAudioIDs(2).size(), 1u);
}

// All tracks go into one fmt chunk, so they have to agree on bits and sampling rate. Setting the
// first track differently from the defaults is accepted; the conflict arises when another track is
// given a different value. Rejected calls leave the writer usable, as PrepareWrite succeeds
// afterwards.
TEST(WaveWriterTest, SettingsChecks) {
  MemoryWaveIO io;
  WaveWriter writer(&io, false);
  WaveTrackWriter *a = writer.CreateTrack();
  WaveTrackWriter *b = writer.CreateTrack();
  a->SetQuantizationBits(24);
  b->SetQuantizationBits(24);
  EXPECT_EQ(failure_of([&] { b->SetQuantizationBits(16); }), "Variable quantization bits not supported in wave writer");
  EXPECT_EQ(failure_of([&] { a->SetQuantizationBits(33); }), "'bits > 0 && bits <= 32' check failed");
  EXPECT_EQ(failure_of([&] { a->SetSamplingRate({48000, 1001}); }), "'sampling_rate.denominator == 1' check failed");
  a->SetSamplingRate({96000, 1});
  EXPECT_EQ(failure_of([&] { b->SetSamplingRate(SAMPLING_RATE_48K); }),
            "Variable sampling rate not supported in wave writer");
  EXPECT_EQ(failure_of([&] { a->SetChannelCount(0); }), "'count > 0' check failed");
  EXPECT_EQ(failure_of([&] { writer.GetTrack(2); }), "'track_index < mTracks.size()' check failed");
  writer.PrepareWrite();
  uint8_t buffer[6] = {0};
  // Three samples of one 24-bit channel need 9 bytes and the call offers 6, so it is refused
  // before anything is read past the buffer.
  EXPECT_EQ(failure_of([&] { a->WriteSamples(buffer, 6, 3); }),
            "'size >= num_samples * track_block_align' check failed");
  EXPECT_EQ(WaveWriter::GetBuiltinChunkListString(), WaveReader::GetBuiltinChunkListString());

  MemoryWaveIO empty_io;
  WaveWriter empty(&empty_io, false);
  EXPECT_EQ(failure_of([&] { empty.PrepareWrite(); }), "'mChannelCount > 0' check failed");
}

// The data chunk of a completed two-track writer.
Bytes data_of(const Bytes &file) { return Bytes(file.begin() + DATA_POS + 8, file.end()); }

// Interleaves mono tracks of 16-bit samples; missing samples are zero.
Bytes interleave(const std::vector<Bytes> &tracks, size_t num_samples) {
  Bytes out;
  for (size_t s = 0; s < num_samples; s++)
    for (const Bytes &t : tracks)
      for (int i = 0; i < 2; i++) out.push_back(s * 2 + i < t.size() ? t[s * 2 + i] : 0);
  return out;
}

// Two mono 16-bit tracks with distinct samples, prepared for writing.
struct TwoTracks {
  explicit TwoTracks(uint32_t num_samples)
      : a(pattern_samples(num_samples, 1, 2)), b(pattern_samples(num_samples, 1, 2)), writer(&io, false) {
    // Flips the same bits in each byte, so the two tracks differ in every position and swapped
    // tracks can't pass.
    for (uint8_t &v : b) v ^= 0x5A;
    ta = writer.CreateTrack();
    tb = writer.CreateTrack();
    writer.PrepareWrite();
  }
  Bytes a, b;
  // Declared ahead of the writer because the writer is built with its address. Members are
  // destroyed in reverse order, so the stream also outlives the writer.
  MemoryWaveIO io;
  WaveWriter writer;
  WaveTrackWriter *ta, *tb;
};

// Samples are gathered in segments that go to the stream once every track has filled them. In the
// first part a block of the first track changes nothing in the file, and the second track's block
// brings both out as 1920 * 4 = 7680 bytes.
TEST(WaveWriterTest, TracksInterleaveThroughSegments) {
  // Alternating equal blocks: one segment at a time.
  TwoTracks even(3840);
  for (int block = 0; block < 2; block++) {
    even.ta->WriteSamples(even.a.data() + block * 3840, 3840, 1920);
    EXPECT_EQ(even.io.data.size(), DATA_POS + 8 + block * 7680u);
    even.tb->WriteSamples(even.b.data() + block * 3840, 3840, 1920);
    EXPECT_EQ(even.io.data.size(), DATA_POS + 8 + (block + 1) * 7680u);
  }
  even.writer.CompleteWrite();
  EXPECT_EQ(data_of(even.io.data), interleave({even.a, even.b}, 3840));

  // One track ahead: its second half waits for the other, which never comes.
  TwoTracks ahead(3840);
  // A single call makes a single segment of 3840 samples. The other track fills only half of it,
  // so even the half that is complete stays in memory until CompleteWrite, which puts zeros for
  // the missing samples and warns.
  ahead.ta->WriteSamples(ahead.a.data(), 7680, 3840);
  ahead.tb->WriteSamples(ahead.b.data(), 3840, 1920);
  EXPECT_EQ(ahead.io.data.size(), DATA_POS + 8);
  LogCapture log;
  ahead.writer.CompleteWrite();
  EXPECT_TRUE(log.Has(WARN_LOG_LEVEL, "Wave tracks with unequal duration\n"));
  EXPECT_EQ(ahead.writer.GetDuration(), 3840);
  EXPECT_EQ(data_of(ahead.io.data), interleave({ahead.a, Bytes(ahead.b.begin(), ahead.b.begin() + 3840)}, 3840));
}

// A lagging track that writes past the leader starts a segment for what is left of its call,
// not for the whole call.
TEST(WaveWriterTest, LaggingTrackOvertakes) {
  TwoTracks t(300);
  t.ta->WriteSamples(t.a.data(), 200, 100);
  t.tb->WriteSamples(t.b.data(), 600, 300);
  EXPECT_EQ(t.writer.GetDuration(), 300);
  t.ta->WriteSamples(t.a.data() + 200, 400, 200);
  t.writer.CompleteWrite();
  EXPECT_EQ(t.writer.GetDuration(), 300);
  EXPECT_EQ(get_le(t.io.data, FACT_POS + 8, 4), 300u);
  EXPECT_EQ(data_of(t.io.data), interleave({t.a, t.b}, 300));
}

// A track that runs ahead is held in memory up to 50000000 bytes; past that the write fails
// rather than hold ever more, and the lagging track still completes what was held.
TEST(WaveWriterTest, LeadingTrackBufferIsBounded) {
  const uint32_t block = 1250000;  // 5000000 bytes of both channels
  TwoTracks t(block);
  // Ten blocks of 1250000 samples reserve 4 bytes per sample for both channels, 50000000 bytes in
  // all. The tenth is still accepted because the limit is checked against what was held before it;
  // the eleventh call fails and must not add to the duration.
  for (int i = 0; i < 10; i++) t.ta->WriteSamples(t.a.data(), 2 * block, block);
  EXPECT_EQ(t.io.data.size(), DATA_POS + 8);
  EXPECT_EQ(failure_of([&] { t.ta->WriteSamples(t.a.data(), 2 * block, block); }),
            "'mBufferSize < MAX_BUFFER_SIZE' check failed");
  EXPECT_EQ(t.writer.GetDuration(), 10 * (int64_t)block);

  for (int i = 0; i < 10; i++) t.tb->WriteSamples(t.b.data(), 2 * block, block);
  EXPECT_EQ(t.io.data.size(), DATA_POS + 8 + 10 * 4 * (size_t)block);
  t.writer.CompleteWrite();
  EXPECT_EQ(t.writer.GetDuration(), 10 * (int64_t)block);
  // Only the last 100 samples of both tracks are compared, 400 bytes of the file, which shows that
  // the order held through all ten segments.
  Bytes last(t.io.data.end() - 4 * 100, t.io.data.end());
  EXPECT_EQ(last, interleave({Bytes(t.a.end() - 200, t.a.end()), Bytes(t.b.end() - 200, t.b.end())}, 100));
}

// Each sample in the file takes 12 bytes: 3 for the first track, 6 for the second and 3 for the
// third. The tracks write in halves of 25 samples, so the second half of the stereo track starts
// at byte 25 * 2 * 3 = 150 of its own data.
TEST(WaveWriterTest, MultiChannelTracksKeepTheirSlots) {
  // Tracks of 1, 2 and 1 channels of 24-bit samples.
  MemoryWaveIO io;
  WaveWriter writer(&io, false);
  std::vector<uint16_t> counts = {1, 2, 1};
  std::vector<Bytes> data;
  for (uint16_t c : counts) {
    WaveTrackWriter *t = writer.CreateTrack();
    t->SetQuantizationBits(24);
    t->SetChannelCount(c);
    Bytes d = pattern_samples(50, c, 3);
    // The size of the list is the index of the current track, as it is added only afterwards. The
    // tracks are therefore shifted by 0, 17 and 34 and can be told apart.
    for (uint8_t &v : d) v = (uint8_t)(v + 17 * data.size());
    data.push_back(d);
  }
  writer.PrepareWrite();
  for (int half = 0; half < 2; half++)
    for (size_t t = 0; t < counts.size(); t++)
      writer.GetTrack((uint32_t)t)->WriteSamples(data[t].data() + half * 25 * counts[t] * 3, 25 * counts[t] * 3, 25);
  writer.CompleteWrite();
  Bytes expected;
  for (size_t s = 0; s < 50; s++)
    for (size_t t = 0; t < counts.size(); t++)
      expected.insert(expected.end(), data[t].begin() + s * counts[t] * 3, data[t].begin() + (s + 1) * counts[t] * 3);
  EXPECT_EQ(data_of(io.data), expected);
}

// The stream takes writes until it holds more than 1000 bytes. The header has 702 and the first
// 400 bytes of samples bring it to 1102, so the second call is the first to fail. Without a check
// of the returned size the samples would be lost unnoticed.
TEST(WaveWriterTest, ShortStreamWriteFails) {
  struct FullDisk : public MemoryWaveIO {
    using MemoryWaveIO::Write;
    uint32_t Write(const uint8_t *src, uint32_t size) override {
      if (data.size() > 1000) return 0;
      return MemoryWaveIO::Write(src, size);
    }
  } io;
  std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
  writer->PrepareWrite();
  Bytes samples = pattern_samples(100, 2, 2);
  writer->GetTrack(0)->WriteSamples(samples.data(), 400, 100);
  EXPECT_EQ(failure_of([&] { writer->GetTrack(0)->WriteSamples(samples.data(), 400, 100); }),
            "Failed to write 400 bytes of wave sample data");
}

// Checks the chunk that replaces the JUNK placeholder at the same offset. The 64-bit sizes start 8
// bytes into the chunk, and the last 32-bit field says that no table follows.
void expect_ds64(const Bytes &b, uint64_t riff_size, uint64_t data_size, uint64_t sample_count) {
  EXPECT_EQ(get_text(b, DS64_POS, 4), "ds64");
  EXPECT_EQ(get_le(b, DS64_POS + 4, 4), 28u);
  EXPECT_EQ(get_le(b, DS64_POS + 8, 8), riff_size);
  EXPECT_EQ(get_le(b, DS64_POS + 16, 8), data_size);
  EXPECT_EQ(get_le(b, DS64_POS + 24, 8), sample_count);
  EXPECT_EQ(get_le(b, DS64_POS + 32, 4), 0u);
}

// A huge announced count makes the file RF64 from the start; the ds64 then carries the sizes
// that were really written.
std::string write_announced_rf64() {
  std::string path = kiv_test::TempPath("announced.wav");
  Bytes samples = pattern_samples(1000, 2, 2);
  {
    WaveWriter writer(WaveFileIO::OpenNew(path), true);
    WaveTrackWriter *track = writer.CreateTrack();
    track->SetChannelCount(2);
    writer.SetSampleCount(1LL << 31);  // 8 GiB of stereo 16-bit
    writer.PrepareWrite();
    track->WriteSamples(samples.data(), (uint32_t)samples.size(), 1000);
    writer.CompleteWrite();
  }
  return path;
}

// The announcement decides the form and the written samples decide the sizes. The file has just
// 4702 bytes, yet it stays RF64 with 0xFFFFFFFF in the 32-bit fields, and ds64 holds 4694, 4000
// and 1000. A reader has to take the length from there.
TEST(WaveWriterTest, AnnouncedPastRIFFLimitIsRF64) {
  std::string path = write_announced_rf64();
  Bytes b = kiv_test::ReadFileBytes(path);
  ASSERT_EQ(b.size(), DATA_POS + 8 + 4000);
  EXPECT_EQ(get_text(b, 0, 4), "RF64");
  EXPECT_EQ(get_le(b, 4, 4), 0xFFFFFFFFu);
  expect_ds64(b, b.size() - 8, 4000, 1000);
  EXPECT_EQ(get_le(b, FACT_POS + 8, 4), 0xFFFFFFFFu);
  EXPECT_EQ(get_le(b, DATA_POS + 4, 4), 0xFFFFFFFFu);

  std::unique_ptr<WaveReader> reader(WaveReader::Open(WaveFileIO::OpenRead(path), true));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetDuration(), 1000);
}

TEST(WaveWriterFFprobeTest, RF64ReadsBack) {
  KIV_REQUIRE_TOOL("ffprobe");
  std::string path = write_announced_rf64();
  std::string out;
  ASSERT_EQ(kiv_test::RunCommand("ffprobe -v error -show_entries stream=duration_ts,channels,sample_rate "
                                 "-of default=nw=1 " +
                                     path,
                                 &out),
            0)
      << out;
  EXPECT_NE(out.find("sample_rate=48000"), std::string::npos) << out;
  EXPECT_NE(out.find("channels=2"), std::string::npos) << out;
  EXPECT_NE(out.find("duration_ts=1000\n"), std::string::npos) << out;
}

// Grown past 4 GiB without an announcement: the JUNK placeholder becomes the ds64 chunk and the
// form becomes RF64, or BW64 with an ADM chunk.
TEST(WaveWriterTest, GrowsPastRIFFLimit) {
  for (bool adm : {false, true}) {
    SCOPED_TRACE(adm);
    SparseWaveIO io;
    std::unique_ptr<WaveWriter> writer = stereo_writer(&io);
    if (adm) writer->AddChunk(new MemoryChunk("axml", Bytes(10, 'x')), true);
    writer->PrepareWrite();
    // PrepareWrite stops right after the data chunk header of 8 bytes. The offset is taken from
    // the stream because the ADM form places the data elsewhere than DATA_POS.
    int64_t data_pos = io.Tell() - 8;
    Bytes block(4 << 20, 0x11);
    int64_t total_samples = 0;
    // After 1024 blocks of 4 MiB the distance is 8 bytes over 4 GiB, below the margin of 4096, so
    // one more block follows. The total is 1025 blocks of 1048576 samples, and the size no longer
    // fits in 32 bits.
    while (io.Size() - data_pos < (1LL << 32) + 4096) {
      writer->GetTrack(0)->WriteSamples(block.data(), (uint32_t)block.size(), (uint32_t)block.size() / 4);
      total_samples += block.size() / 4;
    }
    writer->CompleteWrite();
    const Bytes &b = io.data;
    EXPECT_EQ(get_text(b, 0, 4), adm ? "BW64" : "RF64");
    EXPECT_EQ(get_le(b, 4, 4), 0xFFFFFFFFu);
    expect_ds64(b, io.Size() - 8, total_samples * 4, total_samples);
    EXPECT_EQ(get_text(b, data_pos, 4), "data");
    EXPECT_EQ(get_le(b, data_pos + 4, 4), 0xFFFFFFFFu);
    // The ADM form has no fact chunk, so there is nothing to check at that offset.
    if (!adm) {
      EXPECT_EQ(get_le(b, FACT_POS + 8, 4), 0xFFFFFFFFu);
    }
  }
}

TEST(WaveWriterTest, CopiesChunksFromAReader) {
  Bytes list(27, 'L');
  Bytes source = kiv_test::form("RIFF", {kiv_test::chunk("fmt ", kiv_test::fmt_body(1, 1, 48000, 2, 16)),
                                         kiv_test::chunk("LIST", list), kiv_test::chunk("data", Bytes(20, 3))});
  std::unique_ptr<WaveReader> reader(WaveReader::Open(new MemoryWaveIO(source), true));
  ASSERT_TRUE(reader);
  MemoryWaveIO io;
  WaveWriter writer(&io, false);
  writer.CreateTrack();
  // The chunk still belongs to the reader and is read from the source when the header is written,
  // so the reader has to stay alive until then. That read also moves the source stream, and the
  // samples read afterwards must come from the right place all the same.
  writer.AddChunk(reader->GetAdditionalChunk(id_of("LIST")), false);
  writer.PrepareWrite();
  reader->Read(10);
  Frame *frame = reader->GetTrack(0)->GetFrameBuffer()->GetLastFrame(false);
  // The frame is only looked at and stays in the track's buffer, which the reader cleans up with
  // the track.
  writer.GetTrack(0)->WriteSamples(frame->GetBytes(), frame->GetSize(), 10);
  writer.CompleteWrite();
  EXPECT_EQ(Bytes(io.data.begin() + DATA_POS, io.data.begin() + DATA_POS + 36), kiv_test::chunk("LIST", list));
  ASSERT_EQ(io.data.size(), DATA_POS + 36 + 8 + 20);
  EXPECT_EQ(Bytes(io.data.end() - 20, io.data.end()), Bytes(20, 3));
}

// Checks the writer against programs that share none of its code. Four channels from tracks of 1,
// 2 and 1 must come back from ffmpeg as the same interleaved bytes, and the originator of bext
// appears in ffprobe as the encoded_by tag.
TEST(WaveWriterFFprobeTest, OutputReadsBack) {
  KIV_REQUIRE_TOOL("ffprobe");
  KIV_REQUIRE_TOOL("ffmpeg");
  std::string path = kiv_test::TempPath("tracks.wav");
  Bytes expected;
  {
    WaveWriter writer(WaveFileIO::OpenNew(path), true);
    std::vector<uint16_t> counts = {1, 2, 1};
    for (uint16_t c : counts) {
      WaveTrackWriter *t = writer.CreateTrack();
      t->SetSamplingRate(SAMPLING_RATE_48K);
      t->SetQuantizationBits(24);
      t->SetChannelCount(c);
    }
    writer.GetBEXT()->SetOriginator("kiv tests");
    writer.PrepareWrite();
    std::vector<Bytes> data;
    for (uint16_t c : counts) data.push_back(pattern_samples(24000, c, 3));
    // 24000 samples make 12 full rounds of 1920 and a last one of 960, so the end is also tested
    // with a shorter block.
    for (uint32_t start = 0; start < 24000; start += 1920) {
      uint32_t n = std::min<uint32_t>(1920, 24000 - start);
      for (size_t t = 0; t < counts.size(); t++)
        writer.GetTrack((uint32_t)t)->WriteSamples(data[t].data() + start * counts[t] * 3, n * counts[t] * 3, n);
    }
    writer.CompleteWrite();
    for (size_t s = 0; s < 24000; s++)
      for (size_t t = 0; t < counts.size(); t++)
        expected.insert(expected.end(), data[t].begin() + s * counts[t] * 3, data[t].begin() + (s + 1) * counts[t] * 3);
  }
  std::string out;
  ASSERT_EQ(
      kiv_test::RunCommand("ffprobe -v error -show_entries stream=sample_rate,channels,duration_ts,bits_per_sample "
                           "-show_entries format_tags=encoded_by -of default=nw=1 " +
                               path,
                           &out),
      0)
      << out;
  EXPECT_NE(out.find("sample_rate=48000"), std::string::npos) << out;
  EXPECT_NE(out.find("channels=4"), std::string::npos) << out;
  EXPECT_NE(out.find("bits_per_sample=24"), std::string::npos) << out;
  EXPECT_NE(out.find("duration_ts=24000"), std::string::npos) << out;
  EXPECT_NE(out.find("encoded_by=kiv tests"), std::string::npos) << out;

  std::string raw = kiv_test::TempPath("tracks.raw");
  ASSERT_EQ(kiv_test::RunCommand("ffmpeg -v error -nostdin -y -i " + path + " -f s24le " + raw, &out), 0) << out;
  EXPECT_EQ(kiv_test::ReadFileBytes(raw), expected);
}

}  // namespace
