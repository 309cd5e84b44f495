#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/ascii_case.h"
#include "base/atoms.h"

namespace parvane {

// Index of a node in its document's arena. 0 means "no node"; 1 is always the Document node.
using NodeId = std::size_t;
inline constexpr NodeId kNoNode = 0;
inline constexpr NodeId kDocumentNode = 1;

struct QualifiedName {
  Atom ns;
  Atom local;
  Atom prefix;  // null when the name has no prefix

  friend bool operator==(const QualifiedName&, const QualifiedName&) = default;
};

struct ElementAttribute {
  QualifiedName name;
  std::string value;
};

// The hash behind the class-name filter; matching must probe with the same function.
std::uint64_t classNameHash(std::string_view name);
// The two filter bits a class name sets.
inline std::uint64_t classNameFilterBits(std::string_view name) {
  std::uint64_t hash = classNameHash(name);
  return (std::uint64_t{1} << (hash % 64)) | (std::uint64_t{1} << ((hash >> 32) % 64));
}

// The class attribute, held apart from the attribute list and split once at creation.
struct ClassValue {
  enum class Kind : std::uint8_t { Absent, Single, Multiple };

  Kind kind = Kind::Absent;
  std::string value;         // the attribute value as written
  std::uint64_t filter = 0;  // Multiple only: the union of every name's filter bits

  static ClassValue fromAttributeValue(std::string value);
};

struct ElementData {
  QualifiedName name;
  std::vector<ElementAttribute> attributes;  // never holds the first class attribute
  ClassValue classValue;

  // Takes the first attribute named "class" (any namespace) out of the list by moving the last
  // attribute into its place, and keeps its value as the class value.
  ElementData(QualifiedName name, std::vector<ElementAttribute> attributes);

  // The value of the first attribute with this local name, no namespace and no prefix.
  const std::string* attribute(Atom localName) const;
};

struct DocumentData {};
// A doctype keeps what decides the document's mode, so that writing it back gives the same mode.
struct DoctypeData {
  std::string name;
  std::optional<std::string> publicId;
  std::optional<std::string> systemId;
  bool forceQuirks = false;
};
struct TextData {
  std::string text;
};
struct CommentData {
  std::string text;
};
struct ElementNodeData {
  ElementData element;
  bool inliningIgnored = false;
};
struct ProcessingInstructionData {
  std::string target;
  std::string data;
};

using NodeData = std::variant<DocumentData, DoctypeData, TextData, CommentData, ElementNodeData,
                              ProcessingInstructionData>;

struct Node {
  NodeId parent = kNoNode;
  NodeId nextSibling = kNoNode;
  NodeId previousSibling = kNoNode;
  NodeId firstChild = kNoNode;
  NodeId lastChild = kNoNode;
  NodeData data;

  const ElementNodeData* asElement() const { return std::get_if<ElementNodeData>(&data); }
  ElementNodeData* asElement() { return std::get_if<ElementNodeData>(&data); }
  const TextData* asText() const { return std::get_if<TextData>(&data); }
  TextData* asText() { return std::get_if<TextData>(&data); }
};

}  // namespace parvane
