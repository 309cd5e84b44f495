#pragma once

#include "html/document.h"

namespace parvane {

// A read-only view of one element of a document, as the selector engine sees it. Cheap to copy;
// two views name the same element exactly when their ids are equal.
class ElementView {
 public:
  ElementView(const Document& document, NodeId id, const ElementData& element)
      : document_(&document), id_(id), element_(&element) {}

  const Document& document() const { return *document_; }
  NodeId id() const { return id_; }
  const ElementData& element() const { return *element_; }

  friend bool operator==(const ElementView& a, const ElementView& b) { return a.id_ == b.id_; }

 private:
  const Document* document_;
  NodeId id_;
  const ElementData* element_;
};

}  // namespace parvane
