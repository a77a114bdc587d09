// The essence parsers over arbitrary bytes; the first byte picks the parser. The rest is split
// into frames by the raw essence reader with that parser and each frame's information parsed;
// then the whole rest is taken as one frame, as a caller with known frame sizes would pass it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "src/common/ByteBuffer.h"
#include "src/common/KIVException.h"
#include "src/essence_parser/AVCCodedPictureEssenceParser.h"
#include "src/essence_parser/AVCEssenceParser.h"
#include "src/essence_parser/DVEssenceParser.h"
#include "src/essence_parser/EssenceSource.h"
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

void SplitAndParse(int which, const uint8_t *data, size_t size) {
  kiv::EssenceParser *parser = CreateParser(which);
  kiv::RawEssenceReader reader(new BytesSource(data, size));
  reader.SetEssenceParser(parser);
  for (int frames = 0; frames < 1000; frames++) {
    uint32_t read = 0;
    if (!Guard([&] { read = reader.ReadSamples(1); }) || read == 0) break;
    Guard([&] { parser->ParseFrameInfo(reader.GetSampleData(), reader.GetSampleDataSize()); });
  }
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
  SplitAndParse(which, data + 1, size - 1);
  ParseWhole(which, data + 1, size - 1);
  return 0;
}
