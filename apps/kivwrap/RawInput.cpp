/*
 * Sets an input record to its defaults and releases it again; init_input allocates two objects,
 * and clear_input deletes them with the readers attached later.
 */
#include "apps/kivwrap/RawInput.h"

#include <cstring>

using namespace std;
using namespace kiv;

void init_input(RawInput *input) {
  // Every field is plain data except the owned pointers, which are replaced below.
  memset((void *)input, 0, sizeof(*input));
  input->wave_chunk_refs = new map<string, WaveChunkRef>();
  input->timed_text_manifest_parser = new TimedTextManifestParser();
  input->aspect_ratio = {16, 9};
  input->field_dominance = 1;
  input->color_siting = 255;
  input->vc2_mode_flags = 3;  // mode 1
  input->sampling_rate = {48000, 1};
  input->component_depth = 8;
  input->bits_per_sample = 16;
  input->channel_count = 1;
}

void clear_input(RawInput *input) {
  // Each owned pointer is nulled after its delete, so clearing a record twice does no harm:
  // deleting null has no effect.
  delete input->raw_reader;
  input->raw_reader = nullptr;
  delete input->wave_reader;
  input->wave_reader = nullptr;
  delete input->klv_reader;
  input->klv_reader = nullptr;
  // Only dropped, since klv_reader owned it.
  input->klv_source = nullptr;
  delete input->timed_text_manifest_parser;
  input->timed_text_manifest_parser = nullptr;
  delete input->wave_chunk_refs;
  input->wave_chunk_refs = nullptr;
}
