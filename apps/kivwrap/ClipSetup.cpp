/*
 * Takes a run from its settings to an opened and configured clip. The output name and the D-10
 * checks work from the settings, inputs and track maps alone, and end the run through fail_run
 * before open_clip creates a writer. set_clip_properties then applies the settings shared by the
 * clip kinds and those of the kind that was opened, and hands back the Avid source references. One
 * PackageUIDs object links the naming and the properties: output_name_of may fill it, and the same
 * values must reach set_clip_properties, or the file's identifiers would differ from those in its
 * name. The descriptive metadata is added last.
 */
#include "apps/kivwrap/ClipSetup.h"

#include <string>
#include <vector>

#include "apps/kivwrap/RunMessages.h"
#include "src/apps/AppUtils.h"
#include "src/apps/OptionParsers.h"
#include "src/apps/ZurMCALabelHelper.h"
#include "src/as02/AS02Bundle.h"
#include "src/as02/AS02Clip.h"
#include "src/as10/AS10RDD9Validator.h"
#include "src/avid_mxf/AvidClip.h"
#include "src/common/KIVException.h"
#include "src/d10_mxf/D10File.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/wave/WaveFileIO.h"
#include "src/wave/WaveWriter.h"

using namespace std;
using namespace kiv;

namespace {

// The channels of the D-10 sound element.
const uint32_t D10_AES3_CHANNELS = 8;

// The writer flavour bits of the clip kind and the options.
int clip_flavour(const Settings &settings) {
  switch (settings.clip_type) {
    case OP1A_CLIP_TYPE: {
      int flavour;
      // The first match decides the base flavour. With a profile, IMF or AS-11 the separate
      // options of the last branch (mp_track_num, aes_3, kag_size_512, min_part, body_part) are
      // not looked at, so they add no bits there.
      if (settings.ard_zdf_xdf) {
        flavour = OP1A_ARD_ZDF_XDF_PROFILE_FLAVOUR;
      } else if (settings.ard_zdf_hdf) {
        flavour = OP1A_ARD_ZDF_HDF_PROFILE_FLAVOUR;
      } else if (settings.clip_sub_type == IMF_CLIP_SUB_TYPE) {
        flavour = OP1A_IMF_FLAVOUR;
      } else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE) {
        flavour = OP1A_AS11_FLAVOUR;
        // For AS-11 the material track numbers follow from the core framework being present, not
        // from the mp_track_num option.
        if (settings.as11_helper->HaveAS11CoreFramework()) flavour |= OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR;
      } else {
        flavour = 0;
        if (settings.mp_track_num) flavour |= OP1A_MATERIAL_TRACK_NUMBER_FLAVOUR;
        if (settings.aes_3) flavour |= OP1A_AES3_FLAVOUR;
        if (settings.kag_size_512) flavour |= OP1A_KAG_512_FLAVOUR;
        // Minimal partitions take precedence: with both min_part and body_part set, only the
        // minimal partitions bit is added.
        if (settings.min_part)
          flavour |= OP1A_MINIMAL_PARTITIONS_FLAVOUR;
        else if (settings.body_part)
          flavour |= OP1A_INDEX_IN_ESSENCE_PARTITIONS_FLAVOUR;
      }
      // Applied on top of whichever base was chosen above. file_md5 brings the single pass bit
      // with it, so it works the same whether or not single_pass is also set.
      if (settings.file_md5)
        flavour |= OP1A_SINGLE_PASS_WRITE_FLAVOUR | OP1A_FILE_MD5_FLAVOUR;
      else if (settings.single_pass)
        flavour |= OP1A_SINGLE_PASS_WRITE_FLAVOUR;
      return flavour;
    }
    case D10_CLIP_TYPE:
      return settings.clip_sub_type == AS11_CLIP_SUB_TYPE ? D10File::D10_AS11_FLAVOUR : 0;
    case RDD9_CLIP_TYPE: {
      int flavour = 0;
      // The profile is tested before the sub type, so only one of these three flavours is ever the
      // base; the write mode bits below are then added to it.
      if (settings.ard_zdf_hdf)
        flavour = RDD9File::RDD9_ARD_ZDF_HDF_PROFILE_FLAVOUR;
      else if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
        flavour = RDD9File::RDD9_AS10_FLAVOUR;
      else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE)
        flavour = RDD9File::RDD9_AS11_FLAVOUR;
      if (settings.file_md5)
        flavour |= RDD9File::RDD9_SINGLE_PASS_WRITE_FLAVOUR | RDD9File::RDD9_MD5_WRITE_FLAVOUR;
      else if (settings.single_pass)
        flavour |= RDD9File::RDD9_SINGLE_PASS_WRITE_FLAVOUR;
      return flavour;
    }
    case AVID_CLIP_TYPE:
      return settings.avid_gf ? AvidClip::AVID_GROWING_FILE_FLAVOUR : 0;
    // AS-02 and WAVE clips end here; open_clip passes no flavour to their writers.
    default:
      return 0;
  }
}

// The Avid clip's own properties, then its tape or import source package when one is asked for.
ClipSources set_avid_properties(const Settings &settings, const string &output_name,
                                const vector<LocatorOption> &locators, const vector<RawInput> &inputs, AvidClip *avid) {
  // A negative growing duration is not passed on; 0 is.
  if (settings.avid_gf && settings.avid_gf_duration >= 0) avid->SetGrowingDuration(settings.avid_gf_duration);
  // A given clip name has already been set by set_clip_properties, so only the fallback to the
  // output name is left to do here.
  if (!settings.clip_name) avid->SetClipName(output_name);
  if (settings.project_name) avid->SetProjectName(settings.project_name);
  for (const LocatorOption &option : locators) {
    AvidLocator locator;
    locator.position = option.position;
    locator.color = option.color;
    locator.comment = option.comment;
    avid->AddLocator(locator);
  }
  for (const auto &comment : settings.user_comments) avid->SetUserComment(comment.first, comment.second);
  if (settings.mp_uid_set) avid->SetMaterialPackageUID(settings.mp_uid);
  if (settings.mp_created_set) avid->SetMaterialPackageCreationDate(settings.mp_created);

  ClipSources sources;
  // With neither name the result keeps have_physical_source false and both reference lists empty.
  if (!settings.tape_name && !settings.import_name) return sources;
  // Avid audio is mapped mono: one source track per channel
  uint32_t num_picture_tracks = 0, num_sound_tracks = 0;
  // Counts the tracks the source package needs. Every enabled input that is not WAVE PCM counts as
  // one picture track; a WAVE input counts once per channel. One picture input with WAVE inputs of
  // 2 and 4 channels gives 1 picture and 6 sound tracks.
  for (const RawInput &input : inputs) {
    if (input.disabled) continue;
    if (input.essence_type == WAVE_PCM)
      num_sound_tracks += input.channel_count;
    else
      num_picture_tracks++;
  }
  klvobj::SourcePackage *package;
  // A tape name wins over an import name when both are given.
  if (settings.tape_name) {
    package = avid->CreateDefaultTapeSource(settings.tape_name, num_picture_tracks, num_sound_tracks);
  } else {
    URI uri;
    if (!parse_avid_import_name(settings.import_name, &uri))
      fail_run("Failed to parse import name '%s'\n", settings.import_name);
    package =
        avid->CreateDefaultImportSource(uri.ToString(), uri.GetLastSegment(), num_picture_tracks, num_sound_tracks);
  }
  if (settings.psp_uid_set) package->setPackageUID(settings.psp_uid);
  // The modification date is set along with the creation date, so that the package does not show
  // two different times.
  if (settings.psp_created_set) {
    package->setPackageCreationDate(settings.psp_created);
    package->setPackageModifiedDate(settings.psp_created);
  }
  // Read after the package UID option has been applied, because each reference pairs a package UID
  // with a number and must carry the final UID.
  sources.picture_refs = avid->GetSourceReferences(package, MXF_PICTURE_DDEF);
  sources.sound_refs = avid->GetSourceReferences(package, MXF_SOUND_DDEF);
  // The references must match the counts made above one for one, since the output tracks are
  // pointed at them; a mismatch stops the run here.
  KIV_ASSERT(sources.picture_refs.size() == num_picture_tracks);
  KIV_ASSERT(sources.sound_refs.size() == num_sound_tracks);
  sources.have_physical_source = true;
  return sources;
}

// The package identifiers and the header metadata reserve, which OP-1A, D-10 and RDD 9 take alike.
template <class FileKind>
void set_package_properties(const Settings &settings, const PackageUIDs &uids, FileKind *file) {
  if (settings.head_fill_set) file->ReserveHeaderMetadataSpace(settings.head_fill);
  if (uids.mp_uid_set) file->SetMaterialPackageUID(uids.mp_uid);
  if (uids.fp_uid_set) file->SetFileSourcePackageUID(uids.fp_uid);
}

// The index table repeat, the partition interval and the output offsets, which OP-1A and RDD 9
// take alike.
template <class FileKind>
void set_index_properties(const Settings &settings, int64_t partition_interval, FileKind *file) {
  if (settings.repeat_index) file->SetRepeatIndexTable(true);
  // Whether an interval was asked for is told by the option string, not by the number:
  // partition_interval is 0 by default, and that default must not be passed on as a request.
  if (settings.partition_interval_str) file->SetPartitionInterval(partition_interval);
  file->SetOutputStartOffset(settings.output_start_offset);
  // The option holds the end offset as a positive count while the writer takes it negated: 25 is
  // passed as -25.
  file->SetOutputEndOffset(-settings.output_end_offset);
}

void set_op1a_properties(const Settings &settings, const ClipTiming &timing, const PackageUIDs &uids, bool clip_wrap,
                         bool have_essence_input, OP1AFile *op1a) {
  set_package_properties(settings, uids, op1a);
  if (settings.index_follows) op1a->SetIndexFollowsEssence(true);
  if (settings.st379_2) op1a->SetSignalST3792(true);
  if (clip_wrap) op1a->SetClipWrapped(true);
  set_index_properties(settings, timing.partition_interval, op1a);
  if (settings.no_tc_track) op1a->SetAddTimecodeTrack(false);
  if (settings.primary_package) op1a->SetPrimaryPackage(true);
  // With no essence to measure, the clip's length can come only from the duration option.
  if (!have_essence_input) op1a->SetInputDuration(settings.duration);
}

void set_as02_properties(const Settings &settings, AS02Clip *as02) {
  // Of what set_package_properties sets, AS-02 takes only the header reserve here; the package
  // identifiers are not handed to this function.
  if (settings.head_fill_set) as02->ReserveHeaderMetadataSpace(settings.head_fill);
  AS02Bundle *bundle = as02->GetBundle();
  bundle->GetManifest()->SetDefaultMICType(settings.mic_type);
  bundle->GetManifest()->SetDefaultMICScope(ENTIRE_FILE_MIC_SCOPE);
  AS02Shim *shim = bundle->GetShim();
  shim->SetName(settings.shim_name ? settings.shim_name : DEFAULT_SHIM_NAME);
  shim->SetId(settings.shim_id ? settings.shim_id : DEFAULT_SHIM_ID);
  // The default annotation goes only with the default id. A shim with its own id and no annotation
  // gets none, so the default text never describes another shim.
  if (settings.shim_annot)
    shim->AppendAnnotation(settings.shim_annot);
  else if (!settings.shim_id)
    shim->AppendAnnotation(DEFAULT_SHIM_ANNOTATION);
}

}  // namespace

string output_name_of(const Settings &settings, const vector<TrackMapper::OutputTrackMap> &maps, PackageUIDs *uids) {
  string output_name = settings.output_name;
  if (uses_filename_pattern_variables(output_name)) {
    // Stays null for AS-02, Avid and WAVE clips. No identifiers are made for them, and the pattern
    // is filled from uids as the caller left it.
    mxfUMID (*create_package_uid)() = nullptr;
    if (settings.clip_type == OP1A_CLIP_TYPE)
      create_package_uid = OP1AFile::CreatePackageUID;
    else if (settings.clip_type == D10_CLIP_TYPE)
      create_package_uid = D10File::CreatePackageUID;
    else if (settings.clip_type == RDD9_CLIP_TYPE)
      create_package_uid = RDD9File::CreatePackageUID;
    // An identifier given by option is kept. A new one is stored in uids and marked as set, so
    // that set_package_properties later writes the very identifier that the file name shows.
    if (create_package_uid && !uids->mp_uid_set) {
      uids->mp_uid = create_package_uid();
      uids->mp_uid_set = true;
    }
    if (create_package_uid && !uids->fp_uid_set) {
      uids->fp_uid = create_package_uid();
      uids->fp_uid_set = true;
    }
    // Needs at least one output track map. Maps of one generic type give that type to the name; a
    // picture map followed by a sound map gives Unknown, and it stays Unknown whatever follows.
    EssenceType generic_type = get_generic_essence_type(maps[0].essence_type);
    for (const TrackMapper::OutputTrackMap &map : maps) {
      if (get_generic_essence_type(map.essence_type) != generic_type) generic_type = Unknown;
    }
    output_name = create_filename_from_pattern(output_name, generic_type, settings.essence_type_names, uids->mp_uid,
                                               uids->fp_uid);
    log_info("Output filename set to '%s'\n", output_name.c_str());
  }
  // Tested after the pattern is replaced, so a pattern that comes out empty is refused as well as
  // a missing name.
  if (output_name.empty()) fail_run("No output name given; use the '-o' option\n");
  return output_name;
}

// Compares each enabled WAVE input with the first one; as sizes are compared for equality, that is
// enough to show that all agree. Other clip kinds pass untested.
void check_d10_sample_sizes(const Settings &settings, const vector<RawInput> &inputs) {
  if (settings.clip_type != D10_CLIP_TYPE) return;
  const RawInput *first = nullptr;
  size_t first_index = 0;
  for (size_t i = 0; i < inputs.size(); i++) {
    const RawInput &input = inputs[i];
    if (input.disabled || input.essence_type != WAVE_PCM) continue;
    if (!first) {
      first = &input;
      // Sizes are compared in whole bytes, rounded up: 20 and 24 bits both give 3 and may be
      // mixed, while 16 bits gives 2 and is refused beside them.
      first_index = i;
    } else if ((input.bits_per_sample + 7) / 8 != (first->bits_per_sample + 7) / 8) {
      fail_run(
          "The sound inputs of a D-10 clip must have one sample size: input %zu ('%s') has %u bits per sample, "
          "input %zu ('%s') has %u\n",
          first_index, first->filename, first->bits_per_sample, i, input.filename, input.bits_per_sample);
    }
  }
}

// Walks the maps in output order and reserves AES-3 channels for each sound track, ending the run
// on a second picture, a channel out of range or a channel taken twice. Whether a picture exists
// at all is known only after the last map.
void check_d10_tracks(const Settings &settings, const vector<TrackMapper::OutputTrackMap> &maps,
                      const vector<RawInput> &inputs) {
  if (settings.clip_type != D10_CLIP_TYPE) return;
  string clip_type_str = clip_type_to_string(settings.clip_type, settings.clip_sub_type);
  bool have_picture = false;
  uint32_t next_channel = 1;  // numbered as the track set-up numbers them
  // Indexed by channel number from 1 to 8; entry 0 is unused.
  bool taken[D10_AES3_CHANNELS + 1] = {};
  for (const TrackMapper::OutputTrackMap &map : maps) {
    const RawInput *input = nullptr;
    size_t index = 0;
    // The first channel that has an input stands for the whole track: its file is named in
    // messages and its track number, if set, places the track.
    for (const TrackMapper::TrackChannelMap &channel_map : map.channel_maps) {
      if (channel_map.have_input && !input) {
        index = channel_map.input_index;
        input = &inputs[index];
      }
    }
    const char *name = input ? input_name(*input) : "";
    if (map.data_def == MXF_PICTURE_DDEF) {
      if (have_picture)
        fail_run("The %s clip holds one picture track: input %zu ('%s') would be a second\n", clip_type_str.c_str(),
                 index, name);
      have_picture = true;
      continue;
    }
    // Tracks that are neither picture nor sound take no channels and are not tested.
    if (map.data_def != MXF_SOUND_DDEF) continue;
    // a sound track's channels are AES-3 channels of the one sound element, from its number on
    uint32_t count = (uint32_t)map.channel_maps.size();
    // Without a number a track starts where the previous sound track ended: two stereo tracks get
    // channels 1 to 2 and 3 to 4.
    bool numbered = input && input->track_number_set;
    string option = numbered ? " ('--track-num " + to_string(input->track_number) + "')" : "";
    uint32_t first = numbered ? input->track_number : next_channel;
    // Only a given track number can be 0, since next_channel starts at 1 and only moves to one
    // past a valid channel.
    if (first == 0)
      fail_run("Input %zu ('%s') gives the D-10 sound track number 0%s; the AES-3 channels count from 1\n", index, name,
               option.c_str());
    // Summed in 64 bits so that a huge track number cannot wrap round to a small channel:
    // 4294967295 with two channels gives 4294967296, which the range test below refuses.
    uint64_t last = (uint64_t)first + count - 1;
    // a track of silence channels only has no input to name
    string who = input ? "Input " + to_string(index) + " ('" + name + "')" : string("A silence track");
    string channels =
        count == 1 ? "channel " + to_string(first) : "channels " + to_string(first) + " to " + to_string(last);
    // Must come before the loop, as it keeps the index into taken within the array. A stereo track
    // numbered 7 ends at 8 and fits; with three channels it would end at 9 and is refused.
    if (last > D10_AES3_CHANNELS) {
      fail_run("%s gives D-10 sound %s%s, beyond the %u AES-3 channels of the sound element\n", who.c_str(),
               channels.c_str(), option.c_str(), D10_AES3_CHANNELS);
    }
    for (uint32_t channel = first; channel <= last; channel++) {
      if (taken[channel])
        fail_run("%s gives D-10 sound %s%s, where another sound track has channel %u\n", who.c_str(), channels.c_str(),
                 option.c_str(), channel);
      taken[channel] = true;
    }
    // Numbering goes on from this track even if lower channels are free: after a track on 5 to 6,
    // an unnumbered stereo track gets 7 to 8. After channel 8 the next start is 9, which fails the
    // range test.
    next_channel = (uint32_t)last + 1;
  }
  if (!have_picture)
    fail_run("The %s clip needs a D-10 picture input ('--d10', '--d10_30', '--d10_40' or '--d10_50')\n",
             clip_type_str.c_str());
}

// OP-1A, D-10 and RDD 9 writers get one file, opened here through the factory; the AS-02 and Avid
// writers get the factory itself.
ClipWriter *open_clip(const Settings &settings, const string &output_name, mxfRational frame_rate,
                      MXFFileFactory *file_factory, OutputFiles *outputs) {
  int flavour = clip_flavour(settings);
  switch (settings.clip_type) {
    case AS02_CLIP_TYPE:
      return ClipWriter::OpenNewAS02Clip(output_name, true, frame_rate, file_factory, false);
    case OP1A_CLIP_TYPE:
      return ClipWriter::OpenNewOP1AClip(flavour, file_factory->OpenNew(output_name), frame_rate);
    case AVID_CLIP_TYPE:
      return ClipWriter::OpenNewAvidClip(flavour, frame_rate, file_factory, false, "");
    case D10_CLIP_TYPE:
      return ClipWriter::OpenNewD10Clip(flavour, file_factory->OpenNew(output_name), frame_rate);
    case RDD9_CLIP_TYPE:
      return ClipWriter::OpenNewRDD9Clip(flavour, file_factory->OpenNew(output_name), frame_rate);
    case WAVE_CLIP_TYPE: {
      // This file does not go through file_factory, so it is reported to outputs by hand, and only
      // once OpenNew has returned.
      WaveFileIO *file = WaveFileIO::OpenNew(output_name);
      outputs->SetWritten(output_name);
      return ClipWriter::OpenNewWaveClip(file);
    }
    default:
      KIV_ASSERT(false);
      return nullptr;
  }
}

ClipSources set_clip_properties(const Settings &settings, const ClipTiming &timing, const PackageUIDs &uids,
                                const string &output_name, bool clip_wrap, bool have_essence_input,
                                const vector<RawInput> &inputs, ClipWriter *clip) {
  clip->SetStartTimecode(timing.start_timecode);
  if (!timing.aux_timecodes.empty()) clip->SetAuxiliaryTimecodes(timing.aux_timecodes);
  // An explicit name comes first, then the AS-11 programme title or the AS-10 main title. If none
  // applies, no name is set here, and only an Avid clip falls back to the output name further
  // down.
  if (settings.clip_name)
    clip->SetClipName(settings.clip_name);
  else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE && settings.as11_helper->HaveProgrammeTitle())
    clip->SetClipName(settings.as11_helper->GetProgrammeTitle());
  else if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE && settings.as10_helper->HaveMainTitle())
    clip->SetClipName(settings.as10_helper->GetMainTitle());
  clip->SetProductInfo(settings.company_name, settings.product_name, settings.product_version, settings.version_string,
                       settings.product_uid);
  if (settings.creation_date_set) clip->SetCreationDate(settings.creation_date);
  ClipSources sources;
  // The kind is found by asking the clip for each writer in turn, and the first one that is not
  // null gets its settings. Only the Avid branch fills sources; for other kinds it is returned
  // empty.
  if (RDD9File *rdd9 = clip->GetRDD9Clip()) {
    set_index_properties(settings, timing.partition_interval, rdd9);
    rdd9->SetFixedPartitionInterval(settings.fixed_part);
    set_package_properties(settings, uids, rdd9);
    if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
      rdd9->SetValidator(new AS10RDD9Validator(settings.as10_shim, true));
  } else if (AvidClip *avid = clip->GetAvidClip()) {
    sources = set_avid_properties(settings, output_name, timing.locators, inputs, avid);
  } else if (D10File *d10 = clip->GetD10Clip()) {
    set_package_properties(settings, uids, d10);
    d10->SetMuteSoundFlags(settings.d10_mute_flags);
    d10->SetInvalidSoundFlags(settings.d10_invalid_flags);
  } else if (OP1AFile *op1a = clip->GetOP1AClip()) {
    set_op1a_properties(settings, timing, uids, clip_wrap, have_essence_input, op1a);
  } else if (AS02Clip *as02 = clip->GetAS02Clip()) {
    set_as02_properties(settings, as02);
  } else if (WaveWriter *wave = clip->GetWaveClip()) {
    wave->GetBEXT()->SetOriginator(settings.originator);
  }
  return sources;
}

void add_descriptive_metadata(const Settings &settings, ClipWriter *clip) {
  if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
    settings.as10_helper->AddMetadata(clip);
  else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE)
    settings.as11_helper->AddMetadata(clip);
  // Labels files are handled for any clip kind, whatever the sub type, each with a helper of its
  // own.
  for (const auto &labels_file : settings.track_mca_labels) {
    // the scheme "as11" (exactly) indexes the AS-11 override rows as well
    ZurMCALabelHelper label_helper(labels_file.first == "as11");
    // A file is parsed completely before its labels are inserted, so one that fails to parse ends
    // the run without adding any; labels of earlier files are in the clip by then.
    if (!label_helper.ParseTrackLabels(labels_file.second))
      fail_run("Failed to parse audio labels file '%s'%s\n", labels_file.second.c_str(),
               open_error_words(labels_file.second.c_str()).c_str());
    label_helper.InsertTrackLabels(clip);
  }
}
