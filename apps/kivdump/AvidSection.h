#ifndef KIVDUMP_AVID_SECTION_H_
#define KIVDUMP_AVID_SECTION_H_

#include "src/apps/ZurInfoWriter.h"

namespace kiv {
class MXFFileReader;

// The reader's header metadata already knows the Avid extensions; this is for other readers.
void avid_register_extensions(MXFFileReader *file_reader);
// The "avid" section; an unreadable locator colour throws KIVException.
void avid_write_info(ZurInfoWriter *writer, MXFFileReader *file_reader);

}  // namespace kiv

#endif
