/*
 * Turns a status and reason into a JavaScript Error, letting an exception that is already pending
 * take precedence.
 */
#include "throw_error.h"

#include "status_name.h"

namespace parvane::binding {

void throwBindingError(napi_env env, napi_status status, std::string_view reason) noexcept {
  if (status == napi_pending_exception) return;

  bool pending = false;
  // An exception can be pending under another status; it is taken out and thrown again, and
  // `reason` is dropped.
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception;
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
    return;
  }

  if (napi_value error = createBindingError(env, status, reason)) napi_throw(env, error);
}

// Only creates the Error, without throwing it; nullptr means a Node-API call failed, so callers
// must test for it.
napi_value createBindingError(napi_env env, napi_status status, std::string_view reason) noexcept {
  std::string_view name = statusName(status);
  napi_value code;
  napi_value message;
  napi_value error;
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok) return nullptr;
  if (napi_create_string_utf8(env, reason.data(), reason.size(), &message) != napi_ok) {
    return nullptr;
  }
  if (napi_create_error(env, code, message, &error) != napi_ok) return nullptr;
  return error;
}

}  // namespace parvane::binding
