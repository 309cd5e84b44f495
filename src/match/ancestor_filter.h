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
    std::uint32_t path = parent == kNoNode ? kNoPath : pathOf(parent);
    return path != kNoPath ? paths_[path].covers(required) : required.empty();
  }

  // Files the element's path, its parent's path and its own names, while a pass over the
  // elements has hashed those names already.
  void file(NodeId element, NodeId parent, const Names& own) {
    // Known already when a later element's climb passed it.
    if (pathSlots_[element] != kUnknown) return;
    Names path = own;
    if (std::uint32_t above = parent == kNoNode ? kNoPath : pathOf(parent); above != kNoPath) {
      path.include(paths_[above]);
    }
    pathSlots_[element] = addPath(path);
  }

 private:
  static constexpr std::uint32_t kUnknown = 0;
  static constexpr std::uint32_t kNoPath = ~std::uint32_t{0};

  // Where the names on the path of the node are, or kNoPath when it is not an element. A known
  // path answers without looking at the node.
  std::uint32_t pathOf(NodeId node) {
    std::uint32_t slot = pathSlots_[node];
    return slot != kUnknown ? slot - 1 : workOutPath(node);
  }
  std::uint32_t workOutPath(NodeId node);
  std::uint32_t addPath(const Names& path) {
    paths_.push_back(path);
    return static_cast<std::uint32_t>(paths_.size());
  }

  const Document* document_;
  // Per node, one more than the place of its path in `paths_`; kUnknown until known, and for nodes
  // that are not elements. Four bytes a node and a path per element, in the order they were
  // worked out, rather than a path per node: most nodes of a large document are texts.
  std::vector<std::uint32_t> pathSlots_;
  std::vector<Names> paths_;
  struct Pending {
    NodeId id;
    const ElementData* element;
  };
  std::vector<Pending> pending_;
};

}  // namespace parvane
