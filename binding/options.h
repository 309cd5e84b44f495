#pragma once

// The options object of a call, converted and checked once for every language binding: this
// unit knows the options' fields, in the order they are read, and what each accepts, but no
// Node-API. A binding reads the value of every field, in that order, and hands them over.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "errors.h"
#include "parvane/parvane.h"

namespace parvane::binding {

// The type of a JavaScript value, as typeof names it but with null apart.
enum class ValueKind : std::uint8_t {
  Undefined,
  Null,
  Boolean,
  Number,
  String,
  Symbol,
  Object,
  Function,
  External,
  BigInt,
};

// "undefined", "null", "boolean", ...: how messages name a kind.
std::string_view kindName(ValueKind kind);

// A value of the calling language, opaque to the conversions: a napi_value in the Node-API add-on,
// a handle into the call's values in a WebAssembly build. Valid during the call that gave it.
enum class ValueRef : std::uintptr_t {};

// Where the conversions of the options read the caller's values. Each language binding
// implements it once, so that all share one conversion and its messages. The methods that take
// a value of one kind are called only with a value of that kind; a failure is one of the
// source's own (a getter that throws: PendingException), never a type mismatch, which the
// conversions report themselves.
class ValueSource {
 public:
  virtual ~ValueSource() = default;

  virtual BindingResult<ValueKind> kind(ValueRef value) = 0;
  virtual BindingResult<bool> boolean(ValueRef value) = 0;      // a Boolean
  virtual BindingResult<double> number(ValueRef value) = 0;     // a Number
  virtual BindingResult<std::string> text(ValueRef value) = 0;  // a String, as UTF-8
  // JavaScript's String(value) of a Number, Boolean or BigInt, for messages; empty when unknown.
  virtual std::string primitiveText(ValueRef value) = 0;
  virtual BindingResult<bool> isArray(ValueRef value) = 0;
  virtual BindingResult<std::uint32_t> arrayLength(ValueRef array) = 0;  // an array
  virtual BindingResult<ValueRef> element(ValueRef array, std::uint32_t index) = 0;
  // The property `name` of an Object or Function; undefined when it has none.
  virtual BindingResult<ValueRef> property(ValueRef object, const char* name) = 0;
  // Whether an Object is an AbortSignal; false in a host without them.
  virtual BindingResult<bool> isAbortSignal(ValueRef object) = 0;
};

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
