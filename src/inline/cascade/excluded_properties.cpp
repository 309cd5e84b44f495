/*
 * Flags the declarations to leave out by comparing each property name with a list; the flags keep
 * the declarations' order, so both can be read by one index.
 */
#include "inline/cascade/excluded_properties.h"

#include <algorithm>

#include "base/ascii_case.h"

namespace parvane {

std::vector<unsigned char> excludedDeclarations(std::span<const css::Declaration> declarations,
                                                std::span<const std::string> names) {
  std::vector<unsigned char> excluded(declarations.size(), 0);
  for (std::size_t i = 0; i < declarations.size(); ++i) {
    std::string_view name = declarations[i].name.view();
    // An empty list flags nothing. "COLOR" excludes "color", but "--Gap" does not exclude "--gap".
    excluded[i] = std::any_of(names.begin(), names.end(), [&](const std::string& listed) {
      return name.starts_with("--") ? name == listed : equalsAsciiCaseInsensitive(name, listed);
    });
  }
  return excluded;
}

}  // namespace parvane
