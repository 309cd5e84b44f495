/*
 * Builds and relinks a tree of nodes that are kept in one container and named by id. A node is
 * created first and then placed by append or insertBefore, which take it out of any old place
 * beforehand, so placing and moving are one operation. Creation past the node limit raises a flag
 * and still yields a node.
 */
#include "html/document.h"

namespace parvane {

Document Document::withCapacity(std::size_t capacity, std::size_t nodeLimit) {
  Document document(2 + capacity);
  document.nodeLimit_ = nodeLimit;
  document.nodes_.push(Node{.data = DocumentData{}});
  document.nodes_.push(Node{.data = DocumentData{}});
  document.elements_.reserve(capacity);
  return document;
}

// With a limit of 10 and nothing charged, the two nodes from withCapacity leave room for eight
// more: the ninth call finds a size of 10 and sets the flag.
NodeId Document::pushNode(NodeData data) {
  if (nodes_.size() + chargedNodes_ >= nodeLimit_) [[unlikely]]
    nodeLimitExceeded_ = true;
  return nodes_.push(Node{.data = std::move(data)});
}

void Document::chargeNodes(std::size_t nodes) {
  chargedNodes_ += nodes;
  if (nodes_.size() + chargedNodes_ > nodeLimit_) nodeLimitExceeded_ = true;
}

std::optional<std::string_view> Document::firstChildText(NodeId id) const {
  NodeId first = node(id).firstChild;
  if (first == kNoNode) return std::nullopt;
  if (const TextData* text = node(first).asText()) return std::string_view(text->text);
  return std::nullopt;
}

void Document::detach(NodeId id) {
  Node& target = node(id);
  NodeId parent = target.parent;
  if (target.previousSibling != kNoNode) {
    node(target.previousSibling).nextSibling = target.nextSibling;
  } else if (parent != kNoNode) {
    node(parent).firstChild = target.nextSibling;
  }
  if (target.nextSibling != kNoNode) {
    node(target.nextSibling).previousSibling = target.previousSibling;
  } else if (parent != kNoNode) {
    node(parent).lastChild = target.previousSibling;
  }
  target.parent = kNoNode;
  target.previousSibling = kNoNode;
  target.nextSibling = kNoNode;
}

void Document::append(NodeId parent, NodeId child) {
  detach(child);
  Node& parentNode = node(parent);
  Node& childNode = node(child);
  childNode.parent = parent;
  if (parentNode.lastChild != kNoNode) {
    node(parentNode.lastChild).nextSibling = child;
    childNode.previousSibling = parentNode.lastChild;
  } else {
    parentNode.firstChild = child;
  }
  parentNode.lastChild = child;
}

void Document::insertBefore(NodeId sibling, NodeId id) {
  // Detached before sibling's links are read: with A, B, C, putting B before C first leaves A, C,
  // so B takes A and not itself as its previous sibling.
  detach(id);
  Node& siblingNode = node(sibling);
  Node& target = node(id);
  target.parent = siblingNode.parent;
  target.previousSibling = siblingNode.previousSibling;
  target.nextSibling = sibling;
  if (siblingNode.previousSibling != kNoNode) {
    node(siblingNode.previousSibling).nextSibling = id;
  } else if (siblingNode.parent != kNoNode) {
    node(siblingNode.parent).firstChild = id;
  }
  siblingNode.previousSibling = id;
}

// append unlinks each child, so the next one becomes the first and order is kept. The two nodes
// must differ, or from would not run out of children.
void Document::reparentChildren(NodeId from, NodeId to) {
  while (NodeId child = node(from).firstChild) append(to, child);
}

const std::string* Document::HrefIterator::href() const {
  const ElementNodeData* element = document_->node(document_->linkElements_[index_]).asElement();
  return element ? element->element.attribute(atoms::href) : nullptr;
}

}  // namespace parvane
