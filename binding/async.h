#pragma once

#include <node_api.h>

#include <string>

#include "errors.h"
#include "request.h"

namespace parvane::binding {

// Runs the request on the libuv thread pool and returns a Promise of its result. The Promise
// resolves with the inlined text or rejects with the Error the synchronous call would throw.
// With a signal, an abort rejects it at once with an AbortError and stops the pending loads; a
// signal already aborted rejects it without running anything. The output is written over
// `output`, whose storage the call keeps for this thread's next call with the request's html
// buffer (request.h).
BindingResult<napi_value> startAsyncInline(napi_env env, InlineRequest request, std::string output);

}  // namespace parvane::binding
