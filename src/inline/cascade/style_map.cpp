#include "inline/cascade/style_map.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <utility>

namespace parvane {
namespace {

// One of 64 bits for a name, from its length and its first and last bytes, in which the
// property names of one element mostly differ.
std::uint64_t nameBit(std::string_view name) {
  if (name.empty()) return 1;
  std::size_t mixed = name.size() * 11 + static_cast<unsigned char>(name.front()) * 3 +
                      static_cast<unsigned char>(name.back());
  return std::uint64_t{1} << (mixed & 63);
}

}  // namespace

StyleItem* ElementStyles::find(std::string_view name) {
  return map_->find(map_->runs_[record_], name, nameBit(name));
}

void ElementStyles::add(StyleItem item) {
  map_->add(map_->runs_[record_], item, nameBit(item.name()));
}

StyleItem* ElementStyles::findOrAdd(StyleItem item) {
  StyleMap::Run& run = map_->runs_[record_];
  std::uint64_t bit = nameBit(item.name());
  if (StyleItem* found = map_->find(run, item.name(), bit)) return found;
  map_->add(run, item, bit);
  return nullptr;
}

std::span<StyleItem> ElementStyles::items() {
  const StyleMap::Run& run = map_->runs_[record_];
  return {run.items, run.size};
}

StyleMap::StyleMap(std::size_t nodeCount, std::size_t elementCapacity)
    : slots_(nodeCount, kNoSlot) {
  runs_.reserve(elementCapacity);
}

ElementStyles StyleMap::entryFor(NodeId element, std::size_t declarationCount) {
  if (element >= slots_.size()) slots_.resize(element + 1, kNoSlot);
  std::uint32_t& slot = slots_[element];
  if (slot == kNoSlot) {
    std::size_t capacity = std::min<std::size_t>(declarationCount, kLargestBlockSize) + kFreshRoom;
    slot = static_cast<std::uint32_t>(runs_.size());
    runs_.push_back(Run{allocate(capacity), 0, static_cast<std::uint32_t>(capacity), 0, 0, 0});
  }
  return ElementStyles(*this, slot);
}

std::optional<std::span<StyleItem>> StyleMap::take(NodeId element) {
  if (!contains(element)) return std::nullopt;
  Run& run = runs_[slots_[element]];
  slots_[element] = kNoSlot;
  std::span<StyleItem> items(run.items, run.size);
  itemsInUse_ -= run.size;
  run.size = 0;
  return items;
}

void StyleMap::compact() {
  std::size_t blockItems = storageBytes() / sizeof(StyleItem);
  if (compacted_ || blockItems - itemsInUse_ < kLeastCompactedRoom) return;
  compacted_ = true;
  // Each run lies where its latest allocation put it: runs are allocated in the order they were
  // made, with the moves in between, each in the room after the one before. Taken in that order,
  // a run moved down to the first room that holds it never overwrites one not moved yet.
  std::vector<bool> movedAgain(moves_.size());
  std::vector<bool> moved(runs_.size());
  for (std::size_t move = moves_.size(); move-- > 0;) {
    std::uint32_t index = moves_[move].run;
    movedAgain[move] = moved[index];
    moved[index] = true;
  }
  std::size_t block = 0;
  StyleItem* start = static_cast<StyleItem*>(blocks_[0].data());
  StyleItem* cursor = start;
  auto place = [&](Run& run) {
    if (run.size == 0) {
      run.capacity = 0;
      return;
    }
    // A run fits its own block, which is this one or a later one.
    while (static_cast<std::size_t>(start + blocks_[block].size() / sizeof(StyleItem) - cursor) <
           run.size) {
      ++block;
      start = static_cast<StyleItem*>(blocks_[block].data());
      cursor = start;
    }
    if (cursor != run.items) {
      std::memmove(static_cast<void*>(cursor), run.items, run.size * sizeof(StyleItem));
    }
    run.items = cursor;
    run.capacity = run.size;
    cursor += run.size;
  };
  std::size_t move = 0;
  for (std::uint32_t index = 0; index <= runs_.size(); ++index) {
    for (; move < moves_.size() && moves_[move].runsBefore <= index; ++move) {
      if (!movedAgain[move]) place(runs_[moves_[move].run]);
    }
    if (index < runs_.size() && !moved[index]) place(runs_[index]);
  }
  for (std::size_t later = block + 1; later < blocks_.size(); ++later) blocks_[later].release();
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, blocks_.end());
  cursor_ = cursor;
  blockEnd_ = start + blocks_[block].size() / sizeof(StyleItem);
  moves_ = {};
  runs_.shrink_to_fit();
}

std::size_t StyleMap::storageBytes() const {
  std::size_t bytes = 0;
  for (const CachedBlock& block : blocks_) bytes += block.size();
  return bytes;
}

StyleItem* StyleMap::allocate(std::size_t count) {
  if (static_cast<std::size_t>(blockEnd_ - cursor_) < count) {
    std::size_t size = std::max(count, nextBlockSize_);
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlockSize);
    auto* block = static_cast<StyleItem*>(blocks_.emplace_back(size * sizeof(StyleItem)).data());
    cursor_ = block;
    blockEnd_ = block + size;
  }
  StyleItem* items = cursor_;
  cursor_ += count;
  return items;
}

void StyleMap::grow(Run& run) {
  // The run last allocated grows in place while its block has room; any other moves, and its old
  // room is left unused: with the room doubled each time, that waste stays below the room in use.
  // A run compacted to nothing has no room to double.
  std::size_t wanted = std::max<std::size_t>(run.capacity, kFreshRoom);
  if (run.items + run.capacity == cursor_ && cursor_ != blockEnd_) {
    std::size_t more = std::min<std::size_t>(wanted, blockEnd_ - cursor_);
    cursor_ += more;
    run.capacity += static_cast<std::uint32_t>(more);
    return;
  }
  moves_.push_back(Move{static_cast<std::uint32_t>(runs_.size()),
                        static_cast<std::uint32_t>(&run - runs_.data())});
  std::size_t capacity = run.capacity + wanted;
  StyleItem* items = allocate(capacity);
  std::uninitialized_copy_n(run.items, run.size, items);
  run.items = items;
  run.capacity = static_cast<std::uint32_t>(capacity);
}

StyleItem* StyleMap::find(Run& run, std::string_view name, std::uint64_t bit) {
  if ((run.nameBits & bit) == 0) return nullptr;
  if (run.indexMask == 0) {
    for (StyleItem& item : std::span<StyleItem>(run.items, run.size)) {
      if (item.name() == name) return &item;
    }
    return nullptr;
  }
  for (std::size_t place = std::hash<std::string_view>{}(name);; ++place) {
    std::uint32_t found = nameIndex_[run.indexStart + (place & run.indexMask)];
    if (found == 0) return nullptr;
    if (run.items[found - 1].name() == name) return &run.items[found - 1];
  }
}

void StyleMap::add(Run& run, StyleItem item, std::uint64_t bit) {
  if (run.size == run.capacity) grow(run);
  std::construct_at(run.items + run.size, item);
  run.nameBits |= bit;
  ++run.size;
  ++itemsInUse_;
  if (run.indexMask != 0 && run.size * 2 <= run.indexMask + 1) {
    indexName(run, run.size - 1);
  } else if (run.size >= kIndexThreshold) {
    rebuildIndex(run);
  }
}

void StyleMap::indexName(Run& run, std::uint32_t position) {
  for (std::size_t place = std::hash<std::string_view>{}(run.items[position].name());; ++place) {
    std::uint32_t& slot = nameIndex_[run.indexStart + (place & run.indexMask)];
    if (slot == 0) {
      slot = position + 1;
      return;
    }
  }
}

void StyleMap::rebuildIndex(Run& run) {
  // At most half full, so that probes stay short; the old index's room is left unused, as a
  // moved run's is, and stays below the room in use.
  std::size_t size = std::bit_ceil(std::size_t{run.size} * 4);
  run.indexStart = static_cast<std::uint32_t>(nameIndex_.size());
  run.indexMask = static_cast<std::uint32_t>(size - 1);
  nameIndex_.resize(nameIndex_.size() + size, 0);
  for (std::uint32_t position = 0; position < run.size; ++position) indexName(run, position);
}

}  // namespace parvane
