// Track information from descriptors: ffmpeg-made files against ffprobe, the Avid resolution
// and block alignment rules and the MCA channel label checks on hand-made descriptors.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mxf/mxf_avid_data_model.h"
#include "mxf/mxf_data_model_keys.h"
#include "objects/DataModel.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"
#include "test/support/common/failure_capture.h"
#include "test/support/mxf_reader/reader_test_support.h"
#include "test/support/test_util.h"

using namespace kiv;
using kiv_test::ReaderLogCapture;

namespace {

// ffprobe's stream fields by name, one map per stream.
std::vector<std::map<std::string, std::string>> ProbeStreams(const std::string &path) {
  // Parses ffprobe's default layout, where every stream is a [STREAM] block of name=value lines.
  // The maps keep ffprobe's stream order, which the caller matches to track readers by index.
  std::string output;
  EXPECT_EQ(kiv_test::RunCommand("ffprobe -v error -show_entries "
                                 "stream=codec_type,width,height,display_aspect_ratio,pix_fmt,sample_rate,channels,"
                                 "bits_per_sample:stream_tags=timecode -of default '" +
                                     path + "'",
                                 &output),
            0);
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line == "[STREAM]") streams.emplace_back();
    size_t equals = line.find('=');
    // Skips the block markers, which have no equals sign, and anything printed before the first
    // block.
    if (equals == std::string::npos || streams.empty()) continue;
    std::string name = line.substr(0, equals);
    // Tags are printed as TAG:timecode=...; dropping the prefix lets them be looked up like
    // ordinary fields.
    if (name.compare(0, 4, "TAG:") == 0) name = name.substr(4);
    streams.back()[name] = line.substr(equals + 1);
  }
  return streams;
}

// Formats the ratio as ffprobe does but does not reduce it, so 4/3 matches "4:3" while 8/6 would
// not.
std::string RatioText(mxfRational ratio) {
  return std::to_string(ratio.numerator) + ":" + std::to_string(ratio.denominator);
}

}  // namespace

TEST(MXFTrackDescriptorTest, FfmpegFilesAsProbed) {
  KIV_REQUIRE_TOOL("ffmpeg");
  KIV_REQUIRE_TOOL("ffprobe");
  struct Case {
    const char *name;
    const char *options;
  } cases[] = {
      {"OP-1A MPEG-2", "-c:v mpeg2video -aspect 4:3 -c:a pcm_s16le -f mxf"},
      {"OP-1A DNxHD 24-bit", "-s 1280x720 -c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p -c:a pcm_s24le -f mxf"},
      {"OP-Atom PCM", "-map 1 -c:a pcm_s16le -f mxf_opatom"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = kiv_test::TempPath("probe.mxf");
    ASSERT_TRUE(kiv_test::MakeFfmpegFile(path, c.options));
    std::vector<std::map<std::string, std::string>> streams = ProbeStreams(path);
    ReaderLogCapture log;
    MXFFileReader reader;
    ASSERT_EQ(reader.Open(path), MXFFileReader::MXF_RESULT_SUCCESS) << log.text();
    // The counts must agree before the loop indexes the track readers by stream number.
    ASSERT_EQ(reader.GetNumTrackReaders(), streams.size());
    for (size_t i = 0; i < streams.size(); i++) {
      // The map is not const because operator[] adds an empty string for an absent name; a field
      // ffprobe left out then fails its comparison instead of throwing.
      std::map<std::string, std::string> &stream = streams[i];
      MXFTrackInfo *info = reader.GetTrackReader(i)->GetTrackInfo();
      if (stream["codec_type"] == "video") {
        auto *picture = dynamic_cast<MXFPictureTrackInfo *>(info);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(std::to_string(picture->display_width), stream["width"]);
        EXPECT_EQ(std::to_string(picture->display_height), stream["height"]);
        // Stored height can exceed the display height, since MPEG-2 codes whole macroblocks: 1080
        // lines are stored as 1088.
        EXPECT_GE(picture->stored_height, picture->display_height);
        EXPECT_EQ(RatioText(picture->aspect_ratio), stream["display_aspect_ratio"]);
        EXPECT_TRUE(picture->is_cdci);
        EXPECT_EQ(picture->component_depth, 8u);
        EXPECT_EQ(picture->horiz_subsampling, 2u);
        // 4:2:0 halves the chroma lines as well as the columns, whereas 4:2:2 halves only the
        // columns.
        EXPECT_EQ(picture->vert_subsampling, stream["pix_fmt"] == "yuv420p" ? 2u : 1u) << stream["pix_fmt"];
      } else {
        auto *sound = dynamic_cast<MXFSoundTrackInfo *>(info);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(std::to_string(sound->sampling_rate.numerator), stream["sample_rate"]);
        EXPECT_EQ(sound->sampling_rate.denominator, 1);
        EXPECT_EQ(std::to_string(sound->channel_count), stream["channels"]);
        EXPECT_EQ(std::to_string(sound->bits_per_sample), stream["bits_per_sample"]);
        // Bits are rounded up to whole bytes, so 16 bits take 2 bytes and two channels of 24 bits
        // make a block of 6.
        EXPECT_EQ(sound->block_align, sound->channel_count * ((sound->bits_per_sample + 7) / 8));
      }
    }
  }
}

namespace {

// A header metadata whose data model knows the Avid items.
class AvidDescriptors : public testing::Test {
 protected:
  // LoadAvid runs inside the initializer so that the model is extended and finalised before the
  // header metadata is constructed on it.
  AvidDescriptors() : header_metadata_(LoadAvid(&data_model_)) {}

  static klvobj::DataModel *LoadAvid(klvobj::DataModel *data_model) {
    // The Avid items have to be registered before finalise, which completes the model with the
    // definitions loaded so far.
    EXPECT_TRUE(mxf_avid_load_extensions(data_model->getCDataModel()));
    data_model->finalise();
    return data_model;
  }

  // Must stay declared ahead of header_metadata_: members are constructed in this order and
  // destroyed in reverse, so the model outlives the metadata that uses it.
  klvobj::DataModel data_model_;
  klvobj::HeaderMetadata header_metadata_;
  // No file is opened on this reader; the tests call its descriptor functions directly.
  MXFFileReader reader_;
};

}  // namespace

// Resolution 141 stores each field separately whatever the layout says; 140 marks 4:1:1 with
// equal subsamplings.
TEST_F(AvidDescriptors, AvidResolutionIdCases) {
  // Layout 1 doubles the heights and the Y offset from one field to a frame: 288 becomes 576 and 8
  // becomes 16. Resolutions 141 and 140 turn layout 3 into 1 and so are doubled too, while layout
  // 3 without a resolution keeps 288 and 8. For 140, the equal subsamplings 2 and 2 are reported
  // as 4 and 1; without that ID they stay 2 and 2.
  struct Case {
    int32_t resolution_id;
    uint8_t layout, expected_layout;
    uint32_t stored_height, display_height;
    int32_t display_y_offset;
    uint32_t horiz, vert;
  } cases[] = {
      {141, 3, 1, 576, 576, 16, 2, 1},
      {140, 3, 1, 576, 576, 16, 4, 1},
      {0, 3, 3, 288, 288, 8, 2, 2},
      {0, 1, 1, 576, 576, 16, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.resolution_id);
    auto *cdci = new klvobj::CDCIEssenceDescriptor(&header_metadata_);
    cdci->setEssenceContainer(g_Null_UL);
    cdci->setSampleRate({25, 1});
    cdci->setFrameLayout(c.layout);
    cdci->setStoredWidth(720);
    cdci->setStoredHeight(288);
    cdci->setDisplayYOffset(8);
    cdci->setHorizontalSubsampling(2);
    cdci->setVerticalSubsampling(c.resolution_id == 141 ? 1 : 2);
    // Resolution 0 in the table means the item is left off the descriptor, not that it is set to
    // zero.
    if (c.resolution_id != 0)
      cdci->setInt32Item(&MXF_ITEM_K(GenericPictureEssenceDescriptor, ResolutionID), c.resolution_id);
    MXFPictureTrackInfo info;
    reader_.ProcessPictureDescriptor(cdci, &info);
    EXPECT_EQ(info.frame_layout, c.expected_layout);
    EXPECT_EQ(info.stored_width, 720u);
    // Display width is never set on the descriptor, so it falls back to the stored width.
    EXPECT_EQ(info.display_width, 720u);
    EXPECT_EQ(info.stored_height, c.stored_height);
    EXPECT_EQ(info.display_height, c.display_height);
    EXPECT_EQ(info.display_y_offset, c.display_y_offset);
    EXPECT_TRUE(info.have_display_y_offset);
    // The X offset was not set, and the flag lets a caller tell that from an offset of zero.
    EXPECT_FALSE(info.have_display_x_offset);
    EXPECT_EQ(info.horiz_subsampling, c.horiz);
    EXPECT_EQ(info.vert_subsampling, c.vert);
  }
}

TEST_F(AvidDescriptors, BlockAlignWithoutWaveDescriptor) {
  // The block is channels times bits rounded up to bytes: 2 channels of 24 bits give 6, and 8
  // channels of 1 bit give 8. A channel count of 0 is treated as one channel, so 20 bits give 3.
  struct Case {
    uint32_t channels, bits;
    uint16_t block_align;
  } cases[] = {{2, 24, 6}, {0, 20, 3}, {1, 16, 2}, {8, 1, 8}};
  for (const Case &c : cases) {
    // This descriptor class has no block align of its own, which forces the reader to derive one.
    auto *aes3 = new klvobj::GenericSoundEssenceDescriptor(&header_metadata_);
    aes3->setEssenceContainer(g_Null_UL);
    aes3->setSampleRate({25, 1});
    aes3->setAudioSamplingRate({48000, 1});
    aes3->setChannelCount(c.channels);
    aes3->setQuantizationBits(c.bits);
    MXFSoundTrackInfo info;
    reader_.ProcessSoundDescriptor(aes3, &info);
    EXPECT_EQ(info.block_align, c.block_align) << c.channels << " " << c.bits;
  }
  // a picture descriptor is not a sound descriptor
  auto *picture = new klvobj::CDCIEssenceDescriptor(&header_metadata_);
  MXFSoundTrackInfo info;
  EXPECT_EQ(kiv_test::failure_of([&] { reader_.ProcessSoundDescriptor(picture, &info); }),
            "'sound_descriptor' check failed");
}

// A PCM WAVE descriptor's block align must be its channel count times whole bytes per sample.
TEST_F(AvidDescriptors, BlockAlignAgreesWithChannelsAndBits) {
  // Twenty bits occupy 3 bytes, so a block of 3 agrees. The 60533-channel row needs 121066 bytes,
  // more than 16 bits can hold, so the product must be computed in a wider type to be reported
  // correctly. Zero channels is an error here, unlike in the derived case above.
  struct Case {
    uint32_t channels;
    uint32_t bits;
    uint16_t block_align;
    const char *failure;
  } cases[] = {
      {1, 16, 2, "(no exception)"},
      {2, 24, 6, "(no exception)"},
      {1, 20, 3, "(no exception)"},
      {2, 16, 2,
       "Sound track 3's descriptor states ChannelCount 2 and QuantizationBits 16, "
       "a block of 4 bytes, but BlockAlign 2"},
      {60533, 16, 2,
       "Sound track 3's descriptor states ChannelCount 60533 and QuantizationBits 16, "
       "a block of 121066 bytes, but BlockAlign 2"},
      {1, 24, 2,
       "Sound track 3's descriptor states ChannelCount 1 and QuantizationBits 24, "
       "a block of 3 bytes, but BlockAlign 2"},
      {0, 16, 2,
       "Sound track 3's descriptor states ChannelCount 0 and QuantizationBits 16, "
       "a block of 0 bytes, but BlockAlign 2"},
  };
  for (const Case &c : cases) {
    auto *wave = new klvobj::WaveAudioDescriptor(&header_metadata_);
    wave->setEssenceContainer(g_Null_UL);
    wave->setSampleRate({25, 1});
    wave->setAudioSamplingRate({48000, 1});
    wave->setChannelCount(c.channels);
    wave->setQuantizationBits(c.bits);
    wave->setBlockAlign(c.block_align);
    wave->setAvgBps(96000);
    MXFSoundTrackInfo info;
    // The agreement check applies to PCM, so the type has to be set before the call; the track ID
    // 3 is what the failure texts quote.
    info.essence_type = WAVE_PCM;
    info.file_track_id = 3;
    EXPECT_EQ(kiv_test::failure_of([&] { reader_.ProcessSoundDescriptor(wave, &info); }), c.failure)
        << c.channels << " " << c.bits << " " << c.block_align;
  }
}

TEST_F(AvidDescriptors, MCAChannelLabelChecks) {
  // An ID may be missing only when there is a single channel to mean; otherwise it must lie
  // between 1 and the channel count. The row with 0 channels and ID 1 shows that the empty track
  // is reported before the range check.
  struct Case {
    uint32_t channels;
    int64_t channel_id;  // -1: absent
    const char *failure;
  } cases[] = {
      {2, -1, "MCA channel label is missing the channel id property in a track containing 2 channels"},
      {1, -1, "(no exception)"},
      {0, 1, "MCA channel label in track containing 0 channels"},
      {2, 0, "MCA channel label channel id value 0 is invalid; channel id starts counting from 1"},
      {2, 3, "MCA channel label channel id 3 exceeds channel count 2"},
      {2, 2, "(no exception)"},
  };
  for (const Case &c : cases) {
    auto *wave = new klvobj::WaveAudioDescriptor(&header_metadata_);
    wave->setEssenceContainer(g_Null_UL);
    wave->setSampleRate({25, 1});
    wave->setAudioSamplingRate({48000, 1});
    wave->setChannelCount(c.channels);
    wave->setQuantizationBits(16);
    // A block of 2 fits one 16-bit channel, yet the last two-channel row passes: info.essence_type
    // is not set to WAVE_PCM here, so block align is not compared.
    wave->setBlockAlign(2);
    wave->setAvgBps(96000);
    auto *label = new klvobj::AudioChannelLabelSubDescriptor(&header_metadata_);
    if (c.channel_id >= 0) label->setMCAChannelID((uint32_t)c.channel_id);
    wave->setSubDescriptors({label});
    MXFSoundTrackInfo info;
    EXPECT_EQ(kiv_test::failure_of([&] { reader_.ProcessSoundDescriptor(wave, &info); }), c.failure)
        << c.channels << " " << c.channel_id;
    if (std::string(c.failure) == "(no exception)") {
      ASSERT_EQ(info.mca_labels.size(), 1u);
      // The record holds the label object itself, not a copy, so it is usable only while the
      // header metadata's objects exist.
      EXPECT_EQ(info.mca_labels[0], label);
    }
  }
}

TEST_F(AvidDescriptors, FileDescriptorOfATrack) {
  auto *multiple = new klvobj::MultipleDescriptor(&header_metadata_);
  std::vector<klvobj::GenericDescriptor *> subs;
  // Two descriptors link to track 3 so that the lookup is seen to return the first match, subs[1].
  for (uint32_t track_id : {2, 3, 3}) {
    auto *wave = new klvobj::WaveAudioDescriptor(&header_metadata_);
    wave->setLinkedTrackID(track_id);
    subs.push_back(wave);
  }
  multiple->setSubDescriptorUIDs(subs);
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(multiple, 3), subs[1]);
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(multiple, 2), subs[0]);
  // With several descriptors there is no fallback: a track that none of them links to gets null.
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(multiple, 4), nullptr);
  // a single descriptor serves whatever its link
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(subs[0], 9), subs[0]);
  EXPECT_EQ(MXFFileReader::GetFileDescriptor(nullptr, 1), nullptr);
}
