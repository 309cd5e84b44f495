#pragma once

#include <node_api.h>

#include <cstdint>
#include <optional>
#include <string>

#include "binding_error.h"
#include "inline/options.h"

namespace parvane::binding {

// The JavaScript StylesheetCache object: asks for a cache of `size` entries.
struct StylesheetCacheOptions {
  std::uint32_t size = 0;
};

// The JavaScript Options object after its fields were read and type-checked; an absent field
// takes its default when the InlinerOptions are built.
struct Options {
  std::optional<bool> inlineStyleTags;
  std::optional<bool> keepStyleTags;
  std::optional<bool> keepLinkTags;
  std::optional<bool> keepAtRules;
  std::optional<bool> minifyCss;
  std::optional<std::string> baseUrl;
  std::optional<bool> loadRemoteStylesheets;
  std::optional<StylesheetCacheOptions> cache;
  std::optional<std::string> extraCss;
  std::optional<std::uint32_t> preallocateNodeCapacity;
  std::optional<std::uint32_t> maxTreeNodesPerInputByte;
};

// Reads the options argument of inline and inlineFragment. `undefined` and `null` give no
// options. The fields are read in declaration order and the first failure ends the conversion;
// its message names the field (" on Options.keepStyleTags").
BindingResult<std::optional<Options>> convertOptions(napi_env env, napi_value value);

// Validates the converted options and completes them with the defaults: parses `baseUrl` as an
// absolute URL and creates the stylesheet cache. Absent options are passed as Options{}.
BindingResult<InlinerOptions> buildInlinerOptions(Options options);

}  // namespace parvane::binding
