#ifndef KIVDUMP_VALUE_INDENT_H_
#define KIVDUMP_VALUE_INDENT_H_

#include <cstddef>

#include "src/apps/ZurTextInfoWriter.h"

// Keeps a value column for the text form of the report while a part of a section is written;
// the XML form has none.
class ValueIndent {
 public:
  ValueIndent(kiv::ZurInfoWriter *writer, size_t indent) : mText(dynamic_cast<kiv::ZurTextInfoWriter *>(writer)) {
    if (mText) mText->PushItemValueIndent(indent);
  }
  ~ValueIndent() {
    if (mText) mText->PopItemValueIndent();
  }
  ValueIndent(const ValueIndent &) = delete;
  ValueIndent &operator=(const ValueIndent &) = delete;

 private:
  kiv::ZurTextInfoWriter *mText;
};

#endif
