#pragma once

#include <cstdint>
#include <string_view>

#include "html/atoms.h"

namespace parvane::selectors {

enum class CaseSensitivity : std::uint8_t { CaseSensitive, AsciiCaseInsensitive };

// The operators of attribute selectors: [a], [a=v], [a~=v], [a|=v], [a^=v], [a$=v], [a*=v].
enum class AttributeOperator : std::uint8_t {
  Exists,
  Equals,
  Includes,
  DashMatch,
  Prefix,
  Suffix,
  Substring,
};

// Which attributes an attribute selector looks at: those in one namespace (the empty namespace
// for an unprefixed name), or, for `*|name`, those in any namespace.
struct NamespaceConstraint {
  bool anyNamespace = false;
  Atom url;  // the namespace when anyNamespace is false

  static NamespaceConstraint any() { return {true, Atom()}; }
  static NamespaceConstraint specific(Atom url) { return {false, url}; }
};

// The value test of one attribute selector, with the case sensitivity already resolved for the
// element at hand.
struct AttributeTest {
  AttributeOperator op = AttributeOperator::Exists;
  std::string_view value;
  CaseSensitivity caseSensitivity = CaseSensitivity::CaseSensitive;

  bool matches(std::string_view attributeValue) const;
};

bool equalsAsciiCaseInsensitive(std::string_view a, std::string_view b);
bool equalsWithCase(std::string_view a, std::string_view b, CaseSensitivity caseSensitivity);

}  // namespace parvane::selectors
