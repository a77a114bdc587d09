/*
 * Base for uncompressed Avid tracks that store a frame height different from the input's. FitLines
 * works out which bytes to drop or add, CheckInput vets the caller's buffer, and WriteLines puts
 * one fitted block in the file. A derived class sets mInputSampleSize before its first write.
 */
#include "src/avid_mxf/AvidUncPictureTrack.h"

#include "objects/File.h"
#include "src/common/KIVException.h"

namespace kiv {

AvidUncPictureTrack::AvidUncPictureTrack(AvidClip *clip, klvobj::File *file, uint32_t track_index,
                                         EssenceType essence_type)
    : AvidPictureTrack(clip, file, track_index, essence_type) {
  mUncPictureHelper = dynamic_cast<UncPictureMXFDescriptorHelper *>(GetMXFDescriptorHelper());
  KIV_ASSERT(mUncPictureHelper);
}

AvidUncPictureTrack::~AvidUncPictureTrack() {}

// At most one of skip_size and padding_size ends up non-zero. With input 100 and stored 80 the
// first 20 bytes are skipped; with 80 and 100, 20 are padded.
AvidUncLineFit AvidUncPictureTrack::FitLines(uint32_t input_size, uint32_t stored_size) {
  AvidUncLineFit fit;
  fit.stored_size = stored_size;
  if (input_size > stored_size) fit.skip_size = input_size - stored_size;
  if (input_size < stored_size) fit.padding_size = stored_size - input_size;
  return fit;
}

void AvidUncPictureTrack::CheckInput(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  KIV_ASSERT(GetMXFFile());
  KIV_CHECK(data && size && num_samples);
  // The product is taken in 64 bits so that a large num_samples cannot wrap round to match size.
  KIV_CHECK((uint64_t)mInputSampleSize * num_samples == size);
}

int64_t AvidUncPictureTrack::WriteLines(const uint8_t *input, const AvidUncLineFit &fit,
                                        const std::vector<uint8_t> *padding, uint32_t zeros_before,
                                        uint32_t zeros_after) {
  klvobj::File *file = GetMXFFile();
  file->writeZeros(zeros_before);
  if (padding && fit.padding_size > 0)
    KIV_CHECK(file->write(padding->data(), fit.padding_size) == fit.padding_size);
  else
    file->writeZeros(fit.padding_size);
  // This is input_size when padding was needed and stored_size when lines are skipped, so the read
  // stays within the input block.
  uint32_t sample_input_size = fit.stored_size - fit.padding_size;
  KIV_CHECK(file->write(input + fit.skip_size, sample_input_size) == sample_input_size);
  file->writeZeros(zeros_after);
  return (int64_t)zeros_before + fit.stored_size + zeros_after;
}

}  // namespace kiv
