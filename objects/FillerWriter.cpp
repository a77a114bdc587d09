/*
 * Puts fill after metadata or index data, either through the partition's KAG allocation or up to
 * an absolute file position.
 */
#include "objects/FillerWriter.h"

#include "objects/File.h"
#include "objects/Partition.h"

using namespace klvobj;

// The partition is borrowed and must still exist when write is called.
KAGFillerWriter::KAGFillerWriter(Partition *partition, uint32_t reserveSize)
    : _partition(partition), _reserveSize(reserveSize) {}

void KAGFillerWriter::write(File *file) { _partition->allocateSpaceToKag(file, _reserveSize); }

PositionFillerWriter::PositionFillerWriter(int64_t position) : _position(position) {}

void PositionFillerWriter::write(File *file) { file->fillToPosition(_position); }
