/*
 * Maps each option to its register call and its write call, in two passes over the same file
 * reader and ZEL object. The sections come out in the order of the calls here.
 */
#include "apps/kivdump/SingleInputSections.h"

#include "apps/kivdump/AvidSection.h"
#include "apps/kivdump/DMReportSections.h"
#include "apps/kivdump/ZELInfoOutput.h"

using namespace kiv;
using namespace std;

void register_single_input_extensions(const DumpOptions &options, MXFFileReader *file_reader,
                                      ZELInfoOutput *zel_output) {
  if (options.do_as11) as11_register_extensions(file_reader);
  if (options.do_as10) as10_register_extensions(file_reader);
  // The issue check works on the reader that this call stores, so it registers too, though it
  // alone writes no section.
  if (options.do_zel || options.check_zel_issues) zel_output->RegisterExtensions(file_reader);
}

void write_single_input_sections(ZurInfoWriter *writer, const DumpOptions &options, MXFFileReader *file_reader,
                                 ZELInfoOutput *zel_output) {
  if (options.do_as11) as11_write_info(writer, file_reader);
  if (options.do_as10) as10_write_info(writer, file_reader);
  if (options.do_avid) avid_write_info(writer, file_reader);
  if (options.do_zel) zel_output->WriteInfo(writer, options.zel_events_mask != 0);
}
