#include "html/tree/document_sink.h"

#include <utility>
#include <vector>

namespace parvane {

namespace {

// data-parvane="ignore" opts any element out of stylesheet collection and styling; "embed" opts
// out a style element, which the serializer then writes as it was.
bool isOptOut(const QualifiedName& name, std::span<const ElementAttribute> attributes) {
  for (const ElementAttribute& attribute : attributes) {
    if (attribute.name.local != atoms::data_parvane) continue;
    if (attribute.value == "ignore") return true;
    if (attribute.value == "embed") return name.ns == ns::html && name.local == atoms::style;
  }
  return false;
}

bool isStylesheetLink(std::span<const ElementAttribute> attributes) {
  bool stylesheet = false;
  bool href = false;
  for (const ElementAttribute& attribute : attributes) {
    if (attribute.name.local == atoms::rel && attribute.value == "stylesheet") stylesheet = true;
    if (attribute.name.local == atoms::href && !attribute.value.empty()) href = true;
    if (stylesheet && href) return true;
  }
  return false;
}

// Attribute text weighs one node per this many bytes against the node limit. An input's own
// attributes then add at most a sixteenth of a node per input byte, while a long attribute
// written out again with every recreated formatting element is bounded like the elements.
constexpr std::size_t kAttributeBytesPerNode = 16;

std::size_t attributeWeight(std::span<const ElementAttribute> attributes) {
  std::size_t bytes = 0;
  for (const ElementAttribute& attribute : attributes) bytes += attribute.value.size();
  return bytes / kAttributeBytesPerNode;
}

// Every element is matched and styled; a style or stylesheet link element is also a source.
void recordElement(Document& doc, NodeId id, const QualifiedName& name,
                   std::span<const ElementAttribute> attributes, bool ignored) {
  doc.recordElement(id);
  if (ignored || name.ns != ns::html) return;
  if (name.local == atoms::style) doc.recordStyleElement(id);
  if (name.local == atoms::link && isStylesheetLink(attributes)) doc.recordLinkElement(id);
}

}  // namespace

NodeId DocumentSink::createElement(QualifiedName name, std::span<const ElementAttribute> attributes,
                                   ElementFlags) {
  bool ignored = isOptOut(name, attributes);
  auto doc = write();
  if (std::size_t weight = attributeWeight(attributes)) doc->chargeNodes(weight);
  NodeId id = doc->pushElement(name, attributes, ignored);
  recordElement(*doc, id, name, attributes, ignored);
  return id;
}

NodeId DocumentSink::createElementLike(NodeId original) {
  auto doc = write();
  const ElementNodeData& data = *doc->node(original).asElement();
  std::span<const ElementAttribute> attributes = data.element.attributesWithClass();
  if (std::size_t weight = attributeWeight(attributes)) doc->chargeNodes(weight);
  NodeId id = doc->pushCopy(original);
  recordElement(*doc, id, data.element.name, attributes, data.inliningIgnored);
  return id;
}

std::span<const ElementAttribute> DocumentSink::storedAttributes(NodeId element) const {
  return document_.node(element).asElement()->element.attributesWithClass();
}

NodeId DocumentSink::createComment(std::string_view text) {
  return write()->pushComment(text);
}

void DocumentSink::appendChild(NodeId parent, NodeId child) {
  write()->append(parent, child);
}

void DocumentSink::appendChild(NodeId parent, TextChunk text) {
  auto doc = write();
  NodeId last = doc->node(parent).lastChild();
  if (last != kNoNode && doc->node(last).asText()) return doc->appendText(last, text.text);
  NodeId id = doc->pushText(text.text);
  doc->append(parent, id);
}

void DocumentSink::insertBeforeSibling(NodeId sibling, NodeId node) {
  write()->insertBefore(sibling, node);
}

void DocumentSink::insertBeforeSibling(NodeId sibling, TextChunk text) {
  auto doc = write();
  NodeId previous = doc->node(sibling).previousSibling;
  if (previous != kNoNode && doc->node(previous).asText()) {
    return doc->appendText(previous, text.text);
  }
  NodeId id = doc->pushText(text.text);
  doc->insertBefore(sibling, id);
}

void DocumentSink::appendDoctype(const DoctypeToken& doctype) {
  DoctypeData data{doctype.name, std::nullopt, std::nullopt, doctype.forceQuirks};
  if (doctype.hasPublicId) data.publicId = doctype.publicId;
  if (doctype.hasSystemId) data.systemId = doctype.systemId;
  auto doc = write();
  NodeId id = doc->pushDoctype(std::move(data));
  doc->append(kDocumentNode, id);
}

void DocumentSink::replaceChildrenWithCopiesOf(NodeId source, NodeId target) {
  auto doc = write();
  while (doc->node(target).firstChild() != kNoNode) doc->detach(doc->node(target).firstChild());
  // Copies in document order with a list of pending (original, parent of its copy) pairs rather
  // than by recursion, as an option's content may nest deeply.
  std::vector<std::pair<NodeId, NodeId>> pending;
  auto pushChildren = [&](NodeId original, NodeId copyParent) {
    for (NodeId child = doc->node(original).lastChild(); child != kNoNode;
         child = doc->node(child).previousSibling) {
      pending.emplace_back(child, copyParent);
    }
  };
  pushChildren(source, target);
  while (!pending.empty()) {
    auto [original, copyParent] = pending.back();
    pending.pop_back();
    bool element = doc->node(original).asElement() != nullptr;
    NodeId copy = doc->pushCopy(original);
    doc->append(copyParent, copy);
    // A copy is matched and styled like any element; a copied style element is no second source.
    if (element) doc->recordElement(copy);
    pushChildren(original, copy);
  }
}

void DocumentSink::removeFromParent(NodeId node) {
  write()->detach(node);
}

void DocumentSink::moveChildren(NodeId node, NodeId newParent) {
  write()->reparentChildren(node, newParent);
}

const QualifiedName& DocumentSink::elementName(NodeId element) const {
  const ElementNodeData* data = document_.node(element).asElement();
  assert(data != nullptr && "Not an element");
  return data->element.name;
}

}  // namespace parvane
