#pragma once

#include <node_api.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "binding_error.h"
#include "inline/core/options.h"

namespace parvane::binding {

// The JavaScript StylesheetCache object: asks for a cache of `size` entries.
struct StylesheetCacheOptions {
  std::uint32_t size = 0;
};

// keepAtRules: true or false, or the names of the at-rules to keep.
struct AtRulesToKeep {
  bool keep = false;
  std::vector<std::string> names;
};

// The JavaScript Options object after its fields were read and type-checked; an absent field
// takes its default when the InlinerOptions are built.
struct Options {
  std::optional<bool> inlineStyleTags;
  std::optional<bool> keepStyleTags;
  std::optional<bool> keepLinkTags;
  std::optional<AtRulesToKeep> keepAtRules;
  std::optional<bool> minifyCss;
  std::optional<std::string> baseUrl;
  std::optional<bool> loadRemoteStylesheets;
  std::optional<StylesheetCacheOptions> cache;
  std::optional<std::string> extraCss;
  std::optional<std::uint32_t> preallocateNodeCapacity;
  std::optional<std::uint32_t> connectTimeout;     // milliseconds; 0: no limit
  std::optional<std::uint32_t> totalTimeout;       // milliseconds; 0: no limit
  std::optional<std::uint32_t> maxStylesheetSize;  // bytes; 0: no limit
  // An AbortSignal, valid only on the JavaScript thread during the call that read it.
  std::optional<napi_value> signal;
  std::optional<InvalidStyleAttributes> invalidStyleAttributes;
  std::optional<bool> keepUninlinable;
  std::optional<bool> importantUninlinable;
  std::optional<bool> keepImports;
  std::optional<bool> keepFallbacks;
  std::optional<bool> resolveNesting;
  // Each item's delimiters: a preset gives one or two pairs, a `{ start, end }` object one.
  std::optional<std::vector<std::vector<CodeBlockDelimiters>>> codeBlocks;
  std::optional<bool> applyAttributes;
  std::optional<bool> resolveCssVariables;
  std::optional<std::uint32_t> maxTreeNodesPerInputByte;
  // An element name, in ASCII lowercase.
  std::optional<std::string> fragmentContext;
  std::optional<bool> keepAttributeOrder;
  std::optional<std::vector<std::string>> excludedProperties;
  std::optional<std::string> stylesheetRoot;
  std::optional<std::vector<std::string>> allowedOrigins;
  std::optional<bool> validateValues;
  std::optional<bool> xmlMode;
  std::optional<bool> asciiOutput;
  std::optional<bool> inlinePseudoElements;
};

// The most values the package's JavaScript reads ahead from an options object (convertOptions):
// each of its 33 fields and a cache's size.
inline constexpr std::size_t kMaxReadAheadValues = 34;

// Reads the options argument of inline and inlineFragment. `undefined` and `null` give no
// options. The fields are read in declaration order and the first failure ends the conversion;
// its message names the field (" on Options.keepStyleTags"). `readAhead` holds the values that
// the package's JavaScript, which reads a property much faster than Node-API can, read in the
// same order: the first fields, and after a cache its size. They are converted as if read here.
BindingResult<std::optional<Options>> convertOptions(napi_env env, napi_value value,
                                                     std::span<const napi_value> readAhead);

// Validates the converted options and completes them with the defaults: parses `baseUrl` as an
// absolute URL and creates the stylesheet cache. Absent options are passed as Options{}. The
// signal is not part of the result: the caller connects it to the call's stop token.
BindingResult<InlinerOptions> buildInlinerOptions(Options options);

}  // namespace parvane::binding
