// A small well-formedness check for the documents the tool writes.
#pragma once

#include <string>
#include <string_view>

namespace morvane::kit {

// Empty when `document` is well-formed XML as far as the tool's output goes
// (one root element, matched and properly nested tags, quoted and unique
// attributes, only the five predefined entities and character references,
// no bare '<' or '&', no control characters, valid UTF-8); otherwise a
// description of the first fault and where it is.
std::string XmlProblem(std::string_view document);

}  // namespace morvane::kit
