/*
 * Raises a binding failure in JavaScript as an Error made of the code's name and the reason,
 * giving way to an exception that is already pending.
 */
#include "throw_error.h"

namespace parvane::binding {

void throwBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept {
  if (code == ErrorCode::PendingException) return;

  bool pending = false;
  if (napi_is_exception_pending(env, &pending) == napi_ok && pending) {
    napi_value exception;
    // Node-API refuses to throw while an exception is pending, so it is cleared first; the return
    // then keeps `reason` from replacing it.
    if (napi_get_and_clear_last_exception(env, &exception) == napi_ok) napi_throw(env, exception);
    return;
  }

  if (napi_value error = createBindingError(env, code, reason)) napi_throw(env, error);
}

napi_value createBindingError(napi_env env, ErrorCode code, std::string_view reason) noexcept {
  std::string_view name = errorCodeName(code);
  napi_value codeName;
  napi_value message;
  napi_value error;
  if (napi_create_string_utf8(env, name.data(), name.size(), &codeName) != napi_ok) return nullptr;
  if (napi_create_string_utf8(env, reason.data(), reason.size(), &message) != napi_ok) {
    return nullptr;
  }
  if (napi_create_error(env, codeName, message, &error) != napi_ok) return nullptr;
  return error;
}

}  // namespace parvane::binding
