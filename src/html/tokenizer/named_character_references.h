#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace parvane {

struct NamedCharacterReference {
  std::string_view name;         // without the '&'; with the ';' when the name has one
  std::string_view replacement;  // UTF-8
};

// The longest named character reference that `text` starts with, or null.
const NamedCharacterReference* longestNamedCharacterReference(std::string_view text);

// Every named character reference, sorted by name in byte order.
std::span<const NamedCharacterReference> namedCharacterReferences();

}  // namespace parvane
