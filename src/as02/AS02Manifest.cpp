/*
 * Keeps the list of a bundle's files and writes it out as an XML manifest. Registration stores
 * entries by path, and their settings can be changed through the returned pointers until the
 * manifest is written. Write then copies the entries, restores registration order, fills in sizes
 * and checksums from disk and emits one File element per entry. The listed files should therefore
 * have their final content before Write is called.
 */
#include "src/as02/AS02Manifest.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "mxf/mxf_labels_and_keys.h"
#include "src/as02/AS02Bundle.h"
#include "src/common/Checksum.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/common/XMLWriter.h"

namespace kiv {

namespace {

// Indexed directly by the role value. The enumeration is generated from the same list, so a role
// added there extends both in step.
const char *const FILE_ROLE_NAME_MAP[] = {
#define KIV_AS02_FILE_ROLE(enumerator, name) name,
#include "src/as02/as02_file_roles.def"
};

struct MICTypeName {
  MICType type;
  const char *name;
};

// Searched by value, so the order of the rows does not matter.
const MICTypeName MIC_TYPE_NAME_MAP[] = {
#define KIV_AS02_MIC_TYPE_NAME(type, name) {type, name},
#include "src/as02/as02_mic_names.def"
};

struct MICScopeName {
  MICScope scope;
  const char *name;
};

const MICScopeName MIC_SCOPE_NAME_MAP[] = {
#define KIV_AS02_MIC_SCOPE_NAME(scope, name) {scope, name},
#include "src/as02/as02_mic_names.def"
};

// A string shorter than the prefix compares unequal and gives false.
bool starts_with(const std::string &str, const char *prefix) { return str.compare(0, strlen(prefix), prefix) == 0; }

}  // namespace

std::string get_file_role_name(FileRole role) {
  if (role >= 0 && (size_t)role < KIV_ARRAY_SIZE(FILE_ROLE_NAME_MAP)) return FILE_ROLE_NAME_MAP[role];
  KIV_ASSERT(false);
}

std::string get_mic_type_name(MICType type) {
  for (const MICTypeName &row : MIC_TYPE_NAME_MAP) {
    if (row.type == type) return row.name;
  }
  KIV_ASSERT(false);
}

std::string get_mic_scope_name(MICScope scope) {
  for (const MICScopeName &row : MIC_SCOPE_NAME_MAP) {
    if (row.scope == scope) return row.name;
  }
  KIV_ASSERT(false);
}

AS02ManifestFile::AS02ManifestFile() : AS02ManifestFile(0, "", FILE_ROLE) {}

// The check type and scope given here are only starting values: while their flags are false,
// CompleteInfo uses the manifest's defaults instead. The random identifier stands until SetId
// replaces it.
AS02ManifestFile::AS02ManifestFile(size_t id, const std::string &path, FileRole role)
    : mId(id),
      mFileId(get_xml_uuid_str(generate_uuid())),
      mRole(role),
      mSize(0),
      mPath(path),
      mMICType(MD5_MIC_TYPE),
      mMICTypeSet(false),
      mMICScope(ESSENCE_ONLY_MIC_SCOPE),
      mMICScopeSet(false) {}

void AS02ManifestFile::SetId(const std::string &id) {
  KIV_CHECK(id.find("urn:uuid:") == 0 || id.find("urn:smpte:ul:") == 0 || id.find("urn:smpte:umid:") == 0);

  mxfUMID umid;
  // A UMID has 32 bytes: a 16-byte prefix, then the material number. When the prefix marks a
  // UUID-based UMID, bytes 16 to 31 are stored in "urn:uuid:" form. Any other accepted identifier,
  // including a UMID that does not parse, is kept as given.
  if (starts_with(id, "urn:smpte:umid:") && parse_xml_umid_str(id, &umid) &&
      memcmp(&umid, &g_UUIDBasedUMIDPrefix_label, 16) == 0) {
    mxfUUID uuid;
    memcpy(&uuid, (const uint8_t *)&umid + 16, 16);
    mFileId = get_xml_uuid_str(uuid);
  } else {
    mFileId = id;
  }
}

void AS02ManifestFile::SetId(mxfUUID uuid) { SetId(get_xml_uuid_str(uuid)); }

// Going through the string form gives a binary UMID the same conversion to a UUID as a textual
// one.
void AS02ManifestFile::SetId(mxfUMID umid) { SetId(get_xml_umid_str(umid)); }

void AS02ManifestFile::SetMIC(MICType type, MICScope scope, const std::string &value) {
  mMICValue = value;
  SetMICType(type);
  SetMICScope(scope);
}

void AS02ManifestFile::SetMICType(MICType type) {
  mMICType = type;
  mMICTypeSet = true;
}

void AS02ManifestFile::SetMICScope(MICScope scope) {
  mMICScope = scope;
  mMICScopeSet = true;
}

// Marks the current type and scope as chosen without changing them, so the manifest's defaults no
// longer apply to this entry.
void AS02ManifestFile::SetMIC(const std::string &value) {
  mMICValue = value;
  mMICTypeSet = true;
  mMICScopeSet = true;
}

void AS02ManifestFile::CompleteInfo(AS02Bundle *bundle, MICType default_type, MICScope default_scope) {
  // The manifest is open for writing at this point, so neither its size nor its checksum could be
  // final.
  if (mRole == MANIFEST_ROLE) return;

  std::string filepath = bundle->CompleteFilepath(mPath);
  if (mRole != FOLDER_ROLE) {
    // Only I/O errors are turned into a warning; other exceptions reach the caller of Write.
    try {
      mSize = (uint64_t)get_file_size(filepath);
    } catch (const KIVIOException &ex) {
      log_warn("Failed to stat '%s' for size: %s\n", filepath.c_str(), ex.GetStrError().c_str());
    }
  }

  MICType type = mMICTypeSet ? mMICType : default_type;
  MICScope scope = mMICScopeSet ? mMICScope : default_scope;
  // A value set beforehand is never recomputed. With the initial defaults nothing is computed
  // either, since their scope is essence only; an entry without settings of its own gets a digest
  // once the default scope is the entire file and the default type is still MD5. Folders have no
  // content to digest.
  if (mMICValue.empty() && scope == ENTIRE_FILE_MIC_SCOPE && mRole != FOLDER_ROLE && type == MD5_MIC_TYPE) {
    std::string digest = Checksum::CalcFileChecksum(filepath, MD5_CHECKSUM);
    if (digest.empty())
      log_warn("Failed to calc MD5 for '%s'\n", filepath.c_str());
    else
      SetMIC(MD5_MIC_TYPE, ENTIRE_FILE_MIC_SCOPE, digest);
  }
}

void AS02ManifestFile::Write(XMLWriter *xml_writer) const {
  const char *ns = AS02Manifest::AS02_V10_NAMESPACE;
  xml_writer->WriteElementStart(ns, "File");
  xml_writer->WriteElement(ns, "FileID", mFileId);
  xml_writer->WriteElement(ns, "Role", get_file_role_name(mRole));
  xml_writer->WriteElement(ns, "Size", get_xml_uint64_str(mSize));
  xml_writer->WriteElement(ns, "Path", mPath);
  // Without a value the whole element is left out, even if a type or scope was set.
  if (!mMICValue.empty()) {
    xml_writer->WriteElementStart(ns, "MIC");
    xml_writer->WriteAttribute("", "type", get_mic_type_name(mMICType));
    xml_writer->WriteAttribute("", "scope", get_mic_scope_name(mMICScope));
    xml_writer->WriteElementContent(mMICValue);
    xml_writer->WriteElementEnd();
  }
  for (const std::string &annotation : mAnnotations) xml_writer->WriteElement(ns, "AnnotationText", annotation);
  xml_writer->WriteElementEnd();
}

AS02Manifest::AS02Manifest() : mDefaultMICType(MD5_MIC_TYPE), mDefaultMICScope(ESSENCE_ONLY_MIC_SCOPE) {}

void AS02Manifest::SetBundleId(const std::string &uuid_str) {
  KIV_CHECK(uuid_str.find("urn:uuid:") == 0);
  mBundleId = uuid_str;
}

void AS02Manifest::SetBundleId(mxfUUID uuid) { SetBundleId(get_xml_uuid_str(uuid)); }

AS02ManifestFile *AS02Manifest::RegisterFile(const std::string &path, FileRole role) {
  std::map<std::string, AS02ManifestFile>::iterator existing = mFiles.find(path);
  if (existing != mFiles.end()) return &existing->second;

  // The identifier is the map size before insertion, so it counts up from 0 in registration order.
  // Map nodes do not move, so the pointer survives the folder insertions below and later
  // registrations.
  AS02ManifestFile *file = &mFiles.emplace(path, AS02ManifestFile(mFiles.size(), path, role)).first->second;
  std::string folder = strip_name(path);
  // Registering "media/a.mxf" first gives it 0 and then adds "media" as 1; the recursion ends at a
  // path without a folder part or at one already listed.
  if (!folder.empty()) RegisterFile(folder, FOLDER_ROLE);
  return file;
}

void AS02Manifest::Write(AS02Bundle *bundle, const std::string &filename) const {
  std::unique_ptr<XMLWriter> xml_writer(XMLWriter::Open(filename));
  KIV_CHECK(xml_writer);

  // The map is ordered by path, so the entries are copied and sorted back into registration order.
  // Working on copies also leaves the stored entries without the sizes and digests found here, and
  // a later Write reads them from disk again.
  std::vector<AS02ManifestFile> files;
  files.reserve(mFiles.size());
  for (const std::map<std::string, AS02ManifestFile>::value_type &entry : mFiles) files.push_back(entry.second);
  std::sort(files.begin(), files.end());
  for (AS02ManifestFile &file : files) file.CompleteInfo(bundle, mDefaultMICType, mDefaultMICScope);

  mxfTimestamp creation_date = generate_timestamp_now();

  xml_writer->WriteDocumentStart();
  xml_writer->WriteElementStart(AS02_V10_NAMESPACE, "Manifest");
  xml_writer->DeclareNamespace(AS02_V10_NAMESPACE, "");
  xml_writer->WriteElement(AS02_V10_NAMESPACE, "BundleName", mBundleName);
  xml_writer->WriteElement(AS02_V10_NAMESPACE, "BundleID", mBundleId);
  xml_writer->WriteElement(AS02_V10_NAMESPACE, "Creator", mCreator);
  xml_writer->WriteElement(AS02_V10_NAMESPACE, "CreationDate", get_xml_timestamp_str(creation_date));
  for (const std::string &annotation : mAnnotations)
    xml_writer->WriteElement(AS02_V10_NAMESPACE, "AnnotationText", annotation);
  xml_writer->WriteElementStart(AS02_V10_NAMESPACE, "FileList");
  for (const AS02ManifestFile &file : files) file.Write(xml_writer.get());
  xml_writer->WriteElementEnd();
  xml_writer->WriteElementEnd();
  xml_writer->WriteDocumentEnd();
}

}  // namespace kiv
