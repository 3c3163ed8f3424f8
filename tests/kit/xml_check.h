// A well-formedness check of XML documents, for the builds of the tests
// that have no XML parser library (the Windows build).
#pragma once

#include <string>
#include <string_view>

namespace morvane::kit {

// Empty when `document` is well-formed XML 1.0 without a document type
// declaration (this program never writes one), else a message with the
// line where the document goes wrong.
std::string XmlCheck(std::string_view document);

}  // namespace morvane::kit
