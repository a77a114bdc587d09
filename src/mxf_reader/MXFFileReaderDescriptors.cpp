// The track information that a file reader takes from a track's file descriptor and its MCA
// labels.
#include <cinttypes>
#include <memory>

#include "mxf/mxf_labels_and_keys.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/KIVException.h"
#include "src/common/MXFCoding.h"
#include "src/common/RateAndPosition.h"
#include "src/mxf_helper/MXFDescriptorHelper.h"
#include "src/mxf_helper/PictureMXFDescriptorHelper.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"
#include "src/mxf_reader/MXFTrackInfo.h"

using namespace kiv;

namespace {

// FrameLayout values
const uint8_t SEPARATE_FIELDS = 1;
const uint8_t MIXED_FIELDS = 3;

}  // namespace

// Runs before the picture and sound methods, which read the two fields it settles:
// ProcessPictureDescriptor hands the container label to its helper and ProcessSoundDescriptor
// compares the essence type with WAVE_PCM. A label that is still null after the support check is
// taken from the descriptor; one that is already set is kept.
void MXFFileReader::ProcessDescriptor(klvobj::FileDescriptor *file_descriptor, MXFTrackInfo *track_info) {
  track_info->essence_type = MXFDescriptorHelper::IsSupported(file_descriptor, track_info->essence_container_label);
  if (track_info->essence_container_label == g_Null_UL)
    track_info->essence_container_label = get_essence_container_label(file_descriptor);
}

// Copies a property only when the descriptor states it, so an absent one leaves the track
// information's earlier value standing. The order matters: the frame layout decides the height
// factor, and the stored size is the fallback for the display size.
void MXFFileReader::ProcessPictureDescriptor(klvobj::FileDescriptor *file_descriptor,
                                             MXFPictureTrackInfo *picture_track_info) {
  klvobj::GenericPictureEssenceDescriptor *picture_descriptor =
      dynamic_cast<klvobj::GenericPictureEssenceDescriptor *>(file_descriptor);
  // The cast gives null for a descriptor of another kind, which fails here before any field of the
  // track information is written.
  KIV_CHECK(picture_descriptor);

  // 0 stands for no Avid resolution and matches none of the values tested further down.
  int32_t avid_resolution_id;
  {
    std::unique_ptr<PictureMXFDescriptorHelper> helper(
        PictureMXFDescriptorHelper::Create(file_descriptor, mMXFVersion, picture_track_info->essence_container_label));
    avid_resolution_id = helper->HaveAvidResolutionID() ? helper->GetAvidResolutionID() : 0;
  }

  if (picture_descriptor->havePictureEssenceCoding())
    picture_track_info->picture_essence_coding_label = picture_descriptor->getPictureEssenceCoding();
  if (picture_descriptor->haveSignalStandard())
    picture_track_info->signal_standard = picture_descriptor->getSignalStandard();
  // The layout has to be final before the height factor is taken from it, so the correction for
  // the Avid resolutions comes straight after.
  if (picture_descriptor->haveFrameLayout()) picture_track_info->frame_layout = picture_descriptor->getFrameLayout();
  // These Avid resolutions are stored as separate fields whatever the descriptor says.
  if ((avid_resolution_id == 140 || avid_resolution_id == 141 || avid_resolution_id == 142) &&
      picture_track_info->frame_layout == MIXED_FIELDS)
    picture_track_info->frame_layout = SEPARATE_FIELDS;
  // With separate fields the descriptor's heights count the lines of one field, while the track
  // information holds those of the frame. A StoredHeight of 540 becomes 1080 with the factor 2;
  // with the other layouts the stated height is kept.
  uint32_t height_factor = picture_track_info->frame_layout == SEPARATE_FIELDS ? 2 : 1;

  if (picture_descriptor->haveStoredWidth()) picture_track_info->stored_width = picture_descriptor->getStoredWidth();
  if (picture_descriptor->haveStoredHeight())
    picture_track_info->stored_height = height_factor * picture_descriptor->getStoredHeight();
  // Without a display size the stored one is used. The stored height has been multiplied by the
  // factor already, so the fallback must not multiply it again.
  picture_track_info->display_width =
      picture_descriptor->haveDisplayWidth() ? picture_descriptor->getDisplayWidth() : picture_track_info->stored_width;
  picture_track_info->display_height = picture_descriptor->haveDisplayHeight()
                                           ? height_factor * picture_descriptor->getDisplayHeight()
                                           : picture_track_info->stored_height;
  // The flag tells a stated offset of 0 from an absent one.
  if (picture_descriptor->haveDisplayXOffset()) {
    picture_track_info->display_x_offset = picture_descriptor->getDisplayXOffset();
    picture_track_info->have_display_x_offset = true;
  }
  if (picture_descriptor->haveDisplayYOffset()) {
    // The cast keeps the product signed, as an offset may be negative: -1 with the factor 2 gives
    // -2.
    picture_track_info->display_y_offset = (int32_t)height_factor * picture_descriptor->getDisplayYOffset();
    picture_track_info->have_display_y_offset = true;
  }
  if (picture_descriptor->haveActiveFormatDescriptor()) {
    decode_afd(picture_descriptor->getActiveFormatDescriptor(), mMXFVersion, &picture_track_info->afd,
               &picture_track_info->aspect_ratio);
  }
  // Comes after the AFD decoding, which is given the same aspect ratio field to fill, so that a
  // ratio stated by the descriptor wins.
  if (picture_descriptor->haveAspectRatio()) picture_track_info->aspect_ratio = picture_descriptor->getAspectRatio();

  klvobj::CDCIEssenceDescriptor *cdci_descriptor = dynamic_cast<klvobj::CDCIEssenceDescriptor *>(file_descriptor);
  // Set for both outcomes, so the flag is valid for non-CDCI pictures too; the component depth,
  // subsampling and siting are filled only for CDCI.
  picture_track_info->is_cdci = cdci_descriptor != nullptr;
  if (cdci_descriptor) {
    if (cdci_descriptor->haveComponentDepth())
      picture_track_info->component_depth = cdci_descriptor->getComponentDepth();
    if (cdci_descriptor->haveHorizontalSubsampling())
      picture_track_info->horiz_subsampling = cdci_descriptor->getHorizontalSubsampling();
    if (cdci_descriptor->haveVerticalSubsampling())
      picture_track_info->vert_subsampling = cdci_descriptor->getVerticalSubsampling();
    if (cdci_descriptor->haveColorSiting()) picture_track_info->color_siting = cdci_descriptor->getColorSiting();
    // Avid resolution 140 files give equal subsamplings where the picture is 4:1:1.
    if (avid_resolution_id == 140 && picture_track_info->horiz_subsampling == picture_track_info->vert_subsampling) {
      // The values compared are those in the track information, after the descriptor's were
      // copied: 2 and 2 become 4 and 1, while a file that already says 4 and 1 is left as it is.
      picture_track_info->horiz_subsampling = 4;
      picture_track_info->vert_subsampling = 1;
    }
  }
}

// The channel count and sample size have to be read first: the block align is checked against or
// worked out from them, and the MCA channel IDs are checked against the count.
void MXFFileReader::ProcessSoundDescriptor(klvobj::FileDescriptor *file_descriptor,
                                           MXFSoundTrackInfo *sound_track_info) {
  klvobj::GenericSoundEssenceDescriptor *sound_descriptor =
      dynamic_cast<klvobj::GenericSoundEssenceDescriptor *>(file_descriptor);
  KIV_CHECK(sound_descriptor);

  if (sound_descriptor->haveAudioSamplingRate())
    sound_track_info->sampling_rate = normalize_rate(sound_descriptor->getAudioSamplingRate());
  if (sound_descriptor->haveChannelCount()) sound_track_info->channel_count = sound_descriptor->getChannelCount();
  if (sound_descriptor->haveQuantizationBits())
    sound_track_info->bits_per_sample = sound_descriptor->getQuantizationBits();
  // For this and the next two properties a flag records that the value was stated, since false or
  // 0 is a possible value as well.
  if (sound_descriptor->haveLocked()) {
    sound_track_info->locked = sound_descriptor->getLocked();
    sound_track_info->have_locked = true;
  }
  if (sound_descriptor->haveAudioRefLevel()) {
    sound_track_info->audio_ref_level = sound_descriptor->getAudioRefLevel();
    sound_track_info->have_audio_ref_level = true;
  }
  if (sound_descriptor->haveDialNorm()) {
    sound_track_info->dial_norm = sound_descriptor->getDialNorm();
    sound_track_info->have_dial_norm = true;
  }

  klvobj::WaveAudioDescriptor *wave_descriptor = dynamic_cast<klvobj::WaveAudioDescriptor *>(file_descriptor);
  if (wave_descriptor) {
    sound_track_info->block_align = wave_descriptor->getBlockAlign();
    if (wave_descriptor->haveSequenceOffset()) sound_track_info->sequence_offset = wave_descriptor->getSequenceOffset();
    if (wave_descriptor->haveChannelAssignment())
      sound_track_info->channel_assignment = wave_descriptor->getChannelAssignment();
    // The block align is stated beside the channel count and sample size it follows from: a file
    // whose three disagree is damaged, and no reading of its samples can be trusted.
    uint64_t whole_block = (uint64_t)sound_track_info->channel_count * ((sound_track_info->bits_per_sample + 7) / 8);
    // Only WAVE_PCM is held to the equation. Sample sizes round up to whole bytes, so 2 channels
    // of 20 bits give 2 * ((20 + 7) / 8) = 6. The product is made in 64 bits, so a huge channel
    // count cannot wrap round to a value that happens to match.
    if (sound_track_info->essence_type == WAVE_PCM && whole_block != sound_track_info->block_align) {
      KIV_THROW("Sound track %u's descriptor states ChannelCount %u and QuantizationBits %u, a block of %" PRIu64
                " bytes, but BlockAlign %u",
                sound_track_info->file_track_id, sound_track_info->channel_count, sound_track_info->bits_per_sample,
                whole_block, sound_track_info->block_align);
    }
  } else {
    // This kind of descriptor is not asked for a block align, so it is derived: 2 channels of 24
    // bits give 2 * 3 = 6.
    uint32_t bytes_per_sample = (sound_track_info->bits_per_sample + 7) / 8;
    // A channel count of 0 counts as 1 for the block only. The track information keeps the 0, on
    // which ProcessMCALabels throws if there is a channel label.
    uint32_t channel_count = sound_track_info->channel_count == 0 ? 1 : sound_track_info->channel_count;
    sound_track_info->block_align = (uint16_t)(channel_count * bytes_per_sample);
  }

  ProcessMCALabels(file_descriptor, sound_track_info);
}

// Gathers the labels in a local list and stores it at the end, so a throw part way leaves the
// track's labels as they were. An empty result does not replace them either.
void MXFFileReader::ProcessMCALabels(klvobj::FileDescriptor *file_descriptor, MXFSoundTrackInfo *sound_track_info) {
  if (!file_descriptor->haveSubDescriptors()) return;

  std::vector<klvobj::MCALabelSubDescriptor *> labels;
  for (klvobj::SubDescriptor *sub_descriptor : file_descriptor->getSubDescriptors()) {
    auto *channel_label = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(sub_descriptor);
    if (channel_label) {
      uint32_t channel_count = sound_track_info->channel_count;
      if (channel_count == 0) KIV_THROW("MCA channel label in track containing 0 channels");
      // The channel ID may be left out only in a track of one channel, where it is not needed to
      // tell which channel is meant. Stated IDs run from 1 to the channel count: with 2 channels,
      // 1 and 2 pass and 0 and 3 throw.
      if (channel_label->haveMCAChannelID()) {
        uint32_t channel_id = channel_label->getMCAChannelID();
        if (channel_id == 0)
          KIV_THROW("MCA channel label channel id value 0 is invalid; channel id starts counting from 1");
        if (channel_id > channel_count)
          KIV_THROW("MCA channel label channel id %u exceeds channel count %u", channel_id, channel_count);
      } else if (channel_count > 1) {
        KIV_THROW("MCA channel label is missing the channel id property in a track containing %u channels",
                  channel_count);
      }
      labels.push_back(channel_label);
      continue;
    }
    // Soundfield groups that a channel label points at are reached through it.
    klvobj::SoundfieldGroupLabelSubDescriptor *group_label = nullptr;
    // Only the ADM and MGA kinds of soundfield group are candidates; another kind is not listed by
    // itself, even if no channel label points at it.
    if (dynamic_cast<klvobj::ADMSoundfieldGroupLabelSubDescriptor *>(sub_descriptor) ||
        dynamic_cast<klvobj::MGASoundfieldGroupLabelSubDescriptor *>(sub_descriptor))
      group_label = dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(sub_descriptor);
    // The answer comes from the label index, so the labels have to be in the index before this
    // runs.
    if (group_label && !mMCALabelIndex->IsReferenced(group_label)) labels.push_back(group_label);
  }
  if (!labels.empty()) sound_track_info->mca_labels = labels;
}
