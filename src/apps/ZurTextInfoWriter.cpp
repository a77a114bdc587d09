/*
 * Prints the report to a stream as it is produced, holding back only annotations. The start
 * methods of sections, arrays and complex items write their line at the current level and then
 * raise it. Their end methods write nothing and only lower it, so starts and ends must pair up.
 * Annotations gathered beforehand go out once, at the end of the next line.
 */
#include "src/apps/ZurTextInfoWriter.h"

#include <cerrno>
#include <climits>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"

using namespace kiv;
using namespace std;

ZurTextInfoWriter *ZurTextInfoWriter::Open(const string &filename) {
  FILE *file = fopen(filename.c_str(), "wb");
  if (!file) {
    log_error("Failed to open text file '%s' for writing: %s\n", filename.c_str(), kiv_strerror(errno).c_str());
    return nullptr;
  }
  return new ZurTextInfoWriter(file);
}

ZurTextInfoWriter::ZurTextInfoWriter(FILE *file, bool own_file)
    : mFile(file), mOwnFile(own_file && file != stdout && file != stderr), mLevel(0) {
  mItemValueIndents.push_back(16);
}

ZurTextInfoWriter::~ZurTextInfoWriter() {
  if (mFile && mOwnFile) fclose(mFile);
}

void ZurTextInfoWriter::StartLine() {
  // The guard is needed because %*c prints its blank even at width 0; level 3 gives width 6.
  if (mLevel > 0) fprintf(mFile, "%*c", 2 * mLevel, ' ');
}

void ZurTextInfoWriter::EndLevel() {
  KIV_ASSERT(mLevel > 0);
  mLevel--;
}

void ZurTextInfoWriter::Start(const string &name) {
  (void)name;
  WriteAnnotations();
  fputc('\n', mFile);
}

void ZurTextInfoWriter::End() {
  // The stream stays open until destruction, so the finished report is flushed here.
  fflush(mFile);
  mLevel = 0;
}

void ZurTextInfoWriter::StartSection(const string &name) {
  StartLine();
  fputs(CamelCaseName(name).c_str(), mFile);
  // A section at level 0 reads as a plain heading; nested ones take a colon.
  if (mLevel > 0) fputc(':', mFile);
  WriteAnnotations();
  fputc('\n', mFile);
  mLevel++;
}

void ZurTextInfoWriter::EndSection() { EndLevel(); }

void ZurTextInfoWriter::StartArrayItem(const string &name, size_t size) {
  StartLine();
  fprintf(mFile, "%s: (%zu)", CamelCaseName(name).c_str(), size);
  WriteAnnotations();
  fputc('\n', mFile);
  mLevel++;
}

void ZurTextInfoWriter::EndArrayItem() { EndLevel(); }

void ZurTextInfoWriter::StartArrayElement(const string &name, size_t index) {
  StartLine();
  fprintf(mFile, "%s #%zu:", CamelCaseName(name).c_str(), index);
  WriteAnnotations();
  fputc('\n', mFile);
  mLevel++;
}

void ZurTextInfoWriter::EndArrayElement() { EndLevel(); }

void ZurTextInfoWriter::StartComplexItem(const string &name) {
  StartLine();
  // Unlike section and array names, this name is printed as given, without CamelCaseName.
  fprintf(mFile, "%s:", name.c_str());
  WriteAnnotations();
  fputc('\n', mFile);
  mLevel++;
}

void ZurTextInfoWriter::EndComplexItem() { EndLevel(); }

void ZurTextInfoWriter::WriteDurationItem(const string &name, int64_t duration, mxfRational rate) {
  if (duration >= 0)
    ZurInfoWriter::WriteDurationItem(name, duration, rate);
  else
    WriteTimeItem(name, duration, rate, "unknown");
}

void ZurTextInfoWriter::WriteItem(const string &name, const string &value) {
  // With the column at 16, a name of 5 characters gets 11 blanks before the colon. Indentation is
  // not counted, so values move right by two per level.
  int width = mItemValueIndents.back();
  int padding = width > (int)name.size() ? width - (int)name.size() : 0;
  StartLine();
  fputs(name.c_str(), mFile);
  // A name at or beyond the column still gets one blank before the colon below level 0.
  if (padding > 0 || mLevel > 0) fprintf(mFile, "%*c", padding > 0 ? padding : 1, ' ');
  fputs(": ", mFile);
  fputs(value.c_str(), mFile);
  WriteAnnotations();
  fputc('\n', mFile);
}

void ZurTextInfoWriter::PushItemValueIndent(size_t value_indent) {
  // The indent ends up as a printf field width, which is an int.
  KIV_CHECK(value_indent <= INT_MAX);
  mItemValueIndents.push_back((int)value_indent);
}

void ZurTextInfoWriter::PopItemValueIndent() {
  mItemValueIndents.pop_back();
  // WriteItem reads the last entry without a check, so the stack must never stay empty.
  if (mItemValueIndents.empty()) mItemValueIndents.push_back(16);
}

void ZurTextInfoWriter::WriteAnnotations() {
  if (mAnnotations.empty()) return;
  fputs(" (", mFile);
  for (size_t i = 0; i < mAnnotations.size(); i++) {
    if (i > 0) fputs(", ", mFile);
    fprintf(mFile, "%s='%s'", mAnnotations[i].first.c_str(), mAnnotations[i].second.c_str());
  }
  fputc(')', mFile);
  // Without this the same annotations would appear again on the next line.
  mAnnotations.clear();
}
