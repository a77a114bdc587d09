#ifndef KIV_AS02_AS02_SHIM_H_
#define KIV_AS02_AS02_SHIM_H_

#include <string>
#include <vector>

namespace kiv {

// What the wrapping program puts in a bundle's shim when its options say nothing else; the
// annotation only when neither an annotation nor an identifier was given.
inline constexpr char DEFAULT_SHIM_NAME[] = "Sample File";
inline constexpr char DEFAULT_SHIM_ID[] = "http://www.kesta.tv/kiv/as02/shim/default";
inline constexpr char DEFAULT_SHIM_ANNOTATION[] = "Default AS-02 shim";

// The bundle's "shim.xml": the delivery specification the bundle follows. Write throws
// KIVException when the file cannot be created; XML writer errors pass through.
class AS02Shim {
 public:
  // The shim namespace of AMWA AS-02 version 1.0.
  static constexpr char AS02_V10_NAMESPACE[] = "http://www.amwa.tv/as-02/1.0/shim";

 public:
  void SetName(const std::string &name) { mName = name; }
  void SetId(const std::string &id) { mId = id; }
  void SetApplicationSpec(const std::string &spec) { mApplicationSpec = spec; }
  void AppendAnnotation(const std::string &annotation) { mAnnotations.push_back(annotation); }

  const std::string &GetName() const { return mName; }
  const std::string &GetId() const { return mId; }

  void Write(const std::string &filename) const;

 private:
  std::string mName;
  std::string mId;
  std::string mApplicationSpec;
  std::vector<std::string> mAnnotations;
};

}  // namespace kiv

#endif
