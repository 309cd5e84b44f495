#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_hash.h"
#include "selectors/selector.h"

namespace parvane::selectors {

// A per-element number (0 = not yet known), indexed by element id.
class ElementIndexCache {
 public:
  std::uint32_t get(std::size_t id) const { return id < slots_.size() ? slots_[id] : 0; }
  void set(std::size_t id, std::uint32_t value) {
    if (id >= slots_.size()) slots_.resize(std::max(id + 1, slots_.size() * 2), 0);
    slots_[id] = value;
  }

 private:
  std::vector<std::uint32_t> slots_;
};

// Per element and combinator of the selectors being matched: whether the compounds left of a
// descendant (subsequent-sibling) combinator match at the element or one of its ancestors
// (previous siblings). An entry is valid only for the generation that wrote it, so that a new
// selection starts afresh without clearing the rows.
class ChainMemo {
 public:
  // Starts a generation with `rows` rows, numbered 1 to `rows`.
  void beginGeneration(std::size_t rows) {
    if (generation_ == std::numeric_limits<std::uint32_t>::max() / 2) {
      for (std::vector<std::uint32_t>& row : rows_) std::fill(row.begin(), row.end(), 0);
      generation_ = 0;
    }
    ++generation_;
    if (rows_.size() < rows) rows_.resize(rows);
  }
  // Sizes each row that gets used for this many element ids up front.
  void reserveElements(std::size_t ids) { elementIds_ = std::max(elementIds_, ids); }

  std::optional<bool> get(std::uint32_t slot, std::size_t id) const {
    const std::vector<std::uint32_t>& row = rows_[slot - 1];
    if (id >= row.size() || row[id] >> 1 != generation_) return std::nullopt;
    return (row[id] & 1) != 0;
  }
  void set(std::uint32_t slot, std::size_t id, bool value) {
    std::vector<std::uint32_t>& row = rows_[slot - 1];
    if (id >= row.size()) row.resize(std::max({id + 1, row.size() * 2, elementIds_}), 0);
    row[id] = generation_ << 1 | (value ? 1 : 0);
  }

 private:
  std::vector<std::vector<std::uint32_t>> rows_;
  std::uint32_t generation_ = 0;
  std::size_t elementIds_ = 0;
};

// What is known of one :has() argument list over the whole document, filed per compound of each
// relative selector (counted from its subject) and element: whether the compound matches at the
// element with the rest of the relative selector matching below or after it (Forward), whether
// that holds at the element or some descendant (InSubtree), or at the element or some later
// sibling (InLaterSiblings). None of these depends on the :has() element, so every element shares
// them.
class HasMemo {
 public:
  enum Fact : std::uint8_t { Forward = 0, InSubtree = 2, InLaterSiblings = 4 };

  // The positions where the compounds of an argument start, from its subject to the :has()
  // element's own compound; empty until the argument is first matched.
  std::vector<std::uint32_t>& compoundStarts(std::size_t argument) {
    if (arguments_.size() <= argument) arguments_.resize(argument + 1);
    return arguments_[argument].compoundStarts;
  }
  // Makes room for the rows of an argument's compounds, once its starts are known.
  void shapeRows(std::size_t argument) {
    Argument& entry = arguments_[argument];
    entry.rows.resize(entry.compoundStarts.size() - 1);
  }

  std::optional<bool> get(std::size_t argument, std::size_t level, Fact fact,
                          std::size_t id) const {
    const std::vector<std::uint8_t>& row = arguments_[argument].rows[level];
    if (id >= row.size() || !(row[id] >> fact & 1)) return std::nullopt;
    return (row[id] >> (fact + 1) & 1) != 0;
  }
  void set(std::size_t argument, std::size_t level, Fact fact, std::size_t id, bool value) {
    std::vector<std::uint8_t>& row = arguments_[argument].rows[level];
    if (id >= row.size()) row.resize(std::max(id + 1, row.size() * 2), 0);
    row[id] |= static_cast<std::uint8_t>((1 | (value ? 2 : 0)) << fact);
  }

 private:
  struct Argument {
    std::vector<std::uint32_t> compoundStarts;
    std::vector<std::vector<std::uint8_t>> rows;
  };
  std::vector<Argument> arguments_;
};

// What each element inherits, worked out once per element: its language, as an entry of the
// languages the document states (0 = not yet known, 1 = none, n = languages[n - 2]), and its
// directionality (0 = not yet known, 1 = left-to-right, 2 = right-to-left). The texts view the
// document's attribute values.
struct InheritedStates {
  ElementIndexCache language;
  std::vector<std::string_view> languages;
  // The entry for elements that inherit from the document; 0 until asked.
  std::uint32_t documentLanguage = 0;
  ElementIndexCache direction;
};

// The matcher's memory across the selections of one inline call: sibling indices of the nth
// family, results of :has(), and the chain memo of the selection under way. Results for an `of S`
// filter or a :has() argument are filed under the argument's source text, since the same text
// always compiles to the same selector while the document stays unchanged, and compiled selectors
// do not outlive a rule.
class MatchCaches {
 public:
  ElementIndexCache& nthIndices(NthKind kind) { return nthIndices_[static_cast<int>(kind)]; }
  ElementIndexCache& nthOfIndices(std::string_view key, bool fromEnd) {
    return lookup(nthOfIndices_[fromEnd ? 1 : 0], key);
  }
  // The cached :has() results of one argument list: 1 = matches, 2 = does not, 0 = unknown.
  ElementIndexCache& hasResults(std::string_view key) { return lookup(hasResults_, key); }
  HasMemo& hasMemo(std::string_view key) { return lookup(hasMemos_, key); }
  ChainMemo& chains() { return chains_; }
  InheritedStates& inherited() { return inherited_; }

  // Forgets what is filed per argument text once that may hold more than `maxEntries` element
  // entries over a document of `nodeCount` nodes: a stylesheet of many distinct :has() or `of S`
  // arguments would keep a table per argument and element, though each is used by one rule. An
  // argument met again is worked out anew. Not while a selection is under way.
  void limitArgumentCaches(std::size_t nodeCount, std::size_t maxEntries) {
    std::size_t tables =
        hasResults_.size() + hasMemos_.size() + nthOfIndices_[0].size() + nthOfIndices_[1].size();
    if (tables * nodeCount <= maxEntries) return;
    hasResults_.clear();
    hasMemos_.clear();
    nthOfIndices_[0].clear();
    nthOfIndices_[1].clear();
  }

 private:
  template <class Value>
  using Keyed = std::unordered_map<std::string, Value, TransparentTextHash, std::equal_to<>>;

  template <class Value>
  static Value& lookup(Keyed<Value>& caches, std::string_view key) {
    auto found = caches.find(key);
    if (found == caches.end()) found = caches.emplace(std::string(key), Value()).first;
    return found->second;
  }

  ElementIndexCache nthIndices_[4];
  Keyed<ElementIndexCache> nthOfIndices_[2];
  Keyed<ElementIndexCache> hasResults_;
  Keyed<HasMemo> hasMemos_;
  ChainMemo chains_;
  InheritedStates inherited_;
};

}  // namespace parvane::selectors
