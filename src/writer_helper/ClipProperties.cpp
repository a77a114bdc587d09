/*
 * Holds the settings and end-of-file steps that the writer kinds share through a common base. The
 * setters check only ranges: the start offset is never negative, the end offset never positive.
 * With an MD5 layer the order matters: OpenMD5Layer must come before the bytes that are to be
 * digested, and CompleteMD5Digest after the last write but before the file is deleted.
 */
#include "src/writer_helper/ClipProperties.h"

#include <algorithm>

#include "objects/File.h"

#include "src/common/Identifiers.h"
#include "src/common/KIVException.h"
#include "src/common/MXFChecksumFile.h"
#include "src/common/Version.h"

namespace kiv {

ClipProperties::ClipProperties(mxfRational frame_rate, uint32_t reserve_min_bytes)
    : mStartTimecode(frame_rate, false),
      mCompanyName(get_kiv_company_name()),
      mProductName(get_kiv_library_name()),
      mProductVersion(get_kiv_mxf_product_version()),
      mVersionString(get_kiv_mxf_version_string()),
      mProductUID(get_kiv_product_uid()),
      mReserveMinBytes(reserve_min_bytes) {}

void ClipProperties::SetProductInfo(const std::string &company_name, const std::string &product_name,
                                    mxfProductVersion product_version, const std::string &version,
                                    mxfUUID product_uid) {
  mCompanyName = company_name;
  mProductName = product_name;
  mProductVersion = product_version;
  mVersionString = version;
  mProductUID = product_uid;
}

void ClipProperties::SetOutputStartOffset(int64_t offset) {
  KIV_CHECK(offset >= 0);
  mOutputStartOffset = offset;
}

void ClipProperties::SetOutputEndOffset(int64_t offset) {
  KIV_CHECK(offset <= 0);
  mOutputEndOffset = offset;
}

int64_t ClipProperties::GetOutputDuration(int64_t container_duration) const {
  // The end offset is zero or negative, so it is added: 100 units with offsets 10 and -5 give 85.
  // Offsets that overlap, such as 60 and -50, would give -10 and are held at 0.
  return std::max<int64_t>(0, container_duration - mOutputStartOffset + mOutputEndOffset);
}

void ClipProperties::SetPartitionInterval(int64_t frame_count) {
  KIV_CHECK(frame_count >= 0);
  mPartitionInterval = frame_count;
}

void ClipProperties::OpenMD5Layer(klvobj::File *mxf_file) {
  mMXFChecksumFile = mxf_checksum_file_open(mxf_file->getCFile(), MD5_CHECKSUM);
  // From here on the file writes through the layer, which wraps the C file it had before.
  mxf_file->swapCFile(mxf_checksum_file_get_file(mMXFChecksumFile));
}

void ClipProperties::CompleteMD5Digest() {
  if (!mMXFChecksumFile) return;
  if (!mxf_checksum_file_final(mMXFChecksumFile)) KIV_THROW("Failed to complete the file's MD5 checksum");
  mMD5DigestStr = mxf_checksum_file_digest_str(mMXFChecksumFile);
  // Clearing the pointer makes a second call return at once, with the digest kept.
  mMXFChecksumFile = nullptr;
}

mxfUMID ClipProperties::CreatePackageUID() { return generate_umid(); }

void ClipProperties::GenerateDateAndPackageIdentifiers() {
  mCreationDate = generate_timestamp_now();
  mGenerationUID = generate_uuid();
  mMaterialPackageUID = generate_umid();
  mFileSourcePackageUID = generate_umid();
}

bool ClipProperties::HaveSamplesToWrite(const uint8_t *data, uint32_t size, uint32_t num_samples) {
  if (!data || !size) return false;
  // Data and size are known to be set here, so only a zero num_samples can fail.
  KIV_CHECK(data && size && num_samples);
  return true;
}

}  // namespace kiv
