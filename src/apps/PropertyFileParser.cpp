/*
 * Reads a property file character by character and hands out one name and value pair per ParseNext
 * call. Open must succeed first; it also resets the line count and both flags, so one parser can
 * read several files in turn. Once mEnd is set no more is read, and mError tells a malformed line
 * from the end of the file.
 */
#include "src/apps/PropertyFileParser.h"

#include <cerrno>

#include "src/common/KIVException.h"
#include "src/common/Utils.h"

using namespace std;
using namespace kiv;

PropertyFileParser::PropertyFileParser() : mFile(nullptr), mLastChar(0), mLineNumber(1), mEnd(false), mError(false) {}

PropertyFileParser::~PropertyFileParser() {
  if (mFile) fclose(mFile);
}

bool PropertyFileParser::Open(const string &filename) {
  if (mFile) fclose(mFile);
  mLastChar = 0;
  mLineNumber = 1;
  mEnd = false;
  mError = false;

  mFile = fopen(filename.c_str(), "rb");
  if (!mFile) {
    fprintf(stderr, "Failed to open property file: %s\n", kiv_strerror(errno).c_str());
    return false;
  }
  return true;
}

bool PropertyFileParser::ParseNext(string *name, string *value) {
  KIV_ASSERT(mFile);
  if (mEnd) return false;

  while (true) {
    int c = getc(mFile);
    // Only '\n' is counted, so "\r\n" counts once: the loop over a line stops at '\r', and the
    // '\n' is counted here on the next pass.
    while (c == '\n' || c == '\r') {
      if (c == '\n') mLineNumber++;
      c = getc(mFile);
    }
    while (c == ' ' || c == '\t') c = getc(mFile);
    mLastChar = c;
    if (c == EOF) {
      mEnd = true;
      return false;
    }

    if (c == '#') {
      while (c != '\n' && c != '\r' && c != EOF) c = getc(mFile);
      if (c == '\n') mLineNumber++;
      mLastChar = c;
      continue;
    }

    string line_name;
    string line_value;
    bool have_colon = false;
    // Only the first colon splits: "start: 01:00:00:00" gives "start" and "01:00:00:00".
    while (c != '\n' && c != '\r' && c != EOF) {
      if (have_colon)
        line_value += (char)c;
      else if (c == ':')
        have_colon = true;
      else
        line_name += (char)c;
      c = getc(mFile);
    }
    mLastChar = c;

    // mLineNumber is still that of the bad line, as its '\n' is counted further down.
    if (!have_colon && !line_name.empty()) {
      fprintf(stderr, "Failed to parse property line %d with name %s\n", mLineNumber, line_name.c_str());
      mError = true;
      mEnd = true;
      return false;
    }
    if (c == '\n') mLineNumber++;
    // An empty name: a line starting with ':' or a line of blanks only.
    if (line_name.empty()) continue;

    *name = trim_string(line_name);
    *value = trim_string(line_value);
    return true;
  }
}
