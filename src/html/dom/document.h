#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/atoms.h"
#include "html/dom/document_arena.h"
#include "html/dom/node.h"
#include "html/dom/node_blocks.h"

namespace parvane {

// The arena tree of one HTML input. Nodes are never freed, moved or reused while the document
// lives; links are indices into the arena, and removing a node from the tree only unlinks it.
// Where an element's class attribute is written among its other attributes.
enum class AttributeOrder {
  ClassFirst,  // first, with the list's last attribute moved into its place
  Source,      // where it stood, every attribute in the order written
};

class Document {
 public:
  static constexpr std::size_t kNoNodeLimit = std::numeric_limits<std::size_t>::max();

  // Holds the placeholder (index 0) and the Document node (index 1), with room reserved for
  // `capacity` further nodes and element ids. Once `nodeLimit` nodes exist (both of those
  // included, and the weight charged for attribute text), every further node still gets made
  // but marks the document as over its limit.
  static Document withCapacity(std::size_t capacity, std::size_t nodeLimit = kNoNodeLimit);

  Document(Document&&) = default;
  Document& operator=(Document&&) = default;

  // From now on, texts and attribute values that lie within `input` are held as views of it
  // instead of copies: the caller keeps `input` alive and unchanged while the document lives.
  void viewTextsIn(std::string_view input) { viewable_ = input; }
  // How the elements made from now on keep their attributes.
  void setAttributeOrder(AttributeOrder order) { attributeOrder_ = order; }

  // Copies the attribute values into the document's arena (or views them, see viewTextsIn), with
  // the list and the class held as ElementData describes.
  NodeId pushElement(QualifiedName name, std::span<const ElementAttribute> attributes);
  NodeId pushText(std::string_view text);
  NodeId pushComment(std::string_view text);
  NodeId pushDoctype(DoctypeData doctype) {
    doctypes_.push_back(std::make_unique<const DoctypeData>(std::move(doctype)));
    return push(doctypes_.back().get());
  }
  NodeId pushProcessingInstruction(std::string_view target, std::string_view data);
  // A new node with the payload of `original`, sharing its stored texts and attributes.
  NodeId pushCopy(NodeId original);
  // Appends to a Text node's text.
  void appendText(NodeId textNode, std::string_view text);
  // Adds each attribute whose name the element has no attribute of yet, the class included.
  void addMissingAttributes(NodeId element, std::span<const ElementAttribute> attributes);
  // Counts `nodes` more against the node limit without making any: the weight of an element's
  // attribute text, which every formatting element the parser recreates writes out again.
  void chargeNodes(std::size_t nodes);

  const Node& node(NodeId id) const {
    assert(id != kNoNode && id < nodes_.size());
    return nodes_[id];
  }
  Node& node(NodeId id) {
    assert(id != kNoNode && id < nodes_.size());
    return nodes_[id];
  }
  std::size_t nodeCount() const { return nodes_.size(); }
  std::size_t nodeLimit() const { return nodeLimit_; }
  bool nodeLimitExceeded() const { return nodeLimitExceeded_; }

  // The text of the node's first child when that child is a Text node.
  std::optional<std::string_view> firstChildText(NodeId id) const;

  class ChildIterator;
  class Children;
  Children children(NodeId id) const;

  void detach(NodeId node);
  void append(NodeId parent, NodeId child);
  void insertBefore(NodeId sibling, NodeId node);
  void reparentChildren(NodeId from, NodeId to);

  // For a walk that writes the tree below `root` once, in document order, and reads each node
  // for the last time when it tells finishedWith (the serializer): from now on each block of node
  // records goes back to the system as soon as every node in it below `root` is finished, so that
  // the records shrink while the output grows. Only a document of more nodes than
  // kLeastReleasedNodes does so. After the walk the document may only be destroyed.
  void releaseNodesAsFinished(NodeId root);
  static constexpr std::size_t kLeastReleasedNodes = 2 * NodeBlocks::kLargestBlock;
  bool releasesNodes() const { return !unfinishedByBlock_.empty(); }
  // Freeing a node's memory changes nothing a reader of the document sees, so a walk over a const
  // document tells it; only a document made releasing, which is not const, acts on it.
  void finishedWith(NodeId id) const {
    if (releasesNodes()) [[unlikely]]
      const_cast<Document*>(this)->countFinished(id);
  }

  const std::vector<NodeId>& elements() const { return elements_; }
  void recordElement(NodeId id) { elements_.push_back(id); }

  // Quirks mode as the tree builder set it; limited-quirks documents count as no-quirks, since
  // selector matching tells only quirks mode apart.
  bool quirksMode() const { return quirksMode_; }
  void setQuirksMode(bool quirks) { quirksMode_ = quirks; }

  AtomTable& atoms() { return atoms_; }
  const AtomTable& atoms() const { return atoms_; }

 private:
  explicit Document(std::size_t capacity) : nodes_(capacity) {}

  // The node is made in place: passing a whole record by value goes through the stack in pieces
  // of a different size than it is read back in, which stalls the store forwarding.
  template <class Payload>
  NodeId push(Payload payload) {
    if (nodes_.size() + chargedNodes_ >= nodeLimit_) [[unlikely]]
      nodeLimitExceeded_ = true;
    return nodes_.emplace(payload);
  }
  ElementNodeData* storeElement(const ElementNodeData& element);
  void countFinished(NodeId id) {
    std::size_t block = nodes_.blockOf(id);
    assert(unfinishedByBlock_[block] > 0 && "a node is finished once");
    if (--unfinishedByBlock_[block] == 0) nodes_.releaseBlock(block);
  }
  // Copies the text and `appended` after it to the end of the arena.
  void moveTextToArena(NodeId textNode, std::string_view appended);
  bool viewable(std::string_view text) const {
    auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    return !viewable_.empty() && address(text.data()) >= address(viewable_.data()) &&
           address(text.data() + text.size()) <= address(viewable_.data() + viewable_.size());
  }
  // The text itself when it lies in the viewed input, else its copy in the arena.
  std::string_view store(std::string_view text) {
    return viewable(text) ? text : arena_.copy(text);
  }

  NodeBlocks nodes_;
  // While releasing, by block: its nodes below the walk's root that are not finished yet, and one
  // more in the root's block, which stays.
  std::vector<std::uint32_t> unfinishedByBlock_;
  DocumentArena arena_;
  std::string_view viewable_;
  // A document has at most one doctype, so its fields live here rather than in a node record.
  std::vector<std::unique_ptr<const DoctypeData>> doctypes_;
  // By Text node: the unused bytes after a text that grew elsewhere than at the end of the arena,
  // so that it grows in place next time. A copy of the node shares the text but not the room.
  std::unordered_map<NodeId, std::size_t> textRoom_;
  struct QualifiedNameHash {
    std::size_t operator()(const QualifiedName& name) const {
      std::hash<Atom> hash;
      return hash(name.local) ^ (hash(name.ns) * 31) ^ (hash(name.prefix) * 131);
    }
  };
  // Elements given attributes after their creation (a parse's html and body elements): the names
  // of their list, and the unused records after it.
  struct GrownAttributes {
    std::unordered_set<QualifiedName, QualifiedNameHash> names;
    std::size_t spare = 0;
  };
  std::unordered_map<NodeId, GrownAttributes> grownElements_;
  std::size_t nodeLimit_ = kNoNodeLimit;
  AttributeOrder attributeOrder_ = AttributeOrder::ClassFirst;
  std::size_t chargedNodes_ = 0;
  bool nodeLimitExceeded_ = false;
  std::vector<NodeId> elements_;
  AtomTable atoms_;
  bool quirksMode_ = false;
};

class Document::ChildIterator {
 public:
  ChildIterator(const Document* document, NodeId current)
      : document_(document), current_(current) {}
  NodeId operator*() const { return current_; }
  ChildIterator& operator++() {
    current_ = document_->node(current_).nextSibling;
    return *this;
  }
  bool operator==(const ChildIterator& other) const { return current_ == other.current_; }

 private:
  const Document* document_;
  NodeId current_;
};

class Document::Children {
 public:
  Children(const Document* document, NodeId first) : document_(document), first_(first) {}
  ChildIterator begin() const { return {document_, first_}; }
  ChildIterator end() const { return {document_, kNoNode}; }

 private:
  const Document* document_;
  NodeId first_;
};

inline Document::Children Document::children(NodeId id) const {
  return {this, node(id).firstChild()};
}

}  // namespace parvane
