#include "match/element_view.h"

#include "base/ascii_case.h"
#include "match/directionality.h"
#include "match/form_state.h"
#include "match/language.h"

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

// The names the custom element rules reserve for elements of SVG and MathML.
constexpr std::string_view kReservedHyphenatedNames[] = {
    "annotation-xml", "color-profile",    "font-face",      "font-face-src",
    "font-face-uri",  "font-face-format", "font-face-name", "missing-glyph"};

// Whether the parser made the element as a custom element not yet defined, which an e-mail's
// elements always stay: an HTML element with a hyphenated name the rules do not reserve, or with
// an is attribute. Chromium reads a name that holds a hyphen and starts with a lower-case letter
// as a custom element name whatever its other characters.
bool isUndefinedCustomElement(const ElementData& element) {
  if (element.name.ns != ns::html) return false;
  if (element.attribute(atoms::is)) return true;
  std::string_view name = element.name.local.view();
  if (name.find('-') == std::string_view::npos || name.empty() || name[0] < 'a' || name[0] > 'z') {
    return false;
  }
  for (std::string_view reserved : kReservedHyphenatedNames) {
    if (name == reserved) return false;
  }
  return true;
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
    case selectors::PseudoClass::PlaceholderShown:
      return matchesFormState(*this, pseudoClass);
    case selectors::PseudoClass::Defined:
      return !isUndefinedCustomElement(*element_);
    default:
      // The dynamic ones (:hover, :focus, :active, :visited, :target, :indeterminate) describe a
      // state no parsed document is in.
      return false;
  }
}

std::optional<std::string_view> ElementView::ownLanguage() const {
  return statedLanguage(*this);
}

std::optional<std::string_view> ElementView::documentLanguage() const {
  return parvane::documentLanguage(*document_);
}

std::optional<selectors::Direction> ElementView::ownDirection() const {
  return ownDirectionality(*this);
}

bool ElementView::isLink() const {
  const QualifiedName& name = element_->name;
  return name.ns == ns::html &&
         (name.local == atoms::a || name.local == atoms::area || name.local == atoms::link) &&
         element_->attribute(atoms::href) != nullptr;
}

}  // namespace parvane
