/*
 * Lets native code work with a JavaScript AbortSignal through Node-API: recognize one, read its
 * state, listen for its abort event and build the error for an aborted operation. Constructors and
 * methods are looked up by name on each call, so no handles or other state are kept between calls.
 * The first step that fails ends the function with a BindingError, and the steps after it do not
 * run.
 */
#include "abort_signal.h"

#include <array>
#include <string>
#include <string_view>

#include "js_values.h"
#include "throw_error.h"

namespace parvane::binding {

namespace {

constexpr std::string_view kAbortMessage = "The operation was aborted";

BindingResult<napi_value> globalNamed(napi_env env, const char* name) {
  napi_value global;
  if (napi_status status = napi_get_global(env, &global); status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to read the global object"};
  }
  return namedProperty(env, global, name);
}

// Calls the method with signal as its this value, which the event methods need, and passes "abort"
// and the listener. What the method returns is ignored.
BindingResult<void> callListenerMethod(napi_env env, napi_value signal, const char* method,
                                       napi_value listener) {
  BindingResult<napi_value> function = namedProperty(env, signal, method);
  if (!function) return std::move(function).error();
  BindingResult<napi_value> type = createString(env, "abort");
  if (!type) return std::move(type).error();
  std::array<napi_value, 2> arguments = {type.value(), listener};
  napi_value ignored;
  // The status is also not napi_ok when the called JavaScript throws, so an exception comes back
  // as an error result too.
  if (napi_status status = napi_call_function(env, signal, function.value(), arguments.size(),
                                              arguments.data(), &ignored);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), std::string("Failed to call AbortSignal.") + method};
  }
  return {};
}

}  // namespace

// Follows instanceof: a plain object with the same methods yields false, as does a signal made by
// another realm's constructor. A failed lookup or test is an error, not false.
BindingResult<bool> isAbortSignal(napi_env env, napi_value object) {
  BindingResult<napi_value> constructor = globalNamed(env, "AbortSignal");
  if (!constructor) return std::move(constructor).error();
  bool isSignal = false;
  if (napi_status status = napi_instanceof(env, object, constructor.value(), &isSignal);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to test for an AbortSignal"};
  }
  return isSignal;
}

// Tells the state at the time of the call only; a later abort is learned through a listener.
BindingResult<bool> isAborted(napi_env env, napi_value signal) {
  BindingResult<napi_value> aborted = namedProperty(env, signal, "aborted");
  if (!aborted) return std::move(aborted).error();
  return toBool(env, aborted.value());
}

BindingResult<napi_value> createAbortError(napi_env env, napi_value signal) {
  BindingResult<napi_value> constructor = globalNamed(env, "DOMException");
  if (!constructor) return std::move(constructor).error();
  BindingResult<napi_value> message = createString(env, kAbortMessage);
  if (!message) return std::move(message).error();
  BindingResult<napi_value> name = createString(env, "AbortError");
  if (!name) return std::move(name).error();
  // DOMException takes the message first and the name second; the name is what callers check for
  // "AbortError".
  std::array<napi_value, 2> arguments = {message.value(), name.value()};
  napi_value error;
  if (napi_status status =
          napi_new_instance(env, constructor.value(), arguments.size(), arguments.data(), &error);
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to create the AbortError"};
  }
  // The reason is whatever was passed to abort(), so it can be any value, not just an Error. It
  // becomes the cause, while the error itself keeps a fixed message and name.
  BindingResult<napi_value> reason = namedProperty(env, signal, "reason");
  if (!reason) return std::move(reason).error();
  if (napi_status status = napi_set_named_property(env, error, "cause", reason.value());
      status != napi_ok) {
    return BindingError{errorCodeOf(status), "Failed to set the cause of the AbortError"};
  }
  return error;
}

// The abort event fires once and is not repeated for late listeners, so a signal that has already
// aborted must be detected with isAborted.
BindingResult<void> addAbortListener(napi_env env, napi_value signal, napi_value listener) {
  return callListenerMethod(env, signal, "addEventListener", listener);
}

// Removal matches by identity, so listener must be the same function object that was added.
// Removing one that is not registered does nothing.
BindingResult<void> removeAbortListener(napi_env env, napi_value signal, napi_value listener) {
  return callListenerMethod(env, signal, "removeEventListener", listener);
}

}  // namespace parvane::binding
