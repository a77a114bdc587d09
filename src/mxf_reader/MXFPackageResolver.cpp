#include "src/mxf_reader/MXFPackageResolver.h"

#include "objects/AvidHeaderMetadata.h"
#include "objects/metadata/SetClasses.h"
#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/mxf_helper/MXFFileFactory.h"
#include "src/mxf_reader/MXFFileReader.h"

using namespace kiv;

DefaultMXFPackageResolver::DefaultMXFPackageResolver()
    : mFileFactory(new DefaultMXFFileFactory()), mOwnFileFactory(true), mFileReader(nullptr) {}

DefaultMXFPackageResolver::~DefaultMXFPackageResolver() {
  if (mOwnFileFactory) delete mFileFactory;
}

void DefaultMXFPackageResolver::SetFileFactory(MXFFileFactory *file_factory, bool take_ownership) {
  if (mOwnFileFactory && file_factory != mFileFactory) delete mFileFactory;
  mFileFactory = file_factory;
  mOwnFileFactory = take_ownership;
}

void DefaultMXFPackageResolver::ExtractPackages(MXFFileReader *file_reader) {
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
    if (kind != mPackageKinds.end() && kind->second != *package->getKey())
      KIV_THROW("Different package types are using the same identifier '%s'", get_umid_string(package_uid).c_str());

    ResolvedPackage resolved_package;
    resolved_package.package = package;
    resolved_package.file_reader = file_reader;
    klvobj::SourcePackage *source_package = dynamic_cast<klvobj::SourcePackage *>(package);
    if (source_package && dynamic_cast<klvobj::FileDescriptor *>(source_package->getDescriptorLight())) {
      resolved_package.is_file_source_package = true;
      auto body_sid = body_sids.find(package_uid);
      resolved_package.essence_is_external = (body_sid == body_sids.end() || body_sid->second == 0);
    }
    std::map<uint32_t, klvobj::GenericTrack *> &tracks_by_id = mTracksById[package];
    for (klvobj::GenericTrack *track : package->getTracks()) {
      if (track->haveTrackID()) tracks_by_id.insert(std::make_pair(track->getTrackID(), track));
    }
    mResolvedPackages.push_back(resolved_package);
    mPackagesByUID.insert(std::make_pair(package_uid, mResolvedPackages.size() - 1));
    mPackageKinds[package_uid] = *package->getKey();
  }
}

std::vector<ResolvedPackage> DefaultMXFPackageResolver::ResolveSourceClip(klvobj::SourceClip *source_clip) {
  std::vector<ResolvedPackage> result;
  mxfUMID package_uid = source_clip->getSourcePackageID();
  uint32_t track_id = source_clip->getSourceTrackID();
  auto range = mPackagesByUID.equal_range(package_uid);
  for (auto iter = range.first; iter != range.second; ++iter) {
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
                                                                          std::vector<klvobj::Locator *> &) {
  return ResolveSourceClip(source_clip);
}
