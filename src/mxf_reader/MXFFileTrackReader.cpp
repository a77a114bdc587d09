#include "src/mxf_reader/MXFFileTrackReader.h"

#include "src/mxf_reader/MXFFileReader.h"
#include "src/mxf_reader/MXFTrackInfo.h"

using namespace kiv;

MXFFileTrackReader::MXFFileTrackReader(MXFFileReader *file_reader, size_t track_index, MXFTrackInfo *track_info,
                                       klvobj::FileDescriptor *file_descriptor,
                                       klvobj::SourcePackage *file_source_package)
    : mFileReader(file_reader),
      mTrackIndex(track_index),
      mTrackInfo(track_info),
      mFileDescriptor(file_descriptor),
      mFileSourcePackage(file_source_package),
      mIsEnabled(true),
      mEmptyFrames(false) {}

MXFFileTrackReader::~MXFFileTrackReader() { delete mTrackInfo; }

mxfRational MXFFileTrackReader::GetEditRate() const { return mFileReader->GetEditRate(); }

int64_t MXFFileTrackReader::GetDuration() const { return mFileReader->GetDuration(); }

int64_t MXFFileTrackReader::GetOrigin() const { return mFileReader->GetOrigin(); }
