#pragma once

#include <string>
#include <string_view>

namespace parvane {

// Text content: & < > and U+00A0 become references; everything else is copied as is.
void escapeText(std::string& out, std::string_view text);
// Double-quoted attribute values: & " and U+00A0 become references.
void escapeAttribute(std::string& out, std::string_view value);
// CSS written as the text of a style element: "</style" in any letter case would end the element
// early, so its "/" is written as the CSS escape "\/", which means the same character.
void escapeStyleText(std::string& out, std::string_view css);

}  // namespace parvane
