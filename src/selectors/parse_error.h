#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "parvane/expected.h"

namespace parvane::selectors {

enum class SelectorParseErrorKind : std::uint8_t {
  EmptySelector,           // nothing but whitespace where a selector was expected
  UnexpectedToken,         // a token that cannot start or continue a selector here
  UnexpectedEnd,           // the text ends inside a selector, e.g. after a combinator
  UnsupportedPseudoClass,  // a pseudo-class (plain or functional) the program does not know
  PseudoElement,           // the program defines no pseudo-element
  UndeclaredPrefix,        // a namespace prefix; no @namespace rule is ever declared
  InvalidAnPlusB,          // the argument of an nth pseudo-class is not An+B [of S]
  NestedHas,               // :has() inside the argument of another :has()
  TooComplex,              // nested or chained beyond what matching may recurse through
};

// Why a selector text did not compile. `name` is the offending name (pseudo-class, prefix) or the
// text of the offending token; empty when the text simply ended.
struct SelectorParseError {
  SelectorParseErrorKind kind;
  std::string name;

  friend bool operator==(const SelectorParseError&, const SelectorParseError&) = default;
};

// A parsed value or the reason there is none.
template <class T>
using SelectorParseResult = Expected<T, SelectorParseError>;

inline SelectorParseError parseError(SelectorParseErrorKind kind, std::string_view name = {}) {
  return SelectorParseError{kind, std::string(name)};
}

}  // namespace parvane::selectors
