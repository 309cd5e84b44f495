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
// one list, in document order as a browser applies them, and the elements that data-parvane opts
// out. Those in a template's contents, or taken out of the tree by the parser, are none: they are
// not part of the document.
// "ignore" opts any element out of collection and styling; "embed" opts out a style element,
// which is then written as it was. Only HTML style elements count, and only links whose rel is
// exactly "stylesheet" with an href that is not empty. A copy the parser makes of an element is
// opted out with it, and is no second source.
class StyleSources final : public TreeObserver {
 public:
  void elementCreated(const Document& document, NodeId element) override;
  void elementCopied(const Document& document, NodeId original, NodeId copy) override;
  void treeReordered() override { reordered_ = true; }
  void treeFinished(const Document& document) override;

  std::span<const StyleSource> inDocumentOrder() const { return sources_; }
  bool optedOut(NodeId element) const {
    return element < optedOut_.size() && optedOut_[element] != 0;
  }

 private:
  void optOut(NodeId element);

  std::vector<StyleSource> sources_;
  // Set once the parser left creation order or made a template: only then does the list, made in
  // creation order, need a walk of the tree to become document order.
  bool reordered_ = false;
  // By NodeId, as long as the last element opted out: most documents have none, and then it
  // stays empty.
  std::vector<std::uint8_t> optedOut_;
};

}  // namespace parvane
