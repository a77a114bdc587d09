#include "apps/kivdump/AvidSection.h"

#include <string>
#include <vector>

#include "objects/AvidHeaderMetadata.h"
#include "src/avid_mxf/AvidInfo.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace kiv;
using namespace std;

namespace {

const EnumInfo PACKAGE_TYPE_EINFO[] = {{1, "Tape"}, {2, "Import"}, {3, "Recording"}, {0, nullptr}};

const EnumInfo COLOR_EINFO[] = {{COLOR_WHITE, "White"},     {COLOR_RED, "Red"},     {COLOR_YELLOW, "Yellow"},
                                {COLOR_GREEN, "Green"},     {COLOR_CYAN, "Cyan"},   {COLOR_BLUE, "Blue"},
                                {COLOR_MAGENTA, "Magenta"}, {COLOR_BLACK, "Black"}, {0, nullptr}};

void print_avid_tagged_values(ZurInfoWriter *writer, const vector<AvidTaggedValue *> &values,
                              const string &element_name) {
  for (size_t i = 0; i < values.size(); i++) {
    writer->StartArrayElement(element_name, i);
    writer->WriteStringItem("name", values[i]->name);
    writer->WriteStringItem("value", values[i]->value);
    if (!values[i]->attributes.empty()) {
      writer->StartArrayItem("attributes", values[i]->attributes.size());
      print_avid_tagged_values(writer, values[i]->attributes, "attribute");
      writer->EndArrayItem();
    }
    writer->EndArrayElement();
  }
}

}  // namespace

void kiv::avid_register_extensions(MXFFileReader *file_reader) {
  AvidInfo::RegisterExtensions(file_reader->GetHeaderMetadata());
}

void kiv::avid_write_info(ZurInfoWriter *writer, MXFFileReader *file_reader) {
  AvidInfo info;
  info.ReadInfo(file_reader->GetHeaderMetadata());

  writer->StartSection("avid");
  if (!info.project_name.empty()) writer->WriteStringItem("project_name", info.project_name);
  if (info.resolution_id != 0) writer->WriteIntegerItem("resolution_id", info.resolution_id);
  if (info.have_phys_package) {
    writer->StartSection("physical_package");
    writer->WriteEnumStringItem("type", PACKAGE_TYPE_EINFO, info.phys_package_type, "");
    if (!info.phys_package_name.empty()) writer->WriteStringItem("name", info.phys_package_name);
    writer->WriteUMIDItem("package_uid", info.phys_package_uid);
    if (info.phys_package_type == 2 && !info.phys_package_locator.empty())
      writer->WriteStringItem("network_locator", info.phys_package_locator);
    writer->EndSection();
  }
  if (!info.user_comments.empty()) {
    writer->StartArrayItem("user_comments", info.user_comments.size());
    print_avid_tagged_values(writer, info.user_comments, "user_comment");
    writer->EndArrayItem();
  }
  if (!info.material_package_attrs.empty()) {
    writer->StartArrayItem("attributes", info.material_package_attrs.size());
    print_avid_tagged_values(writer, info.material_package_attrs, "attribute");
    writer->EndArrayItem();
  }
  if (!info.locators.empty()) {
    mxfRational edit_rate = file_reader->GetEditRate();
    writer->StartArrayItem("locators", info.locators.size());
    for (size_t i = 0; i < info.locators.size(); i++) {
      writer->StartArrayElement("locator", i);
      writer->WritePositionItem("position", info.locators[i].position, edit_rate);
      writer->WriteEnumStringItem("color", COLOR_EINFO, info.locators[i].color, "");
      if (!info.locators[i].comment.empty()) writer->WriteStringItem("comment", info.locators[i].comment);
      writer->EndArrayElement();
    }
    writer->EndArrayItem();
  }
  writer->EndSection();
}
