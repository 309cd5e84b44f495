#pragma once

#include <node_api.h>

#include "binding_error.h"

namespace parvane::binding {

// The value itself when it is an AbortSignal; otherwise ObjectExpected, "Expected an
// AbortSignal, got <type>".
BindingResult<napi_value> toAbortSignal(napi_env env, napi_value value);

// Whether the signal has been aborted (its `aborted` property).
BindingResult<bool> isAborted(napi_env env, napi_value signal);

// What an aborted call rejects or throws with, as Node's own APIs do: a DOMException named
// "AbortError" whose `cause` is the signal's reason.
BindingResult<napi_value> createAbortError(napi_env env, napi_value signal);

// Calls signal.addEventListener or signal.removeEventListener for the "abort" event.
BindingResult<void> addAbortListener(napi_env env, napi_value signal, napi_value listener);
BindingResult<void> removeAbortListener(napi_env env, napi_value signal, napi_value listener);

}  // namespace parvane::binding
