#pragma once

#include <node_api.h>

#include <string_view>

#include "errors.h"

namespace parvane::binding {

// The code of a failed Node-API call.
inline ErrorCode errorCodeOf(napi_status status) {
  auto index = static_cast<unsigned>(status);
  return index < static_cast<unsigned>(ErrorCode::Unknown) ? static_cast<ErrorCode>(index)
                                                           : ErrorCode::Unknown;
}
static_assert(static_cast<unsigned>(napi_generic_failure) ==
              static_cast<unsigned>(ErrorCode::GenericFailure));
static_assert(static_cast<unsigned>(napi_no_external_buffers_allowed) ==
              static_cast<unsigned>(ErrorCode::NoExternalBuffersAllowed));

// Raises a binding failure in JavaScript. A failure caused by a JavaScript exception (code
// PendingException, such as a throwing property getter) lets that exception propagate
// unchanged; any other pending exception is taken and thrown again; otherwise a new Error with
// `code` = the code's name and message = `reason` is thrown. Never fails in C++.
void throwBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept;

// The Error that throwBindingError throws for a failure that is not a JavaScript exception:
// `code` = the code's name, message = `reason`. Null when it cannot be created.
napi_value createBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept;

}  // namespace parvane::binding
