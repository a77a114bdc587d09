/*
 * Puts the raw, KLV and WAVE readers behind one interface, so that the caller need not know which
 * kind it reads. open_input_reader picks the adapter from the reader the input already holds; the
 * adapter only borrows it, so that reader has to outlive the adapter. Read comes first, and the
 * other calls then tell of that last read.
 */
#include "apps/kivwrap/InputReader.h"

#include <algorithm>

#include "src/common/KIVException.h"

using namespace std;
using namespace kiv;

namespace {

class RawSampleReader : public InputReader {
 public:
  explicit RawSampleReader(RawEssenceReader *reader) : mReader(reader) {}

  uint32_t Read(uint32_t num_samples) override { return mReader->ReadSamples(num_samples); }

  Samples GetSamples(uint32_t max_samples) const override {
    Samples samples;
    samples.num_samples = mReader->GetNumSamples();
    samples.data = mReader->GetSampleData();
    samples.size = mReader->GetSampleDataSize();
    // The reader's own size stands unless samples are cut off: 1920 samples read with a limit of
    // 1600 and 6 bytes a sample give 9600 bytes.
    if (samples.num_samples > max_samples) {
      samples.num_samples = max_samples;
      samples.size = max_samples * mReader->GetFixedSampleSize();
    }
    return samples;
  }

  bool HaveReadError(uint32_t) const override { return mReader->GetEssenceSource()->HaveError(); }

  bool GetStreamEnd(StreamEnd *end, uint32_t *sample_size) const override {
    *end = mReader->GetStreamEnd();
    *sample_size = mReader->GetFixedSampleSize();
    return true;
  }

 private:
  RawEssenceReader *mReader;
};

// A KLV input gives one value per edit unit; an empty value is no sample.
class KLVValueReader : public InputReader {
 public:
  KLVValueReader(KLVEssenceReader *reader, EssenceSource *source) : mReader(reader), mSource(source) {}

  uint32_t Read(uint32_t) override { return mReader->ReadValue() != 0 ? 1 : 0; }

  Samples GetSamples(uint32_t) const override {
    Samples samples;
    samples.size = mReader->GetValueSize();
    samples.data = mReader->GetValue();
    samples.num_samples = samples.size > 0 ? 1 : 0;
    return samples;
  }

  bool HaveReadError(uint32_t) const override { return mSource->HaveError(); }

  bool GetStreamEnd(StreamEnd *, uint32_t *) const override { return false; }

 private:
  KLVEssenceReader *mReader;
  EssenceSource *mSource;
};

class WaveSampleReader : public InputReader {
 public:
  explicit WaveSampleReader(WaveReader *reader) : mReader(reader) {}

  uint32_t Read(uint32_t num_samples) override {
    // Noted before the read moves the position, as HaveReadError measures from here.
    mPositionBefore = mReader->GetPosition();
    return mReader->Read(num_samples);
  }

  Samples GetSamples(uint32_t max_samples) const override {
    Samples samples;
    samples.num_samples = min(mReader->GetInterleavedSampleCount(), max_samples);
    samples.data = mReader->GetInterleavedSamples();
    samples.size = samples.num_samples * mReader->GetBlockAlign();
    return samples;
  }

  // a WAVE file holds fewer samples than its header promises
  bool HaveReadError(uint32_t num_read) const override {
    // Both limits are positions in the file, and the nearer one counts. From position 46080 with
    // 48000 available, 1920 samples reach the end, but 1000 stop at 47080 and mean a failure. Ask
    // only after a short read: a full one in mid-file also stops before the limit.
    int64_t available = min(mReader->GetDuration(), mReader->GetReadStartPosition() + mReader->GetReadDuration());
    return mPositionBefore + num_read < available;
  }

  // the end of the data is known only once the reads have reached its last sample
  bool GetStreamEnd(StreamEnd *end, uint32_t *sample_size) const override {
    // A read range that ends before the file's last sample also gives false, with both results
    // left unset.
    if (mReader->GetPosition() < mReader->GetDuration()) return false;
    *end = mReader->GetDataEnd();
    *sample_size = mReader->GetBlockAlign();
    return true;
  }

 private:
  WaveReader *mReader;
  int64_t mPositionBefore = 0;
};

}  // namespace

unique_ptr<InputReader> open_input_reader(RawInput *input) {
  if (input->raw_reader) return unique_ptr<InputReader>(new RawSampleReader(input->raw_reader));
  if (input->klv_reader) {
    // KLVValueReader gives at most one sample for each read, so an input whose edit units need
    // more, or vary in number, cannot go through it.
    KIV_ASSERT(input->sample_sequence_size == 1 && input->sample_sequence[0] == 1);
    return unique_ptr<InputReader>(new KLVValueReader(input->klv_reader, input->klv_source));
  }
  KIV_ASSERT(input->wave_reader);
  return unique_ptr<InputReader>(new WaveSampleReader(input->wave_reader));
}
