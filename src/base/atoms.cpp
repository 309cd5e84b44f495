#include "base/atoms.h"

#include <array>
#include <bit>
#include <cstdint>

#include "base/short_text.h"

namespace parvane {

namespace {

// The static names by their text, in open addressing with four times as many slots as names and a
// hash that is cheap on short texts: the tree builder asks it for every name it has not met yet
// in the document, so on a small document it was a visible part of the parse.
class StaticAtomTable {
 public:
  StaticAtomTable() {
    for (const AtomEntry& entry : detail::kStaticAtoms) {
      std::size_t slot = firstSlot(entry.text);
      while (slots_[slot] != nullptr && slots_[slot]->text != entry.text) slot = next(slot);
      // A text listed twice keeps its first entry.
      if (slots_[slot] == nullptr) slots_[slot] = &entry;
    }
  }

  const AtomEntry* find(std::string_view text) const {
    for (std::size_t slot = firstSlot(text); slots_[slot] != nullptr; slot = next(slot)) {
      if (equalsShortText(slots_[slot]->text, text)) return slots_[slot];
    }
    return nullptr;
  }

 private:
  static constexpr std::size_t kSlots = std::bit_ceil(4 * std::size(detail::kStaticAtoms));

  // The size and three of the bytes: constant time whatever the text's length.
  static std::size_t firstSlot(std::string_view text) {
    std::uint32_t hash = static_cast<std::uint32_t>(text.size());
    if (!text.empty()) {
      auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
      hash = ((hash * 131 + byte(0)) * 131 + byte(text.size() / 2)) * 131 + byte(text.size() - 1);
    }
    hash *= 0x9E3779B1u;
    return (hash >> 16) & (kSlots - 1);
  }
  static std::size_t next(std::size_t slot) { return (slot + 1) & (kSlots - 1); }

  std::array<const AtomEntry*, kSlots> slots_{};
};

}  // namespace

Atom findStaticAtom(std::string_view text) {
  static const StaticAtomTable table;
  const AtomEntry* entry = table.find(text);
  return entry ? Atom(entry) : Atom();
}

Atom AtomTable::intern(std::string_view text) {
  if (Atom known = find(text)) return known;
  Interned& stored =
      *interned_.emplace_back(std::make_unique<Interned>(Interned{std::string(text), {}}));
  stored.entry.text = stored.text;
  byText_.emplace(stored.entry.text, &stored.entry);
  return Atom(&stored.entry);
}

Atom AtomTable::find(std::string_view text) const {
  if (Atom known = findStaticAtom(text)) return known;
  auto found = byText_.find(text);
  return found == byText_.end() ? Atom() : Atom(found->second);
}

}  // namespace parvane
