/*
 * Builds the XML report writer with new, so the caller must delete it; namespace and version are
 * already set.
 */
#include "apps/kivdump/XMLReportWriter.h"

#include "src/apps/ZurXMLInfoWriter.h"
#include "src/common/XMLWriter.h"

using namespace kiv;

ZurInfoWriter *new_xml_report_writer(FILE *file) {
  ZurXMLInfoWriter *writer = new ZurXMLInfoWriter(new XMLWriter(file, false));
  writer->SetNamespace(KIV_REPORT_NAMESPACE, "");
  writer->SetVersion("0.1");
  return writer;
}
