#ifndef KIV_URI_H_
#define KIV_URI_H_

#include <cstddef>
#include <string>

struct UriUriStructA;

namespace kiv {

// A URI or file path held parsed and normalised. Absolute means it has a scheme.
class URI {
 public:
  URI();
  explicit URI(const char *uri_str);
  explicit URI(const std::string &uri_str);
  URI(const URI &other);
  ~URI();

  URI &operator=(const URI &other);
  void Copy(const URI &other);

  // Each parse first drops what was parsed before, so a failed parse leaves an empty URI.
  bool Parse(const char *uri_str);
  bool Parse(const std::string &uri_str);
  bool ParseFilename(const std::string &filename);
  bool ParseDirectory(const std::string &dir);

  void SetWindowsNameConvert(bool enable) { mWindowsNameConvert = enable; }

  bool MakeAbsolute(const URI &base_uri);
  bool MakeRelative(const URI &base_uri);

  bool IsAbsolute() const;
  bool IsRelative() const { return !IsAbsolute(); }
  bool IsAbsFile() const;
  // Nothing parsed, or a parse that failed.
  bool IsEmpty() const { return ToString().empty(); }

  std::string ToString() const;
  std::string ToFilename() const;

  size_t GetNumSegments() const;
  std::string GetSegment(size_t index) const;
  std::string GetFirstSegment() const;
  std::string GetLastSegment() const;

  void Clear();

  bool operator==(const URI &other) const;

 private:
  void FreeParsed();

  UriUriStructA *mUriUri;
  char *mSourceStr;
  bool mWindowsNameConvert;
};

// A small owned null-terminated string.
class URIStr {
 public:
  URIStr() : mStr(nullptr) {}
  ~URIStr() { Clear(); }

  URIStr(const URIStr &) = delete;
  URIStr &operator=(const URIStr &) = delete;

  void Copy(const char *str);
  void Copy(const URIStr &other) { Copy(other.mStr); }
  void Clear();
  void Allocate(size_t size);

  char *mStr;
};

}  // namespace kiv

#endif
