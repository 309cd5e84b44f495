/*
 * Carries out the tree builder's node creations and edits on the Document that the sink owns. Each
 * edit takes the document through write(), whose accessor marks it as taken until the accessor is
 * destroyed, so a member must not call another editing member while it holds one. New elements are
 * charged for their attribute text, pushed and recorded, and then reported to the observer if
 * there is one. Text is added to a neighbouring Text node where possible instead of getting a node
 * of its own.
 */
#include "html/tree/document_sink.h"

#include <utility>
#include <vector>

namespace parvane {

namespace {

// Attribute text weighs one node per this many bytes against the node limit. An input's own
// attributes then add at most a sixteenth of a node per input byte, while a long attribute
// written out again with every recreated formatting element is bounded like the elements.
constexpr std::size_t kAttributeBytesPerNode = 16;

// The sizes are summed before the division, so short values count together: ten values of 8 bytes
// weigh 80 / 16 = 5, while 15 bytes in all weigh nothing. Attribute names are not counted.
std::size_t attributeWeight(std::span<const ElementAttribute> attributes) {
  std::size_t bytes = 0;
  for (const ElementAttribute& attribute : attributes) bytes += attribute.value.size();
  return bytes / kAttributeBytesPerNode;
}

}  // namespace

NodeId DocumentSink::createElement(QualifiedName name, std::span<const ElementAttribute> attributes,
                                   ElementFlags) {
  // Declared outside the block so that the write access ends before the observer is called.
  NodeId id;
  {
    auto doc = write();
    if (std::size_t weight = attributeWeight(attributes)) doc->chargeNodes(weight);
    id = doc->pushElement(name, attributes);
    doc->recordElement(id);
  }
  if (observer_) observer_->elementCreated(document_, id);
  return id;
}

NodeId DocumentSink::createElementLike(NodeId original) {
  NodeId id;
  {
    auto doc = write();
    std::span<const ElementAttribute> attributes =
        doc->node(original).asElement()->element.attributesWithClass();
    // Each copy is charged again in full: 1,600 bytes of values add 100 for every recreation.
    if (std::size_t weight = attributeWeight(attributes)) doc->chargeNodes(weight);
    id = doc->pushCopy(original);
    doc->recordElement(id);
  }
  if (observer_) observer_->elementCopied(document_, original, id);
  return id;
}

// `element` must be an element node, as the result of asElement() is used without a test.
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
  // Only the last child can be adjacent to appended text: "ab" followed by "cd" becomes one Text
  // node, but a comment between them keeps them apart.
  NodeId last = doc->node(parent).lastChild();
  if (last != kNoNode && doc->node(last).asText()) return doc->appendText(last, text.text);
  NodeId id = doc->pushText(text.text);
  doc->append(parent, id);
}

void DocumentSink::insertBeforeSibling(NodeId sibling, NodeId node) {
  write()->insertBefore(sibling, node);
  // An element put before an existing sibling breaks creation order, so the observer is told.
  // Comments and other nodes that are not elements are not reported.
  if (observer_ && document_.node(node).asElement()) observer_->treeReordered();
}

void DocumentSink::insertBeforeSibling(NodeId sibling, TextChunk text) {
  auto doc = write();
  // The new text would land right after this node, so this is the one it can merge with. A
  // `sibling` that is itself Text is left alone.
  NodeId previous = doc->node(sibling).previousSibling;
  if (previous != kNoNode && doc->node(previous).asText()) {
    return doc->appendText(previous, text.text);
  }
  NodeId id = doc->pushText(text.text);
  doc->insertBefore(sibling, id);
}

void DocumentSink::appendDoctype(const DoctypeToken& doctype) {
  // The identifiers start as nullopt so that an absent one stays distinct from one that is present
  // but empty.
  DoctypeData data{doctype.name, std::nullopt, std::nullopt, doctype.forceQuirks};
  if (doctype.hasPublicId) data.publicId = doctype.publicId;
  if (doctype.hasSystemId) data.systemId = doctype.systemId;
  auto doc = write();
  NodeId id = doc->pushDoctype(std::move(data));
  doc->append(kDocumentNode, id);
}

void DocumentSink::replaceChildrenWithCopiesOf(NodeId source, NodeId target) {
  // The target is emptied before the source is read, so the two must be different nodes: otherwise
  // nothing would be left to copy.
  auto doc = write();
  while (doc->node(target).firstChild() != kNoNode) doc->detach(doc->node(target).firstChild());
  // Copies in document order with a list of pending (original, parent of its copy) pairs rather
  // than by recursion, as an option's content may nest deeply.
  std::vector<std::pair<NodeId, NodeId>> pending;
  // Pushes the last child first, so the first child is popped first. For children A (holding a)
  // and B, the list is B, A; A is copied and a pushed, giving the order A, a, B.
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
    if (element) {
      doc->recordElement(copy);
      // The write access is still held here, so the observer must not call back into an editing
      // member of the sink.
      if (observer_) observer_->elementCopied(*doc, original, copy);
    }
    pushChildren(original, copy);
  }
}

void DocumentSink::removeFromParent(NodeId node) {
  write()->detach(node);
  if (observer_) observer_->treeReordered();
}

void DocumentSink::unwrapRoot(NodeId root) {
  auto doc = write();
  // The children leave before the root is detached; in the other order they would leave the
  // document with it.
  doc->reparentChildren(root, kDocumentNode);
  doc->detach(root);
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
