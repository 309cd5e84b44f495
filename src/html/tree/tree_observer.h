#pragma once

#include "html/dom/document.h"

namespace parvane {

// What a parse tells whoever watches it about the elements it makes, in the order it makes them,
// and whether that order is still document order. The parser gives elements no meaning beyond
// HTML's; a caller that gives some of them a meaning of its own learns of them here, with the
// element's name and attributes already stored in the document.
class TreeObserver {
 public:
  // `element` was made from a start tag, or made up by the parser (an implied head, a
  // fragment's context element).
  virtual void elementCreated(const Document& document, NodeId element) = 0;
  // `copy` was made from `original`, with its name and attributes: a formatting element the
  // parser recreates, or the copy of an option's content that a select's selectedcontent shows.
  virtual void elementCopied(const Document& document, NodeId original, NodeId copy) = 0;
  // The parser put an element before a node it made earlier (foster parenting before a table), or
  // took a subtree out of its place (misnested formatting elements, a frameset replacing the
  // body): from now on the order of the calls above may differ from document order, and an
  // element made may have left the document.
  virtual void treeReordered() = 0;
  // The tree is as the parse leaves it.
  virtual void treeFinished(const Document& document) = 0;

 protected:
  ~TreeObserver() = default;
};

}  // namespace parvane
