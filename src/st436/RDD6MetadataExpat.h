#ifndef KIV_RDD6_METADATA_EXPAT_H_
#define KIV_RDD6_METADATA_EXPAT_H_

#include <expat.h>

#include <string>

namespace kiv {

class RDD6MetadataFrame;

// The handler of one element being read and of everything inside it. StartElement comes first
// for the handler's own start tag, then for every start tag inside; EndElement gives true when
// the handler's own element has ended.
class ExpatHandler {
 public:
  virtual ~ExpatHandler() {}

  virtual void StartElement(const std::string &ns, const std::string &name, const char **attributes) = 0;
  virtual bool EndElement(const std::string &ns, const std::string &name) = 0;
  virtual void CharacterData(const char *data, int length) = 0;
  virtual std::string GetCData() const { return std::string(); }

  const std::string &GetNS() const { return mNS; }
  const std::string &GetName() const { return mName; }

 protected:
  bool ElementNSEquals(const std::string &ns, const std::string &name, const std::string &expected_name) const;
  static bool HaveAttribute(const std::string &name, const char **attributes);
  // Fails with "Missing attribute '%s'".
  static std::string GetAttribute(const std::string &name, const char **attributes);

  std::string mNS;
  std::string mName;
};

class SubFrameExpatHandler;

// Reads a document of the RDD 6 XML form into a frame: the root "rdd6" in any namespace, every
// recognised element in the root's namespace.
class RDD6MetadataExpat : public ExpatHandler {
 public:
  explicit RDD6MetadataExpat(RDD6MetadataFrame *frame);
  ~RDD6MetadataExpat() override;

  // False, after logging the failure and the file name, when the file cannot be read or is not
  // a valid document; the frame then keeps the subframes read so far.
  bool ParseXML(const std::string &filename);

  // The expat callbacks' targets: each catches and logs a failure and stops the parser.
  void StartElement(const std::string &ns, const std::string &name, const char **attributes) override;
  bool EndElement(const std::string &ns, const std::string &name) override;
  void CharacterData(const char *data, int length) override;

 private:
  void DoStartElement(const std::string &ns, const std::string &name, const char **attributes);
  void DoEndElement(const std::string &ns, const std::string &name);
  // Runs a handler call; a failure is logged and stops the parser.
  template <class F>
  void CallHandler(F f);
  void Stop();

  RDD6MetadataFrame *mFrame;
  XML_Parser mParser;
  ExpatHandler *mChild;
  bool mStarted;
};

}  // namespace kiv

#endif
