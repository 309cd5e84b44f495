#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "html/dom/document.h"
#include "selectors/attribute_test.h"
#include "selectors/pseudo_class.h"

namespace parvane {

// A read-only view of one element of a document, as the selector engine sees it. Cheap to copy;
// two views name the same element exactly when their ids are equal. No operation allocates.
class ElementView {
 public:
  ElementView(const Document& document, NodeId id, const ElementData& element)
      : document_(&document), id_(id), element_(&element) {}

  const Document& document() const { return *document_; }
  NodeId id() const { return id_; }
  const ElementData& element() const { return *element_; }

  friend bool operator==(const ElementView& a, const ElementView& b) { return a.id_ == b.id_; }

  // Tree walks; they step over text, comment, doctype and processing-instruction nodes.
  std::optional<ElementView> parentElement() const { return elementAt(node().parent); }
  std::optional<ElementView> previousSiblingElement() const;
  std::optional<ElementView> nextSiblingElement() const;
  std::optional<ElementView> firstElementChild() const;

  // A child of the Document node; in fragment mode every top-level element of the fragment.
  bool isRoot() const;
  // No element child and no Text child with text; comments and the like do not count.
  bool isEmpty() const;
  // The document is always an HTML document, so this is the element being in the HTML namespace.
  bool isHtmlElementInHtmlDocument() const { return element_->name.ns == ns::html; }

  bool hasLocalName(Atom name) const { return element_->name.local == name; }
  bool hasNamespace(Atom url) const { return element_->name.ns == url; }
  bool isSameType(const ElementView& other) const { return element_->name == other.element_->name; }

  bool hasId(std::string_view id, selectors::CaseSensitivity caseSensitivity) const;
  bool hasClass(std::string_view name, selectors::CaseSensitivity caseSensitivity) const;
  bool attributeMatches(const selectors::NamespaceConstraint& ns, Atom localName,
                        const selectors::AttributeTest& test) const;

  bool matchPseudoClass(selectors::PseudoClass pseudoClass) const;
  std::optional<std::string_view> ownLanguage() const;
  std::optional<std::string_view> documentLanguage() const;
  std::optional<selectors::Direction> ownDirection() const;
  // An HTML a, area or link element with an href attribute, whatever its value.
  bool isLink() const;

 private:
  const Node& node() const { return document_->node(id_); }
  std::optional<ElementView> elementAt(NodeId id) const;

  const Document* document_;
  NodeId id_;
  const ElementData* element_;
};

inline std::optional<ElementView> ElementView::elementAt(NodeId id) const {
  if (id == kNoNode) return std::nullopt;
  if (const ElementNodeData* element = document_->node(id).asElement()) {
    return ElementView(*document_, id, element->element);
  }
  return std::nullopt;
}

// The element with this id, or none when the node is not an element.
std::optional<ElementView> elementView(const Document& document, NodeId id);

}  // namespace parvane
