#include "src/mxf_reader/MXFReader.h"

#include "mxf/mxf_labels_and_keys.h"
#include "src/mxf_reader/MXFFileIndex.h"
#include "src/mxf_reader/MXFMCALabelIndex.h"

using namespace kiv;

MXFReader::MXFReader()
    : mEditRate({0, 1}),
      mDuration(0),
      mOrigin(0),
      mReadError(false),
      mMaterialPackage(nullptr),
      mMaterialPackageUID(g_Null_UMID),
      mFileIndex(new MXFFileIndex()),
      mOwnFileIndex(true),
      mMCALabelIndex(new MXFMCALabelIndex()),
      mOwnMCALabelIndex(true) {}

MXFReader::~MXFReader() {
  if (mOwnFileIndex) delete mFileIndex;
  if (mOwnMCALabelIndex) delete mMCALabelIndex;
}

void MXFReader::SetFileIndex(MXFFileIndex *file_index, bool take_ownership) {
  if (file_index == mFileIndex) return;
  file_index->RegisterFiles(mFileIndex);
  if (mOwnFileIndex) delete mFileIndex;
  mFileIndex = file_index;
  mOwnFileIndex = take_ownership;
}

void MXFReader::SetMCALabelIndex(MXFMCALabelIndex *label_index, bool take_ownership) {
  if (label_index == mMCALabelIndex) return;
  label_index->RegisterLabels(mMCALabelIndex);
  if (mOwnMCALabelIndex) delete mMCALabelIndex;
  mMCALabelIndex = label_index;
  mOwnMCALabelIndex = take_ownership;
}
