#pragma once

#include <node_api.h>

#include <string_view>

namespace parvane::binding {

// Raises a binding failure in JavaScript. A failure caused by a JavaScript exception (status
// napi_pending_exception, such as a throwing property getter) lets that exception propagate
// unchanged; any other pending exception is taken and thrown again; otherwise a new Error with
// `code` = the status name and message = `reason` is thrown. Never fails in C++.
void throwBindingError(napi_env env, napi_status status, std::string_view reason) noexcept;

// The Error that throwBindingError throws for a failure that is not a JavaScript exception:
// `code` = the status name, message = `reason`. Null when it cannot be created.
napi_value createBindingError(napi_env env, napi_status status, std::string_view reason) noexcept;

}  // namespace parvane::binding
