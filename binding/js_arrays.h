#pragma once

#include <node_api.h>

#include <cstdint>

#include "binding_error.h"

namespace parvane::binding {

// The length of a JavaScript array; any other value fails with ObjectExpected ("Expected an
// array, got number").
BindingResult<std::uint32_t> arrayLength(napi_env env, napi_value value);

// The element at `index` of an array. A throwing getter leaves its exception pending and fails
// with status PendingException.
BindingResult<napi_value> arrayElement(napi_env env, napi_value array, std::uint32_t index);

}  // namespace parvane::binding
