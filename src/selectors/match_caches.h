#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The matcher's memory across the selections of one inline call: sibling indices of the nth
// family and results of :has(), keyed by element id. Results for an `of S` filter or a :has()
// argument are filed under the argument's source text, since the same text always compiles to the
// same selector while the document stays unchanged, and compiled selectors do not outlive a rule.
class MatchCaches {
 public:
  ElementIndexCache& nthIndices(NthKind kind) { return nthIndices_[static_cast<int>(kind)]; }
  ElementIndexCache& nthOfIndices(std::string_view key, bool fromEnd) {
    return lookup(nthOfIndices_[fromEnd ? 1 : 0], key);
  }
  // The cached :has() results of one argument list: 1 = matches, 2 = does not, 0 = unknown.
  ElementIndexCache& hasResults(std::string_view key) { return lookup(hasResults_, key); }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using KeyedCaches = std::unordered_map<std::string, ElementIndexCache, TextHash, std::equal_to<>>;

  static ElementIndexCache& lookup(KeyedCaches& caches, std::string_view key) {
    auto found = caches.find(key);
    if (found == caches.end()) found = caches.emplace(std::string(key), ElementIndexCache()).first;
    return found->second;
  }

  ElementIndexCache nthIndices_[4];
  KeyedCaches nthOfIndices_[2];
  KeyedCaches hasResults_;
};

}  // namespace parvane::selectors
