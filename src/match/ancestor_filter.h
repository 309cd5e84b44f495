#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "html/dom/document.h"
#include "match/name_hash.h"
#include "selectors/selector.h"

namespace parvane {

// A small Bloom filter of the ids, class names and local names on each element's path to its
// root, so that a selection can turn down an element whose ancestors cannot hold the names a
// selector asks of them without walking the chain. Names are filed ASCII-lowercased: the filter
// answers "maybe" for every element that could match under any case sensitivity.
class AncestorFilter {
 public:
  class Names {
   public:
    void add(NameKind kind, std::string_view name) { addHash(nameHash(kind, name)); }
    // Adds a name by its nameHash, for a caller that has hashed it already.
    void addHash(std::uint64_t hash) {
      for (int probe = 0; probe < 2; ++probe, hash >>= 8) {
        words_[(hash >> 6) & 3] |= std::uint64_t{1} << (hash & 63);
      }
    }
    void include(const Names& other) {
      for (std::size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
    }
    // Or-ed by hand: comparing the arrays calls memcmp on every probe.
    bool empty() const { return (words_[0] | words_[1] | words_[2] | words_[3]) == 0; }
    bool covers(const Names& required) const;

   private:
    std::array<std::uint64_t, 4> words_{};
  };

  explicit AncestorFilter(const Document& document);

  // The names that the selector's compounds reached from its subject through child and
  // descendant combinators alone ask of the subject's ancestors.
  static Names requiredOfAncestors(const selectors::Selector& selector);

  // Whether the element's ancestors (the element itself excluded) may hold every required name.
  bool ancestorsMayHold(NodeId element, const Names& required) {
    NodeId parent = document_->node(element).parent;
    const Names* path = parent == kNoNode ? nullptr : pathOf(parent);
    return path ? path->covers(required) : required.empty();
  }

  // Files the element's path, its parent's path and its own names, while a pass over the
  // elements has hashed those names already.
  void file(NodeId element, NodeId parent, const Names& own) {
    // Known already when a later element's climb passed it.
    if (!paths_[element].empty()) return;
    Names path = own;
    if (const Names* above = parent == kNoNode ? nullptr : pathOf(parent)) path.include(*above);
    paths_[element] = path;
  }

 private:
  // The names on the path of the node, or none when it is not an element. A known path answers
  // without looking at the node.
  const Names* pathOf(NodeId node) {
    return paths_[node].empty() ? workOutPath(node) : &paths_[node];
  }
  const Names* workOutPath(NodeId node);

  const Document* document_;
  // Per node; empty until known, and for nodes that are not elements, since every element's path
  // holds at least its local name.
  std::vector<Names> paths_;
  struct Pending {
    NodeId id;
    const ElementData* element;
  };
  std::vector<Pending> pending_;
};

}  // namespace parvane
