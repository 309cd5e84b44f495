/*
 * Stores a document's nodes, and in an arena their element records, attribute lists and grown
 * texts, and links the nodes into a tree by id. The push methods create nodes, which append or
 * insertBefore then place or later move. Texts and attribute lists grow in place while they have
 * room and are otherwise stored anew, with the spare room noted per node. An element's class
 * attribute sits in the slot just before its list, a layout that pushElement and
 * addMissingAttributes share.
 */
#include "html/dom/document.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace parvane {

Document Document::withCapacity(std::size_t capacity, std::size_t nodeLimit) {
  Document document(2 + capacity);
  document.nodeLimit_ = nodeLimit;
  document.nodes_.emplace(DocumentData{});
  document.nodes_.emplace(DocumentData{});
  document.elements_.reserve(capacity);
  return document;
}

// The class attribute goes to slot 0, the rest follow, and the span kept begins at slot 1. For id,
// class, href, title, source order stores class, id, href, title with a class position of 1; the
// other order fills the gap with the last attribute, giving class, id, title, href.
NodeId Document::pushElement(QualifiedName name, std::span<const ElementAttribute> attributes) {
  auto classAttribute =
      std::find_if(attributes.begin(), attributes.end(),
                   [](const ElementAttribute& a) { return a.name.local == atoms::class_; });
  std::span<ElementAttribute> stored = arena_.allocateArray<ElementAttribute>(attributes.size());
  auto place = [&](std::size_t at, const ElementAttribute& attribute) {
    stored[at] = ElementAttribute{attribute.name, store(attribute.value)};
  };
  // Filled where it is stored rather than copied there, for the reason push gives.
  ElementNodeData* record = new (arena_.allocateArray<ElementNodeData>(1).data()) ElementNodeData;
  ElementData& element = record->element;
  element.name = name;
  if (classAttribute == attributes.end()) {
    for (std::size_t i = 0; i < attributes.size(); ++i) place(i, attributes[i]);
    element.attributes = stored;
  } else {
    std::size_t classIndex = static_cast<std::size_t>(classAttribute - attributes.begin());
    place(0, *classAttribute);
    if (attributeOrder_ == AttributeOrder::Source) {
      for (std::size_t i = 0; i + 1 < attributes.size(); ++i) {
        place(1 + i, attributes[i < classIndex ? i : i + 1]);
      }
      record->classPosition = static_cast<std::uint32_t>(classIndex);
    } else {
      for (std::size_t i = 0; i + 1 < attributes.size(); ++i) {
        place(1 + i, attributes[i == classIndex ? attributes.size() - 1 : i]);
      }
    }
    element.attributes = stored.subspan(1);
    element.classValue = ClassValue::fromAttributeValue(stored[0].value);
  }
  return push(record);
}

NodeId Document::pushCopy(NodeId original) {
  // The element record is the copy's own: its attributes may grow apart from the original's.
  if (const ElementNodeData* element = node(original).asElement()) {
    return push(storeElement(*element));
  }
  return push(node(original).withoutLinks());
}

ElementNodeData* Document::storeElement(const ElementNodeData& element) {
  ElementNodeData* stored = arena_.allocateArray<ElementNodeData>(1).data();
  return new (stored) ElementNodeData(element);
}

NodeId Document::pushProcessingInstruction(std::string_view target, std::string_view data) {
  ProcessingInstructionData* stored = arena_.allocateArray<ProcessingInstructionData>(1).data();
  return push(new (stored) ProcessingInstructionData{arena_.copy(target), arena_.copy(data)});
}

NodeId Document::pushText(std::string_view text) {
  return push(TextData{store(text)});
}

NodeId Document::pushComment(std::string_view text) {
  return push(CommentData{store(text)});
}

// A text viewed in the input is widened or moved. One in the arena takes its own unused room
// first, then tries to extend the arena's latest allocation, and is moved as the last resort.
void Document::appendText(NodeId textNode, std::string_view text) {
  TextData* target = node(textNode).asText();
  assert(target != nullptr && "not a text node");
  if (text.empty()) return;
  std::size_t size = target->text.size() + text.size();
  const char* end = target->text.data() + target->text.size();
  if (viewable(target->text) && !target->text.empty()) {
    // The input is never written to: a viewed text grows only when the run follows it there, and
    // else moves to the arena.
    if (end == text.data() && viewable(text)) {
      target->text = std::string_view(target->text.data(), size);
    } else {
      moveTextToArena(textNode, text);
    }
    return;
  }
  auto room = textRoom_.find(textNode);
  std::size_t unused = room == textRoom_.end() ? 0 : room->second;
  // The size test must come first, as the subtraction would wrap when the text fits. With 4 bytes
  // unused and 6 to add, the arena is asked for 2 more behind the unused ones, and the entry in
  // textRoom_ then drops to 0.
  if (text.size() <= unused || arena_.extendLatest(end + unused, text.size() - unused)) {
    std::memcpy(const_cast<char*>(end), text.data(), text.size());
    if (unused != 0) room->second -= std::min(unused, text.size());
    target->text = std::string_view(target->text.data(), size);
    return;
  }
  moveTextToArena(textNode, text);
}

void Document::moveTextToArena(NodeId textNode, std::string_view text) {
  // Moved to the end of the arena with as much room again, so that a text that keeps growing
  // among other nodes is copied a logarithmic number of times.
  TextData* target = node(textNode).asText();
  std::size_t size = target->text.size() + text.size();
  // A text of 6 bytes gaining 4 gets 20 bytes: 10 are filled and the other 10 are recorded in
  // textRoom_, for appendText to use up before it moves the text again.
  char* moved = arena_.allocateBytes(2 * size);
  if (!target->text.empty()) std::memcpy(moved, target->text.data(), target->text.size());
  std::memcpy(moved + target->text.size(), text.data(), text.size());
  target->text = std::string_view(moved, size);
  textRoom_[textNode] = size;
}

// A name the element already has keeps its old value. The set of names is filled on the first call
// for an element and kept up to date afterwards, so later calls need not go through the list
// again.
void Document::addMissingAttributes(NodeId id, std::span<const ElementAttribute> attributes) {
  ElementNodeData* data = node(id).asElement();
  assert(data != nullptr && "not an element");
  ElementData& target = data->element;
  auto [entry, fresh] = grownElements_.try_emplace(id);
  GrownAttributes& grown = entry->second;
  if (fresh) {
    for (const ElementAttribute& attribute : target.attributes) grown.names.insert(attribute.name);
  }
  // The class attribute is held apart from the list: a repeated start tag's class is taken when
  // the element has none.
  bool hasClass = target.classValue.kind != ClassValue::Kind::Absent;
  bool addsClass = false;
  // An upper bound: a new name given twice counts twice here but is inserted once below.
  std::size_t added = 0;
  for (const ElementAttribute& attribute : attributes) {
    if (attribute.name.local == atoms::class_) {
      addsClass = addsClass || !hasClass;
    } else if (!grown.names.contains(attribute.name)) {
      ++added;
    }
  }
  if (added == 0 && !addsClass) return;
  std::size_t size = target.attributes.size();
  // A new class forces a new list, since pushElement leaves no slot before the list of an element
  // without one.
  if (addsClass || added > grown.spare) {
    // Stored anew with as much room again, ahead of the list for a class that may come later, so
    // that growing by one attribute at a time copies the list a logarithmic number of times.
    std::size_t capacity = 2 * (size + added);
    // With 3 attributes and 2 to add, capacity is 10 and 11 slots are allocated, the first for the
    // class; spare starts at 7 and ends at 5.
    std::span<ElementAttribute> stored = arena_.allocateArray<ElementAttribute>(1 + capacity);
    if (hasClass) stored[0] = target.attributesWithClass().front();
    std::copy(target.attributes.begin(), target.attributes.end(), stored.begin() + 1);
    target.attributes = stored.subspan(1, size);
    grown.spare = capacity - size;
  }
  // Past the end of the list only: copies of the element and formatting entries share the list.
  ElementAttribute* list = const_cast<ElementAttribute*>(target.attributes.data());
  for (const ElementAttribute& attribute : attributes) {
    if (attribute.name.local == atoms::class_) {
      if (target.classValue.kind == ClassValue::Kind::Absent) {
        list[-1] = ElementAttribute{attribute.name, store(attribute.value)};
        target.classValue = ClassValue::fromAttributeValue(list[-1].value);
        if (attributeOrder_ == AttributeOrder::Source) {
          // size already counts what this call has added: an element with two attributes that
          // gains lang and then class has lang at index 2 and a class position of 3.
          data->classPosition = static_cast<std::uint32_t>(size);
        }
      }
    } else if (grown.names.insert(attribute.name).second) {
      list[size++] = ElementAttribute{attribute.name, store(attribute.value)};
      --grown.spare;
    }
  }
  target.attributes = std::span<const ElementAttribute>(list, size);
}

void Document::chargeNodes(std::size_t nodes) {
  chargedNodes_ += nodes;
  if (nodes_.size() + chargedNodes_ > nodeLimit_) nodeLimitExceeded_ = true;
}

// Counts, for each block of nodes_, the nodes that are root or lie below it; nodes outside that
// tree are not counted. With fewer than kLeastReleasedNodes nodes the counts are left as they
// were.
void Document::releaseNodesAsFinished(NodeId root) {
  if (nodes_.size() < kLeastReleasedNodes) return;
  std::vector<std::uint32_t> unfinished(nodes_.blockCount(), 0);
  ++unfinished[nodes_.blockOf(root)];
  // Below the root in document order, by the links the walk follows.
  NodeId current = nodes_[root].firstChild();
  while (current != kNoNode) {
    ++unfinished[nodes_.blockOf(current)];
    if (NodeId child = nodes_[current].firstChild(); child != kNoNode) {
      current = child;
      continue;
    }
    // Nothing below current is left, so the walk climbs to the nearest ancestor with a next
    // sibling, stopping at root so as not to enter root's own siblings. For a root with children A
    // and C, and B under A, the order is A, B, C.
    while (current != root && nodes_[current].nextSibling == kNoNode) {
      current = nodes_[current].parent;
    }
    current = current == root ? kNoNode : nodes_[current].nextSibling;
  }
  unfinishedByBlock_ = std::move(unfinished);
}

std::optional<std::string_view> Document::firstChildText(NodeId id) const {
  NodeId first = node(id).firstChild();
  if (first == kNoNode) return std::nullopt;
  if (const TextData* text = node(first).asText()) return std::string_view(text->text);
  return std::nullopt;
}

// The neighbours are patched from the node's links before those are cleared; at either end of the
// child list the parent's link is patched instead. The node keeps its own children.
void Document::detach(NodeId id) {
  Node& target = node(id);
  NodeId parent = target.parent;
  if (target.previousSibling != kNoNode) {
    node(target.previousSibling).nextSibling = target.nextSibling;
  } else if (parent != kNoNode) {
    node(parent).setFirstChild(target.nextSibling);
  }
  if (target.nextSibling != kNoNode) {
    node(target.nextSibling).previousSibling = target.previousSibling;
  } else if (parent != kNoNode) {
    node(parent).setLastChild(target.previousSibling);
  }
  target.parent = kNoNode;
  target.previousSibling = kNoNode;
  target.nextSibling = kNoNode;
}

void Document::append(NodeId parent, NodeId child) {
  // The parser appends new nodes, which are in no tree yet, nearly always.
  const Node& fresh = node(child);
  // The or of the three links equals kNoNode exactly when none is set, which needs kNoNode to be
  // zero. Detaching precedes the read of the parent's last child, so a node that is already last
  // is not linked to itself.
  if ((fresh.parent | fresh.previousSibling | fresh.nextSibling) != kNoNode) detach(child);
  Node& parentNode = node(parent);
  Node& childNode = node(child);
  childNode.parent = parent;
  if (NodeLink last = parentNode.lastChild(); last != kNoNode) {
    node(last).nextSibling = child;
    childNode.previousSibling = last;
  } else {
    parentNode.setFirstChild(child);
  }
  parentNode.setLastChild(child);
}

void Document::insertBefore(NodeId sibling, NodeId id) {
  // When id stands just before sibling, this makes sibling's previous link the node ahead of id,
  // which is what id must be linked to below.
  detach(id);
  Node& siblingNode = node(sibling);
  Node& target = node(id);
  target.parent = siblingNode.parent;
  target.previousSibling = siblingNode.previousSibling;
  target.nextSibling = sibling;
  if (siblingNode.previousSibling != kNoNode) {
    node(siblingNode.previousSibling).nextSibling = id;
  } else if (siblingNode.parent != kNoNode) {
    node(siblingNode.parent).setFirstChild(id);
  }
  siblingNode.previousSibling = id;
}

// Taking the first child each time keeps the order, as append removes it from the old list; from
// and to must be different nodes.
void Document::reparentChildren(NodeId from, NodeId to) {
  while (NodeId child = node(from).firstChild()) append(to, child);
}

}  // namespace parvane
