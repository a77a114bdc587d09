/*
 * Searches the content storage's packages by UMID or by class, and reads DMSchemes leniently on
 * request. The searches go through getContentStorage(), which throws when its reference is absent
 * or dangling, so null or an empty vector means only that no package matched.
 */
#include "mxf/mxf_logging.h"
#include "mxf/mxf_utils.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

GenericPackage *Preface::findPackage(mxfUMID packageUID) const {
  for (GenericPackage *package : getContentStorage()->getPackages()) {
    mxfUMID uid = package->getPackageUID();
    if (mxf_equals_umid(&uid, &packageUID)) return package;
  }
  return 0;
}

MaterialPackage *Preface::findMaterialPackage() const {
  for (GenericPackage *package : getContentStorage()->getPackages()) {
    MaterialPackage *materialPackage = dynamic_cast<MaterialPackage *>(package);
    if (materialPackage) return materialPackage;
  }
  return 0;
}

// Physical source packages (tape, import) have descriptors outside the file descriptor class.
std::vector<SourcePackage *> Preface::findFileSourcePackages() const {
  std::vector<SourcePackage *> result;
  for (GenericPackage *package : getContentStorage()->getPackages()) {
    SourcePackage *sourcePackage = dynamic_cast<SourcePackage *>(package);
    // The light getter gives null for a descriptor that does not resolve, so such a package is
    // left out instead of ending the search.
    if (sourcePackage && sourcePackage->haveDescriptor() &&
        dynamic_cast<FileDescriptor *>(sourcePackage->getDescriptorLight()))
      result.push_back(sourcePackage);
  }
  return result;
}

// DMSchemes is required, but some writers leave it out.
std::vector<mxfUL> Preface::getDMSchemes(bool allowMissing) const {
  // Without allowMissing the getter runs even for an absent item, so that its exception reaches
  // the caller.
  if (!allowMissing || haveItem(&MXF_ITEM_K(Preface, DMSchemes)))
    return getULArrayItem(&MXF_ITEM_K(Preface, DMSchemes));
  mxf_log_warn("Missing Preface::DMSchemes property\n");
  return std::vector<mxfUL>();
}
