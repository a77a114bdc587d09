#ifndef KIV_APPS_ZUR_INFO_WRITER_H_
#define KIV_APPS_ZUR_INFO_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "mxf/mxf_types.h"
#include "src/common/EnumInfo.h"
#include "src/common/Timecode.h"

namespace kiv {

// The writer of the information report. Report functions describe a tree of sections, arrays,
// array elements, complex items and items with lower-case names and hand over every value in
// its own type; the writer turns each value into text in one fixed way. Annotations collected
// between StartAnnotations and EndAnnotations attach to whatever the concrete writer writes
// next. Nesting is the caller's to keep; the concrete writers do not repair it.
class ZurInfoWriter {
 public:
  ZurInfoWriter();
  virtual ~ZurInfoWriter();

  virtual void SetClipEditRate(mxfRational rate);
  // A second registration of a name replaces the first.
  virtual void RegisterCCName(const std::string &name, const std::string &cc_name);

  virtual void Start(const std::string &name) = 0;
  virtual void End() = 0;
  virtual void StartSection(const std::string &name) = 0;
  virtual void EndSection() = 0;
  virtual void StartArrayItem(const std::string &name, size_t size) = 0;
  virtual void EndArrayItem() = 0;
  virtual void StartArrayElement(const std::string &name, size_t index) = 0;
  virtual void EndArrayElement() = 0;
  virtual void StartComplexItem(const std::string &name) = 0;
  virtual void EndComplexItem() = 0;

  virtual void StartAnnotations();
  virtual void EndAnnotations();

  virtual void WriteStringItem(const std::string &name, const std::string &value);
  virtual void WriteBoolItem(const std::string &name, bool value);
  virtual void WriteIntegerItem(const std::string &name, uint8_t value, bool hex = false);
  virtual void WriteIntegerItem(const std::string &name, uint16_t value, bool hex = false);
  virtual void WriteIntegerItem(const std::string &name, uint32_t value, bool hex = false);
  virtual void WriteIntegerItem(const std::string &name, uint64_t value, bool hex = false);
  virtual void WriteIntegerItem(const std::string &name, int8_t value);
  virtual void WriteIntegerItem(const std::string &name, int16_t value);
  virtual void WriteIntegerItem(const std::string &name, int32_t value);
  virtual void WriteIntegerItem(const std::string &name, int64_t value);
  virtual void WriteRationalItem(const std::string &name, mxfRational value);
  virtual void WriteTimecodeItem(const std::string &name, Timecode value);
  virtual void WriteAUIDItem(const std::string &name, mxfUL value);
  virtual void WriteIDAUItem(const std::string &name, mxfUUID value);
  virtual void WriteUMIDItem(const std::string &name, mxfUMID value);
  virtual void WriteTimestampItem(const std::string &name, mxfTimestamp value);
  virtual void WriteDateOnlyItem(const std::string &name, mxfTimestamp value);
  virtual void WriteVersionTypeItem(const std::string &name, uint16_t value);
  virtual void WriteProductVersionItem(const std::string &name, mxfProductVersion value);
  virtual void WriteDurationItem(const std::string &name, int64_t duration, mxfRational rate);
  virtual void WritePositionItem(const std::string &name, int64_t position, mxfRational rate);
  virtual void WriteEnumItem(const std::string &name, const EnumInfo *table, int value,
                             const std::string &default_name);
  virtual void WriteEnumStringItem(const std::string &name, const EnumInfo *table, int value,
                                   const std::string &default_name);
  virtual void WriteSizeItem(const std::string &name, size_t value);
  // Written as an item also while annotations are collected.
  virtual void WriteByteArrayItem(const std::string &name, const uint8_t *data, size_t size, bool hex);
  // At most 1023 characters; longer results are cut.
  virtual void WriteFormatItem(const std::string &name, const char *format, ...) __attribute__((format(printf, 3, 4)));

  virtual void WriteItem(const std::string &name, const std::string &value) = 0;

  void WriteULItem(const std::string &name, const mxfUL *value);
  void WriteUUIDItem(const std::string &name, const mxfUUID *value);

  // The registered text, or the name without underscores and with the letter that starts it
  // or follows an underscore raised.
  std::string CamelCaseName(const std::string &name) const;

 protected:
  // Emits the value, or keeps it as an annotation while they are collected.
  void WriteValue(const std::string &name, const std::string &value);
  // The duration and position texts, with their count and rate annotations.
  void WriteTimeItem(const std::string &name, int64_t count, mxfRational rate, const std::string &value);
  bool IsAnnotating() const { return mAnnotating; }

  mxfRational mClipEditRate;
  std::map<std::string, std::string> mCCNames;
  bool mAnnotating;
  std::vector<std::pair<std::string, std::string>> mAnnotations;
};

// The value texts of the writer, one per kind, for the writers and their tests.
std::string info_timestamp_text(const mxfTimestamp &value);
std::string info_byte_array_text(const uint8_t *data, size_t size, bool hex);
std::string info_position_text(int64_t position, mxfRational rate);
// The name of the first row with the value, or the default name.
std::string info_enum_name(const EnumInfo *table, int value, const std::string &default_name);

}  // namespace kiv

#endif
