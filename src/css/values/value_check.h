#pragma once

#include <string_view>

namespace parvane::css::values {

enum class Validity {
  Valid,
  Invalid,
  // Not a property with a known grammar (custom, vendor-prefixed or unknown), or a value the
  // grammars cannot decide: kept as written.
  NotChecked,
};

// Checks a declaration as a browser parses it: the value, with a trailing "!important" (any
// letter case, white space allowed after the "!"), against the property's grammar. CSS-wide
// keywords are valid for every property and a value that uses var(), env() or attr() is valid,
// as those are only resolved at computed-value time. Allocates nothing once a thread has checked
// its longest value.
Validity checkDeclaration(std::string_view name, std::string_view value);

// Whether a property name, ASCII case-insensitively, has a grammar in the tables.
bool isKnownProperty(std::string_view name);

// The known property nearest to an unknown name by edit distance ("font-weigth" gives
// "font-weight"), or an empty view when none is close enough to be a likely typo.
std::string_view closestKnownProperty(std::string_view name);

}  // namespace parvane::css::values
