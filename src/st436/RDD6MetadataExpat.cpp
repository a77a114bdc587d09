/*
 * Builds an RDD 6 frame from XML through a chain of handlers, one for each element that is open.
 * Expat's callbacks enter at the reader object, which passes each event to its current child; that
 * child passes it on to its own child until the innermost handler is reached. When an element
 * ends, its parent takes the finished product: text becomes payload fields, a payload becomes a
 * data segment, segments gather in a subframe, and the subframe goes into the frame. Failures
 * inside handlers are thrown as exceptions and turned into a parser stop before they can reach
 * expat.
 */
#include "src/st436/RDD6MetadataExpat.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <vector>

#include "src/common/KIVException.h"
#include "src/common/Logging.h"
#include "src/common/Utils.h"
#include "src/st436/RDD6DataSegment.h"
#include "src/st436/RDD6DolbyDigital.h"
#include "src/st436/RDD6DolbyE.h"
#include "src/st436/RDD6MetadataFrame.h"
#include "src/st436/RDD6ProgramConfig.h"
#include "src/st436/RDD6XMLItems.h"
#include "src/st436/RDD6XMLValues.h"

namespace kiv {

namespace {

const size_t READ_BLOCK_SIZE = 4096;
// The limit needs more than 8 bits, which is why a count is checked against it before the cast to
// the 16-bit size.
const uint32_t MAX_SEGMENT_SIZE = 256;
// The writer carries only ids without a payload class as raw segments; an id of 0 would end the
// subframe in the 8-bit form.
const unsigned MIN_RAW_SEGMENT_ID = 7;

}  // namespace

// The expected namespace is the handler's own, taken from its start tag. As each parent compares
// its children this way, the root's namespace is carried down to the recognised elements below it.
bool ExpatHandler::ElementNSEquals(const std::string &ns, const std::string &name,
                                   const std::string &expected_name) const {
  return ns == mNS && name == expected_name;
}

bool ExpatHandler::HaveAttribute(const std::string &name, const char **attributes) {
  // Expat gives attributes as name, value, name, value and then a null pointer, hence the step of
  // two. With two attributes, the names are at 0 and 2 and the null is at 4.
  for (const char **attr = attributes; attr && attr[0]; attr += 2) {
    if (name == attr[0]) return true;
  }
  return false;
}

std::string ExpatHandler::GetAttribute(const std::string &name, const char **attributes) {
  for (const char **attr = attributes; attr && attr[0]; attr += 2) {
    // Names are compared as expat reports them. An attribute with a namespace prefix arrives as
    // "namespace name", so a plain "id" matches only the form without a prefix.
    if (name == attr[0]) return attr[1];
  }
  throw KIVException("Missing attribute '%s'", name.c_str());
}

// Any element that is not recognised, with everything inside it.
class IgnoreExpatHandler : public ExpatHandler {
 public:
  IgnoreExpatHandler() : mDepth(0) {}

  void StartElement(const std::string &ns, const std::string &name, const char **) override {
    // Only the outermost tag gives the handler its name; tags further in just raise the depth.
    if (mDepth == 0) {
      mNS = ns;
      mName = name;
    }
    mDepth++;
  }
  // For an element a holding one element b, the depth goes 1, 2, 1, 0, so only the end of a gives
  // true and lets the parent drop this handler.
  bool EndElement(const std::string &, const std::string &) override { return --mDepth == 0; }
  void CharacterData(const char *, int) override {}

 private:
  int mDepth;
};

// An element holding text only.
class SimpleTextExpatHandler : public ExpatHandler {
 public:
  SimpleTextExpatHandler() : mStarted(false) {}

  void StartElement(const std::string &ns, const std::string &name, const char **attributes) override {
    // The first start tag is the element's own. A second one can only be a child, and that is an
    // error here even when the name is unknown, not something to ignore.
    if (mStarted) {
      throw KIVException("Unexpected XML child element '%s' in simple element '%s'", name.c_str(), mName.c_str());
    }
    mStarted = true;
    mNS = ns;
    mName = name;
    OwnStart(attributes);
  }
  // As a child element cannot be open, the first end tag is the handler's own. OwnEnd runs before
  // the parent is told, so the product is ready when the parent asks for it.
  bool EndElement(const std::string &, const std::string &) override {
    OwnEnd();
    return true;
  }
  // Expat may deliver one run of text in several calls, for instance around a line break or an
  // entity, so the pieces are joined and read only at the end.
  void CharacterData(const char *data, int length) override { mCData.append(data, (size_t)length); }
  std::string GetCData() const override { return mCData; }

 protected:
  virtual void OwnStart(const char **) {}
  virtual void OwnEnd() {}

 private:
  bool mStarted;
  std::string mCData;
};

// The common frame of a handler whose element has child elements: each child gets a handler of
// its own, which is deleted once its element has ended and the parent has taken its product.
class ParentExpatHandler : public ExpatHandler {
 public:
  ParentExpatHandler() : mChild(nullptr), mStarted(false) {}
  ~ParentExpatHandler() override { delete mChild; }

  void StartElement(const std::string &ns, const std::string &name, const char **attributes) override {
    // The order of the tests is the routing rule: an open child takes every tag, then the first
    // tag is this element's own, and any later tag with no child open starts a new child.
    if (mChild) {
      mChild->StartElement(ns, name, attributes);
    } else if (!mStarted) {
      mStarted = true;
      mNS = ns;
      mName = name;
      OwnStart(attributes);
    } else {
      // The child is stored before its StartElement runs, so if that call throws, the destructor
      // still frees it.
      mChild = CreateChild(ns, name);
      mChild->StartElement(ns, name, attributes);
    }
  }
  bool EndElement(const std::string &ns, const std::string &name) override {
    // With no child open, the end tag must be this element's own, since expat reports tags only in
    // properly nested order.
    if (!mChild) {
      OwnEnd();
      return true;
    }
    if (mChild->EndElement(ns, name)) {
      // Ownership moves to a local pointer and mChild is cleared before ChildEnded runs. If
      // ChildEnded throws, the child is deleted once, and the destructor does not meet it again.
      // The result stays false because this element is still open.
      std::unique_ptr<ExpatHandler> child(mChild);
      mChild = nullptr;
      ChildEnded(child.get());
    }
    return false;
  }
  void CharacterData(const char *data, int length) override {
    // Text lying directly between child elements, such as indentation, is dropped.
    if (mChild) mChild->CharacterData(data, length);
  }

 protected:
  virtual void OwnStart(const char **) {}
  // Must return a new handler, never null: it is used at once, and this object deletes it.
  virtual ExpatHandler *CreateChild(const std::string &ns, const std::string &name) = 0;
  virtual void ChildEnded(ExpatHandler *) {}
  virtual void OwnEnd() {}

  ExpatHandler *IgnoreChild(const std::string &ns, const std::string &name) {
    // The warning appears once for a whole ignored subtree, because the new handler swallows
    // everything inside without a word.
    log_warn("Ignoring element '%s %s'\n", ns.c_str(), name.c_str());
    return new IgnoreExpatHandler();
  }

 private:
  ExpatHandler *mChild;
  bool mStarted;
};

// An element whose children are simple text elements, collected by name.
class SimpleChildrenExpatHandler : public ParentExpatHandler {
 public:
  bool HaveChild(const std::string &name) const { return mChildren.count(name) > 0; }
  std::string GetChildStr(const std::string &name) const {
    std::map<std::string, std::string>::const_iterator result = mChildren.find(name);
    // An element that is present but empty is found here with an empty text; only one that is
    // absent fails.
    if (result == mChildren.end()) throw KIVException("Missing '%s' in element '%s'", name.c_str(), mName.c_str());
    return result->second;
  }

  // Sets the group's fields from the children, as each row's read rule says.
  template <class T>
  void ReadItems(const RDD6XMLItem<T> *items, T *object) const {
    // The table ends at a row whose name is null. The rows are taken in table order, so the order
    // of the children in the document has no effect.
    for (const RDD6XMLItem<T> *item = items; item->name; item++) {
      bool required = false;
      switch (item->read) {
        case RDD6_XML_READ_BY_WRITTEN:
          // A row with no written rule must be present. A row that has one may be left out of the
          // document.
          required = !item->written;
          break;
        case RDD6_XML_READ_OPTIONAL:
          break;
        case RDD6_XML_READ_IF_WRITTEN:
          // The rule is asked about the object as filled so far, so the fields it looks at must be
          // set by earlier rows or before this call. When it says no, the row is skipped even if
          // the child is there.
          if (!item->written(*object)) continue;
          required = true;
          break;
        case RDD6_XML_READ_CHOSEN:
          // This rule and the fallback below are opposites on the same test: if the child named by
          // choice is present, chosen rows are required and fallback rows are skipped, and the
          // other way round if it is absent.
          if (!HaveChild(item->choice)) continue;
          required = true;
          break;
        case RDD6_XML_READ_FALLBACK:
          if (HaveChild(item->choice)) continue;
          required = true;
          break;
      }
      // A required child that is missing makes GetChildStr throw. An optional one that is missing
      // leaves the field as it was.
      if (required || HaveChild(item->name)) parse_xml_item(*item, object, GetChildStr(item->name));
    }
  }

 protected:
  ExpatHandler *CreateChild(const std::string &ns, const std::string &name) override {
    // Only a foreign namespace is ignored with a warning. A child in the right namespace is
    // collected whatever its name, and has no effect unless some row or read_payload asks for it.
    if (ns != mNS) {
      log_warn("Ignoring XML element '%s %s'\n", ns.c_str(), name.c_str());
      return new IgnoreExpatHandler();
    }
    return new SimpleTextExpatHandler();
  }
  void ChildEnded(ExpatHandler *child) override {
    // The cast leaves out ignored elements. If a name occurs twice, the later text replaces the
    // earlier.
    if (dynamic_cast<SimpleTextExpatHandler *>(child)) mChildren[child->GetName()] = child->GetCData();
  }

 private:
  std::map<std::string, std::string> mChildren;
};

// Owns the data segment that an element builds until the subframe takes it.
class DataSegmentHandler {
 public:
  DataSegmentHandler() : mSegment(new RDD6DataSegment()) {}
  virtual ~DataSegmentHandler() {}

  // Gives up ownership and leaves mSegment null, so it is called once, after OwnEnd has completed
  // the segment.
  RDD6DataSegment *TakeDataSegment() { return mSegment.release(); }

 protected:
  // The payload's bytes, size and checksum.
  void CompletePayload(const RDD6ParsedPayload *payload) { payload->Construct8BitPayload(mSegment.get()); }

  std::unique_ptr<RDD6DataSegment> mSegment;
};

// "descr_text": one "program" per program of the configuration read so far.
class DescriptionTextExpatHandler : public ParentExpatHandler {
 public:
  explicit DescriptionTextExpatHandler(RDD6DolbyEComplete *payload) : mPayload(payload), mPrograms(0), mCount(0) {}

 protected:
  void OwnStart(const char **) override {
    uint8_t channels;
    // The number of programs is fixed at the start tag, from the configuration value held at that
    // moment. A configuration read later would not change it.
    get_program_config_info(mPayload->program_config, &mPrograms, &channels);
  }
  ExpatHandler *CreateChild(const std::string &ns, const std::string &name) override {
    if (!ElementNSEquals(ns, name, "program")) return IgnoreChild(ns, name);
    // Tested before the child exists, so that mCount stays below the program count when ChildEnded
    // uses it as an index.
    if (mCount >= mPrograms) throw KIVException("Too many 'program' elements in 'descr_text'");
    return new SimpleTextExpatHandler();
  }
  void ChildEnded(ExpatHandler *child) override {
    if (!dynamic_cast<SimpleTextExpatHandler *>(child)) return;
    std::string text;
    for (char c : child->GetCData()) {
      // Keeps printable ASCII only. The casts matter where char is signed: expat delivers UTF-8,
      // and a byte such as 0xc3 would otherwise compare as negative. An accented letter of two
      // bytes loses both.
      if ((unsigned char)c >= 0x20 && (unsigned char)c <= 0x7e) text += c;
    }
    // The payload holds one character for each program, the first of the text, or 0 for an empty
    // one. "News" gives 0x4e here, and the whole word is kept beside it. An empty program element
    // still counts.
    mPayload->description_text_chars[mCount] = text.empty() ? 0 : (uint8_t)text[0];
    mPayload->cumulative_description_text[mCount] = text;
    mCount++;
  }
  void OwnEnd() override {
    if (mCount != mPrograms) {
      throw KIVException("Count of 'program' elements, %zu does not equal expected value %zu", (size_t)mCount,
                         (size_t)mPrograms);
    }
  }

 private:
  RDD6DolbyEComplete *mPayload;
  uint8_t mPrograms;
  uint8_t mCount;
};

// "dolby_e_complete": children taken in document order, since the program texts depend on the
// program configuration read before them.
class DolbyECompleteExpatHandler : public DataSegmentHandler, public ParentExpatHandler {
 protected:
  ExpatHandler *CreateChild(const std::string &ns, const std::string &name) override {
    if (ElementNSEquals(ns, name, "descr_text")) return new DescriptionTextExpatHandler(&mPayload);
    // Names are checked against the table at the start tag, so an unknown one is reported and
    // skipped with its contents, even if it has children of its own.
    if (ns == mNS && find_xml_item(RDD6DolbyEComplete::XML_ITEMS, name)) return new SimpleTextExpatHandler();
    return IgnoreChild(ns, name);
  }
  void ChildEnded(ExpatHandler *child) override {
    const RDD6XMLItem<RDD6DolbyEComplete> *item = find_xml_item(RDD6DolbyEComplete::XML_ITEMS, child->GetName());
    // Each value is stored as soon as its element ends, which is what lets a following
    // "descr_text" see the configuration. The item is tested as well as the handler type, as other
    // children end here too.
    if (item && dynamic_cast<SimpleTextExpatHandler *>(child)) parse_xml_item(*item, &mPayload, child->GetCData());
  }
  void OwnEnd() override {
    for (int i = 0; i < 8; i++) {
      // The full texts move to the segment, where UpdateStaticFrameForXML and InitStaticSequence
      // also keep and read them; the payload itself is local to this handler.
      mSegment->cumulative_description_text[i].swap(mPayload.cumulative_description_text[i]);
      mPayload.cumulative_description_text[i].clear();
    }
    check_payload_fields_width(mPayload, RDD6DolbyEComplete::FIELDS);
    CompletePayload(&mPayload);
  }

 private:
  RDD6DolbyEComplete mPayload;
};

void read_payload(const SimpleChildrenExpatHandler &handler, RDD6DolbyEEssential *payload) {
  handler.ReadItems(RDD6DolbyEEssential::XML_ITEMS, payload);
}

void read_payload(const SimpleChildrenExpatHandler &handler, RDD6DolbyDigitalCompleteExtBSI *payload) {
  handler.ReadItems(RDD6DolbyDigitalCompleteExtBSI::BSI_XML_ITEMS, payload);
  // Both flags are set without looking at the children: an element of this kind always turns them
  // on, each before its own group of items is read.
  payload->ac3_xbsi1e = 1;
  handler.ReadItems(RDD6DolbyDigitalCompleteExtBSI::XBSI1_XML_ITEMS, payload);
  payload->ac3_xbsi2e = 1;
  handler.ReadItems(RDD6DolbyDigitalCompleteExtBSI::XBSI2_XML_ITEMS, payload);
  handler.ReadItems(RDD6DolbyDigitalCompleteExtBSI::FILTER_XML_ITEMS, payload);
}

void read_payload(const SimpleChildrenExpatHandler &handler, RDD6DolbyDigitalComplete *payload) {
  handler.ReadItems(RDD6DolbyDigitalComplete::BSI_XML_ITEMS, payload);
  // One text fills four fields, which a table row cannot do, so it is handled apart. Without the
  // element the four fields are left alone.
  if (handler.HaveChild("timecode")) {
    parse_xml_timecode("timecode", handler.GetChildStr("timecode"), &payload->ac3_timecod1e, &payload->ac3_timecod2e,
                       &payload->ac3_timecod1, &payload->ac3_timecod2);
  }
  handler.ReadItems(RDD6DolbyDigitalComplete::FILTER_XML_ITEMS, payload);
}

// Serves both essential Dolby Digital payloads, with and without the extended BSI, through
// conversion to their common base. The more specific overloads above take the complete forms.
void read_payload(const SimpleChildrenExpatHandler &handler, RDD6DolbyDigitalEssentialBase *payload) {
  handler.ReadItems(RDD6DolbyDigitalEssentialBase::XML_ITEMS, payload);
}

// The payload elements whose children are all simple text elements.
template <class T>
class PayloadExpatHandler : public DataSegmentHandler, public SimpleChildrenExpatHandler {
 protected:
  void OwnEnd() override {
    // All children have been collected by now. The type of mPayload picks the read_payload
    // overload, and the widths are checked before the fields are packed into the segment.
    read_payload(*this, &mPayload);
    check_payload_fields_width(mPayload, T::FIELDS);
    CompletePayload(&mPayload);
  }

 private:
  T mPayload;
};

typedef PayloadExpatHandler<RDD6DolbyEEssential> DolbyEEssentialExpatHandler;
typedef PayloadExpatHandler<RDD6DolbyDigitalCompleteExtBSI> DolbyDigitalCompleteExtBSIExpatHandler;
typedef PayloadExpatHandler<RDD6DolbyDigitalEssentialExtBSI> DolbyDigitalEssentialExtBSIExpatHandler;
typedef PayloadExpatHandler<RDD6DolbyDigitalComplete> DolbyDigitalCompleteExpatHandler;
typedef PayloadExpatHandler<RDD6DolbyDigitalEssential> DolbyDigitalEssentialExpatHandler;

// "segment": a raw data segment given as hexadecimal bytes.
class RawDataSegmentExpatHandler : public DataSegmentHandler, public SimpleTextExpatHandler {
 protected:
  void OwnStart(const char **attributes) override {
    uint8_t id = parse_xml_uint8("id", GetAttribute("id", attributes));
    // An id of 7 passes and 6 fails; ids below 7 belong to the payload elements that have their
    // own handlers.
    if (id < MIN_RAW_SEGMENT_ID)
      throw KIVException("Raw data segment id %u is below %u in 'segment' element", id, MIN_RAW_SEGMENT_ID);
    mSegment->id = id;
  }
  void OwnEnd() override {
    std::string text = GetCData();
    if (text.size() >= 2) {
      // A byte takes two hexadecimal digits, so half the text length is enough room for any input:
      // "0a1b2c" has 6 characters, gets a buffer of 4 and fills 3.
      std::vector<uint8_t> bytes(text.size() / 2 + 1);
      uint32_t count = parse_xml_bytes(GetName(), text, bytes.data(), (uint32_t)bytes.size());
      if (count > MAX_SEGMENT_SIZE) throw KIVException("Data segment size %zu exceeds maximum size 256", (size_t)count);
      // The vector dies with this call, so the bytes are copied into the segment's own buffer and
      // the payload pointer is set to that copy.
      mSegment->payload_buffer.CopyBytes(bytes.data(), count);
      mSegment->payload = mSegment->payload_buffer.GetBytes();
      mSegment->size = (uint16_t)count;
    }
    if (mSegment->size == 0) log_warn("Failed to parse payload bytes from 'segment' element\n");
    // Comes last because the checksum is worked out from the segment's own fields, which must all
    // be set. A segment with no bytes is warned about but still kept.
    mSegment->checksum = mSegment->CalcChecksum();
  }
};

class SyncExpatHandler : public SimpleChildrenExpatHandler {
 public:
  explicit SyncExpatHandler(RDD6MetadataSubFrame *sub_frame) : mSubFrame(sub_frame) {}

 protected:
  // Writes straight into the subframe owned by the parent handler, which outlives this child, so
  // there is nothing for the parent to take.
  void OwnEnd() override { ReadItems(RDD6MetadataSubFrame::SYNC_XML_ITEMS, mSubFrame); }

 private:
  RDD6MetadataSubFrame *mSubFrame;
};

class SubFrameExpatHandler : public ParentExpatHandler {
 public:
  explicit SubFrameExpatHandler(bool first) : mSubFrame(new RDD6MetadataSubFrame(first)) {}

  RDD6MetadataSubFrame *TakeSubFrame() { return mSubFrame.release(); }

 protected:
  ExpatHandler *CreateChild(const std::string &ns, const std::string &name) override {
    if (ns == mNS) {
      if (name == "sync") return new SyncExpatHandler(mSubFrame.get());
      if (name == "segment") return new RawDataSegmentExpatHandler();
      if (name == "dolby_e_complete") return new DolbyECompleteExpatHandler();
      if (name == "dolby_e_essential") return new DolbyEEssentialExpatHandler();
      if (name == "dolby_digital_complete_ext_bsi") return new DolbyDigitalCompleteExtBSIExpatHandler();
      if (name == "dolby_digital_essential_ext_bsi") return new DolbyDigitalEssentialExtBSIExpatHandler();
      if (name == "dolby_digital_complete") return new DolbyDigitalCompleteExpatHandler();
      if (name == "dolby_digital_essential") return new DolbyDigitalEssentialExpatHandler();
    }
    return IgnoreChild(ns, name);
  }
  void ChildEnded(ExpatHandler *child) override {
    // A cast across to the second base class. It gives null for "sync" and for ignored elements,
    // so only segments are appended, in document order.
    DataSegmentHandler *segment_handler = dynamic_cast<DataSegmentHandler *>(child);
    if (segment_handler) mSubFrame->data_segments.push_back(segment_handler->TakeDataSegment());
  }

 private:
  std::unique_ptr<RDD6MetadataSubFrame> mSubFrame;
};

namespace {

// Expat names are "namespace local-name" with the separator ' '; no namespace gives no space.
void split_name(const char *expat_name, std::string *ns, std::string *name) {
  // The space must match the separator given to XML_ParserCreateNS. "ns rdd6" splits into "ns" and
  // "rdd6".
  const char *space = strchr(expat_name, ' ');
  if (space) {
    ns->assign(expat_name, (size_t)(space - expat_name));
    name->assign(space + 1);
  } else {
    ns->clear();
    name->assign(expat_name);
  }
}

void XMLCALL expat_start_element(void *user_data, const XML_Char *expat_name, const XML_Char **attributes) {
  std::string ns, name;
  split_name(expat_name, &ns, &name);
  static_cast<RDD6MetadataExpat *>(user_data)->StartElement(ns, name, attributes);
}

void XMLCALL expat_end_element(void *user_data, const XML_Char *expat_name) {
  std::string ns, name;
  split_name(expat_name, &ns, &name);
  static_cast<RDD6MetadataExpat *>(user_data)->EndElement(ns, name);
}

void XMLCALL expat_character_data(void *user_data, const XML_Char *data, int length) {
  static_cast<RDD6MetadataExpat *>(user_data)->CharacterData(data, length);
}

}  // namespace

RDD6MetadataExpat::RDD6MetadataExpat(RDD6MetadataFrame *frame)
    : mFrame(frame), mParser(nullptr), mChild(nullptr), mStarted(false) {}

// A child is left here when parsing stopped inside an element; its destructor frees the handlers
// and products below it.
RDD6MetadataExpat::~RDD6MetadataExpat() { delete mChild; }

bool RDD6MetadataExpat::ParseXML(const std::string &filename) {
  FILE *file = nullptr;
  try {
    file = fopen(filename.c_str(), "rb");
    if (!file) throw KIVException("Failed to open XML file '%s': %s", filename.c_str(), strerror(errno));

    mParser = XML_ParserCreateNS(nullptr, ' ');
    if (!mParser) throw KIVException("XML_ParserCreate returned NULL");
    XML_SetStartElementHandler(mParser, expat_start_element);
    XML_SetEndElementHandler(mParser, expat_end_element);
    XML_SetCharacterDataHandler(mParser, expat_character_data);
    XML_SetUserData(mParser, this);

    std::vector<char> buffer(READ_BLOCK_SIZE);
    bool done = false;
    while (!done) {
      size_t num_read = fread(buffer.data(), 1, buffer.size(), file);
      if (num_read < buffer.size() && ferror(file))
        throw KIVException("Failed to read from XML file: %s", kiv_strerror(errno).c_str());
      // A short read marks the end. A file of exactly 4096 bytes needs a second round, which reads
      // 0 bytes and tells expat that the document is complete.
      done = num_read < buffer.size();
      if (XML_Parse(mParser, buffer.data(), (int)num_read, done) == XML_STATUS_ERROR) {
        throw KIVException("XML parse error near line %lu: %s", (unsigned long)XML_GetCurrentLineNumber(mParser),
                           XML_ErrorString(XML_GetErrorCode(mParser)));
      }
    }
  } catch (const KIVException &ex) {
    log_error("Failed to parse RDD-6 XML file '%s': %s\n", filename.c_str(), ex.what());
  } catch (...) {
    log_error("Failed to parse RDD-6 XML file '%s': unknown exception thrown\n", filename.c_str());
  }

  bool result = false;
  if (mParser) {
    result = mStarted && !mChild && XML_GetErrorCode(mParser) == XML_ERROR_NONE;
    XML_ParserFree(mParser);
    mParser = nullptr;
  }
  if (file) fclose(file);
  return result;
}

template <class F>
void RDD6MetadataExpat::CallHandler(F f) {
  // Expat is C code, and an exception must not unwind through it, so every kind is caught here, at
  // the boundary.
  try {
    f();
  } catch (const KIVException &ex) {
    log_error("%s\n", ex.what());
    Stop();
  } catch (const std::exception &ex) {
    log_error("Exception: %s\n", ex.what());
    Stop();
  } catch (...) {
    log_error("Unknown exception thrown\n");
    Stop();
  }
}

void RDD6MetadataExpat::StartElement(const std::string &ns, const std::string &name, const char **attributes) {
  CallHandler([&] { DoStartElement(ns, name, attributes); });
}

bool RDD6MetadataExpat::EndElement(const std::string &ns, const std::string &name) {
  CallHandler([&] { DoEndElement(ns, name); });
  return false;
}

void RDD6MetadataExpat::CharacterData(const char *data, int length) {
  CallHandler([&] {
    if (mChild) mChild->CharacterData(data, length);
  });
}

void RDD6MetadataExpat::Stop() {
  // XML_FALSE makes the stop final: XML_Parse returns an error, and ParseXML then logs the line
  // near which it happened, after the handler's own message.
  if (mParser) XML_StopParser(mParser, XML_FALSE);
}

void RDD6MetadataExpat::DoStartElement(const std::string &ns, const std::string &name, const char **attributes) {
  if (mChild) {
    mChild->StartElement(ns, name, attributes);
    return;
  }
  if (!mStarted) {
    // Only the local name is tested. The namespace found here becomes the one that the subframe
    // elements must share.
    if (name != "rdd6") throw KIVException("Root element name should be 'rdd6', not '%s'", name.c_str());
    mStarted = true;
    mNS = ns;
    mName = name;
    return;
  }
  if (ElementNSEquals(ns, name, "first_subframe") || ElementNSEquals(ns, name, "second_subframe")) {
    mChild = new SubFrameExpatHandler(name == "first_subframe");
  } else {
    log_warn("Ignoring element '%s %s'\n", ns.c_str(), name.c_str());
    mChild = new IgnoreExpatHandler();
  }
  mChild->StartElement(ns, name, attributes);
}

void RDD6MetadataExpat::DoEndElement(const std::string &ns, const std::string &name) {
  if (mChild) {
    // False means that a tag deeper inside has ended and the subframe is still open.
    if (!mChild->EndElement(ns, name)) return;
    std::unique_ptr<ExpatHandler> child(mChild);
    mChild = nullptr;
    SubFrameExpatHandler *sub_frame_handler = dynamic_cast<SubFrameExpatHandler *>(child.get());
    if (!sub_frame_handler) return;

    // The subframe is taken out of the handler before the handler is deleted, and from here on the
    // frame owns it.
    RDD6MetadataSubFrame *sub_frame = sub_frame_handler->TakeSubFrame();
    if (sub_frame->IsFirst()) {
      // A first subframe starts the frame afresh.
      delete mFrame->first_sub_frame;
      delete mFrame->second_sub_frame;
      mFrame->second_sub_frame = nullptr;
      mFrame->first_sub_frame = sub_frame;
    } else {
      delete mFrame->second_sub_frame;
      mFrame->second_sub_frame = sub_frame;
    }
    return;
  }

  // No child is open, so this is the end of the root. A missing subframe is only warned about, and
  // the end sync word is set here because the XML has no element for it.
  if (!mFrame->first_sub_frame) log_warn("Missing first subframe element\n");
  if (!mFrame->second_sub_frame) log_warn("Missing second subframe element\n");
  mFrame->end_frame_sync = RDD6MetadataFrame::END_FRAME_SYNC_WORD;
}

}  // namespace kiv
