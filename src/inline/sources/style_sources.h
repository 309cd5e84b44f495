#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "html/dom/document.h"
#include "html/tree/tree_observer.h"

namespace parvane {

// An element whose CSS a document contributes.
struct StyleSource {
  enum class Kind : std::uint8_t { StyleElement, StylesheetLink };
  Kind kind;
  NodeId element;
};

// What the inliner learns while a document is parsed: its style elements and stylesheet links in
// one list, in the order the parser made them (document order, but for a link foster-parented out
// of a table after a style element inside it), and the elements that data-parvane opts out.
// "ignore" opts any element out of collection and styling; "embed" opts out a style element,
// which is then written as it was. Only HTML style elements count, and only links whose rel is
// exactly "stylesheet" with an href that is not empty. A copy the parser makes of an element is
// opted out with it, and is no second source.
class StyleSources final : public TreeObserver {
 public:
  void elementCreated(const Document& document, NodeId element) override;
  void elementCopied(const Document& document, NodeId original, NodeId copy) override;

  std::span<const StyleSource> inDocumentOrder() const { return sources_; }
  bool optedOut(NodeId element) const {
    return element < optedOut_.size() && optedOut_[element] != 0;
  }

 private:
  void optOut(NodeId element);

  std::vector<StyleSource> sources_;
  // By NodeId, as long as the last element opted out: most documents have none, and then it
  // stays empty.
  std::vector<std::uint8_t> optedOut_;
};

}  // namespace parvane
