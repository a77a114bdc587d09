#ifndef KIV_APPS_PROPERTY_FILE_PARSER_H_
#define KIV_APPS_PROPERTY_FILE_PARSER_H_

#include <cstdio>
#include <string>

namespace kiv {

// Reads text files of "name: value" lines. Lines whose first non-blank character is '#' are
// comments, blank lines and lines starting with ':' are skipped, and names and values are trimmed.
// The parser prints its own errors to standard error.
class PropertyFileParser {
 public:
  PropertyFileParser();
  ~PropertyFileParser();

  // False, with the reason on standard error, when the file cannot be opened.
  bool Open(const std::string &filename);

  // The next property; false at the end of the file or after a malformed line, and on every call
  // after that.
  bool ParseNext(std::string *name, std::string *value);

  // True when parsing stopped at a malformed line rather than at the end of the file.
  bool HaveError() const { return mError; }

 private:
  FILE *mFile;
  int mLastChar;
  int mLineNumber;
  bool mEnd;
  bool mError;
};

}  // namespace kiv

#endif
