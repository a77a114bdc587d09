/*
 * Writes the shim description as a small XML document in one pass, from the values collected by
 * the setters. The writer is held by a unique_ptr, so it is released also when an element fails to
 * write.
 */
#include "src/as02/AS02Shim.h"

#include <memory>

#include "src/common/KIVException.h"
#include "src/common/XMLWriter.h"

namespace kiv {

void AS02Shim::Write(const std::string &filename) const {
  std::unique_ptr<XMLWriter> xml_writer(XMLWriter::Open(filename));
  KIV_CHECK(xml_writer);

  xml_writer->WriteDocumentStart();
  xml_writer->WriteElementStart(AS02_V10_NAMESPACE, "Shim");
  xml_writer->DeclareNamespace(AS02_V10_NAMESPACE, "");
  // the name is written also when empty: the element is required
  xml_writer->WriteElement(AS02_V10_NAMESPACE, "ShimName", mName);
  // Identifier and specification are left out when empty, and each annotation becomes an element
  // of its own, in the order appended.
  if (!mId.empty()) xml_writer->WriteElement(AS02_V10_NAMESPACE, "ShimID", mId);
  if (!mApplicationSpec.empty()) xml_writer->WriteElement(AS02_V10_NAMESPACE, "ApplicationSpec", mApplicationSpec);
  for (const std::string &annotation : mAnnotations)
    xml_writer->WriteElement(AS02_V10_NAMESPACE, "AnnotationText", annotation);
  xml_writer->WriteElementEnd();
  xml_writer->WriteDocumentEnd();
}

}  // namespace kiv
