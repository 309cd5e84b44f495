#pragma once

#include <string>
#include <string_view>

#include "html/dom/document.h"

namespace parvane::testing {

// Builds a document from a small tag notation, node for node, with nothing implied: elements
// `<p id=a class="x y" hidden>`, `</p>`, `<br/>`, comments `<!--c-->`, and text. Element names
// may carry `svg:` or `math:` to put the element in that namespace (HTML otherwise); attribute
// names may carry `xlink:` for a prefixed attribute in the XLink namespace. Top-level nodes become
// children of the Document node. Every element is recorded in the element list in creation order.
Document buildDocument(std::string_view markup);

// A document parsed by the HTML parser, as a whole no-quirks document (the markup follows an
// "<!DOCTYPE html>") or as a fragment.
Document parse(std::string_view html);
Document parseFragment(std::string_view html);

// The id attribute values of the elements the selector text matches, in selection order,
// separated by spaces; elements without an id show as "?". "invalid" when the text does not
// compile.
std::string matchingIds(const Document& document, std::string_view selectorText);

}  // namespace parvane::testing
