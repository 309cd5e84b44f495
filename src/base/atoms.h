#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace parvane {

struct AtomEntry {
  std::string_view text;
};

// An interned name. Two atoms are equal exactly when they name the same entry, so comparing names
// is one pointer comparison. The null atom (no entry) stands for "no name", e.g. an absent prefix.
class Atom {
 public:
  constexpr Atom() = default;
  constexpr explicit Atom(const AtomEntry* entry) : entry_(entry) {}

  constexpr std::string_view view() const { return entry_ ? entry_->text : std::string_view{}; }
  constexpr bool isNull() const { return entry_ == nullptr; }
  constexpr explicit operator bool() const { return entry_ != nullptr; }
  constexpr const AtomEntry* entry() const { return entry_; }

  friend constexpr bool operator==(Atom, Atom) = default;

 private:
  const AtomEntry* entry_ = nullptr;
};

namespace detail {
enum class StaticAtomIndex : std::size_t {
#define PARVANE_ATOM(id, text) id,
#define PARVANE_NAMESPACE(id, url) ns_##id,
#include "base/atom_list.h"
#undef PARVANE_ATOM
#undef PARVANE_NAMESPACE
  count
};

inline constexpr AtomEntry kStaticAtoms[] = {
#define PARVANE_ATOM(id, text) {text},
#define PARVANE_NAMESPACE(id, url) {url},
#include "base/atom_list.h"
#undef PARVANE_ATOM
#undef PARVANE_NAMESPACE
};

constexpr Atom staticAtom(StaticAtomIndex index) {
  return Atom(&kStaticAtoms[static_cast<std::size_t>(index)]);
}
}  // namespace detail

// Whether the atom is one of the static names, which every document and table shares.
inline bool isStaticAtom(Atom atom) {
  auto address = [](const AtomEntry* entry) { return reinterpret_cast<std::uintptr_t>(entry); };
  return address(atom.entry()) >= address(std::begin(detail::kStaticAtoms)) &&
         address(atom.entry()) < address(std::end(detail::kStaticAtoms));
}

// Element and attribute names known in advance: atoms::div, atoms::data_parvane, atoms::template_.
namespace atoms {
#define PARVANE_ATOM(id, text) \
  inline constexpr Atom id = detail::staticAtom(detail::StaticAtomIndex::id);
#define PARVANE_NAMESPACE(id, url)
#include "base/atom_list.h"
#undef PARVANE_ATOM
#undef PARVANE_NAMESPACE
}  // namespace atoms

// Namespace URLs: ns::html, ns::svg, ... ; ns::none is the empty namespace of plain attributes.
namespace ns {
#define PARVANE_ATOM(id, text)
#define PARVANE_NAMESPACE(id, url) \
  inline constexpr Atom id = detail::staticAtom(detail::StaticAtomIndex::ns_##id);
#include "base/atom_list.h"
#undef PARVANE_ATOM
#undef PARVANE_NAMESPACE
inline constexpr Atom none = atoms::empty;
}  // namespace ns

// The static atom for a text, or the null atom when the text is not a static name.
Atom findStaticAtom(std::string_view text);

// Names met while parsing one document that are not static atoms. Entries never move, so atoms
// handed out stay valid for the table's lifetime. Most documents have none, so an empty table
// allocates nothing.
class AtomTable {
 public:
  AtomTable() = default;
  AtomTable(const AtomTable&) = delete;
  AtomTable& operator=(const AtomTable&) = delete;
  AtomTable(AtomTable&&) = default;
  AtomTable& operator=(AtomTable&&) = default;

  Atom intern(std::string_view text);
  // Like intern, but never adds: the null atom when no element or attribute can carry the name.
  Atom find(std::string_view text) const;

 private:
  struct Interned {
    std::string text;
    AtomEntry entry;
  };
  std::vector<std::unique_ptr<Interned>> interned_;
  std::unordered_map<std::string_view, const AtomEntry*> byText_;
};

}  // namespace parvane

template <>
struct std::hash<parvane::Atom> {
  std::size_t operator()(parvane::Atom atom) const noexcept {
    return std::hash<const void*>{}(atom.entry());
  }
};
