#ifndef KIVDUMP_XML_REPORT_WRITER_H_
#define KIVDUMP_XML_REPORT_WRITER_H_

#include <cstdio>

#include "src/apps/ZurInfoWriter.h"

// The XML form of the report over the stream (which stays the caller's): the report namespace as the default
// namespace, format version "0.1".
kiv::ZurInfoWriter *new_xml_report_writer(FILE *file);

#endif
