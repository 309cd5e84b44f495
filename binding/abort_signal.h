#pragma once

#include <node_api.h>

#include "errors.h"

namespace parvane::binding {

// Whether an object is an AbortSignal.
BindingResult<bool> isAbortSignal(napi_env env, napi_value object);

// Whether the signal has been aborted (its `aborted` property).
BindingResult<bool> isAborted(napi_env env, napi_value signal);

// What an aborted call rejects or throws with, as Node's own APIs do: a DOMException named
// "AbortError" whose `cause` is the signal's reason.
BindingResult<napi_value> createAbortError(napi_env env, napi_value signal);

// Calls signal.addEventListener or signal.removeEventListener for the "abort" event.
BindingResult<void> addAbortListener(napi_env env, napi_value signal, napi_value listener);
BindingResult<void> removeAbortListener(napi_env env, napi_value signal, napi_value listener);

}  // namespace parvane::binding
