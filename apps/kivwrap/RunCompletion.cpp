#include "apps/kivwrap/RunCompletion.h"

#include "apps/kivwrap/Interruption.h"
#include "apps/kivwrap/OutputPlan.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/as02/AS02Track.h"
#include "src/mxf_op1a/OP1AFile.h"
#include "src/rdd9_mxf/RDD9File.h"
#include "src/writer_helper/ClipProperties.h"

using namespace std;
using namespace kiv;

namespace {

// An output that starts at or beyond the end of its essence holds nothing to play: readers
// refuse the origin of its track. The clip kinds with one timeline take "--out-start", AS-02
// takes each track's "--trk-out-start".
void check_output_start(const ClipWriter *clip) {
  int64_t clip_offset = 0;
  if (clip->GetOP1AClip()) clip_offset = clip->GetOP1AClip()->GetOutputStartOffset();
  if (clip->GetRDD9Clip()) clip_offset = clip->GetRDD9Clip()->GetOutputStartOffset();
  for (uint32_t i = 0; i < clip->GetNumTracks(); i++) {
    const ClipWriterTrack *track = clip->GetTrack(i);
    if (track->GetEssenceType() == Unknown) continue;  // an XML track has no essence
    const AS02Track *as02_track = track->GetAS02Track();
    int64_t offset = as02_track ? as02_track->GetOutputStartOffset() : clip_offset;
    int64_t duration = track->GetContainerDuration();
    if (offset <= 0 || offset < duration) continue;
    if (as02_track)
      fail_run(
          "The output start offset %lld ('--trk-out-start') of output track %u is at or beyond the end of its "
          "%lld edit units, which leaves nothing to play\n",
          (long long)offset, i, (long long)duration);
    fail_run(
        "The output start offset %lld ('--out-start') is at or beyond the end of the clip's %lld edit units, "
        "which leaves nothing to play\n",
        (long long)offset, (long long)duration);
  }
}

}  // namespace

int complete_run(const Settings &settings, const FrameLoopEnd &end, ClipWriter *clip, OutputFiles *outputs) {
  if (int signal = interruption_signal()) return 128 + signal;  // the clip stays incomplete, to be removed
  if (!end.stopped_for_regtest) {
    if (!end.ending_input || end.total > 0) check_output_start(clip);
    if (settings.clip_sub_type == AS10_CLIP_SUB_TYPE)
      settings.as10_helper->Complete();
    else if (settings.clip_sub_type == AS11_CLIP_SUB_TYPE)
      settings.as11_helper->Complete();
    note_bundle_documents_written(clip, outputs);
    clip->CompleteWrite();
    log_info("Duration: %lld (%s)\n", (long long)clip->GetDuration(),
             get_generic_duration_string_2(clip->GetDuration(), clip->GetFrameRate()).c_str());
    // only the kinds whose flavour the option turned to an MD5 layer have a digest
    if (settings.file_md5 && clip->GetClipProperties() && !clip->GetClipProperties()->GetMD5Digest().empty())
      log_info("File MD5: %s\n", clip->GetClipProperties()->GetMD5Digest().c_str());
  }
  const char *ending_name = end.ending_input ? input_name(*end.ending_input) : nullptr;
  if (end.read_failed) {
    log_error("Reading input %zu ('%s') failed; the clip holds what was read before\n", end.ending_input_index,
              ending_name);
    return 1;
  }
  if (end.ending_input && end.total == 0) {
    log_error("Input %zu ('%s') holds no essence that could be read\n", end.ending_input_index, ending_name);
    return 1;
  }
  return 0;
}
