#ifndef KIV_APPS_ZUR_TEXT_INFO_WRITER_H_
#define KIV_APPS_ZUR_TEXT_INFO_WRITER_H_

#include <cstdio>
#include <string>
#include <vector>

#include "src/apps/ZurInfoWriter.h"

namespace kiv {

// The report as indented lines: two blanks per level, item values at a value column, pending
// annotations in parentheses at the end of the next line. The root has no line of its own.
class ZurTextInfoWriter : public ZurInfoWriter {
 public:
  // Null after logging when the file cannot be opened.
  static ZurTextInfoWriter *Open(const std::string &filename);

 public:
  // Takes the stream over unless own_file is false; it is closed at destruction unless it is
  // stdout or stderr or not owned.
  explicit ZurTextInfoWriter(FILE *file, bool own_file = true);
  ~ZurTextInfoWriter() override;

  void Start(const std::string &name) override;
  void End() override;
  void StartSection(const std::string &name) override;
  void EndSection() override;
  void StartArrayItem(const std::string &name, size_t size) override;
  void EndArrayItem() override;
  void StartArrayElement(const std::string &name, size_t index) override;
  void EndArrayElement() override;
  void StartComplexItem(const std::string &name) override;
  void EndComplexItem() override;

  // An unknown (negative) duration reads "unknown".
  void WriteDurationItem(const std::string &name, int64_t duration, mxfRational rate) override;

  void WriteItem(const std::string &name, const std::string &value) override;

  void PushItemValueIndent(size_t value_indent);
  // The column 16 comes back when the last one is popped.
  void PopItemValueIndent();

  void WriteAnnotations();

 private:
  void StartLine();
  void EndLevel();

  FILE *mFile;
  bool mOwnFile;
  int mLevel;
  std::vector<int> mItemValueIndents;
};

}  // namespace kiv

#endif
