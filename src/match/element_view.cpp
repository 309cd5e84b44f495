#include "match/element_view.h"

#include "match/form_state.h"

namespace parvane {

namespace {

using selectors::CaseSensitivity;
using selectors::equalsWithCase;

// Whether any whitespace-separated piece of the class value equals the name.
bool anyClassNameEquals(std::string_view value, std::string_view name,
                        CaseSensitivity caseSensitivity) {
  std::size_t pos = 0;
  while (pos < value.size()) {
    while (pos < value.size() && isAsciiWhitespace(value[pos])) ++pos;
    std::size_t end = pos;
    while (end < value.size() && !isAsciiWhitespace(value[end])) ++end;
    if (equalsWithCase(value.substr(pos, end - pos), name, caseSensitivity)) return true;
    pos = end;
  }
  return false;
}

}  // namespace

std::optional<ElementView> elementView(const Document& document, NodeId id) {
  if (const ElementNodeData* element = document.node(id).asElement()) {
    return ElementView(document, id, element->element);
  }
  return std::nullopt;
}

std::optional<ElementView> ElementView::previousSiblingElement() const {
  for (NodeId sibling = node().previousSibling; sibling != kNoNode;
       sibling = document_->node(sibling).previousSibling) {
    if (std::optional<ElementView> element = elementAt(sibling)) return element;
  }
  return std::nullopt;
}

std::optional<ElementView> ElementView::nextSiblingElement() const {
  for (NodeId sibling = node().nextSibling; sibling != kNoNode;
       sibling = document_->node(sibling).nextSibling) {
    if (std::optional<ElementView> element = elementAt(sibling)) return element;
  }
  return std::nullopt;
}

std::optional<ElementView> ElementView::firstElementChild() const {
  for (NodeId child = node().firstChild(); child != kNoNode;
       child = document_->node(child).nextSibling) {
    if (std::optional<ElementView> element = elementAt(child)) return element;
  }
  return std::nullopt;
}

bool ElementView::isRoot() const {
  NodeId parent = node().parent;
  return parent != kNoNode && document_->node(parent).isDocument();
}

bool ElementView::isEmpty() const {
  for (NodeId child = node().firstChild(); child != kNoNode;
       child = document_->node(child).nextSibling) {
    const Node& childNode = document_->node(child);
    if (childNode.asElement()) return false;
    if (const TextData* text = childNode.asText(); text && !text->text.empty()) return false;
  }
  return true;
}

bool ElementView::hasId(std::string_view id, CaseSensitivity caseSensitivity) const {
  const std::string_view* value = element_->attribute(atoms::id);
  return value && equalsWithCase(*value, id, caseSensitivity);
}

bool ElementView::hasClass(std::string_view name, CaseSensitivity caseSensitivity) const {
  const ClassValue& classValue = element_->classValue;
  if (name.empty() || classValue.kind == ClassValue::Kind::Absent) return false;
  std::string_view value = element_->classAttributeValue();
  if (classValue.kind == ClassValue::Kind::Single)
    return equalsWithCase(value, name, caseSensitivity);
  // A Multiple value holds whitespace, so each of its names is shorter than the whole value. Only
  // a longer value can hold the name; comparing an equally long value as a whole would let a name
  // with an escaped space, such as ".a b", match the two classes "a b".
  if (value.size() <= name.size()) return false;
  if (caseSensitivity == CaseSensitivity::CaseSensitive) {
    std::uint64_t bits = classNameFilterBits(name);
    if ((classValue.filter & bits) != bits) return false;
  }
  return anyClassNameEquals(value, name, caseSensitivity);
}

bool ElementView::attributeMatches(const selectors::NamespaceConstraint& ns, Atom localName,
                                   const selectors::AttributeTest& test) const {
  // The class attribute is held apart from the list; it is an attribute like the others, with no
  // namespace and no prefix, and its value is tested as written.
  const ClassValue& classValue = element_->classValue;
  if (localName == atoms::class_ && classValue.kind != ClassValue::Kind::Absent &&
      (ns.anyNamespace || ns.url == ns::none)) {
    if (test.matches(element_->classAttributeValue())) return true;
    if (!ns.anyNamespace) return false;
  }
  for (const ElementAttribute& attribute : element_->attributes) {
    if (attribute.name.local != localName) continue;
    if (ns.anyNamespace) {
      if (test.matches(attribute.value)) return true;
      continue;
    }
    // A specific namespace names exactly one attribute: the first unprefixed one in it.
    if (attribute.name.ns == ns.url && attribute.name.prefix.isNull()) {
      return test.matches(attribute.value);
    }
  }
  return false;
}

bool ElementView::matchPseudoClass(selectors::PseudoClass pseudoClass) const {
  switch (pseudoClass) {
    case selectors::PseudoClass::AnyLink:
    case selectors::PseudoClass::Link:
      return isLink();
    case selectors::PseudoClass::Enabled:
    case selectors::PseudoClass::Disabled:
    case selectors::PseudoClass::Checked:
    case selectors::PseudoClass::Default:
    case selectors::PseudoClass::Required:
    case selectors::PseudoClass::Optional:
    case selectors::PseudoClass::ReadOnly:
    case selectors::PseudoClass::ReadWrite:
      return matchesFormState(*this, pseudoClass);
    default:
      // The dynamic ones (:hover, :focus, :active, :visited, :indeterminate) describe a state no
      // parsed document is in.
      return false;
  }
}

bool ElementView::isLink() const {
  const QualifiedName& name = element_->name;
  return name.ns == ns::html &&
         (name.local == atoms::a || name.local == atoms::area || name.local == atoms::link) &&
         element_->attribute(atoms::href) != nullptr;
}

}  // namespace parvane
