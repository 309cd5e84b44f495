#pragma once

#include <node_api.h>

#include <string_view>

#include "errors.h"

namespace parvane::binding {

// The JavaScript string of an inline call's output, which the inliner leaves valid UTF-8.
BindingResult<napi_value> createOutputString(napi_env env, std::string_view output);

}  // namespace parvane::binding
