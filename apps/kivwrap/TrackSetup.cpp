/*
 * Turns the input records into the clip's output tracks and gives them their settings. map_tracks
 * decides which input channels feed which track, create_tracks builds the tracks and their links
 * in RunObjects, and apply_track_settings and add_wave_chunks then walk those links back to the
 * input records. Maps refer to inputs by index and input tracks point into the inputs vector, so
 * the vector must keep its size and order once mapping has begun. A fault found here ends the run
 * by an exception, and RunObjects then releases what was built.
 */
#include "apps/kivwrap/TrackSetup.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "apps/kivwrap/InputKinds.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/apps/AppUtils.h"
#include "src/apps/CHNATextFile.h"
#include "src/as02/AS02PictureTrack.h"
#include "src/as10/AS10MPEG2Validator.h"
#include "src/avid_mxf/AvidTrack.h"
#include "src/common/KIVException.h"
#include "src/essence_parser/MPEG2AspectRatioFilter.h"
#include "src/mxf_helper/RDD36MXFDescriptorHelper.h"
#include "src/mxf_helper/SoundMXFDescriptorHelper.h"
#include "src/mxf_helper/VC3MXFDescriptorHelper.h"
#include "src/rdd9_mxf/RDD9MPEG2LGTrack.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveWriter.h"

using namespace std;
using namespace kiv;

namespace {

// Compares nothing but the kind of data, so tracks of one kind count as equal and the stable sort
// in map_tracks leaves them in mapping order.
bool regtest_output_track_map_comp(const TrackMapper::OutputTrackMap &left, const TrackMapper::OutputTrackMap &right) {
  return (int)left.data_def < (int)right.data_def;
}

// Calls a setter only for an option that was given. Calling one without its flag would replace the
// helper's own value with the record's default, such as the 255 that init_input stores for
// color_siting.
void set_picture_descriptor_properties(const RawInput &input, PictureMXFDescriptorHelper *helper) {
  if (input.signal_standard_set) helper->SetSignalStandard(input.signal_standard);
  if (input.frame_layout_set) helper->SetFrameLayout(input.frame_layout);
  if (input.field_dominance_set) helper->SetFieldDominance(input.field_dominance);
  if (input.video_line_map_set) helper->SetVideoLineMap(input.video_line_map);
  if (input.transfer_ch_set) helper->SetTransferCharacteristic(input.transfer_ch);
  if (input.coding_equations_set) helper->SetCodingEquations(input.coding_equations);
  if (input.color_primaries_set) helper->SetColorPrimaries(input.color_primaries);
  if (input.color_siting_set) helper->SetColorSiting(input.color_siting);
  if (input.black_ref_level_set) helper->SetBlackRefLevel(input.black_ref_level);
  if (input.white_ref_level_set) helper->SetWhiteRefLevel(input.white_ref_level);
  if (input.color_range_set) helper->SetColorRange(input.color_range);
  if (input.component_max_ref_set) helper->SetComponentMaxRef(input.component_max_ref);
  if (input.component_min_ref_set) helper->SetComponentMinRef(input.component_min_ref);
  if (input.scanning_direction_set) helper->SetScanningDirection(input.scanning_direction);
  if (input.mastering_display_primaries_set) helper->SetMasteringDisplayPrimaries(input.mastering_display_primaries);
  if (input.mastering_display_white_point_set)
    helper->SetMasteringDisplayWhitePointChromaticity(input.mastering_display_white_point);
  if (input.mastering_display_max_luminance_set)
    helper->SetMasteringDisplayMaximumLuminance(input.mastering_display_max_luminance);
  if (input.mastering_display_min_luminance_set)
    helper->SetMasteringDisplayMinimumLuminance(input.mastering_display_min_luminance);
  if (input.active_width_set) helper->SetActiveWidth(input.active_width);
  if (input.active_height_set) helper->SetActiveHeight(input.active_height);
  if (input.active_x_offset_set) helper->SetActiveXOffset(input.active_x_offset);
  if (input.active_y_offset_set) helper->SetActiveYOffset(input.active_y_offset);
  if (input.display_f2_offset_set) helper->SetDisplayF2Offset(input.display_f2_offset);
  // Either flag causes the list to be set, but only cuts whose value is true enter it. With 4:3
  // given as false and 14:9 not given, the helper receives an empty list, which differs from not
  // calling the setter at all.
  if (input.center_cut_4_3_set || input.center_cut_14_9_set) {
    static const mxfUL CENTER_CUT_4_3 = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                         0x04, 0x01, 0x01, 0x01, 0x04, 0x01, 0x00, 0x00};
    static const mxfUL CENTER_CUT_14_9 = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01, 0x0d,
                                          0x04, 0x01, 0x01, 0x01, 0x04, 0x02, 0x00, 0x00};
    vector<mxfUL> center_cuts;
    if (input.center_cut_4_3) center_cuts.push_back(CENTER_CUT_4_3);
    if (input.center_cut_14_9) center_cuts.push_back(CENTER_CUT_14_9);
    helper->SetAlternativeCenterCuts(center_cuts);
  }
  // The helper's class picks the branch: the cast gives null for other codecs, which have no
  // further properties to take here.
  if (RDD36MXFDescriptorHelper *rdd36 = dynamic_cast<RDD36MXFDescriptorHelper *>(helper)) {
    if (input.rdd36_opaque_set) rdd36->SetIsOpaque(input.rdd36_opaque);
  } else if (VC3MXFDescriptorHelper *vc3 = dynamic_cast<VC3MXFDescriptorHelper *>(helper)) {
    // DNxHR types are not tied to one picture size, unlike the older VC-3 types, so both
    // dimensions must be known by now. A width of 3840 with a height still 0 ends the run. The
    // range test relies on the DNxHR values lying together in the enum, from VC3_DNXHR_444 to
    // VC3_DNXHR_LB.
    if (in_range(input.essence_type, VC3_DNXHR_444, VC3_DNXHR_LB) &&
        (input.input_width == 0 || input.input_height == 0))
      fail_run("The picture size of DNxHR input '%s' is not known; give --width and --height\n",
               input.filename ? input.filename : input.file_pattern);
    if (input.input_width != 0) vc3->SetFrameWidth(input.input_width);
    if (input.input_height != 0) vc3->SetFrameHeight(input.input_height);
  }
}

// The AVC-Intra frame header mode, and the header for frames that do not carry one.
void set_avci_track_settings(const Settings &settings, mxfRational frame_rate, ClipWriterType clip_type,
                             EssenceType essence_type, ClipWriterTrack *clip_track) {
  clip_track->SetUseAVCSubDescriptor(settings.use_avc_subdesc);
  // Stripping is limited to OP1A and Avid clips. For other clip types force_no_avci_head changes
  // nothing here, and the mode falls through to a header in each frame.
  bool strip_header = settings.force_no_avci_head && (clip_type == OP1A_CLIP_TYPE || clip_type == AVID_CLIP_TYPE);
  if (strip_header)
    clip_track->SetAVCIMode(AVCI_NO_FRAME_HEADER_MODE);
  else if (clip_type == AVID_CLIP_TYPE && settings.allow_no_avci_head)
    clip_track->SetAVCIMode(AVCI_NO_OR_ALL_FRAME_HEADER_MODE);
  else
    clip_track->SetAVCIMode(AVCI_ALL_FRAME_HEADER_MODE);
  unsigned char header[512];
  // The header has two sources, tried in order: the built-in data if ps_avci_header asks for it,
  // then the header input files. When headers are stripped neither is consulted and the track gets
  // none.
  bool have_header = !strip_header && settings.ps_avci_header &&
                     get_ps_avci_header_data(essence_type, frame_rate, header, sizeof(header));
  // Having no header data for this type and frame rate is no error, and the track is left without
  // a header. Data that is listed but cannot be read ends the run.
  if (!strip_header && !have_header && have_avci_header_data(essence_type, frame_rate, settings.avci_header_inputs)) {
    if (!read_avci_header_data(essence_type, frame_rate, settings.avci_header_inputs, header, sizeof(header)))
      fail_run("Failed to read AVC-Intra header data from input file for %s\n", essence_type_to_string(essence_type));
    have_header = true;
  }
  if (have_header) clip_track->SetAVCIHeader(header, sizeof(header));
}

// The sound format of the output track, from its first input, and the clip-wide sound options.
void set_sound_track_settings(const Settings &settings, ClipWriterType clip_type, OutputTrack *output_track,
                              ClipWriterTrack *clip_track) {
  // Read from the output track and not from an input, so a silence track works too: create_tracks
  // has copied another track's sound settings into it.
  OutputTrackSoundInfo *sound_info = output_track->GetSoundInfo();
  clip_track->SetSamplingRate(sound_info->sampling_rate);
  clip_track->SetQuantizationBits(sound_info->bits_per_sample);
  // The count belongs to the output track, whose channels may come from several inputs; the
  // channel_count of a single input would be wrong for such a track.
  clip_track->SetChannelCount(output_track->GetChannelCount());
  if (sound_info->locked_set) clip_track->SetLocked(sound_info->locked);
  if (sound_info->audio_ref_level_set) clip_track->SetAudioRefLevel(sound_info->audio_ref_level);
  if (sound_info->dial_norm_set) clip_track->SetDialNorm(sound_info->dial_norm);
  // D-10 clips get the sequence offset even when the option was not given; other clips keep the
  // writer's own value unless it was.
  if (clip_type == D10_CLIP_TYPE || settings.seq_off_set) clip_track->SetSequenceOffset(settings.seq_off);
  if (!mxf_equals_ul(&settings.audio_layout, &g_Null_UL)) clip_track->SetChannelAssignment(settings.audio_layout);
}

// What a kind's own track settings read: the input is null for a silence track.
struct TrackContext {
  // A context is built for a single call and owns nothing. apply_track_settings fills it by
  // position, so a change in the order of these fields must be made there as well.
  const Settings &settings;
  mxfRational frame_rate;
  ClipWriterType clip_type;
  EssenceType essence_type;
  RawInput *input;
  OutputTrack *output_track;
  ClipWriterTrack *clip_track;
};

// Fills the table column for kinds without settings of their own, so that the caller can call the
// pointer without a null test.
void no_track_settings(const TrackContext &) {}

void d10_track_settings(const TrackContext &c) {
  // The filter carries the record's aspect ratio, which is 16:9 from init_input unless something
  // has changed it since.
  if (c.input->set_bs_aspect_ratio) c.output_track->SetFilter(new MPEG2AspectRatioFilter(c.input->aspect_ratio));
}

void avci_track_settings(const TrackContext &c) {
  set_avci_track_settings(c.settings, c.frame_rate, c.clip_type, c.essence_type, c.clip_track);
}

void mpeg2lg_track_settings(const TrackContext &c) {
  // The MPEG-2 checks of AS-10 apply only when that sub type is written as an RDD 9 clip; in other
  // cases the track keeps its defaults.
  if (c.settings.clip_sub_type != AS10_CLIP_SUB_TYPE || c.clip_type != RDD9_CLIP_TYPE) return;
  RDD9MPEG2LGTrack *track = dynamic_cast<RDD9MPEG2LGTrack *>(c.clip_track->GetRDD9Track());
  KIV_ASSERT(track);
  track->SetValidator(new AS10MPEG2Validator(c.settings.as10_shim, c.settings.mpeg_checks_file,
                                             c.settings.max_same_warnings, c.settings.print_checks, true));
}

// This field has no "_set" flag: the value goes to the track each time, and init_input's 3 is what
// an input without the option passes on.
void vc2_track_settings(const TrackContext &c) { c.clip_track->SetVC2ModeFlags(c.input->vc2_mode_flags); }

void sound_track_settings(const TrackContext &c) {
  set_sound_track_settings(c.settings, c.clip_type, c.output_track, c.clip_track);
}

void data_track_settings(const TrackContext &c) {
  uint32_t const_size = c.essence_type == ANC_Data ? c.input->anc_const_size : c.input->vbi_const_size;
  // A size of 0 means that no constant size was asked for, and the track is left as it is.
  if (const_size != 0) c.clip_track->SetConstantDataSize(const_size);
}

void timed_text_track_settings(const TrackContext &c) {
  // The parser stays owned by the input record and is deleted by clear_input.
  c.clip_track->SetTimedTextSource(c.input->timed_text_manifest_parser);
}

struct TrackKind {
  uint32_t picture;  // the PictureSettings the track takes
  void (*settings)(const TrackContext &context);
};
// One row for each KIV_INPUT_KIND entry of the .def file, keeping only its last two arguments. The
// row's position is the kind number that input_kind_of_type returns, so rows must stay in the
// order of that numbering.
const TrackKind TRACK_KINDS[] = {
#define KIV_INPUT_KIND(group, first, last, reader, first_check, detect, samples, parser, limit, data_end_ends_frame, \
                       read_block, frame_start_check, picture, track)                                                \
  {picture, track},
#include "apps/kivwrap/input_kinds.def"
};

// The mapper refuses a sound track whose channels differ in sample size, in its own check's
// words; the same map over inputs of one size shows the inputs that the track would mix.
void fail_mixed_sample_sizes(const Settings &settings, const vector<RawInput> &inputs,
                             vector<TrackMapper::InputTrackInfo> infos, TrackMapper *track_mapper) {
  // With one size everywhere the mapper no longer has a reason to refuse the mix. The infos are a
  // copy, so the caller's sizes stay as they were, and the comparison below reads the true sizes
  // from the inputs.
  for (TrackMapper::InputTrackInfo &info : infos) info.bits_per_sample = 16;
  vector<TrackMapper::InputTrackInfo> unused_infos;
  for (const TrackMapper::OutputTrackMap &map : track_mapper->MapTracks(infos, &unused_infos)) {
    const TrackMapper::TrackChannelMap *first = nullptr;
    for (const TrackMapper::TrackChannelMap &channel : map.channel_maps) {
      // Silence channels have no input and so no sample size to compare.
      if (!channel.have_input) continue;
      if (!first) first = &channel;
      const RawInput &one = inputs[first->input_index];
      const RawInput &other = inputs[channel.input_index];
      // Each channel is held against the first channel of its track that has an input. With input
      // 0 at 16 bits and input 1 at 24 in one track, the second channel differs and both are
      // named. If no pair differs the function returns, and map_tracks passes on the mapper's own
      // exception.
      if (one.bits_per_sample == other.bits_per_sample) continue;
      // The advice depends on who chose the mapping: without "--track-map" the user cannot be told
      // to change it.
      if (!settings.track_map_set) {
        fail_run(
            "Clip wrapping puts input %u ('%s'), of %u bits per sample, and input %u ('%s'), of %u, into its one "
            "sound track, whose channels have one sample size: give sound inputs of one sample size\n",
            first->input_index, input_name(one), one.bits_per_sample, channel.input_index, input_name(other),
            other.bits_per_sample);
      }
      fail_run(
          "'--track-map' puts input %u ('%s'), of %u bits per sample, and input %u ('%s'), of %u, into one sound "
          "track, whose channels have one sample size: map them to separate tracks, or give inputs of one sample "
          "size\n",
          first->input_index, input_name(one), one.bits_per_sample, channel.input_index, input_name(other),
          other.bits_per_sample);
    }
  }
}

}  // namespace

// Sound inputs go through the mapper, which can join or split their channels, while any other
// input gets a track of its own. The result holds positions in inputs, not pointers. Inputs is not
// const because sound inputs left unmapped are disabled in it.
vector<TrackMapper::OutputTrackMap> map_tracks(const Settings &settings, vector<RawInput> &inputs,
                                               TrackMapper *track_mapper) {
  vector<TrackMapper::InputTrackInfo> infos;
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type != WAVE_PCM) continue;
    TrackMapper::InputTrackInfo info;
    // The position in the full input list, not in infos: the two differ as soon as an input is
    // skipped. With a picture as input 0 and sound as input 1, infos[0] has index 1.
    info.input_index = (uint32_t)i;
    info.data_def = MXF_SOUND_DDEF;
    info.essence_type = WAVE_PCM;
    info.bits_per_sample = input.bits_per_sample;
    info.channel_count = input.channel_count;
    infos.push_back(info);
  }

  vector<TrackMapper::InputTrackInfo> unused_infos;
  vector<TrackMapper::OutputTrackMap> maps;
  try {
    maps = track_mapper->MapTracks(infos, &unused_infos);
  } catch (const KIVException &) {
    // Ends the run with a clearer message if mixed sample sizes are the cause; otherwise it
    // returns and the original exception goes on.
    fail_mixed_sample_sizes(settings, inputs, infos, track_mapper);
    throw;
  }
  // Dumped ahead of the Avid check, so that a map refused there can still be seen. Only sound
  // tracks are in it at this point.
  if (settings.dump_track_map) {
    TrackMapper::DumpOutputTrackMap(stderr, infos, maps);
    if (settings.dump_track_map_exit) throw LoggedFailure();  // the map is the run's output; it ends with 1
  }
  if (settings.clip_type == AVID_CLIP_TYPE && !TrackMapper::IsMonoOutputTrackMap(maps))
    fail_run("Avid clip type only supports mono audio track mapping\n");
  for (const TrackMapper::InputTrackInfo &info : unused_infos) {
    log_info("Input %zu is not mapped (essence type '%s')\n", (size_t)info.input_index,
             essence_type_to_string(inputs[info.input_index].essence_type));
    // Later steps skip a record by this flag, so an input that feeds no track is not treated as
    // active.
    inputs[info.input_index].disabled = true;
  }

  // Numbering goes on after the sound inputs, counting those left unmapped. With two sound inputs
  // and one picture, the picture gets 2.
  uint32_t input_track_number = (uint32_t)infos.size();
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type == WAVE_PCM) continue;
    TrackMapper::OutputTrackMap map;
    map.essence_type = input.essence_type;
    map.data_def = convert_essence_type_to_data_def(input.essence_type);
    TrackMapper::TrackChannelMap channel_map;
    // The track has a single channel entry, which ties it to its one input.
    channel_map.have_input = true;
    channel_map.input_index = (uint32_t)i;
    channel_map.input_track_number = input_track_number++;
    map.channel_maps.push_back(channel_map);
    maps.push_back(map);
  }

  if (maps.empty()) fail_run("No output tracks are mapped\n");
  // Checked for each map on its own: one track made of nothing but silence ends the run, even when
  // the others have inputs.
  for (const TrackMapper::OutputTrackMap &map : maps) {
    bool have_input = false;
    for (const TrackMapper::TrackChannelMap &channel_map : map.channel_maps) have_input |= channel_map.have_input;
    if (!have_input) fail_run("No raw input mapped to output\n");
  }
  // Stability matters because create_tracks numbers Avid tracks in this order: of two sound
  // tracks, the one mapped first stays first and gets file number 1.
  stable_sort(maps.begin(), maps.end(), regtest_output_track_map_comp);
  return maps;
}

void create_tracks(const vector<TrackMapper::OutputTrackMap> &maps, vector<RawInput> &inputs, const string &output_name,
                   RunObjects *run) {
  // Holds one input track per input record, shared by all output tracks that the input feeds.
  map<uint32_t, RawInputTrack *> input_track_by_index;
  map<MXFDataDefEnum, uint32_t> avid_count_by_data_def;
  for (const TrackMapper::OutputTrackMap &track_map : maps) {
    OutputTrack *output_track;
    if (run->clip->GetType() == AVID_CLIP_TYPE) {
      // Counts per kind of data, starting at 0. The file name takes count + 1 and the physical
      // source index takes count, so the second sound track has file number 2 and index 1.
      uint32_t &count = avid_count_by_data_def[track_map.data_def];
      string filename = create_mxf_track_filename(output_name.c_str(), count + 1, track_map.data_def);
      output_track = new OutputTrack(run->clip->CreateTrack(track_map.essence_type, filename));
      output_track->SetPhysSrcTrackIndex(count);
      count++;
    } else {
      output_track = new OutputTrack(run->clip->CreateTrack(track_map.essence_type, ""));
    }
    // Handed to the run at once, so that the track is released even if a later step throws.
    run->output_tracks.push_back(output_track);

    for (const TrackMapper::TrackChannelMap &channel_map : track_map.channel_maps) {
      if (!channel_map.have_input) {
        output_track->AddSilenceChannel(channel_map.output_channel_index);
        continue;
      }
      RawInput *input = &inputs[channel_map.input_index];
      // A reference into the map, null on first use, so the assignment below also stores the new
      // track there. A stereo input split over two mono tracks gets one RawInputTrack with two
      // outputs.
      RawInputTrack *&input_track = input_track_by_index[channel_map.input_index];
      if (!input_track) {
        input_track = new RawInputTrack(input, track_map.data_def);
        run->input_tracks.push_back(input_track);
      }
      // Has to come before AddInput, after which the track has inputs. Only the first input
      // therefore sets the sound format, and later ones do not overwrite it.
      if (!output_track->HaveInputs() && convert_essence_type_to_data_def(input->essence_type) == MXF_SOUND_DDEF) {
        OutputTrackSoundInfo *sound_info = output_track->GetSoundInfo();
        sound_info->sampling_rate = input->sampling_rate;
        sound_info->bits_per_sample = input->bits_per_sample;
        sound_info->locked = input->locked;
        sound_info->locked_set = input->locked_set;
        sound_info->audio_ref_level = input->audio_ref_level;
        sound_info->audio_ref_level_set = input->audio_ref_level_set;
        sound_info->dial_norm = input->dial_norm;
        sound_info->dial_norm_set = input->dial_norm_set;
        sound_info->ref_image_edit_rate = input->ref_image_edit_rate;
        sound_info->ref_image_edit_rate_set = input->ref_image_edit_rate_set;
        sound_info->ref_audio_align_level = input->ref_audio_align_level;
        sound_info->ref_audio_align_level_set = input->ref_audio_align_level_set;
      }
      // The link is made in both directions, and the two calls take the channel indexes in
      // opposite order: AddInput the input channel first, AddOutput the output channel first.
      output_track->AddInput(input_track, channel_map.input_channel_index, channel_map.output_channel_index);
      input_track->AddOutput(output_track, channel_map.output_channel_index, channel_map.input_channel_index);
    }
  }

  // silence tracks take the sound settings of the first sound track with an input
  OutputTrack *lender = nullptr;
  bool have_silence_track = false;
  for (OutputTrack *output_track : run->output_tracks) {
    if (output_track->IsSilenceTrack())
      have_silence_track = true;
    else if (!lender && output_track->GetSoundInfo())
      lender = output_track;
  }
  if (have_silence_track && !lender) fail_run("All sound tracks containing silence is currently not supported\n");
  // A second pass, because the lending track may stand after a silence track in the list.
  for (OutputTrack *output_track : run->output_tracks) {
    if (output_track->IsSilenceTrack()) output_track->GetSoundInfo()->Copy(*lender->GetSoundInfo());
  }
}

void apply_track_settings(const Settings &settings, mxfRational frame_rate, int64_t partition_interval,
                          const ClipSources &sources, RunObjects *run) {
  ClipWriterType clip_type = run->clip->GetType();
  uint32_t next_d10_channel = 1;  // D-10 sound tracks take the AES-3 channels in turn
  for (OutputTrack *output_track : run->output_tracks) {
    ClipWriterTrack *clip_track = output_track->GetClipTrack();
    // The cast holds because create_tracks adds no other class of input track.
    RawInput *input =
        output_track->HaveInputs() ? ((RawInputTrack *)output_track->GetFirstInputTrack())->GetRawInput() : nullptr;
    // A silence track has no input to ask, so the type is the one its clip track was created with.
    EssenceType essence_type = input ? input->essence_type : clip_track->GetEssenceType();

    // A given track number wins. In a D-10 clip the automatic numbering then continues behind it:
    // number 5 on a two-channel track makes the next free channel 7.
    if (input && input->track_number_set) {
      clip_track->SetOutputTrackNumber(input->track_number);
      if (clip_type == D10_CLIP_TYPE && essence_type == WAVE_PCM)
        next_d10_channel = input->track_number + output_track->GetChannelCount();
    } else if (clip_type == D10_CLIP_TYPE && essence_type == WAVE_PCM) {
      // numbered by channel, so that multi-channel tracks do not overlap
      if (next_d10_channel > 8) fail_run("D-10 sound tracks hold more than the 8 AES-3 channels\n");
      // Two stereo tracks get the numbers 1 and 3. After eight mono tracks the next number would
      // be 9, which the test above refuses.
      clip_track->SetOutputTrackNumber(next_d10_channel);
      next_d10_channel += output_track->GetChannelCount();
    }
    if (sources.have_physical_source) {
      // The index was counted per kind of data in create_tracks, so picture and sound tracks each
      // start at 0 in their own list. It must lie within that list, which the assertion checks.
      const vector<pair<mxfUMID, uint32_t>> &refs = clip_track->IsPicture() ? sources.picture_refs : sources.sound_refs;
      uint32_t index = output_track->GetPhysSrcTrackIndex();
      KIV_ASSERT(index < refs.size());
      clip_track->GetAvidTrack()->SetSourceRef(refs[index].first, refs[index].second);
    }
    // Only a PCM sound track may lack an input. The settings functions of other kinds and the
    // picture code below rely on this when they use the input without a null test.
    KIV_ASSERT(input || essence_type == WAVE_PCM);
    if (AS02Track *as02_track = clip_track->GetAS02Track()) {
      as02_track->SetMICType(settings.mic_type);
      as02_track->SetMICScope(settings.mic_file ? ENTIRE_FILE_MIC_SCOPE : ESSENCE_ONLY_MIC_SCOPE);
      if (input) {
        as02_track->SetOutputStartOffset(input->output_start_offset);
        // The sign is turned: an end offset of 10 in the record is passed to the track as -10.
        as02_track->SetOutputEndOffset(-input->output_end_offset);
      }
      AS02PictureTrack *picture_track = dynamic_cast<AS02PictureTrack *>(as02_track);
      // The interval has an effect on AS-02 picture tracks alone; the cast gives null for the
      // others.
      if (settings.partition_interval_str && picture_track) picture_track->SetPartitionInterval(partition_interval);
    }

    size_t kind = input_kind_of_type(essence_type);
    if (kind == NO_INPUT_KIND) KIV_ASSERT(false);  // D10_AES3_PCM, MGA and MGA_SADM are no input types
    const TrackKind &track_kind = TRACK_KINDS[kind];
    track_kind.settings({settings, frame_rate, clip_type, essence_type, input, output_track, clip_track});
    // The bits say which record fields this kind takes. PICTURE_ASPECT_RATIO sets the ratio even
    // if it is only the 16:9 default, while PICTURE_GIVEN_ASPECT_RATIO needs the option. A kind
    // that can be silence must have none of these bits, since input is null then.
    uint32_t taken = track_kind.picture;
    if ((taken & PICTURE_ASPECT_RATIO) || ((taken & PICTURE_GIVEN_ASPECT_RATIO) && input->aspect_ratio_set))
      clip_track->SetAspectRatio(input->aspect_ratio);
    if ((taken & PICTURE_AFD) && input->afd_set) clip_track->SetAFD(input->afd);
    // Passed without a "_set" test, so 8 bits apply unless the record was changed.
    if (taken & PICTURE_DEPTH) clip_track->SetComponentDepth(input->component_depth);
    if ((taken & PICTURE_HEIGHT) && input->input_height != 0) clip_track->SetInputHeight(input->input_height);

    MXFDescriptorHelper *helper = clip_track->GetMXFDescriptorHelper();
    if (PictureMXFDescriptorHelper *picture = dynamic_cast<PictureMXFDescriptorHelper *>(helper)) {
      // Picture tracks have an input at this point, by the assertion above.
      set_picture_descriptor_properties(*input, picture);
    } else if (SoundMXFDescriptorHelper *sound = dynamic_cast<SoundMXFDescriptorHelper *>(helper)) {
      // Taken from the output track's sound info instead of the input, so that silence tracks also
      // get the values lent to them.
      OutputTrackSoundInfo *sound_info = output_track->GetSoundInfo();
      if (sound_info->ref_image_edit_rate_set) sound->SetReferenceImageEditRate(sound_info->ref_image_edit_rate);
      if (sound_info->ref_audio_align_level_set)
        sound->SetReferenceAudioAlignmentLevel(sound_info->ref_audio_align_level);
    }
  }
}

void add_xml_tracks(const vector<EmbedXMLInfo> &embed_xml, ClipWriter *clip) {
  for (const EmbedXMLInfo &info : embed_xml) {
    ClipWriterTrack *xml_track = clip->CreateXMLTrack();
    // A null label or language leaves the XML track's own default in place.
    if (!mxf_equals_ul(&info.scheme_id, &g_Null_UL)) xml_track->SetXMLSchemeId(info.scheme_id);
    if (info.language) xml_track->SetXMLLanguageCode(info.language);
    xml_track->SetXMLSource(info.filename);
  }
}

// Carries the chunks of WAVE inputs over to OP1A and WAVE clips; other clip types return at once.
// Chunks go in before the tracks refer to them, and the audio IDs of <chna> are rewritten for the
// output channels. Chunks from files come last and go to a WAVE clip only.
void add_wave_chunks(const Settings &settings, RunObjects *run) {
  ClipWriter *clip = run->clip;
  WaveWriter *wave = clip->GetWaveClip();
  bool is_op1a = clip->GetType() == OP1A_CLIP_TYPE;
  if (!is_op1a && !wave) return;

  struct TrackInput {
    OutputTrack *track;
    RawInput *input;
    OutputTrack::ChannelInput channel;
  };
  vector<TrackInput> track_inputs;
  vector<RawInput *> wave_inputs;
  for (OutputTrack *track : run->output_tracks) {
    for (const OutputTrack::ChannelInput &channel : track->GetChannelInputs()) {
      RawInput *input = ((RawInputTrack *)channel.input_track)->GetRawInput();
      // PCM read by a raw reader has no WAVE chunks to offer.
      if (input->essence_type != WAVE_PCM || !input->wave_reader) continue;
      track_inputs.push_back({track, input, channel});
      // An input that feeds several channels or tracks is listed once, or its chunks would be
      // added repeatedly.
      if (find(wave_inputs.begin(), wave_inputs.end(), input) == wave_inputs.end()) wave_inputs.push_back(input);
    }
  }
  sort(wave_inputs.begin(), wave_inputs.end());  // input list order: the list is one array

  map<RawInput *, vector<uint32_t>> stream_ids;
  for (RawInput *input : wave_inputs) {
    for (const auto &entry : *input->wave_chunk_refs) {
      mxfRIFFChunkIDType id;
      memcpy(id.id, entry.first.data(), sizeof(id.id));
      WaveChunk *chunk = input->wave_reader->GetAdditionalChunk(id);
      // A chunk that cannot be found costs only a warning, and the remaining ones are still added.
      if (!chunk) {
        if (WaveReader::IsBuiltinChunk(id))
          log_warn("WAVE chunk '%s' is a builtin\n", entry.first.c_str());
        else
          log_warn("WAVE chunk '%s' does not exist in the input\n", entry.first.c_str());
        continue;
      }
      // Asked before the chunk is added; afterwards the answer would be true for the new chunk
      // itself.
      if (wave && wave->HaveChunk(id))
        log_warn("Replaced chunk <%s> with another with the same ID in the output\n",
                 get_wave_chunk_id_str(id).c_str());
      if (entry.second.is_adm)
        clip->AddADMWaveChunk(chunk, false, entry.second.adm_labels);
      else
        clip->AddWaveChunk(chunk, false);
      if (is_op1a) {
        // The stream ID is asked for after the add, by the call that matches how the chunk was
        // added.
        stream_ids[input].push_back(entry.second.is_adm ? clip->GetADMWaveChunkStreamID(id)
                                                        : clip->GetWaveChunkStreamID(id));
      }
    }
  }
  if (is_op1a) {
    // Runs after all chunks are in, so each track can refer to every chunk of the inputs that feed
    // it.
    for (const TrackInput &track_input : track_inputs) {
      for (uint32_t stream_id : stream_ids[track_input.input])
        track_input.track->GetClipTrack()->AddWaveChunkReference(stream_id);
    }
  }
  if (wave) wave->UpdateChannelCounts();

  vector<RawInput *> examined;
  for (const TrackInput &track_input : track_inputs) {
    RawInput *input = track_input.input;
    const WaveCHNA *chna = input->wave_reader->GetCHNA();
    if (input->no_chna_chunk || !chna) continue;
    // The same input comes up once per channel; this list keeps its warning to one, while the
    // audio IDs below are handled for each channel.
    if (find(examined.begin(), examined.end(), input) == examined.end()) {
      examined.push_back(input);
      string available;
      // Only an input without any chunk option is searched for ADM chunks. If it holds <axml> and
      // <sxml>, the warning names "<axml>, <sxml>".
      if (input->wave_chunk_refs->empty()) {
        for (const char *adm_id : {"axml", "bxml", "sxml"}) {
          mxfRIFFChunkIDType id;
          memcpy(id.id, adm_id, sizeof(id.id));
          if (!input->wave_reader->GetAdditionalChunk(id)) continue;
          if (!available.empty()) available += ", ";
          available += string("<") + adm_id + ">";
        }
      }
      if (!available.empty()) {
        log_warn(
            "Mapping <chna> chunk with no ADM chunks, but %s is available. Use --wave-chunks or "
            "--adm-wave-chunk options to add them\n",
            available.c_str());
      }
    }
    // Track indexes in <chna> count from 1 and channel indexes from 0. Input channel 1 is looked
    // up as track 2, and if it goes to output channel 0 its IDs are rewritten to track 1. The loop
    // variable is a copy, so the input's own chunk stays unchanged.
    for (WaveCHNA::AudioID audio_id : chna->GetAudioIDs((uint16_t)(track_input.channel.input_channel_index + 1))) {
      audio_id.track_index = (uint16_t)(track_input.channel.output_channel_index + 1);
      track_input.track->GetClipTrack()->AddADMAudioID(audio_id);
    }
  }

  if (!wave) return;
  for (const WaveChunkData &data : settings.wave_chunk_data) {
    WaveFileIO *file = WaveFileIO::OpenRead(data.filename);
    int64_t size = file->Size();
    // a RIFF chunk's size has 32 bits
    if (size < 0 || size > UINT32_MAX) {
      // Closed by hand because fail_run throws and no other object holds the file yet. A size of
      // 4294967295 bytes still passes, one byte more does not.
      delete file;
      fail_run("Wave chunk data file '%s' of %" PRId64 " bytes is too large for a chunk\n", data.filename, size);
    }
    wave->AddChunk(new WaveFileChunk(data.id, file, true, 0, (uint32_t)size), true);
  }
  if (settings.chna_audio_ids_filename) wave->AddCHNA(parse_chna_text_file(settings.chna_audio_ids_filename), true);
}
