#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/block_cache.h"
#include "css/declarations.h"
#include "html/dom/node.h"

namespace parvane {

// One winning declaration of an element: the stylesheet declaration, the specificity of the
// selector that matched, and the declaration's place in source order across all of the call's
// CSS. The declaration views one of the call's parsed stylesheets. Names are exact byte strings:
// COLOR and color are two properties.
//
// Kept to 16 bytes (12 with 32-bit pointers), since a large document holds one per element and
// property: the source order fits 32 bits, as 2^32 declarations would take 192 GiB of parsed
// stylesheets.
struct StyleItem {
  const css::Declaration* declaration = nullptr;
  std::uint32_t specificity = 0;
  std::uint32_t sourceOrder = 0;

  std::string_view name() const { return declaration->name; }
  // The raw value text, "!important" included when written.
  std::string_view value() const { return declaration->value; }
};
static_assert(sizeof(StyleItem) == sizeof(void*) + 2 * sizeof(std::uint32_t));

class StyleMap;

// The winning declarations of one element, in the order their names first appeared: a handle
// into its StyleMap, valid while the map lives.
class ElementStyles {
 public:
  // Valid until the next add() to this element, which may move its items.
  StyleItem* find(std::string_view name);
  void add(StyleItem item);
  // The item of the same name, or none once `item` is added: find() and add() in one, which
  // work out what they both need of the name once.
  StyleItem* findOrAdd(StyleItem item);

  std::span<StyleItem> items();

 private:
  friend class StyleMap;
  ElementStyles(StyleMap& map, std::uint32_t record) : map_(&map), record_(record) {}

  StyleMap* map_;
  std::uint32_t record_;
};

// Per call: element to its computed declarations. The items of every element live in blocks
// shared by the call, each element's as one contiguous run, so that matching allocates nothing
// per element; a run that outgrows its room moves to the end of the last block with twice the
// room. NodeIds are dense, so a slot table indexed by id stands in for a hash.
class StyleMap {
 public:
  StyleMap(std::size_t nodeCount, std::size_t elementCapacity);

  // The element's styles, created with room for declarationCount + 4 items when it has none.
  ElementStyles entryFor(NodeId element, std::size_t declarationCount);
  // Removes the element's styles and hands out its items, which stay in the map's storage and
  // may be reordered or rewritten; none when no selector matched it.
  std::optional<std::span<StyleItem>> take(NodeId element);

  // Once matching is done: moves the runs together, each to its exact size, and gives the blocks
  // left empty back to the system, when the room unused is a MiB or more (a document of several
  // MiB; below that, moving would cost more than the room is worth). A run's room is a
  // guess made when its element is first matched, and a run that outgrew it left it behind;
  // together they can be most of the storage, which would otherwise stay while the output is
  // written. Items stay in place within their run and every handle stays valid. Only the first
  // call compacts.
  void compact();
  // The bytes of the blocks that hold the items.
  std::size_t storageBytes() const;

  bool contains(NodeId element) const {
    return element < slots_.size() && slots_[element] != kNoSlot;
  }

  // Calls `visit` with the items of every matched element, in the order elements were first
  // matched; an element whose styles were taken has none.
  template <class Visit>
  void forEachElement(Visit visit) const {
    for (const Run& run : runs_) visit(std::span<const StyleItem>(run.items, run.size));
  }

 private:
  friend class ElementStyles;

  // An element's items. Sizes fit 32 bits: 2^32 items would take 256 GiB.
  struct Run {
    StyleItem* items;
    std::uint32_t size;
    std::uint32_t capacity;
    // Where the element's name index starts in nameIndex_, and its size less one (a power of two
    // less one); 0 when the element has too few items to need one.
    std::uint32_t indexStart;
    std::uint32_t indexMask;
    // A bit per name among the items' (nameBit): most names asked for are new to the element, and
    // a name whose bit is clear is found absent without looking at an item.
    std::uint64_t nameBits;
  };

  static constexpr std::uint32_t kNoSlot = UINT32_MAX;
  // Most elements carry a handful of properties, where a linear scan wins; a name index is built
  // only once an element collects many.
  static constexpr std::uint32_t kIndexThreshold = 24;
  // The room a run gets beyond the declarations of its first rule, for the rules after it.
  static constexpr std::size_t kFreshRoom = 4;
  // Blocks start small for small documents and double up to a size whose unused tail is cheap.
  static constexpr std::size_t kFirstBlockSize = 256;
  static constexpr std::size_t kLargestBlockSize = 16384;
  static constexpr std::size_t kLeastCompactedRoom = 4 * kLargestBlockSize;

  StyleItem* allocate(std::size_t count);
  void grow(Run& run);
  StyleItem* find(Run& run, std::string_view name, std::uint64_t bit);
  void add(Run& run, StyleItem item, std::uint64_t bit);
  void indexName(Run& run, std::uint32_t position);
  void rebuildIndex(Run& run);

  std::vector<std::uint32_t> slots_;
  std::vector<Run> runs_;
  // Raw storage from the thread's block cache, never moved, whose items are constructed as they
  // are added.
  std::vector<CachedBlock> blocks_;
  StyleItem* cursor_ = nullptr;  // the free room of the last block
  StyleItem* blockEnd_ = nullptr;
  std::size_t nextBlockSize_ = kFirstBlockSize;
  // Items added and not taken, which compact() keeps; the rest of the blocks is free room.
  std::size_t itemsInUse_ = 0;
  // The runs that moved as they grew, in order, each with the number of runs made before it:
  // with the runs' own order, the order of every allocation, which compact() follows.
  struct Move {
    std::uint32_t runsBefore;
    std::uint32_t run;
  };
  std::vector<Move> moves_;
  bool compacted_ = false;
  // The name indexes of the elements with many items: open addressing, position + 1 of the item
  // of each name in its run, 0 for an empty place.
  std::vector<std::uint32_t> nameIndex_;
};

}  // namespace parvane
