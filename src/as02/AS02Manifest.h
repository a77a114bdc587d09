#ifndef KIV_AS02_AS02_MANIFEST_H_
#define KIV_AS02_AS02_MANIFEST_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/as02/AS02MICType.h"

namespace kiv {

class AS02Bundle;
class XMLWriter;

enum FileRole : int {
#define KIV_AS02_FILE_ROLE(enumerator, name) enumerator,
#include "src/as02/as02_file_roles.def"
};

// The names written for roles, check types and scopes; an assertion failure outside the tables.
std::string get_file_role_name(FileRole role);
std::string get_mic_type_name(MICType type);
std::string get_mic_scope_name(MICScope scope);

// One file of a bundle manifest: identifier, role, size, relative path and media integrity check.
// Entries order by registration.
class AS02ManifestFile {
 public:
  AS02ManifestFile();
  AS02ManifestFile(size_t id, const std::string &path, FileRole role);

  bool operator<(const AS02ManifestFile &right) const { return mId < right.mId; }

  // "urn:uuid:", "urn:smpte:ul:" or "urn:smpte:umid:" identifiers (checked); a UMID whose
  // material number is a UUID is stored as that UUID.
  void SetId(const std::string &id);
  void SetId(mxfUUID uuid);
  void SetId(mxfUMID umid);

  void SetSize(uint64_t size) { mSize = size; }
  void SetMIC(MICType type, MICScope scope, const std::string &value);
  void SetMICType(MICType type);
  void SetMICScope(MICScope scope);
  void SetMIC(const std::string &value);
  void AppendAnnotation(const std::string &annotation) { mAnnotations.push_back(annotation); }

  // Size and, where the settings ask for one, the whole-file MD5, from the file on disk; a file
  // that cannot be read gives a warning and keeps its values.
  void CompleteInfo(AS02Bundle *bundle, MICType default_type, MICScope default_scope);
  void Write(XMLWriter *xml_writer) const;

  size_t GetOrderId() const { return mId; }
  const std::string &GetFileId() const { return mFileId; }
  FileRole GetRole() const { return mRole; }
  uint64_t GetSize() const { return mSize; }
  const std::string &GetPath() const { return mPath; }
  const std::string &GetMICValue() const { return mMICValue; }
  MICType GetMICType() const { return mMICType; }
  bool IsMICTypeSet() const { return mMICTypeSet; }
  MICScope GetMICScope() const { return mMICScope; }
  bool IsMICScopeSet() const { return mMICScopeSet; }

 private:
  size_t mId;
  std::string mFileId;
  FileRole mRole;
  uint64_t mSize;
  std::string mPath;
  std::string mMICValue;
  MICType mMICType;
  bool mMICTypeSet;
  MICScope mMICScope;
  bool mMICScopeSet;
  std::vector<std::string> mAnnotations;
};

// The bundle's "manifest.xml". Files are registered while the bundle is built; Write completes
// copies of the entries from the files on disk and writes the document. Failures throw
// KIVException.
class AS02Manifest {
 public:
  // The manifest namespace of AMWA AS-02 version 1.0.
  static constexpr char AS02_V10_NAMESPACE[] = "http://www.amwa.tv/as-02/1.0/manifest";

 public:
  AS02Manifest();

  void SetBundleName(const std::string &name) { mBundleName = name; }
  // A "urn:uuid:" identifier (checked).
  void SetBundleId(const std::string &uuid_str);
  void SetBundleId(mxfUUID uuid);
  void SetCreator(const std::string &creator) { mCreator = creator; }
  void AppendAnnotation(const std::string &annotation) { mAnnotations.push_back(annotation); }
  void SetDefaultMICType(MICType type) { mDefaultMICType = type; }
  void SetDefaultMICScope(MICScope scope) { mDefaultMICScope = scope; }

  // The entry of the path, made on first registration (with every parent folder after it); a
  // later registration of the path returns the entry unchanged. Valid for the manifest's life.
  AS02ManifestFile *RegisterFile(const std::string &path, FileRole role);

  void Write(AS02Bundle *bundle, const std::string &filename) const;

  const std::string &GetBundleName() const { return mBundleName; }
  const std::string &GetBundleId() const { return mBundleId; }
  const std::string &GetCreator() const { return mCreator; }
  MICType GetDefaultMICType() const { return mDefaultMICType; }
  MICScope GetDefaultMICScope() const { return mDefaultMICScope; }

 private:
  std::string mBundleName;
  std::string mBundleId;
  std::string mCreator;
  std::vector<std::string> mAnnotations;
  MICType mDefaultMICType;
  MICScope mDefaultMICScope;
  std::map<std::string, AS02ManifestFile> mFiles;
};

}  // namespace kiv

#endif
