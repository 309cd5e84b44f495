#pragma once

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
};

// Whether a declaration value holds a var() function, in any letter case, outside strings and
// comments.
bool containsVarReference(std::string_view value);

// Appends `value` to `out` with each var() replaced by the value of its custom property, or by
// its fallback (itself substituted) when the property has none. False, with `out` in an
// unspecified state, when a reference has neither, or is not a custom property name: the
// declaration is then invalid at computed-value time.
//
// The text around a reference is copied as written; a substituted value is pasted between its
// neighbours as text, so "var(--n)px" with --n: 4 reads back as "4px", where a browser keeps the
// number and the identifier apart.
bool substituteVarReferences(std::string_view value, CustomPropertyLookup& lookup,
                             std::string& out);

}  // namespace parvane
