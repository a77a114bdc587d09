#ifndef KIVDUMP_READ_LOOP_H_
#define KIVDUMP_READ_LOOP_H_

#include <cstdint>

#include "apps/kivdump/CommandLine.h"
#include "apps/kivdump/RunChecks.h"

namespace kiv {
class MXFReader;
class ZurInfoWriter;
}  // namespace kiv
struct RDD6State;
struct ReadOutputs;

// The per-read state of the loop and what it delivered.
struct ReadLoop {
  const DumpOptions *options = nullptr;
  kiv::MXFReader *reader = nullptr;
  // The report writer that takes the index entries, or null.
  kiv::ZurInfoWriter *writer = nullptr;
  ReadOutputs *outputs = nullptr;
  RDD6State *rdd6 = nullptr;
  mxfRational clip_edit_rate = {0, 1};
  int64_t total_read = 0;
  ReadDelivery delivery;
  uint32_t gf_retry_count = 0;
  bool gf_retries_used_up = false;
};

// Reads to the end of the limits (or of a growing file), giving every frame to the outputs, the
// index entries and the RDD 6 extraction; a read error is left in the delivery.
void read_essence(ReadLoop *loop);

#endif
