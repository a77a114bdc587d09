#ifndef KIV_APPS_KIVWRAP_INPUT_READERS_H_
#define KIV_APPS_KIVWRAP_INPUT_READERS_H_

#include "apps/kivwrap/RawInput.h"
#include "src/essence_parser/EssenceSource.h"
#include "src/wave/WaveReader.h"

// The input's byte source, inside a KLV source when the input is read as KLV; null after
// logging when it cannot be opened.
kiv::EssenceSource *open_essence_source(const RawInput *input);

// Creates the input's byte source and reader, or rewinds the reader it has.
bool open_raw_reader(RawInput *input);

// The input's WAVE reader; throws after logging when the file is no WAVE file.
kiv::WaveReader *open_wave_reader(RawInput *input);

#endif
