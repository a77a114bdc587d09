/*
 * Holds one URI in uriparser's structure and converts between URI text, file names, and absolute
 * and relative forms. Text enters through Parse: the filename and directory forms, copying and the
 * two Make methods each build a string and pass it on to Parse, which keeps its own copy. The
 * queries read the parsed structure directly or write it back out as text. A zeroed structure
 * stands for an empty URI, and mSourceStr is set only while there are parsed members to free.
 */
#include "src/common/URI.h"

#include <cstring>
#include <vector>

#include <uriparser/Uri.h>

#include "src/common/KIVException.h"

using namespace kiv;

namespace {

bool has_scheme(const UriUriA *uri) { return uri->scheme.first != nullptr; }

// The end pointer is one past the last character. An absent part and an empty one both give an
// empty string.
std::string range_str(const UriTextRangeA &range) {
  if (!range.first || !range.afterLast || range.afterLast <= range.first) return std::string();
  return std::string(range.first, range.afterLast);
}

std::string uri_to_string(const UriUriA *uri) {
  int chars_required = 0;
  if (uriToStringCharsRequiredA(uri, &chars_required) != URI_SUCCESS) return std::string();
  // The required count leaves out the terminator, while the size passed to the writer includes it.
  std::vector<char> buffer(chars_required + 1);
  if (uriToStringA(buffer.data(), uri, chars_required + 1, nullptr) != URI_SUCCESS) return std::string();
  return buffer.data();
}

const UriPathSegmentA *get_segment(const UriUriA *uri, size_t index) {
  const UriPathSegmentA *segment = uri->pathHead;
  for (size_t i = 0; segment && i < index; i++) segment = segment->next;
  return segment;
}

}  // namespace

URI::URI() : mUriUri(new UriUriA()), mSourceStr(nullptr), mWindowsNameConvert(false) {}

// Delegating to URI() completes the object first, so the destructor still frees mUriUri if the
// check throws.
URI::URI(const char *uri_str) : URI() { KIV_CHECK(Parse(uri_str)); }

URI::URI(const std::string &uri_str) : URI() { KIV_CHECK(Parse(uri_str.c_str())); }

URI::URI(const URI &other) : URI() { Copy(other); }

URI::~URI() {
  FreeParsed();
  delete mUriUri;
}

URI &URI::operator=(const URI &other) {
  if (this != &other) Copy(other);
  return *this;
}

void URI::Copy(const URI &other) {
  mWindowsNameConvert = other.mWindowsNameConvert;
  // Going through text gives this object its own storage, so no range points into the other URI.
  Parse(other.ToString());
}

void URI::FreeParsed() {
  if (mSourceStr) {
    uriFreeUriMembersA(mUriUri);
    delete[] mSourceStr;
    mSourceStr = nullptr;
  }
  // Zeroing leaves null scheme and path pointers, which the queries read as an empty relative URI.
  memset(mUriUri, 0, sizeof(*mUriUri));
}

void URI::Clear() { FreeParsed(); }

bool URI::Parse(const char *uri_str) {
  FreeParsed();
  if (!uri_str) return false;

  size_t len = strlen(uri_str);
  mSourceStr = new char[len + 1];
  memcpy(mSourceStr, uri_str, len + 1);

  // The parsed structure holds ranges into mSourceStr, which therefore lives as long as it.
  const char *error_pos = nullptr;
  if (uriParseSingleUriA(mUriUri, mSourceStr, &error_pos) != URI_SUCCESS) {
    // The parser has freed its members already.
    delete[] mSourceStr;
    mSourceStr = nullptr;
    memset(mUriUri, 0, sizeof(*mUriUri));
    return false;
  }
  if (uriNormalizeSyntaxA(mUriUri) != URI_SUCCESS) {
    FreeParsed();
    return false;
  }
  return true;
}

bool URI::Parse(const std::string &uri_str) { return Parse(uri_str.c_str()); }

bool URI::ParseFilename(const std::string &filename) {
  std::vector<char> uri_str(3 * filename.size() + 8 + (mWindowsNameConvert ? 1 : 0));
  int result;
  if (mWindowsNameConvert) {
    std::string windows_name = filename;
    for (char &c : windows_name) {
      // The Windows conversion takes only backslashes as separators.
      if (c == '/') c = '\\';
    }
    result = uriWindowsFilenameToUriStringA(windows_name.c_str(), uri_str.data());
  } else {
    result = uriUnixFilenameToUriStringA(filename.c_str(), uri_str.data());
  }
  if (result != URI_SUCCESS) {
    FreeParsed();
    return false;
  }
  return Parse(uri_str.data());
}

// The closing separator matters when the directory serves as a base, because resolving drops
// whatever follows the last slash: "c" against "/a/b/" gives "/a/b/c", but against "/a/b" it gives
// "/a/c".
bool URI::ParseDirectory(const std::string &dir) {
  std::string dir_name = dir;
  if (mWindowsNameConvert) {
    if (dir_name.empty() || (dir_name.back() != '\\' && dir_name.back() != '/')) dir_name += '\\';
  } else {
    if (dir_name.empty() || dir_name.back() != '/') dir_name += '/';
  }
  return ParseFilename(dir_name);
}

bool URI::MakeAbsolute(const URI &base_uri) {
  KIV_CHECK(base_uri.IsAbsolute());
  if (IsAbsolute()) return true;

  UriUriA abs_uri;
  memset(&abs_uri, 0, sizeof(abs_uri));
  // A failure here leaves this URI as it was.
  if (uriAddBaseUriA(&abs_uri, mUriUri, base_uri.mUriUri) != URI_SUCCESS) return false;
  // The result points into this URI's and the base's text: take it in as text of its own.
  std::string abs_str = uri_to_string(&abs_uri);
  uriFreeUriMembersA(&abs_uri);

  // Later ToFilename calls use the Unix form unless the flag is set again.
  mWindowsNameConvert = false;
  return Parse(abs_str);
}

bool URI::MakeRelative(const URI &base_uri) {
  KIV_CHECK(base_uri.IsAbsolute());
  if (IsRelative()) return true;

  UriUriA rel_uri;
  memset(&rel_uri, 0, sizeof(rel_uri));
  if (uriRemoveBaseUriA(&rel_uri, mUriUri, base_uri.mUriUri, URI_FALSE) != URI_SUCCESS) return false;
  // With no scheme in common the library returns an absolute URI, which is no relative form; this
  // URI then stays unchanged.
  if (has_scheme(&rel_uri)) {
    uriFreeUriMembersA(&rel_uri);
    return false;
  }
  std::string rel_str = uri_to_string(&rel_uri);
  uriFreeUriMembersA(&rel_uri);

  mWindowsNameConvert = false;
  return Parse(rel_str);
}

bool URI::IsAbsolute() const { return has_scheme(mUriUri); }

bool URI::IsAbsFile() const { return range_str(mUriUri->scheme) == "file"; }

std::string URI::ToString() const { return uri_to_string(mUriUri); }

std::string URI::ToFilename() const {
  if (IsAbsolute() && !IsAbsFile()) return std::string();

  std::string uri_str = ToString();
  // Unescaping and removing the file prefix only shorten the text, so its own length is enough.
  std::vector<char> filename(uri_str.size() + 1);
  int result;
  if (mWindowsNameConvert)
    result = uriUriStringToWindowsFilenameA(uri_str.c_str(), filename.data());
  else
    result = uriUriStringToUnixFilenameA(uri_str.c_str(), filename.data());
  if (result != URI_SUCCESS) return std::string();
  return filename.data();
}

size_t URI::GetNumSegments() const {
  size_t count = 0;
  for (const UriPathSegmentA *segment = mUriUri->pathHead; segment; segment = segment->next) count++;
  return count;
}

// An index past the end gives an empty string, just as an empty segment does.
std::string URI::GetSegment(size_t index) const {
  const UriPathSegmentA *segment = get_segment(mUriUri, index);
  return segment ? range_str(segment->text) : std::string();
}

std::string URI::GetFirstSegment() const { return GetSegment(0); }

// A path that ends in a slash has an empty last segment.
std::string URI::GetLastSegment() const {
  return mUriUri->pathTail ? range_str(mUriUri->pathTail->text) : std::string();
}

// Both sides were normalised when parsed, so differences such as the case of the scheme or a "./"
// in the path do not count.
bool URI::operator==(const URI &other) const { return uriEqualsUriA(mUriUri, other.mUriUri) == URI_TRUE; }

void URIStr::Copy(const char *str) {
  Clear();
  if (!str) return;
  size_t len = strlen(str);
  mStr = new char[len + 1];
  memcpy(mStr, str, len + 1);
}

void URIStr::Clear() {
  delete[] mStr;
  mStr = nullptr;
}

// The size is in bytes and includes the terminator. The buffer starts as an empty string, and size
// 0 leaves mStr null.
void URIStr::Allocate(size_t size) {
  Clear();
  if (size == 0) return;
  mStr = new char[size];
  mStr[0] = '\0';
}
