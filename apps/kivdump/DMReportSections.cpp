/*
 * Writes the AS-10 and AS-11 descriptive metadata of one file into the report. The register
 * functions prepare the reader's header metadata; once the file is open, each write function fills
 * an info object from that same metadata and returns with a warning if there is none. The
 * frameworks that were found go through one shared writer, driven by item tables, while AS-11
 * segments are written by their own loop. Positions become timecodes by offsetting the material
 * start timecode.
 */
#include "apps/kivdump/DMReportSections.h"

#include <vector>

#include "apps/kivdump/ValueIndent.h"
#include "objects/AvidHeaderMetadata.h"
#include "src/as10/AS10Info.h"
#include "src/as11/AS11Info.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Timecode.h"
#include "src/mxf_helper/DMFrameworkTable.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace kiv;
using namespace std;

namespace {

// One framework's items in report order, each in its report form.
void write_framework_values(ZurInfoWriter *writer, const klvobj::MetadataSet *framework, const DMItemInfo *items,
                            bool later_shim, mxfRational edit_rate, const Timecode &start_timecode) {
  // The table behind items settles the order, the names and the form, and the form picks which
  // member of value is read. The switch has no default, so a form without a case here writes
  // nothing.
  for (const DMReportValue &value : get_dm_report_values(framework, items, later_shim)) {
    const string name = value.info->report_name;
    switch (value.info->report_form) {
      case DM_REPORT_STRING:
        writer->WriteStringItem(name, value.string_value);
        break;
      case DM_REPORT_INTEGER:
        writer->WriteIntegerItem(name, (uint16_t)value.int_value);
        break;
      case DM_REPORT_BOOL:
        writer->WriteBoolItem(name, value.bool_value);
        break;
      case DM_REPORT_ENUM:
        writer->WriteEnumItem(name, value.info->enum_info, (int)value.int_value, "");
        break;
      case DM_REPORT_VERSION:
        writer->WriteVersionTypeItem(name, (uint16_t)value.int_value);
        break;
      case DM_REPORT_RATIONAL:
        writer->WriteRationalItem(name, value.rational_value);
        break;
      case DM_REPORT_TIMECODE: {
        // The value is an offset from the start, counted in edit_rate units: at 25/1, 50 lies two
        // seconds after the start. Working on a copy keeps start_timecode unchanged for the items
        // that follow.
        Timecode timecode = start_timecode;
        timecode.AddOffset(value.int_value, edit_rate);
        writer->WriteTimecodeItem(name, timecode);
        break;
      }
      case DM_REPORT_DURATION:
        writer->WriteDurationItem(name, value.int_value, edit_rate);
        break;
      case DM_REPORT_DATE_ONLY:
        writer->WriteDateOnlyItem(name, value.timestamp_value);
        break;
      case DM_REPORT_UMID:
        writer->WriteUMIDItem(name, value.umid_value);
        break;
    }
  }
}

}  // namespace

void kiv::as10_register_extensions(MXFFileReader *file_reader) {
  AS10Info::RegisterExtensions(file_reader->GetHeaderMetadata());
}

void kiv::as11_register_extensions(MXFFileReader *file_reader) {
  AS11Info::RegisterExtensions(file_reader->GetHeaderMetadata());
}

void kiv::as10_write_info(ZurInfoWriter *writer, MXFFileReader *file_reader) {
  writer->RegisterCCName(AS10_REPORT_SECTION, AS10_REPORT_CC_NAME);

  AS10Info info;
  if (!info.Read(file_reader->GetHeaderMetadata())) {
    log_warn("%s", AS10_NOT_FOUND_WARNING);
    return;
  }

  writer->StartSection(AS10_REPORT_SECTION);
  // Metadata without a core framework still gets its outer section, which is then empty.
  if (info.core) {
    writer->StartSection(AS10_CORE_SECTION);
    write_framework_values(writer, info.core, AS10_CORE_ITEMS, false, file_reader->GetEditRate(),
                           file_reader->GetMaterialTimecode(0));
    writer->EndSection();
  }
  writer->EndSection();
}

void kiv::as11_write_info(ZurInfoWriter *writer, MXFFileReader *file_reader) {
  // Both names are registered ahead of every StartSection call, though the UKDPP section is opened
  // only if that framework exists.
  writer->RegisterCCName(AS11_REPORT_SECTION, AS11_REPORT_CC_NAME);
  writer->RegisterCCName(UKDPP_REPORT_SECTION, UKDPP_REPORT_CC_NAME);

  AS11Info info;
  if (!info.Read(file_reader->GetHeaderMetadata())) {
    log_warn("%s", AS11_NOT_FOUND_WARNING);
    return;
  }

  mxfRational edit_rate = file_reader->GetEditRate();
  Timecode start_timecode = file_reader->GetMaterialTimecode(0);
  // The timecodes below count from the material start and take no account of lead filler, which
  // would shift them all, so such a file is refused. This happens before a section is open.
  KIV_CHECK(file_reader->GetFixedLeadFillerOffset() == 0);

  vector<AS11SegmentInfo> segments = info.GetSegments();
  // The rates are compared member by member, so 25/1 and 50/2 count as different. A mismatch only
  // warns, because the segment values below are worked out with segmentation_rate and not with the
  // clip's rate.
  if (!info.segmentation.empty() && (info.segmentation_rate.numerator != edit_rate.numerator ||
                                     info.segmentation_rate.denominator != edit_rate.denominator)) {
    log_warn(AS11_SEGMENTATION_RATE_WARNING, info.segmentation_rate.numerator, info.segmentation_rate.denominator,
             edit_rate.numerator, edit_rate.denominator);
  }

  writer->StartSection(AS11_REPORT_SECTION);

  if (!info.spec_identifiers.empty()) {
    writer->StartSection(AS11_SPEC_IDENTIFIERS_SECTION);
    for (const mxfUL &label : info.spec_identifiers) writer->WriteAUIDItem(AS11_SPEC_IDENTIFIER_ITEM, label);
    writer->EndSection();
  }

  // The comparison is strict: 0x0100 itself is not a later shim, 0x0101 is. The same flag serves
  // the core and the UKDPP items.
  bool later_shim = info.GetShimVersion() > 0x0100;
  if (info.core) {
    writer->StartSection(AS11_CORE_SECTION);
    {
      // The inner braces end the indent's lifetime before EndSection, so that it covers the values
      // alone.
      ValueIndent indent(writer, AS11_CORE_VALUE_INDENT);
      write_framework_values(writer, info.core, AS11_CORE_ITEMS, later_shim, edit_rate, start_timecode);
    }
    writer->EndSection();
  }

  if (info.ukdpp) {
    writer->StartSection(UKDPP_REPORT_SECTION);
    {
      ValueIndent indent(writer, UKDPP_VALUE_INDENT);
      write_framework_values(writer, info.ukdpp, UKDPP_ITEMS, later_shim, edit_rate, start_timecode);
    }
    writer->EndSection();
  }

  if (!segments.empty()) {
    // The element count is given up front and has to match the number of StartArrayElement calls
    // in the loop.
    writer->StartArrayItem(AS11_SEGMENTATION_ARRAY, segments.size());
    for (size_t i = 0; i < segments.size(); i++) {
      writer->StartArrayElement(AS11_SEGMENT_ELEMENT, i);
      {
        ValueIndent indent(writer, AS11_SEGMENT_VALUE_INDENT);
        writer->WriteIntegerItem("part_number", segments[i].part_number);
        writer->WriteIntegerItem("part_total", segments[i].part_total);
        // Each segment offsets a fresh copy, otherwise the starts would add up from one segment to
        // the next. At a segmentation rate of 25/1, a start of 1500 lies one minute after the
        // start timecode.
        Timecode som = start_timecode;
        som.AddOffset(segments[i].start, info.segmentation_rate);
        writer->WriteTimecodeItem(AS11_SEGMENT_SOM_ITEM, som);
        writer->WriteDurationItem(AS11_SEGMENT_DURATION_ITEM, segments[i].duration, info.segmentation_rate);
      }
      writer->EndArrayElement();
    }
    writer->EndArrayItem();
  }

  writer->EndSection();
}
