#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css/declarations.h"
#include "html/node.h"

namespace parvane {

// A computed declaration: the specificity of the selector that matched, the declaration's place
// in source order across all of the call's CSS, and the raw value text, "!important" included
// when written. The value views one of the call's CSS texts.
struct StyleEntry {
  StyleEntry() = default;
  StyleEntry(std::uint32_t specificity, std::string_view value, std::uint64_t sourceOrder = 0,
             std::span<const css::Declaration> earlierInRule = {})
      : specificity(specificity),
        value(value),
        sourceOrder(sourceOrder),
        earlierInRule(earlierInRule) {}

  std::uint32_t specificity = 0;
  std::string_view value;
  std::uint64_t sourceOrder = 0;
  // The declarations of the winning rule before the winner: those of the same name are the
  // fallbacks a client that rejects the winning value would use.
  std::span<const css::Declaration> earlierInRule;
};

// The winning declarations of one element, in the order their names first appeared. Names are
// exact byte strings: COLOR and color are two properties.
class ElementStyles {
 public:
  struct Item {
    std::string_view name;
    StyleEntry entry;
  };

  explicit ElementStyles(std::size_t capacity) { items_.reserve(capacity); }

  StyleEntry* find(std::string_view name);
  void add(std::string_view name, StyleEntry entry);

  std::vector<Item>& items() { return items_; }
  const std::vector<Item>& items() const { return items_; }

 private:
  // Most elements carry a handful of properties, where a linear scan wins; a name index is built
  // only once an element collects many.
  static constexpr std::size_t kIndexThreshold = 24;

  std::vector<Item> items_;
  std::unordered_map<std::string_view, std::size_t> index_;
};

// Per call: element to its computed declarations, in the order elements were first matched.
// NodeIds are dense, so a slot table indexed by id stands in for a hash.
class StyleMap {
 public:
  StyleMap(std::size_t nodeCount, std::size_t elementCapacity);

  // The element's styles, created with room for declarationCount + 4 entries when it has none.
  ElementStyles& entryFor(NodeId element, std::size_t declarationCount);
  // Removes and returns the element's styles; none when no selector matched it.
  std::optional<ElementStyles> take(NodeId element);

  bool contains(NodeId element) const {
    return element < slots_.size() && slots_[element] != kNoSlot;
  }

  // The styles of every matched element, in the order elements were first matched; an element
  // whose styles were taken is left with none.
  std::span<const ElementStyles> allStyles() const { return styles_; }

 private:
  static constexpr std::uint32_t kNoSlot = UINT32_MAX;

  std::vector<std::uint32_t> slots_;
  std::vector<ElementStyles> styles_;
};

}  // namespace parvane
