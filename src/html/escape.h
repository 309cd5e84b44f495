#pragma once

#include <string>
#include <string_view>

namespace parvane {

// Text content: & < > and U+00A0 become references; everything else is copied as is.
void escapeText(std::string& out, std::string_view text);
// Double-quoted attribute values: & " and U+00A0 become references.
void escapeAttribute(std::string& out, std::string_view value);

}  // namespace parvane
