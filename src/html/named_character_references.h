#pragma once

#include <cstddef>
#include <string_view>

namespace parvane {

struct NamedCharacterReference {
  std::string_view name;         // without the '&'; with the ';' when the name has one
  std::string_view replacement;  // UTF-8
};

// The longest named character reference that `text` starts with, or null.
const NamedCharacterReference* longestNamedCharacterReference(std::string_view text);

}  // namespace parvane
