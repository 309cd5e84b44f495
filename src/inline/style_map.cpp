/*
 * Holds the winning declarations of matched elements. A slot table maps an element id to an index
 * in the list of styles, and the element's own list is searched by name. Growing either list can
 * move it, so a pointer from find or a reference from entryFor must not be kept across the next
 * insertion.
 */
#include "inline/style_map.h"

#include <algorithm>
#include <limits>

namespace parvane {

StyleEntry* ElementStyles::find(std::string_view name) {
  if (!index_.empty()) {
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : &items_[found->second].entry;
  }
  for (Item& item : items_) {
    if (item.name == name) return &item.entry;
  }
  return nullptr;
}

// For names that find does not know: a duplicate would be stored, but find would go on returning
// the first entry.
void ElementStyles::add(std::string_view name, StyleEntry entry) {
  items_.push_back(Item{name, entry});
  if (!index_.empty()) {
    index_.emplace(name, items_.size() - 1);
  } else if (items_.size() == kIndexThreshold) {
    index_.reserve(kIndexThreshold * 2);
    for (std::size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].name, i);
  }
}

StyleMap::StyleMap(std::size_t nodeCount, std::size_t elementCapacity)
    : slots_(nodeCount, kNoSlot) {
  styles_.reserve(elementCapacity);
}

ElementStyles& StyleMap::entryFor(NodeId element, std::size_t declarationCount) {
  if (element >= slots_.size()) slots_.resize(element + 1, kNoSlot);
  std::uint32_t& slot = slots_[element];
  if (slot == kNoSlot) {
    std::size_t capacity = declarationCount > std::numeric_limits<std::size_t>::max() - 4
                               ? std::numeric_limits<std::size_t>::max()
                               : declarationCount + 4;
    slot = static_cast<std::uint32_t>(styles_.size());
    styles_.emplace_back(std::min<std::size_t>(capacity, 1 << 16));
  }
  return styles_[slot];
}

std::optional<ElementStyles> StyleMap::take(NodeId element) {
  if (!contains(element)) return std::nullopt;
  std::uint32_t slot = slots_[element];
  // The emptied entry stays in place, since removing it would shift the indexes that other slots
  // hold.
  slots_[element] = kNoSlot;
  return std::move(styles_[slot]);
}

}  // namespace parvane
