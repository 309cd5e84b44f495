#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace parvane {

// Where var() finds the value of a custom property.
class CustomPropertyLookup {
 public:
  virtual ~CustomPropertyLookup() = default;
  // The computed value of the custom property `name` ("--x", escapes resolved); nothing when it
  // holds the guaranteed-invalid value, as an undeclared property does. The view stays valid
  // until the next call.
  virtual std::optional<std::string_view> valueOf(std::string_view name) = 0;

 private:
  friend bool substituteVarReferences(std::string_view value, CustomPropertyLookup& lookup,
                                      std::string& out);
  // How many substitutions through this lookup are open: a fallback within a fallback, or a value
  // whose own references are being resolved, opens one more.
  std::size_t openSubstitutions_ = 0;
};

// Beyond these a reference is invalid at computed-value time, as if it had no value: values that
// reference each other hundreds deep would overflow the stack, and a few declarations that each
// reference the previous one twice expand to a value that doubles with each.
inline constexpr std::size_t kMaxOpenSubstitutions = 128;
inline constexpr std::size_t kMaxSubstitutedLength = std::size_t{64} << 10;

// Whether a declaration value holds a var() function, in any letter case, outside strings and
// comments.
bool containsVarReference(std::string_view value);

// Appends `value` to `out` with each var() replaced by the value of its custom property, or by
// its fallback (itself substituted) when the property has none. False, with `out` in an
// unspecified state, when a reference has neither, or is not a custom property name, or when the
// substitution nests deeper than kMaxOpenSubstitutions or appends more than
// kMaxSubstitutedLength bytes: the declaration is then invalid at computed-value time.
//
// The text around a reference is copied as written; a substituted value is pasted between its
// neighbours as text, so "var(--n)px" with --n: 4 reads back as "4px", where a browser keeps the
// number and the identifier apart.
bool substituteVarReferences(std::string_view value, CustomPropertyLookup& lookup,
                             std::string& out);

}  // namespace parvane
