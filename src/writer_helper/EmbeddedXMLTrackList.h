#ifndef KIV_WRITER_HELPER_EMBEDDED_XML_TRACK_LIST_H_
#define KIV_WRITER_HELPER_EMBEDDED_XML_TRACK_LIST_H_

#include <vector>

#include "mxf/mxf_types.h"

namespace klvobj {
class File;
class HeaderMetadata;
class MaterialPackage;
}  // namespace klvobj

namespace kiv {

// The XML tracks of one file, of the writer's own kind of embedded XML track, owned in creation
// order: what every writer does with them, once the kind has made them.
template <class Track>
class EmbeddedXMLTrackList {
 public:
  EmbeddedXMLTrackList() = default;
  ~EmbeddedXMLTrackList() {
    for (Track *track : mTracks) delete track;
  }

  EmbeddedXMLTrackList(const EmbeddedXMLTrackList &) = delete;
  EmbeddedXMLTrackList &operator=(const EmbeddedXMLTrackList &) = delete;

  Track *Add(Track *track) {
    mTracks.push_back(track);
    return track;
  }

  size_t size() const { return mTracks.size(); }
  typename std::vector<Track *>::const_iterator begin() const { return mTracks.begin(); }
  typename std::vector<Track *>::const_iterator end() const { return mTracks.end(); }

  // The Preface's descriptive metadata schemes: the XML scheme once there is a track.
  std::vector<mxfUL> GetDMSchemes() const {
    return mTracks.empty() ? std::vector<mxfUL>() : std::vector<mxfUL>{Track::DM_SCHEME_LABEL};
  }

  void AddHeaderMetadata(klvobj::HeaderMetadata *header_metadata, klvobj::MaterialPackage *material_package) {
    for (Track *track : mTracks) track->AddHeaderMetadata(header_metadata, material_package);
  }

  // Known once the header metadata is made.
  bool HaveGenericStreams() const {
    for (Track *track : mTracks) {
      if (track->IsGenericStream()) return true;
    }
    return false;
  }

  // The partitions of the documents kept out of the header metadata, in track order.
  void WriteGenericStreamPartitions(klvobj::File *mxf_file) {
    for (Track *track : mTracks) {
      if (track->IsGenericStream()) track->WriteGenericStreamPartition(mxf_file);
    }
  }

 private:
  std::vector<Track *> mTracks;
};

}  // namespace kiv

#endif
