#include "apps/kivwrap/RunCompletion.h"

#include "apps/kivwrap/Interruption.h"
#include "apps/kivwrap/OutputPlan.h"
#include "apps/kivwrap/RunMessages.h"
#include "src/writer_helper/ClipProperties.h"

using namespace std;
using namespace kiv;

int complete_run(const Settings &settings, const FrameLoopEnd &end, ClipWriter *clip, OutputFiles *outputs) {
  if (int signal = interruption_signal()) return 128 + signal;  // the clip stays incomplete, to be removed
  if (!end.stopped_for_regtest) {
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
