#include "match/rightmost_key.h"

#include <variant>

#include "match/name_hash.h"

namespace parvane {

RightmostKey rightmostKey(const selectors::Selector& selector) {
  RightmostKey key;
  bool alone = selector.components.size() == 1;
  for (const selectors::Component& component : selector.components) {
    if (std::holds_alternative<selectors::CombinatorComponent>(component)) break;
    if (const auto* structural = std::get_if<selectors::StructuralSelector>(&component);
        structural && structural->kind == selectors::StructuralKind::Root) {
      return RightmostKey{RightmostKey::Kind::Root, {}, 0, nullptr, alone};
    }
  }
  for (const selectors::Component& component : selector.components) {
    if (std::holds_alternative<selectors::CombinatorComponent>(component)) break;
    if (const auto* id = std::get_if<selectors::IdSelector>(&component)) {
      return RightmostKey{RightmostKey::Kind::Id, id->name, nameHash(NameKind::Id, id->name),
                          nullptr, alone};
    }
    if (const auto* name = std::get_if<selectors::ClassSelector>(&component)) {
      if (key.kind != RightmostKey::Kind::Class) {
        key = {RightmostKey::Kind::Class, name->name, nameHash(NameKind::Class, name->name)};
      }
    } else if (const auto* type = std::get_if<selectors::LocalNameSelector>(&component)) {
      if (key.kind == RightmostKey::Kind::None) key = {RightmostKey::Kind::LocalName, {}, 0, type};
    }
  }
  // An HTML element matches the lowercased name and any other element the name as written, so
  // the index lists of both hold elements that do not match unless the two are one atom.
  key.decidesMatch =
      alone &&
      (key.kind == RightmostKey::Kind::Class ||
       (key.kind == RightmostKey::Kind::LocalName && key.type->name == key.type->lowerName));
  return key;
}

}  // namespace parvane
