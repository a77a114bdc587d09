// The essence parsers over arbitrary bytes; the first byte picks the parser. The rest is split
// into frames by the raw essence reader with that parser and each frame's information parsed;
// then the whole rest is taken as one frame, as a caller with known frame sizes would pass it.
// First bytes past the parsers' count pick other ways of splitting: with the parser for frames
// that end by their own structure, or by a fixed frame size (the next three bytes) with each
// kind's check of every frame's start, to the end of the stream's rule.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "src/common/ByteBuffer.h"
#include "src/common/KIVException.h"
#include "src/essence_parser/AVCCodedPictureEssenceParser.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/DVEssenceParser.h"
#include "src/essence_parser/EssenceSource.h"
#include "src/essence_parser/FrameStartCheck.h"
#include "src/essence_parser/JPEG2000EssenceParser.h"
#include "src/essence_parser/JPEGXSEssenceParser.h"
#include "src/essence_parser/MJPEGEssenceParser.h"
#include "src/essence_parser/MPEG2EssenceParser.h"
#include "src/essence_parser/RDD36EssenceParser.h"
#include "src/essence_parser/RawEssenceReader.h"
#include "src/essence_parser/VC2EssenceParser.h"
#include "src/essence_parser/VC3EssenceParser.h"
#include "fuzz/fuzz_support.h"

namespace {

// The fuzzer's bytes as a stream; they outlive the source.
class BytesSource : public kiv::EssenceSource {
 public:
  BytesSource(const uint8_t *data, size_t size) : mData(data), mSize(size) {}
  uint32_t Read(uint8_t *data, uint32_t size) override {
    size_t n = mPos < mSize ? std::min<size_t>(size, mSize - mPos) : 0;
    if (n) memcpy(data, mData + mPos, n);
    mPos += n;
    return (uint32_t)n;
  }
  bool SeekStart() override {
    mPos = 0;
    return true;
  }
  bool Skip(int64_t offset) override {
    if (offset < 0 || (uint64_t)offset > mSize - mPos) return false;
    mPos += (size_t)offset;
    return true;
  }
  bool HaveError() const override { return false; }
  int GetErrno() const override { return 0; }
  std::string GetStrError() const override { return ""; }

 private:
  const uint8_t *mData;
  size_t mSize;
  size_t mPos = 0;
};

const int PARSER_COUNT = 11;
// the parsed split, the parsed split of frames that the data's end does not end, and the fixed
// size splits without a check and with each kind's
const int MODE_COUNT = 7;
// fixed frame sizes up to this, enough for every DV frame
const uint32_t MAX_FIXED_SIZE = 1u << 20;

// The exception types the parsers report bad data with: the toolkit's, and the byte buffer's
// that the JPEG 2000, JPEG XS and VC-2 parsers pass on as documented.
template <class F>
bool Guard(F call) {
  try {
    call();
    return true;
  } catch (const kiv::KIVException &) {
  } catch (const kiv::InsufficientBytes &) {
  } catch (const InvalidData &) {
  }
  return false;
}

kiv::EssenceParser *CreateParser(int which) {
  switch (which) {
    case 0:
      return new kiv::AVCEssenceParser();
    case 1:
      return new kiv::AVCCodedPictureEssenceParser();
    case 2:
      return new kiv::DVEssenceParser();
    case 3:
      return new kiv::J2CEssenceParser();
    case 4:
      return new kiv::JXSEssenceParser();
    case 5:
      return new kiv::MJPEGEssenceParser(false);
    case 6:
      return new kiv::MJPEGEssenceParser(true);
    case 7:
      return new kiv::MPEG2EssenceParser();
    case 8:
      return new kiv::RDD36EssenceParser();
    case 9:
      return new kiv::VC2EssenceParser();
    default:
      return new kiv::VC3EssenceParser();
  }
}

kiv::FrameStartCheck *CreateFrameStartCheck(int which) {
  switch (which) {
    case 0:
      return nullptr;
    case 1:
      return new kiv::DVFrameStartCheck();
    case 2:
      return new kiv::VC3FrameStartCheck();
    case 3:
      return new kiv::D10FrameStartCheck();
    default:
      return new kiv::AVCIFrameStartCheck();
  }
}

void SplitAndParse(int which, bool data_end_ends_frame, const uint8_t *data, size_t size) {
  kiv::EssenceParser *parser = CreateParser(which);
  kiv::RawEssenceReader reader(new BytesSource(data, size));
  reader.SetEssenceParser(parser);
  reader.SetDataEndEndsFrame(data_end_ends_frame);
  for (int frames = 0; frames < 1000; frames++) {
    uint32_t read = 0;
    if (!Guard([&] { read = reader.ReadSamples(1); }) || read == 0) break;
    Guard([&] { parser->ParseFrameInfo(reader.GetSampleData(), reader.GetSampleDataSize()); });
  }
}

// Frames cut by size, each checked as a frame of the kind, a few at a time as the frame loop reads
// them; what the stream held after its last whole frame is then known.
void SplitFixed(int check, const uint8_t *data, size_t size) {
  if (size < 3) return;
  uint32_t frame_size = 1 + ((uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16) % MAX_FIXED_SIZE;
  kiv::RawEssenceReader reader(new BytesSource(data + 3, size - 3));
  reader.SetFixedSampleSize(frame_size);
  reader.SetFrameStartCheck(CreateFrameStartCheck(check));
  for (int reads = 0; reads < 1000; reads++) {
    uint32_t read = 0;
    if (!Guard([&] { read = reader.ReadSamples(1 + reads % 3); }) || read == 0) break;
    if (reader.GetSampleDataSize() != read * frame_size) abort();
  }
  const kiv::StreamEnd &end = reader.GetStreamEnd();
  if (end.partial_size >= frame_size || end.missing_size >= frame_size) abort();
}

void ParseWhole(int which, const uint8_t *data, size_t size) {
  std::unique_ptr<kiv::EssenceParser> parser(CreateParser(which));
  uint32_t data_size = (uint32_t)size;
  Guard([&] {
    parser->ParseFrameStart(data, data_size);
    parser->ResetParseFrameSize();
    kiv::ParsedFrameSize frame_size = parser->ParseFrameSize2(data, data_size);
    if (frame_size.IsUnknown() || frame_size.IsNull()) frame_size = kiv::ParsedFrameSize(data_size);
    if (frame_size.GetSize() <= data_size) parser->ParseFrameInfo2(data, frame_size);
  });
  Guard([&] { parser->ParseFrameInfo(data, data_size); });
  if (which == 7) {
    Guard([&] { static_cast<kiv::MPEG2EssenceParser *>(parser.get())->ParseFrameAllInfo(data, data_size); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  kiv_fuzz::QuietLogging();
  int which = data[0] % PARSER_COUNT;
  int mode = data[0] / PARSER_COUNT % MODE_COUNT;
  if (mode >= 2) {
    SplitFixed(mode - 2, data + 1, size - 1);
    return 0;
  }
  SplitAndParse(which, mode == 0, data + 1, size - 1);
  ParseWhole(which, data + 1, size - 1);
  return 0;
}
