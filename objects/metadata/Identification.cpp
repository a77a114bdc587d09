/*
 * Fills an Identification set in one call: the caller supplies the names and the product UID,
 * while the generation UID, date, toolkit version and platform are produced here.
 */
#include "mxf/mxf_identifiers.h"
#include "objects/HeaderMetadata.h"
#include "objects/metadata/SetClasses.h"

using namespace klvobj;

void Identification::initialise(std::string companyName, std::string productName, std::string versionString,
                                mxfUUID productUID) {
  mxfTimestamp now;
  mxf_get_timestamp_now(&now);
  // Made anew on each call, so initialising again gives another generation UID.
  mxfUUID thisGenerationUID;
  mxf_generate_uuid(&thisGenerationUID);

  setThisGenerationUID(thisGenerationUID);
  setModificationDate(now);
  setCompanyName(companyName);
  setProductName(productName);
  setVersionString(versionString);
  setProductUID(productUID);
  setToolkitVersion(HeaderMetadata::getToolkitVersion());
  setPlatform(HeaderMetadata::getPlatform());
}
