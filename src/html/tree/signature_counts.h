#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parvane {

// How many entries of the list of active formatting elements carry each signature, in one
// open-addressed table, where a node-based map allocated a node for every formatting element
// whose name and attributes were new to the document.
class SignatureCounts {
 public:
  std::uint32_t& operator[](std::uint64_t signature) {
    if (slots_.empty() || 2 * (used_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[find(slots_, signature)];
    if (!slot.used) {
      slot = Slot{signature, 0, true};
      ++used_;
    }
    return slot.count;
  }

 private:
  struct Slot {
    std::uint64_t signature = 0;
    std::uint32_t count = 0;
    bool used = false;
  };

  static std::size_t find(const std::vector<Slot>& slots, std::uint64_t signature) {
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = (signature ^ (signature >> 29)) & mask;; i = (i + 1) & mask) {
      if (!slots[i].used || slots[i].signature == signature) return i;
    }
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 64 : 2 * slots_.size());
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.used) slots_[find(slots_, slot.signature)] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace parvane
