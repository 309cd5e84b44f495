/*
 * Converts one code block item to a list of delimiter pairs: a string is looked up as a preset,
 * while an object yields a single pair from its `start` and `end`. The messages leave out the
 * item's position because the list reader in convert_options.cpp appends it, so a missing end in
 * the first item reads "Missing field `end` on Options.codeBlocks[0]".
 */
#include "convert_code_blocks.h"

#include <string>

#include "js_values.h"

namespace parvane::binding {
namespace {

BindingResult<std::string> toDelimiter(napi_env env, napi_value object, const char* field) {
  BindingResult<napi_value> property = namedProperty(env, object, field);
  if (!property) return std::move(property).error();
  BindingResult<napi_valuetype> type = typeOf(env, property.value());
  if (!type) return std::move(type).error();
  // Only undefined counts as missing; null goes on to toText like any other value.
  if (type.value() == napi_undefined) {
    return BindingError{napi_invalid_arg, std::string("Missing field `") + field + "`"};
  }
  BindingResult<std::string> text = toText(env, property.value());
  if (!text) return std::move(text).error().withSuffix(std::string(" on CodeBlock.") + field);
  // An empty start would match everywhere, and an empty end would close every block at once.
  if (text.value().empty()) {
    return BindingError{napi_invalid_arg, std::string("Empty string in field `") + field + "`"};
  }
  return text;
}

}  // namespace

BindingResult<std::vector<CodeBlockDelimiters>> toCodeBlock(napi_env env, napi_value value) {
  BindingResult<napi_valuetype> type = typeOf(env, value);
  if (!type) return std::move(type).error();
  if (type.value() == napi_string) {
    BindingResult<std::string> name = toText(env, value);
    if (!name) return std::move(name).error();
    if (auto preset = codeBlockPreset(name.value())) return std::move(*preset);
    return BindingError{napi_invalid_arg, "Unknown code block preset \"" + name.value() +
                                              "\" (handlebars, liquid, ejs or php)"};
  }
  // Node-API reports null and functions as types of their own, so both are refused here; an array
  // passes as an object and is then asked for `start`.
  if (type.value() != napi_object) {
    return BindingError{napi_object_expected,
                        "Expected a preset name or an object { start, end }, got " +
                            std::string(typeName(type.value()))};
  }
  // `start` is checked before `end`, so if both are wrong only `start` is reported.
  BindingResult<std::string> start = toDelimiter(env, value, "start");
  if (!start) return std::move(start).error();
  BindingResult<std::string> end = toDelimiter(env, value, "end");
  if (!end) return std::move(end).error();
  return std::vector<CodeBlockDelimiters>{{std::move(start).value(), std::move(end).value()}};
}

}  // namespace parvane::binding
