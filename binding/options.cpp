/*
 * Turns a JavaScript options object into ConvertedOptions, reading it through a ValueSource. A
 * single table pairs each option name with a conversion function, and a field is matched to its
 * entry by position, so the field values, the table and the published name list share one order.
 * The conversions write into a Conversion, either straight to the resulting options or to
 * optionals that wait there until finish checks them after the last field. A failure travels back
 * as a returned BindingError, gaining a suffix on its way out that says where the bad value stood.
 */
#include "options.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace parvane::binding {

namespace {

// One field's value and its kind, read once.
struct Field {
  ValueRef value;
  ValueKind kind;
};

// The conversion in progress: the options built so far, and what is checked once every field
// has converted.
struct Conversion {
  // Keeps a reference, so the ConvertedOptions must be declared before the Conversion and outlive
  // it.
  explicit Conversion(ConvertedOptions& converted) : result(converted) {}

  ConvertedOptions& result;
  // Kept as text until finish parses it, so a malformed URL is reported only once the other fields
  // have converted.
  std::optional<std::string> baseUrl;
  // May hold 0 here; finish refuses it.
  std::optional<std::uint32_t> cacheSize;
  std::optional<std::string> stylesheetRoot;
  // An empty list differs from no list: finish passes an empty one on and skips an absent one.
  std::optional<std::vector<std::string>> allowedOrigins;
  // The item of a list field whose conversion failed, for the message.
  std::optional<std::uint32_t> failedItem;
};

// --- Values of one kind. A value of another kind fails with the code and message of Node-API's
// own conversions: "Expected a boolean, got null".

BindingError expected(ErrorCode code, std::string_view what, ValueKind found) {
  return BindingError{code,
                      "Expected " + std::string(what) + ", got " + std::string(kindName(found))};
}

// Does not apply JavaScript truthiness: 0, "" and null are refused, not taken as false.
BindingResult<bool> toBool(ValueSource& source, Field field) {
  if (field.kind != ValueKind::Boolean) {
    return expected(ErrorCode::BooleanExpected, "a boolean", field.kind);
  }
  return source.boolean(field.value);
}

// ECMAScript's ToUint32, as Node-API converts a number: truncated, modulo 2^32, and 0 for NaN
// and the infinities.
std::uint32_t toUint32(double number) {
  // Has to come first: fmod of an infinity is NaN, and casting NaN to an integer is undefined
  // behaviour.
  if (!std::isfinite(number)) return 0;
  // The divisor is 2^32. Truncating first makes 4294967297.9 become 4294967297 and then 1.
  double modulo = std::fmod(std::trunc(number), 4294967296.0);
  // fmod keeps the sign of its first operand, so a negative number needs one more turn to land in
  // range: -1.5 truncates to -1 and ends as 4294967295.
  if (modulo < 0) modulo += 4294967296.0;
  return static_cast<std::uint32_t>(modulo);
}

// Refuses a numeric string such as "5" as well as a bigint, but lets an out-of-range number wrap
// around without an error, so callers that need a range must check the result.
BindingResult<std::uint32_t> toUint32(ValueSource& source, Field field) {
  if (field.kind != ValueKind::Number) {
    return expected(ErrorCode::NumberExpected, "a number (an unsigned 32-bit integer)", field.kind);
  }
  BindingResult<double> number = source.number(field.value);
  if (!number) return std::move(number).error();
  return toUint32(number.value());
}

// A string's text. The message shows a short primitive found in its place: "got number 5".
BindingResult<std::string> toText(ValueSource& source, Field field) {
  if (field.kind == ValueKind::String) return source.text(field.value);
  std::string found(kindName(field.kind));
  if (field.kind == ValueKind::Number || field.kind == ValueKind::Boolean ||
      field.kind == ValueKind::BigInt) {
    // When no text comes back, the message ends with the kind alone.
    if (std::string content = source.primitiveText(field.value); !content.empty()) {
      found += " " + content;
    }
  }
  return BindingError{ErrorCode::StringExpected, "Expected a string, got " + found};
}

// Pairs a value with its kind, so that the conversions can branch on the kind without asking the
// source again.
BindingResult<Field> fieldOf(ValueSource& source, ValueRef value) {
  BindingResult<ValueKind> kind = source.kind(value);
  if (!kind) return std::move(kind).error();
  return Field{value, kind.value()};
}

// The property `name` of an object; absent when undefined. A failure's message ends with
// " on <objectName>.<name>".
BindingResult<std::optional<Field>> propertyOf(ValueSource& source, ValueRef object,
                                               const char* name) {
  BindingResult<ValueRef> value = source.property(object, name);
  if (!value) return std::move(value).error();
  BindingResult<Field> field = fieldOf(source, value.value());
  if (!field) return std::move(field).error();
  // A property set to undefined counts as absent, while null is returned as a field and left for
  // the caller to refuse by its kind.
  if (field.value().kind == ValueKind::Undefined) return std::optional<Field>();
  return std::optional<Field>(field.value());
}

// Functions count because they can carry properties too. Null has a kind of its own and is
// therefore not accepted.
bool isObjectLike(ValueKind kind) {
  return kind == ValueKind::Object || kind == ValueKind::Function;
}

// --- The fields with a rule of their own.

BindingResult<void> convertCache(ValueSource& source, Field field, Conversion& conversion) {
  // A primitive is refused rather than read as an object without properties, which would
  // silently give no cache.
  if (!isObjectLike(field.kind)) {
    return expected(ErrorCode::ObjectExpected, "an object", field.kind);
  }
  // Any object with a numeric `size` will do, since its class is not checked. Suffixes pile up
  // from the inside out: `{ size: "5" }` gives "... got string on StylesheetCache.size on
  // Options.cache".
  BindingResult<std::optional<Field>> size = propertyOf(source, field.value, "size");
  if (!size) return std::move(size).error().withSuffix(" on StylesheetCache.size");
  if (!size.value()) return BindingError{ErrorCode::InvalidArg, "Missing field `size`"};
  BindingResult<std::uint32_t> entries = toUint32(source, *size.value());
  if (!entries) return std::move(entries).error().withSuffix(" on StylesheetCache.size");
  conversion.cacheSize = entries.value();
  return {};
}

// Accepts only what the source recognises as an AbortSignal. The kind is tested first, so
// isAbortSignal is asked about objects only.
BindingResult<void> convertSignal(ValueSource& source, Field field, Conversion& conversion) {
  // Built before the checks because both refusals return it; for a plain object it reads "Expected
  // an AbortSignal, got object".
  BindingError refused = expected(ErrorCode::ObjectExpected, "an AbortSignal", field.kind);
  if (field.kind != ValueKind::Object) return refused;
  BindingResult<bool> isSignal = source.isAbortSignal(field.value);
  if (!isSignal) return std::move(isSignal).error();
  if (!isSignal.value()) return refused;
  // Stores the reference, not a copy of the signal's state. Under NapiValueSource it is the bits
  // of a napi_value, so it is usable only as long as that handle is.
  conversion.result.signal = field.value;
  return {};
}

BindingResult<void> convertInvalidStyleAttributes(ValueSource& source, Field field,
                                                  Conversion& conversion) {
  // A value that is not a string fails here with StringExpected; a string other than the two
  // exact, case-sensitive words fails below with InvalidArg.
  BindingResult<std::string> text = toText(source, field);
  if (!text) return std::move(text).error();
  InvalidStyleAttributes& target = conversion.result.inliner.invalidStyleAttributes;
  if (text.value() == "error") {
    target = InvalidStyleAttributes::Error;
  } else if (text.value() == "keep") {
    target = InvalidStyleAttributes::Keep;
  } else {
    return BindingError{ErrorCode::InvalidArg,
                        "Expected \"error\" or \"keep\", got \"" + text.value() + "\""};
  }
  return {};
}

// One delimiter of a `{ start, end }` code block: a string that is not empty.
BindingResult<std::string> toDelimiter(ValueSource& source, ValueRef object, const char* name) {
  BindingResult<std::optional<Field>> field = propertyOf(source, object, name);
  if (!field) return std::move(field).error();
  // Only undefined is reported as missing; null goes on to toText and fails as "Expected a string,
  // got null".
  if (!field.value()) {
    return BindingError{ErrorCode::InvalidArg, std::string("Missing field `") + name + "`"};
  }
  BindingResult<std::string> text = toText(source, *field.value());
  if (!text) return std::move(text).error().withSuffix(std::string(" on CodeBlock.") + name);
  // An empty start would match everywhere, and an empty end would close every block at once.
  if (text.value().empty()) {
    return BindingError{ErrorCode::InvalidArg, std::string("Empty string in field `") + name + "`"};
  }
  return text;
}

// One item of codeBlocks: a preset's name, which gives one or two pairs, or `{ start, end }`.
BindingResult<void> appendCodeBlock(ValueSource& source, Field item,
                                    std::vector<CodeBlockDelimiters>& blocks) {
  if (item.kind == ValueKind::String) {
    BindingResult<std::string> name = source.text(item.value);
    if (!name) return std::move(name).error();
    std::optional<std::vector<CodeBlockDelimiters>> preset = codeBlockPreset(name.value());
    if (!preset) {
      return BindingError{ErrorCode::InvalidArg, "Unknown code block preset \"" + name.value() +
                                                     "\" (handlebars, liquid, ejs or php)"};
    }
    // Appends, so pairs from presets and from objects build up in the order of the items, and
    // repeated pairs are kept.
    blocks.insert(blocks.end(), preset->begin(), preset->end());
    return {};
  }
  if (item.kind != ValueKind::Object) {
    return expected(ErrorCode::ObjectExpected, "a preset name or an object { start, end }",
                    item.kind);
  }
  // `start` is read and checked before `end`, so an object lacking both is reported for `start`.
  BindingResult<std::string> start = toDelimiter(source, item.value, "start");
  if (!start) return std::move(start).error();
  BindingResult<std::string> end = toDelimiter(source, item.value, "end");
  if (!end) return std::move(end).error();
  blocks.push_back({std::move(start).value(), std::move(end).value()});
  return {};
}

// Calls convertItem(item) for each item of an array field, in order; an item's failure names the
// item: " on Options.codeBlocks[<index>]".
template <class ConvertItem>
BindingResult<void> convertItems(ValueSource& source, Field field, Conversion& conversion,
                                 ConvertItem convertItem) {
  // The kind cannot tell an array from another object, so the source is asked directly; a plain
  // object is refused with "Expected an array, got object".
  BindingResult<bool> isArray = source.isArray(field.value);
  if (!isArray) return std::move(isArray).error();
  if (!isArray.value()) return expected(ErrorCode::ObjectExpected, "an array", field.kind);
  // Read once before the loop, so items that a getter adds meanwhile are not visited.
  BindingResult<std::uint32_t> length = source.arrayLength(field.value);
  if (!length) return std::move(length).error();
  for (std::uint32_t index = 0; index < length.value(); ++index) {
    // Set before the item is read, so that a failing read is reported with its index just like a
    // failing conversion. convertOptions turns it into "[<index>]".
    conversion.failedItem = index;
    BindingResult<ValueRef> element = source.element(field.value, index);
    if (!element) return std::move(element).error();
    BindingResult<Field> item = fieldOf(source, element.value());
    if (!item) return std::move(item).error();
    if (BindingResult<void> converted = convertItem(item.value()); !converted) return converted;
  }
  // Without this, a later field that fails would be reported with the last index of this list.
  conversion.failedItem.reset();
  return {};
}

// Collects into a local list and stores it only when every item has converted; it then replaces
// the previous list, even with an empty one.
BindingResult<void> convertCodeBlocks(ValueSource& source, Field field, Conversion& conversion) {
  std::vector<CodeBlockDelimiters> blocks;
  BindingResult<void> converted = convertItems(
      source, field, conversion, [&](Field item) { return appendCodeBlock(source, item, blocks); });
  if (!converted) return converted;
  conversion.result.inliner.codeBlocks = std::move(blocks);
  return {};
}

// An HTML element's local name: not empty, and without the characters that end a tag name;
// kept in ASCII lowercase.
BindingResult<void> convertFragmentContext(ValueSource& source, Field field,
                                           Conversion& conversion) {
  BindingResult<std::string> text = toText(source, field);
  if (!text) return std::move(text).error();
  std::string name = std::move(text).value();
  // The length of 10 spans the whole literal, NUL included. Without it the view would end before
  // the NUL, and a name containing one would pass.
  bool valid = !name.empty() &&
               name.find_first_of(std::string_view("\t\n\f\r /<>\0", 10)) == std::string::npos;
  if (!valid) {
    return BindingError{ErrorCode::InvalidArg, "Expected an element name, got \"" + name + "\""};
  }
  // Changes only A to Z, whatever the locale, so "TD" becomes "td" and the bytes of non-ASCII
  // characters stay as they are. It runs after the check, so the error message shows the name as
  // it was given.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  conversion.result.inliner.fragmentContext = std::move(name);
  return {};
}

// An at-rule's name as CSS writes it after the "@": not empty, no white space, no punctuation.
bool isAtRuleName(std::string_view name) {
  // The empty test is needed because all_of is true for an empty range. The cast is needed because
  // char may be signed, which would make the bytes of non-ASCII characters negative and refuse
  // them. "@media" fails on its "@".
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
}

// A boolean, or an array of at-rule names; an empty array keeps none.
BindingResult<void> convertKeepAtRules(ValueSource& source, Field field, Conversion& conversion) {
  InlinerOptions& options = conversion.result.inliner;
  BindingResult<bool> isArray = source.isArray(field.value);
  if (!isArray) return std::move(isArray).error();
  // The boolean form sets keepAtRules alone and leaves keptAtRuleNames untouched.
  if (!isArray.value()) {
    if (field.kind != ValueKind::Boolean) {
      return expected(ErrorCode::BooleanExpected, "a boolean or an array of at-rule names",
                      field.kind);
    }
    BindingResult<bool> keep = source.boolean(field.value);
    if (!keep) return std::move(keep).error();
    options.keepAtRules = keep.value();
    return {};
  }
  BindingResult<std::uint32_t> length = source.arrayLength(field.value);
  if (!length) return std::move(length).error();
  std::vector<std::string> names;
  for (std::uint32_t index = 0; index < length.value(); ++index) {
    // This loop puts the index into the message itself and leaves failedItem unset, so a failure
    // reads "... at index 1 on Options.keepAtRules".
    std::string where = " at index " + std::to_string(index);
    BindingResult<ValueRef> element = source.element(field.value, index);
    if (!element) return std::move(element).error();
    BindingResult<Field> item = fieldOf(source, element.value());
    if (!item) return std::move(item).error();
    BindingResult<std::string> name = toText(source, item.value());
    if (!name) return std::move(name).error().withSuffix(where);
    if (!isAtRuleName(name.value())) {
      return BindingError{ErrorCode::InvalidArg, "Expected an at-rule name without \"@\", got \"" +
                                                     name.value() + "\"" + where};
    }
    names.push_back(std::move(name).value());
  }
  // The list also decides the switch: ["font-face"] gives true with one name, and [] gives false
  // with no names.
  options.keepAtRules = length.value() > 0;
  options.keptAtRuleNames = std::move(names);
  return {};
}

// --- The fields that set one member of InlinerOptions.

template <auto Member>
BindingResult<void> flag(ValueSource& source, Field field, Conversion& conversion) {
  BindingResult<bool> value = toBool(source, field);
  if (!value) return std::move(value).error();
  // Member is a template argument, so each member gets a function of its own with the plain
  // signature that the table stores.
  conversion.result.inliner.*Member = value.value();
  return {};
}

// Stores the number without a range check, after toUint32 has wrapped it: -1 is stored as
// 4294967295.
template <auto Member>
BindingResult<void> count(ValueSource& source, Field field, Conversion& conversion) {
  BindingResult<std::uint32_t> value = toUint32(source, field);
  if (!value) return std::move(value).error();
  conversion.result.inliner.*Member = value.value();
  return {};
}

// A string, into `Target` of InlinerOptions or of the conversion.
template <auto Member, class Target = InlinerOptions>
BindingResult<void> text(ValueSource& source, Field field, Conversion& conversion) {
  BindingResult<std::string> value = toText(source, field);
  if (!value) return std::move(value).error();
  // The choice must be made at compile time: a pointer to a member of one class cannot be applied
  // to the other, so the branch not taken would not compile.
  if constexpr (std::is_same_v<Target, Conversion>) {
    // The conversion's members are optionals, so even "" marks the option as given and reaches
    // finish.
    conversion.*Member = std::move(value).value();
  } else {
    conversion.result.inliner.*Member = std::move(value).value();
  }
  return {};
}

// A list of strings, into `Target` of InlinerOptions or of the conversion.
template <auto Member, class Target = InlinerOptions>
BindingResult<void> textList(ValueSource& source, Field field, Conversion& conversion) {
  std::vector<std::string> texts;
  BindingResult<void> converted =
      convertItems(source, field, conversion, [&](Field item) -> BindingResult<void> {
        // The item's index is not added here, since convertItems has already recorded it for the
        // message.
        BindingResult<std::string> text = toText(source, item);
        if (!text) return std::move(text).error();
        texts.push_back(std::move(text).value());
        return {};
      });
  if (!converted) return converted;
  if constexpr (std::is_same_v<Target, Conversion>) {
    conversion.*Member = std::move(texts);
  } else {
    conversion.result.inliner.*Member = std::move(texts);
  }
  return {};
}

// A limit on loads: a count of milliseconds or of bytes, 0 for no limit.
template <auto Limit>
BindingResult<void> loadLimit(ValueSource& source, Field field, Conversion& conversion) {
  BindingResult<std::uint32_t> value = toUint32(source, field);
  if (!value) return std::move(value).error();
  auto& target = conversion.result.inliner.loadLimits.*Limit;
  // Builds the member's own type explicitly from the number, which lets one template serve both
  // durations and byte counts. decltype gives a reference here, which has to be stripped first.
  target = std::remove_reference_t<decltype(target)>(value.value());
  return {};
}

using FieldConversion = BindingResult<void> (*)(ValueSource&, Field, Conversion&);

// `convert` is called only for a field that is not undefined, so the conversions need no case for
// an absent option.
struct OptionField {
  std::string_view name;
  FieldConversion convert;
};

// Every option, in the order the fields are read and converted. An undefined field keeps the
// default of InlinerOptions. A new option is one line here (and its InlinerOptions member).
constexpr std::array kOptionFields = {
    OptionField{"inlineStyleTags", flag<&InlinerOptions::inlineStyleTags>},
    OptionField{"keepStyleTags", flag<&InlinerOptions::keepStyleTags>},
    OptionField{"keepLinkTags", flag<&InlinerOptions::keepLinkTags>},
    OptionField{"keepAtRules", convertKeepAtRules},
    OptionField{"minifyCss", flag<&InlinerOptions::minifyCss>},
    OptionField{"baseUrl", text<&Conversion::baseUrl, Conversion>},
    OptionField{"loadRemoteStylesheets", flag<&InlinerOptions::loadRemoteStylesheets>},
    OptionField{"cache", convertCache},
    OptionField{"extraCss", text<&InlinerOptions::extraCss>},
    OptionField{"preallocateNodeCapacity", count<&InlinerOptions::preallocateNodeCapacity>},
    OptionField{"connectTimeout", loadLimit<&LoadLimits::connectTimeout>},
    OptionField{"totalTimeout", loadLimit<&LoadLimits::totalTimeout>},
    OptionField{"maxStylesheetSize", loadLimit<&LoadLimits::maxStylesheetSize>},
    OptionField{"signal", convertSignal},
    OptionField{"invalidStyleAttributes", convertInvalidStyleAttributes},
    OptionField{"keepUninlinable", flag<&InlinerOptions::keepUninlinable>},
    OptionField{"importantUninlinable", flag<&InlinerOptions::importantUninlinable>},
    OptionField{"keepImports", flag<&InlinerOptions::keepImports>},
    OptionField{"keepFallbacks", flag<&InlinerOptions::keepFallbacks>},
    OptionField{"resolveNesting", flag<&InlinerOptions::resolveNesting>},
    OptionField{"codeBlocks", convertCodeBlocks},
    OptionField{"applyAttributes", flag<&InlinerOptions::applyAttributes>},
    OptionField{"resolveCssVariables", flag<&InlinerOptions::resolveCssVariables>},
    OptionField{"maxTreeNodesPerInputByte", count<&InlinerOptions::maxTreeNodesPerInputByte>},
    OptionField{"fragmentContext", convertFragmentContext},
    OptionField{"keepAttributeOrder", flag<&InlinerOptions::keepAttributeOrder>},
    OptionField{"excludedProperties", textList<&InlinerOptions::excludedProperties>},
    OptionField{"stylesheetRoot", text<&Conversion::stylesheetRoot, Conversion>},
    OptionField{"allowedOrigins", textList<&Conversion::allowedOrigins, Conversion>},
    OptionField{"validateValues", flag<&InlinerOptions::validateValues>},
    OptionField{"xmlMode", flag<&InlinerOptions::xmlMode>},
    OptionField{"asciiOutput", flag<&InlinerOptions::asciiOutput>},
    OptionField{"inlinePseudoElements", flag<&InlinerOptions::inlinePseudoElements>},
    OptionField{"preserveCascade", flag<&InlinerOptions::preserveCascade>},
    OptionField{"maxOutputBytesPerInputByte", count<&InlinerOptions::maxOutputBytesPerInputByte>},
};

// An added option that takes the table past kMaxOptionFields stops the build.
static_assert(kOptionFields.size() <= kMaxOptionFields);

// Derived from the table at compile time, so names and conversions cannot fall out of step. Its
// static storage keeps the span from optionFieldNames valid.
constexpr std::array<std::string_view, kOptionFields.size()> kOptionFieldNames = [] {
  std::array<std::string_view, kOptionFields.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kOptionFields[i].name;
  return names;
}();

// What can fail only once every field has converted, in this order.
BindingResult<void> finish(Conversion& conversion) {
  // Stops at the first failure. These messages get no " on Options.<name>" suffix from
  // convertOptions, so each must make clear by itself what was wrong.
  InlinerOptions& options = conversion.result.inliner;
  if (conversion.baseUrl) {
    UrlParseResult parsed = parseUrl(*conversion.baseUrl);
    if (const UrlError* error = std::get_if<UrlError>(&parsed)) {
      return BindingError{ErrorCode::InvalidArg,
                          std::string(urlErrorText(*error)) + ": " + *conversion.baseUrl};
    }
    options.baseUrl = std::get<Url>(std::move(parsed));
  }
  if (conversion.cacheSize) {
    // Catches more than a literal 0, because toUint32 has already run: 0.5, NaN and 4294967296 all
    // arrive here as 0.
    if (*conversion.cacheSize == 0) {
      return BindingError{ErrorCode::GenericFailure,
                          "Cache size must be an integer greater than zero"};
    }
    options.cache = std::make_shared<LoadedStylesheetCache>(*conversion.cacheSize);
  }
  if (conversion.stylesheetRoot) {
    if (conversion.stylesheetRoot->empty()) {
      return BindingError{ErrorCode::InvalidArg, "stylesheetRoot must name a folder, got \"\""};
    }
    options.loadConfinement.stylesheetRoot = std::move(conversion.stylesheetRoot);
  }
  if (conversion.allowedOrigins) {
    // Emplaced before the loop, so an empty array still leaves a list that is present but empty,
    // unlike an option that was left out.
    std::vector<std::string>& origins = options.loadConfinement.allowedOrigins.emplace();
    for (const std::string& text : *conversion.allowedOrigins) {
      // Taken as a browser writes an origin, so that "https://CDN.example:443" is
      // "https://cdn.example"; anything more than an origin is refused rather than ignored.
      UrlParseResult parsed = parseUrl(text);
      // Null when the text did not parse, which the first test of isOrigin turns into a refusal.
      const Url* url = std::get_if<Url>(&parsed);
      bool isOrigin = url && (url->scheme() == "http" || url->scheme() == "https") &&
                      url->href() == originOf(*url) + "/" && !text.ends_with('/');
      if (!isOrigin) {
        return BindingError{ErrorCode::InvalidArg,
                            "Expected an origin such as https://cdn.example or "
                            "http://127.0.0.1:8080 in allowedOrigins, got \"" +
                                text + "\""};
      }
      // Stores the normalised origin, not the text as given.
      origins.push_back(originOf(*url));
    }
  }
  return {};
}

}  // namespace

// The enumerator's number is the index, so the names must follow the order of ValueKind. An
// enumerator added without a name here would read past the end.
std::string_view kindName(ValueKind kind) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "undefined", "null",   "boolean",  "number",   "string",
      "symbol",    "object", "function", "external", "bigint"};
  return kNames[static_cast<std::size_t>(kind)];
}

// The order is the one convertOptions expects of `fields`. The module exports these names as the
// frozen array `optionFields`.
std::span<const std::string_view> optionFieldNames() {
  return kOptionFieldNames;
}

// `fields` holds the option values in table order, or is of another length, such as empty, to have
// them read from `options`. Undefined or null options give the defaults without a look at
// `fields`.
BindingResult<ConvertedOptions> convertOptions(ValueSource& source, ValueRef options,
                                               std::span<const ValueRef> fields) {
  BindingResult<ValueKind> kind = source.kind(options);
  if (!kind) return std::move(kind).error();
  if (kind.value() == ValueKind::Undefined || kind.value() == ValueKind::Null) {
    return ConvertedOptions{};
  }
  if (!isObjectLike(kind.value())) {
    return expected(ErrorCode::ObjectExpected, "an object", kind.value());
  }
  // A binding that passes no values has them read here, by name, all before any converts.
  std::array<ValueRef, kOptionFields.size()> read{};
  // A span of the wrong length is ignored as a whole, because its positions could not be matched
  // to the table.
  if (fields.size() != kOptionFields.size()) {
    for (std::size_t i = 0; i < kOptionFields.size(); ++i) {
      // Copied into a string because property takes a C string and a string_view does not promise
      // a terminating NUL.
      const std::string name(kOptionFields[i].name);
      BindingResult<ValueRef> value = source.property(options, name.c_str());
      if (!value) return std::move(value).error().withSuffix(" on Options." + name);
      read[i] = value.value();
    }
    // `read` is declared outside this block because the span refers to it until the loop below
    // ends.
    fields = read;
  }

  ConvertedOptions result;
  Conversion conversion(result);
  // The first failure ends the loop, so with both xmlMode and minifyCss wrong the message names
  // minifyCss, which comes earlier in the table.
  for (std::size_t i = 0; i < kOptionFields.size(); ++i) {
    BindingResult<Field> field = fieldOf(source, fields[i]);
    // Three outcomes: a failed kind lookup is an error, undefined is skipped and keeps the
    // default, and anything else is converted. Null is not skipped: for minifyCss it gives
    // "Expected a boolean, got null on Options.minifyCss".
    BindingResult<void> converted =
        !field ? BindingResult<void>(std::move(field).error())
        : field.value().kind == ValueKind::Undefined
            ? BindingResult<void>()
            : kOptionFields[i].convert(source, field.value(), conversion);
    if (!converted) {
      std::string where = " on Options." + std::string(kOptionFields[i].name);
      // With excludedProperties: ["color", 5], the second item fails and the message ends "got
      // number 5 on Options.excludedProperties[1]".
      if (conversion.failedItem) where += "[" + std::to_string(*conversion.failedItem) + "]";
      return std::move(converted).error().withSuffix(where);
    }
  }
  if (BindingResult<void> finished = finish(conversion); !finished) {
    return std::move(finished).error();
  }
  return result;
}

// Converts a string passed as an argument by the same rules as a string option, but undefined is
// an error here and the message gets no suffix.
BindingResult<std::string> convertTextArgument(ValueSource& source, ValueRef value) {
  BindingResult<Field> field = fieldOf(source, value);
  if (!field) return std::move(field).error();
  return toText(source, field.value());
}

}  // namespace parvane::binding
