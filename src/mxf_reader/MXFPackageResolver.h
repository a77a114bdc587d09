#ifndef KIV_MXF_PACKAGE_RESOLVER_H_
#define KIV_MXF_PACKAGE_RESOLVER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mxf/mxf_types.h"
#include "objects/ValueOperators.h"
#include "src/common/FileIdentity.h"

namespace klvobj {
class GenericPackage;
class GenericTrack;
class Locator;
class SourceClip;
}  // namespace klvobj

namespace kiv {

class MXFFileFactory;
class MXFFileReader;

// A source clip resolved to a package track of some file reader.
class ResolvedPackage {
 public:
  ResolvedPackage()
      : package(nullptr),
        track(nullptr),
        track_id(0),
        file_reader(nullptr),
        is_file_source_package(false),
        essence_is_external(false) {}

  klvobj::GenericPackage *package;
  klvobj::GenericTrack *track;
  uint32_t track_id;
  MXFFileReader *file_reader;
  // a source package whose descriptor is a file descriptor
  bool is_file_source_package;
  // a file source package whose essence is not in its own file
  bool essence_is_external;
};

// Keeps the packages of every file read and resolves source clips to them.
class MXFPackageResolver {
 public:
  virtual ~MXFPackageResolver() {}

  virtual void SetFileFactory(MXFFileFactory *file_factory, bool take_ownership) = 0;
  // Throws KIVException when a package identifier is used by packages of different kinds.
  virtual void ExtractPackages(MXFFileReader *file_reader) = 0;
  virtual std::vector<ResolvedPackage> ResolveSourceClip(klvobj::SourceClip *source_clip) = 0;
  virtual std::vector<ResolvedPackage> ResolveSourceClip(klvobj::SourceClip *source_clip,
                                                         std::vector<klvobj::Locator *> &locators) = 0;
  virtual std::vector<ResolvedPackage> GetResolvedPackages() = 0;
};

// Resolves clips to the packages of the files whose packages were extracted, opening the files
// that the network locators of external essence name as further readers, which it owns.
class DefaultMXFPackageResolver : public MXFPackageResolver {
 public:
  DefaultMXFPackageResolver();
  ~DefaultMXFPackageResolver() override;

  // External files are opened at most this many files deep below the first file.
  static constexpr size_t MAX_OPEN_DEPTH = 8;

  // The files whose opening led to this resolver's top reader; a locator naming one of them is
  // skipped, so that files naming each other are not opened without end.
  void SetOpenChain(const std::vector<FileIdentity> &files) { mOpenChain = files; }

  void SetFileFactory(MXFFileFactory *file_factory, bool take_ownership) override;
  void ExtractPackages(MXFFileReader *file_reader) override;
  std::vector<ResolvedPackage> ResolveSourceClip(klvobj::SourceClip *source_clip) override;
  std::vector<ResolvedPackage> ResolveSourceClip(klvobj::SourceClip *source_clip,
                                                 std::vector<klvobj::Locator *> &locators) override;
  std::vector<ResolvedPackage> GetResolvedPackages() override { return mResolvedPackages; }

 private:
  void OpenExternalReader(const std::string &url_string);

  MXFFileFactory *mFileFactory;
  bool mOwnFileFactory;
  MXFFileReader *mFileReader;
  std::vector<ResolvedPackage> mResolvedPackages;
  // positions in mResolvedPackages by package UID, in recording order, so that resolving a
  // clip is a look-up
  std::multimap<mxfUMID, size_t> mPackagesByUID;
  std::map<mxfUMID, mxfUL> mPackageKinds;
  // the first track of each TrackID, per package
  std::map<klvobj::GenericPackage *, std::map<uint32_t, klvobj::GenericTrack *>> mTracksById;
  std::vector<MXFFileReader *> mExternalReaders;
  std::vector<FileIdentity> mExternalReaderFiles;
  std::vector<FileIdentity> mOpenChain;
};

}  // namespace kiv

#endif
