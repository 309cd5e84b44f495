// Creating and inserting nodes, the stack of open elements and its scopes.
#include <algorithm>
#include <array>

#include "html/tree/document_sink.h"
#include "html/tree/tree_builder.h"
#include "html/tree/tree_builder_foreign_names.h"

namespace parvane {

namespace {

bool isFosterParentingTarget(const OpenElement& element) {
  if (element.ns != ns::html) return false;
  Tag t = tagOf(element.local);
  return t == Tag::table || t == Tag::tbody || t == Tag::tfoot || t == Tag::thead || t == Tag::tr;
}

bool isScopeBoundary(const OpenElement& element, Scope scope) {
  if (element.ns == ns::html) {
    Tag t = tagOf(element.local);
    switch (t) {
      case Tag::html:
      case Tag::table:
      case Tag::template_:
        return true;
      default:
        break;
    }
    if (scope == Scope::Table) return false;
    switch (t) {
      case Tag::applet:
      case Tag::caption:
      case Tag::td:
      case Tag::th:
      case Tag::marquee:
      case Tag::object:
      // Now that a select's content is parsed by the in body rules, a select bounds the
      // scopes, so an end tag inside it cannot close an element outside it.
      case Tag::select:
        return true;
      case Tag::ol:
      case Tag::ul:
        return scope == Scope::ListItem;
      case Tag::button:
        return scope == Scope::Button;
      default:
        return false;
    }
  }
  if (scope == Scope::Table) return false;
  Tag t = tagOf(element.local);
  if (element.ns == ns::mathml) {
    return t == Tag::mi || t == Tag::mo || t == Tag::mn || t == Tag::ms || t == Tag::mtext ||
           t == Tag::annotation_xml;
  }
  if (element.ns == ns::svg) {
    return t == Tag::foreignObject || t == Tag::desc || t == Tag::title;
  }
  return false;
}

// What an open element is to the stack marks: bit s set when it bounds Scope s, bit kScopes when
// it is special.
constexpr std::uint8_t kSpecialBit = 1u << kScopes;

std::uint8_t stackBitsOf(const OpenElement& element) {
  std::uint8_t bits = isSpecialElement(element) ? kSpecialBit : 0;
  for (std::size_t scope = 0; scope < kScopes; ++scope) {
    if (isScopeBoundary(element, static_cast<Scope>(scope))) bits |= 1u << scope;
  }
  return bits;
}

// The same for an HTML element of each static name, worked out once when the library loads: an
// element is pushed for nearly every start tag, and the predicates are long switches. An HTML
// element of any other name neither bounds a scope nor is special.
const std::array<std::uint8_t, static_cast<std::size_t>(Tag::count)> kHtmlStackBits = [] {
  std::array<std::uint8_t, static_cast<std::size_t>(Tag::count)> bits{};
  for (std::size_t i = 0; i < bits.size(); ++i) {
    bits[i] = stackBitsOf(htmlOpenElement(kNoNode, detail::staticAtom(static_cast<Tag>(i))));
  }
  return bits;
}();

// A MathML annotation-xml element whose encoding is HTML is an HTML integration point.
bool isHtmlAnnotation(const TreeToken& token, Atom ns) {
  if (ns != ns::mathml || token.tagId != Tag::annotation_xml) return false;
  for (const TokenAttribute& attribute : token.tag->attributes()) {
    if (attribute.name == "encoding") {
      return equalsIgnoringAsciiCase(attribute.valueView(), "text/html") ||
             equalsIgnoringAsciiCase(attribute.valueView(), "application/xhtml+xml");
    }
  }
  return false;
}

}  // namespace

TreeBuilder::InsertionLocation TreeBuilder::appropriatePlace(NodeId overrideTarget) const {
  InsertionLocation location;
  const OpenElement* target = &currentNode();
  if (overrideTarget != kNoNode) target = &stack_[stackIndexOf(overrideTarget)];
  if (fosterParenting_ && isFosterParentingTarget(*target)) {
    // Whichever of the last template and the last table is higher on the stack decides, so the
    // scan stops at the first of them from the top: nested tables keep it short.
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].isHtml(Tag::template_)) {
        location.parent = sink_.templateContents(stack_[i].node);
        return location;
      }
      if (stack_[i].isHtml(Tag::table)) {
        location.fosterTable = stack_[i].node;
        location.fosterPrevious = stack_[i - 1].node;
        return location;
      }
    }
    location.parent = stack_[0].node;
    return location;
  }
  location.parent =
      target->isHtml(Tag::template_) ? sink_.templateContents(target->node) : target->node;
  return location;
}

void TreeBuilder::insertAt(const InsertionLocation& where, NodeId node) {
  if (where.fosterTable != kNoNode) {
    sink_.appendByParentPresence(where.fosterTable, where.fosterPrevious, node);
  } else {
    sink_.appendChild(where.parent, node);
  }
}

std::span<const ElementAttribute> TreeBuilder::attributesFor(const TreeToken& token, Atom ns) {
  std::vector<ElementAttribute>& attributes = attributeBuffer_;
  attributes.clear();
  std::span<const TokenAttribute> source = token.tag->attributes();
  for (const TokenAttribute& attribute : source) {
    QualifiedName name{ns::none, Atom(), Atom()};
    std::string_view local = attribute.name;
    if (ns == ns::svg) {
      local = adjustSvgAttributeName(local);
    } else if (ns == ns::mathml && local == "definitionurl") {
      local = "definitionURL";
    }
    ForeignAttributeName foreign;
    if (ns != ns::html && adjustForeignAttributeName(local, foreign)) {
      name.ns = foreign.ns;
      name.prefix = foreign.prefix;
      local = foreign.local;
    }
    name.local = internName(local);
    attributes.push_back(ElementAttribute{name, attribute.valueView()});
  }
  return attributes;
}

NodeId TreeBuilder::createElementForToken(const TreeToken& token, Atom ns) {
  Atom local = token.name;
  if (ns == ns::svg) local = internName(adjustSvgTagName(token.name.view()));
  ElementFlags flags;
  flags.isTemplate = ns == ns::html && local == atoms::template_;
  flags.isAnnotationXmlIntegrationPoint = isHtmlAnnotation(token, ns);
  return sink_.createElement(QualifiedName{ns, local, Atom()}, attributesFor(token, ns), flags);
}

NodeId TreeBuilder::insertElement(const TreeToken& token, Atom ns) {
  NodeId node = createElementForToken(token, ns);
  insertAt(appropriatePlace(), node);
  if (ns == ns::html) noteSelectContentInserted(token, node);
  Atom local = token.name;
  bool htmlIntegrationPoint;
  if (ns == ns::svg) {
    local = sink_.elementName(node).local;
    htmlIntegrationPoint =
        local == atoms::foreignObject || local == atoms::desc || local == atoms::title;
  } else {
    htmlIntegrationPoint = isHtmlAnnotation(token, ns);
  }
  pushOpenElement(node, ns, local, htmlIntegrationPoint, ns != ns::html ? token.name : Atom());
  return node;
}

void TreeBuilder::insertForeignElement(TreeToken& token, Atom ns) {
  insertElement(token, ns);
  if (token.tag->selfClosing) popOpenElement();
}

void TreeBuilder::insertCharacters(std::string_view text) {
  if (text.empty()) return;
  InsertionLocation where = appropriatePlace();
  if (where.fosterTable != kNoNode) {
    sink_.appendByParentPresence(where.fosterTable, where.fosterPrevious, TextChunk{text});
    return;
  }
  // "If the adjusted insertion location is in a Document node, then return."
  if (where.parent == sink_.documentNode()) return;
  sink_.appendChild(where.parent, TextChunk{text});
}

// "A character token that is one of U+0009 CHARACTER TABULATION, U+000A LINE FEED (LF), U+000C
// FORM FEED (FF), U+000D CARRIAGE RETURN (CR), or U+0020 SPACE: Insert the character", for the
// leading whitespace of a run; whether characters are left for the mode's other rules.
bool TreeBuilder::insertLeadingWhitespace(TreeToken& token) {
  std::size_t whitespace = leadingWhitespace(token.text);
  insertCharacters(token.text.substr(0, whitespace));
  token.text.remove_prefix(whitespace);
  return !token.text.empty();
}

void TreeBuilder::insertComment(std::string_view text, NodeId parent) {
  NodeId comment = sink_.createComment(text);
  if (parent != kNoNode) {
    sink_.appendChild(parent, comment);
  } else {
    insertAt(appropriatePlace(), comment);
  }
}

void TreeBuilder::pushOpenElement(NodeId node, Atom ns, Atom local, bool htmlIntegrationPoint,
                                  Atom lowercaseLocal) {
  if (node >= onStack_.size()) onStack_.resize(std::max<std::size_t>(2 * node, 1024));
  onStack_[node] = 1;
  if (ns != ns::html) ++foreignNameCounts_[lowercaseLocal];
  OpenElement& entry = stack_.emplace_back();
  entry.node = node;
  entry.ns = ns;
  entry.local = local;
  entry.htmlIntegrationPoint = htmlIntegrationPoint;
  entry.lowercaseLocal = lowercaseLocal;
  markStackFrom(stack_.size() - 1);
}

// Marks the elements from `index` to the top, whose marks must be the only ones missing: each
// takes the marks below it and sets those it is itself.
void TreeBuilder::markStackFrom(std::size_t index) {
  for (std::size_t i = index, end = stack_.size(); i < end; ++i) {
    const OpenElement& element = stack_[i];
    auto position = static_cast<std::uint32_t>(i + 1);
    StackMarks marks = i == 0 ? StackMarks{} : marks_[i - 1];
    std::uint8_t bits;
    if (element.ns == ns::html) {
      std::uint32_t& topmost = topmostSlot(element);
      marks.belowSameName = topmost;
      topmost = position;
      Tag t = tagOf(element.local);
      bits = t == Tag::count ? 0 : kHtmlStackBits[static_cast<std::size_t>(t)];
    } else {
      marks.belowSameName = 0;
      bits = stackBitsOf(element);
    }
    for (std::size_t scope = 0; scope < kScopes; ++scope) {
      if ((bits >> scope & 1) != 0) marks.boundary[scope] = position;
    }
    if ((bits & kSpecialBit) != 0) marks.special = position;
    marks_.push_back(marks);
  }
}

std::uint32_t& TreeBuilder::topmostSlot(const OpenElement& element) {
  Tag t = tagOf(element.local);
  if (t != Tag::count) return topmostOfTag_[static_cast<std::size_t>(t)];
  return topmostOfOtherName_[element.local];
}

// Takes the marks of the elements from `index` to the top away, topmost first, as they were
// added.
void TreeBuilder::unmarkStackFrom(std::size_t index) {
  for (std::size_t i = marks_.size(); i-- > index;) {
    if (stack_[i].ns == ns::html) topmostSlot(stack_[i]) = marks_[i].belowSameName;
  }
  marks_.resize(index);
}

void TreeBuilder::removeOpenElement(std::size_t index) {
  bool current = index + 1 == stack_.size();
  unmarkStackFrom(index);
  const OpenElement& element = stack_[index];
  onStack_[element.node] = 0;
  if (element.ns != ns::html) --foreignNameCounts_[element.lowercaseLocal];
  sink_.elementPopped(element.node);
  if (element.ns == ns::html && tagOf(element.local) == Tag::option) optionPopped(index);
  stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(index));
  if (!current) markStackFrom(index);
}

void TreeBuilder::popOpenElement() {
  removeOpenElement(stack_.size() - 1);
}

void TreeBuilder::insertOpenElement(std::size_t index, OpenElement element) {
  pushOpenElement(element);
  unmarkStackFrom(index);
  std::rotate(stack_.begin() + static_cast<std::ptrdiff_t>(index), stack_.end() - 1, stack_.end());
  markStackFrom(index);
}

void TreeBuilder::replaceOpenElement(std::size_t index, OpenElement element) {
  insertOpenElement(index, element);
  removeOpenElement(index + 1);
}

void TreeBuilder::popUntil(Tag htmlName) {
  while (!stack_.empty()) {
    bool found = currentNode().isHtml(htmlName);
    popOpenElement();
    if (found) return;
  }
}

void TreeBuilder::popUntilNode(NodeId node) {
  while (!stack_.empty()) {
    bool found = currentNode().node == node;
    popOpenElement();
    if (found) return;
  }
}

std::size_t TreeBuilder::stackIndexOf(NodeId node) const {
  // An element that is not open would be looked for down to the bottom of the stack.
  if (!isOnStack(node)) return stack_.size();
  for (std::size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i].node == node) return i;
  }
  return stack_.size();
}

bool TreeBuilder::hasOnStack(Tag htmlName) const {
  return topmostOfTag_[static_cast<std::size_t>(htmlName)] != 0;
}

std::uint32_t TreeBuilder::topmostOf(Atom htmlName) const {
  Tag t = tagOf(htmlName);
  if (t != Tag::count) return topmostOfTag_[static_cast<std::size_t>(t)];
  auto found = topmostOfOtherName_.find(htmlName);
  return found == topmostOfOtherName_.end() ? 0 : found->second;
}

// Walking down from the current node, the element is met before any element that bounds the
// scope exactly when it lies at or above the topmost such element (an element that bounds the
// scope is itself in it).
bool TreeBuilder::hasInScope(Tag htmlName, Scope scope) const {
  std::uint32_t topmost = topmostOfTag_[static_cast<std::size_t>(htmlName)];
  return topmost != 0 && topmost >= marks_.back().boundary[static_cast<std::size_t>(scope)];
}

bool TreeBuilder::hasAnyInScope(std::initializer_list<Tag> names, Scope scope) const {
  for (Tag name : names) {
    if (hasInScope(name, scope)) return true;
  }
  return false;
}

bool TreeBuilder::hasNodeInScope(NodeId node, Scope scope) const {
  if (!isOnStack(node) || stack_.empty()) return false;
  // The walk down from the current node ends at the topmost element that bounds the scope. When
  // no element of the node's name lies at or above it, the node cannot either, and the walk,
  // which a document under thousands of open elements would make long, is not needed.
  std::uint32_t boundary = marks_.back().boundary[static_cast<std::size_t>(scope)];
  const QualifiedName& name = sink_.elementName(node);
  if (name.ns == ns::html && topmostOf(name.local) < boundary) return false;
  for (std::size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i].node == node) return true;
    if (i + 1 == boundary) return false;
  }
  return false;
}

namespace {
bool hasImpliedEndTag(const OpenElement& element, bool thoroughly) {
  if (element.ns != ns::html) return false;
  switch (tagOf(element.local)) {
    case Tag::dd:
    case Tag::dt:
    case Tag::li:
    case Tag::optgroup:
    case Tag::option:
    case Tag::p:
    case Tag::rb:
    case Tag::rp:
    case Tag::rt:
    case Tag::rtc:
      return true;
    case Tag::caption:
    case Tag::colgroup:
    case Tag::tbody:
    case Tag::td:
    case Tag::tfoot:
    case Tag::th:
    case Tag::thead:
    case Tag::tr:
      return thoroughly;
    default:
      return false;
  }
}
}  // namespace

void TreeBuilder::generateImpliedEndTags(Tag except) {
  while (!stack_.empty() && hasImpliedEndTag(currentNode(), false) && !currentIs(except)) {
    popOpenElement();
  }
}

void TreeBuilder::generateAllImpliedEndTagsThoroughly() {
  while (!stack_.empty() && hasImpliedEndTag(currentNode(), true)) popOpenElement();
}

void TreeBuilder::clearStackBackTo(std::initializer_list<Tag> names) {
  while (!stack_.empty()) {
    const OpenElement& node = currentNode();
    if (node.ns == ns::html) {
      Tag t = tagOf(node.local);
      for (Tag name : names) {
        if (t == name) return;
      }
    }
    popOpenElement();
  }
}

}  // namespace parvane
