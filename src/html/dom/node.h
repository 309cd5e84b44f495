#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/ascii_case.h"
#include "base/atoms.h"

namespace parvane {

// Index of a node in its document's arena. 0 means "no node"; 1 is always the Document node.
using NodeId = std::size_t;
inline constexpr NodeId kNoNode = 0;
inline constexpr NodeId kDocumentNode = 1;
// How a node record holds its links: half the width of a NodeId, as the links are a quarter of a
// record and a document never nears 2^32 nodes (NodeBlocks refuses to grow past it).
using NodeLink = std::uint32_t;

// A static atom, or the null atom, in two bytes: what a name's namespace and prefix always are.
class StaticAtomRef {
 public:
  constexpr StaticAtomRef() = default;
  StaticAtomRef(Atom atom) : index_(indexOf(atom)) {}

  operator Atom() const { return index_ == kNull ? Atom() : Atom(&detail::kStaticAtoms[index_]); }
  bool isNull() const { return index_ == kNull; }

  friend bool operator==(StaticAtomRef, StaticAtomRef) = default;
  friend bool operator==(StaticAtomRef a, Atom b) { return Atom(a) == b; }

 private:
  static constexpr std::uint16_t kNull = 0xFFFF;
  static_assert(static_cast<std::size_t>(detail::StaticAtomIndex::count) < kNull);

  static std::uint16_t indexOf(Atom atom) {
    if (atom.isNull()) return kNull;
    auto address = [](const AtomEntry* entry) { return reinterpret_cast<std::uintptr_t>(entry); };
    std::size_t offset = address(atom.entry()) - address(detail::kStaticAtoms);
    assert(offset < sizeof(detail::kStaticAtoms) && "a namespace or prefix is a static atom");
    return static_cast<std::uint16_t>(offset / sizeof(AtomEntry));
  }

  std::uint16_t index_ = kNull;
};

// The local name first, so that namespace and prefix share its record's last word.
struct QualifiedName {
  QualifiedName() = default;
  QualifiedName(Atom ns, Atom local, Atom prefix) : local(local), ns(ns), prefix(prefix) {}

  Atom local;
  StaticAtomRef ns;
  StaticAtomRef prefix;  // null when the name has no prefix

  friend bool operator==(const QualifiedName&, const QualifiedName&) = default;
};
// Two words: 16 bytes on 64-bit platforms, 8 on 32-bit ones such as WebAssembly.
static_assert(sizeof(QualifiedName) == 2 * sizeof(void*));

// Once part of an element, the value lives in its document's arena (see DocumentArena).
struct ElementAttribute {
  QualifiedName name;
  std::string_view value;
};

// The hash behind the class-name filter; matching must probe with the same function.
std::uint64_t classNameHash(std::string_view name);
// The two filter bits a class name sets.
inline std::uint64_t classNameFilterBits(std::string_view name) {
  std::uint64_t hash = classNameHash(name);
  return (std::uint64_t{1} << (hash % 64)) | (std::uint64_t{1} << ((hash >> 32) % 64));
}

// What the class attribute's value is, told once at creation: the value itself is the class
// attribute stored ahead of the element's list (see ElementData).
struct ClassValue {
  enum class Kind : std::uint8_t { Absent, Single, Multiple };

  std::uint64_t filter = 0;  // Multiple only: the union of every name's filter bits
  // Last, so that its padding can hold the next member of an element (see ElementNodeData).
  Kind kind = Kind::Absent;

  static ClassValue fromAttributeValue(std::string_view value);
};

// Made by Document::pushElement, which takes the first attribute named "class" (any namespace)
// out of the list, by moving the last attribute into its place or, for a document that keeps the
// source order, by moving up the ones after it, and keeps its value as the class value. The list is
// an array in the document's arena, preceded there by that class attribute.
struct ElementData {
  QualifiedName name;
  std::span<const ElementAttribute> attributes;  // never holds the first class attribute
  [[no_unique_address]] ClassValue classValue;

  // The class attribute followed by the list: the attributes the element was made with, in an
  // order that makes the same element again.
  std::span<const ElementAttribute> attributesWithClass() const {
    std::size_t hasClass = classValue.kind != ClassValue::Kind::Absent;
    return {attributes.data() - hasClass, attributes.size() + hasClass};
  }

  // The class attribute's value as written; empty when there is none.
  std::string_view classAttributeValue() const {
    if (classValue.kind == ClassValue::Kind::Absent) return {};
    return attributes.data()[-1].value;
  }

  // The value of the first attribute with this local name, no namespace and no prefix.
  const std::string_view* attribute(Atom localName) const;
};

struct DocumentData {};
// A doctype keeps what decides the document's mode, so that writing it back gives the same mode.
struct DoctypeData {
  std::string name;
  std::optional<std::string> publicId;
  std::optional<std::string> systemId;
  bool forceQuirks = false;
};
// Texts live in the document's arena.
struct TextData {
  std::string_view text;
};
struct CommentData {
  std::string_view text;
};
// The position sits in the padding at the end of the element rather than in eight bytes of its own.
struct ElementNodeData {
  [[no_unique_address]] ElementData element;
  // How many of the list's attributes are written before the class attribute: where it stood
  // when the document keeps the source order, else 0.
  std::uint32_t classPosition = 0;
};
// One of these stands in the arena for every element.
static_assert(sizeof(ElementNodeData) <= 48);
struct ProcessingInstructionData {
  std::string_view target;
  std::string_view data;
};

enum class NodeKind : std::uint8_t {
  Document,
  Doctype,
  Text,
  Comment,
  Element,
  ProcessingInstruction
};

// A node record holds at most two words of payload: elements, processing instructions and the
// doctype's fields live elsewhere in the document, which keeps the record of every text node as
// small as an element's. Text and comments have no children, so their view takes the room of the
// child links that the other kinds keep after their pointer: with the three sibling links and
// the kind, a record fills half a cache line.
class Node {
 public:
  Node() : Node(DocumentData{}) {}
  // The payload starts as a tree without children or pointer.
  Node(DocumentData) : kind_(NodeKind::Document) {}
  Node(const DoctypeData* doctype) : kind_(NodeKind::Doctype) { payload_.tree.doctype = doctype; }
  Node(TextData text) : kind_(NodeKind::Text) { payload_.text = text; }
  Node(CommentData comment) : kind_(NodeKind::Comment) { payload_.comment = comment; }
  Node(ElementNodeData* element) : kind_(NodeKind::Element) { payload_.tree.element = element; }
  Node(const ProcessingInstructionData* instruction) : kind_(NodeKind::ProcessingInstruction) {
    payload_.tree.processingInstruction = instruction;
  }

  // A node with the same payload and no links.
  Node withoutLinks() const {
    Node copy;
    copy.kind_ = kind_;
    copy.payload_ = payload_;
    if (copy.hasChildLinks()) {
      copy.payload_.tree.firstChild = kNoNode;
      copy.payload_.tree.lastChild = kNoNode;
    }
    return copy;
  }

  NodeKind kind() const { return kind_; }
  bool isDocument() const { return kind_ == NodeKind::Document; }
  const ElementNodeData* asElement() const {
    return kind_ == NodeKind::Element ? payload_.tree.element : nullptr;
  }
  ElementNodeData* asElement() {
    return kind_ == NodeKind::Element ? payload_.tree.element : nullptr;
  }
  const TextData* asText() const { return kind_ == NodeKind::Text ? &payload_.text : nullptr; }
  TextData* asText() { return kind_ == NodeKind::Text ? &payload_.text : nullptr; }
  const CommentData* asComment() const {
    return kind_ == NodeKind::Comment ? &payload_.comment : nullptr;
  }
  const DoctypeData* asDoctype() const {
    return kind_ == NodeKind::Doctype ? payload_.tree.doctype : nullptr;
  }
  const ProcessingInstructionData* asProcessingInstruction() const {
    return kind_ == NodeKind::ProcessingInstruction ? payload_.tree.processingInstruction : nullptr;
  }

  // kNoNode for a node without children, text and comments among them.
  NodeLink firstChild() const { return hasChildLinks() ? payload_.tree.firstChild : kNoNode; }
  NodeLink lastChild() const { return hasChildLinks() ? payload_.tree.lastChild : kNoNode; }
  // Only for a node that is not text or a comment.
  void setFirstChild(NodeLink child) {
    assert(hasChildLinks() && "text and comments have no children");
    payload_.tree.firstChild = child;
  }
  void setLastChild(NodeLink child) {
    assert(hasChildLinks() && "text and comments have no children");
    payload_.tree.lastChild = child;
  }

 private:
  bool hasChildLinks() const { return kind_ != NodeKind::Text && kind_ != NodeKind::Comment; }

  // The pointer of an element, doctype or processing instruction (none for the Document node),
  // and the node's children.
  struct Tree {
    union {
      ElementNodeData* element;
      const ProcessingInstructionData* processingInstruction;
      const DoctypeData* doctype;
    };
    NodeLink firstChild;
    NodeLink lastChild;
    Tree() : element(nullptr), firstChild(kNoNode), lastChild(kNoNode) {}
  };
  union Payload {
    Payload() : tree() {}
    TextData text;
    CommentData comment;
    Tree tree;
  };
  Payload payload_;

 public:
  NodeLink parent = kNoNode;
  NodeLink nextSibling = kNoNode;
  NodeLink previousSibling = kNoNode;

 private:
  NodeKind kind_;
};
// Every node of a document is one of these, so their size is most of a document's memory.
static_assert(sizeof(Node) <= 32);
static_assert(std::is_trivially_copyable_v<Node>);

}  // namespace parvane
