/*
 * Writes a short report with the regression flag on and compares the whole text, so that its
 * output is the same on every run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "src/apps/ZurXMLInfoWriter.h"
#include "src/common/Identifiers.h"

using namespace kiv;
using namespace std;

// Regression-test mode: the report time is the epoch and carriage returns vanish.
TEST(ZurXMLInfoWriterRegression, EpochCreatedAndNoCarriageReturns) {
  // Set before the timestamp is generated, which then gives 1970 instead of the current time.
  KIV_REGRESSION_TEST = true;
  char *buffer = nullptr;
  size_t size = 0;
  FILE *file = open_memstream(&buffer, &size);
  {
    // The inner scope destroys the writer before the memory stream's buffer is read.
    ZurXMLInfoWriter writer(file);
    writer.SetNamespace(KIV_REPORT_NAMESPACE, "");
    writer.SetVersion("0.1");
    writer.StartAnnotations();
    writer.WriteTimestampItem("created", generate_timestamp_now());
    // "\r\n" is reduced to a newline, written as &#x0A; in an attribute but as a plain line break
    // in an element.
    writer.WriteStringItem("note", "a\r\nb");
    writer.EndAnnotations();
    writer.Start("kiv");
    writer.WriteStringItem("line", "x\r\ny");
    writer.End();
  }
  EXPECT_EQ(string(buffer, size),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
            "<kiv xmlns=\"http://www.kesta.tv/kiv/report\" created=\"1970-01-01T00:00:00.000Z\" note=\"a&#x0A;b\" "
            "version=\"0.1\">\n"
            "  <line>x\ny</line>\n"
            "</kiv>\n");
  free(buffer);
}
