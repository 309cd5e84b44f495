#pragma once

#include <string_view>

namespace parvane::selectors {

// Whether the WHATWG HTML standard lists this (lowercase) attribute name among those whose values
// attribute selectors compare ASCII case-insensitively on HTML elements in HTML documents.
bool isLegacyCaseInsensitiveAttribute(std::string_view lowercaseName);

}  // namespace parvane::selectors
