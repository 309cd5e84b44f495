#pragma once

#include <cstdint>
#include <string_view>

#include "base/ascii_case.h"
#include "base/atoms.h"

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

inline bool equalsWithCase(std::string_view a, std::string_view b, CaseSensitivity caseSensitivity);

// Defined here rather than in a source file so that the element adapter, which the html module
// builds, can use them without linking against the selector module.
namespace detail {

inline bool startsWith(std::string_view text, std::string_view prefix,
                       CaseSensitivity caseSensitivity) {
  return text.size() >= prefix.size() &&
         equalsWithCase(text.substr(0, prefix.size()), prefix, caseSensitivity);
}

inline bool endsWith(std::string_view text, std::string_view suffix,
                     CaseSensitivity caseSensitivity) {
  return text.size() >= suffix.size() &&
         equalsWithCase(text.substr(text.size() - suffix.size()), suffix, caseSensitivity);
}

inline bool contains(std::string_view text, std::string_view part,
                     CaseSensitivity caseSensitivity) {
  if (caseSensitivity == CaseSensitivity::CaseSensitive) {
    return text.find(part) != std::string_view::npos;
  }
  for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
    if (equalsAsciiCaseInsensitive(text.substr(start, part.size()), part)) return true;
  }
  return false;
}

// [a~=v]: v is one of the whitespace-separated words of the value. A v that is empty or holds
// whitespace can never be one word, so it matches nothing.
inline bool includesWord(std::string_view text, std::string_view word,
                         CaseSensitivity caseSensitivity) {
  if (word.empty()) return false;
  for (char c : word) {
    if (isAsciiWhitespace(c)) return false;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && isAsciiWhitespace(text[pos])) ++pos;
    std::size_t end = pos;
    while (end < text.size() && !isAsciiWhitespace(text[end])) ++end;
    if (end > pos && equalsWithCase(text.substr(pos, end - pos), word, caseSensitivity)) {
      return true;
    }
    pos = end;
  }
  return false;
}

}  // namespace detail

inline bool equalsWithCase(std::string_view a, std::string_view b,
                           CaseSensitivity caseSensitivity) {
  return caseSensitivity == CaseSensitivity::CaseSensitive ? a == b
                                                           : equalsAsciiCaseInsensitive(a, b);
}

inline bool AttributeTest::matches(std::string_view attributeValue) const {
  switch (op) {
    case AttributeOperator::Exists:
      return true;
    case AttributeOperator::Equals:
      return equalsWithCase(attributeValue, value, caseSensitivity);
    case AttributeOperator::Includes:
      return detail::includesWord(attributeValue, value, caseSensitivity);
    case AttributeOperator::DashMatch:
      // "exactly v or beginning with v immediately followed by -"
      return detail::startsWith(attributeValue, value, caseSensitivity) &&
             (attributeValue.size() == value.size() || attributeValue[value.size()] == '-');
    // The three substring operators represent nothing when v is the empty string.
    case AttributeOperator::Prefix:
      return !value.empty() && detail::startsWith(attributeValue, value, caseSensitivity);
    case AttributeOperator::Suffix:
      return !value.empty() && detail::endsWith(attributeValue, value, caseSensitivity);
    case AttributeOperator::Substring:
      return !value.empty() && detail::contains(attributeValue, value, caseSensitivity);
  }
  return false;
}

}  // namespace parvane::selectors
