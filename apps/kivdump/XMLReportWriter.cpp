#include "apps/kivdump/XMLReportWriter.h"

#include "src/apps/ZurXMLInfoWriter.h"

using namespace kiv;

ZurInfoWriter *new_xml_report_writer(FILE *file) {
  ZurXMLInfoWriter *writer = new ZurXMLInfoWriter(file);
  writer->SetNamespace(KIV_REPORT_NAMESPACE, "");
  writer->SetVersion("0.1");
  return writer;
}
