/*
 * Rules out selector matches cheaply by testing whether an element's ancestors could carry the
 * names a selector requires of them. Local names, ids and classes are hashed into small bit sets,
 * and the selector's set must be contained in the set gathered from the element's parent up to the
 * root. Different names can share bits, so a yes still needs real matching and only a no is
 * conclusive. The sets of ancestors are computed on demand and cached per node.
 */
#include "inline/ancestor_filter.h"

#include <variant>

#include "base/ascii_case.h"

namespace parvane {

namespace {

// FNV-1a over the kind and the lowercased name.
std::uint64_t nameHash(char kind, std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](char c) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  };
  mix(kind);
  // Folding case gives "Nav" and "nav" the same bits, so names that match case-insensitively
  // cannot cause a wrong no.
  for (char c : name) mix(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
  return hash;
}

constexpr char kId = 'i';
constexpr char kClass = 'c';
constexpr char kLocalName = 'n';

}  // namespace

void AncestorFilter::Names::add(char kind, std::string_view name) {
  std::uint64_t hash = nameHash(kind, name);
  // A name sets at most two of 256 bits, from the low 16 bits of its hash: 0x0143 sets bit 3 of
  // word 1, then, shifted to 0x01, bit 1 of word 0.
  for (int probe = 0; probe < 2; ++probe, hash >>= 8) {
    words_[(hash >> 6) & 3] |= std::uint64_t{1} << (hash & 63);
  }
}

bool AncestorFilter::Names::covers(const Names& required) const {
  for (std::size_t i = 0; i < words_.size(); ++i) {
    if ((words_[i] & required.words_[i]) != required.words_[i]) return false;
  }
  return true;
}

// Cached paths are not recomputed, so the tree, ids and classes must stay unchanged while the
// filter is in use.
AncestorFilter::AncestorFilter(const Document& document)
    : document_(&document), paths_(document.nodeCount()) {
  pending_.reserve(64);
}

AncestorFilter::Names AncestorFilter::requiredOfAncestors(const selectors::Selector& selector) {
  Names required;
  bool pastSubject = false;
  for (const selectors::Component& component : selector.components) {
    if (const auto* combinator = std::get_if<selectors::CombinatorComponent>(&component)) {
      if (combinator->combinator == selectors::Combinator::NextSibling ||
          combinator->combinator == selectors::Combinator::SubsequentSibling) {
        // What lies past a sibling combinator describes a sibling, not an ancestor. Components run
        // from the subject outwards, so "x + y z" requires only y.
        break;
      }
      pastSubject = true;
    } else if (!pastSubject) {
      continue;
    } else if (const auto* id = std::get_if<selectors::IdSelector>(&component)) {
      required.add(kId, id->name);
    } else if (const auto* name = std::get_if<selectors::ClassSelector>(&component)) {
      required.add(kClass, name->name);
    } else if (const auto* type = std::get_if<selectors::LocalNameSelector>(&component)) {
      // Both atoms lowercase to the same text; a null one means no element carries it.
      required.add(kLocalName, (type->lowerName ? type->lowerName : type->name).view());
    }
  }
  return required;
}

bool AncestorFilter::ancestorsMayHold(NodeId element, const Names& required) {
  NodeId parent = document_->node(element).parent;
  const Names* path = parent == kNoNode ? nullptr : pathOf(parent);
  // With no element above, only a selector that requires nothing of ancestors can pass.
  return path ? path->covers(required) : required.empty();
}

// Climbs to the nearest ancestor whose path is known, then files the paths on the way back down.
// A known path answers without looking at the node.
const AncestorFilter::Names* AncestorFilter::pathOf(NodeId node) {
  if (!paths_[node].empty()) return &paths_[node];
  pending_.clear();
  NodeId current = node;
  while (current != kNoNode && paths_[current].empty()) {
    const Node& record = document_->node(current);
    const ElementNodeData* data = record.asElement();
    if (!data) break;
    pending_.push_back(Pending{current, &data->element});
    current = record.parent;
  }
  if (pending_.empty()) return nullptr;
  // If the climb stopped at a node that is not an element, its stored path is empty, so the names
  // start from nothing.
  Names path = current != kNoNode ? paths_[current] : Names();
  for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
    const ElementData& data = *it->element;
    path.add(kLocalName, data.name.local.view());
    if (const std::string_view* id = data.attribute(atoms::id)) path.add(kId, *id);
    std::string_view classes = data.classAttributeValue();
    for (std::size_t start = 0; start < classes.size();) {
      while (start < classes.size() && isAsciiWhitespace(classes[start])) ++start;
      std::size_t end = start;
      while (end < classes.size() && !isAsciiWhitespace(classes[end])) ++end;
      if (end > start) path.add(kClass, classes.substr(start, end - start));
      start = end;
    }
    // The local name was added above, so a filed path is not empty, which is what marks it as
    // known.
    paths_[it->id] = path;
  }
  return &paths_[node];
}

}  // namespace parvane
