#ifndef KIV_TEST_RDD9_MXF_RDD9_FILE_SUPPORT_H_
#define KIV_TEST_RDD9_MXF_RDD9_FILE_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/DataModel.h"
#include "objects/File.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/EssenceType.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/rdd9_mxf/RDD9PCMTrack.h"
#include "src/rdd9_mxf/RDD9Track.h"
#include "test/support/essence_parser/raw_fixture_support.h"
#include "test/support/objects/header_file_test_util.h"

namespace rdd9_test {

using Frames = std::vector<std::vector<uint8_t>>;

// An MPEG-2 long GOP HD stream made by ffmpeg, cut into its frames in coding order.
struct MPEG2Kind {
  const char *name;
  kiv::EssenceType type;
  mxfRational rate;
  const char *source;   // lavfi source
  const char *options;  // codec options
};

inline Frames make_mpeg2_frames(const MPEG2Kind &kind, int num_frames) {
  raw_fixture::RawFixture fixture;
  Frames frames;
  if (!raw_fixture::make_raw_fixture(std::string("rdd9_") + kind.name + ".m2v", kind.source, num_frames,
                                     std::string("-c:v mpeg2video ") + kind.options, &fixture)) {
    return frames;
  }
  std::vector<unsigned char> stream = kiv_test::ReadFileBytes(fixture.path);
  size_t offset = 0;
  for (uint32_t size : fixture.packet_sizes) {
    if (offset + size > stream.size()) {
      ADD_FAILURE() << "packet sizes beyond the stream of " << kind.name;
      return Frames();
    }
    frames.emplace_back(stream.begin() + offset, stream.begin() + offset + size);
    offset += size;
  }
  return frames;
}

// 1080i 4:2:2 profile at high level, GOPs of 12 with two B pictures; a low bit rate keeps it small.
inline MPEG2Kind kind_1080i_422() {
  return {"1080i422",
          kiv::MPEG_2_Long_GOP_422P_HL_1080i,
          {25, 1},
          "testsrc=size=1920x1080:rate=25",
          "-pix_fmt yuv422p -flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M "
          "-bufsize 17825792"};
}

// The bytes of one edit unit of sound that write_clip writes: a ramp from the first byte on.
inline std::vector<uint8_t> sound_unit(uint32_t samples, uint32_t sample_size) {
  std::vector<uint8_t> unit(samples * sample_size);
  for (size_t i = 0; i < unit.size(); i++) unit[i] = (uint8_t)(i / 5);
  return unit;
}

// The frames written to the picture track, 16-bit samples of a ramp to each sound track, per
// edit unit as the track's sample sequence asks, and 100 zero bytes per edit unit to a data track.
inline void write_clip(kiv::RDD9File *file, const Frames &frames, size_t num_frames) {
  std::vector<kiv::RDD9PCMTrack *> sound;
  kiv::RDD9Track *picture = nullptr;
  kiv::RDD9Track *data = nullptr;
  for (uint32_t i = 0; i < file->GetNumTracks(); i++) {
    kiv::RDD9Track *track = file->GetTrack(i);
    if (track->IsPicture() && !picture) picture = track;
    if (track->GetDataDef() == MXF_DATA_DDEF) data = track;
    if (kiv::RDD9PCMTrack *pcm = dynamic_cast<kiv::RDD9PCMTrack *>(track)) sound.push_back(pcm);
  }
  std::vector<uint8_t> audio = sound_unit(2002, 3);
  for (size_t f = 0; f < num_frames; f++) {
    picture->WriteSamples(frames[f].data(), (uint32_t)frames[f].size(), 1);
    for (kiv::RDD9PCMTrack *pcm : sound) {
      std::vector<uint32_t> sequence = pcm->GetShiftedSampleSequence();
      uint32_t samples = sequence[f % sequence.size()];
      uint32_t sample_size = pcm->GetSampleSize();
      pcm->WriteSamples(audio.data(), samples * sample_size, samples);
    }
    if (data) data->WriteSamples(audio.data(), 100, 1);
  }
}

// The header metadata of a finished file, read from its header partition.
class HeaderMetadataReader {
 public:
  explicit HeaderMetadataReader(const std::string &path)
      : file_(klvobj::File::openRead(path)), header_metadata_(new klvobj::HeaderMetadata(&data_model_)) {
    kiv_test::ReadHeaderMetadata(file_.get(), header_metadata_.get());
  }
  klvobj::Preface *preface() { return header_metadata_->getPreface(); }
  klvobj::MaterialPackage *material_package() { return preface()->findMaterialPackage(); }
  klvobj::SourcePackage *file_source_package() { return preface()->findFileSourcePackages().at(0); }

 private:
  klvobj::DataModel data_model_;
  std::unique_ptr<klvobj::File> file_;
  std::unique_ptr<klvobj::HeaderMetadata> header_metadata_;
};

}  // namespace rdd9_test

#endif
