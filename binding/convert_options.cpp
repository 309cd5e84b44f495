#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abort_signal.h"
#include "base/ascii_case.h"
#include "convert_code_blocks.h"
#include "js_arrays.h"
#include "js_values.h"
#include "options.h"

namespace parvane::binding {

namespace {

// Options and the StylesheetCache are read as objects. A primitive in their place is refused
// rather than read as an object without properties, which would silently give the defaults.
BindingResult<napi_value> requireObject(napi_env env, napi_value value) {
  BindingResult<napi_valuetype> type = typeOf(env, value);
  if (!type) return std::move(type).error();
  if (type.value() != napi_object && type.value() != napi_function) {
    return BindingError{napi_object_expected,
                        "Expected an object, got " + std::string(typeName(type.value()))};
  }
  return value;
}

// Values that the package's JavaScript read already, in the order the readers below read them:
// the options' fields and, right after a cache, its size. Each read takes the next one; once
// they are used up, properties are read from their objects.
class ReadAhead {
 public:
  explicit ReadAhead(std::span<const napi_value> values) : values_(values) {}

  std::optional<napi_value> next() {
    if (next_ == values_.size()) return std::nullopt;
    return values_[next_++];
  }

 private:
  std::span<const napi_value> values_;
  std::size_t next_ = 0;
};

// Reads the fields of one JavaScript object in turn, each with its own conversion. A failed
// field's message gets the suffix " on <Object>.<field>"; the first failure is kept and the
// remaining fields are not read. A field's value comes from `readAhead` while it lasts.
class FieldReader {
 public:
  FieldReader(napi_env env, napi_value object, std::string_view objectName, ReadAhead& readAhead)
      : env_(env), object_(object), objectName_(objectName), readAhead_(&readAhead) {}

  template <class T, class Convert>
  void read(const char* field, std::optional<T>& target, Convert convert) {
    if (failure_) return;
    BindingResult<napi_value> property = nextProperty(field);
    if (!property) return fail(std::move(property).error(), field);
    BindingResult<napi_valuetype> type = typeOf(env_, property.value());
    if (!type) return fail(std::move(type).error(), field);
    // Missing and explicitly undefined fields are absent; null is a value and must convert.
    if (type.value() == napi_undefined) return;
    BindingResult<T> converted = convert(env_, property.value());
    if (!converted) return fail(std::move(converted).error(), field);
    target = std::move(converted).value();
  }

  // An array field whose items are converted one by one; a failed item's message gets the
  // suffix " on <Object>.<field>[<index>]".
  template <class T, class ConvertItem>
  void readList(const char* field, std::optional<std::vector<T>>& target, ConvertItem convertItem) {
    std::optional<napi_value> array;
    read(field, array, [](napi_env env, napi_value value) -> BindingResult<napi_value> {
      BindingResult<std::uint32_t> length = arrayLength(env, value);
      if (!length) return std::move(length).error();
      return value;
    });
    if (failure_ || !array) return;
    std::uint32_t length = arrayLength(env_, *array).value();
    std::vector<T> items;
    items.reserve(length);
    for (std::uint32_t index = 0; index < length; ++index) {
      std::string item = std::string(field) + "[" + std::to_string(index) + "]";
      BindingResult<napi_value> element = arrayElement(env_, *array, index);
      if (!element) return fail(std::move(element).error(), item.c_str());
      BindingResult<T> converted = convertItem(env_, element.value());
      if (!converted) return fail(std::move(converted).error(), item.c_str());
      items.push_back(std::move(converted).value());
    }
    target = std::move(items);
  }

  std::optional<BindingError> takeFailure() { return std::move(failure_); }

 private:
  BindingResult<napi_value> nextProperty(const char* field) {
    if (std::optional<napi_value> value = readAhead_->next()) return *value;
    return namedProperty(env_, object_, field);
  }

  void fail(BindingError error, const char* field) {
    failure_ = std::move(error).withSuffix(" on " + std::string(objectName_) + "." + field);
  }

  napi_env env_;
  napi_value object_;
  std::string_view objectName_;
  ReadAhead* readAhead_;
  std::optional<BindingError> failure_;
};

BindingResult<StylesheetCacheOptions> toStylesheetCache(napi_env env, napi_value value,
                                                        ReadAhead& readAhead) {
  BindingResult<napi_value> object = requireObject(env, value);
  if (!object) return std::move(object).error();
  std::optional<std::uint32_t> size;
  FieldReader reader(env, value, "StylesheetCache", readAhead);
  reader.read("size", size, toUint32);
  if (std::optional<BindingError> failure = reader.takeFailure()) return std::move(*failure);
  if (!size) return BindingError{napi_invalid_arg, "Missing field `size`"};
  return StylesheetCacheOptions{*size};
}

// "error" or "keep".
BindingResult<InvalidStyleAttributes> toInvalidStyleAttributes(napi_env env, napi_value value) {
  BindingResult<std::string> text = toText(env, value);
  if (!text) return std::move(text).error();
  if (text.value() == "error") return InvalidStyleAttributes::Error;
  if (text.value() == "keep") return InvalidStyleAttributes::Keep;
  return BindingError{napi_invalid_arg,
                      "Expected \"error\" or \"keep\", got \"" + text.value() + "\""};
}

// An HTML element's local name: not empty, and without the characters that end a tag name.
BindingResult<std::string> toElementName(napi_env env, napi_value value) {
  BindingResult<std::string> text = toText(env, value);
  if (!text) return std::move(text).error();
  std::string name = std::move(text).value();
  bool valid = !name.empty() &&
               name.find_first_of(std::string_view("\t\n\f\r /<>\0", 10)) == std::string::npos;
  if (!valid)
    return BindingError{napi_invalid_arg, "Expected an element name, got \"" + name + "\""};
  for (char& c : name) c = toAsciiLower(c);
  return name;
}

// An at-rule's name as CSS writes it after the "@": not empty, no white space, no punctuation.
bool isAtRuleName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
}

// A boolean, or an array of at-rule names; an empty array keeps none.
BindingResult<AtRulesToKeep> toAtRulesToKeep(napi_env env, napi_value value) {
  bool isArray = false;
  if (napi_status status = napi_is_array(env, value, &isArray); status != napi_ok) {
    return BindingError{status, "Failed to read the at-rules to keep"};
  }
  if (!isArray) {
    BindingResult<bool> keep = toBool(env, value);
    if (!keep) {
      BindingError error = std::move(keep).error();
      error.reason.replace(0, error.reason.find(", got"),
                           "Expected a boolean or an array of at-rule names");
      return error;
    }
    return AtRulesToKeep{keep.value(), {}};
  }
  std::uint32_t length = arrayLength(env, value).value();
  AtRulesToKeep result{length > 0, {}};
  for (std::uint32_t index = 0; index < length; ++index) {
    BindingResult<napi_value> item = arrayElement(env, value, index);
    if (!item) return std::move(item).error();
    BindingResult<std::string> name = toText(env, item.value());
    if (!name) return std::move(name).error().withSuffix(" at index " + std::to_string(index));
    if (!isAtRuleName(name.value())) {
      return BindingError{napi_invalid_arg, "Expected an at-rule name without \"@\", got \"" +
                                                name.value() + "\" at index " +
                                                std::to_string(index)};
    }
    result.names.push_back(std::move(name).value());
  }
  return result;
}

}  // namespace

BindingResult<std::optional<Options>> convertOptions(napi_env env, napi_value value,
                                                     std::span<const napi_value> readAhead) {
  napi_valuetype type;
  if (napi_status status = napi_typeof(env, value, &type); status != napi_ok) {
    return BindingError{status, "Failed to convert the options argument to an optional value"};
  }
  if (type == napi_undefined || type == napi_null) return std::optional<Options>();
  BindingResult<napi_value> object = requireObject(env, value);
  if (!object) return std::move(object).error();

  Options options;
  ReadAhead values(readAhead);
  FieldReader reader(env, value, "Options", values);
  reader.read("inlineStyleTags", options.inlineStyleTags, toBool);
  reader.read("keepStyleTags", options.keepStyleTags, toBool);
  reader.read("keepLinkTags", options.keepLinkTags, toBool);
  reader.read("keepAtRules", options.keepAtRules, toAtRulesToKeep);
  reader.read("minifyCss", options.minifyCss, toBool);
  reader.read("baseUrl", options.baseUrl, toText);
  reader.read("loadRemoteStylesheets", options.loadRemoteStylesheets, toBool);
  reader.read("cache", options.cache, [&](napi_env env, napi_value cache) {
    return toStylesheetCache(env, cache, values);
  });
  reader.read("extraCss", options.extraCss, toText);
  reader.read("preallocateNodeCapacity", options.preallocateNodeCapacity, toUint32);
  reader.read("connectTimeout", options.connectTimeout, toUint32);
  reader.read("totalTimeout", options.totalTimeout, toUint32);
  reader.read("maxStylesheetSize", options.maxStylesheetSize, toUint32);
  reader.read("signal", options.signal, toAbortSignal);
  reader.read("invalidStyleAttributes", options.invalidStyleAttributes, toInvalidStyleAttributes);
  reader.read("keepUninlinable", options.keepUninlinable, toBool);
  reader.read("importantUninlinable", options.importantUninlinable, toBool);
  reader.read("keepImports", options.keepImports, toBool);
  reader.read("keepFallbacks", options.keepFallbacks, toBool);
  reader.read("resolveNesting", options.resolveNesting, toBool);
  reader.readList("codeBlocks", options.codeBlocks, toCodeBlock);
  reader.read("applyAttributes", options.applyAttributes, toBool);
  reader.read("resolveCssVariables", options.resolveCssVariables, toBool);
  reader.read("maxTreeNodesPerInputByte", options.maxTreeNodesPerInputByte, toUint32);
  reader.read("fragmentContext", options.fragmentContext, toElementName);
  reader.read("keepAttributeOrder", options.keepAttributeOrder, toBool);
  reader.readList("excludedProperties", options.excludedProperties, toText);
  reader.read("stylesheetRoot", options.stylesheetRoot, toText);
  reader.readList("allowedOrigins", options.allowedOrigins, toText);
  reader.read("validateValues", options.validateValues, toBool);
  reader.read("xmlMode", options.xmlMode, toBool);
  reader.read("asciiOutput", options.asciiOutput, toBool);
  reader.read("inlinePseudoElements", options.inlinePseudoElements, toBool);
  if (std::optional<BindingError> failure = reader.takeFailure()) return std::move(*failure);
  return std::optional<Options>(std::move(options));
}

}  // namespace parvane::binding
