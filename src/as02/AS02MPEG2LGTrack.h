#ifndef KIV_AS02_AS02_MPEG2LG_TRACK_H_
#define KIV_AS02_AS02_MPEG2LG_TRACK_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "src/as02/AS02PictureTrack.h"
#include "src/common/ByteArray.h"
#include "src/writer_helper/MPEG2LGWriterHelper.h"

namespace kiv {

// MPEG-2 long GOP, one frame per call in coding order, indexed by a VBE index whose entries are
// written at every new body partition (which only starts at a GOP start) and at completion.
class AS02MPEG2LGTrack : public AS02PictureTrack {
 public:
  static const mxfKey VIDEO_ELEMENT_KEY;

 public:
  AS02MPEG2LGTrack(AS02Clip *clip, uint32_t track_index, EssenceType essence_type, klvobj::File *file,
                   const std::string &rel_uri);
  ~AS02MPEG2LGTrack() override;

  void WriteSamples(const uint8_t *data, uint32_t size, uint32_t num_samples) override;

 protected:
  bool HaveCBEIndexTable() override { return false; }
  bool HaveVBEIndexEntries() override { return !mIndexSegments.empty(); }
  void WriteVBEIndexTable(klvobj::Partition *partition) override;
  void PostSampleWriting(klvobj::Partition *partition) override;

 private:
  // The entry temporal_offset entries before the end of those collected gets it as its offset.
  void SetPrevTemporalOffset(int8_t temporal_offset);

  MPEG2LGWriterHelper mWriterHelper;
  // the 11-byte entries of one future index table segment each
  std::vector<std::unique_ptr<ByteArray>> mIndexSegments;
  int64_t mIndexStartPosition;
};

}  // namespace kiv

#endif
