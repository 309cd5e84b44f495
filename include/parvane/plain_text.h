#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "parvane/errors.h"

namespace parvane {

struct PlainTextOptions {
  // Lines are wrapped at this many code points; 0 leaves them whole.
  std::size_t wordwrap = 78;
};

// The text of an HTML document as the text part of an e-mail gives it: blocks on lines of their
// own, headings and paragraphs set apart by blank lines, links as "text (address)", list items
// with bullets or numbers, table rows on lines of their own, images by their alt text. Elements a
// reader never sees are left out: the head, scripts, templates, elements with the hidden
// attribute or display: none in their style attribute. Fails only when the document's tree would
// need more than 4096 nodes plus 8 for each byte of input, as inlining a document does.
Result<std::string> toPlainText(std::string_view html, const PlainTextOptions& options);

}  // namespace parvane
