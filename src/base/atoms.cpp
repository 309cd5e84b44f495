#include "base/atoms.h"

namespace parvane {

Atom findStaticAtom(std::string_view text) {
  static const std::unordered_map<std::string_view, const AtomEntry*> table = [] {
    std::unordered_map<std::string_view, const AtomEntry*> map;
    map.reserve(std::size(detail::kStaticAtoms));
    for (const AtomEntry& entry : detail::kStaticAtoms) map.emplace(entry.text, &entry);
    return map;
  }();
  auto found = table.find(text);
  return found == table.end() ? Atom() : Atom(found->second);
}

Atom AtomTable::intern(std::string_view text) {
  if (Atom known = find(text)) return known;
  const std::string& stored = texts_.emplace_back(text);
  const AtomEntry& entry = entries_.emplace_back(AtomEntry{stored});
  byText_.emplace(entry.text, &entry);
  return Atom(&entry);
}

Atom AtomTable::find(std::string_view text) const {
  if (Atom known = findStaticAtom(text)) return known;
  auto found = byText_.find(text);
  return found == byText_.end() ? Atom() : Atom(found->second);
}

}  // namespace parvane
