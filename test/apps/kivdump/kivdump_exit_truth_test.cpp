#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/common/MD5.h"
#include "test/support/apps/kivdump_run.h"
#include "test/support/apps/mxf_set_items.h"
#include "test/support/apps/program_run_support.h"
#include "test/support/apps/wave_chunk_fixtures.h"
#include "test/support/d10_mxf/d10_essence_support.h"
#include "test/support/test_util.h"

using namespace std;
using kiv_test::ProgramResult;

namespace {

typedef vector<unsigned char> Bytes;

const Bytes ELEMENT_KEY_PREFIX = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x02, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01};
const Bytes FILL_KEY = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x02, 0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00};

ProgramResult kivdump(const string &dir, const vector<string> &args) {
  return kiv_test::RunInWorkDir(KIVDUMP_PATH, dir, args);
}

void kivwrap(const string &dir, const vector<string> &args) {
  ProgramResult result = kiv_test::RunInWorkDir(KIVWRAP_PATH, dir, args);
  ASSERT_EQ(result.exit_code, 0) << result.err << result.out;
}

// The inputs of every kind, made once: 1080i 4:2:2 long GOP, 1080p DNxHD, DV, D-10 50, two mono
// WAVEs and a timed text manifest, 6 frames of each (the DNxHD 50, for a 2 s clip).
const string &work_dir() {
  static string dir;
  if (!dir.empty()) return dir;
  dir = kiv_test::MakeWorkDir(
      {"-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 6 -c:v mpeg2video -pix_fmt yuv422p "
       "-flags +ildct+ilme+cgop -top 1 -g 12 -bf 2 -sc_threshold 1000000000 -b:v 4M -maxrate 50M -bufsize 17825792 "
       "-f mpeg2video lg.m2v",
       "-f lavfi -i testsrc=size=1920x1080:rate=25 -frames:v 50 -c:v dnxhd -b:v 36M -pix_fmt yuv422p -f dnxhd "
       "dnx.dnxhd",
       "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 6 -pix_fmt yuv420p -c:v dvvideo -f dv v.dv",
       "-f lavfi -i sine=sample_rate=48000 -t 2 -c:a pcm_s16le a.wav",
       "-f lavfi -i sine=frequency=300:sample_rate=48000 -t 0.24 -c:a pcm_s16le b.wav"});
  Bytes d10;
  for (const Bytes &frame : kiv_test::MakeD10Frames(kiv_test::D10_KINDS[2], 3, dir))
    d10.insert(d10.end(), frame.begin(), frame.end());
  kiv_test::WriteFileBytes(dir + "/d10.m2v", d10);
  const string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tt xmlns=\"http://www.w3.org/ns/ttml\" xml:lang=\"en\"><body>"
      "<div><p begin=\"00:00:00.000\" end=\"00:00:00.100\">Words</p></div></body></tt>\n";
  kiv_test::WriteFileBytes(dir + "/doc.xml", Bytes(document.begin(), document.end()));
  const string manifest = "file: doc.xml\nencoding: UTF-8\nprofile: imsc1/text\n";
  kiv_test::WriteFileBytes(dir + "/manifest.txt", Bytes(manifest.begin(), manifest.end()));
  return dir;
}

// The positions of the essence element keys of a file, in file order.
vector<size_t> element_keys(const Bytes &bytes) {
  vector<size_t> keys;
  for (auto pos = search(bytes.begin(), bytes.end(), ELEMENT_KEY_PREFIX.begin(), ELEMENT_KEY_PREFIX.end());
       pos != bytes.end(); pos = search(pos + 1, bytes.end(), ELEMENT_KEY_PREFIX.begin(), ELEMENT_KEY_PREFIX.end()))
    keys.push_back((size_t)(pos - bytes.begin()));
  return keys;
}

// Removes the first content package (up to the next element with its first key) and moves
// every partition pack's ThisPartition, PreviousPartition and FooterPartition, and the random
// index pack's offsets, that lay after it, so that only the missing package is wrong.
void delete_first_package(Bytes *bytes) {
  const Bytes pack_prefix = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};
  vector<size_t> keys = element_keys(*bytes);
  ASSERT_GE(keys.size(), 2u);
  size_t next = 1;
  while (next < keys.size() && !equal(bytes->begin() + (ptrdiff_t)keys[0], bytes->begin() + (ptrdiff_t)keys[0] + 16,
                                      bytes->begin() + (ptrdiff_t)keys[next]))
    next++;
  ASSERT_LT(next, keys.size());
  size_t removed = keys[next] - keys[0];
  bytes->erase(bytes->begin() + (ptrdiff_t)keys[0], bytes->begin() + (ptrdiff_t)keys[next]);
  for (size_t pos = 0; pos + 40 <= bytes->size(); pos++) {
    if (!equal(pack_prefix.begin(), pack_prefix.end(), bytes->begin() + (ptrdiff_t)pos)) continue;
    uint8_t kind = (*bytes)[pos + 13];
    size_t value = pos + 17 + ((*bytes)[pos + 16] & 0x80 ? (*bytes)[pos + 16] & 0x7f : 0);
    vector<size_t> offsets;
    if (kind >= 0x02 && kind <= 0x04) offsets = {value + 8, value + 16, value + 24};
    for (size_t entry = value + 4; kind == 0x11 && entry + 8 <= bytes->size() - 4; entry += 12)
      offsets.push_back(entry);
    for (size_t at : offsets) {
      uint64_t offset = 0;
      for (size_t i = 0; i < 8; i++) offset = offset << 8 | (*bytes)[at + i];
      if (offset <= keys[0]) continue;
      offset -= removed;
      for (size_t i = 0; i < 8; i++) (*bytes)[at + 7 - i] = (unsigned char)(offset >> 8 * i);
    }
  }
}

// GStreamer's sound of 3 edit units written to a pipe (its header open and incomplete, its
// footer closed and complete, with an index), in the work directory; false without GStreamer.
bool make_gst_pipe_sound(const string &dir) {
  if (!kiv_test::HaveRequiredTool("gst-launch-1.0")) return false;
  // the muxer fails to seek back on the pipe to close the header: the file is what it wrote
  kiv_test::Shell("cd '" + dir +
                  "' && { gst-launch-1.0 -q mxfmux name=m ! fdsink fd=1 audiotestsrc num-buffers=6 "
                  "samplesperbuffer=1920 ! audio/x-raw,format=S16LE,rate=48000,channels=1 ! m. 2>/dev/null; } | "
                  "cat > gst_pipe_sound.mxf");
  return kiv_test::ReadFileBytes(dir + "/gst_pipe_sound.mxf").size() > 0;
}

// The local items of a set: tag to value position (first one of each tag).
map<uint16_t, size_t> local_items(const Bytes &bytes, size_t start, size_t end) {
  map<uint16_t, size_t> items;
  for (size_t pos = start; pos + 4 <= end;) {
    uint16_t tag = (uint16_t)(bytes[pos] << 8 | bytes[pos + 1]);
    size_t length = (size_t)(bytes[pos + 2] << 8 | bytes[pos + 3]);
    items.emplace(tag, pos + 4);
    pos += 4 + length;
  }
  return items;
}

// The positions of the 8-byte Origin values of the file source package's tracks, found by
// walking the header metadata sets up to the first essence element.
vector<size_t> file_package_track_origins(const Bytes &bytes) {
  struct Set {
    uint8_t kind;  // byte 14 of the set key
    size_t start;
    size_t end;
  };
  vector<Set> sets;
  for (size_t pos = 0; pos + 17 <= bytes.size();) {
    size_t llen;
    uint64_t length = kiv_test::BerLength(bytes, pos + 16, &llen);
    size_t value = pos + 16 + llen;
    if (value + length > bytes.size() ||
        equal(ELEMENT_KEY_PREFIX.begin(), ELEMENT_KEY_PREFIX.end(), bytes.begin() + pos))
      break;
    if (bytes[pos + 4] == 0x02 && bytes[pos + 5] == 0x53) sets.push_back({bytes[pos + 14], value, value + length});
    pos = value + length;
  }
  set<Bytes> track_uids;
  for (const Set &s : sets) {
    map<uint16_t, size_t> items = local_items(bytes, s.start, s.end);
    // a source package with a descriptor is the file source package; 0x4403 holds its tracks
    if (s.kind != 0x37 || !items.count(0x4701) || !items.count(0x4403)) continue;
    size_t batch = items[0x4403];
    uint32_t count = (uint32_t)(bytes[batch] << 24 | bytes[batch + 1] << 16 | bytes[batch + 2] << 8 | bytes[batch + 3]);
    for (uint32_t i = 0; i < count; i++)
      track_uids.insert(Bytes(bytes.begin() + batch + 8 + 16 * i, bytes.begin() + batch + 24 + 16 * i));
  }
  vector<size_t> origins;
  for (const Set &s : sets) {
    map<uint16_t, size_t> items = local_items(bytes, s.start, s.end);
    if (s.kind != 0x3b || !items.count(0x3c0a) || !items.count(0x4b02)) continue;
    if (track_uids.count(Bytes(bytes.begin() + items[0x3c0a], bytes.begin() + items[0x3c0a] + 16)))
      origins.push_back(items[0x4b02]);
  }
  return origins;
}

// The local sets of every header metadata copy of a file: the kind byte of the key (its 15th)
// and the value position of each item, with the sets of each instance UID (one per copy).
struct LocalSets {
  struct Set {
    uint8_t kind;
    map<uint16_t, size_t> items;
  };
  vector<Set> sets;
  multimap<Bytes, size_t> by_uid;

  explicit LocalSets(const Bytes &bytes) {
    for (size_t pos = 0; pos + 17 <= bytes.size();) {
      size_t llen;
      uint64_t length = kiv_test::BerLength(bytes, pos + 16, &llen);
      size_t value = pos + 16 + llen;
      if (value + length > bytes.size()) break;
      if (bytes[pos + 4] == 0x02 && bytes[pos + 5] == 0x53) {
        map<uint16_t, size_t> items = local_items(bytes, value, value + length);
        if (items.count(0x3c0a)) by_uid.emplace(Uid(bytes, items[0x3c0a]), sets.size());
        sets.push_back({bytes[pos + 14], items});
      }
      pos = value + length;
    }
  }
  static Bytes Uid(const Bytes &bytes, size_t pos) { return Bytes(bytes.begin() + pos, bytes.begin() + pos + 16); }
  // The 16-byte elements of a reference array value.
  static vector<size_t> Elements(const Bytes &bytes, size_t value) {
    uint32_t count = (uint32_t)(bytes[value] << 24 | bytes[value + 1] << 16 | bytes[value + 2] << 8 | bytes[value + 3]);
    vector<size_t> elements;
    for (uint32_t i = 0; i < count; i++) elements.push_back(value + 8 + 16 * i);
    return elements;
  }
  // The value positions of the item in every copy of the set with the instance UID.
  vector<size_t> Values(const Bytes &uid, uint16_t tag) const {
    vector<size_t> values;
    for (auto range = by_uid.equal_range(uid); range.first != range.second; ++range.first) {
      const Set &s = sets[range.first->second];
      if (s.items.count(tag)) values.push_back(s.items.at(tag));
    }
    return values;
  }
  // The instance UIDs of the tracks of the first package of the kind (0x36 material, 0x37 source
  // with a descriptor) whose sequence has the data definition (byte 13 of its label: 1 picture,
  // 2 sound), in the package's order.
  vector<Bytes> Tracks(const Bytes &bytes, uint8_t package_kind, uint8_t ddef) const {
    vector<Bytes> tracks;
    for (const Set &package : sets) {
      if (package.kind != package_kind || !package.items.count(0x4403) ||
          (package_kind == 0x37 && !package.items.count(0x4701)))
        continue;
      for (size_t element : Elements(bytes, package.items.at(0x4403))) {
        Bytes track = Uid(bytes, element);
        vector<size_t> sequence = Values(track, 0x4803);
        if (sequence.empty()) continue;
        vector<size_t> ddefs = Values(Uid(bytes, sequence[0]), 0x0201);
        if (!ddefs.empty() && bytes[ddefs[0] + 11] == 0x02 && bytes[ddefs[0] + 12] == ddef) tracks.push_back(track);
      }
      break;
    }
    return tracks;
  }
};

// The MD5 track checksums of a text report, in track order.
vector<string> report_checksums(const string &report) {
  vector<string> checksums;
  const string label = "checksum        : ";
  for (size_t pos = report.find(label); pos != string::npos; pos = report.find(label, pos + 1))
    checksums.push_back(report.substr(pos + label.size(), 32));
  return checksums;
}

const vector<string> WALK_MODES[] = {{}, {"--disable-indexing-file"}};

// The essence of a track as its input holds it, which is wrapped verbatim: a stream's bytes, a
// WAVE's data chunk; the first frames of it (all when 0) where the input is longer than the clip.
struct InputEssence {
  const char *input;
  size_t frames;
  size_t frame_count;  // of the whole input, of a constant frame size
};

Bytes input_essence(const string &dir, const InputEssence &essence) {
  Bytes bytes = kiv_test::ReadFileBytes(dir + "/" + essence.input);
  if (string(essence.input).find(".wav") != string::npos) {
    auto chunks = kiv_test::RiffChunks(bytes);
    auto data = find_if(chunks.begin(), chunks.end(), [](const pair<string, Bytes> &c) { return c.first == "data"; });
    if (data == chunks.end()) {
      ADD_FAILURE() << essence.input << " has no data chunk";
      return Bytes();
    }
    bytes = data->second;
  }
  if (essence.frames > 0) bytes.resize(bytes.size() / essence.frame_count * essence.frames);
  return bytes;
}

// The 16-bit samples of the first channel of D-10 sound elements of 8 channels: each element a
// 4-byte header, then per sample 8 little-endian words of the channel number (bits 0-2) and
// the 24-bit sample (bits 4-27). Empty unless the other channels are silent and every word is
// where its channel number says.
Bytes d10_first_channel(const Bytes &elements, size_t element_size) {
  Bytes samples;
  for (size_t element = 0; element + element_size <= elements.size(); element += element_size) {
    for (size_t word = element + 4; word + 4 <= element + element_size; word += 4) {
      uint32_t value = (uint32_t)(elements[word] | elements[word + 1] << 8 | elements[word + 2] << 16 |
                                  (uint32_t)elements[word + 3] << 24);
      uint32_t channel = (uint32_t)((word - element - 4) / 4 % 8);
      if ((value & 0xf000000f) != channel || (channel != 0 && value >> 4 != 0) || (value & 0xff0) != 0) return Bytes();
      if (channel == 0) {
        samples.push_back((uint8_t)(value >> 12));
        samples.push_back((uint8_t)(value >> 20));
      }
    }
  }
  return samples;
}

string md5_of(const Bytes &bytes) {
  kiv::MD5Context context;
  kiv::md5_init(&context);
  kiv::md5_update(&context, bytes.data(), (uint32_t)bytes.size());
  uint8_t digest[16];
  kiv::md5_final(digest, &context);
  return kiv::md5_digest_str(digest);
}

// The error of a file package track whose essence no material package track reads.
const char UNREAD_TRACK[] = "is damaged: sound track ";

// ffmpeg's OP-Atom clips whose edit units have no constant size, made in the work directory.
void make_opatom_clips(const string &dir) {
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 3 -c:v mpeg2video -f mxf_opatom "
                  "atom_m2.mxf && " +
                  kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 3 -c:v libopenjpeg -f mxf_opatom atom_j2k.mxf");
}

// The first essence element's BER length changed by delta, in its own size; the error that
// tells so, from the element's own position and length.
void change_clip_length(Bytes *bytes, int delta) {
  vector<size_t> keys = element_keys(*bytes);
  ASSERT_FALSE(keys.empty());
  size_t size;
  uint64_t length = kiv_test::BerLength(*bytes, keys[0] + 16, &size) + delta;
  ASSERT_GT(size, 1u);
  for (size_t i = 1; i < size; i++) (*bytes)[keys[0] + 16 + size - i] = (uint8_t)(length >> 8 * (i - 1));
}
string clip_length_error(const Bytes &bytes, int delta) {
  vector<size_t> keys = element_keys(bytes);
  if (keys.empty()) return "no element";
  size_t size;
  uint64_t length = kiv_test::BerLength(bytes, keys[0] + 16, &size) + delta;
  size_t value = keys[0] + 16 + size;
  char text[200];
  snprintf(text, sizeof(text),
           "Clip-wrapped essence of %" PRIu64
           " bytes at file position 0x%zx is followed by bytes that start no "
           "KLV, at file position 0x%" PRIx64 ": its length is wrong\n",
           length, value, value + length);
  return text;
}

// The StreamOffset of the entry of the edit unit in every VBE index table segment.
void set_stream_offset(Bytes *bytes, uint32_t edit_unit, uint64_t offset) {
  vector<kiv_test::SetItem> arrays = kiv_test::LocalSetItems(*bytes, kiv_test::INDEX_SEGMENT_KEY, 0x3f0a);
  size_t changed = 0;
  for (const kiv_test::SetItem &array : arrays) {
    uint32_t count = (uint32_t)((*bytes)[array.position] << 24 | (*bytes)[array.position + 1] << 16 |
                                (*bytes)[array.position + 2] << 8 | (*bytes)[array.position + 3]);
    uint32_t entry_size = (uint32_t)((*bytes)[array.position + 4] << 24 | (*bytes)[array.position + 5] << 16 |
                                     (*bytes)[array.position + 6] << 8 | (*bytes)[array.position + 7]);
    if (count <= edit_unit || entry_size < 11) continue;
    // temporal offset, key frame offset and flags, then the 8-byte stream offset
    kiv_test::SetItemValue(bytes, {0x3f0a, array.position + 8 + (size_t)entry_size * edit_unit + 3, 8}, offset);
    changed++;
  }
  ASSERT_GT(changed, 0u);
}

// The error of a VBE index whose edit unit 2 is given stream offset 1, before edit unit 1.
string falling_offset_error(const Bytes &bytes) {
  vector<kiv_test::SetItem> arrays = kiv_test::LocalSetItems(bytes, kiv_test::INDEX_SEGMENT_KEY, 0x3f0a);
  if (arrays.empty()) return "no index entries";
  // the second entry: 8 bytes of count and size, an entry, then 3 bytes before its stream offset
  size_t entry_size = (size_t)(bytes[arrays[0].position + 6] << 8 | bytes[arrays[0].position + 7]);
  uint64_t offset = 0;
  for (size_t i = 0; i < 8; i++) offset = offset << 8 | bytes[arrays[0].position + 8 + entry_size + 3 + i];
  return "Index entry of edit unit 1 gives stream offset " + to_string(offset) +
         ", not before the next edit unit's 1\n";
}

// The first essence element's key given another element number, which no track has; the error
// that names its track number.
void rename_clip_track(Bytes *bytes) {
  vector<size_t> keys = element_keys(*bytes);
  ASSERT_FALSE(keys.empty());
  (*bytes)[keys[0] + 15] ^= 0x40;
}
// The bytes from the last picture element's key (or, with the system item, the last package's
// start) to the footer partition copied once more after themselves, with the offsets of the
// footer in the partition packs and the random index pack moved along.
void copy_last_package(Bytes *bytes, bool with_system_item) {
  const Bytes footer_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                            0x0d, 0x01, 0x02, 0x01, 0x01, 0x04, 0x04, 0x00};
  const Bytes system_item_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                                 0x0d, 0x01, 0x03, 0x01, 0x04, 0x01, 0x01, 0x00};
  size_t footer = (size_t)(search(bytes->begin(), bytes->end(), footer_key.begin(), footer_key.end()) - bytes->begin());
  ASSERT_LT(footer, bytes->size());
  size_t start = 0;
  if (with_system_item) {
    for (auto pos = search(bytes->begin(), bytes->begin() + footer, system_item_key.begin(), system_item_key.end());
         pos != bytes->begin() + footer;
         pos = search(pos + 1, bytes->begin() + footer, system_item_key.begin(), system_item_key.end()))
      start = (size_t)(pos - bytes->begin());
  } else {
    for (size_t key : element_keys(*bytes)) {
      if (key < footer && (*bytes)[key + 12] == 0x15) start = key;
    }
  }
  ASSERT_NE(start, 0u);
  Bytes package(bytes->begin() + start, bytes->begin() + footer);
  bytes->insert(bytes->begin() + footer, package.begin(), package.end());
  auto move_offset = [&](size_t pos) {
    uint64_t offset = 0;
    for (size_t i = 0; i < 8; i++) offset = offset << 8 | (*bytes)[pos + i];
    if (offset < footer) return;
    offset += package.size();
    for (size_t i = 0; i < 8; i++) (*bytes)[pos + 7 - i] = (uint8_t)(offset >> 8 * i);
  };
  // ThisPartition, PreviousPartition and FooterPartition of every partition pack
  const Bytes partition_prefix(footer_key.begin(), footer_key.begin() + 13);
  for (auto pos = search(bytes->begin(), bytes->end(), partition_prefix.begin(), partition_prefix.end());
       pos != bytes->end(); pos = search(pos + 1, bytes->end(), partition_prefix.begin(), partition_prefix.end())) {
    size_t key = (size_t)(pos - bytes->begin());
    size_t size;
    uint64_t length = kiv_test::BerLength(*bytes, key + 16, &size);
    size_t value = key + 16 + size;
    if ((*bytes)[key + 13] == 0x11) {
      // the random index pack: body SID and byte offset pairs before its own length
      for (size_t entry = value; entry + 12 <= value + length - 4; entry += 12) move_offset(entry + 4);
    } else if ((*bytes)[key + 13] >= 0x02 && (*bytes)[key + 13] <= 0x04) {
      for (size_t field : {8, 16, 24}) move_offset(value + field);
    }
  }
}

// A clip of 2 frames written twice, read from a pipe: the two copies pass for frames until the
// footer's index places edit unit 1 inside the first.
string clip_twice_error(const Bytes &bytes) {
  const Bytes footer_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                            0x0d, 0x01, 0x02, 0x01, 0x01, 0x04, 0x04, 0x00};
  vector<size_t> keys = element_keys(bytes);
  vector<kiv_test::SetItem> arrays = kiv_test::LocalSetItems(bytes, kiv_test::INDEX_SEGMENT_KEY, 0x3f0a);
  if (keys.empty() || arrays.empty()) return "no element or index entries";
  // the copy starts where the clip's fill up to the footer ends
  size_t copy = (size_t)(search(bytes.begin(), bytes.end(), footer_key.begin(), footer_key.end()) - bytes.begin());
  size_t entry_size = (size_t)(bytes[arrays[0].position + 6] << 8 | bytes[arrays[0].position + 7]);
  uint64_t offset = 0;
  for (size_t i = 0; i < 8; i++) offset = offset << 8 | bytes[arrays[0].position + 8 + entry_size + 3 + i];
  return "Index table segment gives edit unit 1 the stream offset " + to_string(offset) +
         " where the content packages walked place it at " + to_string(copy - keys[0]) + "\n";
}

string clip_track_error(const Bytes &bytes) {
  vector<size_t> keys = element_keys(bytes);
  if (keys.empty()) return "no element";
  char text[200];
  snprintf(text, sizeof(text),
           "Clip-wrapped essence element at file position 0x%zx names track number 0x%02x%02x%02x%02x, which no "
           "track read from the file has\n",
           keys[0], bytes[keys[0] + 12], bytes[keys[0] + 13], bytes[keys[0] + 14], bytes[keys[0] + 15] ^ 0x40);
  return text;
}

}  // namespace

// Every kind kivwrap writes, intact: every check passes, read through the index and by walking,
// with the same essence both ways, the input's own bytes, and track checksums that are their MD5s.
TEST(KivdumpExitTruth, IntactFilesOfEveryKindPassEveryCheck) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  struct Kind {
    const char *name;
    vector<string> wrap;   // after "-t"
    vector<string> files;  // what kivdump reads
  };
  const Kind kinds[] = {
      {"op1a_lg", {"op1a", "-o", "op1a_lg.mxf", "--mpeg2lg", "lg.m2v", "--wave", "b.wav"}, {"op1a_lg.mxf"}},
      {"op1a_dnx",
       {"op1a", "-o", "op1a_dnx.mxf", "--dur", "6", "--vc3", "dnx.dnxhd", "--wave", "b.wav"},
       {"op1a_dnx.mxf"}},
      {"op1a_clip", {"op1a", "-o", "op1a_clip.mxf", "--clip-wrap", "--wave", "b.wav"}, {"op1a_clip.mxf"}},
      {"op1a_tt", {"op1a", "-o", "op1a_tt.mxf", "--dv", "v.dv", "--tt", "manifest.txt"}, {"op1a_tt.mxf"}},
      {"as02",
       {"as02", "-o", "bundle", "--dv", "v.dv", "--wave", "b.wav"},
       {"bundle/media/bundle_v0.mxf", "bundle/media/bundle_a0.mxf"}},
      {"d10", {"d10", "-o", "d10.mxf", "--d10", "d10.m2v", "--wave", "b.wav"}, {"d10.mxf"}},
      {"rdd9", {"rdd9", "-o", "rdd9.mxf", "--mpeg2lg", "lg.m2v", "--wave", "b.wav"}, {"rdd9.mxf"}},
      {"avid", {"avid", "-o", "avid", "--vc3", "dnx.dnxhd", "--wave", "b.wav"}, {"avid_v1.mxf", "avid_a1.mxf"}},
  };
  // the essence of each file's tracks in the inputs; D-10 sound comes out as 8-channel elements
  const InputEssence lg = {"lg.m2v", 0, 6}, dnx = {"dnx.dnxhd", 6, 50}, dv = {"v.dv", 0, 6}, b = {"b.wav", 0, 6};
  const map<string, vector<InputEssence>> input_essences = {
      {"op1a_lg.mxf", {lg, b}},
      {"op1a_dnx.mxf", {dnx, b}},
      {"op1a_clip.mxf", {b}},
      {"op1a_tt.mxf", {dv}},
      {"bundle/media/bundle_v0.mxf", {dv}},
      {"bundle/media/bundle_a0.mxf", {b}},
      {"d10.mxf", {{"d10.m2v", 0, 3}, {"b.wav", 3, 6}}},
      {"rdd9.mxf", {lg, b}},
      {"avid_v1.mxf", {dnx}},
      {"avid_a1.mxf", {b}},
  };
  const string d10_sound = "_a0.raw";

  for (const Kind &kind : kinds) {
    SCOPED_TRACE(kind.name);
    vector<string> wrap = {"-t"};
    wrap.insert(wrap.end(), kind.wrap.begin(), kind.wrap.end());
    kivwrap(dir, wrap);
    for (size_t f = 0; f < kind.files.size(); f++) {
      SCOPED_TRACE(kind.files[f]);
      vector<map<string, Bytes>> essence;
      vector<vector<string>> checksums;
      for (size_t mode = 0; mode < 2; mode++) {
        string prefix = string(kind.name) + to_string(f) + "_mode" + to_string(mode);
        vector<string> args = {"--check-end", "--check-complete", "--track-chksum", "md5", "-p", prefix};
        args.insert(args.end(), WALK_MODES[mode].begin(), WALK_MODES[mode].end());
        args.push_back(kind.files[f]);
        ProgramResult result = kivdump(dir, args);
        EXPECT_EQ(result.exit_code, 0) << result.err << result.out;
        EXPECT_NE(result.out.find("Checks\n  is_complete     : true\n  last_frame      : true\n"), string::npos)
            << result.out;
        essence.push_back(kiv_test::EssenceOutputs(dir, prefix));
        checksums.push_back(report_checksums(result.out));
      }
      ASSERT_FALSE(essence[0].empty());
      EXPECT_TRUE(essence[0] == essence[1]);
      EXPECT_EQ(checksums[0], checksums[1]);
      multiset<Bytes> inputs;
      multiset<string> input_md5s;
      ASSERT_TRUE(input_essences.count(kind.files[f]));
      for (const InputEssence &track : input_essences.at(kind.files[f])) {
        Bytes bytes = input_essence(dir, track);
        input_md5s.insert(md5_of(bytes));
        inputs.insert(bytes);
      }
      // the checksums are of the essence delivered, which is the input's
      multiset<Bytes> delivered;
      multiset<string> delivered_md5s;
      for (const auto &file : essence[0]) {
        if (file.first.find(".raw") == string::npos) continue;
        delivered_md5s.insert(md5_of(file.second));
        if (kind.files[f] == "d10.mxf" && file.first == d10_sound)
          delivered.insert(d10_first_channel(file.second, 4 + 8 * 4 * 1920));
        else
          delivered.insert(file.second);
      }
      EXPECT_TRUE(delivered == inputs);
      EXPECT_EQ(multiset<string>(checksums[0].begin(), checksums[0].end()), delivered_md5s);
      if (kind.files[f] != "d10.mxf") {
        EXPECT_EQ(multiset<string>(checksums[0].begin(), checksums[0].end()), input_md5s);
      }
    }
  }
}

// Each damage fails the run, through the index and by walking: exit 1, an error naming the file
// (with what is wrong where the run itself finds it), no track checksum of partial data.
TEST(KivdumpExitTruth, DamagedFilesFail) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  kivwrap(dir, {"-t", "op1a", "-o", "two.mxf", "--head-fill", "0", "--dur", "2", "--wave", "b.wav"});
  kivwrap(dir,
          {"-t", "op1a", "-o", "pcm3.mxf", "--head-fill", "0", "--dur", "3", "--wave", "a.wav", "--wave", "b.wav"});
  kivwrap(dir, {"-t", "op1a", "-o", "clip.mxf", "--clip-wrap", "--wave", "b.wav"});
  kivwrap(dir, {"-t", "op1a", "-o", "dnx.mxf", "--vc3", "dnx.dnxhd", "--wave", "a.wav"});
  kivwrap(dir, {"-t", "rdd9", "-o", "rdd9.mxf", "--mpeg2lg", "lg.m2v", "--wave", "b.wav"});
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                  "-i v.dv -i b.wav -c:v copy -c:a pcm_s16le -f mxf ffmpeg_dv.mxf");
  // ffmpeg's DNxHR and 59.94p MPEG-2, and a file written to a pipe (its header open, a footer
  // index of 6 entries that gives no end offset)
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=1280x720:rate=25 -frames:v 3 -c:v dnxhd -profile:v dnxhr_sq "
                  "-pix_fmt yuv422p -f mxf ffmpeg_dnxhr.mxf && " +
                  kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=1280x720:rate=60000/1001 -frames:v 6 -c:v mpeg2video -f mxf "
                  "ffmpeg_5994.mxf && " +
                  kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=320x240:rate=25 -i b.wav -frames:v 6 -c:v mpeg2video -c:a pcm_s16le "
                  "-f mxf pipe:1 > ffmpeg_pipe.mxf && " +
                  kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 2 -c:v libopenjpeg -f mxf_opatom "
                  "ffmpeg_atom_j2k.mxf");
  bool have_gstreamer = make_gst_pipe_sound(dir);
  make_opatom_clips(dir);
  const Bytes atom_m2 = kiv_test::ReadFileBytes(dir + "/atom_m2.mxf");
  const Bytes atom_j2k = kiv_test::ReadFileBytes(dir + "/atom_j2k.mxf");
  // the texts of the clip damage, from the clips' own positions and lengths
  deque<string> texts;
  auto text = [&texts](const string &what) {
    texts.push_back(what);
    return texts.back().c_str();
  };
  // the sources of the edit rate and reference damage
  kivwrap(dir, {"-t", "op1a", "-o", "lg.mxf", "--mpeg2lg", "lg.m2v", "--wave", "b.wav"});
  kivwrap(dir, {"-t", "op1a", "-o", "dv.mxf", "--dv", "v.dv", "--wave", "b.wav"});
  kivwrap(dir, {"-t", "as02", "-o", "rates", "--wave", "b.wav"});
  kivwrap(dir, {"-o", "tt.mxf", "--dur", "6", "--tt", "manifest.txt"});
  // packages placed where the file's partitions say (picture and sound: lg.mxf), picture alone, a growing file
  kivwrap(dir, {"-t", "op1a", "-o", "lg_picture.mxf", "--mpeg2lg", "lg.m2v"});
  kivwrap(dir, {"-t", "op1a", "-o", "growing3.mxf", "--single-pass", "--dur", "3", "--mpeg2lg", "lg.m2v", "--wave",
                "b.wav"});
  // the sources of the track reference damage: kivwrap's D-10 and AS-11, ffmpeg's D-10
  kivwrap(dir, {"-t", "d10", "-o", "kw_d10.mxf", "--d10", "d10.m2v", "--wave", "b.wav"});
  const string core =
      "SeriesTitle: S\nProgrammeTitle: P\nEpisodeTitleNumber: E\nShimName: UK DPP HD\n"
      "ShimVersion: 1.1\nAudioTrackLayout: 1\nPrimaryAudioLanguage: eng\nClosedCaptionsPresent: false\n";
  kiv_test::WriteFileBytes(dir + "/core.txt", Bytes(core.begin(), core.end()));
  kivwrap(dir, {"-t", "as11op1a", "-o", "as11.mxf", "--dm-file", "as11", "core.txt", "--mpeg2lg", "lg.m2v", "--wave",
                "b.wav"});
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=720x608:rate=25 -f lavfi -i sine=sample_rate=48000 -t 0.12 "
                  "-c:v mpeg2video -g 1 -pix_fmt yuv422p -b:v 30M -minrate 30M -maxrate 30M -bufsize 1200000 "
                  "-rc_init_occupancy 1200000 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12 -dc 10 -ps 1 "
                  "-flags +ildct+low_delay -top 1 -c:a pcm_s16le -ar 48000 -f mxf_d10 ffmpeg_d10.mxf");

  typedef function<void(Bytes *)> Damage;
  auto set_origins = [](uint8_t origin) {
    return Damage([origin](Bytes *bytes) {
      vector<size_t> origins = file_package_track_origins(*bytes);
      ASSERT_FALSE(origins.empty());
      for (size_t origin_pos : origins) (*bytes)[origin_pos + 7] = origin;
    });
  };
  // an item of every local set with the key given a value
  auto set_item = [](const kiv_test::SetKey &key, uint16_t tag, uint64_t value) {
    return Damage([key, tag, value](Bytes *bytes) {
      vector<kiv_test::SetItem> items = kiv_test::LocalSetItems(*bytes, key, tag);
      ASSERT_FALSE(items.empty());
      for (const kiv_test::SetItem &item : items) kiv_test::SetItemValue(bytes, item, value);
    });
  };
  // the last sound element's 4-byte BER length made smaller by shorten
  auto shorten_last_sound = [](uint32_t shorten) {
    return Damage([shorten](Bytes *bytes) {
      size_t last = 0;
      for (size_t key : element_keys(*bytes)) {
        if ((*bytes)[key + 12] == 0x16 || (*bytes)[key + 12] == 0x06) last = key;
      }
      ASSERT_NE(last, 0u);
      ASSERT_EQ((*bytes)[last + 16], 0x83);
      uint32_t length =
          (uint32_t)((*bytes)[last + 17] << 16 | (*bytes)[last + 18] << 8 | (*bytes)[last + 19]) - shorten;
      for (size_t i = 0; i < 3; i++) (*bytes)[last + 19 - i] = (uint8_t)(length >> 8 * i);
    });
  };
  // The BER length of a content package's picture element (the index-th of the file) changed by
  // delta, in its own size.
  auto picture_length = [](size_t index, int delta) {
    return Damage([index, delta](Bytes *bytes) {
      vector<size_t> pictures;
      for (size_t key : element_keys(*bytes)) {
        if ((*bytes)[key + 12] == 0x15 || (*bytes)[key + 12] == 0x18) pictures.push_back(key);
      }
      ASSERT_GT(pictures.size(), index);
      size_t size;
      uint64_t length = kiv_test::BerLength(*bytes, pictures[index] + 16, &size);
      ASSERT_GT(size, 1u);
      length += delta;
      for (size_t i = 1; i < size; i++) (*bytes)[pictures[index] + 16 + size - i] = (uint8_t)(length >> 8 * (i - 1));
    });
  };
  auto last_package_copied = [](bool with_system_item) {
    return Damage([with_system_item](Bytes *bytes) { copy_last_package(bytes, with_system_item); });
  };
  // One byte of the edit rate of the first track of the kind in every header metadata copy: the
  // numerator grows by 2^24, a rate that no sample sequence relates to the other track's.
  auto track_edit_rate = [](uint8_t package_kind, uint8_t ddef) {
    return Damage([package_kind, ddef](Bytes *bytes) {
      LocalSets sets(*bytes);
      vector<Bytes> tracks = sets.Tracks(*bytes, package_kind, ddef);
      ASSERT_FALSE(tracks.empty());
      vector<size_t> rates = sets.Values(tracks[0], 0x4b01);
      ASSERT_FALSE(rates.empty());
      for (size_t rate : rates) (*bytes)[rate] ^= 0x01;
    });
  };
  // One byte of an element of a reference array, found from the set of the kind, in every copy.
  auto reference_element = [](function<vector<size_t>(const LocalSets &, const Bytes &)> find) {
    return Damage([find](Bytes *bytes) {
      vector<size_t> elements = find(LocalSets(*bytes), *bytes);
      ASSERT_FALSE(elements.empty());
      for (size_t element : elements) (*bytes)[element] ^= 0xff;
    });
  };
  // One byte of a reference that joins the last sound track of the material package to its
  // essence, in every header metadata copy: the SourceClip's package UMID (its last byte) or
  // track ID, the sequence's data definition, the file package track's ID, or the LinkedTrackID
  // of the sound descriptor.
  enum Reference { CLIP_PACKAGE, CLIP_TRACK, DATA_DEFINITION, FILE_TRACK_ID, LINKED_TRACK_ID };
  auto reference_byte = [](Reference reference) {
    return Damage([reference](Bytes *bytes) {
      LocalSets sets(*bytes);
      vector<size_t> targets;
      vector<Bytes> mp_tracks = sets.Tracks(*bytes, 0x36, 2);
      vector<Bytes> fp_tracks = sets.Tracks(*bytes, 0x37, 2);
      ASSERT_FALSE(mp_tracks.empty());
      ASSERT_FALSE(fp_tracks.empty());
      vector<size_t> sequences = sets.Values(mp_tracks.back(), 0x4803);
      ASSERT_FALSE(sequences.empty());
      Bytes sequence = LocalSets::Uid(*bytes, sequences[0]);
      if (reference == DATA_DEFINITION) {
        for (size_t ddef : sets.Values(sequence, 0x0201)) targets.push_back(ddef + 13);
      } else if (reference == CLIP_PACKAGE || reference == CLIP_TRACK) {
        vector<size_t> components = sets.Values(sequence, 0x1001);
        ASSERT_FALSE(components.empty());
        Bytes clip = LocalSets::Uid(*bytes, LocalSets::Elements(*bytes, components[0]).at(0));
        for (size_t value : sets.Values(clip, reference == CLIP_PACKAGE ? 0x1101 : 0x1102))
          targets.push_back(value + (reference == CLIP_PACKAGE ? 31 : 3));
      } else {
        vector<size_t> track_ids = sets.Values(fp_tracks.back(), 0x4801);
        ASSERT_FALSE(track_ids.empty());
        if (reference == FILE_TRACK_ID) {
          for (size_t value : track_ids) targets.push_back(value + 3);
        } else {
          for (const LocalSets::Set &s : sets.sets) {
            if (s.items.count(0x3006) && equal(bytes->begin() + track_ids[0], bytes->begin() + track_ids[0] + 4,
                                               bytes->begin() + s.items.at(0x3006)))
              targets.push_back(s.items.at(0x3006) + 3);
          }
        }
      }
      ASSERT_FALSE(targets.empty());
      for (size_t target : targets) (*bytes)[target] ^= 0xff;
    });
  };
  struct Case {
    const char *name;
    const char *source;
    Damage damage;
    // what the run says is wrong, for the index and the walk
    const char *what[2];
  };
  const Case cases[] = {
      // the file package track's origin past the essence, and at its last edit unit
      {"origin-past-essence.mxf",
       "two.mxf",
       set_origins(0x20),
       {"ERROR: File package track origin 32 is at or beyond the end of the essence (2 edit units)\n",
        "ERROR: A read error occurred: File package track origin 32 is at or beyond the end of the essence (2 edit "
        "units)\n"}},
      {"origin-at-last.mxf",
       "two.mxf",
       set_origins(1),
       {"ERROR: Read 1 of the 2 edit units that 'origin-at-last.mxf' claims\n",
        " edit units that 'origin-at-last.mxf' claims\n"}},
      // a 2 s DNxHD and WAVE file cut at 55 %: its closed and complete header claims 50 edit units
      {"cut.mxf",
       "dnx.mxf",
       [](Bytes *bytes) { bytes->resize(bytes->size() * 55 / 100); },
       {"ERROR: Read 27 of the 50 edit units that 'cut.mxf' claims\n",
        "ERROR: Read 27 of the 50 edit units that 'cut.mxf' claims\n"}},
      // the second content package's first element key replaced by the fill key
      {"fill-key.mxf",
       "pcm3.mxf",
       [](Bytes *bytes) {
         vector<size_t> keys = element_keys(*bytes);
         ASSERT_EQ(keys.size(), 6u);
         copy(FILL_KEY.begin(), FILL_KEY.end(), bytes->begin() + keys[2]);
       },
       {"ERROR: Read 1 of the 3 edit units that 'fill-key.mxf' claims\n",
        "ERROR: Read 1 of the 3 edit units that 'fill-key.mxf' claims\n"}},
      // the clip's element key damaged in its element count byte: a track number that no track has
      {"clip-key.mxf",
       "clip.mxf",
       [](Bytes *bytes) {
         vector<size_t> keys = element_keys(*bytes);
         ASSERT_EQ(keys.size(), 1u);
         (*bytes)[keys[0] + 13] ^= 0xff;
       },
       {"names track number 0x16fe0200, which no track read from the file has\n",
        "names track number 0x16fe0200, which no track read from the file has\n"}},
      // The descriptor and the index state one size twice. An index edit unit byte count that is
      // not the block align of clip-wrapped 16-bit mono PCM; an element of 16 bytes less than a
      // sound frame of RDD 9 and of ffmpeg's DV; channel counts that are not the block align of
      // 16-bit mono PCM.
      {"unit-byte-count.mxf",
       "clip.mxf",
       set_item(kiv_test::INDEX_SEGMENT_KEY, kiv_test::EDIT_UNIT_BYTE_COUNT_TAG, 1),
       {"Index table segment's edit unit byte count 1 contradicts the essence descriptor, whose edit units are 2 "
        "bytes",
        "Index table segment's edit unit byte count 1 contradicts the essence descriptor, whose edit units are 2 "
        "bytes"}},
      {"rdd9-short-sound.mxf",
       "rdd9.mxf",
       shorten_last_sound(16),
       {"Sound element of 3824 bytes", "Sound element of 3824 bytes"}},
      {"dv-short-sound.mxf",
       "ffmpeg_dv.mxf",
       shorten_last_sound(16),
       {"Sound element of 3824 bytes", "Sound element of 3824 bytes"}},
      {"channels-60533.mxf",
       "two.mxf",
       set_item(kiv_test::WAVE_DESCRIPTOR_KEY, kiv_test::CHANNEL_COUNT_TAG, 60533),
       {"Sound track 2001's descriptor states ChannelCount 60533 and QuantizationBits 16, "
        "a block of 121066 bytes, but BlockAlign 2",
        "Sound track 2001's descriptor states ChannelCount 60533 and QuantizationBits 16, "
        "a block of 121066 bytes, but BlockAlign 2"}},
      {"channels-2.mxf",
       "two.mxf",
       set_item(kiv_test::WAVE_DESCRIPTOR_KEY, kiv_test::CHANNEL_COUNT_TAG, 2),
       {"Sound track 2001's descriptor states ChannelCount 2 and QuantizationBits 16, "
        "a block of 4 bytes, but BlockAlign 2",
        "Sound track 2001's descriptor states ChannelCount 2 and QuantizationBits 16, "
        "a block of 4 bytes, but BlockAlign 2"}},
      // a material package track's edit rate, and a file package track's, that the other does not map onto
      {"mp-rate-mpeg2.mxf",
       "lg.mxf",
       track_edit_rate(0x36, 1),
       {"ERROR: 'mp-rate-mpeg2.mxf' is damaged: material package track 1001's edit rate 16777241/1 does not map "
        "onto its file package track's 25/1\n",
        "ERROR: 'mp-rate-mpeg2.mxf' is damaged: material package track 1001's edit rate 16777241/1 does not map "
        "onto its file package track's 25/1\n"}},
      {"mp-rate-dv.mxf",
       "dv.mxf",
       track_edit_rate(0x36, 1),
       {"edit rate 16777241/1 does not map onto its file package track's 25/1\n",
        "edit rate 16777241/1 does not map onto its file package track's 25/1\n"}},
      {"mp-rate-as02-audio.mxf",
       "rates/media/rates_a0.mxf",
       track_edit_rate(0x36, 2),
       {"does not map onto its file package track's", "does not map onto its file package track's"}},
      // the file package's rate 48000/1 becomes 48000/8193 (16000/2731) in its track and its index
      // table segment: the clip's 11520 samples would become 1 edit unit, of a size that the index's
      // byte count of a sample contradicts
      // an edit rate that is no rate: the material package's timed text track at 0/1
      {"tt-rate-zero.mxf",
       "tt.mxf",
       [](Bytes *bytes) {
         LocalSets sets(*bytes);
         vector<Bytes> tracks = sets.Tracks(*bytes, 0x36, 3);
         ASSERT_EQ(tracks.size(), 1u);
         vector<size_t> rates = sets.Values(tracks[0], 0x4b01);
         ASSERT_FALSE(rates.empty());
         for (size_t rate : rates) fill(bytes->begin() + rate, bytes->begin() + rate + 4, 0);
       },
       {"The material package track 3001 has the edit rate 0/1, which is no rate\n",
        "The material package track 3001 has the edit rate 0/1, which is no rate\n"}},
      {"fsp-rate-clip.mxf",
       "clip.mxf",
       [](Bytes *bytes) {
         LocalSets sets(*bytes);
         vector<Bytes> tracks = sets.Tracks(*bytes, 0x37, 2);
         ASSERT_EQ(tracks.size(), 1u);
         vector<size_t> rates = sets.Values(tracks[0], 0x4b01);
         for (const LocalSets::Set &s : sets.sets) {
           if (s.kind == 0x01 && s.items.count(0x3f0b)) rates.push_back(s.items.at(0x3f0b));
         }
         ASSERT_GE(rates.size(), 2u);
         for (size_t rate : rates) (*bytes)[rate + 6] = 0x20;
       },
       {"Index table segment's edit unit byte count 2 contradicts the essence descriptor, whose edit units are "
        "16386 bytes\n",
        "Index table segment's edit unit byte count 2 contradicts the essence descriptor, whose edit units are "
        "16386 bytes\n"}},
      // the second sound track's sequence naming a component that is not there, the material
      // package's last track not there, and a multiple descriptor naming itself as a sub-descriptor
      {"components-uuid.mxf",
       "pcm3.mxf",
       reference_element([](const LocalSets &sets, const Bytes &bytes) {
         vector<size_t> elements;
         vector<Bytes> tracks = sets.Tracks(bytes, 0x36, 2);
         if (tracks.size() != 2) return elements;
         for (size_t sequence : sets.Values(tracks[1], 0x4803)) {
           for (size_t components : sets.Values(LocalSets::Uid(bytes, sequence), 0x1001))
             elements.push_back(LocalSets::Elements(bytes, components).at(0));
         }
         return elements;
       }),
       {"is damaged: a reference of the Sequence set's StructuralComponents item names no set in the file\n",
        "is damaged: a reference of the Sequence set's StructuralComponents item names no set in the file\n"}},
      {"tracks-item.mxf",
       "pcm3.mxf",
       reference_element([](const LocalSets &sets, const Bytes &bytes) {
         vector<size_t> elements;
         for (const LocalSets::Set &s : sets.sets) {
           if (s.kind == 0x36 && s.items.count(0x4403))
             elements.push_back(LocalSets::Elements(bytes, s.items.at(0x4403)).back());
         }
         return elements;
       }),
       {"is damaged: a reference of the MaterialPackage set's Tracks item names no set in the file\n",
        "is damaged: a reference of the MaterialPackage set's Tracks item names no set in the file\n"}},
      {"descriptor-cycle.mxf",
       "pcm3.mxf",
       [](Bytes *bytes) {
         LocalSets sets(*bytes);
         bool found = false;
         for (const LocalSets::Set &s : sets.sets) {
           if (s.kind != 0x44 || !s.items.count(0x3f01) || !s.items.count(0x3c0a)) continue;
           size_t first = LocalSets::Elements(*bytes, s.items.at(0x3f01)).at(0);
           copy(bytes->begin() + s.items.at(0x3c0a), bytes->begin() + s.items.at(0x3c0a) + 16, bytes->begin() + first);
           found = true;
         }
         ASSERT_TRUE(found);
       },
       {"is damaged: a multiple descriptor's sub-descriptors name a descriptor already entered\n",
        "is damaged: a multiple descriptor's sub-descriptors name a descriptor already entered\n"}},
      // the first content package copied once more right after itself: the footer and the random
      // index pack's offsets are one package short of where the partitions now are
      {"package-copied.mxf",
       "lg.mxf",
       [](Bytes *bytes) {
         vector<size_t> keys = element_keys(*bytes);
         ASSERT_EQ(keys.size(), 12u);
         Bytes package(bytes->begin() + keys[0], bytes->begin() + keys[2]);
         bytes->insert(bytes->begin() + keys[2], package.begin(), package.end());
       },
       {"ERROR: A read error occurred: The random index pack lists a partition at offset 0x",
        "ERROR: A read error occurred: The random index pack lists a partition at offset 0x"}},
      // the last picture element's length 16 smaller: 16 bytes of it, before the next partition,
      // would be taken for a key
      {"picture-cut-short.mxf",
       "lg_picture.mxf",
       [](Bytes *bytes) {
         vector<size_t> keys = element_keys(*bytes);
         ASSERT_EQ(keys.size(), 6u);
         size_t length = keys[5] + 16;
         ASSERT_EQ((*bytes)[length], 0x83);
         uint32_t value = ((*bytes)[length + 1] << 16 | (*bytes)[length + 2] << 8 | (*bytes)[length + 3]) - 16;
         for (size_t i = 0; i < 3; i++) (*bytes)[length + 1 + i] = (uint8_t)(value >> (16 - 8 * i));
       },
       {"in the content package of edit unit 5 is followed by bytes that start no KLV",
        "in the content package of edit unit 5 is followed by bytes that start no KLV"}},
      // a growing file (its header open and incomplete) with its second of three content packages
      // deleted, while its random index pack still lists the partitions where they were: the
      // footer's index places the third where the packages walked do not
      {"growing-package-deleted.mxf",
       "growing3.mxf",
       [](Bytes *bytes) {
         ASSERT_EQ((*bytes)[14], 0x01);
         vector<size_t> keys = element_keys(*bytes);
         ASSERT_EQ(keys.size(), 6u);
         bytes->erase(bytes->begin() + keys[2], bytes->begin() + keys[4]);
       },
       {"ERROR: A read error occurred: Index table segment gives edit unit 2 the stream offset ",
        "ERROR: A read error occurred: Index table segment gives edit unit 2 the stream offset "}},
      // a reference byte that would drop the sound track with no word: ffmpeg's OP-1A and D-10,
      // kivwrap's OP-1A, D-10 and AS-11
      {"ref-clip-package.mxf", "ffmpeg_dv.mxf", reference_byte(CLIP_PACKAGE), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-clip-track.mxf", "ffmpeg_dv.mxf", reference_byte(CLIP_TRACK), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-data-definition.mxf", "ffmpeg_dv.mxf", reference_byte(DATA_DEFINITION), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-file-track-id.mxf", "ffmpeg_dv.mxf", reference_byte(FILE_TRACK_ID), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-linked-track-id.mxf", "ffmpeg_dv.mxf", reference_byte(LINKED_TRACK_ID), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-kw-clip-track.mxf", "lg.mxf", reference_byte(CLIP_TRACK), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-kw-linked-track-id.mxf", "lg.mxf", reference_byte(LINKED_TRACK_ID), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-d10-file-track-id.mxf", "kw_d10.mxf", reference_byte(FILE_TRACK_ID), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-d10-data-definition.mxf", "kw_d10.mxf", reference_byte(DATA_DEFINITION), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-ffd10-clip-package.mxf", "ffmpeg_d10.mxf", reference_byte(CLIP_PACKAGE), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-ffd10-linked-track-id.mxf",
       "ffmpeg_d10.mxf",
       reference_byte(LINKED_TRACK_ID),
       {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-as11-clip-package.mxf", "as11.mxf", reference_byte(CLIP_PACKAGE), {UNREAD_TRACK, UNREAD_TRACK}},
      {"ref-as11-file-track-id.mxf", "as11.mxf", reference_byte(FILE_TRACK_ID), {UNREAD_TRACK, UNREAD_TRACK}},
      // A picture element's length changed inside its content package, where fill follows it:
      // a DV frame made short, which its descriptor contradicts, and DNxHR and MPEG-2 frames
      // that end where no KLV starts (a DNxHR frame 16 bytes longer takes the fill's key).
      {"dv-frame-short.mxf",
       "ffmpeg_dv.mxf",
       picture_length(1, -16),
       {"Picture element of 143984 bytes at file position 0x", "Picture element of 143984 bytes at file position 0x"}},
      {"dnxhr-frame-short.mxf",
       "ffmpeg_dnxhr.mxf",
       picture_length(1, -1),
       {"Essence element of 266239 bytes at file position 0x", "Essence element of 266239 bytes at file position 0x"}},
      {"dnxhr-frame-long.mxf",
       "ffmpeg_dnxhr.mxf",
       picture_length(1, 16),
       {"in the content package of edit unit 1 is followed by bytes that start no KLV",
        "in the content package of edit unit 1 is followed by bytes that start no KLV"}},
      {"mpeg2-5994-frame-short.mxf",
       "ffmpeg_5994.mxf",
       picture_length(1, -16),
       {"in the content package of edit unit 1 is followed by bytes that start no KLV",
        "in the content package of edit unit 1 is followed by bytes that start no KLV"}},
      // the file written to a pipe with its last content package copied once more before the
      // footer: the index's last edit unit would take both
      {"pipe-package-copied.mxf",
       "ffmpeg_pipe.mxf",
       last_package_copied(true),
       {"A system item at file position 0x", "edit units that the footer's index holds"}},
      {"pipe-elements-copied.mxf",
       "ffmpeg_pipe.mxf",
       last_package_copied(false),
       {"An essence element of track number 0x15010500 at file position 0x",
        "First element in content package has different key than before"}},
      // ffmpeg's OP-Atom clip of 2 frames written twice: each copy would pass for a frame, where
      // the index after them splits the first
      {"clip-twice.mxf",
       "ffmpeg_atom_j2k.mxf",
       last_package_copied(false),
       {"Essence element of track number 0x15010800 at file position 0x",
        "Essence element of track number 0x15010800 at file position 0x"}},
      // GStreamer's sound written to a pipe and kivwrap's single-pass file (their headers open),
      // each with its first content package deleted: the index still holds 3 edit units
      {"gst-package-deleted.mxf",
       "gst_pipe_sound.mxf",
       delete_first_package,
       {"ERROR: Failed to calc valid last edit unit size because essence data size",
        "ERROR: A read error occurred: Index table segment gives edit unit "}},
      {"growing-first-package-deleted.mxf",
       "growing3.mxf",
       delete_first_package,
       {"ERROR: Failed to calc valid last edit unit size because essence data size",
        "ERROR: A read error occurred: Index table segment gives edit unit "}},
      // ffmpeg's OP-Atom MPEG-2 and JPEG 2000 clips: the clip's length changed, which ends its
      // value where no KLV starts (the last frame short, or with the next key's first bytes)
      {"atom-m2-clip-16.mxf",
       "atom_m2.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, -16); },
       {text(clip_length_error(atom_m2, -16)), text(clip_length_error(atom_m2, -16))}},
      {"atom-m2-clip-1.mxf",
       "atom_m2.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, -1); },
       {text(clip_length_error(atom_m2, -1)), text(clip_length_error(atom_m2, -1))}},
      {"atom-m2-clip+1.mxf",
       "atom_m2.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, 1); },
       {text(clip_length_error(atom_m2, 1)), text(clip_length_error(atom_m2, 1))}},
      {"atom-m2-clip+16.mxf",
       "atom_m2.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, 16); },
       {text(clip_length_error(atom_m2, 16)), text(clip_length_error(atom_m2, 16))}},
      {"atom-j2k-clip-16.mxf",
       "atom_j2k.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, -16); },
       {text(clip_length_error(atom_j2k, -16)), text(clip_length_error(atom_j2k, -16))}},
      {"atom-j2k-clip-1.mxf",
       "atom_j2k.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, -1); },
       {text(clip_length_error(atom_j2k, -1)), text(clip_length_error(atom_j2k, -1))}},
      {"atom-j2k-clip+1.mxf",
       "atom_j2k.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, 1); },
       {text(clip_length_error(atom_j2k, 1)), text(clip_length_error(atom_j2k, 1))}},
      {"atom-j2k-clip+16.mxf",
       "atom_j2k.mxf",
       [](Bytes *bytes) { change_clip_length(bytes, 16); },
       {text(clip_length_error(atom_j2k, 16)), text(clip_length_error(atom_j2k, 16))}},
      // the JPEG 2000 clip's VBE index: edit unit 0 moved off the clip's start (frame 0 would lack
      // its first 255 bytes), edit unit 2 before edit unit 1
      {"atom-j2k-offset-0.mxf",
       "atom_j2k.mxf",
       [](Bytes *bytes) { set_stream_offset(bytes, 0, 255); },
       {"Index entry of edit unit 0 gives stream offset 255 where the clip starts, at 0\n",
        "Index entry of edit unit 0 gives stream offset 255 where the clip starts, at 0\n"}},
      {"atom-j2k-offset-falls.mxf",
       "atom_j2k.mxf",
       [](Bytes *bytes) { set_stream_offset(bytes, 2, 1); },
       {text(falling_offset_error(atom_j2k)), text(falling_offset_error(atom_j2k))}},
      // the clip's key naming a track number that no track has
      {"atom-m2-track.mxf",
       "atom_m2.mxf",
       rename_clip_track,
       {text(clip_track_error(atom_m2)), text(clip_track_error(atom_m2))}},
      {"atom-j2k-track.mxf",
       "atom_j2k.mxf",
       rename_clip_track,
       {text(clip_track_error(atom_j2k)), text(clip_track_error(atom_j2k))}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!have_gstreamer && string(c.source).compare(0, 4, "gst_") == 0) continue;
    Bytes bytes = kiv_test::ReadFileBytes(dir + "/" + c.source);
    c.damage(&bytes);
    kiv_test::WriteFileBytes(dir + "/" + c.name, bytes);
    for (size_t mode = 0; mode < 2; mode++) {
      SCOPED_TRACE(mode);
      vector<string> args = {"--track-chksum", "md5", "-p", "damaged"};
      args.insert(args.end(), WALK_MODES[mode].begin(), WALK_MODES[mode].end());
      args.push_back(c.name);
      ProgramResult result = kivdump(dir, args);
      EXPECT_EQ(result.exit_code, 1) << result.out;
      bool named = false;
      for (size_t pos = result.err.find("ERROR: "); pos != string::npos; pos = result.err.find("ERROR: ", pos + 1))
        named = named || result.err.substr(pos, result.err.find('\n', pos) - pos).find(string("'") + c.name + "'") !=
                             string::npos;
      EXPECT_TRUE(named) << result.err;
      EXPECT_NE(result.err.find(c.what[mode]), string::npos) << result.err;
      EXPECT_TRUE(report_checksums(result.out).empty()) << result.out;
    }
  }
}

// An index table segment whose IndexEditRate is 0/0 is named with the value it holds (not as the
// 0/1 that a normalised rate would show) and is not used; the walk reads the essence.
TEST(KivdumpExitTruth, IndexEditRateThatIsNoRateIsNamed) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  kivwrap(dir, {"-t", "op1a", "-o", "dv_rate.mxf", "--dv", "v.dv"});
  Bytes bytes = kiv_test::ReadFileBytes(dir + "/dv_rate.mxf");
  vector<kiv_test::SetItem> rates = kiv_test::LocalSetItems(bytes, kiv_test::INDEX_SEGMENT_KEY, 0x3f0b);
  ASSERT_FALSE(rates.empty());
  for (const kiv_test::SetItem &rate : rates) kiv_test::SetItemValue(&bytes, rate, 0);
  kiv_test::WriteFileBytes(dir + "/dv_rate0.mxf", bytes);
  for (const vector<string> &mode : WALK_MODES) {
    vector<string> args = mode;
    args.insert(args.end(), {"-p", "rate0", "dv_rate0.mxf"});
    ProgramResult result = kivdump(dir, args);
    EXPECT_NE(result.err.find("The index table segment of IndexSID 1 starting at edit unit 0 has the IndexEditRate "
                              "0/0, which is no rate\n"),
              string::npos)
        << result.err;
    EXPECT_TRUE(kiv_test::ReadFileBytes(dir + "/rate0_v0.raw") == input_essence(dir, {"v.dv", 0, 6}));
  }
}

// The clip damage of the table read from standard input, a pipe: exit 1 with the same error; and
// a clip written twice, which a pipe that cannot look ahead to the footer takes for two frames.
TEST(KivdumpExitTruth, DamagedClipsFailFromStandardInput) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  make_opatom_clips(dir);
  kiv_test::Shell("cd '" + dir + "' && " + kiv_test::FFMPEG_COMMAND +
                  "-f lavfi -i testsrc=size=160x120:rate=25 -frames:v 2 -c:v libopenjpeg -f mxf_opatom atom_j2k2.mxf");
  struct Case {
    const char *source;
    function<void(Bytes *)> damage;
    function<string(const Bytes &)> error;
  };
  const Case cases[] = {
      {"atom_m2.mxf", [](Bytes *b) { change_clip_length(b, -16); },
       [](const Bytes &b) { return clip_length_error(b, -16); }},
      {"atom_m2.mxf", [](Bytes *b) { change_clip_length(b, 1); },
       [](const Bytes &b) { return clip_length_error(b, 1); }},
      {"atom_j2k.mxf", [](Bytes *b) { change_clip_length(b, -1); },
       [](const Bytes &b) { return clip_length_error(b, -1); }},
      {"atom_j2k.mxf", [](Bytes *b) { change_clip_length(b, 16); },
       [](const Bytes &b) { return clip_length_error(b, 16); }},
      {"atom_j2k.mxf", [](Bytes *b) { set_stream_offset(b, 0, 255); },
       [](const Bytes &) {
         return string("Index entry of edit unit 0 gives stream offset 255 where the clip starts, at 0\n");
       }},
      {"atom_j2k.mxf", [](Bytes *b) { set_stream_offset(b, 2, 1); }, falling_offset_error},
      {"atom_m2.mxf", rename_clip_track, clip_track_error},
      {"atom_j2k.mxf", rename_clip_track, clip_track_error},
      // the header gives the footer's position: each copy lies a clip's length from it
      {"atom_j2k2.mxf", [](Bytes *b) { copy_last_package(b, false); }, clip_twice_error},
  };
  for (const Case &c : cases) {
    Bytes bytes = kiv_test::ReadFileBytes(dir + "/" + c.source);
    string error = c.error(bytes);
    SCOPED_TRACE(error);
    c.damage(&bytes);
    kiv_test::WriteFileBytes(dir + "/piped.mxf", bytes);
    int exit_code = kiv_test::RunCommand("(cd '" + dir + "' && cat piped.mxf | " + KIVDUMP_PATH +
                                         " --track-chksum md5 -p piped - > piped.out 2> piped.err)");
    string out = kiv_test::ReadFileText(dir + "/piped.out");
    string err = kiv_test::ReadFileText(dir + "/piped.err");
    EXPECT_EQ(exit_code, 1) << err;
    EXPECT_NE(err.find("ERROR: A read error occurred: " + error), string::npos) << err;
    EXPECT_TRUE(report_checksums(out).empty()) << out;
  }
}

// A file still being written (its header partition open and incomplete, the duration unknown)
// cut inside an edit unit: the read ends cleanly at the last whole edit unit, with or without
// growing-file retries, through the index and by walking; the essence is the file's so far.
// A package deleted from a file whose header is open: read from standard input, where no footer
// is known until the walk meets it, the index is held against the packages delivered.
TEST(KivdumpExitTruth, PackageDeletedUnderAnOpenHeaderFailsFromAPipe) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  vector<string> sources = {"single_pass3.mxf"};
  kivwrap(dir, {"-t", "op1a", "-o", "single_pass3.mxf", "--single-pass", "--dur", "3", "--mpeg2lg", "lg.m2v", "--wave",
                "b.wav"});
  if (make_gst_pipe_sound(dir)) sources.push_back("gst_pipe_sound.mxf");
  vector<string> files;
  for (const string &source : sources) {
    Bytes bytes = kiv_test::ReadFileBytes(dir + "/" + source);
    ASSERT_EQ(bytes[14], 0x01);  // the header partition pack's key: open and incomplete
    delete_first_package(&bytes);
    kiv_test::WriteFileBytes(dir + "/deleted_" + source, bytes);
    files.push_back(source);
    files.push_back("deleted_" + source);
  }
  for (const string &file : files) {
    bool intact = file.compare(0, 8, "deleted_") != 0;
    for (bool checks : {false, true}) {
      SCOPED_TRACE(file + (checks ? " with checks" : ""));
      // through a pipe: a file as standard input could seek
      ProgramResult result;
      result.exit_code = kiv_test::RunCommand("(cd '" + dir + "' && cat '" + file + "' | " + KIVDUMP_PATH +
                                              " -p piped" + (checks ? " --check-end --check-complete" : "") +
                                              " - > .capture/piped.out 2> .capture/piped.err)");
      result.err = kiv_test::ReadFileText(dir + "/.capture/piped.err");
      EXPECT_EQ(result.exit_code, intact ? 0 : 1) << result.err;
      if (!intact) {
        // the walk's packages against the index's entries, as the footer's segment is read
        EXPECT_NE(result.err.find("ERROR: A read error occurred: Index table segment gives edit unit "), string::npos)
            << result.err;
      }
    }
  }
}

// A body partition pack whose ThisPartition is not where the pack lies: the essence after it is
// damaged, with the index, walked and from a pipe; a moved pack of the index partition, which
// holds no essence, leaves the essence read whole.
TEST(KivdumpExitTruth, MovedPartitionPackIsDamageForItsEssence) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  kivwrap(dir, {"-t", "op1a", "-o", "partitions.mxf", "--mpeg2lg", "lg.m2v"});
  const Bytes intact = kiv_test::ReadFileBytes(dir + "/partitions.mxf");
  const Bytes body_key = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x03};
  // the body partition packs, the essence's and the index's, by their BodySID
  size_t essence_pack = 0;
  size_t index_pack = 0;
  for (auto pos = search(intact.begin(), intact.end(), body_key.begin(), body_key.end()); pos != intact.end();
       pos = search(pos + 1, intact.end(), body_key.begin(), body_key.end())) {
    size_t key = (size_t)(pos - intact.begin());
    size_t size;
    kiv_test::BerLength(intact, key + 16, &size);
    size_t value = key + 16 + size;
    bool has_body =
        intact[value + 60] != 0 || intact[value + 61] != 0 || intact[value + 62] != 0 || intact[value + 63] != 0;
    (has_body ? essence_pack : index_pack) = key;
  }
  ASSERT_NE(essence_pack, 0u);
  ASSERT_NE(index_pack, 0u);
  const Bytes input = kiv_test::ReadFileBytes(dir + "/lg.m2v");
  for (size_t pack : {essence_pack, index_pack}) {
    Bytes bytes = intact;
    size_t size;
    kiv_test::BerLength(bytes, pack + 16, &size);
    kiv_test::SetItemValue(&bytes, {0, pack + 16 + size + 8, 8}, pack + 0x100);
    kiv_test::WriteFileBytes(dir + "/moved.mxf", bytes);
    char text[160];
    snprintf(text, sizeof(text),
             "Partition pack at file position 0x%zx gives ThisPartition 0x%zx, not where it lies: the essence that "
             "follows it is damaged\n",
             pack, pack + 0x100);
    for (int mode = 0; mode < 3; mode++) {
      SCOPED_TRACE(to_string(pack) + " mode " + to_string(mode));
      ProgramResult result;
      if (mode < 2) {
        vector<string> args = WALK_MODES[mode];
        args.insert(args.end(), {"-p", "moved", "moved.mxf"});
        result = kivdump(dir, args);
      } else {
        result.exit_code = kiv_test::RunCommand("(cd '" + dir + "' && cat moved.mxf | " + KIVDUMP_PATH +
                                                " -p moved - > .capture/moved.out 2> .capture/moved.err)");
        result.err = kiv_test::ReadFileText(dir + "/.capture/moved.err");
      }
      if (pack == essence_pack) {
        EXPECT_EQ(result.exit_code, 1) << result.err;
        EXPECT_NE(result.err.find(text), string::npos) << result.err;
      } else {
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_TRUE(kiv_test::ReadFileBytes(dir + "/moved_v0.raw") == input);
      }
    }
  }
}

TEST(KivdumpExitTruth, GrowingFileEndsAtItsLastWholeEditUnit) {
  KIV_REQUIRE_TOOL("ffmpeg");
  string dir = work_dir();
  kivwrap(dir, {"-t", "op1a", "-o", "single_pass.mxf", "--single-pass", "--vc3", "dnx.dnxhd", "--wave", "a.wav"});
  Bytes whole = kiv_test::ReadFileBytes(dir + "/single_pass.mxf");
  ASSERT_EQ(whole[14], 0x01);  // the header partition pack's key: open and incomplete
  kiv_test::WriteFileBytes(dir + "/growing.mxf", Bytes(whole.begin(), whole.begin() + whole.size() * 55 / 100));
  ASSERT_EQ(kivdump(dir, {"-p", "whole", "single_pass.mxf"}).exit_code, 0);
  map<string, Bytes> complete = kiv_test::EssenceOutputs(dir, "whole");
  ASSERT_EQ(complete.size(), 2u);

  const vector<string> reads[] = {{}, {"--gf", "--gf-retries", "1", "--gf-delay", "0"}, {"--disable-indexing-file"}};
  for (const vector<string> &read : reads) {
    SCOPED_TRACE(read.empty() ? "" : read[0]);
    vector<string> args = {"--track-chksum", "md5", "-p", "part"};
    args.insert(args.end(), read.begin(), read.end());
    args.push_back("growing.mxf");
    ProgramResult result = kivdump(dir, args);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out.find("  error   : "), string::npos) << result.out;
    EXPECT_NE(result.out.find("  info    : Read 27 samples (00:00:01:02 @25Hz)\n"), string::npos) << result.out;
    EXPECT_EQ(report_checksums(result.out).size(), 2u);
    map<string, Bytes> part = kiv_test::EssenceOutputs(dir, "part");
    ASSERT_EQ(part.size(), 2u);
    for (const auto &file : part) {
      const Bytes &full = complete[file.first];
      EXPECT_EQ(file.second.size(), full.size() / 50 * 27) << file.first;
      EXPECT_TRUE(equal(file.second.begin(), file.second.end(), full.begin())) << file.first;
    }
  }
}
