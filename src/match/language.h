#pragma once

#include <optional>
#include <string_view>

#include "html/dom/document.h"
#include "match/element_view.h"

namespace parvane {

// The language an element states by itself, as Chromium reads it: its xml:lang attribute (which
// the parser puts in the XML namespace on SVG and MathML elements only), else the lang attribute
// of an HTML or SVG element. Any value, the empty one included, stops the inheritance.
std::optional<std::string_view> statedLanguage(const ElementView& element);

// The language the document states for elements that state none: the content of the last
// `<meta http-equiv="content-language">` with a content attribute, taken as written.
std::optional<std::string_view> documentLanguage(const Document& document);

}  // namespace parvane
