/*
 * Records the packages of each file handed to it and answers source clips from those records by
 * package UID and track id. When the matches only point at essence held elsewhere, the clip's
 * network locators are followed: each accepted file is opened by a new reader, its packages join
 * the same records and the look-up is repeated. Every such reader gets a resolver of its own that
 * carries the chain of files being opened, which ends recursion between files that name each
 * other. ExtractPackages has to run for the top file before locators can be followed.
 */
#include "src/mxf_reader/MXFPackageResolver.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "objects/AvidHeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/URI.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace kiv;

namespace {

// A local file by its name, so that two spellings of one file ("a.mxf", ".//a.mxf", a link) are one.
FileIdentity file_identity_of(const URI &uri) {
  return FileIdentity(uri.IsAbsFile() ? uri.ToFilename() : uri.ToString());
}

}  // namespace

DefaultMXFPackageResolver::DefaultMXFPackageResolver()
    : mFileFactory(new DefaultMXFFileFactory()), mOwnFileFactory(true), mFileReader(nullptr) {}

DefaultMXFPackageResolver::~DefaultMXFPackageResolver() {
  // The external readers were given the file factory as a borrowed pointer, so they go before it
  // does.
  for (MXFFileReader *external_reader : mExternalReaders) delete external_reader;
  if (mOwnFileFactory) delete mFileFactory;
}

void DefaultMXFPackageResolver::SetFileFactory(MXFFileFactory *file_factory, bool take_ownership) {
  // Setting the factory already in use must not delete it; then just the ownership flag changes.
  if (mOwnFileFactory && file_factory != mFileFactory) delete mFileFactory;
  mFileFactory = file_factory;
  mOwnFileFactory = take_ownership;
}

void DefaultMXFPackageResolver::ExtractPackages(MXFFileReader *file_reader) {
  // The first file extracted stays the base for relative locators; later calls, made for external
  // readers, leave it alone.
  if (!mFileReader) mFileReader = file_reader;

  klvobj::ContentStorage *content_storage = file_reader->GetHeaderMetadata()->getPreface()->getContentStorage();
  std::vector<klvobj::GenericPackage *> packages = content_storage->getPackages();

  // the BodySID of the first essence container data set of each linked package
  std::map<mxfUMID, uint32_t> body_sids;
  if (content_storage->haveEssenceContainerData()) {
    for (klvobj::EssenceContainerData *ecd : content_storage->getEssenceContainerData())
      body_sids.insert(std::make_pair(ecd->getLinkedPackageUID(), ecd->getBodySID()));
  }

  for (klvobj::GenericPackage *package : packages) {
    mxfUMID package_uid = package->getPackageUID();
    auto kind = mPackageKinds.find(package_uid);
    // One UID may recur with the same kind, as when two files carry the same package; both copies
    // are then recorded and a clip can resolve to either.
    if (kind != mPackageKinds.end() && kind->second != *package->getKey())
      KIV_THROW("Different package types are using the same identifier '%s'", get_umid_string(package_uid).c_str());

    ResolvedPackage resolved_package;
    resolved_package.package = package;
    resolved_package.file_reader = file_reader;
    klvobj::SourcePackage *source_package = dynamic_cast<klvobj::SourcePackage *>(package);
    if (source_package && dynamic_cast<klvobj::FileDescriptor *>(source_package->getDescriptorLight())) {
      resolved_package.is_file_source_package = true;
      auto body_sid = body_sids.find(package_uid);
      // External means no container data set links to the package, or the first one that does has
      // BodySID 0. A package linked with BodySID 1 therefore counts as held in this file.
      resolved_package.essence_is_external = (body_sid == body_sids.end() || body_sid->second == 0);
    }
    // The entry is made even for a package without tracks, so the look-up in ResolveSourceClip
    // finds one for every recorded package.
    std::map<uint32_t, klvobj::GenericTrack *> &tracks_by_id = mTracksById[package];
    for (klvobj::GenericTrack *track : package->getTracks()) {
      if (track->haveTrackID()) tracks_by_id.insert(std::make_pair(track->getTrackID(), track));
    }
    mResolvedPackages.push_back(resolved_package);
    // An index is stored because the vector may move its elements as it grows, which would leave
    // pointers dangling.
    mPackagesByUID.insert(std::make_pair(package_uid, mResolvedPackages.size() - 1));
    mPackageKinds[package_uid] = *package->getKey();
  }
}

// A package with the right UID but without the track id is left out. The result is empty when
// nothing matches, and otherwise follows the order in which the packages were recorded.
std::vector<ResolvedPackage> DefaultMXFPackageResolver::ResolveSourceClip(klvobj::SourceClip *source_clip) {
  std::vector<ResolvedPackage> result;
  mxfUMID package_uid = source_clip->getSourcePackageID();
  uint32_t track_id = source_clip->getSourceTrackID();
  auto range = mPackagesByUID.equal_range(package_uid);
  for (auto iter = range.first; iter != range.second; ++iter) {
    // A copy is filled in, so the recorded entry keeps its null track and can serve clips that
    // refer to other tracks.
    ResolvedPackage resolved_package = mResolvedPackages[iter->second];
    const std::map<uint32_t, klvobj::GenericTrack *> &tracks_by_id = mTracksById[resolved_package.package];
    auto track = tracks_by_id.find(track_id);
    if (track == tracks_by_id.end()) continue;
    resolved_package.track = track->second;
    resolved_package.track_id = track_id;
    result.push_back(resolved_package);
  }
  return result;
}

std::vector<ResolvedPackage> DefaultMXFPackageResolver::ResolveSourceClip(klvobj::SourceClip *source_clip,
                                                                          std::vector<klvobj::Locator *> &locators) {
  std::vector<ResolvedPackage> resolved_packages = ResolveSourceClip(source_clip);
  for (const ResolvedPackage &resolved_package : resolved_packages) {
    // One match that is not an external file source package is enough to leave the locators
    // unopened. With no match at all the loop is skipped and the locators are tried.
    if (!resolved_package.is_file_source_package || !resolved_package.essence_is_external) return resolved_packages;
  }
  // Relative locators need the top file, known once its packages were extracted.
  if (!mFileReader) return resolved_packages;

  for (klvobj::Locator *locator : locators) {
    klvobj::NetworkLocator *network_locator = dynamic_cast<klvobj::NetworkLocator *>(locator);
    if (network_locator) OpenExternalReader(network_locator->getURLString());
  }
  // The earlier matches come back too: if one external package matched and a locator opened the
  // file with its essence, the result holds the external entry first and the new one after it.
  return ResolveSourceClip(source_clip);
}

void DefaultMXFPackageResolver::OpenExternalReader(const std::string &url_string) {
  const char *url = url_string.c_str();
  URI uri;
  if (!uri.Parse(url_string)) {
    log_warn("Failed to parse network locator URL string '%s'\n", url);
    // A string with the file scheme is clearly meant as a URL, so it is not tried again as a plain
    // path.
    if (strncasecmp(url, "file://", 7) == 0) return;
    log_warn("Assuming network locator URL string '%s' is a file path\n", url);
    if (!uri.ParseFilename(url_string)) {
      log_warn("Failed to parse network locator URL string '%s' as a file path\n", url);
      return;
    }
  }
  if (!uri.IsAbsFile() && !uri.IsRelative()) {
    log_warn("Skipping network locator URL string '%s' that is not a relative URI or 'file://' URL\n", url);
    return;
  }

  // Relative names are next to the top file, whatever the current directory.
  URI top_uri = mFileReader->GetFileIndex()->GetAbsoluteURI(mFileReader->GetFileId());
  // This follows the scheme check, which needs to see whether the locator was relative as written.
  if (uri.IsRelative()) uri.MakeAbsolute(top_uri);
  std::string abs_uri = uri.ToString();
  // The files are compared, not their spellings: each level of a locator such as ".//self.mxf"
  // resolves to a longer name of the same file.
  FileIdentity file_id = file_identity_of(uri);
  FileIdentity top_file_id = file_identity_of(top_uri);
  auto is_same_file = [&file_id](const FileIdentity &other) { return file_id.IsSameFile(other); };
  // The packages of such a file are already recorded, so the repeated look-up finds them without a
  // second reader. Files that failed to open are not in this list and are tried again when named
  // again.
  if (std::any_of(mExternalReaderFiles.begin(), mExternalReaderFiles.end(), is_same_file)) return;
  if (is_same_file(top_file_id) || std::any_of(mOpenChain.begin(), mOpenChain.end(), is_same_file)) {
    log_warn("Skipping network locator URL string '%s' that names a file being opened\n", url);
    return;
  }
  // The chain is empty in the first resolver and one longer in each nested one. A resolver with 7
  // files in its chain may still open an eighth level; one with 8 opens nothing.
  if (mOpenChain.size() >= MAX_OPEN_DEPTH) {
    log_warn("Skipping network locator URL string '%s' that names a file nested more than %u files deep\n", url,
             (unsigned)MAX_OPEN_DEPTH);
    return;
  }

  std::string filename = uri.IsAbsFile() ? uri.ToFilename() : abs_uri;
  // A locator comes from the file: a FIFO or device would block the open, a directory fail it.
  struct stat file_stat;
  // A name that stat cannot examine passes this test and is left for the open to accept or refuse.
  if (uri.IsAbsFile() && stat(filename.c_str(), &file_stat) == 0 && !S_ISREG(file_stat.st_mode)) {
    log_warn("Skipping network locator URL string '%s' that does not name a regular file\n", url);
    return;
  }

  std::unique_ptr<MXFFileReader> external_reader(new MXFFileReader());
  std::unique_ptr<DefaultMXFPackageResolver> resolver(new DefaultMXFPackageResolver());
  std::vector<FileIdentity> chain = mOpenChain;
  chain.push_back(top_file_id);
  // The chain and the factory must be in place before Open, since opening the file may itself
  // resolve clips and follow locators.
  resolver->SetOpenChain(chain);
  // The nested resolver only borrows the factory; its destructor would otherwise delete the one
  // still used here.
  resolver->SetFileFactory(mFileFactory, false);
  external_reader->SetPackageResolver(resolver.release(), true);
  external_reader->SetFileFactory(mFileFactory, false);
  if (external_reader->Open(filename, 0) != MXFFileReader::MXF_RESULT_SUCCESS) {
    log_warn("Failed to open external MXF file '%s'\n", url);
    return;
  }
  // The list takes the pointer before the unique_ptr lets go, so the reader is not leaked if
  // push_back throws.
  mExternalReaders.push_back(external_reader.get());
  MXFFileReader *reader = external_reader.release();
  mExternalReaderFiles.push_back(file_id);
  // The reader is already owned by the list, so a throw for conflicting package kinds still leaves
  // it to the destructor.
  ExtractPackages(reader);
}
