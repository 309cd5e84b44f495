#pragma once

#include <node_api.h>

#include <vector>

#include "binding_error.h"
#include "inline/code_blocks/code_blocks.h"

namespace parvane::binding {

// One item of Options.codeBlocks: a preset name ("handlebars", "liquid", "ejs", "php") or an
// object `{ start, end }` of two non-empty strings.
BindingResult<std::vector<CodeBlockDelimiters>> toCodeBlock(napi_env env, napi_value value);

}  // namespace parvane::binding
