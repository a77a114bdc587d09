/*
 * Writes the descriptive sections of the report from an opened reader: library details, each
 * file's packages, the clip and its tracks, text objects and captured log messages.
 * write_clip_info goes down to write_track_info for each track, which picks the picture, sound or
 * data section by the type of the track info. Output goes through the ZurInfoWriter interface,
 * where annotations are written before the item they describe and each Start call needs its
 * matching End. Values that are absent or zero are mostly left out rather than written as blanks.
 * MCA labels are gathered and checked in full before any of them is written.
 */
#include "apps/kivdump/ReportSections.h"

#include <cstring>
#include <map>
#include <string>

#include "apps/kivdump/LogCapture.h"
#include "apps/kivdump/ReportNames.h"
#include "mxf/mxf_identifiers.h"
#include "mxf/mxf_utils.h"
#include "objects/AvidHeaderMetadata.h"
#include "objects/DataModel.h"
#include "objects/ValueOperators.h"
#include "objects/metadata/SetClasses.h"
#include "src/apps/ZurMXFFileFactory.h"
#include "src/apps/ZurTextInfoWriter.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Utils.h"
#include "src/common/Version.h"
#include "src/mxf_helper/TimedTextManifest.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFFileTrackReader.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"
#include "src/mxf_reader/MXFSequenceTrackReader.h"
#include "src/mxf_reader/MXFTextObject.h"
#include "src/mxf_reader/MXFTrackInfo.h"
#include "src/mxf_reader/MXFTrackReader.h"

using namespace kiv;
using namespace std;

// A coding label or channel assignment equal to this is left out of the report.
static const mxfUL NULL_UL = {};

// Gives null for a writer of another type, so callers test the result before they change the text
// layout.
static ZurTextInfoWriter *text_writer(ZurInfoWriter *writer) { return dynamic_cast<ZurTextInfoWriter *>(writer); }

void write_application_info(ZurInfoWriter *writer) {
  writer->WriteStringItem("name", "kivdump");
  writer->WriteStringItem("lib_name", get_kiv_library_name());
  writer->WriteStringItem("lib_version", get_kiv_version_string());
  writer->WriteTimestampItem("build_timestamp", get_kiv_build_timestamp());
  string scm_version = get_kiv_scm_version_string();
  if (!scm_version.empty()) writer->WriteStringItem("scm_version", scm_version);
}

// Derives a readable name and qualifier flags from the bytes of an operational pattern label. The
// flags are written as annotations on op_label, so they must be out before EndAnnotations. A label
// that does not match stays "Unknown", and its bytes are still given in the "label" annotation.
void write_op_label(ZurInfoWriter *writer, const mxfUL &label) {
  static const uint8_t OP_PREFIX[7] = {0x06, 0x0e, 0x2b, 0x34, 0x04, 0x01, 0x01};
  static const uint8_t OP_FAMILY[4] = {0x0d, 0x01, 0x02, 0x01};
  const uint8_t *b = (const uint8_t *)&label;

  string text = "Unknown";
  writer->StartAnnotations();
  // The registry version byte (7) is not compared.
  if (memcmp(b, OP_PREFIX, 7) == 0 && memcmp(&b[8], OP_FAMILY, 4) == 0) {
    // For OPAtom, byte 13 holds both flags: 0 is one source clip and one essence track, 1 sets the
    // first flag, 2 the second and 3 both. Higher values give the name without flags.
    if (b[12] == 0x10) {
      text = "OPAtom";
      if (b[13] <= 3) {
        writer->WriteBoolItem("multi_source_clip", (b[13] & 0x01) != 0);
        writer->WriteBoolItem("multi_essence_track", b[13] >= 2);
      }
    } else if (b[12] >= 1 && b[12] <= 3 && b[13] >= 1 && b[13] <= 3) {
      text = string("OP") + (char)('0' + b[12]) + (char)('A' + b[13] - 1);
      // The mask demands that bit 0 is set and the upper four bits are clear. For example 0x09
      // passes, with external_essence and non_stream false and multi_track true; 0x11 fails and no
      // flags are written.
      if (b[15] == 0 && (b[14] & 0xf1) == 1) {
        writer->WriteBoolItem("external_essence", (b[14] & 0x02) != 0);
        writer->WriteBoolItem("non_stream", (b[14] & 0x04) != 0);
        writer->WriteBoolItem("multi_track", b[14] >= 8);
      }
    }
  }
  writer->WriteAUIDItem("label", label);
  writer->EndAnnotations();
  writer->WriteStringItem("op_label", text);
}

// Writes nothing when the preface names no primary package or the reference gives none. It is used
// for both the file and the clip sections.
void write_primary_package_property(ZurInfoWriter *writer, MXFFileReader *file_reader) {
  klvobj::Preface *preface = file_reader->GetHeaderMetadata()->getPreface();
  if (!preface->havePrimaryPackage()) return;
  klvobj::GenericPackage *package = preface->getPrimaryPackage();
  if (!package) return;
  mxfUMID package_uid = package->getPackageUID();
  // Only a UMID of the simple form has a material number that can be shown as an IDAU. It is an
  // annotation, so it precedes the UMID item.
  if (mxf_is_simple_idau_umid(&package_uid)) {
    mxfUUID material_number;
    mxf_extract_umid_material_number(&material_number, &package_uid);
    writer->StartAnnotations();
    writer->WriteIDAUItem("idau", material_number);
    writer->EndAnnotations();
  }
  writer->WriteUMIDItem("primary_package", package_uid);
}

void write_package_info(ZurInfoWriter *writer, klvobj::GenericPackage *package) {
  writer->WriteUMIDItem("package_uid", package->getPackageUID());
  if (package->haveName()) writer->WriteStringItem("name", package->getName());
  writer->WriteTimestampItem("creation_date", package->getPackageCreationDate());
  writer->WriteTimestampItem("modified_date", package->getPackageModifiedDate());
}

// Optional properties are asked for with their have method first; the others are read without a
// check.
static void write_identifications(ZurInfoWriter *writer, klvobj::Preface *preface) {
  vector<klvobj::Identification *> identifications = preface->getIdentifications();
  writer->StartArrayItem("identifications", identifications.size());
  for (size_t i = 0; i < identifications.size(); i++) {
    klvobj::Identification *ident = identifications[i];
    writer->StartArrayElement("identification", i);
    writer->WriteIDAUItem("generation_uid", ident->getThisGenerationUID());
    writer->WriteStringItem("company_name", ident->getCompanyName());
    writer->WriteStringItem("product_name", ident->getProductName());
    if (ident->haveProductVersion()) writer->WriteProductVersionItem("product_version", ident->getProductVersion());
    writer->WriteStringItem("version_string", ident->getVersionString());
    writer->WriteIDAUItem("product_uid", ident->getProductUID());
    writer->WriteTimestampItem("modified_date", ident->getModificationDate());
    if (ident->haveToolkitVersion()) writer->WriteProductVersionItem("toolkit_version", ident->getToolkitVersion());
    if (ident->havePlatform()) writer->WriteStringItem("platform", ident->getPlatform());
    writer->EndArrayElement();
  }
  writer->EndArrayItem();
}

// An empty list writes no array at all, so a file without, say, physical packages has no such
// element in its report.
static void write_package_array(ZurInfoWriter *writer, const char *array_name, const char *element_name,
                                const vector<klvobj::GenericPackage *> &packages) {
  if (packages.empty()) return;
  writer->StartArrayItem(array_name, packages.size());
  for (size_t i = 0; i < packages.size(); i++) {
    writer->StartArrayElement(element_name, i);
    write_package_info(writer, packages[i]);
    writer->EndArrayElement();
  }
  writer->EndArrayItem();
}

void write_file_info(ZurInfoWriter *writer, MXFFileReader *file_reader, size_t file_id,
                     const ZurMXFFileFactory *factory) {
  // Under the regression test switch a fixed text replaces the URI, so the report does not depend
  // on where the file lies. The input checksums are skipped along with it.
  if (KIV_REGRESSION_TEST) {
    writer->WriteStringItem("file_uri", "regtest_file_uri");
  } else {
    URI abs_uri = file_reader->GetFileIndex()->GetAbsoluteURI(file_id);
    writer->WriteStringItem("file_uri", abs_uri.ToString());
    // The factory may be null, which ends the loop at once. The checksums are those of the first
    // input whose absolute URI equals this file's; the break keeps a file listed twice from being
    // reported twice.
    for (size_t i = 0; factory && i < factory->GetNumInputChecksumFiles(); i++) {
      if (!(factory->GetInputChecksumAbsURI(i) == abs_uri)) continue;
      for (ChecksumType type : factory->GetInputChecksumTypes(i)) {
        writer->StartAnnotations();
        writer->WriteStringItem("type", get_checksum_type_str(type));
        writer->EndAnnotations();
        writer->WriteStringItem("checksum", factory->GetInputChecksumDigestString(i, type));
      }
      break;
    }
  }

  writer->WriteVersionTypeItem("mxf_version", file_reader->GetMXFVersion());
  write_op_label(writer, file_reader->GetOPLabel());
  // The wrapping is reported only for a file that has track readers of its own.
  if (file_reader->GetNumInternalTrackReaders() > 0)
    writer->WriteBoolItem("frame_wrapped", file_reader->GetEssenceWrapping() == MXF_FRAME_WRAPPED);
  write_primary_package_property(writer, file_reader);

  klvobj::AvidHeaderMetadata *header_metadata = file_reader->GetHeaderMetadata();
  klvobj::Preface *preface = header_metadata->getPreface();
  write_identifications(writer, preface);

  // The packages are sorted into three lists before writing, because each array needs its size
  // when it is started.
  vector<klvobj::GenericPackage *> material_packages, file_packages, physical_packages;
  klvobj::DataModel *data_model = header_metadata->getDataModel();
  for (klvobj::GenericPackage *package : preface->getContentStorage()->getPackages()) {
    if (dynamic_cast<klvobj::MaterialPackage *>(package)) {
      material_packages.push_back(package);
      continue;
    }
    klvobj::SourcePackage *source_package = dynamic_cast<klvobj::SourcePackage *>(package);
    // A source package without a descriptor cannot be told apart as file or physical, so it
    // appears in neither list.
    if (!source_package || !source_package->haveDescriptor()) continue;
    klvobj::GenericDescriptor *descriptor = source_package->getDescriptor();
    // File descriptors are recognised by their C++ class, physical ones through the data model's
    // class hierarchy. The latter also accepts a subclass that is known only to the data model.
    if (dynamic_cast<klvobj::FileDescriptor *>(descriptor))
      file_packages.push_back(package);
    else if (data_model->isSubclassOf(descriptor, &MXF_SET_K(PhysicalDescriptor)))
      physical_packages.push_back(package);
  }
  write_package_array(writer, "material_packages", "material_package", material_packages);
  write_package_array(writer, "file_source_packages", "file_source_package", file_packages);
  write_package_array(writer, "physical_source_packages", "physical_source_package", physical_packages);
}

void write_clip_info(ZurInfoWriter *writer, MXFReader *reader, const vector<vector<Checksum>> &track_checksums,
                     const vector<CRC32Data> &crc32_data, bool mca_detail) {
  int64_t precharge = 0, available_precharge = 0, rollout = 0, available_rollout = 0;
  // The last position is duration - 1, so an empty or unknown duration must not get this far. A
  // duration of 100 asks for the rollout at 99. For an incomplete reader all four values stay 0
  // and are not written.
  if (reader->IsComplete() && reader->GetDuration() > 0) {
    precharge = reader->GetMaxPrecharge(0, false);
    available_precharge = reader->GetMaxAvailablePrecharge(0);
    rollout = reader->GetMaxRollout(reader->GetDuration() - 1, false);
    available_rollout = reader->GetMaxAvailableRollout(reader->GetDuration() - 1);
  }

  if (!reader->GetMaterialPackageName().empty()) writer->WriteStringItem("name", reader->GetMaterialPackageName());
  writer->WriteRationalItem("edit_rate", reader->GetEditRate());
  writer->WriteDurationItem("duration", reader->GetDuration(), reader->GetEditRate());
  if (precharge != 0) writer->WriteIntegerItem("max_precharge", (int16_t)precharge);
  if (available_precharge != 0) writer->WriteIntegerItem("max_available_precharge", available_precharge);
  if (rollout != 0) writer->WriteIntegerItem("max_rollout", (int16_t)rollout);
  if (available_rollout != 0) writer->WriteIntegerItem("max_available_rollout", available_rollout);

  // The primary package belongs to a single file, so it is written only when the reader is itself
  // a file reader.
  MXFFileReader *file_reader = dynamic_cast<MXFFileReader *>(reader);
  if (file_reader) write_primary_package_property(writer, file_reader);

  writer->StartSection("start_timecodes");
  int64_t lead_filler_offset = reader->GetFixedLeadFillerOffset();
  // The material timecode is taken after any fixed lead filler. The timecode at position 0 is
  // added as material_origin only when there is filler, since otherwise both would be the same.
  if (reader->GetMaterialStartTimecode()) {
    writer->WriteTimecodeItem("material", reader->GetMaterialTimecode(lead_filler_offset));
    if (lead_filler_offset != 0) writer->WriteTimecodeItem("material_origin", reader->GetMaterialTimecode(0));
  }
  if (reader->GetFileSourceStartTimecode()) writer->WriteTimecodeItem("file_source", reader->GetFileSourceTimecode(0));
  if (reader->GetPhysicalSourceStartTimecode()) {
    // The package name is an annotation of the timecode that follows, and is left out when empty.
    if (!reader->GetPhysicalSourcePackageName().empty()) {
      writer->StartAnnotations();
      writer->WriteStringItem("name", reader->GetPhysicalSourcePackageName());
      writer->EndAnnotations();
    }
    writer->WriteTimecodeItem("physical_source", reader->GetPhysicalSourceTimecode(0));
  }
  writer->EndSection();

  size_t num_tracks = reader->GetNumTrackReaders();
  if (num_tracks == 0) return;
  // Checksums and CRC-32 data are matched to tracks by index, so they are used only when there is
  // exactly one entry per track. With four tracks and an empty vector, each track gets a null
  // pointer and writes no such part.
  bool with_checksums = track_checksums.size() == num_tracks;
  bool with_crc32 = crc32_data.size() == num_tracks;
  writer->StartArrayItem("tracks", num_tracks);
  for (size_t i = 0; i < num_tracks; i++) {
    writer->StartArrayElement("track", i);
    write_track_info(writer, reader, reader->GetTrackReader(i), with_checksums ? &track_checksums[i] : nullptr,
                     with_crc32 ? &crc32_data[i] : nullptr, mca_detail);
    writer->EndArrayElement();
  }
  writer->EndArrayItem();
}

static void write_picture_info(ZurInfoWriter *writer, const MXFPictureTrackInfo *info, MXFTrackReader *track_reader) {
  writer->StartSection("picture_descriptor");
  if (info->picture_essence_coding_label != NULL_UL)
    writer->WriteAUIDItem("coding_label", info->picture_essence_coding_label);
  writer->WriteEnumItem("signal_standard", SIGNAL_STANDARD_EINFO, info->signal_standard, "");
  writer->WriteEnumItem("frame_layout", FRAME_LAYOUT_EINFO, info->frame_layout, "");
  writer->WriteIntegerItem("stored_width", info->stored_width);
  writer->WriteIntegerItem("stored_height", info->stored_height);
  writer->WriteIntegerItem("display_width", info->display_width);
  writer->WriteIntegerItem("display_height", info->display_height);
  if (info->have_display_x_offset) writer->WriteIntegerItem("display_x_offset", info->display_x_offset);
  if (info->have_display_y_offset) writer->WriteIntegerItem("display_y_offset", info->display_y_offset);
  writer->WriteRationalItem("aspect_ratio", info->aspect_ratio);
  // An AFD of 0 stands for no value and is not reported.
  if (info->afd != 0) writer->WriteIntegerItem("afd", info->afd);
  // The range test relies on the AVC-Intra values lying next to each other in the essence type
  // enum, from AVCI_200_1080i to AVCI_50_720p. A value placed between them would be reported as
  // AVC-Intra too.
  if (info->essence_type >= AVCI_200_1080i && info->essence_type <= AVCI_50_720p)
    writer->WriteBoolItem("avci_header", track_reader->HaveAVCIHeader());
  if (info->is_cdci) {
    writer->StartSection("cdci_descriptor");
    writer->WriteIntegerItem("component_depth", info->component_depth);
    writer->WriteIntegerItem("horiz_subsamp", info->horiz_subsampling);
    writer->WriteIntegerItem("vert_subsamp", info->vert_subsampling);
    writer->WriteEnumItem("color_siting", COLOR_SITING_EINFO, info->color_siting, "");
    writer->EndSection();
  }
  writer->EndSection();
}

namespace {

// The MCA structure of one sound track, gathered before anything is written.
struct MCALabelCollection {
  // Keyed by channel number counted from 1; a channel may carry several labels, kept in the order
  // of the track info. The pointers here and below are borrowed from the header metadata, which
  // must outlive the collection.
  map<uint32_t, vector<klvobj::AudioChannelLabelSubDescriptor *>> channels;
  // Each channel label's group, when it links to one.
  map<klvobj::AudioChannelLabelSubDescriptor *, klvobj::MCALabelSubDescriptor *> channel_groups;
  // Keyed by link id, so a group that several channels link to is held once. The report therefore
  // follows the order of the ids and not that of the labels in the file.
  map<mxfUUID, klvobj::SoundfieldGroupLabelSubDescriptor *> groups;
  map<mxfUUID, klvobj::MCALabelSubDescriptor *> groups_of_groups;
};

}  // namespace

// Sorts the track's labels and follows their links upwards, from channel to soundfield group to
// group of groups. A link that leads nowhere, or to a label of the wrong type, fails a KIV_CHECK,
// so write_mca_labels can rely on each stored link having its target.
static void collect_mca_labels(const MXFSoundTrackInfo *info, const MXFMCALabelIndex *index,
                               MCALabelCollection *collection) {
  const MXFSoundTrackInfo *sound_info = info;
  for (klvobj::MCALabelSubDescriptor *label : info->mca_labels) {
    klvobj::SoundfieldGroupLabelSubDescriptor *group = nullptr;
    klvobj::AudioChannelLabelSubDescriptor *channel = dynamic_cast<klvobj::AudioChannelLabelSubDescriptor *>(label);
    if (channel) {
      // A label without a channel id is accepted only on a track with a single channel, where it
      // can mean no other than channel 1.
      uint32_t channel_id = 1;
      if (channel->haveMCAChannelID())
        channel_id = channel->getMCAChannelID();
      else
        KIV_CHECK(sound_info->channel_count == 1);
      collection->channels[channel_id].push_back(channel);
      if (channel->haveSoundfieldGroupLinkID()) {
        // The cast turns a label of another type into null, and so does a missing index; the check
        // below then treats both as a broken link.
        klvobj::SoundfieldGroupLabelSubDescriptor *sg_label = dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(
            index ? index->FindLabel(channel->getSoundfieldGroupLinkID()) : nullptr);
        KIV_CHECK(sg_label);
        collection->channel_groups[channel] = sg_label;
        group = sg_label;
      }
    } else if (dynamic_cast<klvobj::ADMSoundfieldGroupLabelSubDescriptor *>(label) ||
               dynamic_cast<klvobj::MGASoundfieldGroupLabelSubDescriptor *>(label)) {
      // ADM and MGA groups are taken directly from the track's labels, without a channel that
      // links to them. A plain soundfield group is reported only when a channel label refers to
      // it.
      group = dynamic_cast<klvobj::SoundfieldGroupLabelSubDescriptor *>(label);
    }
    if (!group) continue;

    // Several channels of one group arrive here again and again; storing the same pointer under
    // the same key changes nothing.
    collection->groups[group->getMCALinkID()] = group;
    if (group->haveGroupOfSoundfieldGroupsLinkID()) {
      for (const mxfUUID &link_id : group->getGroupOfSoundfieldGroupsLinkID()) {
        klvobj::MCALabelSubDescriptor *gosg_label = index ? index->FindLabel(link_id) : nullptr;
        // A label of another type is dropped to null, so that the check rejects it like a missing
        // one.
        if (!dynamic_cast<klvobj::GroupOfSoundfieldGroupsLabelSubDescriptor *>(gosg_label)) gosg_label = nullptr;
        KIV_CHECK(gosg_label);
        collection->groups_of_groups[link_id] = gosg_label;
      }
    }
  }
}

// The kinds of soundfield group that the report names apart, as the summary suffix and the
// element name.
struct GroupKind {
  const char *suffix;
  const char *element_name;
};

// The two special kinds are tested first, and everything else falls through to the plain name with
// an empty suffix.
static GroupKind group_kind(klvobj::MCALabelSubDescriptor *group) {
  if (dynamic_cast<klvobj::ADMSoundfieldGroupLabelSubDescriptor *>(group)) return {"(ADM)", "adm_soundfield_group"};
  if (dynamic_cast<klvobj::MGASoundfieldGroupLabelSubDescriptor *>(group)) return {"(MGA)", "mga_soundfield_group"};
  return {"", "soundfield_group"};
}

// Writes the one-line summaries first and, when mca_detail is set, the full lists after them. The
// collection step runs before the section is started, so a broken link raises its error before any
// part of "mca_labels" has been written.
void write_mca_labels(ZurInfoWriter *writer, const MXFSoundTrackInfo *info, const MXFMCALabelIndex *index,
                      bool mca_detail) {
  MCALabelCollection collection;
  collect_mca_labels(info, index, &collection);

  writer->StartSection("mca_labels");

  // Only ids from 1 to channel_count are looked for. Labels with other ids do not count here and
  // do not show up in the channel lists below.
  bool have_channels = false;
  for (uint32_t id = 1; id <= info->channel_count && !have_channels; id++)
    have_channels = collection.channels.count(id) > 0;
  if (have_channels) {
    // One entry per channel, "_" for a channel without a label and a comma between labels of the
    // same channel. Three channels with A on the first and B and C on the third give "A; _; B,C".
    string summary;
    for (uint32_t id = 1; id <= info->channel_count; id++) {
      if (id > 1) summary += "; ";
      auto channel = collection.channels.find(id);
      if (channel == collection.channels.end()) {
        summary += "_";
        continue;
      }
      for (size_t i = 0; i < channel->second.size(); i++) {
        if (i > 0) summary += ",";
        summary += channel->second[i]->getMCATagSymbol();
      }
    }
    writer->WriteStringItem("channel_summary", summary);
  }
  if (!collection.groups.empty()) {
    string summary;
    for (const auto &group : collection.groups) {
      if (!summary.empty()) summary += "; ";
      // The suffix follows the symbol without a space, so an ADM group with the symbol X reads
      // "X(ADM)".
      summary += group.second->getMCATagSymbol() + group_kind(group.second).suffix;
    }
    writer->WriteStringItem("sg_summary", summary);
  }
  if (!collection.groups_of_groups.empty()) {
    string summary;
    for (const auto &gosg : collection.groups_of_groups) {
      if (!summary.empty()) summary += "; ";
      summary += gosg.second->getMCATagSymbol();
    }
    writer->WriteStringItem("gosg_summary", summary);
  }

  if (mca_detail) {
    if (have_channels) {
      // The array covers all channels of the track, also those without labels, which get just an
      // index and an id. The index counts from 0 and the id from 1, so index 0 is looked up as
      // channel 1.
      writer->StartArrayItem("channels", info->channel_count);
      for (uint32_t i = 0; i < info->channel_count; i++) {
        writer->StartArrayElement("channel", i);
        writer->WriteIntegerItem("index", i);
        writer->WriteIntegerItem("id", i + 1);
        auto channel = collection.channels.find(i + 1);
        if (channel != collection.channels.end()) {
          writer->StartArrayItem("labels", channel->second.size());
          for (size_t j = 0; j < channel->second.size(); j++) {
            klvobj::AudioChannelLabelSubDescriptor *label = channel->second[j];
            writer->StartArrayElement("channel_label", j);
            write_mca_label_info(writer, label);
            // A label has an entry here only if it carries a group link, so the link id can be
            // read without another have test.
            auto group = collection.channel_groups.find(label);
            if (group != collection.channel_groups.end()) {
              writer->StartAnnotations();
              writer->WriteStringItem("tag_symbol", group->second->getMCATagSymbol());
              writer->EndAnnotations();
              writer->WriteIDAUItem("sg_link_id", label->getSoundfieldGroupLinkID());
            }
            writer->EndArrayElement();
          }
          writer->EndArrayItem();
        }
        writer->EndArrayElement();
      }
      writer->EndArrayItem();
    }
    if (!collection.groups.empty()) {
      writer->StartArrayItem("soundfield_groups", collection.groups.size());
      // The map has no positions, so a separate counter numbers the elements.
      size_t i = 0;
      for (const auto &entry : collection.groups) {
        klvobj::SoundfieldGroupLabelSubDescriptor *group = entry.second;
        writer->StartArrayElement(group_kind(group).element_name, i++);
        write_mca_label_info(writer, group);
        if (group->haveGroupOfSoundfieldGroupsLinkID()) {
          vector<mxfUUID> link_ids = group->getGroupOfSoundfieldGroupsLinkID();
          writer->StartArrayItem("gosg_link_ids", link_ids.size());
          for (size_t j = 0; j < link_ids.size(); j++) {
            writer->StartArrayElement("gosg_link_id", j);
            writer->StartAnnotations();
            // Operator [] would insert a null pointer for an unknown id, which would then be
            // dereferenced. That cannot happen here, because collect_mca_labels stored each link
            // id of every group it kept.
            writer->WriteStringItem("tag_symbol", collection.groups_of_groups[link_ids[j]]->getMCATagSymbol());
            writer->EndAnnotations();
            writer->WriteIDAUItem("link_id", link_ids[j]);
            writer->EndArrayElement();
          }
          writer->EndArrayItem();
        }
        writer->EndArrayElement();
      }
      writer->EndArrayItem();
    }
    if (!collection.groups_of_groups.empty()) {
      writer->StartArrayItem("group_of_soundfield_groups", collection.groups_of_groups.size());
      size_t i = 0;
      for (const auto &entry : collection.groups_of_groups) {
        writer->StartArrayElement("group_of_soundfield_group", i++);
        write_mca_label_info(writer, entry.second);
        writer->EndArrayElement();
      }
      writer->EndArrayItem();
    }
  }

  writer->EndSection();
}

static void write_sound_info(ZurInfoWriter *writer, const MXFSoundTrackInfo *info, MXFReader *reader, bool mca_detail) {
  ZurTextInfoWriter *text = text_writer(writer);
  // The wider value column applies to the text report only. It has to be undone at the end of the
  // method, or the sections that follow would be laid out with it.
  if (text) text->PushItemValueIndent(21);
  writer->StartSection("sound_descriptor");
  writer->WriteRationalItem("sampling_rate", info->sampling_rate);
  writer->WriteIntegerItem("bits_per_sample", info->bits_per_sample);
  writer->WriteIntegerItem("block_align", info->block_align);
  writer->WriteIntegerItem("channel_count", info->channel_count);
  // Shows the eight flags as binary digits with the highest bit first: 0x0f becomes "00001111b".
  // The ten characters are eight digits, the letter and the terminator.
  if (info->essence_type == D10_AES3_PCM) {
    char flags[10];
    for (int bit = 7; bit >= 0; bit--) flags[7 - bit] = (info->d10_aes3_valid_flags & (1 << bit)) ? '1' : '0';
    flags[8] = 'b';
    flags[9] = '\0';
    writer->WriteStringItem("d10_aes3_valid_flags", flags);
  }
  if (info->sequence_offset != 0) writer->WriteIntegerItem("sequence_offset", info->sequence_offset);
  // These values have flags of their own because 0 is a valid setting and cannot mean absent.
  if (info->have_locked) writer->WriteBoolItem("locked", info->locked);
  if (info->have_audio_ref_level) writer->WriteIntegerItem("audio_ref_level", info->audio_ref_level);
  if (info->have_dial_norm) writer->WriteIntegerItem("dial_norm", info->dial_norm);
  if (info->channel_assignment != NULL_UL) writer->WriteAUIDItem("channel_assignment", info->channel_assignment);
  // The labels link to each other by id, so the reader's label index goes along to resolve them.
  if (!info->mca_labels.empty()) write_mca_labels(writer, info, reader->GetMCALabelIndex(), mca_detail);
  writer->EndSection();
  if (text) text->PopItemValueIndent();
}

// Shared by the VBI and ANC manifests, whose elements have the same three leading items. The
// caller must pass the tables that fit the element type, and anc as true only for ANC elements.
template <class Element>
static void write_manifest_elements(ZurInfoWriter *writer, const vector<Element> &manifest,
                                    const EnumInfo *wrapping_table, const EnumInfo *coding_table, bool anc) {
  writer->StartArrayItem("manifest", manifest.size());
  for (size_t i = 0; i < manifest.size(); i++) {
    writer->StartArrayElement("element", i);
    writer->WriteIntegerItem("line_number", manifest[i].line_number);
    writer->WriteEnumItem("wrapping_type", wrapping_table, manifest[i].wrapping_type, "");
    writer->WriteEnumItem("sample_coding", coding_table, manifest[i].sample_coding, "");
    if (anc) {
      // This line is compiled for VBI elements as well, where the cast would be meaningless; the
      // anc test keeps it from being run for them.
      const ANCManifestElement &element = (const ANCManifestElement &)manifest[i];
      // The top bit of the DID tells the types apart. A type 1 identifier has the DID alone, while
      // type 2 needs the SDID as well: 0x45 with SDID 1 is written as type 2. A DID of 0 names no
      // type and adds nothing to the element.
      if (element.did >= 0x80) {
        writer->StartSection("did_type_1");
        writer->WriteIntegerItem("did", element.did, true);
        const char *description = get_anc_type1_description(element.did);
        // An identifier that is not in the tables is still reported by number, just without a
        // description.
        if (description) writer->WriteStringItem("description", description);
        writer->EndSection();
      } else if (element.did != 0) {
        writer->StartSection("did_type_2");
        writer->WriteIntegerItem("did", element.did, true);
        writer->WriteIntegerItem("sdid", element.sdid, true);
        const char *description = get_anc_type2_description(element.did, element.sdid);
        if (description) writer->WriteStringItem("description", description);
        writer->EndSection();
      }
    }
    writer->EndArrayElement();
  }
  writer->EndArrayItem();
}

// At most one manifest is written, the first one present in the order VBI, ANC, timed text.
// Without any, the section stays empty.
static void write_data_info(ZurInfoWriter *writer, const MXFDataTrackInfo *info) {
  writer->StartSection("data_descriptor");
  if (!info->vbi_manifest.empty()) {
    writer->StartSection("vbi_descriptor");
    write_manifest_elements(writer, info->vbi_manifest, VBI_WRAPPING_TYPE_EINFO, VBI_SAMPLE_CODING_EINFO, false);
    writer->EndSection();
  } else if (!info->anc_manifest.empty()) {
    writer->StartSection("anc_descriptor");
    write_manifest_elements(writer, info->anc_manifest, ANC_WRAPPING_TYPE_EINFO, ANC_SAMPLE_CODING_EINFO, true);
    writer->EndSection();
  } else if (info->timed_text_manifest) {
    const TimedTextManifest *manifest = info->timed_text_manifest;
    writer->StartSection("timed_text_descriptor");
    writer->WriteStringItem("profile", manifest->GetProfileDesignator());
    writer->WriteStringItem("encoding", manifest->encoding);
    if (manifest->HaveResourceId()) writer->WriteIDAUItem("resource_id", manifest->resource_id);
    if (!manifest->languages.empty()) writer->WriteStringItem("languages", manifest->GetLanguagesString());
    if (!manifest->ancillary_resources.empty()) {
      writer->StartArrayItem("ancillary_resources", manifest->ancillary_resources.size());
      for (size_t i = 0; i < manifest->ancillary_resources.size(); i++) {
        const TimedTextAncillaryResource &resource = manifest->ancillary_resources[i];
        writer->StartArrayElement("element", i);
        writer->WriteIDAUItem("resource_id", resource.resource_id);
        writer->WriteStringItem("mime_type", resource.mime_type);
        writer->WriteIntegerItem("stream_id", resource.stream_id);
        writer->EndArrayElement();
      }
      writer->EndArrayItem();
    }
    writer->EndSection();
  }
  writer->EndSection();
}

// Writes what all tracks share and then the part for the track's kind. Both pointers may be null,
// which leaves out the checksums or the CRC-32 result.
void write_track_info(ZurInfoWriter *writer, MXFReader *reader, MXFTrackReader *track_reader,
                      const vector<Checksum> *checksums, const CRC32Data *crc32_data, bool mca_detail) {
  const MXFTrackInfo *info = track_reader->GetTrackInfo();
  int64_t precharge = 0, available_precharge = 0, rollout = 0, available_rollout = 0;
  // As for the clip, the rollout is asked for at the last position, duration - 1, so the track
  // must have at least one edit unit.
  if (reader->IsComplete() && track_reader->GetDuration() > 0) {
    precharge = track_reader->GetPrecharge(0, true);
    available_precharge = track_reader->GetAvailablePrecharge(0);
    rollout = track_reader->GetRollout(track_reader->GetDuration() - 1, true);
    available_rollout = track_reader->GetAvailableRollout(track_reader->GetDuration() - 1);
  }

  writer->WriteEnumStringItem("essence_kind", ESSENCE_KIND_EINFO, info->data_def, "");
  writer->WriteStringItem("essence_type", essence_type_to_enum_string(info->essence_type));
  writer->WriteAUIDItem("ec_label", info->essence_container_label);
  writer->WriteRationalItem("edit_rate", info->edit_rate);
  writer->WriteDurationItem("duration", info->duration, info->edit_rate);
  if (info->lead_filler_offset != 0)
    writer->WritePositionItem("lead_filler_offset", info->lead_filler_offset, info->edit_rate);
  const MXFDataTrackInfo *data_info = dynamic_cast<const MXFDataTrackInfo *>(info);
  // Applies to timed text whose manifest starts later than 0; data_info is null for picture and
  // sound tracks.
  if (data_info && data_info->timed_text_manifest && data_info->timed_text_manifest->start != 0)
    writer->WritePositionItem("timed_text_offset", data_info->timed_text_manifest->start, info->edit_rate);
  if (precharge != 0) writer->WriteIntegerItem("precharge", (int16_t)precharge);
  if (available_precharge != 0) writer->WriteIntegerItem("available_precharge", available_precharge);
  if (rollout != 0) writer->WriteIntegerItem("rollout", (int16_t)rollout);
  if (available_rollout != 0) writer->WriteIntegerItem("available_rollout", available_rollout);

  if (checksums) {
    // A track can have several checksums, one per type, so each carries its type as an annotation.
    for (const Checksum &checksum : *checksums) {
      writer->StartAnnotations();
      writer->WriteStringItem("type", get_checksum_type_str(checksum.GetType()));
      writer->EndAnnotations();
      writer->WriteStringItem("checksum", checksum.GetDigestString());
    }
  }

  if (crc32_data) {
    writer->StartSection("crc32_check");
    // Errors outweigh gaps. With 100 frames read, 98 checked and no errors the result is
    // "missing"; a single error makes it "failed" whatever the counts; 100 checked without errors
    // is "passed".
    int result = CRC32_CHECK_PASSED;
    if (crc32_data->error_count != 0)
      result = CRC32_CHECK_FAILED;
    else if (crc32_data->check_count < crc32_data->total_read)
      result = CRC32_CHECK_MISSING;
    writer->WriteEnumStringItem("result", CRC32_CHECK_RESULT_EINFO, result, "");
    writer->WriteIntegerItem("error_count", crc32_data->error_count);
    writer->WriteIntegerItem("check_count", crc32_data->check_count);
    writer->WriteIntegerItem("total_read", crc32_data->total_read);
    writer->EndSection();
  }

  // SIZE_MAX marks the outermost call, which has to open the "packages" array itself.
  write_track_package_info(writer, track_reader, SIZE_MAX);

  // The class of the track info decides the section. A track info of none of these classes ends
  // with the package details.
  if (const MXFPictureTrackInfo *picture = dynamic_cast<const MXFPictureTrackInfo *>(info)) {
    write_picture_info(writer, picture, track_reader);
  } else if (const MXFSoundTrackInfo *sound = dynamic_cast<const MXFSoundTrackInfo *>(info)) {
    write_sound_info(writer, sound, reader, mca_detail);
  } else if (const MXFDataTrackInfo *data = dynamic_cast<const MXFDataTrackInfo *>(info)) {
    write_data_info(writer, data);
  }
}

// Calls itself for sequence tracks. The outer call opens an array for all segments and passes each
// one's number; a call with SIZE_MAX on a plain file track opens an array of one. Three segments
// thus give one array with the elements 0, 1 and 2.
void write_track_package_info(ZurInfoWriter *writer, MXFTrackReader *track_reader, size_t index) {
  // A sequence track names the package of each of its segments.
  MXFSequenceTrackReader *sequence_track = dynamic_cast<MXFSequenceTrackReader *>(track_reader);
  if (sequence_track) {
    writer->StartArrayItem("packages", sequence_track->GetNumSegments());
    for (size_t i = 0; i < sequence_track->GetNumSegments(); i++)
      write_track_package_info(writer, sequence_track->GetSegment(i), i);
    writer->EndArrayItem();
    return;
  }

  MXFFileTrackReader *file_track = dynamic_cast<MXFFileTrackReader *>(track_reader);
  // A track that is not a sequence has to be a file track, because the URI below is taken from its
  // file reader.
  KIV_ASSERT(file_track);
  const MXFTrackInfo *info = track_reader->GetTrackInfo();

  // The same condition must guard the closing call at the end, so that a segment does not close
  // the array of its sequence.
  if (index == SIZE_MAX) writer->StartArrayItem("packages", 1);
  writer->StartArrayElement("package", index == SIZE_MAX ? 0 : index);

  writer->StartSection("material");
  writer->WriteUMIDItem("package_uid", info->material_package_uid);
  writer->WriteIntegerItem("track_id", info->material_track_id);
  writer->WriteIntegerItem("track_number", info->material_track_number);
  writer->EndSection();

  writer->StartSection("file_source");
  writer->WriteUMIDItem("package_uid", info->file_package_uid);
  writer->WriteIntegerItem("track_id", info->file_track_id);
  writer->WriteIntegerItem("track_number", info->file_track_number, true);
  // Same fixed text as in write_file_info, to keep the report independent of the file's location.
  if (KIV_REGRESSION_TEST) {
    writer->WriteStringItem("file_uri", "regtest_file_uri");
  } else {
    MXFFileReader *file_reader = file_track->GetFileReader();
    writer->WriteStringItem("file_uri",
                            file_reader->GetFileIndex()->GetAbsoluteURI(file_reader->GetFileId()).ToString());
  }
  writer->EndSection();

  writer->EndArrayElement();
  if (index == SIZE_MAX) writer->EndArrayItem();
}

// Common to channels, groups and groups of groups. The caller opens the element and may add items
// of its own after these.
void write_mca_label_info(ZurInfoWriter *writer, klvobj::MCALabelSubDescriptor *label) {
  writer->WriteIDAUItem("link_id", label->getMCALinkID());
  writer->WriteAUIDItem("dict_id", label->getMCALabelDictionaryID());
  writer->WriteStringItem("tag_symbol", label->getMCATagSymbol());
  if (label->haveMCATagName()) writer->WriteStringItem("tag_name", label->getMCATagName());
  if (label->haveRFC5646SpokenLanguage()) writer->WriteStringItem("language", label->getRFC5646SpokenLanguage());
}

// Without text objects the array is left out entirely.
void write_text_objects(ZurInfoWriter *writer, MXFReader *reader) {
  size_t count = reader->GetNumTextObjects();
  if (count == 0) return;
  writer->StartArrayItem("text_objects", count);
  for (size_t i = 0; i < count; i++) {
    MXFTextObject *text_object = reader->GetTextObject(i);
    writer->StartArrayElement("text_object", i);
    writer->WriteAUIDItem("scheme_id", text_object->GetSchemeId());
    writer->WriteStringItem("mime_type", text_object->GetMimeType());
    writer->WriteStringItem("lang_code", text_object->GetLanguageCode());
    writer->WriteStringItem("description", text_object->GetTextDataDescription());
    // An encoding other than these two writes no item, so a reader of the report has to cope with
    // its absence.
    if (text_object->GetEncoding() == UTF16_TEXT_ENCODING)
      writer->WriteStringItem("encoding", "UTF16");
    else if (text_object->GetEncoding() == UTF8_TEXT_ENCODING)
      writer->WriteStringItem("encoding", "UTF8");
    writer->WriteBoolItem("generic_stream", text_object->IsInGenericStream());
    writer->WriteUMIDItem("package_uid", text_object->GetPackageUID());
    writer->WriteIntegerItem("track_id", text_object->GetTrackId());
    writer->WriteIntegerItem("component_index", text_object->GetComponentIndex());
    writer->EndArrayElement();
  }
  writer->EndArrayItem();
}

// Writes just the messages; the caller opens the array with their count and closes it. The item
// name is the level, so level 2 is written as "warning".
void write_log_messages(ZurInfoWriter *writer) {
  static const char *LEVEL_NAMES[] = {"debug", "info", "warning", "error"};
  ZurTextInfoWriter *text = text_writer(writer);
  if (text) text->PushItemValueIndent(8);
  for (const LogMessage &message : LOG_DATA.messages) {
    // The source is an annotation, so it goes out before its message, and is skipped when empty.
    if (!message.source.empty()) {
      writer->StartAnnotations();
      writer->WriteStringItem("source", message.source);
      writer->EndAnnotations();
    }
    // The range test guards the array access; a level outside 0 to 3 is shown as "debug".
    const char *level_name = (message.level >= 0 && message.level <= 3) ? LEVEL_NAMES[message.level] : "debug";
    writer->WriteStringItem(level_name, message.message);
  }
  if (text) text->PopItemValueIndent();
}
