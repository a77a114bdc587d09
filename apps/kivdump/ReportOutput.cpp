/*
 * Opens the report, writes its per-frame index entries during the read and its closing sections
 * afterwards. The order of calls is fixed: the writer is created, start_report opens the root
 * element, write_index_entry may follow for each frame, and write_report fills in the rest and
 * ends the document. Items written between StartAnnotations and EndAnnotations belong to the item
 * or section that comes next.
 */
#include "apps/kivdump/ReportOutput.h"

#include "apps/kivdump/LogCapture.h"
#include "apps/kivdump/ReportNames.h"
#include "apps/kivdump/SingleInputSections.h"
#include "apps/kivdump/XMLReportWriter.h"
#include "apps/kivdump/ZELInfoOutput.h"
#include "src/apps/ZurTextInfoWriter.h"
#include "src/common/Identifiers.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/frame/Frame.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFReader.h"

using namespace kiv;
using namespace std;

// Without a report the writer stays null, which is what read_essence tests before it writes index
// entries. File() is asked for only after the output has been attached or opened.
void start_report_writer(const DumpOptions &options, bool do_report, CheckedOutput *report,
                         unique_ptr<ZurInfoWriter> *writer) {
  if (!do_report) return;
  if (options.info_filename.empty())
    report->AttachStdout();
  else
    report->Open(options.info_filename, "Failed to open info file '%s': %s\n");
  FILE *info_file = report->File();
  if (options.info_format == XML_INFO_FORMAT)
    writer->reset(new_xml_report_writer(info_file));
  else
    writer->reset(new ZurTextInfoWriter(info_file, false));
}

// Registers explicit spellings for names that hold acronyms, such as CDCIDescriptor for
// cdci_descriptor, before any element is written. The root started here is closed by End in
// write_report.
void start_report(ZurInfoWriter *writer, mxfRational clip_edit_rate) {
  writer->RegisterCCName("cdci_descriptor", "CDCIDescriptor");
  writer->RegisterCCName("anc_descriptor", "ANCDescriptor");
  writer->RegisterCCName("vbi_descriptor", "VBIDescriptor");
  writer->RegisterCCName("crc32_check", "CRC32Check");
  writer->RegisterCCName("did_type_1", "DIDType1");
  writer->RegisterCCName("did_type_2", "DIDType2");
  writer->SetClipEditRate(clip_edit_rate);
  writer->StartAnnotations();
  writer->WriteTimestampItem("created", generate_timestamp_now());
  writer->EndAnnotations();
  writer->Start("kiv");
}

// All values are annotations on an empty "index" section, so they have to come before
// StartSection.
void write_index_entry(ZurInfoWriter *writer, int64_t frame_number, size_t track_index, const Frame *frame) {
  writer->StartAnnotations();
  writer->WriteIntegerItem("frame", frame_number);
  writer->WriteSizeItem("track", track_index);
  // The position is that of the value, after key and length: an element at 1000 with a kl_size of
  // 20 gives 1020.
  writer->WriteIntegerItem("position", (int64_t)(frame->file_position + frame->kl_size));
  writer->WriteIntegerItem("size", frame->GetSize(), false);
  // Flags and offsets are written only for frames marked as temporally reordered.
  if (frame->temporal_reordering) {
    writer->WriteIntegerItem("flags", frame->flags, true);
    writer->WriteIntegerItem("key", frame->key_frame_offset);
    writer->WriteIntegerItem("temporal", frame->temporal_offset);
  }
  writer->EndAnnotations();
  writer->StartSection("index");
  writer->EndSection();
}

void write_report(ZurInfoWriter *writer, const DumpOptions &options, MXFReader *reader, bool single_reader,
                  const ZurMXFFileFactory *factory, ZELInfoOutput *zel_output,
                  const vector<vector<Checksum>> &track_checksums, const vector<CRC32Data> &crc32_data,
                  const RunChecks &checks) {
  writer->StartSection("application");
  write_application_info(writer);
  writer->EndSection();

  vector<size_t> file_ids = reader->GetFileIds(false);
  writer->StartArrayItem("files", file_ids.size());
  for (size_t i = 0; i < file_ids.size(); i++) {
    writer->StartArrayElement("file", i);
    write_file_info(writer, reader->GetFileReader(file_ids[i]), file_ids[i], factory);
    writer->EndArrayElement();
  }
  writer->EndArrayItem();

  writer->StartSection("clip");
  write_clip_info(writer, reader, track_checksums, crc32_data, options.mca_detail);
  write_text_objects(writer, reader);
  if (single_reader) {
    // The cast relies on single_reader being true only for a reader that is an MXFFileReader. For
    // other readers each requested section is replaced by a warning.
    write_single_input_sections(writer, options, dynamic_cast<MXFFileReader *>(reader), zel_output);
  } else {
    if (options.do_as11) log_warn("AS-11 info only supported for a single input file\n");
    if (options.do_as10) log_warn("AS-10 info only supported for a single input file\n");
    if (options.do_avid) log_warn("Avid info only supported for a single input file\n");
    if (options.do_zel) log_warn("ZEL info only supported for a single input file\n");
  }
  writer->EndSection();

  // The ZEL issue check needs a single input, so alone it does not open a "checks" section for
  // several inputs.
  bool check_zel_issues = options.check_zel_issues && single_reader;
  if (options.check_complete || options.check_end || options.check_zel_crc32 || check_zel_issues) {
    writer->StartSection("checks");
    if (options.check_complete) writer->WriteBoolItem("is_complete", checks.is_complete);
    if (options.check_end) writer->WriteBoolItem("last_frame", checks.last_frame);
    if (check_zel_issues) writer->WriteBoolItem("no_zel_issues", checks.no_zel_issues);
    if (options.check_zel_crc32)
      writer->WriteEnumStringItem("zel_crc32", CRC32_CHECK_RESULT_EINFO, checks.crc32_result, "");
    writer->EndSection();
  }

  // The messages are read last, so those that the sections above add to LOG_DATA are counted and
  // written too.
  if (!LOG_DATA.messages.empty()) {
    writer->StartArrayItem("log_messages", LOG_DATA.messages.size());
    write_log_messages(writer);
    writer->EndArrayItem();
  }
  writer->End();
}
