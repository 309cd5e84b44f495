#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "errors.h"
#include "parvane/parvane.h"
#include "value_source.h"

// The options object of a call, converted and checked once for every language binding: this
// unit knows the options' fields, in the order they are read, and what each accepts, but no
// Node-API. A binding reads the value of every field, in that order, and hands them over.

namespace parvane::binding {

// The options' field names, in the order they are read and converted.
std::span<const std::string_view> optionFieldNames();
// A bound on their number, for a binding that keeps their values in a fixed array.
inline constexpr std::size_t kMaxOptionFields = 40;

struct ConvertedOptions {
  InlinerOptions inliner;
  // An AbortSignal, valid only during the call that read it; the caller connects it to the
  // call's stop token.
  std::optional<ValueRef> signal;
};

// Converts the options argument: `fields` holds the value of every field of optionFieldNames(),
// in that order, read from `options`; when it is empty, the fields are read here, by name, all
// before any converts. Undefined and null options give the defaults (fields are then not looked
// at); any other value that is not an object or a function is refused. Fields are converted in
// order and the first failure ends the conversion, its message naming the field
// (" on Options.keepStyleTags"). Once every field has converted, the base URL is parsed and the
// cache's size checked.
BindingResult<ConvertedOptions> convertOptions(ValueSource& source, ValueRef options,
                                               std::span<const ValueRef> fields);

// A text argument (the html, the css) as UTF-8; any other value fails as a string field does,
// with the value shown where it is a short primitive: "Expected a string, got number 42".
BindingResult<std::string> convertTextArgument(ValueSource& source, ValueRef value);

}  // namespace parvane::binding
